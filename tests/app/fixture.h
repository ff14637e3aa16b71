// Small behaviours and parts for the app tests, registered once under their own names.
#pragma once

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/statics.h"
#include "platform/core/types.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace gc::test {

// Logs "<name> started" when it starts; its operations log or wake its Target.
struct Greeter : Behaviour {
  SceneObject* Target = nullptr;
  float Speed = 1.5f;
  std::string Greeting = "hello";
  void onStart() override { gameLog(object().name() + " started"); }
  void Say(const std::string& text) { gameLog(object().name() + " says " + text); }
  void Count(int n) { gameLog(object().name() + " counts " + std::to_string(n)); }
  void Wake() {
    if (Target) Target->setActive(true);
  }
};

// Activates `wake` and logs "<name> woke" in its `afterFrames`th update.
struct Waker : Behaviour {
  SceneObject* wake = nullptr;
  int afterFrames = 1;
  int updates = 0;
  void onUpdate() override {
    if (++updates != afterFrames) return;
    if (wake) wake->setActive(true);
    gameLog(object().name() + " woke");
  }
};

// A built-in part with a section of its own in the dump.
struct ProbePart : Component {
  int value = 7;
  void dumpPart(nlohmann::json& entry) const override { entry["probe"] = {{"value", value}}; }
};

// What the input said in each frame, the pointer in world units.
struct InputProbe : Behaviour {
  struct Frame {
    bool held, pressed, released, back;
    Vec2 world;
    int touches;
  };
  std::vector<Frame> frames;
  void onUpdate() override {
    const Input& in = input();
    Vec2 p = in.pointerPosition();
    frames.push_back({in.pointerHeld(), in.pointerPressed(), in.pointerReleased(), in.backHeld(),
                      camera().screenToWorld({p.x, p.y, 10}).xy(), in.touchCount()});
  }
};

inline ClassValue<int> FixtureCounter{"Fixture.Counter", 3};

inline void registerFixtureTypes() {
  if (types().find("Greeter")) return;
  types()
      .add<Greeter>("Greeter")
      .field("Target", &Greeter::Target)
      .field("Speed", &Greeter::Speed)
      .field("Greeting", &Greeter::Greeting)
      .op("Say", &Greeter::Say)
      .op("Count", &Greeter::Count)
      .op("Wake", &Greeter::Wake);
  types().add<ProbePart>("ProbePart", TypeKind::Part).field("value", &ProbePart::value);
}

}  // namespace gc::test

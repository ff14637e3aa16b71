// A phone stage as the game ships it: an engine with the game's sound manager whose
// scene loads come from scenes/ (a scene not written yet loads empty), and a finger fed
// in world units.
//
//   ShippedStage s;
//   s.visit(1);                        // as the selection scene marks it
//   s.start("MobileProcessScene3");
//   s.press(s.at("WireSet1")); s.dragTo({0, -3}, 10); s.release();
//   EXPECT_EQ(s.play("MobileProcessScene4"), "");   // a scenario of scenarios/
#pragma once

#include <memory>
#include <string>

#include "app/scenario.h"
#include "platform/core/engine.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/ui/rect.h"
#include "shell/selection_scene.h"
#include "tests/support/test_engine.h"

namespace gc::test {

struct ShippedStage {
  TestEngine t;
  SceneLibrary library{std::string(GC_SOURCE_DIR) + "/scenes"};

  ShippedStage() {
    t.engine.addScene(SceneLibrary(std::string(GC_SOURCE_DIR) + "/scenes/prefabs").load("SoundManager"));
    SceneFactory files = library.factory();
    t.engine.setSceneFactory([this, files](std::string_view name) -> std::unique_ptr<Scene> {
      if (library.has(name)) return files(name);
      return std::make_unique<Scene>(std::string(name));
    });
  }

  Engine& engine() { return t.engine; }
  static void visit(int flag) { SelectionScene::MobileCheking = flag; }
  void start(const char* scene) {
    if (!t.engine.loadSceneNow(scene)) throw std::runtime_error(std::string("no scene ") + scene);
    t.frames(1);
  }
  SceneObject& obj(const std::string& name) {
    SceneObject* o = t.engine.find(name);
    if (!o) throw std::runtime_error("no active object " + name);
    return *o;
  }
  Vec2 at(const std::string& name) {
    Vec3 p = obj(name).position();
    return {p.x, p.y};
  }

  void press(Vec2 world) { feed(world, true); }
  void dragTo(Vec2 world, int frames = 1) {
    Vec2 from = pointer();
    for (int i = 1; i <= frames; ++i) feed(from + (world - from) * (float(i) / float(frames)), true);
  }
  void release() { feed(pointer(), false); }
  void tap(Vec2 world) {
    press(world);
    release();
  }
  // A tap on the middle of a screen-space UI element.
  void tapUI(SceneObject& element) {
    Vec2 c[4];
    element.get<RectTransform>()->screenCorners(c);
    Vec2 middle = (c[0] + c[2]) * 0.5f;
    for (bool down : {true, false}) {
      input().feedPointer(middle, down, true);
      t.frames(1);
    }
  }

  // Plays scenarios/NAME.txt to its end; returns its error, or "".
  std::string play(const std::string& name) {
    app::ScenarioRunner runner(app::loadScenario(std::string(GC_SOURCE_DIR) + "/scenarios/" + name + ".txt"),
                               t.engine, 1.0f / 60);
    for (int frame = 0; frame < 60 * 120; ++frame) {
      auto state = runner.step();
      if (state == app::ScenarioRunner::State::Failed) return runner.error()->what();
      if (state == app::ScenarioRunner::State::Done) return "";
      t.engine.step(1.0f / 60);
    }
    return "the scenario did not end within two minutes of game time";
  }

 private:
  Vec2 pointer() {
    Vec3 w = camera().screenToWorld({input().pointerPosition().x, input().pointerPosition().y, 0});
    return {w.x, w.y};
  }
  void feed(Vec2 world, bool down) {
    Vec3 s = camera().worldToScreen({world.x, world.y, 0});
    input().feedPointer({s.x, s.y}, down, true);
    t.frames(1);
  }
};

}  // namespace gc::test

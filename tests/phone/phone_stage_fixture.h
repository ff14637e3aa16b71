// A phone stage as the game ships it: an engine with the game's sound manager whose
// scene loads come from scenes/ (a scene not written yet loads empty), a finger fed in
// world units, and the scenarios of scenarios/ played to their end.
//
//   PhoneStage s("MobileProcessScene1");
//   s.press(s.at("Spray")); s.dragTo({1, 0}, 5); s.release();
#pragma once

#include <string>

#include "audio/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/data/scene_loader.h"
#include "tests/support/test_engine.h"

namespace gc::test {

class PhoneStage {
 public:
  // Loads `scene` after the selection scene has set the visit flag to `visit`.
  explicit PhoneStage(const char* scene, int visit = 1);

  TestEngine t;
  Engine& engine() { return t.engine; }
  SceneObject& obj(const std::string& name);
  Vec2 at(const std::string& name);  // the object's world position

  // The finger, in world units; each call runs one frame (dragTo runs `frames`).
  void press(Vec2 world);
  void dragTo(Vec2 world, int frames = 1);
  void release();

  // Plays scenarios/NAME.txt to its end; returns the error, or "".
  std::string play(const std::string& name);

  SoundManager& sound();
  // The clip the tool channel (the second loop channel) plays now, or null.
  const AudioClip* toolLoop();
  float arrowAlpha();
  Vec2 arrow();
  // The arrow shows, pointed at p: it bobs down from there by 0.2.
  void expectArrowAt(Vec2 p);
  int logged(const std::string& line) const;

 private:
  void feed(Vec2 world, bool down);
  SceneLibrary library_;
};

}  // namespace gc::test

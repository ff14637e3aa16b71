// A stage test's world: a fresh engine with a sound manager whose clips are short
// tones held in memory, the shared stage parts ("Arrow", "TaskP1" .. "TaskP14",
// "FillingBar" in "FillingObject") and a pointer fed in world units.
//
//   StageFixture f;
//   f.press({4.9f, -2}); f.dragTo({0, 0}); f.release();
//   EXPECT_EQ(f.played(f.sound().ClickSound), 1);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "tests/support/test_engine.h"

namespace gc::test {

class StageFixture {
 public:
  StageFixture();

  TestEngine t;
  Engine& engine() { return t.engine; }
  Scene& scene() { return t.scene(); }
  SoundManager& sound() { return *sound_; }

  // An object with a sprite renderer (and a box collider of the given size, if any).
  SceneObject& sprite(const std::string& name, Vec3 position, int sortingOrder = 0, Vec2 box = {},
                      SceneObject* parent = nullptr);

  // The pointer, in world units; each call runs one frame.
  void press(Vec2 world);
  void dragTo(Vec2 world, int frames = 1);
  void release();
  void hold(int frames = 1);
  // Moves the held pointer in a circle of `radius` around `centre`, `steps` frames per turn.
  void circle(Vec2 centre, float radius, int turns, int stepsPerTurn = 24);

  // Voices of this clip started since the fixture began (the clips last ten minutes,
  // so one-shots stay listed).
  int played(const AudioClip* clip) const;
  // The clip the tool channel (loopSource1) plays now, or null.
  const AudioClip* toolLoop() const;

  int taskPlaying() const;  // how many of "TaskP1" .. "TaskP14" play now

 private:
  void feed(Vec2 world, bool down);
  SoundManager* sound_ = nullptr;
  std::vector<std::unique_ptr<AudioClip>> clips_;
};

}  // namespace gc::test

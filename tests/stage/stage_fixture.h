// A stage test's world, in one of two forms:
//
//   StageFixture f("LaptopScene2");   // the shipped stage: scenes/LaptopScene2.json, started
//                                     // after scenes/DontDestroyOnLoad.json, as the program does
//   f.tap(f.obj("ScrewBtn"));         // a UI button or an object, where it is on screen
//   f.press(f.at("ScrerwDriver")); f.dragTo(f.at("Screw1"), 10); f.release();
//   EXPECT_TRUE(f.arrowAt({-3.24f, 3.12f}));
//   EXPECT_EQ(f.played(f.sound().ClickSound), 1);
//
//   StageFixture f;                   // the frame's parts alone, built in code: a sound
//                                     // manager, "Arrow", "TaskP1" .. "TaskP14", "FillingBar"
//                                     // in "FillingObject"; the scene() to add to
//
// Either way the sound manager's clips are ten-minute tones (the shipped one keeps its
// channels, its clip slots get tones of the same names), so played() sees every one-shot
// a test started. The pointer is fed in world units; each call runs one frame.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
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
  // The stage from `folder` (default: the shipped scenes/), after the shipped persistent
  // objects.
  explicit StageFixture(const std::string& shippedStage, const std::string& folder = "");

  TestEngine t;
  Engine& engine() { return t.engine; }
  // The scene "Test" of the built form (the shipped form unloads it).
  Scene& scene() { return t.scene(); }
  SoundManager& sound() { return *sound_; }

  // An object with a sprite renderer (and a box collider of the given size, if any).
  SceneObject& sprite(const std::string& name, Vec3 position, int sortingOrder = 0, Vec2 box = {},
                      SceneObject* parent = nullptr);

  // The object of that name, active or not, in any loaded scene; a missing one fails the test.
  SceneObject& obj(const std::string& name);
  // The world point of an object as a finger finds it: a UI element's centre on screen,
  // else its position.
  Vec2 at(SceneObject& o);
  Vec2 at(const std::string& name) { return at(obj(name)); }
  static Vec2 xy(Vec3 v) { return {v.x, v.y}; }

  // The pointer, in world units; each call runs one frame.
  void press(Vec2 world);
  void dragTo(Vec2 world, int frames = 1);
  void release();
  void hold(int frames = 1);
  // A press and a release on the object.
  void tap(SceneObject& o);
  // Moves the held pointer in a circle of `radius` around `centre`, `steps` frames per turn.
  void circle(Vec2 centre, float radius, int turns, int stepsPerTurn = 24);

  // Plays scenarios/NAME.txt from here to its end, at 60 frames a second; returns its
  // error, or "" (also "" only if it ends within two minutes of game time).
  std::string playScenario(const std::string& name);

  // The hint arrow points at p: straight above it, bobbing down by at most 0.2, shown.
  testing::AssertionResult arrowAt(Vec2 p);
  // The progress bar's fill ("FillingBar").
  float bar();

  // Voices of this clip started since the fixture began.
  int played(const AudioClip* clip) const;
  // Voices of the list's clips but the first (which is never played): the celebrations.
  int played(const std::vector<const AudioClip*>& clips) const;
  // The clip the tool channel (loopSource1) plays now, or null.
  const AudioClip* toolLoop() const;

  int taskPlaying() const;  // how many of "TaskP1" .. "TaskP14" play now
  // How many times the game has logged this line.
  int logged(const std::string& line) const;

  // Allocations of the whole test program so far (operator new, every form).
  static uint64_t allocations();

 private:
  void feed(Vec2 world, bool down);
  const AudioClip* tone(const std::string& name);
  SoundManager* sound_ = nullptr;
  std::vector<std::unique_ptr<AudioClip>> clips_;
};

}  // namespace gc::test

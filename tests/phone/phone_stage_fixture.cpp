/*
 * Starts one phone stage from the scene files and plays it through the same pointer input and
 * frame steps that the game uses. The constructor puts the sound manager, the scene factory and
 * the visit flag in place before it loads the stage. After that, finger positions go from world to
 * screen units through the current camera, and each finger call runs frames so that the stage
 * reacts before a test looks at it.
 */
#include "tests/phone/phone_stage_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "app/scenario.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "shell/selection_scene.h"
#include "stage/stage_controller.h"

namespace gc::test {

namespace {
const std::string kSource = GC_SOURCE_DIR;
}

PhoneStage::PhoneStage(const char* scene, int visit) : library_(kSource + "/scenes") {
  t.engine.addScene(SceneLibrary(kSource + "/scenes/prefabs").load("SoundManager"));
  SceneFactory files = library_.factory();
  // The lambda keeps this object's address for library_, so a PhoneStage must stay where it was
  // built while its engine can load scenes. An unknown name gives an empty scene, which lets a
  // stage move on to one that has no file.
  t.engine.setSceneFactory([this, files](std::string_view name) -> std::unique_ptr<Scene> {
    if (library_.has(name)) return files(name);
    return std::make_unique<Scene>(std::string(name));
  });
  // Set before the load, so the scene already finds its visit when it starts.
  SelectionScene::MobileCheking = visit;
  if (!t.engine.loadSceneNow(scene)) throw std::runtime_error(std::string("no scene ") + scene);
  t.frames(1);
}

SceneObject& PhoneStage::obj(const std::string& name) {
  SceneObject* o = t.engine.findAny(name);
  if (!o) throw std::runtime_error("no object " + name);
  return *o;
}

Vec2 PhoneStage::at(const std::string& name) {
  Vec3 p = obj(name).position();
  return {p.x, p.y};
}

// Only hands the position to the input; nothing reacts until the caller runs a frame.
void PhoneStage::feed(Vec2 world, bool down) {
  Vec3 s = camera().worldToScreen({world.x, world.y, 0});
  input().feedPointer({s.x, s.y}, down, true);
}

void PhoneStage::press(Vec2 world) {
  feed(world, true);
  t.frames(1);
}

// Starts from the pointer's last position and moves in equal steps: from x 0 to 1 in 5 frames it
// feeds 0.2, 0.4, 0.6, 0.8 and 1. With 0 frames the finger stays put.
void PhoneStage::dragTo(Vec2 world, int frames) {
  Vec3 w = camera().screenToWorld({input().pointerPosition().x, input().pointerPosition().y, 0});
  Vec2 from{w.x, w.y};
  for (int i = 1; i <= frames; ++i) {
    feed(from + (world - from) * (float(i) / float(frames)), true);
    t.frames(1);
  }
}

// Lifts the finger where it last was, so the release adds no movement.
void PhoneStage::release() {
  Vec3 w = camera().screenToWorld({input().pointerPosition().x, input().pointerPosition().y, 0});
  feed({w.x, w.y}, false);
  t.frames(1);
}

std::string PhoneStage::play(const std::string& name) {
  app::ScenarioRunner runner(app::loadScenario(kSource + "/scenarios/" + name + ".txt"), t.engine, 1.0f / 60);
  // At 60 frames a second this allows 7200 frames, so a scenario that waits forever ends in an
  // error and not a hang.
  for (int frame = 0; frame < 60 * 120; ++frame) {
    auto state = runner.step();
    if (state == app::ScenarioRunner::State::Failed) return runner.error()->what();
    if (state == app::ScenarioRunner::State::Done) return "";
    t.engine.step(1.0f / 60);
  }
  return "the scenario did not end within two minutes of game time";
}

SoundManager& PhoneStage::sound() {
  return gc::sounds();
}

const AudioClip* PhoneStage::toolLoop() {
  AudioSource* s = sound().loopSource1;
  return s->isPlaying() ? s->clip() : nullptr;
}

float PhoneStage::arrowAlpha() {
  return colorOf(obj("Arrow")).a;
}

Vec2 PhoneStage::arrow() {
  Vec3 p = obj("Arrow").position();
  return {p.x, p.y};
}

// The arrow may be anywhere in its bob: for p.y 0.69 a height from 0.49 to 0.69 passes, with a
// small tolerance at both ends.
void PhoneStage::expectArrowAt(Vec2 p) {
  Vec2 a = arrow();
  EXPECT_FLOAT_EQ(a.x, p.x);
  EXPECT_LE(a.y, p.y + 1e-4f);
  EXPECT_GE(a.y, p.y - 0.2f - 1e-4f);
  EXPECT_EQ(arrowAlpha(), 1);
}

int PhoneStage::logged(const std::string& line) const {
  auto& lines = t.engine.log.lines();
  return int(std::count(lines.begin(), lines.end(), line));
}

}  // namespace gc::test

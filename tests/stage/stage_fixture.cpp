/*
 * Builds the world a stage test runs in, either from the shipped scene files or in code, and
 * drives it with a simulated pointer. Both constructors leave sound_ on a manager whose filled
 * clip slots hold long silent tones owned by clips_, which is what lets played() count voices in
 * the mixer. The gesture methods turn world points into screen points through the camera, feed
 * them to the input and run a frame, so a drag is a press, then moves, then a release. The queries
 * read state without advancing the game.
 */
#include "tests/stage/stage_fixture.h"

#include <algorithm>
#include <cmath>

#include "app/scenario.h"
#include "bench/alloc_counter.h"
#include "platform/data/scene_loader.h"

#include "platform/effects/particles.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"
#include "stage/stage_controller.h"

namespace gc::test {

// 60000 samples at 100 a second last 600 seconds, so a started voice does not reach its end while
// a test is still counting. The clips are held by unique_ptr, so the returned address stays valid
// when the vector grows.
const AudioClip* StageFixture::tone(const std::string& name) {
  auto c = std::make_unique<AudioClip>();
  c->name = name;
  c->sampleRate = 100;
  c->samples.assign(60000, 0);
  clips_.push_back(std::move(c));
  return clips_.back().get();
}

StageFixture::StageFixture(const std::string& shippedStage, const std::string& folder) {
  SceneLibrary shipped(std::string(GC_SOURCE_DIR) + "/scenes");
  SceneLibrary library(folder.empty() ? shipped.folder() : folder);
  if (shipped.has("DontDestroyOnLoad")) {
    // The loop below takes the front root until none is left, so it relies on keepAcrossLoads
    // moving each root out of this scene.
    Scene& persistent = engine().addScene(shipped.load("DontDestroyOnLoad"));
    while (!persistent.roots().empty()) engine().keepAcrossLoads(*persistent.roots().front());
  }
  sound_ = &sounds();
  SoundManager& m = *sound_;
  // Swapped before the stage loads, so sounds from its first frame are already tones. A slot the
  // shipped data leaves null stays null.
  for (const AudioClip** slot : {&m.buttonClick, &m.ClickSound, &m.BGSound, &m.SpraySound, &m.BrushSound,
                                 &m.MachineSound, &m.SparkSound, &m.ScrewSound, &m.PaintBrush})
    if (*slot) *slot = tone((*slot)->name);
  for (auto* list : {&m.TaskSound, &m.FrontSound})
    for (const AudioClip*& clip : *list)
      if (clip) clip = tone(clip->name);
  engine().setSceneFactory(library.factory());
  EXPECT_TRUE(engine().loadSceneNow(shippedStage))
      << "no scene " << shippedStage << " in " << library.folder();
  t.frames(1);
}

// No frame runs here, so a test can add its own objects before anything starts.
StageFixture::StageFixture() {
  auto clip = [this](const char* name) { return tone(name); };
  SceneObject& root = engine().persistentScene().create("SoundManager");
  auto channel = [&](const char* name) {
    auto& source = root.addChild(std::make_unique<SceneObject>(name)).add<AudioSource>();
    source.playOnAwake = false;
    return &source;
  };
  AudioSource* effects = channel("effect");
  AudioSource* music = channel("loopsound");
  AudioSource* tool = channel("loop1");
  tool->setLoop(true);
  AudioSource* loop2 = channel("loop2");
  AudioSource* effectLoop = channel("effectloop");
  AudioSource* effectLoop1 = channel("effectloop1");
  auto manager = std::make_unique<SoundManager>();
  // m refers to the heap object, so it stays valid after the unique_ptr is moved into root. The
  // channels and clips are set before that move, so the manager joins its object complete.
  SoundManager& m = *manager;
  m.effectSource = effects;
  m.loopSource = music;
  m.loopSource1 = tool;
  m.loopSource2 = loop2;
  m.effectloopSource = effectLoop;
  m.effectloopSource1 = effectLoop1;
  m.buttonClick = clip("click");
  m.ClickSound = clip("next");
  m.BrushSound = clip("brush");
  m.SpraySound = clip("spray");
  m.ScrewSound = clip("screw");
  m.TaskSound = {clip("task0"), clip("task1"), clip("task2")};
  m.FrontSound = {clip("front0"), clip("front1"), clip("front2")};
  root.addComponent(std::move(manager));
  sound_ = &m;

  SceneObject& arrow = sprite("Arrow", {0, 0, 0}, 70);
  // Transparent but active: lookups find the arrow, while arrowAt() fails until something shows
  // it.
  arrow.get<SpriteRenderer>()->tint = {1, 1, 1, 0};
  SceneObject& bursts = scene().create("TaskParit");
  for (int n = 1; n <= 14; ++n) {
    auto& p =
        bursts.addChild(std::make_unique<SceneObject>("TaskP" + std::to_string(n))).add<ParticleSystem>();
    // Otherwise taskPlaying() could count bursts that no celebration started.
    p.playOnAwake = false;
    p.burst = 5;
    p.duration = 0.3f;
    p.lifetime = {0.5f, 0.5f};
  }
  SceneObject& group = scene().create("FillingObject");
  group.add<RectTransform>();
  SceneObject& bar = group.addChild(std::make_unique<SceneObject>("FillingBar"));
  bar.add<RectTransform>();
  auto& image = bar.add<Image>();
  image.fillMethod = FillMethod::Horizontal;
  image.setFillAmount(0);
}

// The position is local to the parent: under a parent at (1, 0), a sprite at (1, 1) stands at (2,
// 1) in the world. A box whose width is not above 0 means no collider.
SceneObject& StageFixture::sprite(const std::string& name, Vec3 position, int sortingOrder, Vec2 box,
                                  SceneObject* parent) {
  SceneObject& o = parent ? parent->addChild(std::make_unique<SceneObject>(name)) : scene().create(name);
  o.setLocalPosition(position);
  o.add<SpriteRenderer>().sortingOrder = sortingOrder;
  if (box.x > 0) o.add<BoxCollider2D>().size = box;
  return o;
}

// The failure is recorded first, then the throw stops the test, because a reference cannot stand
// for a missing object.
SceneObject& StageFixture::obj(const std::string& name) {
  SceneObject* o = engine().findAny(name);
  if (!o) {
    ADD_FAILURE() << "no object \"" << name << "\" in the loaded scenes";
    throw std::runtime_error("no object " + name);
  }
  return *o;
}

Vec2 StageFixture::at(SceneObject& o) {
  if (const RectTransform* rect = o.get<RectTransform>()) {
    Vec2 c = rect->screenCenter();
    Vec3 w = camera().screenToWorld({c.x, c.y, 0});
    return {w.x, w.y};
  }
  return xy(o.position());
}

// The object's place is read once, before the press. The release happens where the pointer is, so
// an object that moves when pressed does not shift it.
void StageFixture::tap(SceneObject& o) {
  press(at(o));
  release();
}

// The runner steps before each engine frame, and no further frame runs once it is done or has
// failed. The limit of 60 * 120 = 7200 frames turns a scenario that waits forever into an error
// text.
std::string StageFixture::playScenario(const std::string& name) {
  app::ScenarioRunner runner(app::loadScenario(std::string(GC_SOURCE_DIR) + "/scenarios/" + name + ".txt"),
                             engine(), 1.0f / 60);
  for (int frame = 0; frame < 60 * 120; ++frame) {
    auto state = runner.step();
    if (state == app::ScenarioRunner::State::Failed) return runner.error()->what();
    if (state == app::ScenarioRunner::State::Done) return "";
    engine().step(1.0f / 60);
  }
  return "scenario " + name + " did not end within two minutes of game time";
}

// Accepted heights run from p.y - 0.2 to p.y: for p.y = 3.12, a y of 3.0 passes and 3.2 does not.
// Alpha must be exactly 1, so a half-faded arrow fails.
testing::AssertionResult StageFixture::arrowAt(Vec2 p) {
  SceneObject& arrow = obj("Arrow");
  Vec3 a = arrow.position();
  float alpha = colorOf(arrow).a;
  if (std::abs(a.x - p.x) < 1e-5f && a.y <= p.y + 1e-5f && a.y >= p.y - 0.2f - 1e-5f && alpha == 1)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the arrow is at (" << a.x << ", " << a.y << ") with alpha " << alpha
                                     << ", not bobbing above (" << p.x << ", " << p.y << ")";
}

float StageFixture::bar() {
  auto* image = obj("FillingBar").get<Image>();
  return image ? image->fillAmount() : 0;
}

uint64_t StageFixture::allocations() {
  return allocationCount();
}

void StageFixture::feed(Vec2 world, bool down) {
  Vec3 s = camera().worldToScreen({world.x, world.y, 0});
  input().feedPointer({s.x, s.y}, down, true);
}

void StageFixture::press(Vec2 world) {
  feed(world, true);
  t.frames(1);
}

// Starts from wherever the pointer is now and ends exactly on the target, as k reaches 1 on the
// last frame. From x = 0 to 2.5 in 5 frames it moves 0.5 a frame. With 0 frames nothing is fed.
void StageFixture::dragTo(Vec2 world, int frames) {
  Vec3 s0 = camera().screenToWorld({input().pointerPosition().x, input().pointerPosition().y, 0});
  Vec2 from{s0.x, s0.y};
  for (int i = 1; i <= frames; ++i) {
    float k = float(i) / float(frames);
    feed(from + (world - from) * k, true);
    t.frames(1);
  }
}

void StageFixture::release() {
  Vec3 w = camera().screenToWorld({input().pointerPosition().x, input().pointerPosition().y, 0});
  feed({w.x, w.y}, false);
  t.frames(1);
}

void StageFixture::hold(int frames) {
  t.frames(frames);
}

// Begins one step round, not at angle 0: with 24 steps the first point is at 15 degrees. Each turn
// ends at the centre plus (radius, 0), and the pointer is still down afterwards.
void StageFixture::circle(Vec2 centre, float radius, int turns, int stepsPerTurn) {
  for (int i = 1; i <= turns * stepsPerTurn; ++i) {
    float a = 2 * 3.14159265f * float(i) / float(stepsPerTurn);
    feed(centre + Vec2{std::cos(a), std::sin(a)} * radius, true);
    t.frames(1);
  }
}

int StageFixture::played(const AudioClip* clip) const {
  int n = 0;
  for (auto& v : audio().mixer().voices()) n += v.clip == clip;
  return n;
}

// Starting at 1 leaves out the first clip, and an empty list gives 0. A clip listed twice is
// counted twice.
int StageFixture::played(const std::vector<const AudioClip*>& clips) const {
  int n = 0;
  for (size_t i = 1; i < clips.size(); ++i) n += played(clips[i]);
  return n;
}

const AudioClip* StageFixture::toolLoop() const {
  return sound_->loopSource1->isPlaying() ? sound_->loopSource1->clip() : nullptr;
}

int StageFixture::taskPlaying() const {
  int n = 0;
  for (int i = 1; i <= 14; ++i)
    if (auto* o = t.engine.find("TaskP" + std::to_string(i))) n += o->get<ParticleSystem>()->isPlaying();
  return n;
}

// Compares whole lines, so a line that merely contains the text does not count.
int StageFixture::logged(const std::string& line) const {
  const auto& lines = t.engine.log.lines();
  return int(std::count(lines.begin(), lines.end(), line));
}

}  // namespace gc::test

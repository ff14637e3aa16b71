// One frame of the cleaning stage while the child scrubs the dust with the brush: the
// shipped scene (scenes/LaptopScene1.json), the brush held and moving along a zigzag
// over the dust, the paint mask stamping and joining its strokes, every covered dust
// pixel counted through the progress hook (CleaningCheking, the bar), the changed rows
// copied into the canvas texture. Outside the timing the counter is set back each frame
// (so the bar never fills and the brush stays), and the canvas is made dusty again at
// the start of each row of the zigzag (argument 0: a child's scrubbing) or before every
// frame (argument 1: every stamp lands on fresh dust, the stage's worst frame). The
// counters report the bytes a renderer would upload per frame (the texture's dirty rows)
// next to the bytes of the rows the stamps changed, and the pixels counted per frame.
//
// Also one frame each of the glue stage (the pliers carried) and the painting stage (the
// brush stroking).
// Then frames of two phone stages, each the engine's step and the renderer's draw list:
// the voltage meter counting, and the pliers carrying the new screen.
//
//   build/release/bench/stage_bench        (the sprites must be built: the data target)
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/scenario.h"
#include "bench/alloc_counter.h"
#include "laptop/laptop_scene1.h"
#include "laptop/laptop_scene6.h"
#include "laptop/laptop_scene7.h"
#include "phone/mobile_scene1.h"
#include "phone/mobile_scene2.h"
#include "phone/mobile_scene3.h"
#include "phone/mobile_scene4.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/sprite.h"
#include "shell/selection_scene.h"
#include "stage/paint_mask.h"
#include "stage/progress_counters.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

void feed(Vec2 world, bool down) {
  Vec3 s = camera().worldToScreen({world.x, world.y, 0});
  input().feedPointer({s.x, s.y}, down, true);
}

// A point of a zigzag over the lid's dust, `frame` frames in: 40 frames a row, a fast
// swipe of 6 units in two thirds of a second. It is the path of the brush's bristles,
// where the dust is wiped; the finger holds the brush above them.
Vec2 zigzag(int64_t frame) {
  int64_t row = (frame / 40) % 6;
  float t = float(frame % 40) / 40;
  float x = row % 2 ? 2.7f - 6 * t : -3.3f + 6 * t;
  return {x, -2.0f + 0.75f * float(row)};
}

// A shipped stage, loaded as the game loads it.
struct Shipped {
  test::TestEngine t;
  SceneLibrary library{std::string(GC_SOURCE_DIR) + "/scenes"};
  explicit Shipped(const char* scene) {
    t.engine.addScene(SceneLibrary(library.folder() + "/prefabs").load("SoundManager"));
    t.engine.setSceneFactory(library.factory());
    t.engine.loadSceneNow(scene);
    t.frames(1);
  }
  Vec2 at(const char* name) {
    Vec3 p = t.engine.find(name)->position();
    return {p.x, p.y};
  }
  void drag(Vec2 from, Vec2 to, int frames) {
    feed(from, true);
    t.frames(1);
    for (int i = 1; i <= frames; ++i) {
      feed(from + (to - from) * (float(i) / float(frames)), true);
      t.frames(1);
    }
  }
  // One frame as the game runs it: the engine's step and the renderer's draw list.
  void frame(DrawList& list) {
    t.engine.step(1.0f / 60);
    list.build(t.engine, t.engine.service<Camera>());
    benchmark::DoNotOptimize(list.vertices().data());
  }
};

}  // namespace

static void BM_CleaningFrameWhileScrubbing(benchmark::State& state) {
  Shipped s("LaptopScene1");
  test::TestEngine& t = s.t;
  Engine& e = t.engine;
  t.seconds(0.6);
  StageController::on<LaptopScene1>("LaptopScene1").BrushBtnPress();
  t.seconds(1.2);
  SceneObject& brush = *e.find("Brush");
  const Vec2 aboveBristles = (brush.position() - e.find("BrushDust")->position()).xy();
  PaintMask& mask = *e.find("DustBrush")->get<PaintMask>();
  Texture& canvas = *mask.canvas();
  feed({brush.position().x, brush.position().y}, true);
  t.frames(1);

  int64_t frame = 0, frames = 0;
  double uploaded = 0, changed = 0, counted = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) == 1 || frame % 40 == 0) mask.ClearImage();
    canvas.clearDirty();
    LaptopScene1CleanCounter = 0;
    std::vector<uint8_t> before(mask.pixels());
    feed(zigzag(frame++) + aboveBristles, true);
    state.ResumeTiming();

    e.step(1.0f / 60);

    state.PauseTiming();
    if (canvas.dirty())
      uploaded += double(canvas.dirtyLastRow() - canvas.dirtyFirstRow() + 1) *
                  double(canvas.dirtyLastColumn() - canvas.dirtyFirstColumn() + 1) * 4;
    int first = -1, last = -1;
    for (int y = 0; y < mask.texHeight(); ++y) {
      size_t row = size_t(y) * size_t(mask.texWidth()) * 4;
      if (!std::equal(before.begin() + long(row), before.begin() + long(row) + mask.texWidth() * 4,
                      mask.pixels().begin() + long(row))) {
        if (first < 0) first = y;
        last = y;
      }
    }
    if (first >= 0) changed += double(last - first + 1) * mask.texWidth() * 4;
    counted += LaptopScene1CleanCounter.value;
    ++frames;
    state.ResumeTiming();
  }
  state.counters["uploadBytesPerFrame"] = uploaded / double(frames);
  state.counters["changedRowBytesPerFrame"] = changed / double(frames);
  state.counters["countedPixelsPerFrame"] = counted / double(frames);
  if (brush.get<LaptopScene1Drag>() == nullptr)
    state.SkipWithError("the brush step ended: the bench lost its brush");
}
BENCHMARK(BM_CleaningFrameWhileScrubbing)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The mean frame of a stage played by its scenario (scenarios/<stage>.txt) from its start
// to its Next button: tools flying and dragged, tweens, sparks, celebrations; with the
// second argument 1 the frame also builds its draw list (the renderer's CPU half). Once
// Next is pressed the stage is loaded afresh, outside the timing, so the way on (the
// loading screen's load, the stage's sheets freed and decoded again) is not counted.
static void BM_StageFrameAlongItsScenario(benchmark::State& state) {
  const char* const stages[] = {"LaptopScene4", "LaptopScene5", "LaptopScene6", "LaptopScene7"};
  const char* stage = stages[state.range(0)];
  bool draw = state.range(1) == 1;
  state.SetLabel(stage);
  test::TestEngine t;
  Engine& e = t.engine;
  SceneLibrary library(std::string(GC_SOURCE_DIR) + "/scenes");
  e.addScene(SceneLibrary(library.folder() + "/prefabs").load("SoundManager"));
  e.setSceneFactory(library.factory());
  app::Scenario scenario = app::loadScenario(std::string(GC_SOURCE_DIR) + "/scenarios/" + stage + ".txt");
  std::unique_ptr<app::ScenarioRunner> runner;
  auto restart = [&] {
    e.loadSceneNow(stage);
    runner = std::make_unique<app::ScenarioRunner>(scenario, e, 1.0f / 60);
  };
  restart();
  DrawList list;
  double quads = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    if (e.hasPendingLoad()) {  // Next was pressed: the loading screen loads, then the stage again
      state.PauseTiming();
      e.step(1.0f / 60);
      restart();
      state.ResumeTiming();
    }
    app::ScenarioRunner::State s = runner->step();
    if (s != app::ScenarioRunner::State::Running) {
      state.SkipWithError(runner->error() ? runner->error()->what()
                                          : "the scenario ended without pressing Next");
      break;
    }
    e.step(1.0f / 60);
    if (draw) {
      list.build(e, camera());
      quads += list.quadCount();
    }
    ++frames;
  }
  if (draw) state.counters["quadsPerFrame"] = quads / double(frames);
}
BENCHMARK(BM_StageFrameAlongItsScenario)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

// One frame of the glue stage while the child carries the pliers with the new screen to
// and fro below the frame (never onto it): the clamp, the target test, the bobbing arrow.
static void BM_GlueStageFrameCarryingTheScreen(benchmark::State& state) {
  Shipped s("LaptopScene6");
  Engine& e = s.t.engine;
  s.t.seconds(0.6);
  SceneObject& keyboard = *e.find("keyboard");
  feed({keyboard.position().x, keyboard.position().y}, true);
  s.t.frames(1);
  feed({keyboard.position().x, keyboard.position().y}, false);
  s.t.seconds(2.2);
  feed({-4.98f, -1.55f}, true);  // the tube by its body, into the frame
  s.t.frames(1);
  feed({-1, 0.2f}, true);
  s.t.frames(1);
  feed({-1, 0.2f}, false);
  s.t.seconds(6.3);
  SceneObject& pliers = *e.find("Plyer1");
  feed({4.2f, -0.3f}, true);
  s.t.frames(1);
  int64_t frame = 0;
  for (auto _ : state) {
    float k = float(frame++ % 120) / 120;
    feed({4 - 5 * std::abs(2 * k - 1), -0.3f}, true);
    e.step(1.0f / 60);
  }
  if (pliers.get<LaptopScene6Drag>() == nullptr)
    state.SkipWithError("the pliers reached the frame: no drag to time");
}
BENCHMARK(BM_GlueStageFrameCarryingTheScreen)->Unit(benchmark::kMicrosecond);

// One frame of the painting stage while the brush strokes over the laptop: the stroke
// bookkeeping, the fade, the brush's sound. The old look is set back outside the timing
// so the painting never completes.
static void BM_PaintingStageFrameStroking(benchmark::State& state) {
  Shipped s("LaptopScene7");
  Engine& e = s.t.engine;
  StageController::current<LaptopScene7>().PaintBtn(2);
  s.t.seconds(1.1);
  SceneObject& brush = *e.find("PaintBrushD");
  SceneObject& laptop = *e.find("Laptop");
  feed({brush.position().x, brush.position().y}, true);
  s.t.frames(1);
  int64_t frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (colorOf(laptop).a < 0.5f) setColor(laptop, {1, 1, 1, 1});
    state.ResumeTiming();
    float k = float(frame++ % 90) / 90;
    feed({-3 + 6 * std::abs(2 * k - 1), -1}, true);
    e.step(1.0f / 60);
  }
  if (brush.get<LaptopScene7Drag>() == nullptr)
    state.SkipWithError("the painting completed: no drag to time");
}
BENCHMARK(BM_PaintingStageFrameStroking)->Unit(benchmark::kMicrosecond);

// One frame of the phone's cleaning while the cloth scrubs the screen: the cloth follows
// the finger, its face aims the paint mask, the drops it touches fade, and every covered
// dust pixel is counted. Outside the timing the counter is set back (the bar never
// fills) and the canvas is made dusty again at the start of each row.
static void BM_PhoneClothFrameWhileScrubbing(benchmark::State& state) {
  Shipped s("MobileProcessScene1");
  test::TestEngine& t = s.t;
  t.seconds(0.6);
  MobileScene1& stage = StageController::on<MobileScene1>("MobileProcessScene1");
  stage.ClothBtnPress();
  t.seconds(1.2);
  SceneObject& cloth = *t.engine.find("Cloth");
  PaintMask& mask = *t.engine.find("DustCloth")->get<PaintMask>();
  feed({cloth.position().x, cloth.position().y}, true);
  t.frames(1);
  int64_t frame = 0;
  double counted = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (frame % 30 == 0) mask.ClearImage();
    MobileScene1CleanCounter = 0;
    int64_t row = (frame / 30) % 10;
    float k = float(frame % 30) / 30;
    feed({row % 2 ? 1.4f - 2.9f * k : -1.5f + 2.9f * k, 2.5f - 0.6f * float(row)}, true);
    ++frame;
    state.ResumeTiming();

    uint64_t before = allocationCount();
    t.engine.step(1.0f / 60);
    allocs += allocationCount() - before;

    state.PauseTiming();
    counted += MobileScene1CleanCounter.value;
    state.ResumeTiming();
  }
  state.counters["countedPixelsPerFrame"] = counted / double(frame);
  state.counters["allocs/frame"] = double(allocs) / double(frame);
  if (cloth.get<MobileScene1Drag>() == nullptr)
    state.SkipWithError("the cloth step ended: the bench lost its cloth");
}
BENCHMARK(BM_PhoneClothFrameWhileScrubbing)->Unit(benchmark::kMicrosecond);

// One frame of the phone's tools stage while a tool is carried round the glass away
// from its own slot: the four slot tests of every drag frame, the three other tools
// wobbling.
static void BM_PhoneToolFrameWhileCarried(benchmark::State& state) {
  Shipped s("SelectionScene");  // which marks the first visit
  test::TestEngine& t = s.t;
  t.engine.loadSceneNow("MobileProcessScene2");
  t.seconds(0.6);
  StageController::on<MobileScene2>("MobileProcessScene2").ToolBtnPress();
  t.seconds(1.2);
  SceneObject& tool = *t.engine.find("Tool1");
  feed({tool.position().x, tool.position().y}, true);
  t.frames(1);
  int64_t frame = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    float a = float(frame++) * 0.05f;
    feed({1.1f + 0.8f * std::cos(a), -0.2f + 0.8f * std::sin(a)}, true);
    state.ResumeTiming();
    uint64_t before = allocationCount();
    t.engine.step(1.0f / 60);
    allocs += allocationCount() - before;
  }
  state.counters["allocs/frame"] = double(allocs) / double(frame);
  if (tool.get<MobileScene2Drag>() == nullptr)
    state.SkipWithError("the tool was placed: the bench lost its tool");
}
BENCHMARK(BM_PhoneToolFrameWhileCarried)->Unit(benchmark::kMicrosecond);

// The voltage meter counting up (the display's text changes every few frames), both
// wires on the board, the celebration bursts still flying. Outside the timing the
// display is set back before it reaches the reading, so it counts on.
static void BM_MeterFrameWhileCounting(benchmark::State& state) {
  SelectionScene::MobileCheking = 2;
  Shipped s("MobileProcessScene3");
  s.t.seconds(3.1);
  for (const char* plug : {"WireSet1", "WireSet2"}) {
    s.drag(s.at(plug), {-0.5f, -2.8f}, 10);
    feed({-0.5f, -2.8f}, false);
    s.t.seconds(1.6);
  }
  Vec2 button = s.at("Button");
  feed(button, true);
  s.t.frames(1);
  feed(button, false);
  s.t.seconds(1.5);
  MobileScene3& meter = StageController::on<MobileScene3>("MobileProcessScene3");
  DrawList list;
  int64_t frames = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (meter.Number > 100) meter.Number = 1;
    state.ResumeTiming();
    uint64_t before = allocationCount();
    s.frame(list);
    allocs += allocationCount() - before;
    ++frames;
  }
  state.counters["allocs/frame"] = double(allocs) / double(frames);
  state.counters["quads"] = list.quadCount();
  if (meter.Number == 0) state.SkipWithError("the meter is not counting");
}
BENCHMARK(BM_MeterFrameWhileCounting)->Unit(benchmark::kMicrosecond);

// The pliers with the new screen carried round in their box over the glued frame,
// never reaching it.
static void BM_PliersFrameWhileCarried(benchmark::State& state) {
  Shipped s("MobileProcessScene4");
  s.t.seconds(1.1);
  s.drag(s.at("GlueGun") + Vec2{0.9f, 0.7f}, {0.9f, 0.7f}, 10);
  feed({0.9f, 0.7f}, false);
  s.t.seconds(6.3);
  Vec2 grip = s.at("Plyer1") + Vec2{0.6f, 0};
  s.drag(grip, grip + Vec2{-0.5f, 0.5f}, 4);
  DrawList list;
  int64_t frames = 0;
  uint64_t allocs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    float a = float(frames) * 0.1f;
    feed(grip + Vec2{-0.5f + 0.4f * std::cos(a), 0.5f + 0.4f * std::sin(a)}, true);
    state.ResumeTiming();
    uint64_t before = allocationCount();
    s.frame(list);
    allocs += allocationCount() - before;
    ++frames;
  }
  state.counters["allocs/frame"] = double(allocs) / double(frames);
  state.counters["quads"] = list.quadCount();
  if (!s.t.engine.find("Plyer1")->get<MobileScene4Drag>())
    state.SkipWithError("the pliers reached the frame");
}
BENCHMARK(BM_PliersFrameWhileCarried)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// The paint mask's costs: one stamp of the brush (radius 24) where every covered pixel
// counts, so the progress hook finds the controller and calls it for each; one where
// none counts; and whole scrubbing frames over a dust canvas, with what a renderer would
// upload of them. Global operator new is counted: a stamp should allocate nothing.
//
//   build/release/bench/paint_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "bench/alloc_counter.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/setup.h"
#include "platform/ui/elements.h"
#include "stage/paint_mask.h"
#include "stage/progress_counters.h"

namespace {

using namespace gc;
using Clock = std::chrono::steady_clock;

// What the cleaning stage's checking operation does per counted pixel: find the bar by
// name and set its fill.
struct CleaningStage : Behaviour, PaintProgressListener {
  int totalTime = 1500;
  void CleaningCheking() override {
    if (auto* bar = Engine::current().find("FillingBar")->get<Image>())
      bar->setFillAmount(float(LaptopScene1CleanCounter.value) / float(totalTime));
  }
};

// The laptop cleaning scene, reduced to what the paint mask meets: the controller, the
// bar, some other objects, and a 1200 x 700 dust canvas (6 x 3.5 units) whose pixels
// all have one alpha.
class Fixture {
 public:
  explicit Fixture(uint8_t dustAlpha) {
    registerAllTypes();
    EngineOptions options;
    options.memoryPrefs = true;
    setupEngine(engine, options);
    Scene& scene = engine.addScene(std::make_unique<Scene>("LaptopScene1"));
    for (int i = 0; i < 200; ++i) scene.create("Prop" + std::to_string(i));
    scene.create("LaptopScene1").add<CleaningStage>();
    scene.create("FillingBar").add<Image>();

    art = std::make_shared<Texture>(1200, 700);
    for (int y = 0; y < art->height(); ++y)
      for (int x = 0; x < art->width(); ++x) art->pixel(x, y)[3] = dustAlpha;
    sprite = Sprite::ofTexture(art, "dust", 200);
    SceneObject& dust = scene.create("DustCloth");
    dust.layer = 8;
    dust.add<SpriteRenderer>().sprite = &sprite;
    dust.add<QuadCollider3D>().size = sprite.size();
    auto m = std::make_unique<PaintMask>();
    m->paintLayerMask = 1 << 8;
    mask = &static_cast<PaintMask&>(dust.addComponent(std::move(m)));
    engine.step(1.0f / 60);
  }

  Engine engine;
  std::shared_ptr<Texture> art;
  Sprite sprite;
  PaintMask* mask = nullptr;
};

// One stamp at the canvas centre; the canvas is put back (untimed) before each.
void stampBench(benchmark::State& state, uint8_t dustAlpha) {
  Fixture f(dustAlpha);
  uint64_t allocations = 0;
  int counted = LaptopScene1CleanCounter.value;
  for (auto _ : state) {
    f.mask->ClearImage();
    counted = LaptopScene1CleanCounter.value;
    uint64_t before = allocationCount();
    auto start = Clock::now();
    f.mask->DrawCircle(600, 350);
    auto end = Clock::now();
    allocations += allocationCount() - before;
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  }
  state.counters["counted/stamp"] = LaptopScene1CleanCounter.value - counted;
  state.counters["allocs/stamp"] = double(allocations) / double(state.iterations());
}

void StampEveryPixelCounts(benchmark::State& state) {
  stampBench(state, 1);
}
void StampNoPixelCounts(benchmark::State& state) {
  stampBench(state, 200);
}
BENCHMARK(StampEveryPixelCounts)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(StampNoPixelCounts)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Frames of a finger scrubbing to and fro across the dust (counting pixels), the upload
// of the changed rectangle included. After each frame a renderer's upload is played: the
// dirty rectangle is copied out and cleared. Reported per frame: the bytes so uploaded,
// and the bytes of the whole rows whose pixels changed (found by comparing, untimed).
void ScrubbingFrame(benchmark::State& state) {
  Fixture f(1);
  Texture& tex = *f.mask->canvas();
  tex.clearDirty();
  std::vector<uint8_t> staging(tex.pixels().size()), before;
  const size_t rowBytes = size_t(tex.width()) * 4;
  double uploaded = 0, changedRows = 0;
  int frame = 0;
  const int countedAtStart = LaptopScene1CleanCounter.value;
  for (auto _ : state) {
    state.PauseTiming();
    before = f.mask->pixels();
    if (frame % 240 == 0) {  // a fresh layer of dust now and then
      f.mask->ClearImage();
      tex.clearDirty();
      before = f.mask->pixels();
    }
    // Left and right across the canvas, 1.5 s a sweep, drifting down and up.
    float t = float(frame % 90) / 90.0f, sweep = float(frame / 90 % 2 ? 1 - t : t);
    Vec3 world{-2.8f + 5.6f * sweep, 1.5f * std::sin(float(frame) * 0.02f), 0};
    input().feedPointer(camera().worldToScreen(world).xy(), true);
    state.ResumeTiming();

    f.engine.step(1.0f / 60);
    if (tex.dirty()) {
      int x = tex.dirtyFirstColumn(), w = tex.dirtyLastColumn() - x + 1;
      for (int y = tex.dirtyFirstRow(); y <= tex.dirtyLastRow(); ++y) {
        size_t at = size_t(y) * rowBytes + size_t(x) * 4;
        std::memcpy(staging.data() + at, tex.pixels().data() + at, size_t(w) * 4);
        uploaded += double(w) * 4;
      }
      tex.clearDirty();
    }

    state.PauseTiming();
    int firstChanged = -1, lastChanged = -1;
    for (int r = 0; r < tex.height(); ++r)
      if (std::memcmp(before.data() + r * rowBytes, f.mask->pixels().data() + r * rowBytes, rowBytes) != 0) {
        if (firstChanged < 0) firstChanged = r;
        lastChanged = r;
      }
    if (firstChanged >= 0) changedRows += double(lastChanged - firstChanged + 1) * double(rowBytes);
    ++frame;
    state.ResumeTiming();
  }
  state.counters["uploaded B/frame"] = uploaded / double(state.iterations());
  state.counters["changed rows B/frame"] = changedRows / double(state.iterations());
  state.counters["counted/frame"] =
      double(LaptopScene1CleanCounter.value - countedAtStart) / double(state.iterations());
}
BENCHMARK(ScrubbingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

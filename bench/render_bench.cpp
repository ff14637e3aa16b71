// The renderer's own CPU work per frame on a stage-like scene: gathering, sorting,
// batching and building vertex data (DrawList::build). The GL driver's time is left
// out: the GPU half is not called. The draw calls the frame would make are reported.
//
// Scene: 300 sprites over 6 sprite sheets (most of a stage shares few sheets), 40 UI
// elements (images, some filled, and texts), 2 particle systems of 200 live particles.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <deque>

#include "platform/effects/particles.h"
#include "platform/render/draw_list.h"
#include "platform/render/sprite.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"
#include "tests/support/test_engine.h"

using namespace gc;

static void BM_DrawListBuild(benchmark::State& state) {
  test::TestEngine t;
  std::deque<Sprite> sprites;
  std::vector<std::shared_ptr<Texture>> sheets;
  for (int i = 0; i < 6; ++i) sheets.push_back(std::make_shared<Texture>(64, 64));
  char name[32];
  auto named = [&name](const char* base, int i) {
    std::snprintf(name, sizeof name, "%s%d", base, i);
    return std::string(name);
  };
  auto spriteOf = [&](int sheet) -> const Sprite* {
    sprites.push_back(Sprite::ofTexture(sheets[size_t(sheet)], "s", 32));
    return &sprites.back();
  };
  // Sorting orders grouped as a stage's are: background, device, parts, tools.
  for (int i = 0; i < 300; ++i) {
    auto& o = t.scene().create(named("S", i));
    o.setLocalPosition({float(i % 20) - 10, float(i / 20) - 7, 0});
    o.setLocalEulerAngles({0, 0, float(i % 7) * 10});
    auto& r = o.add<SpriteRenderer>();
    r.sprite = spriteOf(i / 60);
    r.sortingOrder = i / 60;
    if (i % 50 == 0) {
      r.drawMode = DrawMode::Tiled;
      r.size = {4, 1};
    }
  }
  for (int i = 0; i < 40; ++i) {
    auto& o = t.scene().create(named("UI", i));
    auto& rt = o.add<RectTransform>();
    rt.anchoredPosition = {float(i * 40) - 800, 300};
    rt.size = {120, 120};
    auto& img = o.add<Image>();
    img.sprite = spriteOf(5);
    if (i % 4 == 0) {
      img.fillMethod = FillMethod::Horizontal;
      img.setFillAmount(0.5f);
    }
  }
  for (int i = 0; i < 2; ++i) {
    auto& o = t.scene().create(named("Burst", i));
    auto& ps = o.add<ParticleSystem>();
    ps.maxParticles = 200;
    ps.burst = 200;
    ps.lifetime = {100, 100};
    ps.sortingOrder = 10;
    ps.sprite = spriteOf(4);
    ps.stop();  // it began playing when added, before the burst was set
    ps.play();
  }
  t.frames(2);
  DrawList list;
  const Camera& cam = t.engine.service<Camera>();
  for (auto _ : state) {
    list.build(t.engine, cam);
    benchmark::DoNotOptimize(list.vertices().data());
  }
  state.counters["quads"] = list.quadCount();
  state.counters["drawCalls"] = double(list.batches().size());
}
BENCHMARK(BM_DrawListBuild)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

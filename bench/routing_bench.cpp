// Pointer routing and trigger contacts in a busy scene: 200 colliders (40 of them
// triggers), every one moving every frame, the pointer pressing, dragging and
// releasing. The figure to watch is the time of a whole frame (BM_Frame).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/game_types.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/setup.h"

using namespace gc;

namespace {

// Circles about where it started, each at its own pace.
struct Mover : Behaviour {
  Vec3 home;
  float phase = 0, speed = 1;
  void onUpdate() override {
    float a = float(Engine::current().time.time) * speed + phase;
    object().setLocalPosition(home + Vec3{std::cos(a), std::sin(a), 0} * 0.6f);
  }
};

struct Counter : Behaviour {
  long contacts = 0, drags = 0;
  void onTriggerEnter(SceneObject&) override { ++contacts; }
  void onDrag() override { ++drags; }
};

struct BusyScene {
  Engine engine;
  Scene* scene = nullptr;

  BusyScene() {
    registerAllTypes();
    EngineOptions options;
    options.memoryPrefs = true;
    setupEngine(engine, options);
    scene = &engine.addScene(std::make_unique<Scene>("Bench"));
    Random& r = engine.random;
    for (int i = 0; i < 200; ++i) {
      auto& o = scene->create("Thing" + std::to_string(i));
      Vec3 home{r.range(-8.0f, 8.0f), r.range(-4.5f, 4.5f), 0};
      o.setLocalPosition(home);
      o.setLocalEulerAngles({0, 0, r.range(0.0f, 360.0f)});
      o.add<SpriteRenderer>().sortingOrder = r.range(0, 10);
      bool trigger = i % 5 == 0;
      if (i % 2 == 0) {
        auto& c = o.add<CircleCollider2D>();
        c.radius = r.range(0.15f, 0.4f);
        c.isTrigger = trigger;
      } else {
        auto& b = o.add<BoxCollider2D>();
        b.size = {r.range(0.3f, 0.8f), r.range(0.3f, 0.8f)};
        b.isTrigger = trigger;
      }
      auto& m = o.add<Mover>();
      m.home = home;
      m.phase = r.range(0.0f, 6.28f);
      m.speed = r.range(0.5f, 3.0f);
      o.add<Counter>();
    }
    engine.step(1.0f / 60);
  }

  // A press every 10 frames, held and moved in between, released on the 9th.
  void pointerFor(int frame) {
    float a = frame * 0.05f;
    Vec2 p{960 + 700 * std::cos(a), 540 + 400 * std::sin(a * 1.3f)};
    input().feedPointer(p, frame % 10 != 9);
  }
};

void BM_Frame(benchmark::State& state) {
  BusyScene s;
  int frame = 0;
  for (auto _ : state) {
    s.pointerFor(frame++);
    s.engine.step(1.0f / 60);
  }
  state.counters["contacts"] = double(s.engine.service<Physics>().contactCount());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// The worst case for routing: a press or a release (two hit tests) in every frame.
void BM_FramePressEveryOther(benchmark::State& state) {
  BusyScene s;
  int frame = 0;
  for (auto _ : state) {
    float a = frame * 0.05f;
    input().feedPointer({960 + 700 * std::cos(a), 540 + 400 * std::sin(a)}, frame++ % 2 == 0);
    s.engine.step(1.0f / 60);
  }
}
BENCHMARK(BM_FramePressEveryOther)->Unit(benchmark::kMicrosecond);

// The contact phase alone, after moving everything.
void BM_Contacts(benchmark::State& state) {
  BusyScene s;
  Physics& physics = s.engine.service<Physics>();
  float t = 0;
  for (auto _ : state) {
    t += 1.0f / 60;
    for (auto& root : s.scene->roots()) {
      Vec3 p = root->localPosition();
      root->setLocalPosition({p.x + 0.02f * std::sin(t + p.y), p.y + 0.02f * std::cos(t + p.x), 0});
    }
    physics.onPhase(Phase::Contacts);
  }
}
BENCHMARK(BM_Contacts)->Unit(benchmark::kMicrosecond);

void BM_PointHit(benchmark::State& state) {
  BusyScene s;
  Physics& physics = s.engine.service<Physics>();
  int i = 0;
  for (auto _ : state) {
    float a = float(i++) * 0.37f;
    benchmark::DoNotOptimize(physics.pointHit({7 * std::cos(a), 4 * std::sin(a)}));
  }
}
BENCHMARK(BM_PointHit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

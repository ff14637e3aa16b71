// The cost of one engine frame in a busy scene: 500 objects (roots with nested
// children), each with a small behaviour, and a number of endless yoyo tweens of every
// kind. Global operator new is counted so that the benchmark reports the allocations
// per frame once the scene runs; it should be 0.
//
//   build/release/bench/frame_bench
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "app/game_types.h"
#include "bench/alloc_counter.h"
#include "platform/setup.h"
#include "platform/tween/tween.h"

namespace {

using namespace gc;

// A little per-frame work, like a game's behaviour: read the transform, keep a phase.
struct Bobber : Behaviour {
  float phase = 0, sum = 0;
  void onUpdate() override {
    phase += Engine::current().time.deltaTime;
    sum += std::sin(phase) * object().localPosition().x;
  }
};

struct Tint : Component, Colored {
  Color c;
  Color color() const override { return c; }
  void setColor(Color v) override { c = v; }
};

constexpr int kObjects = 500;

class Fixture {
 public:
  explicit Fixture(int tweenCount) {
    registerAllTypes();
    EngineOptions options;
    options.memoryPrefs = true;
    setupEngine(engine, options);
    Scene& scene = engine.addScene(std::make_unique<Scene>("Bench"));
    // 100 roots, each with a child that has three children of its own: 500 objects.
    for (int i = 0; i < kObjects / 5; ++i) {
      SceneObject& root = scene.create("Root" + std::to_string(i));
      root.setLocalPosition({float(i % 10) - 5, float(i / 10) - 5, 0});
      objects[count++] = &root;
      SceneObject& arm = root.addChild(std::make_unique<SceneObject>("Arm"));
      arm.setLocalEulerAngles({0, 0, float(i * 7)});
      objects[count++] = &arm;
      for (int k = 0; k < 3; ++k) {
        SceneObject& leaf = arm.addChild(std::make_unique<SceneObject>("Leaf" + std::to_string(k)));
        leaf.setLocalPosition({0.5f * float(k + 1), 0, 0});
        objects[count++] = &leaf;
      }
    }
    for (SceneObject* o : objects) {
      o->add<Bobber>();
      o->add<Tint>();
    }
    for (int i = 0; i < tweenCount; ++i) {
      SceneObject& o = *objects[(i * 7) % kObjects];
      Tween t;
      switch (i % 7) {
        case 0:
          t = tweens().move(o, {1, 2, 0}, 0.8f).ease(Ease::OutSine);
          break;
        case 1:
          t = tweens().localMove(o, {-1, 0.5f, 0}, 1.1f).ease(Ease::OutElastic, 0.5f, 0.5f);
          break;
        case 2:
          t = tweens().rotate(o, {0, 0, -5}, 0.2f);
          break;
        case 3:
          t = tweens().scale(o, {1.05f, 1.05f, 0}, 1).ease(Ease::OutElastic, 0.2f, 0.2f);
          break;
        case 4:
          t = tweens().jump(o, {2, 0, 0}, 1.5f, 2, 0.9f).ease(Ease::InOutQuad);
          break;
        case 5:
          t = tweens().color(o, {1, 1, 1, 0}, 0.6f).ease(Ease::InOutBack);
          break;
        default: {
          auto* b = o.get<Bobber>();
          t = tweens().value(&o, 0, 1, 0.7f, [b](float v) { b->sum += v; }).ease(Ease::InCubic);
          break;
        }
      }
      t.loops(-1, LoopType::Yoyo).delay(0.01f * float(i % 10));
    }
  }

  Engine engine;
  SceneObject* objects[kObjects] = {};
  int count = 0;
};

void EngineStep(benchmark::State& state) {
  Fixture f(int(state.range(0)));
  const float dt = 1.0f / 60;
  for (int i = 0; i < 30; ++i) f.engine.step(dt);  // behaviours started, tweens past their delays
  uint64_t before = allocationCount();
  for (auto _ : state) f.engine.step(dt);
  uint64_t after = allocationCount();
  state.counters["allocs/frame"] = double(after - before) / double(state.iterations());
  state.counters["tweens"] = tweens().running();
}
BENCHMARK(EngineStep)->Arg(0)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

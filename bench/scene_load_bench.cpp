// Loading a scene of 300 objects from its files: again and again from one library (the
// files parsed once, as the game does), and from a fresh library each time (parsing too).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/types.h"
#include "platform/data/scene_loader.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Component the generated scene files fill in. Its fields cover numbers, text, a vector, a colour,
// one object reference and a list of references, so each load converts all of these from JSON.
struct Part : gc::Behaviour {
  int count = 0;
  float speed = 1;
  std::string label;
  gc::Vec3 offset;
  gc::Color tint;
  gc::SceneObject* target = nullptr;
  std::vector<gc::SceneObject*> parts;
};

void registerPart() {
  // The benchmark library may call a benchmark function several times, and both functions register
  // the type, so later calls must leave here.
  if (gc::types().find("BenchPart")) return;
  gc::types()
      .add<Part>("BenchPart")
      .field("count", &Part::count)
      .field("speed", &Part::speed)
      .field("label", &Part::label)
      .field("offset", &Part::offset)
      .field("tint", &Part::tint)
      .field("target", &Part::target)
      .field("parts", &Part::parts);
}

// scenes/Big.json: a controller and 100 copies of a three-object prefab.
std::string writeScenes() {
  // The process id keeps simultaneous runs out of each other's folder. Callers get the inner
  // "scenes" path and must delete its parent.
  fs::path folder = fs::temp_directory_path() / ("gc_scene_bench_" + std::to_string(getpid())) / "scenes";
  fs::create_directories(folder / "prefabs");
  json part = {{"type", "BenchPart"},
               {"count", 2},
               {"speed", 1.5},
               {"label", "part"},
               {"offset", {1, 2, 3}},
               {"tint", "#336699"},
               {"target", "@Controller"},
               {"parts", {"@Controller", nullptr}}};
  json prefab = {{"objects",
                  {{{"name", "Part"},
                    {"position", {0, 1}},
                    {"components", {part}},
                    {"children",
                     {{{"name", "Left"}, {"components", {part}}},
                      {{"name", "Right"}, {"scale", {2, 2}}, {"components", {part}}}}}}}}};
  json objects = {{{"name", "Controller"}, {"components", {part}}}};
  // One controller plus 100 prefab copies of three objects makes 301. For i = 7 the copy is Part7
  // at x = 0.7; its Left child gets count 7, while its root and Right keep the prefab's 2.
  for (int i = 0; i < 100; ++i)
    objects.push_back({{"prefab", "Part"},
                       {"name", "Part" + std::to_string(i)},
                       {"position", {i * 0.1, 0}},
                       {"override", {{"Left", {{"components", {{"BenchPart", {{"count", i}}}}}}}}}});
  // The temporary stream closes at the end of the statement, so the file is complete before a
  // library reads it.
  std::ofstream(folder / "prefabs" / "Part.json") << prefab.dump(2);
  std::ofstream(folder / "Big.json") << json{{"objects", objects}}.dump(2);
  return folder.string();
}

void BM_LoadSceneAgain(benchmark::State& state) {
  registerPart();
  std::string folder = writeScenes();
  gc::SceneLibrary lib(folder);
  // This untimed load takes the parsing cost, leaving the loop to time building the scene.
  lib.load("Big");
  for (auto _ : state) benchmark::DoNotOptimize(lib.load("Big"));
  fs::remove_all(fs::path(folder).parent_path());
}
BENCHMARK(BM_LoadSceneAgain)->Unit(benchmark::kMicrosecond);

void BM_LoadSceneFirstTime(benchmark::State& state) {
  registerPart();
  std::string folder = writeScenes();
  // The library is a temporary, so its construction and destruction are timed along with the load.
  for (auto _ : state) benchmark::DoNotOptimize(gc::SceneLibrary(folder).load("Big"));
  fs::remove_all(fs::path(folder).parent_path());
}
BENCHMARK(BM_LoadSceneFirstTime)->Unit(benchmark::kMicrosecond);

// An engine's name index under many objects: range(0) objects in a scene, all of one name
// (range(1) = 1) or each of its own, created, found and destroyed with their engine.
void BM_NameIndex(benchmark::State& state) {
  const int count = int(state.range(0));
  const bool shared = state.range(1) != 0;
  for (auto _ : state) {
    gc::Engine engine;
    gc::Scene& scene = engine.addScene(std::make_unique<gc::Scene>("Many"));
    for (int i = 0; i < count; ++i) scene.create(shared ? std::string("Same") : "Own" + std::to_string(i));
    benchmark::DoNotOptimize(engine.find(shared ? "Same" : "Own0"));
  }
}
BENCHMARK(BM_NameIndex)->Args({40000, 0})->Args({40000, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

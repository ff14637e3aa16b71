// Scenarios: the input is a scenario file. It parses or is refused with ScenarioError; a
// parsed one is played for six seconds over the game's menu, headless (its
// dump and screenshot steps left out: they would write files).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/game_types.h"
#include "app/run.h"
#include "app/scenario.h"
#include "platform/core/statics.h"
#include "platform/data/scene_loader.h"
#include "platform/setup.h"

using namespace gc;
namespace fs = std::filesystem;

namespace {
std::string g_scenes;  // a copy of the game's scenes, so that editing them cannot stop a run
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerAllTypes();
  fs::path base = fs::temp_directory_path() / ("gc-fuzz-scenario-" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base);
  fs::copy(fs::path(GC_SOURCE_DIR) / "scenes", base / "scenes", fs::copy_options::recursive);
  g_scenes = (base / "scenes").string();
  std::atexit([] { fs::remove_all(fs::path(g_scenes).parent_path()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  app::Scenario scenario;
  try {
    scenario = app::parseScenario(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.txt");
  } catch (const app::ScenarioError&) {
    return 0;
  }
  std::erase_if(scenario.steps, [](const app::Step& s) {
    return s.command == app::Command::Dump || s.command == app::Command::Screenshot;
  });
  statics().resetAll();
  Engine engine;
  EngineOptions options;
  options.memoryPrefs = true;
  setupEngine(engine, options);
  SceneLibrary library(g_scenes);
  engine.setSceneFactory(library.factory());
  const float dt = 0.1f;  // coarse frames: more inputs a second, the same steps
  app::ScenarioRunner runner(std::move(scenario), engine, dt);
  app::addPersistentObjects(engine, library);
  engine.loadSceneNow("MainMenu");
  for (int frame = 0; frame < 60 && runner.step() == app::ScenarioRunner::State::Running; ++frame)
    engine.step(dt);
  return 0;
}

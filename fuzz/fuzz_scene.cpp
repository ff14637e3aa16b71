// Scene files: the input is one scene file, beside the game's own prefabs and a chain of
// prefabs that copy each other ten times a level ("FuzzFan0" one object, "FuzzFan8" a
// hundred million if nothing bounded them). It loads or is refused with SceneDataError; a
// loaded scene runs a few frames in a headless engine, after the persistent objects as in
// every run.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/game_types.h"
#include "app/run.h"
#include "platform/core/statics.h"
#include "platform/data/scene_loader.h"
#include "platform/setup.h"

using namespace gc;
namespace fs = std::filesystem;

namespace {
std::string g_folder;  // a scenes folder of this process: the input and the game's prefabs
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  registerAllTypes();
  fs::path base = fs::temp_directory_path() / ("gc-fuzz-scene-" + std::to_string(::getpid()));
  fs::remove_all(base);
  fs::create_directories(base / "scenes");
  fs::copy(fs::path(GC_SOURCE_DIR) / "scenes/prefabs", base / "scenes/prefabs", fs::copy_options::recursive);
  fs::copy(fs::path(GC_SOURCE_DIR) / "scenes/DontDestroyOnLoad.json", base / "scenes");
  std::ofstream(base / "scenes/prefabs/FuzzFan0.json") << R"({"objects": [{"name": "Leaf"}]})";
  for (int level = 1; level <= 8; ++level) {
    std::string copies;
    for (int i = 0; i < 10; ++i)
      copies += std::string(i ? ", " : "") + "{\"prefab\": \"FuzzFan" + std::to_string(level - 1) + "\"}";
    std::ofstream(base / ("scenes/prefabs/FuzzFan" + std::to_string(level) + ".json"))
        << R"({"objects": [{"name": "Fan", "children": [)" + copies + "]}]}";
  }
  g_folder = (base / "scenes").string();
  std::atexit([] { fs::remove_all(fs::path(g_folder).parent_path()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(g_folder + "/Fuzz.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
  statics().resetAll();
  Engine engine;
  EngineOptions options;
  options.memoryPrefs = true;
  setupEngine(engine, options);
  SceneLibrary library(g_folder);  // a new one each time: nothing cached from the last input
  engine.setSceneFactory(library.factory());
  try {
    app::addPersistentObjects(engine, library);  // as every run starts
    if (!engine.loadSceneNow("Fuzz")) return 0;
    for (int frame = 0; frame < 5; ++frame) engine.step(1.0f / 30);
  } catch (const SceneDataError&) {
  }
  return 0;
}

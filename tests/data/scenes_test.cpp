// The game's own scene files: every one must load, and the objects that the game code
// finds by name must be in the scenes that need them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/data/scene_loader.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

const std::string kScenes = std::string(GC_SOURCE_DIR) + "/scenes";

// Objects the game code looks up by name (Engine::find and the like), by scene. When
// code starts finding an object by name, add a row here: {"Scene", {"Name", ...}}.
struct NamesFound {
  std::string scene;
  std::vector<std::string> names;
};
const std::vector<NamesFound> kNamesFoundByCode = {
    // A stage's components reach its controller through the object named after the stage.
    {"MobileProcessScene1", {"MobileProcessScene1"}},
    // The stage frame: the hint arrow, the celebration bursts, the progress bar.
    {"LaptopScene1",
     {"LaptopScene1", "Arrow", "TaskP1", "TaskP7", "TaskP14", "FillingBar", "Brush", "Spray", "Cloth",
      "BrushDust", "ClothDust", "WDrop1", "WDrop2", "WDrop3", "WDrop4", "WDrop5", "WDrop6", "WDrop7",
      "WDrop8"}},
    {"LaptopScene2", {"LaptopScene2",     "Arrow",
                      "TaskP1",           "TaskP14",
                      "ScrerwDriver",     "ScrerwDriverSet1",
                      "ScrerwDriverSet2", "ScrerwDriverSet3",
                      "ScrerwDriverSet4", "ScrewFillBg1",
                      "ScrewFillBg2",     "ScrewFillBg3",
                      "ScrewFillBg4",     "ScrewFill1",
                      "ScrewFill2",       "ScrewFill3",
                      "ScrewFill4",       "Screw1",
                      "Screw2",           "Screw3",
                      "Screw4",           "Plyer1",
                      "Plyer2",           "BrokenScreen",
                      "keyboard",         "Hand1Anim"}},
};

}  // namespace

TEST(GameScenes, EverySceneFileLoads) {
  test::TestEngine t;  // every type registered, the services there for the codecs
  SceneLibrary lib(kScenes);
  try {
    lib.checkAll();
  } catch (const SceneDataError& e) {
    FAIL() << e.what();
  }
  std::printf("checked %zu scene files in %s\n", lib.sceneNames().size(), kScenes.c_str());
}

TEST(GameScenes, ObjectsTheCodeFindsByNameExist) {
  test::TestEngine t;
  SceneLibrary lib(kScenes);
  for (const NamesFound& row : kNamesFoundByCode) {
    std::unique_ptr<Scene> scene;
    try {
      scene = lib.load(row.scene);
    } catch (const SceneDataError& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    if (!scene) {
      ADD_FAILURE() << "no scene file " << row.scene << ".json in " << kScenes;
      continue;
    }
    for (const std::string& name : row.names) {
      bool found = false;
      scene->forEach([&](SceneObject& o) { found = found || o.name() == name; });
      EXPECT_TRUE(found) << "scene " << row.scene << " has no object \"" << name << "\"";
    }
  }
}

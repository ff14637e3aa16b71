// The game's own scene files: every one must load. (That the objects a stage finds by
// name are there is shown by playing each stage on its own scene file: a missing one
// fails that play with the scene's and the object's names.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/data/scene_loader.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

const std::string kScenes = std::string(GC_SOURCE_DIR) + "/scenes";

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

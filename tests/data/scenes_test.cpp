// The game's own scene files: every one must load. (That the objects a stage finds by
// name are there is shown by playing each stage on its own scene file: a missing one
// fails that play with the scene's and the object's names.)
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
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

// Scenes name sounds without reading them (a misspelt one would only be silent), so the
// shipped ones are checked here: every clip of the game's sound manager is a sound.
TEST(GameScenes, EverySoundTheSoundManagerNamesPlays) {
  test::TestEngine t;
  std::unique_ptr<Scene> persistent = SceneLibrary(kScenes).load("DontDestroyOnLoad");
  ASSERT_NE(persistent, nullptr);
  SoundManager* m = nullptr;
  persistent->forEach([&](SceneObject& o) { m = m ? m : o.get<SoundManager>(); });
  ASSERT_NE(m, nullptr);
  std::vector<const AudioClip*> clips = {m->buttonClick, m->ClickSound, m->BGSound,
                                         m->SpraySound,  m->BrushSound, m->MachineSound,
                                         m->SparkSound,  m->ScrewSound, m->PaintBrush};
  clips.insert(clips.end(), m->TaskSound.begin() + 1, m->TaskSound.end());  // index 0 is never played
  clips.insert(clips.end(), m->FrontSound.begin() + 1, m->FrontSound.end());
  for (const AudioClip* clip : clips) {
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->ready()) << clip->name;
    EXPECT_GT(clip->length(), 0) << clip->name;
  }
}

// The game's own scene files: every one must load. (That the objects a stage finds by
// name are there is shown by playing each stage on its own scene file: a missing one
// fails that play with the scene's and the object's names.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/sound_manager.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"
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

// Every button a child presses catches a square of at least 1.6 world units (an 11 mm
// finger on a 6.5-inch phone) at the 10-unit view height, however small its icon: its
// rectangle or its hitSize (a button inside another one is pressed as that one). The
// grown-ups' buttons keep their size: the settings panel, the gate, the note, and rate
// and site, which only lead to the gate.
TEST(GameScenes, EveryButtonAChildPressesIsAFingerAcross) {
  constexpr float kFinger = 1.6f / 10 * 1080;  // reference pixels
  const std::vector<std::string> grownUps = {"SettingsPanel", "ParentGate", "PrivacyBox",
                                             "RateBtn",       "SiteBtn",    "PrivacyBtn"};
  test::TestEngine t;
  SceneLibrary lib(kScenes);
  std::vector<std::string> small;
  for (const std::string& name : lib.sceneNames()) {
    if (name == "Demo") continue;
    std::unique_ptr<Scene> scene = lib.load(name);
    scene->forEach([&](SceneObject& o) {
      const Button* b = o.get<Button>();
      const RectTransform* r = o.get<RectTransform>();
      if (!b || !r) return;
      for (const SceneObject* up = o.parent(); up; up = up->parent())
        if (up->get<Button>()) return;
      for (const SceneObject* up = &o; up; up = up->parent())
        for (const std::string& g : grownUps)
          if (up->name() == g) return;
      float side = std::max(std::min(r->size.x, r->size.y), b->hitSize);
      if (side < kFinger) small.push_back(name + ": " + o.name() + " " + std::to_string(side));
    });
  }
  EXPECT_TRUE(small.empty()) << [&] {
    std::string all;
    for (const std::string& s : small) all += "\n  " + s;
    return all;
  }();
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

// The laptop stages as the game ships them: their scene files, their dust canvases and
// their scenarios, played headless from the stage's start to its Next button.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/scenario.h"
#include "laptop/laptop_scene1.h"
#include "laptop/laptop_scene2.h"
#include "platform/data/scene_loader.h"
#include "platform/services/settings.h"
#include "shell/loading_scene.h"
#include "stage/paint_mask.h"
#include "stage/progress_counters.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

const std::string kSource = GC_SOURCE_DIR;
const std::string kScenes = kSource + "/scenes";

// An engine with the game's sound manager whose scene loads come from scenes/; a scene
// that is not written yet (the loading screen, in a test of one stage) loads empty.
struct Shipped {
  test::TestEngine t;
  SceneLibrary library{kScenes};
  Shipped() {
    // The game's sound manager comes first, as at the program's start; it keeps itself
    // across loads.
    t.engine.addScene(SceneLibrary(kScenes + "/prefabs").load("SoundManager"));
    SceneFactory files = library.factory();
    t.engine.setSceneFactory([this, files](std::string_view name) -> std::unique_ptr<Scene> {
      if (library.has(name)) return files(name);
      return std::make_unique<Scene>(std::string(name));
    });
  }
  void start(const char* scene) {
    ASSERT_TRUE(t.engine.loadSceneNow(scene));
    t.frames(1);
  }
  // Plays a scenario of scenarios/ to its end; returns the error, or "".
  std::string play(const std::string& name) {
    app::ScenarioRunner runner(app::loadScenario(kSource + "/scenarios/" + name + ".txt"), t.engine,
                               1.0f / 60);
    for (int frame = 0; frame < 60 * 120; ++frame) {
      auto state = runner.step();
      if (state == app::ScenarioRunner::State::Failed) return runner.error()->what();
      if (state == app::ScenarioRunner::State::Done) return "";
      t.engine.step(1.0f / 60);
    }
    return "the scenario did not end within two minutes of game time";
  }
};

int pixelsOfAlphaOne(const PaintMask& mask) {
  int n = 0;
  for (size_t i = 3; i < mask.pixels().size(); i += 4) n += mask.pixels()[i] == 1;
  return n;
}

}  // namespace

TEST(LaptopScenes, DustCanvasesHoldEnoughPixelsForTheBarToFill) {
  Shipped s;
  s.start("LaptopScene1");
  struct Dust {
    const char* name;
    int needed;
  };
  for (Dust d : {Dust{"DustBrush", 600}, Dust{"DustCloth", 1500}}) {
    SceneObject* o = s.t.engine.findAny(d.name);
    ASSERT_NE(o, nullptr) << d.name;
    PaintMask* mask = o->get<PaintMask>();
    ASSERT_NE(mask, nullptr) << d.name;
    EXPECT_TRUE(mask->usingClearingImage()) << d.name << " has no dust picture";
    EXPECT_GE(pixelsOfAlphaOne(*mask), d.needed) << d.name;
  }
}

TEST(LaptopScenes, TheCleaningScenarioWipesTheDustAndGoesOnToTheScrews) {
  Shipped s;
  s.start("LaptopScene1");
  EXPECT_EQ(s.play("LaptopScene1"), "");
  EXPECT_GE(LaptopScene1CleanCounter.value, 1500);  // the cloth's wiping, counted by its paint mask
  EXPECT_EQ(LoadingScene::SceneName.value, "LaptopScene2");
}

TEST(LaptopScenes, TheScrewsScenarioOpensTheLaptopAndGoesOnToStage4) {
  Shipped s;
  s.start("LaptopScene2");
  EXPECT_EQ(s.play("LaptopScene2"), "");
  EXPECT_EQ(LaptopScene2::ScrewCounter.value, 5);
  EXPECT_EQ(LoadingScene::SceneName.value, "LaptopScene4");
}

TEST(LaptopScenes, TheGlueScenarioSetsTheNewScreenAndGoesOnToThePainting) {
  Shipped s;
  s.start("LaptopScene6");
  EXPECT_EQ(s.play("LaptopScene6"), "");
  EXPECT_EQ(LoadingScene::SceneName.value, "LaptopScene7");
}

TEST(LaptopScenes, ThePaintingScenarioEndsThePathAtTheMenu) {
  Shipped s;
  s.start("LaptopScene7");
  EXPECT_EQ(s.play("LaptopScene7"), "");
  EXPECT_EQ(settings().getInt("Select"), 1);
  EXPECT_EQ(s.t.engine.activeSceneName(), "MainMenu");
}

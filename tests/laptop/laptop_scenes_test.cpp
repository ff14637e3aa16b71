// The laptop stages as the game ships them: their scene files, their dust canvases and
// their scenarios, played headless from the stage's start to its Next button.
#include <gtest/gtest.h>

#include "laptop/laptop_scene1.h"
#include "laptop/laptop_scene2.h"
#include "laptop/laptop_scene4.h"
#include "laptop/laptop_scene5.h"
#include "platform/services/settings.h"
#include "shell/loading_scene.h"
#include "stage/paint_mask.h"
#include "stage/progress_counters.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

int pixelsOfAlphaOne(const PaintMask& mask) {
  int n = 0;
  // Alpha is the fourth byte of each pixel, so the walk visits bytes 3, 7, 11 and so on. Only the
  // exact value 1 counts: a pixel of alpha 0, 2 or 255 adds nothing.
  for (size_t i = 3; i < mask.pixels().size(); i += 4) n += mask.pixels()[i] == 1;
  return n;
}

}  // namespace

TEST(LaptopScenes, DustCanvasesHoldEnoughPixelsForTheBarToFill) {
  test::StageFixture s("LaptopScene1");
  struct Dust {
    const char* name;
    // The fewest alpha-1 pixels the canvas may hold: with 1499 on DustCloth the test fails. That
    // 1500 is also the count the cleaning scenario below must reach, so the two change together.
    int needed;
  };
  for (Dust d : {Dust{"DustBrush", 600}, Dust{"DustCloth", 1500}}) {
    SceneObject* o = s.engine().findAny(d.name);
    // An ASSERT, since going on after a failure would dereference the null pointer on the next
    // line; the same holds for the mask.
    ASSERT_NE(o, nullptr) << d.name;
    PaintMask* mask = o->get<PaintMask>();
    ASSERT_NE(mask, nullptr) << d.name;
    EXPECT_TRUE(mask->usingClearingImage()) << d.name << " has no dust picture";
    EXPECT_GE(pixelsOfAlphaOne(*mask), d.needed) << d.name;
  }
}

TEST(LaptopScenes, TheCleaningScenarioWipesTheDustAndGoesOnToTheScrews) {
  test::StageFixture s("LaptopScene1");
  EXPECT_EQ(s.playScenario("LaptopScene1"), "");
  EXPECT_GE(LaptopScene1CleanCounter.value, 1500);  // the cloth's wiping, counted by its paint mask
  EXPECT_EQ(LoadingScene::SceneName.value, "LaptopScene2");
}

TEST(LaptopScenes, TheScrewsScenarioOpensTheLaptopAndGoesOnToStage4) {
  test::StageFixture s("LaptopScene2");
  EXPECT_EQ(s.playScenario("LaptopScene2"), "");
  EXPECT_EQ(LaptopScene2::ScrewCounter.value, 5);
  EXPECT_EQ(LoadingScene::SceneName.value, "LaptopScene4");
}

TEST(LaptopScenes, TheMachineAndMeterScenariosFinishTheirStagesAndGoOn) {
  struct Stage {
    const char* scene;
    // A pointer, so the check after the scenario reads the count as it stands then, not as it was
    // when this table was built.
    ClassValue<int>* counter;
    int counterAtEnd;
    const char* next;
  };
  for (Stage st : {Stage{"LaptopScene4", &LaptopScene4::Counter, 4, "LaptopScene5"},
                   Stage{"LaptopScene5", &LaptopScene5::WireCounter, 5, "LaptopScene6"}}) {
    // Built anew on each pass, so the first stage's fixture is gone before the second one's
    // starts.
    test::StageFixture s(st.scene);
    EXPECT_EQ(s.playScenario(st.scene), "");
    EXPECT_EQ(st.counter->value, st.counterAtEnd) << st.scene;
    EXPECT_EQ(LoadingScene::SceneName.value, st.next);
  }
}

TEST(LaptopScenes, TheGlueScenarioSetsTheNewScreenAndGoesOnToThePainting) {
  test::StageFixture s("LaptopScene6");
  EXPECT_EQ(s.playScenario("LaptopScene6"), "");
  EXPECT_EQ(LoadingScene::SceneName.value, "LaptopScene7");
}

TEST(LaptopScenes, ThePaintingScenarioEndsThePathAtTheMenu) {
  test::StageFixture s("LaptopScene7");
  EXPECT_EQ(s.playScenario("LaptopScene7"), "");
  EXPECT_EQ(settings().getInt("Select"), 1);
  // The other scenarios check the name left in LoadingScene; here the menu must already be the
  // engine's active scene when the scenario returns.
  EXPECT_EQ(s.engine().activeSceneName(), "MainMenu");
}

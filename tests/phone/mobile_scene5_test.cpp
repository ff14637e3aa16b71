// Phone stage 5 on its shipped scene: covers chosen any number of times, Done only after
// the first, and Done ending the stage with Next.
#include <gtest/gtest.h>

#include <string>

#include "phone/mobile_scene5.h"
#include "platform/render/sprite.h"
#include "shell/loading_scene.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

struct Stage5 : test::StageFixture {
  Stage5() : StageFixture("MobileProcessScene5") {}
  MobileScene5& stage() { return *obj("MobileProcessScene5").get<MobileScene5>(); }
  SpriteRenderer& cover() { return *obj("Cover").get<SpriteRenderer>(); }
  // Counts the plays since the stage was loaded, so a test compares the number before and after a
  // tap.
  int celebrations() { return played(sound().TaskSound); }
};

}  // namespace

// Checks the state before any choice, then that each tap swaps the cover's sprite, shows it fully
// opaque and leaves Done in reach.
TEST(MobileScene5, EveryCoverChoiceCelebratesAndDoneWaitsForTheFirst) {
  Stage5 s;
  s.t.seconds(0.2);
  EXPECT_FALSE(s.obj("DoneBtn").activeInHierarchy());
  EXPECT_FALSE(s.stage().NextBtn->activeInHierarchy());
  EXPECT_EQ(colorOf(s.obj("Cover")).a, 0) << "no cover shows before the first choice";

  // Skips ahead, repeats 4, then goes back to 1. The second 4 would add no celebration if a choice
  // equal to the present one were ignored.
  for (int n : {2, 4, 4, 1}) {
    SCOPED_TRACE(n);
    int before = s.celebrations();
    s.tap(s.obj("CoverBtn" + std::to_string(n)));
    EXPECT_EQ(s.celebrations(), before + 1) << "a repeated choice celebrates too";
    EXPECT_EQ(s.cover().sprite->name, "Cover" + std::to_string(n));
    EXPECT_EQ(colorOf(s.obj("Cover")), (Color{1, 1, 1, 1}));
    EXPECT_TRUE(s.obj("DoneBtn").activeInHierarchy());
    s.t.seconds(0.3);
  }
  // Four choices have been made by now, and none of them may end the stage; that is left to Done.
  EXPECT_EQ(s.logged("Next Button"), 0);
}

TEST(MobileScene5, DoneTakesTheCoversAwayAndShowsNext) {
  Stage5 s;
  s.t.seconds(0.2);
  s.tap(s.obj("CoverBtn3"));
  s.t.seconds(0.3);
  s.tap(s.obj("DoneBtn"));
  // Hiding the group of choices stops a further cover from being picked once the stage has ended.
  EXPECT_FALSE(s.obj("DecoBtns").activeInHierarchy());
  EXPECT_FALSE(s.obj("DoneBtn").activeInHierarchy());
  EXPECT_TRUE(s.stage().NextBtn->activeInHierarchy());
  EXPECT_EQ(s.logged("Next Button"), 1);
  // Done removes the buttons but must leave the chosen cover's sprite in place.
  EXPECT_EQ(s.cover().sprite->name, "Cover3");
}

// An empty string from playScenario means success; otherwise the comparison prints the scenario's
// error.
TEST(MobileScene5, TheScenarioGoesOnToTheBox) {
  Stage5 s;
  EXPECT_EQ(s.playScenario("MobileProcessScene5"), "");
  EXPECT_EQ(LoadingScene::SceneName.value, "MobileProcessScene6");
}

// The phone packed in the box wears the cover chosen last; a path started again
// chooses anew.
TEST(MobileScene5, TheBoxedPhoneWearsTheChosenCoverAndEachVisitChoosesAnew) {
  Stage5 s;
  for (int cover : {3, 2}) {
    SCOPED_TRACE(cover);
    if (cover == 2) {
      s.engine().loadScene("MobileProcessScene5");
      s.t.frames(2);
      EXPECT_EQ(MobileScene5::CoverNumber.value, 0) << "nothing chosen yet on this visit";
    }
    s.t.seconds(0.5);
    s.tap(s.obj("CoverBtn4"));
    s.t.seconds(0.3);
    s.tap(s.obj("CoverBtn" + std::to_string(cover)));
    s.t.seconds(0.3);
    s.tap(s.obj("DoneBtn"));
    s.t.seconds(0.5);
    s.tap(*s.stage().NextBtn);
    s.t.seconds(5);
    ASSERT_EQ(s.engine().activeSceneName(), "MobileProcessScene6");
    EXPECT_EQ(s.obj("MobileBack").get<SpriteRenderer>()->sprite->name, "mobile_back" + std::to_string(cover));
  }
}

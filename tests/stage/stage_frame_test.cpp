// The stage frame seen from the player's side: the stage's start, where the hint arrow
// points and how it bobs, which bursts and chimes the celebrations pick, and where the
// exit buttons lead.
#include <gtest/gtest.h>

#include <set>

#include "platform/effects/particles.h"
#include "platform/input/input.h"
#include "platform/render/sprite.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/tween/tween.h"
#include "shell/loading_scene.h"
#include "stage/stage_controller.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

// Counts its starts, and the using lines make the base's celebrations callable from the tests.
struct TestStage : StageController {
  int starts = 0;
  void stageStart() override { ++starts; }
  using StageController::finalCelebration;
  using StageController::taskCelebration;
};

struct Frame : test::StageFixture {
  TestStage* stage = nullptr;
  SceneObject* next = nullptr;
  Frame() {
    // Any scene name yields an empty scene of that name, so leaving the stage succeeds without
    // scene files and the active scene's name tells where it led.
    engine().setSceneFactory(
        [](std::string_view name) { return std::make_unique<Scene>(std::string(name)); });
    next = &scene().create("NextBtn");
    SceneObject& o = scene().create("TestStage");
    stage = &o.add<TestStage>();
    // Set before the frame below, because the stage hides this object when it starts.
    stage->NextBtn = next;
    t.frames(1);
  }
  SceneObject& arrow() { return *engine().find("Arrow"); }
};

// The name of the burst that plays, or "" (only one ever plays here).
std::string playingBurst(Engine& e) {
  // Returns the lowest-numbered burst that is emitting, so a caller must clear the last one before
  // asking again. Numbers without an object are skipped.
  for (int n = 1; n <= 15; ++n) {
    SceneObject* o = e.find("TaskP" + std::to_string(n));
    if (o && o->get<ParticleSystem>()->isEmitting()) return o->name();
  }
  return "";
}

}  // namespace

TEST(StageFrame, StartHidesBannerAndNextAndTurnsMultiTouchOff) {
  Frame f;
  EXPECT_EQ(f.stage->starts, 1);
  EXPECT_FALSE(f.next->activeSelf());
  EXPECT_FALSE(input().multiTouchEnabled);
  auto& calls = ads().calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), std::string_view("hideBanner")), calls.end());
}

TEST(StageFrame, DownArrowTwiceLeavesOneOpaqueBobbingArrowAtTheSecondPoint) {
  Frame f;
  StageController::downArrow(1, 2);
  // Lets the first arrow get into its bob, so the second call has to replace a moving one.
  f.t.frames(10);
  StageController::downArrow(-3, 0.5f);
  // Checked before another frame runs: the arrow must be opaque as soon as downArrow returns.
  EXPECT_EQ(colorOf(f.arrow()).a, 1);
  f.t.frames(1);
  EXPECT_EQ(f.arrow().getAll<DownArrowEffect>().size(), 1u);
  float low = 1e9f, high = -1e9f;
  // One bob takes 60 frames, so 90 pass both extremes whatever the phase: the top at 0.5 and the
  // bottom at 0.5 - 0.2 = 0.3.
  for (int i = 0; i < 90; ++i) {  // one and a half bobs
    f.t.frames(1);
    Vec3 p = f.arrow().position();
    EXPECT_FLOAT_EQ(p.x, -3);
    low = std::min(low, p.y);
    high = std::max(high, p.y);
  }
  EXPECT_NEAR(high, 0.5f, 0.01f);
  EXPECT_NEAR(low, 0.3f, 0.01f);
  EXPECT_EQ(colorOf(f.arrow()).a, 1);
}

TEST(StageFrame, SidewaysArrowBobsUntilTheFirstDownArrow) {
  Frame f;
  f.arrow().setPosition({2, 1, 0});
  f.arrow().add<LeftArrowEffect>();
  float right = 0;
  for (int i = 0; i < 60; ++i) {
    f.t.frames(1);
    EXPECT_FLOAT_EQ(f.arrow().position().y, 1);
    right = std::max(right, f.arrow().position().x);
  }
  EXPECT_NEAR(right, 2.2f, 0.01f);
  StageController::downArrow(0, 0);
  // 40 frames is part-way through a 60-frame bob, so the arrow is below its top at y = 0, which
  // shows that the downward bob has taken over from the sideways one.
  f.t.frames(40);
  EXPECT_EQ(f.arrow().get<LeftArrowEffect>(), nullptr);
  EXPECT_FLOAT_EQ(f.arrow().position().x, 0);
  EXPECT_LT(f.arrow().position().y, 0);
}

TEST(StageFrame, CelebrationsPickAmongTheFourteenBurstsAndNeverClipZero) {
  Frame f;
  std::set<std::string> bursts;
  // If the fourteen picks are equally likely, the chance that 300 draws miss one is about 14 *
  // (13/14)^300, or a few in a billion, so the count of 14 below is dependable.
  for (int i = 0; i < 300; ++i) {
    f.stage->finalCelebration();
    std::string burst = playingBurst(f.engine());
    ASSERT_NE(burst, "") << "celebration " << i << " played no burst";
    bursts.insert(burst);
    // Ends this burst so that the next round's playingBurst() can only find the new one. No frame
    // runs in this loop, so time would not end it.
    f.engine().find(burst)->get<ParticleSystem>()->clear();
  }
  EXPECT_EQ(bursts.size(), 14u);
  EXPECT_EQ(bursts.count("TaskP15"), 0u);
  auto& s = f.sound();
  EXPECT_EQ(f.played(s.TaskSound[0]), 0);
  EXPECT_EQ(f.played(s.FrontSound[0]), 0);
  EXPECT_GT(f.played(s.TaskSound[1]), 0);
  EXPECT_GT(f.played(s.TaskSound[2]), 0);
  EXPECT_GT(f.played(s.FrontSound[1]), 0);
  EXPECT_GT(f.played(s.FrontSound[2]), 0);
  // Each celebration plays exactly one task clip, so the two counts add up to the number of
  // rounds.
  EXPECT_EQ(f.played(s.TaskSound[1]) + f.played(s.TaskSound[2]), 300);
}

TEST(StageFrame, TaskCelebrationPlaysNoFanfare) {
  Frame f;
  f.stage->taskCelebration();
  auto& s = f.sound();
  EXPECT_EQ(f.played(s.TaskSound[1]) + f.played(s.TaskSound[2]), 1);
  EXPECT_EQ(f.played(s.FrontSound[1]) + f.played(s.FrontSound[2]), 0);
}

TEST(StageFrame, HomeAndReplayRestoreTheTimeScaleAndLeave) {
  struct Case {
    void (StageController::*op)();
    const char* scene;
  };
  for (Case c :
       {Case{&StageController::HomeBtn, "MainMenu"}, Case{&StageController::HomeBtnPress, "MainMenu"},
        Case{&StageController::ReplayBtn, "SelectionScene"},
        Case{&StageController::ReplayBtnPress, "SelectionScene"}}) {
    // A new world for each case, since leaving replaces the scene that holds the stage.
    Frame f;
    f.engine().time.timeScale = 0;  // the settings panel is open
    (f.stage->*c.op)();
    // The time scale and the click are checked at once, but the scene only after a frame, because
    // the change of scene is not immediate.
    EXPECT_EQ(f.engine().time.timeScale, 1);
    EXPECT_EQ(f.played(f.sound().buttonClick), 1);
    f.t.frames(1);
    EXPECT_EQ(f.engine().activeSceneName(), c.scene);
  }
}

TEST(StageFrame, NextGoesThroughTheLoadingScreenAndRateOpensTheStorePage) {
  Frame f;
  f.stage->RateBtnPress();
  ASSERT_EQ(device().links().size(), 1u);
  EXPECT_EQ(device().links()[0].asked, "market://details?id=" + std::string(appId()));
  f.stage->NextScene("LaptopScene2");
  // The counts cover both calls above, which between them play each of the two clips once.
  EXPECT_EQ(f.played(f.sound().ClickSound), 1);
  EXPECT_EQ(f.played(f.sound().buttonClick), 1);
  // The loading screen's target is already set before that screen becomes active. The scene made
  // here is empty, so it stays on LoadingScene.
  EXPECT_EQ(LoadingScene::SceneName.value, "LaptopScene2");
  f.t.frames(1);
  EXPECT_EQ(f.engine().activeSceneName(), "LoadingScene");
}

TEST(StageFrame, AMissingObjectNamesTheSceneAndTheObject) {
  Frame f;
  // The object still exists, but an inactive arrow must be reported just like a missing one.
  f.engine().find("Arrow")->setActive(false);
  try {
    StageController::downArrow(0, 0);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("scene \"Test\" has no active object \"Arrow\""), std::string::npos)
        << e.what();
  }
}

TEST(StageFrame, TheCurrentControllerIsTheActiveOneWhateverItsObjectIsCalled) {
  Frame f;
  // A phone stage's controller sits on "MobileProcessScene2", not on "MobileScene2".
  f.stage->object().setName("MobileProcessScene2");
  SceneObject& parked = f.scene().create("Parked");
  TestStage& inactive = parked.add<TestStage>();
  parked.setActive(false);
  EXPECT_EQ(&StageController::current<TestStage>(), f.stage);
  f.stage->object().setActive(false);
  parked.setActive(true);
  EXPECT_EQ(&StageController::current<TestStage>(), &inactive);
  parked.setActive(false);
  try {
    StageController::current<TestStage>();
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("scene \"Test\" has no active"), std::string::npos) << e.what();
  }
}

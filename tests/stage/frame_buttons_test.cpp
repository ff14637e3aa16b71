// The stage frame's buttons as a child's finger meets them, on every shipped stage: one
// touch on Home or Replay only asks (the tick beside it leaves; anything else takes the
// question back), the end screens' Home and Replay go at once, and a button that comes
// up under a finger that has just tapped takes no tap until it has been seen.
#include <gtest/gtest.h>

#include <string>

#include "app/scenario.h"
#include "platform/input/input.h"
#include "stage/frame_buttons.h"
#include "stage/stage_controller.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

// Every stage with Home and Replay in its corner; the path's last stages are end screens.
const char* const kStages[] = {"LaptopScene1",        "LaptopScene2",        "LaptopScene4",
                               "LaptopScene5",        "LaptopScene6",        "MobileProcessScene1",
                               "MobileProcessScene2", "MobileProcessScene3", "MobileProcessScene4",
                               "MobileProcessScene5"};
const char* const kEndScreens[] = {"LaptopScene7", "MobileProcessScene6"};

struct Exit {
  const char* button;
  const char* tick;
  const char* leadsTo;
};
const Exit kExits[] = {{"HomeBtn", "HomeTick", "MainMenu"}, {"ReplayBtn", "ReplayTick", "SelectionScene"}};

// Plays the stage's own scenario until `shown` gives the object it waits for (a scenario
// may load its stage afresh first); null if it never comes.
template <class Shown>
SceneObject* playUntilShown(test::StageFixture& f, const std::string& scenario, Shown shown) {
  app::ScenarioRunner runner(
      app::loadScenario(std::string(GC_SOURCE_DIR) + "/scenarios/" + scenario + ".txt"), f.engine(),
      1.0f / 60);
  for (int frame = 0; frame < 60 * 120; ++frame) {
    auto state = runner.step();
    if (state == app::ScenarioRunner::State::Failed) ADD_FAILURE() << runner.error()->what();
    if (state != app::ScenarioRunner::State::Running) return nullptr;
    f.engine().step(1.0f / 60);
    if (SceneObject* o = shown(); o && o->activeInHierarchy()) return o;
  }
  return nullptr;
}

}  // namespace

TEST(FrameButtons, InAStageHomeAndReplayAskOnceAndOnlyTheirTickLeaves) {
  // The ways a question is taken back: each leaves the child in the stage.
  enum class Other { TapElsewhere, TapTheButtonAgain, BackKey, WaitThreeSeconds };
  const Other others[] = {Other::TapElsewhere, Other::TapTheButtonAgain, Other::BackKey,
                          Other::WaitThreeSeconds};
  for (const char* stage : kStages)
    for (const Exit& exit : kExits) {
      SCOPED_TRACE(std::string(stage) + ": " + exit.button);
      test::StageFixture f(stage);
      f.t.seconds(0.5);
      SceneObject& button = f.obj(exit.button);
      SceneObject& tick = f.obj(exit.tick);
      for (Other other : others) {
        SCOPED_TRACE(int(other));
        f.tap(button);
        f.t.seconds(0.3);
        EXPECT_EQ(f.engine().activeSceneName(), stage) << "one touch leaves nothing";
        EXPECT_TRUE(tick.activeInHierarchy());
        EXPECT_GT(button.localScale().x, 1.2f) << "the asking button grows";
        switch (other) {
          case Other::TapElsewhere:
            f.press({0.5f, 1.5f});
            f.release();
            break;
          case Other::TapTheButtonAgain:
            f.tap(button);
            break;
          case Other::BackKey:
            input().feedBack(true);
            f.t.frames(1);
            input().feedBack(false);
            f.t.frames(1);
            break;
          case Other::WaitThreeSeconds:
            f.t.seconds(2.5);
            EXPECT_TRUE(tick.activeInHierarchy()) << "the question stands for three seconds";
            f.t.seconds(0.3);
            break;
        }
        EXPECT_FALSE(tick.activeInHierarchy());
        f.t.seconds(0.5);
        EXPECT_EQ(f.engine().activeSceneName(), stage);
        EXPECT_FLOAT_EQ(button.localScale().x, 1) << "and shrinks back";
        EXPECT_FLOAT_EQ(button.localEulerAngles().z, 0);
      }
      f.engine().time.timeScale = 0;  // as the settings panel leaves it
      f.tap(button);
      f.t.seconds(0.3);
      f.tap(tick);
      f.t.frames(2);
      EXPECT_EQ(f.engine().activeSceneName(), exit.leadsTo);
      EXPECT_EQ(f.engine().time.timeScale, 1);
    }
}

TEST(FrameButtons, OnAnEndScreenHomeAndReplayLeaveAtTheFirstTap) {
  for (const char* stage : kEndScreens)
    for (const Exit& exit : kExits) {
      SCOPED_TRACE(std::string(stage) + ": " + exit.button);
      test::StageFixture f(stage);
      f.t.frames(1);
      f.obj(exit.button).setActive(true);  // as the end of the stage shows them
      f.t.seconds(0.5);
      f.tap(f.obj(exit.button));
      f.t.frames(2);
      EXPECT_EQ(f.engine().activeSceneName(), exit.leadsTo);
    }
}

// The finger that finished a stage (Done in the cover stage, where Next comes up in the
// same place; the last tool of any other) taps again at once where the way out appears.
TEST(FrameButtons, AWayOutTakesNoTapUntilItHasBeenSeen) {
  struct Row {
    const char* stage;
    const char* wayOut;
    const char* leadsTo;
  };
  std::vector<Row> rows;
  for (const char* stage : kStages) rows.push_back({stage, "NextBtn", "LoadingScene"});
  for (const char* stage : kEndScreens) rows.push_back({stage, "HomeBtn", "MainMenu"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stage);
    test::StageFixture f(row.stage);
    SceneObject* shown = playUntilShown(f, row.stage, [&]() -> SceneObject* {
      SceneObject* stage = f.engine().find(row.stage);
      if (row.wayOut != std::string("NextBtn")) return f.engine().find(row.wayOut);
      return stage && stage->get<StageController>() ? stage->get<StageController>()->NextBtn : nullptr;
    });
    ASSERT_NE(shown, nullptr);
    SceneObject& wayOut = *shown;
    const Vec2 at = f.at(wayOut);
    auto stillThere = [&] { return f.engine().activeSceneName() == row.stage; };
    for (int i = 0; i < 2 && stillThere(); ++i) {
      f.press(at);
      f.release();
      f.t.frames(2);
    }
    f.press(at);  // and a press that began too soon, held until it is ready
    f.t.seconds(0.5);
    f.release();
    f.t.seconds(0.5);
    ASSERT_TRUE(stillThere()) << "the stage did not wait to be left";
    f.tap(wayOut);
    f.t.frames(2);
    EXPECT_EQ(f.engine().activeSceneName(), row.leadsTo);
  }
}

// The whole phone path as a child plays it (scenarios/phone.txt): from the menu through
// every loading screen, both visits of the tools and meter stages, to the end screen and
// home; and the visit flag that chooses the visits all along.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/scenario.h"
#include "shell/selection_scene.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

TEST(PhonePath, EveryStageAndBothVisitsPlayFromTheMenuToTheEndScreen) {
  test::StageFixture f("MainMenu");
  app::ScenarioRunner runner(app::loadScenario(GC_SOURCE_DIR "/scenarios/phone.txt"), f.engine(), 1.0f / 60);
  // Each scene the path passes through, but the loading screen, with the visit flag as
  // the scene has started.
  std::vector<std::pair<std::string, int>> passed;
  std::string scene;
  bool started = false;
  for (int frame = 0; frame < 60 * 60 * 5; ++frame) {
    app::ScenarioRunner::State s = runner.step();
    ASSERT_NE(s, app::ScenarioRunner::State::Failed) << runner.error()->what();
    if (s == app::ScenarioRunner::State::Done) break;
    f.engine().step(1.0f / 60);
    if (started && scene != "LoadingScene") passed.emplace_back(scene, SelectionScene::MobileCheking.value);
    started = f.engine().activeSceneName() != scene;
    scene = f.engine().activeSceneName();
  }
  ASSERT_EQ(runner.state(), app::ScenarioRunner::State::Done) << "the path did not end within five minutes";
  const std::vector<std::pair<std::string, int>> expected = {{"MainMenu", 0},
                                                             {"SelectionScene", 1},
                                                             {"MobileProcessScene1", 1},
                                                             {"MobileProcessScene2", 1},
                                                             {"MobileProcessScene3", 1},
                                                             {"MobileProcessScene2", 2},
                                                             {"MobileProcessScene3", 2},
                                                             {"MobileProcessScene4", 2},
                                                             {"MobileProcessScene5", 2},
                                                             {"MobileProcessScene6", 2}};
  EXPECT_EQ(passed, expected);
  EXPECT_EQ(f.engine().activeSceneName(), "MainMenu") << "the end screen's Home";
}

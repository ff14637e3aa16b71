// The shipped scene files from a child's side: every button in them does something, the
// stage frame's buttons lead out of every stage (Next through the loading screen to the
// stage after it, Home and Replay after their question, also from the settings panel), and
// every stage's own scenario
// (scenarios/NAME.txt for the scene NAME) plays on its scene to the end; a stage that
// finds an object by name which its scene lacks fails there with both names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "platform/data/scene_loader.h"
#include "platform/ui/elements.h"
#include "stage/stage_controller.h"
#include "tests/stage/stage_fixture.h"
#include "tests/support/test_engine.h"

using namespace gc;

TEST(ShippedScenes, EveryButtonIsBoundToSomething) {
  test::TestEngine t;
  SceneLibrary library(std::string(GC_SOURCE_DIR) + "/scenes");
  for (const std::string& name : library.sceneNames()) {
    if (name == "Demo") continue;  // the engine's own showcase, not a scene of the game
    std::unique_ptr<Scene> scene = library.load(name);
    ASSERT_TRUE(scene) << name;
    scene->forEach([&](SceneObject& o) {
      for (auto& c : o.components()) {
        auto* button = dynamic_cast<Button*>(c.get());
        if (button) {
          EXPECT_FALSE(button->onClick.empty())
              << "scene " << name << ": the button \"" << o.path() << "\" does nothing";
        }
      }
    });
  }
}

namespace {

// Every stage of both paths and where its Next leads; the end screens have none, and their
// Home and Replay leave at the first tap.
struct Stage {
  const char* scene;
  const char* next;  // null: an end screen
};
const Stage kStages[] = {
    {"LaptopScene1", "LaptopScene2"},
    {"LaptopScene2", "LaptopScene4"},
    {"LaptopScene4", "LaptopScene5"},
    {"LaptopScene5", "LaptopScene6"},
    {"LaptopScene6", "LaptopScene7"},
    {"LaptopScene7", nullptr},
    {"MobileProcessScene1", "MobileProcessScene2"},
    {"MobileProcessScene2", "MobileProcessScene3"},
    {"MobileProcessScene3", "MobileProcessScene4"},
    {"MobileProcessScene4", "MobileProcessScene5"},
    {"MobileProcessScene5", "MobileProcessScene6"},
    {"MobileProcessScene6", nullptr},
};

// Runs frames until the active scene is another than `from` (a minute of game time at
// most); gives the one it is then.
std::string sceneAfter(test::StageFixture& f, const std::string& from) {
  for (int frame = 0; frame < 60 * 60 && f.engine().activeSceneName() == from; ++frame) f.t.frames(1);
  return f.engine().activeSceneName();
}

// Shows a frame button as the stage's end does and lets it be seen long enough to take a tap.
SceneObject& shown(test::StageFixture& f, const std::string& name) {
  SceneObject& o = f.obj(name);
  o.setActive(true);
  f.t.seconds(0.5);
  return o;
}

}  // namespace

TEST(ShippedScenes, EveryStageSceneIsFollowedByTheseTests) {
  test::TestEngine t;
  SceneLibrary library(std::string(GC_SOURCE_DIR) + "/scenes");
  const TypeInfo* stageType = types().find("StageController");
  ASSERT_TRUE(stageType);
  for (const std::string& name : library.sceneNames()) {
    std::unique_ptr<Scene> scene = library.load(name);
    bool isStage = false;
    scene->forEach([&](SceneObject& o) {
      for (auto& c : o.components()) isStage |= c->type() && c->type()->isA(*stageType);
    });
    bool listed =
        std::any_of(std::begin(kStages), std::end(kStages), [&](const Stage& s) { return name == s.scene; });
    EXPECT_EQ(isStage, listed) << "scene " << name
                               << (isStage ? ": a stage; add it and where its Next leads to kStages"
                                           : ": listed as a stage, but it has no StageController");
  }
}

TEST(ShippedScenes, EveryStagesNextLeadsThroughTheLoadingScreenToTheStageAfterIt) {
  for (const Stage& stage : kStages) {
    SCOPED_TRACE(stage.scene);
    test::StageFixture f(stage.scene);
    f.t.frames(1);
    auto* controller = f.obj(stage.scene).get<StageController>();
    ASSERT_TRUE(controller);
    if (!stage.next) {
      EXPECT_EQ(controller->NextBtn, nullptr) << "an end screen has no Next";
      EXPECT_FALSE(f.obj("NextBtn").activeSelf());
      continue;
    }
    ASSERT_EQ(controller->NextBtn, &f.obj("NextBtn")) << "the frame's Next is the stage's";
    EXPECT_FALSE(controller->NextBtn->activeSelf()) << "hidden until the stage is done";
    f.tap(shown(f, "NextBtn"));
    EXPECT_EQ(sceneAfter(f, stage.scene), "LoadingScene");
    EXPECT_EQ(sceneAfter(f, "LoadingScene"), stage.next);
  }
}

TEST(ShippedScenes, EveryStagesHomeAndReplayLeaveAlsoFromTheSettingsPanel) {
  struct Case {
    const char* button;
    const char* tick;  // the frame's own ask first in a stage; the panel's, a grown-up's, do not
    bool inPanel;
    const char* leadsTo;
  };
  const Case cases[] = {
      {"HomeBtn", "HomeTick", false, "MainMenu"},
      {"ReplayBtn", "ReplayTick", false, "SelectionScene"},
      {"SettingHomeBtn", nullptr, true, "MainMenu"},
      {"SettingReplayBtn", nullptr, true, "SelectionScene"},
  };
  for (const Stage& stage : kStages)
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(stage.scene) + ": " + c.button);
      test::StageFixture f(stage.scene);
      f.t.seconds(0.5);
      if (c.inPanel) {
        f.tap(f.obj("SettingsBtn"));
        f.t.seconds(1);
        f.tap(f.obj(c.button));
      } else {
        f.tap(shown(f, c.button));  // an end screen shows them when it is done
        if (stage.next) {
          EXPECT_EQ(f.engine().activeSceneName(), stage.scene) << "the first tap only asks";
          f.t.seconds(0.3);
          f.tap(f.obj(c.tick));
        }
      }
      EXPECT_EQ(sceneAfter(f, stage.scene), c.leadsTo);
      EXPECT_EQ(f.engine().time.timeScale, 1);
    }
}

TEST(ShippedScenes, EveryScenesOwnScenarioPlaysOnItToTheEnd) {
  const std::string source = GC_SOURCE_DIR;
  int played = 0;
  for (const std::string& name : SceneLibrary(source + "/scenes").sceneNames()) {
    if (!std::filesystem::exists(source + "/scenarios/" + name + ".txt")) continue;
    test::StageFixture f(name);
    EXPECT_EQ(f.playScenario(name), "") << name;
    ++played;
  }
  EXPECT_GE(played, 2) << "the laptop stages have scenarios of their own";
}

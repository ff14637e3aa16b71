// The shipped scene files from a child's side: every button in them does something, the
// stage frame's buttons lead out of every stage, and every stage's own scenario
// (scenarios/NAME.txt for the scene NAME) plays on its scene to the end; a stage that
// finds an object by name which its scene lacks fails there with both names.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/data/scene_loader.h"
#include "platform/ui/elements.h"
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

TEST(ShippedScenes, TheStageFramesHomeAndReplayLeaveEveryStageAlsoFromTheSettingsPanel) {
  struct Case {
    const char* button;
    const char* tick;  // the frame's own ask first; the panel's, a grown-up's, do not
    bool inPanel;
    const char* leadsTo;
  };
  const Case cases[] = {
      {"HomeBtn", "HomeTick", false, "MainMenu"},
      {"ReplayBtn", "ReplayTick", false, "SelectionScene"},
      {"SettingHomeBtn", nullptr, true, "MainMenu"},
      {"SettingReplayBtn", nullptr, true, "SelectionScene"},
  };
  for (const char* stage : {"LaptopScene1", "LaptopScene2"})
    for (const Case& c : cases) {
      test::StageFixture f(stage);
      f.t.seconds(0.5);
      if (c.inPanel) {
        f.tap(f.obj("SettingsBtn"));
        f.t.seconds(1);
      }
      f.tap(f.obj(c.button));
      if (c.tick) {
        f.t.seconds(0.3);
        f.tap(f.obj(c.tick));
      }
      f.t.frames(2);
      EXPECT_EQ(f.engine().activeSceneName(), c.leadsTo) << stage << ": " << c.button;
      EXPECT_EQ(f.engine().time.timeScale, 1) << stage << ": " << c.button;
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

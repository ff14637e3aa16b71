// The grown-ups' gate on the game's own scenes: the menu's star and site button and a
// stage's Rate button ask it before anything opens, and only the right answer opens.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "platform/core/engine.h"
#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/services/device.h"
#include "platform/services/settings.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"
#include "shell/parent_gate.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

struct Counter : Behaviour {
  int updates = 0;
  void onUpdate() override { ++updates; }
};

// The program's start: the persistent objects of DontDestroyOnLoad, then a scene.
struct Game {
  test::TestEngine t;
  SceneLibrary library{std::string(GC_SOURCE_DIR) + "/scenes"};
  ParentGate* gate = nullptr;

  explicit Game(const std::string& first) {
    settings().setInt("Privacy", 1);
    settings().setInt("ConsentSet", 1);
    t.engine.setSceneFactory(library.factory());
    Scene& persistent = t.engine.addScene(library.load("DontDestroyOnLoad"));
    while (!persistent.roots().empty()) t.engine.keepAcrossLoads(*persistent.roots().front());
    t.engine.loadSceneNow(first);
    t.frames(2);
    gate = t.engine.find("ParentGate")->get<ParentGate>();
  }
  SceneObject& named(const char* name) {
    SceneObject* o = t.engine.findAny(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
  }
  void tap(SceneObject& o) { tapAt(o.get<RectTransform>()->screenCenter()); }
  void tapAt(Vec2 p) {
    input().feedPointer(p, true);
    input().feedPointer(p, false);
    t.frames(3);
  }
  SceneObject& answer(int i) { return named(("GateAnswer" + std::to_string(i + 1)).c_str()); }
  int wrongIndex() const { return (gate->rightIndex() + 1) % 4; }
  const LinkRequest& lastLink() const { return device().links().back(); }
};

}  // namespace

// Each way out asks the gate and opens nothing until it is answered; only the right
// number opens, once.
TEST(ParentGate, EveryLinkWaitsAtTheGateAndOnlyTheRightAnswerOpensIt) {
  struct Way {
    const char* what;
    const char* scene;
    const char* button;
    std::string address;
  };
  const std::string store = "market://details?id=" + std::string(appId());
  const Way ways[] = {
      {"the star in the menu", "MainMenu", "RateBtn", store},
      {"the site button in the menu", "MainMenu", "SiteBtn", std::string(siteUrl())},
      {"Rate on a stage's end screen", "LaptopScene1", "RateBtn", store},
  };
  enum class Answer { Wrong, Cross, Back, Right };
  struct Case {
    const char* what;
    Answer answer;
    LinkState state;
  };
  const Case answers[] = {
      {"a wrong number", Answer::Wrong, LinkState::Closed},
      {"the cross", Answer::Cross, LinkState::Closed},
      {"the back key", Answer::Back, LinkState::Closed},
      {"the right number", Answer::Right, LinkState::Opened},
  };
  for (const Way& way : ways) {
    for (const Case& c : answers) {
      SCOPED_TRACE(std::string(way.what) + ", answered by " + c.what);
      Game g(way.scene);
      Counter& busy = g.t.engine.activeScene()->create("Busy").add<Counter>();  // in the loaded scene
      SceneObject& button = g.named(way.button);
      button.setActive(true);  // as a stage's end shows its Rate button
      g.t.seconds(0.5);        // a button just shown takes taps once it has been seen
      Vec2 under = button.get<RectTransform>()->screenCenter();
      g.tap(button);
      ASSERT_EQ(device().links().size(), 1u);
      EXPECT_EQ(g.lastLink().asked, way.address);
      EXPECT_EQ(g.lastLink().state, LinkState::Waiting);
      EXPECT_TRUE(g.gate->asking());
      EXPECT_TRUE(g.named("GateBackdrop").activeInHierarchy());
      EXPECT_TRUE(g.t.engine.pausedOnlyFor(PauseReason::Modal));

      // Behind the card nothing moves, and the button under it is not reached.
      int updates = busy.updates;
      double time = g.t.engine.time.time;
      g.tapAt(under);
      g.t.frames(30);
      EXPECT_EQ(busy.updates, updates);
      EXPECT_EQ(g.t.engine.time.time, time);
      EXPECT_EQ(device().links().size(), 1u);
      EXPECT_EQ(g.lastLink().state, LinkState::Waiting);

      switch (c.answer) {
        case Answer::Wrong:
          g.tap(g.answer(g.wrongIndex()));
          break;
        case Answer::Cross:
          g.tap(g.named("GateClose"));
          break;
        case Answer::Back:
          input().feedBack(true);
          g.t.frames(10);
          input().feedBack(false);
          g.t.frames(1);
          break;
        case Answer::Right:
          g.tap(g.answer(g.gate->rightIndex()));
          break;
      }
      EXPECT_EQ(g.lastLink().state, c.state);
      EXPECT_EQ(device().links().size(), 1u) << "one request, answered once";
      EXPECT_FALSE(g.gate->asking());
      EXPECT_FALSE(g.named("GateBackdrop").activeInHierarchy());
      EXPECT_FALSE(g.t.engine.paused());
      EXPECT_GT(busy.updates, updates) << "the game goes on";
      if (std::string(way.scene) == "MainMenu") {
        EXPECT_FALSE(g.named("ExitPopBg").activeSelf()) << "the back key that closed the gate is used up";
      }
    }
  }
}

// A child who cannot read taps one of the four numbers: that passes about one time in
// four, and the sum and the right number's place are new each time.
TEST(ParentGate, TappingAtRandomPassesAboutOneTimeInFour) {
  Game g("MainMenu");
  std::mt19937 child(7);
  const int tries = 400;
  int passes = 0, sameQuestion = 0;
  std::set<int> places;
  int lastA = 0, lastB = 0;
  for (int i = 0; i < tries; ++i) {
    g.tap(g.named("RateBtn"));
    ASSERT_TRUE(g.gate->asking());
    sameQuestion += g.gate->first() == lastA && g.gate->second() == lastB;
    lastA = g.gate->first();
    lastB = g.gate->second();
    places.insert(g.gate->rightIndex());
    EXPECT_EQ(g.named("GateQuestion").get<Text>()->text,
              std::string("Tap the sum of ") + numberWord(lastA) + " and " + numberWord(lastB));
    int right = lastA + lastB;
    EXPECT_EQ(g.answer(g.gate->rightIndex()).children()[0]->get<Text>()->text, std::to_string(right));
    g.tap(g.answer(int(child() % 4)));
    passes += g.lastLink().state == LinkState::Opened;
  }
  EXPECT_LE(passes, tries / 4 + 30);  // 100 expected; 30 is more than three deviations
  EXPECT_GE(passes, tries / 4 - 30);
  EXPECT_EQ(sameQuestion, 0);
  EXPECT_EQ(places.size(), 4u);
}

// Phone stage 3 on its shipped scene: the two visits (board picture, reading, colour,
// Next buttons), the visit flag through a path, the Next a child can press on the first
// visit, the plugs' drag, and a counting frame's allocations.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "phone/mobile_scene3.h"
#include "platform/render/camera.h"
#include "platform/render/draw_list.h"
#include "platform/render/sprite.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui.h"
#include "shell/loading_scene.h"
#include "shell/selection_scene.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlack{0, 0, 0, 1};

// The stage entered from the selection scene, with the visit flag as the path has it
// by then (1, or 2 once stage 3 was left).
struct Stage3 : test::StageFixture {
  explicit Stage3(int visit) : StageFixture("SelectionScene") {
    SelectionScene::MobileCheking = visit;
    start("MobileProcessScene3");
  }
  void start(const char* scene) {
    ASSERT_TRUE(engine().loadSceneNow(scene)) << scene;
    t.frames(1);
  }
  MobileScene3& stage() { return *obj("MobileProcessScene3").get<MobileScene3>(); }
  Text& display() { return *obj("Numbers").get<Text>(); }
  SceneObject& next() { return *stage().NextBtn; }
  SceneObject& next1() { return *stage().NextBtn1; }

  // Carries plug n from its rest onto the board and lets go.
  void plug(int n) {
    press(at("WireSet" + std::to_string(n)));
    dragTo({-0.5f, -2.8f}, 12);
    release();
  }
  // The meter and the plugs come in; both are plugged in; the hand shows the switch.
  void plugBoth() {
    t.seconds(3.1);
    plug(1);
    t.seconds(1.6);
    plug(2);
  }
};

bool sameColor(Color a, Color b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

}  // namespace

TEST(MobileScene3, EachVisitShowsItsBoardReadingAndNextButtons) {
  struct Visit {
    int flag;
    int startNumber;
    const char* board;
    int reading;
    Color colour;
    bool backButton;
  };
  for (Visit v : {Visit{1, 0, "motherboard2", 70, kRed, true}, Visit{2, 0, "motherboard", 120, kBlack, false},
                  // a display already at or past the reading: no count-up, the colour at once
                  Visit{1, 150, "motherboard2", 70, kRed, true}}) {
    SCOPED_TRACE("visit " + std::to_string(v.flag) + ", display at " + std::to_string(v.startNumber));
    Stage3 s(v.flag);
    s.stage().Number = v.startNumber;
    EXPECT_EQ(s.obj("Motherboard").get<SpriteRenderer>()->sprite->path,
              std::string("MobileProcess/Scene3/") + v.board);
    EXPECT_EQ(s.stage().TotalVoltageNumber, v.reading);
    EXPECT_EQ(MobileScene3::WireCounter.value, 1);
    EXPECT_FALSE(s.next().activeSelf());
    EXPECT_FALSE(s.next1().activeSelf());

    s.plugBoth();
    EXPECT_EQ(MobileScene3::WireCounter.value, 3);
    EXPECT_EQ(s.logged("Meter On Btn"), 1);
    s.tap(s.obj("Button"));
    EXPECT_EQ(colorOf(s.obj("Hand1Anim")).a, 0);

    // Frame by frame until the display is blank again: the reading's colour shows only
    // from the end of counting up, for the one second hold.
    int steps = 0, colouredFrames = 0;
    bool shown = false;
    int number = s.stage().Number;
    for (int frame = 0; frame < 60 * 20; ++frame) {
      s.t.frames(1);
      const std::string& text = s.display().text;
      bool coloured = sameColor(s.display().tint, v.colour) && !sameColor(v.colour, kBlack);
      if (s.stage().Number > number) {
        ++steps;
        EXPECT_FALSE(coloured) << "coloured while counting up, at " << text;
      }
      if (coloured) {
        ++colouredFrames;
        EXPECT_EQ(text, v.startNumber >= v.reading ? "" : std::to_string(v.reading));
      }
      number = s.stage().Number;
      shown = shown || !text.empty();
      if (shown && text.empty()) break;
    }
    EXPECT_EQ(steps, std::max(0, v.reading - v.startNumber));
    if (!sameColor(v.colour, kBlack)) {
      EXPECT_NEAR(colouredFrames, 60, 2);
    }
    EXPECT_TRUE(sameColor(s.display().tint, kBlack));
    EXPECT_EQ(s.stage().Number, 0);

    s.t.seconds(4);
    EXPECT_EQ(s.logged("Next Button"), 2);  // the wires gone, and the visit done
    EXPECT_TRUE(s.next().activeSelf());
    EXPECT_EQ(s.next1().activeSelf(), v.backButton);
    EXPECT_EQ(s.obj("Motherboard").localPosition(), Vec3{});
  }
}

TEST(MobileScene3, OnTheFirstVisitEveryNextAChildCanPressGoesBackToStage2) {
  Stage3 s(1);
  s.plugBoth();
  s.tap(s.obj("Button"));
  s.t.seconds(16);
  ASSERT_TRUE(s.next().activeInHierarchy());
  ASSERT_TRUE(s.next1().activeInHierarchy());

  // Over the Next button's pulse, every point of it (and a margin round it) presses
  // either nothing or the way back.
  int pressable = 0;
  Vec2 first;
  for (int sample = 0; sample < 12; ++sample) {
    Vec2 c[4];
    s.next().get<RectTransform>()->screenCorners(c);
    Vec2 lo = c[0], hi = c[2], margin = (hi - lo) * 0.15f;
    constexpr int kSteps = 60;  // a few screen pixels apart
    for (int i = 0; i <= kSteps; ++i)
      for (int j = 0; j <= kSteps; ++j) {
        Vec2 p{lo.x - margin.x + (hi.x - lo.x + 2 * margin.x) * float(i) / kSteps,
               lo.y - margin.y + (hi.y - lo.y + 2 * margin.y) * float(j) / kSteps};
        if (ui().raycast(p) != &s.next()) continue;
        if (pressable++ == 0) first = p;
      }
    s.t.seconds(0.17);
  }
  EXPECT_EQ(pressable, 0) << "the way on is pressable, first at " << first.x << ", " << first.y;

  s.tap(s.next1());
  s.t.frames(1);
  EXPECT_EQ(s.engine().activeSceneName(), "LoadingScene");
  EXPECT_EQ(LoadingScene::SceneName.value, "MobileProcessScene2");
  EXPECT_EQ(SelectionScene::MobileCheking.value, 2);
}

TEST(MobileScene3, TheVisitFlagThroughAPath) {
  test::StageFixture s("SelectionScene");
  EXPECT_EQ(SelectionScene::MobileCheking.value, 1);
  auto start = [&s](const char* scene) {
    ASSERT_TRUE(s.engine().loadSceneNow(scene));
    s.t.frames(1);
  };
  for (int expected : {2, 2}) {  // the first Next turns 1 into 2, a later one leaves it
    start("MobileProcessScene3");
    s.obj("MobileProcessScene3").get<MobileScene3>()->NextScene("MobileProcessScene2");
    s.t.frames(1);
    EXPECT_EQ(SelectionScene::MobileCheking.value, expected);
    EXPECT_EQ(s.engine().activeSceneName(), "LoadingScene");
  }
  start("MobileProcessScene3");
  s.obj("MobileProcessScene3").get<MobileScene3>()->ReplayBtn();
  s.t.frames(2);
  EXPECT_EQ(s.engine().activeSceneName(), "SelectionScene");
  EXPECT_EQ(SelectionScene::MobileCheking.value, 1);
}

TEST(MobileScene3, APlugLetGoOffTheBoardGoesStraightBack) {
  Stage3 s(1);
  s.t.seconds(3.1);
  SceneObject& plug = s.obj("WireSet1");
  SceneObject& wire = s.obj("Wire1");
  Vec3 rest = plug.localPosition();
  int order = plug.get<SpriteRenderer>()->sortingOrder;
  ASSERT_NE(plug.get<MobileScene3Drag>(), nullptr);

  s.press(s.at("WireSet1"));
  s.dragTo({-5.5f, -3.5f}, 8);  // beside the meter, away from the board
  EXPECT_EQ(colorOf(s.obj("Arrow")).a, 0);
  EXPECT_FLOAT_EQ(colorOf(wire).a, 0.3f);
  EXPECT_EQ(plug.get<SpriteRenderer>()->sortingOrder, 50);
  s.release();
  EXPECT_EQ(plug.localPosition(), rest);
  EXPECT_EQ(plug.get<SpriteRenderer>()->sortingOrder, order);
  EXPECT_EQ(colorOf(wire).a, 0);
  EXPECT_TRUE(s.arrowAt({-4.18f, -2.37f}));
  EXPECT_EQ(MobileScene3::WireCounter.value, 1);

  s.plug(1);
  EXPECT_EQ(plug.get<MobileScene3Drag>(), nullptr);
  EXPECT_EQ(colorOf(plug).a, 0);
  EXPECT_EQ(colorOf(wire).a, 1);
  EXPECT_EQ(MobileScene3::WireCounter.value, 2);
}

TEST(MobileScene3, ScenariosPlayBothVisits) {
  struct Run {
    const char* scenario;
    const char* next;
  };
  for (Run r : {Run{"MobileProcessScene3", "MobileProcessScene2"},
                Run{"MobileProcessScene3_second", "MobileProcessScene4"}}) {
    SCOPED_TRACE(r.scenario);
    test::StageFixture s("MobileProcessScene3");
    EXPECT_EQ(s.playScenario(r.scenario), "");
    EXPECT_EQ(LoadingScene::SceneName.value, r.next);
    EXPECT_EQ(SelectionScene::MobileCheking.value, 2);
  }
}

TEST(MobileScene3, ACountingFrameDrawnWithItsDisplayAllocatesNothing) {
  Stage3 s(2);
  s.plugBoth();
  s.tap(s.obj("Button"));
  s.t.seconds(1.5);  // the switch has turned, the display counts
  DrawList list;
  list.build(s.engine(), camera());  // the font and the sheets load once
  uint64_t allocations = 0;
  for (int frame = 0; frame < 40; ++frame) {
    uint64_t before = test::StageFixture::allocations();
    s.t.frames(1);
    list.build(s.engine(), camera());
    allocations += test::StageFixture::allocations() - before;
  }
  EXPECT_FALSE(s.display().text.empty());
  EXPECT_EQ(allocations, 0u);
}

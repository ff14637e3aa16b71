// Phone stage 2 on its shipped scene: the visit chosen by the visit flag, the four tools
// each placed only at its own slot, the pliers that come only for a glass holding the
// four, the glass carried off; the second visit's pliers, parts and machines; the
// scenarios of both visits.
#include <gtest/gtest.h>

#include "phone/mobile_scene2.h"
#include "platform/effects/particles.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite.h"
#include "shell/loading_scene.h"
#include "shell/selection_scene.h"
#include "stage/ambient.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

struct Stage2 : test::StageFixture {
  // The stage as the phone path reaches it: after the selection scene, which marks the
  // first visit; `visit` is the flag the stage then finds (the voltage stage's Next
  // leaves 2 after its first reading).
  explicit Stage2(int visit = 1) : StageFixture("SelectionScene") {
    SelectionScene::MobileCheking = visit;
    engine().loadSceneNow("MobileProcessScene2");
    t.frames(1);
  }
  float arrowAlpha() { return colorOf(obj("Arrow")).a; }
  MobileScene2& stage() { return *obj("MobileProcessScene2").get<MobileScene2>(); }
  float alpha(const std::string& name) { return colorOf(obj(name)).a; }
  int order(const std::string& name) { return obj(name).get<SpriteRenderer>()->sortingOrder; }
  std::string tool(int n) { return "Tool" + std::to_string(n); }
  std::string slot(int n) { return "ToolSet" + std::to_string(n); }

  void toolsReady() {
    stage().ToolBtnPress();
    t.seconds(1.1);
  }
  // Carries tool n onto `where` and lets go.
  void carry(int n, Vec2 where) {
    press(at(tool(n)));
    dragTo(where, 10);
    release();
  }
  void pliersReady() {
    toolsReady();
    for (int n = 1; n <= 4; ++n) carry(n, at(slot(n)));
    t.seconds(1.1);
  }
  // Second visit: the pliers of the turn carried into its box, the part set down, the
  // machine flown in.
  void machineReady(Vec2 box) {
    press(at("Plyer2nd" + std::to_string(MobileScene2::Counter)));
    dragTo(box, 10);
    release();
    t.seconds(3.4);
  }
};

}  // namespace

TEST(MobileScene2, TheVisitFlagChoosesTheVisitOnceAtTheStart) {
  struct Case {
    int flag;
    bool first;
  };
  for (Case c : {Case{1, true}, Case{2, false}, Case{0, false}}) {
    SCOPED_TRACE(c.flag);
    Stage2 s(c.flag);
    EXPECT_EQ(s.obj("ToolBtn").activeSelf(), c.first);
    EXPECT_EQ(s.alpha("BrokenGlass"), c.first ? 1 : 0);
    EXPECT_FALSE(s.stage().NextBtn->activeSelf());
    EXPECT_EQ(MobileScene2::Counter.value, 1);
    s.t.seconds(1.1);
    EXPECT_EQ(s.obj("Plyer2nd1").get<MobileScene2Drag>() != nullptr, !c.first);
    SelectionScene::MobileCheking = c.first ? 2 : 1;  // a later change is not read
    s.t.seconds(1);
    EXPECT_EQ(s.obj("ToolBtn").activeSelf(), c.first);
  }
}

TEST(MobileScene2, AToolStaysOnlyAtItsOwnSlotAndOtherwiseComesStraightBack) {
  Stage2 s;
  s.toolsReady();
  for (int n = 1; n <= 4; ++n) EXPECT_NE(s.obj(s.tool(n)).get<ButtnEffect>(), nullptr);  // they wobble
  Vec2 rest = s.at("Tool1");
  int order = s.order("Tool1");
  s.press(rest);
  EXPECT_FLOAT_EQ(s.alpha("ToolSet1"), 0.3f);  // its own slot shows faintly while held
  EXPECT_EQ(s.alpha("ToolSet2"), 0);
  EXPECT_EQ(s.order("Tool1"), 50);
  EXPECT_EQ(s.obj("Tool1").get<ButtnEffect>(), nullptr);
  s.dragTo(s.at("ToolSet2"), 10);  // another tool's slot
  EXPECT_EQ(s.obj("ToolSet2").parent(), nullptr);
  EXPECT_EQ(s.obj("ToolSet1").parent(), nullptr);
  s.release();
  EXPECT_FLOAT_EQ(s.at("Tool1").x, rest.x);
  EXPECT_FLOAT_EQ(s.at("Tool1").y, rest.y);
  EXPECT_EQ(s.order("Tool1"), order);
  EXPECT_EQ(s.alpha("ToolSet1"), 0);
  s.t.frames(2);
  EXPECT_NE(s.obj("Tool1").get<ButtnEffect>(), nullptr);  // wobbling again

  // Its own slot takes it at the first frame within 0.5, still held.
  s.press(s.at("Tool1"));
  Vec2 slot = s.at("ToolSet1");
  s.dragTo({slot.x + 0.6f, slot.y}, 10);
  EXPECT_NE(s.obj("Tool1").get<MobileScene2Drag>(), nullptr);
  s.dragTo({slot.x + 0.45f, slot.y}, 1);
  EXPECT_EQ(s.obj("Tool1").get<MobileScene2Drag>(), nullptr);
  EXPECT_EQ(s.obj("Tool1").get<BoxCollider2D>(), nullptr);
  EXPECT_EQ(s.alpha("Tool1"), 0);
  EXPECT_EQ(s.alpha("ToolSet1"), 1);
  EXPECT_EQ(s.obj("ToolSet1").parent(), &s.obj("BrokenGlass"));
  s.release();
  EXPECT_EQ(s.alpha("ToolSet1"), 1);
}

TEST(MobileScene2, ThePliersComeOnlyWhenTheGlassHoldsExactlyTheFourTools) {
  // Any order of placing brings the pliers after the fourth.
  for (auto order : {std::array{4, 3, 2, 1}, std::array{2, 4, 1, 3}}) {
    Stage2 s;
    s.toolsReady();
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(s.obj("BrokenGlass").children().size(), size_t(i));
      s.carry(order[size_t(i)], s.at(s.slot(order[size_t(i)])));
      s.t.seconds(1.1);
      EXPECT_EQ(s.obj("Plyer1").get<MobileScene2Drag>() != nullptr, i == 3);
    }
    EXPECT_NEAR(s.at("Plyer1").x, 4.51f, 1e-3f);
    EXPECT_TRUE(s.arrowAt({4.52f, 0.71f}));
  }
  // Something else on the glass neither brings the pliers early nor keeps them away.
  Stage2 s;
  s.engine().activeScene()->create("Sticker").setParent(&s.obj("BrokenGlass"));
  s.toolsReady();
  for (int n = 1; n <= 3; ++n) s.carry(n, s.at(s.slot(n)));
  s.t.seconds(1.1);
  EXPECT_EQ(s.obj("Plyer1").get<MobileScene2Drag>(), nullptr);
  s.carry(4, s.at(s.slot(4)));
  s.t.seconds(1.1);
  EXPECT_NE(s.obj("Plyer1").get<MobileScene2Drag>(), nullptr);
}

TEST(MobileScene2, ThePliersLiftTheGlassOffWithTheToolsOnIt) {
  Stage2 s;
  s.pliersReady();
  Vec2 rest = s.at("Plyer1");
  s.press(rest);
  EXPECT_TRUE(s.arrowAt({0.17f, 1.01f}));
  EXPECT_EQ(s.order("Plyer1"), 50);
  s.dragTo({6, 2}, 5);
  s.release();  // beside the phone: straight back
  EXPECT_FLOAT_EQ(s.at("Plyer1").x, rest.x);
  EXPECT_TRUE(s.arrowAt({4.52f, 0.71f}));
  EXPECT_EQ(s.order("Plyer1"), 30);

  s.press(rest);
  s.dragTo({0.3f, 0.3f}, 10);
  EXPECT_EQ(s.obj("Plyer1").get<MobileScene2Drag>(), nullptr);
  EXPECT_EQ(s.arrowAlpha(), 0);
  s.release();
  s.t.seconds(0.3);
  EXPECT_EQ(s.order("Plyer1"), 10);
  EXPECT_EQ(s.order("BrokenGlass"), 11);  // between the pliers and their front jaw
  EXPECT_EQ(s.order("Plyer2"), 12);
  s.t.seconds(0.22);  // the jump is over: the pliers grip the glass's top edge
  EXPECT_NEAR(s.at("Plyer1").x, 0.39f, 0.06f);
  EXPECT_NEAR(s.at("Plyer1").y, 3.49f, 0.06f);
  EXPECT_EQ(s.obj("BrokenGlass").parent(), &s.obj("Plyer1"));
  s.t.seconds(1.1);
  EXPECT_NEAR(s.at("Plyer1").x, 16.78f, 1e-3f);
  EXPECT_GT(s.at("BrokenGlass").x, 16);
  for (int n = 1; n <= 4; ++n) EXPECT_GT(s.at(s.slot(n)).x, 15);  // the tools went with it
  EXPECT_TRUE(s.stage().NextBtn->activeSelf());
  EXPECT_EQ(SelectionScene::MobileCheking.value, 1);  // the stage never changes the flag
}

TEST(MobileScene2, SecondVisitToolsKeepTheirOrderAndComeStraightBackOutsideTheirBox) {
  Stage2 s(2);
  s.t.seconds(1.1);
  struct Case {
    const char* tool;
    Vec2 waiting;
  };
  for (Case c : {Case{"Plyer2nd1", {-5.25f, -1.3f}}, Case{"Machine1", {-5.07f, -2.13f}}}) {
    SCOPED_TRACE(c.tool);
    if (std::string(c.tool) == "Machine1") s.machineReady({0.1f, 1.8f});
    SceneObject& tool = s.obj(c.tool);
    Vec2 rest = s.at(c.tool);
    int order = s.order(c.tool);
    Vec2 grip = rest + Vec2{-0.8f, 0};  // on the handle
    s.press(grip);
    EXPECT_TRUE(s.arrowAt({0.77f, 2.63f}));
    EXPECT_EQ(s.order(c.tool), order);
    s.dragTo({-2, 3.5f}, 8);  // above the board, outside the box
    EXPECT_NE(tool.get<MobileScene2Drag>(), nullptr);
    s.release();
    EXPECT_FLOAT_EQ(s.at(c.tool).x, rest.x);
    EXPECT_FLOAT_EQ(s.at(c.tool).y, rest.y);
    EXPECT_TRUE(s.arrowAt(c.waiting));
  }
}

TEST(MobileScene2, TheMachineSparksOnlyWhileItRunsRoundThePartThenTheVisitEnds) {
  Stage2 s(2);
  s.t.seconds(1.1);
  const Vec2 boxes[2] = {{0.1f, 1.8f}, {0.3f, 0.4f}};
  for (int n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    std::string flare = "Flare" + std::to_string(n), machine = "Machine" + std::to_string(n);
    std::string part = "Item" + std::to_string(n);
    s.machineReady(boxes[n - 1]);
    EXPECT_EQ(s.obj(part).parent(), nullptr);  // set down on the board, full size
    EXPECT_NEAR(s.obj(part).localScale().x, 1, 1e-4f);
    EXPECT_EQ(s.order(part), 3);
    ParticleSystem& sparks = *s.obj(flare).get<ParticleSystem>();
    Vec2 rest = s.at(machine);
    s.press(rest + Vec2{-1.2f, 0});
    s.dragTo(s.at(part) + Vec2{-1.2f, 0} - (s.at(machine) - rest), 10);
    EXPECT_EQ(s.obj(machine).get<MobileScene2Drag>(), nullptr);
    s.release();
    EXPECT_FALSE(sparks.isEmitting());  // still on its way to the part's corner
    s.t.seconds(0.25);
    EXPECT_TRUE(sparks.isEmitting());
    EXPECT_EQ(s.toolLoop(), s.sound().SparkSound);
    s.t.seconds(3.1);  // round the part
    EXPECT_TRUE(sparks.isEmitting());
    s.t.seconds(0.5);
    EXPECT_FALSE(sparks.isEmitting());
    EXPECT_EQ(s.toolLoop(), nullptr);
    s.t.seconds(1.3);
    EXPECT_LT(s.at(machine).x, -12);
    EXPECT_EQ(MobileScene2::Counter.value, n + 1);
    EXPECT_EQ(s.stage().NextBtn->activeSelf(), n == 2);
    s.t.seconds(1.1);
  }
  EXPECT_LT(s.at("Plyer2nd2").x, -12);  // no further pliers
  EXPECT_LT(s.at("Plyer2nd1").x, -12);
}

TEST(MobileScene2, BothVisitsPlayThroughToTheVoltageStage) {
  {
    Stage2 s;
    EXPECT_EQ(s.playScenario("MobileProcessScene2"), "");
    EXPECT_EQ(LoadingScene::SceneName.value, "MobileProcessScene3");
    EXPECT_EQ(SelectionScene::MobileCheking.value, 1);
  }
  Stage2 s;  // the second visit's scenario goes there as the game does, through stage 3
  EXPECT_EQ(s.playScenario("MobileProcessScene2_second"), "");
  EXPECT_EQ(SelectionScene::MobileCheking.value, 2);
  EXPECT_EQ(MobileScene2::Counter.value, 3);
  EXPECT_EQ(LoadingScene::SceneName.value, "MobileProcessScene3");
}

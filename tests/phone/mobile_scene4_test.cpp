// Phone stage 4 on its shipped scene: the glue gun and the pliers let go off the frame,
// the pliers' box, and the whole stage from the glue run to the screen set.
#include <gtest/gtest.h>

#include <string>

#include "phone/mobile_scene4.h"
#include "platform/render/sprite.h"
#include "shell/loading_scene.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

// Loads the shipped scene anew for each test, so a tool moved in one test can't affect the next.
// The grips below are offsets from a tool's origin, because a drag moves the origin and keeps the
// finger's distance from it.
struct Stage4 : test::StageFixture {
  Stage4() : StageFixture("MobileProcessScene4") {}
  int order(const char* name) { return obj(name).get<SpriteRenderer>()->sortingOrder; }
  // The gun's body, where a child takes it (its nozzle is the object's origin).
  Vec2 gunGrip() { return at("GlueGun") + Vec2{0.9f, 0.7f}; }
  // The pliers' handles.
  Vec2 pliersGrip() { return at("Plyer1") + Vec2{0.6f, 0}; }
  // Waits for the gun to come in, then carries it onto the frame. The drag ends at the same offset
  // that gunGrip() adds, so the nozzle is aimed at the world origin. The glue run itself is still
  // to come when this returns; callers wait 6.2 seconds for it.
  void glue() {
    t.seconds(1.1);
    press(gunGrip());
    dragTo({0.9f, 0.7f}, 10);
    release();
  }
};

}  // namespace

TEST(MobileScene4, ToolsLetGoOffTheFrameGoStraightBack) {
  struct Tool {
    const char* name;
    Vec2 waitingArrow;
    int heldOrder;  // the pliers keep theirs
  };
  for (Tool tool : {Tool{"GlueGun", {4.63f, 0.47f}, 50}, Tool{"Plyer1", {5.57f, 0.13f}, 30}}) {
    SCOPED_TRACE(tool.name);
    Stage4 s;
    bool pliers = std::string(tool.name) == "Plyer1";
    if (pliers) {
      // The pliers are tried only after the glue run, so this case has to play that first.
      s.glue();
      s.t.seconds(6.2);
    } else {
      s.t.seconds(1.1);
    }
    SceneObject& o = s.obj(tool.name);
    Vec3 rest = o.localPosition();
    // Read before the press, since holding the gun raises its order to 50 and the release must
    // bring this value back.
    int order = s.order(tool.name);
    EXPECT_TRUE(s.arrowAt(tool.waitingArrow));

    Vec2 grip = pliers ? s.pliersGrip() : s.gunGrip();
    s.press(grip);
    EXPECT_TRUE(s.arrowAt({-0.12f, 0.69f}));
    EXPECT_EQ(s.order(tool.name), tool.heldOrder);
    s.dragTo(grip + Vec2{0, 2.5f}, 10);  // above its rest, off the frame's target
    s.release();
    // Compared exactly and straight after the release, so a tool still flying back would fail.
    EXPECT_EQ(o.localPosition(), rest);
    EXPECT_EQ(s.order(tool.name), order);
    EXPECT_TRUE(s.arrowAt(tool.waitingArrow));
  }
}

TEST(MobileScene4, ThePliersStayInTheirBox) {
  Stage4 s;
  s.glue();
  s.t.seconds(6.2);
  SceneObject& pliers = s.obj("Plyer1");
  // Added to each target below, so that a corner's finger value is where the pliers' origin would
  // go if nothing held it back.
  Vec2 offset = s.pliersGrip() - s.at("Plyer1");
  s.press(s.pliersGrip());
  struct Corner {
    Vec2 finger, expected;
  };
  // The box runs from -2.43 to 5.39 in x and from -1.56 to 1.86 in y. The third case leaves it
  // only sideways: x stops at -2.43 while y stays at the asked -0.5, so each axis is clamped by
  // itself.
  for (Corner c : {Corner{{-9, 4.5f}, {-2.43f, 1.86f}}, Corner{{9, -4.5f}, {5.39f, -1.56f}},
                   Corner{{-9, -0.5f}, {-2.43f, -0.5f}}}) {
    s.dragTo(c.finger + offset, 6);
    EXPECT_NEAR(pliers.position().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(pliers.position().y, c.expected.y, 1e-4f);
  }
  EXPECT_NE(pliers.get<MobileScene4Drag>(), nullptr);  // never reached the frame
  s.release();
}

TEST(MobileScene4, TheGlueRunsRoundTheFrameAndTheScreenSettlesIn) {
  Stage4 s;
  s.glue();
  // A placed tool loses its drag component, so it can't be picked up again.
  EXPECT_EQ(s.obj("GlueGun").get<MobileScene4Drag>(), nullptr);
  s.t.seconds(6.2);
  // Strips 1 and 3 differ by about 0.0005, more than the tolerance of 0.0001, so swapping their
  // lengths would fail.
  const float lengths[4] = {3.69713f, 2.438368f, 3.697628f, 2.438368f};
  for (int n = 1; n <= 4; ++n) {
    SceneObject& strip = s.obj("GLuLayer" + std::to_string(n));
    EXPECT_NEAR(strip.localScale().y, lengths[n - 1], 1e-4f) << n;
    EXPECT_EQ(colorOf(strip).a, 1) << n;
  }
  EXPECT_NEAR(s.obj("GlueGun").localPosition().x, 12.63f, 1e-4f);

  s.press(s.pliersGrip());
  s.dragTo(Vec2{2.2f, 0.4f} + (s.pliersGrip() - s.at("Plyer1")), 12);
  s.release();
  SceneObject& screen = s.obj("Screen");
  // With no parent, the screen's local position checked below is also its world position.
  EXPECT_EQ(screen.parent(), nullptr);
  EXPECT_EQ(s.order("Screen"), 7);
  s.t.seconds(0.6);
  EXPECT_NEAR(screen.localPosition().x, 0, 1e-4f);
  EXPECT_NEAR(screen.localPosition().y, -0.3269f, 1e-4f);
  // The angle is read back in the range 0 to 360, so a turn of -28.33 degrees shows as 331.67.
  EXPECT_NEAR(s.obj("Plyer2").eulerAngles().z, 360 - 28.33f, 1e-2f);
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(colorOf(s.obj("GLuLayer" + std::to_string(n))).a, 0) << n;
  EXPECT_TRUE(s.obj("MobileProcessScene4").get<MobileScene4>()->NextBtn->activeSelf());
  // Looks at the last line, so anything logged after the stage's end would fail here.
  EXPECT_EQ(s.engine().log.lines().back(), "Next Button");
}

TEST(MobileScene4, TheScenarioPlaysThroughToTheCover) {
  Stage4 s;
  EXPECT_EQ(s.playScenario("MobileProcessScene4"), "");
  EXPECT_EQ(LoadingScene::SceneName.value, "MobileProcessScene5");
}

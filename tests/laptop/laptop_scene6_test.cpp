// Laptop stage 5 on its shipped scene, played as a child plays it: the keyboard tap, the
// glue tube carried onto the frame and its run, the pliers bringing the new screen.
#include <gtest/gtest.h>

#include <cmath>

#include "laptop/laptop_scene6.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

// Where a finger takes each tool: the tube by its body, the pliers by their handles.
constexpr Vec2 kTubeGrip{-1.05f, -0.8f};
constexpr Vec2 kPliersGrip{0, 0.9f};

struct Stage6 : test::StageFixture {
  Stage6() : test::StageFixture("LaptopScene6") {}
  SceneObject& strip(int n) { return obj("GLuLayer" + std::to_string(n)); }
  LaptopScene6& stage() { return *obj("LaptopScene6").get<LaptopScene6>(); }

  void tapKeyboard() { tap(obj("keyboard")); }
  // From the start to the tube waiting at the frame's left.
  void tubeReady() {
    t.seconds(0.55);
    tapKeyboard();
    t.seconds(2.1);
  }
  // Takes a tool by its grip and drags it so that the tool itself ends at `to`.
  void carry(const char* tool, Vec2 grip, Vec2 to, int frames = 10) {
    press(xy(obj(tool).position()) + grip);
    dragTo(to + grip, frames);
  }
  // From the start to the pliers waiting with the screen.
  void pliersReady() {
    tubeReady();
    carry("GlueTube", kTubeGrip, {0, 1});
    release();
    t.seconds(6.1);
  }
};

}  // namespace

TEST(LaptopScene6, TheKeyboardTakesOneTapAndOnlyOnceTheHandShowsIt) {
  Stage6 s;
  EXPECT_FALSE(s.stage().NextBtn->activeSelf());
  SceneObject& keyboard = s.obj("keyboard");
  Vec3 start = keyboard.position();
  s.t.seconds(0.3);
  s.tapKeyboard();  // too early: nothing listens yet
  s.t.seconds(1.2);
  EXPECT_EQ(keyboard.position(), start);
  EXPECT_EQ(s.obj("Hand1Anim").localPosition(), (Vec3{0.37f, -1.14f, 0}));
  ASSERT_NE(keyboard.get<LaptopScene6Btn>(), nullptr);

  s.tapKeyboard();
  EXPECT_EQ(s.obj("Hand1Anim").localPosition(), (Vec3{20, -1.14f, 0}));
  EXPECT_EQ(keyboard.get<LaptopScene6Btn>(), nullptr);
  EXPECT_EQ(keyboard.get<BoxCollider2D>(), nullptr);
  s.tapKeyboard();  // a second tap finds nothing to press
  s.t.seconds(1.0);
  EXPECT_EQ(keyboard.localPosition(), (Vec3{0, -2.15f, 0}));
  EXPECT_EQ(s.taskPlaying(), 1);
  s.t.seconds(1.0);
  EXPECT_EQ(s.obj("GlueTube").localPosition(), (Vec3{-3.98f, -0.71f, 0}));
  EXPECT_NE(s.obj("GlueTube").get<LaptopScene6Drag>(), nullptr);
  EXPECT_TRUE(s.arrowAt({-5.51f, -0.69f}));
}

TEST(LaptopScene6, AToolLetGoOutsideItsTargetIsBackAtOnceWithTheArrowAtItsWaitingSpot) {
  struct Case {
    const char* tool;
    Vec2 grip;
    Vec2 dropAt;
    Vec3 rest;
    Vec2 arrow;
    int heldOrder, restOrder;
  };
  const Case cases[] = {
      {"GlueTube", kTubeGrip, {-3.6f, 0.5f}, {-3.98f, -0.71f, 0}, {-5.51f, -0.69f}, 50, 20},   // left of the
                                                                                               // frame
      {"GlueTube", kTubeGrip, {-3.6f, -2.5f}, {-3.98f, -0.71f, 0}, {-5.51f, -0.69f}, 50, 20},  // below it
      {"Plyer1", kPliersGrip, {1.2f, 1.9f}, {4.2f, -1.23f, 0}, {4.53f, 0.47f}, 40, 40},  // screen too low
      {"Plyer1", kPliersGrip, {-2, 2.5f}, {4.2f, -1.23f, 0}, {4.53f, 0.47f}, 40, 40},    // too far left
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " dropped at " + std::to_string(c.dropAt.x) + ", " +
                 std::to_string(c.dropAt.y));
    Stage6 s;
    if (std::string_view(c.tool) == "GlueTube")
      s.tubeReady();
    else
      s.pliersReady();
    SceneObject& tool = s.obj(c.tool);
    s.carry(c.tool, c.grip, c.dropAt);
    EXPECT_TRUE(s.arrowAt({-0.04f, 1.02f}));
    EXPECT_EQ(tool.get<SpriteRenderer>()->sortingOrder, c.heldOrder);
    EXPECT_NEAR(tool.position().x, c.dropAt.x, 1e-3f);
    s.release();
    EXPECT_EQ(tool.localPosition(), c.rest);
    EXPECT_EQ(tool.get<SpriteRenderer>()->sortingOrder, c.restOrder);
    EXPECT_TRUE(s.arrowAt(c.arrow));
    EXPECT_NE(tool.get<LaptopScene6Drag>(), nullptr);
    EXPECT_NE(tool.get<BoxCollider2D>(), nullptr);
  }
}

TEST(LaptopScene6, TheTubeRunsRoundTheFrameLayingTheStripsInTurn) {
  Stage6 s;
  s.tubeReady();
  SceneObject& tube = s.obj("GlueTube");
  s.carry("GlueTube", kTubeGrip, {-3.3f, -1.1f}, 6);  // just inside the frame's bottom left
  EXPECT_EQ(tube.get<LaptopScene6Drag>(), nullptr);
  EXPECT_EQ(tube.get<BoxCollider2D>(), nullptr);
  EXPECT_EQ(colorOf(s.obj("Arrow")).a, 0);
  // set at the frame's bottom left corner, from where it has begun its run up
  EXPECT_NEAR(tube.localPosition().x, -3.39f, 0.01f);
  EXPECT_NEAR(tube.localPosition().y, -1.08f, 0.1f);
  s.dragTo({5, 5}, 5);  // the finger goes on; the tube no longer follows
  s.release();
  struct Side {
    Vec3 tubeAt;
    float strip;
  };
  const Side sides[] = {{{-3.29f, 2.41f, 0}, 1.921262f},
                        {{3.25f, 2.41f, 0}, 3.516051f},
                        {{3.4f, -1.05f, 0}, 1.921262f},
                        {{-3.39f, -1.08f, 0}, 3.68544f}};
  // Frame by frame: the tube reaches each corner in turn, the strip of that side full
  // and the next one not yet begun.
  int side = 0;
  for (int frame = 0; frame < 300 && side < 4; ++frame) {
    s.t.frames(1);
    Vec3 p = tube.localPosition();
    if (std::abs(p.x - sides[side].tubeAt.x) > 1e-4f || std::abs(p.y - sides[side].tubeAt.y) > 1e-4f)
      continue;
    SCOPED_TRACE("side " + std::to_string(side + 1));
    EXPECT_NEAR(s.strip(side + 1).localScale().y, sides[side].strip, 1e-5f);
    if (side < 3) {
      EXPECT_EQ(s.strip(side + 2).localScale().y, 0);
    }
    EXPECT_NEAR(frame / 60.0f, float(side + 1), 0.2f) << "a second a side";
    ++side;
  }
  EXPECT_EQ(side, 4);
  EXPECT_EQ(s.taskPlaying(), 1);
  s.t.seconds(1.05);
  EXPECT_EQ(tube.localPosition(), (Vec3{-12.64f, -0.17f, 0}));
  s.t.seconds(1.05);
  EXPECT_EQ(s.obj("Plyer1").localPosition(), (Vec3{4.2f, -1.23f, 0}));
  EXPECT_NE(s.obj("Plyer1").get<LaptopScene6Drag>(), nullptr);
  EXPECT_TRUE(s.arrowAt({4.53f, 0.47f}));
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(colorOf(s.strip(n)).a, 1);
}

TEST(LaptopScene6, ThePliersArePinnedAtTheirBoundsAndThePinnedTopDoesNotCount) {
  Stage6 s;
  s.pliersReady();
  SceneObject& pliers = s.obj("Plyer1");
  s.carry("Plyer1", kPliersGrip, {1.2f, 9});  // far above: pinned at the top, x follows
  EXPECT_NEAR(pliers.position().x, 1.2f, 1e-4f);
  EXPECT_EQ(pliers.position().y, 2.96f);
  EXPECT_NE(pliers.get<LaptopScene6Drag>(), nullptr);
  s.dragTo({20, -9}, 4);  // far right and down
  EXPECT_EQ(pliers.position(), (Vec3{4.2f, -1.23f, 0}));
  s.dragTo({-20, 2.5f + kPliersGrip.y}, 4);
  EXPECT_EQ(pliers.position().x, -2.68f);
  EXPECT_NEAR(pliers.position().y, 2.5f, 1e-4f);
  EXPECT_NE(pliers.get<LaptopScene6Drag>(), nullptr);
  s.dragTo(Vec2{1.2f, 2.5f} + kPliersGrip, 4);
  EXPECT_EQ(pliers.get<LaptopScene6Drag>(), nullptr);
}

TEST(LaptopScene6, TheScreenSettlesIntoTheFrameAndTheStageEnds) {
  Stage6 s;
  s.pliersReady();
  SceneObject& screen = s.obj("Screen");
  SceneObject& pliers = s.obj("Plyer1");
  ASSERT_EQ(screen.parent(), &pliers);
  s.carry("Plyer1", kPliersGrip, {1.16f, 2.47f});
  EXPECT_EQ(pliers.get<LaptopScene6Drag>(), nullptr);
  EXPECT_EQ(pliers.get<BoxCollider2D>(), nullptr);
  EXPECT_EQ(colorOf(s.obj("Arrow")).a, 0);
  EXPECT_EQ(screen.parent(), nullptr);
  EXPECT_EQ(screen.get<SpriteRenderer>()->sortingOrder, 4);
  s.release();
  s.t.seconds(0.25);
  EXPECT_NEAR(s.obj("Plyer2").eulerAngles().z, 360 - 28.33f, 1e-3f);
  s.t.seconds(0.6);
  EXPECT_EQ(colorOf(s.strip(1)).a, 1);  // the strips stay until the screen is set
  EXPECT_FALSE(s.stage().NextBtn->activeSelf());
  s.t.seconds(0.2);
  EXPECT_EQ(screen.localPosition(), (Vec3{-0.04f, 0.66f, 1}));
  EXPECT_EQ(screen.localScale(), (Vec3{0.9138817f, 0.9138817f, 0}));
  EXPECT_EQ(pliers.localPosition(), (Vec3{15.44f, 1.47f, 0}));
  for (int n = 1; n <= 4; ++n) EXPECT_EQ(colorOf(s.strip(n)), (Color{1, 1, 1, 0}));
  EXPECT_TRUE(s.stage().NextBtn->activeSelf());
  EXPECT_EQ(s.played(s.sound().FrontSound[1]) + s.played(s.sound().FrontSound[2]), 1);
}

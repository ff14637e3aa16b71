// Laptop stage 3 on its shipped scene: the pliers bring each part to its place, the
// machine runs round it with sparks, the board springs to the centre.
#include <gtest/gtest.h>

#include <cmath>

#include "laptop/laptop_scene4.h"
#include "platform/effects/particles.h"
#include "platform/render/sprite.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

struct Stage3 : test::StageFixture {
  Stage3() : test::StageFixture("LaptopScene4") {}

  SceneObject& tool(const char* base, int n) { return obj(base + std::to_string(n)); }
  int order(SceneObject& o) { return o.get<SpriteRenderer>()->sortingOrder; }
  int chimes() { return played(sound().TaskSound); }
  // Takes the tool at its pivot and drags it to `to`, without letting go.
  void carry(SceneObject& o, Vec2 to) {
    press(xy(o.position()));
    dragTo(to, 12);
  }
};

// Per part n (index n - 1): a point on the way to each tool's area, just short of its
// near edge, and one just past it; and where the arrow shows the part.
struct Approach {
  Vec2 pliersShort, pliersIn, machineShort, machineIn, arrow;
};
const Approach kApproach[3] = {
    {{0.52f, 1}, {0.56f, 1}, {0.52f, 1}, {0.56f, 1}, {2.5f, 2.21f}},
    {{-3, -0.22f}, {-3, -0.18f}, {-2, 0.61f}, {-2, 0.65f}, {-2.02f, 2.56f}},
    {{-4.03f, -1.5f}, {-3.99f, -1.5f}, {-2.99f, -1.5f}, {-2.95f, -1.5f}, {-2.61f, -0.33f}},
};
const Vec3 kRest[3] = {{2.54f, 1.286f, 0}, {-2.03f, 1.78f, 0}, {-2.66f, -1.44f, 0}};

}  // namespace

TEST(LaptopScene4, EachToolTakesEffectOnlyStrictlyInsideItsAreaAndTheBoardEndsWholeInTheCentre) {
  Stage3 s;
  EXPECT_EQ(LaptopScene4::Counter.value, 1);
  EXPECT_FALSE(s.obj("NextBtn").activeSelf());
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE("part " + std::to_string(n));
    const Approach& a = kApproach[n - 1];
    SceneObject& pliers = s.tool("Plyer", n);
    SceneObject& part = s.tool("Item", n);
    s.t.seconds(1.05);
    EXPECT_TRUE(s.arrowAt({-5.26f, -1.13f}));
    s.carry(pliers, a.pliersShort);
    EXPECT_TRUE(s.arrowAt(a.arrow));
    EXPECT_EQ(s.order(pliers), 50);
    EXPECT_NE(pliers.get<LaptopScene4Drag>(), nullptr);
    s.dragTo(a.pliersIn, 2);
    EXPECT_EQ(pliers.get<LaptopScene4Drag>(), nullptr);
    EXPECT_EQ(colorOf(s.obj("Arrow")).a, 0);
    s.release();
    s.t.seconds(1.25);  // to the working spot; the jaw opens, the part drops
    EXPECT_NEAR(std::remainder(pliers.children()[0]->eulerAngles().z, 360.0f), 0, 1e-3f);
    EXPECT_EQ(part.parent(), nullptr);
    EXPECT_EQ(s.order(part), 3);
    EXPECT_EQ(part.localScale(), (Vec3{1, 1, 1}));
    s.t.seconds(0.35);
    EXPECT_NEAR(part.position().x, kRest[n - 1].x, 1e-4f);
    EXPECT_NEAR(part.position().y, kRest[n - 1].y, 1e-4f);
    EXPECT_EQ(s.order(pliers), 50);  // no release followed the reach

    SceneObject& machine = s.tool("Machine", n);
    SceneObject& flare = s.tool("Flare", n);
    s.t.seconds(1.8);  // the pliers leave, the machine flies in
    EXPECT_TRUE(s.arrowAt({-5.36f, -2.14f}));
    s.carry(machine, a.machineShort);
    EXPECT_NE(machine.get<LaptopScene4Drag>(), nullptr);
    s.dragTo(a.machineIn, 2);
    EXPECT_EQ(machine.get<LaptopScene4Drag>(), nullptr);
    s.release();
    EXPECT_EQ(s.order(machine), n == 2 ? 4 : 50);
    s.t.seconds(0.4);  // on the first corner: sparks and their crackle
    EXPECT_TRUE(flare.get<ParticleSystem>()->isEmitting());
    EXPECT_EQ(s.toolLoop(), s.sound().SparkSound);
    int chimes = s.chimes();
    s.t.seconds(3.5);  // round the part
    EXPECT_FALSE(flare.get<ParticleSystem>()->isEmitting());
    EXPECT_EQ(s.toolLoop(), nullptr);
    EXPECT_EQ(s.chimes(), chimes + 1);
    s.t.seconds(0.8);  // the machine leaves
    EXPECT_EQ(LaptopScene4::Counter.value, n + 1);
  }
  // three celebrations in a row close the stage: the run, the leaving, the board's arrival
  EXPECT_EQ(s.chimes(), 7);
  s.t.seconds(1.05);
  SceneObject& board = s.obj("Motherboard");
  EXPECT_EQ(board.position(), (Vec3{0, 0, 0}));
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(s.tool("Item", n).parent(), &board);
  EXPECT_EQ(s.chimes(), 8);
  EXPECT_EQ(s.played(s.sound().FrontSound), 1);
  EXPECT_TRUE(s.obj("NextBtn").activeSelf());
  EXPECT_EQ(s.played(s.sound().TaskSound[0]) + s.played(s.sound().FrontSound[0]), 0);
}

TEST(LaptopScene4, ALetGoOutsideTheAreaSendsTheToolStraightBackWithTheArrowAtItsWaitingSpot) {
  Stage3 s;
  s.t.seconds(1.05);
  SceneObject& pliers = s.obj("Plyer1");
  Vec3 rest = pliers.localPosition();
  int order = s.order(pliers);
  s.carry(pliers, {6, -3});
  s.release();
  EXPECT_EQ(pliers.localPosition(), rest);
  EXPECT_EQ(s.order(pliers), order);
  EXPECT_TRUE(s.arrowAt({-5.26f, -1.13f}));
  EXPECT_NE(pliers.get<LaptopScene4Drag>(), nullptr);

  // the first part in, the machine flies in and is let go short of the part
  s.carry(pliers, {2.5f, 1});
  s.release();
  s.t.seconds(3.6);
  SceneObject& machine = s.obj("Machine1");
  rest = machine.localPosition();
  order = s.order(machine);
  s.carry(machine, {0, -4});
  s.release();
  EXPECT_EQ(machine.localPosition(), rest);
  EXPECT_EQ(s.order(machine), order);
  EXPECT_TRUE(s.arrowAt({-5.36f, -2.14f}));
  EXPECT_NE(machine.get<LaptopScene4Drag>(), nullptr);
}

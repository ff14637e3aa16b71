// Phone stage 6 on its shipped scene: the phone and the lid within their boxes, let go
// off the box straight back to where they waited, set in the box at their own orders,
// and the end screen.
#include <gtest/gtest.h>

#include <string>

#include "phone/mobile_scene6.h"
#include "platform/render/sprite.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

struct Stage6 : test::StageFixture {
  Stage6() : StageFixture("MobileProcessScene6") {}
  MobileScene6& stage() { return *obj("MobileProcessScene6").get<MobileScene6>(); }
  int order(const char* name) { return obj(name).get<SpriteRenderer>()->sortingOrder; }
  void carry(const char* tool, Vec2 to) {
    press(at(tool));
    dragTo(to, 10);
    release();
  }
  // The box and the phone come in; the phone goes into the box; the lid comes in.
  void phoneIn() {
    t.seconds(1.1);
    carry("MobileBack", {1.73f, -0.6f});
    t.seconds(1.7);
  }
};

struct Tool {
  const char* name;
  Vec3 rest;
  Vec2 waitingArrow;
  float minX, maxX, minY, maxY;  // the clamp box
  int setOrder;
};
const Tool kTools[] = {
    {"MobileBack", {-4.16f, -0.29f, 0}, {-3.96f, 0.38f}, -5.29f, 5.29f, -2.19f, 0.5f, 6},
    {"BoxClose", {-3.82f, -1.23f, 0}, {-3.42f, 0.38f}, -4.44f, 4.08f, -1.35f, -0.42f, 7},
};

}  // namespace

TEST(MobileScene6, ToolsStayInTheirBoxesAndGoStraightBackWhenLetGoOffTheBox) {
  for (const Tool& tool : kTools) {
    SCOPED_TRACE(tool.name);
    Stage6 s;
    bool lid = std::string(tool.name) == "BoxClose";
    if (lid)
      s.phoneIn();
    else
      s.t.seconds(1.1);
    SceneObject& o = s.obj(tool.name);
    EXPECT_TRUE(nearlyEqual(o.position(), tool.rest));
    EXPECT_TRUE(s.arrowAt(tool.waitingArrow));
    int order = s.order(tool.name);

    s.press(s.at(o));
    EXPECT_EQ(s.order(tool.name), 50);
    EXPECT_TRUE(s.arrowAt({1.79f, 0.06f}));
    struct Far {
      Vec2 to, expected;
    };
    for (Far f : {Far{{-20, 20}, {tool.minX, tool.maxY}}, Far{{20, -20}, {tool.maxX, tool.minY}}}) {
      // the grab was at the tool's own position, so the tool follows the finger exactly
      s.dragTo(f.to, 2);
      EXPECT_FLOAT_EQ(o.position().x, f.expected.x);
      EXPECT_FLOAT_EQ(o.position().y, f.expected.y);
    }
    s.dragTo({-1, -1}, 2);  // off the box
    s.release();
    EXPECT_TRUE(nearlyEqual(o.position(), tool.rest)) << "back at once, no flight";
    EXPECT_EQ(s.order(tool.name), order);
    EXPECT_TRUE(s.arrowAt(tool.waitingArrow));
  }
}

TEST(MobileScene6, ThePhoneAndTheLidGoIntoTheBoxAndTheEndScreenShows) {
  Stage6 s;
  EXPECT_FALSE(s.stage().HomeBtn->activeInHierarchy());
  EXPECT_FALSE(s.stage().RateBtn->activeInHierarchy());
  s.phoneIn();
  EXPECT_EQ(s.order("MobileBack"), 6);
  EXPECT_EQ(s.obj("MobileBack").get<MobileScene6Drag>(), nullptr);
  EXPECT_TRUE(nearlyEqual(s.obj("MobileBack").position(), {1.73f, -0.73f, 0}));
  EXPECT_TRUE(nearlyEqual(s.obj("BoxClose").position(), {-3.82f, -1.23f, 0}));
  EXPECT_EQ(s.logged("Next Button"), 0);

  s.carry("BoxClose", {1.6f, -0.6f});
  EXPECT_EQ(s.order("BoxClose"), 7);
  s.t.seconds(1.8);
  SceneObject& box = s.obj("Box");
  EXPECT_EQ(s.obj("MobileBack").parent(), &box);
  EXPECT_EQ(s.obj("BoxClose").parent(), &box);
  EXPECT_TRUE(nearlyEqual(box.position(), {0, -0.29f, 0}));
  EXPECT_FALSE(s.stage().SettingBtn->activeInHierarchy());
  for (SceneObject* b : {s.stage().HomeBtn, s.stage().ReplayBtn, s.stage().RateBtn})
    EXPECT_TRUE(b->activeInHierarchy()) << b->name();
  EXPECT_EQ(s.logged("Next Button"), 1);
  EXPECT_EQ(s.played(s.sound().TaskSound), 3);  // the phone in, the lid on, the final one
}

TEST(MobileScene6, TheScenarioPacksThePhoneAndGoesHome) {
  Stage6 s;
  EXPECT_EQ(s.playScenario("MobileProcessScene6"), "");
  EXPECT_EQ(s.engine().activeSceneName(), "MainMenu");
}

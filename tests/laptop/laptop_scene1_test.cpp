// Laptop stage 1 played as a child plays it, on the shipped scene: brush, spray and
// cloth in turn, the bar that the dust's paint masks fill as they are wiped, the drops.
#include <gtest/gtest.h>

#include "laptop/laptop_scene1.h"
#include "platform/effects/animation.h"
#include "platform/effects/particles.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite.h"
#include "stage/paint_mask.h"
#include "stage/progress_counters.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

// The laptop's screen, where the dust lies and the spray works.
constexpr Vec2 kScreenMin{-3.2f, -2}, kScreenMax{2.6f, 1.8f};

struct Stage1 : test::StageFixture {
  LaptopScene1* stage;
  SceneObject *brushBtn, *sprayBtn, *clothBtn, *next, *dustBrush, *dustCloth, *drops;

  Stage1()
      : test::StageFixture("LaptopScene1"),
        stage(obj("LaptopScene1").get<LaptopScene1>()),
        brushBtn(&obj("BrushBtn")),
        sprayBtn(&obj("SprayBtn")),
        clothBtn(&obj("ClothBtn")),
        next(&obj("NextBtn")),
        dustBrush(&obj("DustBrush")),
        dustCloth(&obj("DustCloth")),
        drops(&obj("Drops")) {}

  bool animating(const char* name) { return obj(name).get<Animation>()->enabled(); }
  // Stamps the dust's own brush over its canvas, row by row, without the finger, until the
  // bar reaches `until` (the mask counts and calls the stage as it does under a finger).
  void stampUntil(SceneObject& dust, float until) {
    PaintMask& mask = *dust.get<PaintMask>();
    for (int y = 0; y < mask.texHeight() && bar() < until; y += 2)
      for (int x = 0; x < mask.texWidth() && bar() < until; x += 2) mask.DrawCircle(x, y);
  }
  // The held tool scrubbed to and fro over the screen until its step ends (or `frames`).
  void scrubUntilDone(SceneObject& tool, int frames = 600) {
    for (int i = 0; i < frames && tool.get<LaptopScene1Drag>(); ++i) {
      float row = float(i / 12 % 6) / 5, along = float(i % 12) / 11;
      if (i / 12 % 2) along = 1 - along;
      dragTo({kScreenMin.x + (kScreenMax.x - kScreenMin.x) * along,
              kScreenMin.y + (kScreenMax.y - kScreenMin.y) * row},
             1);
    }
  }
  void brushReady() {
    t.seconds(0.5);
    tap(*brushBtn);
    t.seconds(1.1);
  }
  void sprayReady() {
    brushReady();
    press(at("Brush"));
    scrubUntilDone(obj("Brush"));
    release();
    t.seconds(1.1);
    tap(*sprayBtn);
    t.seconds(1.1);
  }
  void clothReady() {
    sprayReady();
    press(at("Spray"));
    dragTo({0, 0}, 5);
    for (int i = 0; i < 200 && obj("Spray").get<LaptopScene1Drag>(); ++i)
      dragTo({0.01f * float(i % 2), 0}, 1);
    release();
    t.seconds(1.1);
    tap(*clothBtn);
    t.seconds(1.1);
  }
};

}  // namespace

TEST(LaptopScene1, TheBrushFliesInWipesTheDustAndEndsOnlyWhileHeld) {
  Stage1 s;
  EXPECT_FALSE(s.brushBtn->activeSelf());
  EXPECT_FALSE(s.stage->FillingObject->activeSelf());
  s.t.seconds(0.5);
  EXPECT_TRUE(s.brushBtn->activeSelf());
  s.tap(*s.brushBtn);
  EXPECT_FALSE(s.brushBtn->activeSelf());
  s.t.seconds(1.1);
  SceneObject& brush = s.obj("Brush");
  EXPECT_NEAR(brush.position().x, 4.94f, 1e-4f);
  EXPECT_TRUE(s.stage->brushComplete);
  EXPECT_TRUE(s.animating("DustBrush"));
  EXPECT_TRUE(s.arrowAt({5.44f, 0.64f}));

  s.press(s.at(brush));
  EXPECT_EQ(s.toolLoop(), s.sound().BrushSound);
  EXPECT_TRUE(s.animating("BrushDust"));
  EXPECT_EQ(colorOf(s.obj("Arrow")).a, 0);
  s.dragTo({0, 0}, 5);
  s.dragTo({-2, 0}, 5);
  float wiped = s.bar();
  EXPECT_GT(wiped, 0) << "the brush wipes the dust it passes over";
  EXPECT_LT(wiped, 1);
  s.release();  // a release before the end: back to its place, and the count stays
  EXPECT_NEAR(brush.position().x, 4.94f, 1e-4f);
  EXPECT_EQ(s.toolLoop(), nullptr);
  EXPECT_FALSE(s.animating("BrushDust"));
  EXPECT_TRUE(s.arrowAt({5.44f, 0.64f}));
  EXPECT_EQ(s.bar(), wiped);
  s.stampUntil(*s.dustBrush, 1);  // the rest fills the bar ...
  s.t.frames(5);
  EXPECT_NE(brush.get<LaptopScene1Drag>(), nullptr);  // ... but it ends only at the next press
  s.press(s.at(brush));
  EXPECT_EQ(brush.get<LaptopScene1Drag>(), nullptr);
  EXPECT_EQ(brush.get<BoxCollider2D>(), nullptr);
  EXPECT_FALSE(s.stage->brushComplete);
  EXPECT_FALSE(s.dustBrush->activeSelf());
  EXPECT_FALSE(s.stage->FillingObject->activeSelf());
  EXPECT_EQ(s.toolLoop(), nullptr);
  s.release();
  s.t.seconds(1.1);
  EXPECT_NEAR(brush.position().x, 12.8f, 1e-4f);
  EXPECT_TRUE(s.sprayBtn->activeSelf());
  EXPECT_EQ(s.played(s.sound().TaskSound), 1);
}

TEST(LaptopScene1, ABrushHeldWhenItsStepEndsIsNeverReleased) {
  Stage1 s;
  s.brushReady();
  SceneObject& brush = s.obj("Brush");
  s.press(s.at(brush));
  s.scrubUntilDone(brush);
  ASSERT_EQ(brush.get<LaptopScene1Drag>(), nullptr) << "scrubbing the screen fills the bar";
  Vec3 ended = brush.position();
  s.release();
  s.t.frames(1);
  EXPECT_NEAR(brush.position().x, ended.x, 0.3f);  // it starts its flight from where it is
  EXPECT_EQ(brush.get<SpriteRenderer>()->sortingOrder, 50);
  EXPECT_EQ(colorOf(s.obj("Arrow")).a, 0);
  EXPECT_TRUE(s.animating("BrushDust"));
}

TEST(LaptopScene1, TheSprayNeeds125FramesOverTheScreenWhateverTheFrameTime) {
  Stage1 s;
  s.sprayReady();
  SceneObject& spray = s.obj("Spray");
  s.press(s.at(spray));
  EXPECT_TRUE(s.arrowAt({-0.33f, 1.37f}));
  EXPECT_EQ(s.toolLoop(), s.sound().SpraySound);
  EXPECT_TRUE(spray.children()[0]->get<ParticleSystem>()->isEmitting());
  s.dragTo({4.5f, 3}, 3);  // outside the screen: nothing happens
  EXPECT_EQ(colorOf(s.obj("WDrop1")).a, 0);
  s.dragTo({0, 0}, 1);  // one frame inside
  EXPECT_FLOAT_EQ(colorOf(s.obj("WDrop1")).a, 0.008f);
  EXPECT_FLOAT_EQ(colorOf(s.obj("WDrop8")).a, 0.008f);
  int frames = 1;
  while (colorOf(s.obj("WDrop1")).a < 1 && frames < 400) {
    input().feedPointer(input().pointerPosition(), true, true);
    s.t.frames(1, frames % 2 ? 1.0f / 30 : 1.0f / 120);
    ++frames;
  }
  EXPECT_EQ(frames, 125);
  EXPECT_NE(spray.get<LaptopScene1Drag>(), nullptr);
  s.t.frames(1);  // the next frame inside ends it
  EXPECT_EQ(spray.get<LaptopScene1Drag>(), nullptr);
  EXPECT_EQ(s.toolLoop(), nullptr);
  EXPECT_FALSE(spray.children()[0]->get<ParticleSystem>()->isEmitting());
  s.release();
  s.t.seconds(1.1);
  EXPECT_TRUE(s.clothBtn->activeSelf());
}

TEST(LaptopScene1, TheClothWipesDropsAndDustAndEndsWithTwoCelebrations) {
  Stage1 s;
  s.clothReady();
  EXPECT_EQ(s.played(s.sound().TaskSound), 2);  // brush and spray
  EXPECT_TRUE(s.stage->ClothComplete);
  EXPECT_TRUE(s.dustCloth->get<PaintMask>()->enabled());
  EXPECT_TRUE(s.animating("DustCloth"));
  EXPECT_EQ(LaptopScene1CleanCounter.value, 0);
  SceneObject& cloth = s.obj("Cloth");
  s.press(s.at(cloth));
  EXPECT_TRUE(s.animating("ClothDust"));
  s.dragTo(s.at("WDrop3"), 8);
  s.t.frames(1);
  EXPECT_EQ(s.engine().find("WDrop3"), nullptr);
  EXPECT_NE(s.engine().find("WDrop5"), nullptr);
  EXPECT_LT(s.bar(), 1);
  s.stampUntil(*s.dustCloth, 0.99f);
  s.hold(2);
  EXPECT_NE(cloth.get<LaptopScene1Drag>(), nullptr);
  s.stampUntil(*s.dustCloth, 1);
  s.hold(1);
  EXPECT_EQ(cloth.get<LaptopScene1Drag>(), nullptr);
  EXPECT_FALSE(s.drops->activeSelf());
  EXPECT_FALSE(s.dustCloth->activeSelf());
  EXPECT_EQ(s.bar(), 0);
  EXPECT_EQ(s.played(s.sound().TaskSound), 3);
  EXPECT_FALSE(s.next->activeSelf());
  s.release();
  s.t.seconds(1.1);
  EXPECT_EQ(s.played(s.sound().TaskSound), 4);
  EXPECT_EQ(s.played(s.sound().FrontSound), 1);
  EXPECT_TRUE(s.next->activeSelf());
}

TEST(LaptopScene1, PixelsCountedBetweenToolsChangeNothing) {
  Stage1 s;
  s.sprayReady();
  s.stampUntil(*s.dustBrush, 2);  // the brush's dust, gone, is wiped again: nothing counts for it
  EXPECT_EQ(s.stage->totalTime, 600);
  EXPECT_FALSE(s.stage->FillingObject->activeSelf());
}

TEST(LaptopScene1, ACountedPixelAllocatesNothing) {
  Stage1 s;
  s.brushReady();
  PaintMask& mask = *s.dustBrush->get<PaintMask>();
  const int y = mask.texHeight() / 2;
  mask.DrawCircle(0, y);
  int before = LaptopScene1CleanCounter;
  uint64_t allocations = s.allocations();
  for (int x = 4; x < mask.texWidth(); x += 4) mask.DrawCircle(x, y);
  EXPECT_EQ(s.allocations() - allocations, 0u);
  EXPECT_GT(LaptopScene1CleanCounter - before, 0) << "the stamps counted pixels";
}

TEST(LaptopScene1, RubbingTheLaptopBeforeTheBrushArrivesLeavesTheStageFinishable) {
  Stage1 s;
  s.press({0, 0});  // three seconds of a bare finger on the dust, before any button
  for (int i = 0; i < 180; ++i) s.dragTo({-3 + 5.5f * float(i % 20) / 19, -2 + 3.8f * float(i / 20) / 8}, 1);
  s.release();
  s.brushReady();
  SceneObject& brush = s.obj("Brush");
  s.press(s.at(brush));
  s.scrubUntilDone(brush);
  EXPECT_EQ(brush.get<LaptopScene1Drag>(), nullptr) << "the bar stopped at " << s.bar();
  s.release();
  s.t.seconds(1.1);
  EXPECT_TRUE(s.sprayBtn->activeSelf());
}

TEST(LaptopScene1, TheDustGoesWhereTheToolsHeadIsNotWhereTheFingerIs) {
  struct Case {
    const char* tool;
    const char* head;  // the part that touches the screen
  };
  for (Case c : {Case{"Brush", "BrushDust"}, Case{"Cloth", "ClothDust"}}) {
    Stage1 s;
    if (std::string(c.tool) == "Brush")
      s.brushReady();
    else
      s.clothReady();
    SceneObject& tool = s.obj(c.tool);
    SceneObject& head = s.obj(c.head);
    float below = tool.position().y - head.position().y;  // how far the head is below the tool
    // Held by its top, with the finger on the dust and the head beneath the laptop: nothing.
    s.press(s.at(tool) + Vec2{0, 0.6f});
    s.dragTo({-1.5f, -2.9f + below + 0.6f}, 10);
    s.hold(5);
    EXPECT_EQ(s.bar(), 0) << c.tool << ": the finger is on the dust, the " << c.head << " below it";
    // The head on the dust: it wipes.
    s.dragTo({-1.5f, 0.5f + below + 0.6f}, 10);
    s.hold(5);
    EXPECT_GT(s.bar(), 0) << c.tool;
    s.release();
  }
}

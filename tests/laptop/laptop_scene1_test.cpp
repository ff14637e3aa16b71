// Laptop stage 1 played as a child plays it: brush, spray and cloth in turn, the bar
// that the counted dust pixels fill, the drops. The dust's paint masks are stood in for
// here by what their progress hook does per counted pixel (count, then CleaningCheking).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "laptop/laptop_scene1.h"
#include "platform/effects/animation.h"
#include "platform/effects/particles.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite.h"
#include "platform/ui/elements.h"
#include "stage/paint_mask.h"
#include "tests/stage/stage_fixture.h"

// Counts allocations, to show that a counted pixel allocates nothing.
namespace {
std::atomic<long> gAllocations{0};
}
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

using namespace gc;

namespace {

Vec2 xy(Vec3 v) {
  return {v.x, v.y};
}

struct Stage1 : test::StageFixture {
  LaptopScene1* stage = nullptr;
  SceneObject *brushBtn, *sprayBtn, *clothBtn, *next, *dustBrush, *dustCloth, *drops;

  Stage1() {
    brushBtn = &scene().create("BrushBtn");
    sprayBtn = &scene().create("SprayBtn");
    clothBtn = &scene().create("ClothBtn");
    next = &scene().create("NextBtn");
    auto animated = [&](const char* name, SceneObject* parent = nullptr) -> SceneObject& {
      SceneObject& o = sprite(name, {}, 25, {}, parent);
      Animation& a = o.add<Animation>();
      a.color.times = {0, 0.2f};
      a.color.values = {{1, 1, 1, 0}, {1, 1, 1, 1}};
      a.setEnabled(false);
      return o;
    };
    dustBrush = &animated("DustBrush");
    dustCloth = &animated("DustCloth");
    dustCloth->add<PaintMask>().setEnabled(false);
    SceneObject& brush = sprite("Brush", {12, -2, 0}, 30, {1, 2});
    animated("BrushDust", &brush);
    SceneObject& spray = sprite("Spray", {12, 0, 0}, 30, {1, 2});
    auto& mist = spray.addChild(std::make_unique<SceneObject>("Mist")).add<ParticleSystem>();
    mist.playOnAwake = false;
    mist.loop = true;
    mist.rate = 20;
    sprite("Cloth", {12, -2, 0}, 30, {1.4f, 1});
    animated("ClothDust");
    drops = &scene().create("Drops");
    for (int i = 1; i <= 8; ++i) {
      SceneObject& d = sprite("WDrop" + std::to_string(i), {-2.5f + 0.6f * float(i), 0.3f * float(i % 3), 0},
                              22, {}, drops);
      d.tag = "Drops";
      auto& c = d.add<CircleCollider2D>();
      c.radius = 0.2f;
      c.isTrigger = true;
      d.add<Collision>();
      setColor(d, {1, 1, 1, 0.01f * float(i - 1)});
    }
    setColor(*engine().find("WDrop1"), {1, 1, 1, 0});
    SceneObject& o = scene().create("LaptopScene1");
    stage = &o.add<LaptopScene1>();
    stage->BrushBtn = brushBtn;
    stage->SprayBtn = sprayBtn;
    stage->ClothBtn = clothBtn;
    stage->NextBtn = next;
    stage->DustBrush = dustBrush;
    stage->DustCloth = dustCloth;
    stage->FillingObject = engine().find("FillingObject");
    stage->Drops = drops;
    t.frames(1);
  }

  SceneObject& obj(const std::string& name) { return *engine().find(name); }
  float bar() { return engine().findAny("FillingBar")->get<Image>()->fillAmount(); }
  // What the dust's paint mask does for each pixel it wipes.
  void wipe(int pixels) {
    for (int i = 0; i < pixels; ++i) {
      LaptopScene1CleanCounter = LaptopScene1CleanCounter + 1;
      stage->CleaningCheking();
    }
  }
  void brushReady() {
    t.seconds(0.5);
    stage->BrushBtnPress();
    t.seconds(1.1);
  }
  void sprayReady() {
    brushReady();
    press(xy(obj("Brush").position()));
    wipe(600);
    hold(1);
    release();
    t.seconds(1.1);
    stage->SprayBtnPress();
    t.seconds(1.1);
  }
  void clothReady() {
    sprayReady();
    press(xy(obj("Spray").position()));
    dragTo({0, 0}, 5);
    for (int i = 0; i < 200 && obj("Spray").get<LaptopScene1Drag>(); ++i)
      dragTo({0.01f * float(i % 2), 0}, 1);
    release();
    t.seconds(1.1);
    stage->ClothBtnPress();
    t.seconds(1.1);
  }
};

void expectArrowAt(Engine& e, Vec2 p) {
  Vec3 a = e.find("Arrow")->position();
  EXPECT_FLOAT_EQ(a.x, p.x);
  EXPECT_LE(a.y, p.y + 1e-5f);
  EXPECT_GE(a.y, p.y - 0.2f - 1e-5f);
}

}  // namespace

TEST(LaptopScene1, TheBrushFliesInAndEndsAfter600PixelsOnlyWhileHeld) {
  Stage1 s;
  EXPECT_FALSE(s.brushBtn->activeSelf());
  EXPECT_FALSE(s.stage->FillingObject->activeSelf());
  s.t.seconds(0.5);
  EXPECT_TRUE(s.brushBtn->activeSelf());
  s.stage->BrushBtnPress();
  EXPECT_FALSE(s.brushBtn->activeSelf());
  s.t.seconds(1.1);
  SceneObject& brush = s.obj("Brush");
  EXPECT_NEAR(brush.position().x, 4.94f, 1e-4f);
  EXPECT_TRUE(s.stage->brushComplete);
  EXPECT_TRUE(s.dustBrush->get<Animation>()->enabled());
  expectArrowAt(s.engine(), {5.44f, 0.64f});

  s.press(xy(brush.position()));
  EXPECT_EQ(s.toolLoop(), s.sound().BrushSound);
  EXPECT_TRUE(s.obj("BrushDust").get<Animation>()->enabled());
  EXPECT_EQ(colorOf(s.obj("Arrow")).a, 0);
  s.dragTo({0, 0}, 5);
  s.wipe(599);
  s.hold(1);
  EXPECT_NEAR(s.bar(), 599.0f / 600, 1e-5f);
  s.release();  // a release before the end: back to its place, and the count stays
  EXPECT_NEAR(brush.position().x, 4.94f, 1e-4f);
  EXPECT_EQ(s.toolLoop(), nullptr);
  EXPECT_FALSE(s.obj("BrushDust").get<Animation>()->enabled());
  s.wipe(1);  // the last stroke fills the bar ...
  s.t.frames(5);
  EXPECT_NE(brush.get<LaptopScene1Drag>(), nullptr);  // ... but it ends only at the next press
  s.press(xy(brush.position()));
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
  EXPECT_EQ(s.played(s.sound().TaskSound[1]) + s.played(s.sound().TaskSound[2]), 1);
}

TEST(LaptopScene1, ABrushHeldWhenItsStepEndsIsNeverReleased) {
  Stage1 s;
  s.brushReady();
  SceneObject& brush = s.obj("Brush");
  s.press(xy(brush.position()));
  s.dragTo({-1, 0.5f}, 5);
  s.wipe(600);
  s.dragTo({-1.2f, 0.5f}, 1);
  EXPECT_EQ(brush.get<LaptopScene1Drag>(), nullptr);
  s.release();
  s.t.frames(1);
  EXPECT_NEAR(brush.position().x, -1.2f, 0.3f);  // it starts its flight from where it is
  EXPECT_EQ(brush.get<SpriteRenderer>()->sortingOrder, 50);
  EXPECT_EQ(colorOf(s.obj("Arrow")).a, 0);
  EXPECT_TRUE(s.obj("BrushDust").get<Animation>()->enabled());
}

TEST(LaptopScene1, TheSprayNeeds125FramesOverTheScreenWhateverTheFrameTime) {
  Stage1 s;
  s.sprayReady();
  SceneObject& spray = s.obj("Spray");
  s.press(xy(spray.position()));
  expectArrowAt(s.engine(), {-0.33f, 1.37f});
  EXPECT_EQ(s.toolLoop(), s.sound().SpraySound);
  EXPECT_TRUE(spray.children()[0]->get<ParticleSystem>()->isEmitting());
  s.dragTo({4.5f, 3}, 3);  // outside the screen: nothing happens
  EXPECT_EQ(colorOf(s.obj("WDrop1")).a, 0);
  s.dragTo({0, 0}, 1);  // one frame inside
  float one = colorOf(s.obj("WDrop1")).a;
  EXPECT_FLOAT_EQ(one, 0.008f);
  EXPECT_FLOAT_EQ(colorOf(s.obj("WDrop8")).a, 0.07f + 0.008f);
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
  int tasks = s.played(s.sound().TaskSound[1]) + s.played(s.sound().TaskSound[2]);
  EXPECT_EQ(tasks, 2);  // brush and spray
  EXPECT_TRUE(s.stage->ClothComplete);
  EXPECT_TRUE(s.dustCloth->get<PaintMask>()->enabled());
  EXPECT_TRUE(s.dustCloth->get<Animation>()->enabled());
  EXPECT_EQ(LaptopScene1CleanCounter.value, 0);
  SceneObject& cloth = s.obj("Cloth");
  s.press(xy(cloth.position()));
  EXPECT_TRUE(s.obj("ClothDust").get<Animation>()->enabled());
  s.dragTo(xy(s.obj("WDrop3").position()), 8);
  s.t.frames(1);
  EXPECT_EQ(s.engine().find("WDrop3"), nullptr);
  EXPECT_NE(s.engine().find("WDrop8"), nullptr);
  s.wipe(1499);
  s.hold(2);
  EXPECT_NE(cloth.get<LaptopScene1Drag>(), nullptr);
  s.wipe(1);
  s.hold(1);
  EXPECT_EQ(cloth.get<LaptopScene1Drag>(), nullptr);
  EXPECT_FALSE(s.drops->activeSelf());
  EXPECT_FALSE(s.dustCloth->activeSelf());
  EXPECT_EQ(s.bar(), 0);
  EXPECT_EQ(s.played(s.sound().TaskSound[1]) + s.played(s.sound().TaskSound[2]), 3);
  EXPECT_FALSE(s.next->activeSelf());
  s.release();
  s.t.seconds(1.1);
  EXPECT_EQ(s.played(s.sound().TaskSound[1]) + s.played(s.sound().TaskSound[2]), 4);
  EXPECT_EQ(s.played(s.sound().FrontSound[1]) + s.played(s.sound().FrontSound[2]), 1);
  EXPECT_TRUE(s.next->activeSelf());
}

TEST(LaptopScene1, PixelsCountedBetweenToolsChangeNothing) {
  Stage1 s;
  s.sprayReady();
  s.wipe(5000);  // the brush's dust is gone; nothing is being counted for
  EXPECT_EQ(s.stage->totalTime, 600);
  EXPECT_FALSE(s.stage->FillingObject->activeSelf());
}

TEST(LaptopScene1, ACountedPixelAllocatesNothing) {
  Stage1 s;
  s.brushReady();
  s.wipe(10);
  long before = gAllocations.load();
  s.wipe(500);
  EXPECT_EQ(gAllocations.load() - before, 0);
}

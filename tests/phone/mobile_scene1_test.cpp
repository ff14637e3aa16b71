// Phone stage 1 on its shipped scene: the spray's drops, the cloth's dust canvas and
// bar, the dryer's sweep, and the scenario from the first touch to Next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "phone/mobile_scene1.h"
#include "platform/effects/animation.h"
#include "platform/effects/particles.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite.h"
#include "platform/ui/elements.h"
#include "shell/loading_scene.h"
#include "stage/paint_mask.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

struct Stage1 : test::StageFixture {
  Stage1() : StageFixture("MobileProcessScene1") {}
  float arrowAlpha() { return colorOf(obj("Arrow")).a; }
  MobileScene1& stage() { return *obj("MobileProcessScene1").get<MobileScene1>(); }
  PaintMask& dust() { return *obj("DustCloth").get<PaintMask>(); }
  float alpha(const char* name) { return colorOf(obj(name)).a; }
  float fillOf() { return obj("FillingBar").get<Image>()->fillAmount(); }

  void bring(void (MobileScene1::*button)()) {
    t.seconds(0.6);
    (stage().*button)();
    t.seconds(1.1);
  }
  void sprayDone() {
    bring(&MobileScene1::SprayBtnPress);
    press(at("Spray"));
    dragTo({1.2f, 0.4f}, 3);
    for (int i = 0; i < 300 && obj("Spray").get<MobileScene1Drag>(); ++i)
      dragTo({1.2f, 0.4f + 0.001f * float(i % 2)});
    release();
    t.seconds(1.1);
  }
  void clothReady() {
    sprayDone();
    stage().ClothBtnPress();
    t.seconds(1.1);
  }
  // Counted pixels of the dust picture: those of alpha 1 exactly.
  int countable() {
    int n = 0;
    for (size_t i = 3; i < dust().pixels().size(); i += 4) n += dust().pixels()[i] == 1;
    return n;
  }
};

}  // namespace

TEST(MobileScene1, TheSprayWetsThePhoneIn125FramesOverItAndOnlyThere) {
  Stage1 s;
  EXPECT_FALSE(s.obj("SprayBtn").activeSelf());
  s.bring(&MobileScene1::SprayBtnPress);
  EXPECT_TRUE(s.arrowAt({4.84f, 0.67f}));
  s.press(s.at("Spray"));
  EXPECT_EQ(s.toolLoop(), s.sound().SpraySound);
  EXPECT_TRUE(s.arrowAt({-0.02f, 0.8f}));
  EXPECT_EQ(s.obj("Spray").get<SpriteRenderer>()->sortingOrder, 50);
  s.dragTo({3.5f, 2}, 4);  // beside the phone: nothing
  EXPECT_EQ(s.alpha("Drop1"), 0);
  s.dragTo({1.2f, 0.4f}, 1);
  EXPECT_FLOAT_EQ(s.alpha("Drop1"), 0.008f);
  EXPECT_FLOAT_EQ(s.alpha("Drop14"), 0.008f);
  int frames = 1;
  while (s.alpha("Drop1") < 1 && frames < 400) {
    s.dragTo({1.2f, 0.4f + 0.001f * float(frames % 2)});
    ++frames;
  }
  EXPECT_EQ(frames, 125);
  EXPECT_NE(s.obj("Spray").get<MobileScene1Drag>(), nullptr);
  s.dragTo({1.2f, 0.4f});  // the next frame over the phone ends the spraying
  EXPECT_EQ(s.obj("Spray").get<MobileScene1Drag>(), nullptr);
  EXPECT_EQ(s.obj("Spray").get<BoxCollider2D>(), nullptr);
  EXPECT_EQ(s.toolLoop(), nullptr);
  EXPECT_FALSE(s.obj("SprayMist").get<ParticleSystem>()->isEmitting());
  EXPECT_EQ(s.arrowAlpha(), 0);
  s.release();
  s.t.seconds(1.1);
  EXPECT_NEAR(s.at("Spray").x, 14.02f, 1e-3f);
  EXPECT_TRUE(s.obj("ClothBtn").activeSelf());
}

TEST(MobileScene1, ReleasingAToolAwayFromItsTargetSendsItStraightBack) {
  struct Case {
    const char* tool;
    void (MobileScene1::*press)();
    Vec2 waiting;  // where the arrow points while the tool waits
  };
  for (Case c : {Case{"Spray", &MobileScene1::SprayBtnPress, {4.84f, 0.67f}},
                 Case{"Dryer", &MobileScene1::DryerBtnPress, {4.84f, 0.67f}}}) {
    SCOPED_TRACE(c.tool);
    Stage1 s;
    s.bring(c.press);
    Vec2 place = s.at(c.tool);
    int order = s.obj(c.tool).get<SpriteRenderer>()->sortingOrder;
    s.press(place);
    s.dragTo({6, 3}, 5);
    s.release();
    EXPECT_FLOAT_EQ(s.at(c.tool).x, place.x);
    EXPECT_FLOAT_EQ(s.at(c.tool).y, place.y);
    EXPECT_EQ(s.obj(c.tool).get<SpriteRenderer>()->sortingOrder, order);
    EXPECT_TRUE(s.arrowAt(c.waiting));
    EXPECT_EQ(s.toolLoop(), nullptr);
  }
}

TEST(MobileScene1, RubbingTheDustBeforeTheClothComesCountsNothingAndLosesNothing) {
  Stage1 s;
  EXPECT_GE(s.countable(), 8000) << "the bar could never fill";
  int before = s.countable();
  s.t.seconds(0.6);
  s.press({0, 0});
  s.dragTo({1, 2}, 20);
  s.dragTo({-1, -2}, 20);
  s.release();
  EXPECT_EQ(s.countable(), before);
  EXPECT_EQ(MobileScene1CleanCounter.value, 0);
}

TEST(MobileScene1, TheClothWipesTheDustUnderItsFaceUntilTheBarIsFullWhileHeld) {
  Stage1 s;
  s.clothReady();
  EXPECT_TRUE(s.stage().ClothComplete);
  EXPECT_TRUE(s.obj("FillingObject").activeSelf());
  EXPECT_TRUE(s.arrowAt({4.81f, -0.81f}));
  Vec2 place = s.at("Cloth");
  s.press(place);
  EXPECT_EQ(s.toolLoop(), s.sound().BrushSound);
  EXPECT_TRUE(s.obj("Dust").get<Animation>()->enabled());
  EXPECT_EQ(s.obj("Arrow").position().x, 20);
  // A wipe let go early: the cloth is back at its place, its puff still, the arrow on it.
  s.dragTo({0, 0}, 10);
  int early = MobileScene1CleanCounter.value;
  EXPECT_GT(early, 0);
  s.release();
  EXPECT_FLOAT_EQ(s.at("Cloth").x, place.x);
  EXPECT_FALSE(s.obj("Dust").get<Animation>()->enabled());
  EXPECT_EQ(s.toolLoop(), nullptr);
  EXPECT_TRUE(s.arrowAt({4.81f, -0.81f}));
  EXPECT_NEAR(s.fillOf(), float(early) / 8000, 1e-5f);
  s.press(place);
  // Scrub row by row over the screen until the bar is full.
  for (int row = 0; row < 40 && s.stage().ClothComplete; ++row) {
    float y = 2.6f - 0.35f * float(row % 17);
    s.dragTo({row % 2 ? -1.5f : 1.4f, y}, 12);
    float expected = std::min(1.0f, float(MobileScene1CleanCounter.value) / 8000);
    if (s.stage().ClothComplete) {
      EXPECT_NEAR(s.fillOf(), expected, 1e-5f);
    }
  }
  EXPECT_GE(MobileScene1CleanCounter.value, 8000);
  // It ended while the finger was still down: no release steps of the cloth ran.
  EXPECT_FALSE(s.stage().ClothComplete);
  EXPECT_EQ(s.obj("Cloth").get<MobileScene1Drag>(), nullptr);
  EXPECT_FALSE(s.obj("DustCloth").activeSelf());
  EXPECT_FALSE(s.obj("FillingObject").activeSelf());
  EXPECT_EQ(s.fillOf(), 0);
  EXPECT_EQ(s.toolLoop(), nullptr);
  s.release();
  EXPECT_TRUE(s.obj("Dust").get<Animation>()->enabled());
  EXPECT_EQ(s.obj("Arrow").position().x, 20);
  s.t.seconds(1.1);
  EXPECT_TRUE(s.obj("DryerBtn").activeSelf());
}

TEST(MobileScene1, TheDustGoesUnderTheClothsFaceWhereverTheFingerHoldsIt) {
  Stage1 s;
  s.clothReady();
  std::vector<uint8_t> before(s.dust().pixels());
  Vec2 face = s.at("ClothFace");
  Vec2 grip = face + Vec2{0.8f, 0.4f};  // the cloth taken by its corner
  s.press(grip);
  Vec2 to{-0.8f, 0.3f};  // where its face goes: the finger stays 0.8 to the right
  s.dragTo(to + (grip - face), 6);
  ASSERT_NEAR(s.at("ClothFace").x, to.x, 1e-3f);
  // Every wiped pixel lies under the face's way onto the screen, none under the finger.
  SceneObject& dust = s.obj("DustCloth");
  Vec3 corner = dust.position() - Vec3{1.5f, 3, 0};  // the canvas spans 3 by 6 units
  int wiped = 0;
  for (int y = 0; y < s.dust().texHeight(); ++y)
    for (int x = 0; x < s.dust().texWidth(); ++x) {
      size_t k = (size_t(y) * size_t(s.dust().texWidth()) + size_t(x)) * 4 + 3;
      if (before[k] == s.dust().pixels()[k]) continue;
      ++wiped;
      Vec2 w{corner.x + (float(x) + 0.5f) * 3 / float(s.dust().texWidth()),
             corner.y + (float(y) + 0.5f) * 6 / float(s.dust().texHeight())};
      // The face came in along a straight line from the cloth's place to `to`.
      Vec2 d = to - face, r = w - face;
      float k01 = std::clamp((r.x * d.x + r.y * d.y) / (d.x * d.x + d.y * d.y), 0.0f, 1.0f);
      Vec2 off = r - d * k01;
      EXPECT_LT(std::sqrt(off.x * off.x + off.y * off.y), 0.45f) << "a wiped pixel at " << w.x << ", " << w.y;
    }
  EXPECT_GT(wiped, 0);
}

TEST(MobileScene1, AFullBarEndsTheClothOnlyInAFrameTheFingerIsDown) {
  Stage1 s;
  s.clothReady();
  MobileScene1CleanCounter = 8500;
  s.stage().CleaningCheking();
  EXPECT_EQ(s.fillOf(), 1);  // over 8000 the bar stays full
  s.t.frames(10);
  EXPECT_TRUE(s.stage().ClothComplete);
  s.press({-6, -4});  // any press, even beside the cloth
  EXPECT_FALSE(s.stage().ClothComplete);
}

TEST(MobileScene1, ADropFadesAtItsFirstTouchOfTheClothAndTheOthersStay) {
  Stage1 s;
  s.clothReady();
  Vec2 drop = s.at("Drop8");
  s.press(s.at("Cloth"));
  s.dragTo(drop, 20);
  s.t.seconds(0.4);
  EXPECT_EQ(s.alpha("Drop8"), 0);
  EXPECT_EQ(s.obj("Drop8").get<BoxCollider2D>(), nullptr);
  EXPECT_GT(s.alpha("Drop1"), 1);
  EXPECT_NE(s.obj("Drop1").get<BoxCollider2D>(), nullptr);
}

TEST(MobileScene1, TheDryerSweepsThePhoneWithSmokeThenTheStageEnds) {
  Stage1 s;
  s.clothReady();
  MobileScene1CleanCounter = 8000;
  s.stage().CleaningCheking();
  s.press({-6, -4});
  s.release();
  s.t.seconds(1.1);
  s.bring(&MobileScene1::DryerBtnPress);
  s.press(s.at("Dryer"));
  EXPECT_EQ(s.toolLoop(), nullptr);  // the dryer is quiet until it blows
  s.dragTo({1.5f, 0.5f}, 8);
  EXPECT_EQ(s.obj("Dryer").get<MobileScene1Drag>(), nullptr);
  EXPECT_EQ(s.arrowAlpha(), 0);
  EXPECT_TRUE(s.obj("SmokeP").get<ParticleSystem>()->isEmitting());
  EXPECT_EQ(s.toolLoop(), s.sound().MachineSound);
  s.release();
  // Up the phone, down to its foot, back to the middle: one second each, blowing.
  float top = -10, bottom = 10;
  for (int frame = 0; frame < 175; ++frame) {
    s.t.frames(1);
    top = std::max(top, s.at("Dryer").y);
    bottom = std::min(bottom, s.at("Dryer").y);
    EXPECT_TRUE(s.obj("SmokeP").get<ParticleSystem>()->isEmitting());
  }
  EXPECT_NEAR(top, 2.28f, 1e-3f);
  EXPECT_NEAR(bottom, -3.49f, 1e-3f);
  EXPECT_NEAR(s.at("Dryer").x, 3.44f, 1e-3f);
  s.t.seconds(0.2);
  EXPECT_NEAR(s.at("Dryer").y, 0.56f, 0.02f);  // where the sweep ended
  EXPECT_FALSE(s.obj("SmokeP").get<ParticleSystem>()->isEmitting());
  EXPECT_EQ(s.toolLoop(), nullptr);
  EXPECT_EQ(s.logged("Next Button"), 0);
  s.t.seconds(1.1);
  EXPECT_NEAR(s.at("Dryer").x, 14.38f, 1e-3f);
  EXPECT_TRUE(s.stage().NextBtn->activeSelf());
  EXPECT_EQ(s.logged("Next Button"), 1);
}

TEST(MobileScene1, TheScenarioCleansThePhoneAndGoesOnToTheTools) {
  Stage1 s;
  EXPECT_EQ(s.playScenario("MobileProcessScene1"), "");
  EXPECT_GE(MobileScene1CleanCounter.value, 8000);  // counted by the dust's paint mask
  EXPECT_EQ(LoadingScene::SceneName.value, "MobileProcessScene2");
}

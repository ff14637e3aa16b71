// Laptop stage 6 on its shipped scene, played as a child plays it: a colour and the brush
// fading the old look stroke by stroke, a wallpaper, Done and the end screen. The
// pixel-counting fill bar, which the shipped scene leaves off, on a small scene that
// switches it on.
#include <gtest/gtest.h>

#include <vector>

#include "laptop/laptop_scene7.h"
#include "platform/audio/audio.h"
#include "platform/effects/animation.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/sprite.h"
#include "platform/services/settings.h"
#include "platform/ui/elements.h"
#include "tests/stage/stage_fixture.h"

using namespace gc;

namespace {

struct Stage7 : test::StageFixture {
  AudioClip swish;  // shorter than a frame: each paint step starts a voice of its own
  int swishes = 0;  // voices started by drag frames

  explicit Stage7(const std::string& folder = "", const char* scene = "LaptopScene7")
      : test::StageFixture(scene, folder) {
    swish.sampleRate = 1000;
    swish.samples.assign(1, 0);
    sound().PaintBrush = &swish;
  }
  LaptopScene7& stage() { return *obj("LaptopScene7").get<LaptopScene7>(); }
  SceneObject& brush() { return obj("PaintBrushD"); }
  float fade() { return colorOf(obj("Laptop")).a; }
  bool live(const std::string& button) {
    SceneObject& b = obj(button);
    return b.get<Button>()->interactable && b.get<Animation>()->enabled();
  }

  // A tap on a screen button, as a finger gives it.
  void tap(const std::string& button) { StageFixture::tap(obj(button)); }
  // Picks colour n and waits for the brush.
  void pickColour(int n) {
    tap("ColorBrushBtn" + std::to_string(n));
    t.seconds(1.05);
  }
  // Drag frames, counting the voices they start.
  void drag(Vec2 to, int frames = 1) {
    int64_t before = audio().mixer().startCount();
    dragTo(to, frames);
    swishes += int(audio().mixer().startCount() - before);
  }
  // One drag frame back and forth over the laptop, which moves the brush every frame.
  bool right = true;
  void stroke() {
    Vec2 p = xy(brush().position());
    right = p.x > 2 ? false : p.x < -2 ? true : right;
    drag(p + Vec2{right ? 0.3f : -0.3f, 0});
  }
  // Paints colour n to the end and waits until the brush has left.
  void paint(int n) {
    pickColour(n);
    press(xy(brush().position()));
    dragTo({-2, -1}, 5);
    for (int i = 0; i < 400 && brush().get<LaptopScene7Drag>(); ++i) stroke();
    release();
    t.seconds(1.05);
  }
};

}  // namespace

TEST(LaptopScene7, AColourFadesTheOldLookIn101StepsAndTheLaptopTakesIt) {
  Stage7 s;
  LaptopScene7& stage = s.stage();
  for (SceneObject* o : {stage.HomeBtn, stage.ReplayBtn, stage.RateBtn, stage.DoneBtn, stage.FillinObject})
    EXPECT_FALSE(o->activeSelf()) << o->name();
  EXPECT_TRUE(stage.Paints->activeSelf());
  EXPECT_TRUE(stage.ScreenDecoBtns->activeSelf());

  s.pickColour(2);
  EXPECT_EQ(s.played(s.sound().buttonClick), 1);
  SceneObject& button = s.obj("ColorBrushBtn2");
  EXPECT_FALSE(s.live("ColorBrushBtn2"));
  EXPECT_EQ(button.localScale(), (Vec3{0.8000001f, 0.8000001f, 0.8000001f}));
  EXPECT_TRUE(s.live("ColorBrushBtn1"));
  for (SceneObject* o : {stage.Paints, stage.ScreenDecoBtns, stage.DoneBtn}) EXPECT_FALSE(o->activeSelf());
  EXPECT_EQ(s.obj("Laptop2").get<SpriteRenderer>()->sprite->path, "LaptopProcess/Scene6/laptop colors/2");
  EXPECT_EQ(s.brush().get<SpriteRenderer>()->sprite->path, "LaptopProcess/Scene6/2");
  EXPECT_EQ(s.brush().position(), (Vec3{-5.29f, -1.86f, 0}));
  ASSERT_NE(s.brush().get<LaptopScene7Drag>(), nullptr);
  EXPECT_TRUE(s.arrowAt({-4.76f, 0.67f}));

  s.press(s.xy(s.brush().position()));
  EXPECT_TRUE(s.arrowAt({-0.19f, -0.74f}));
  EXPECT_EQ(s.brush().get<SpriteRenderer>()->sortingOrder, 50);
  s.drag({-2, -1}, 5);
  // Frame by frame from here: which drag frames fade the laptop, and which ends it.
  std::vector<int> steps;
  int frame = 0, done = -1;
  float last = s.fade();
  for (; frame < 400 && done < 0; ++frame) {
    int64_t voices = audio().mixer().startCount();
    s.stroke();
    if (!s.brush().get<LaptopScene7Drag>()) {
      done = frame;
      EXPECT_EQ(audio().mixer().startCount() - voices, 1) << "the task chime only, no brush sound";
      s.swishes -= 1;
    } else if (s.fade() < last) {
      steps.push_back(frame);
    }
    last = s.fade();
  }
  // The frames into the laptop took the first step or two, the loop the rest of the 101.
  int before = 101 - int(steps.size());
  EXPECT_GE(before, 1);
  EXPECT_LE(before, 2);
  for (size_t i = 1; i < steps.size(); ++i) ASSERT_EQ(steps[i] - steps[i - 1], 2) << "every second frame";
  EXPECT_EQ(done, steps.back() + 2) << "the next painting frame completes it";
  EXPECT_EQ(s.swishes, 101) << "each of the 101 steps swishes";
  EXPECT_EQ(s.brush().get<BoxCollider2D>(), nullptr);
  EXPECT_EQ(colorOf(s.obj("Arrow")).a, 0);

  SceneObject& laptop = s.obj("Laptop");
  EXPECT_EQ(laptop.position(), (Vec3{0, -0.7f, 0}));
  EXPECT_EQ(laptop.localScale(), (Vec3{0.8f, 0.8f, 0.8f}));
  EXPECT_EQ(laptop.get<SpriteRenderer>()->sprite->name, "2");
  EXPECT_EQ(s.fade(), 1);
  EXPECT_EQ(s.taskPlaying(), 1);
  s.release();
  s.t.seconds(1.05);
  EXPECT_EQ(s.brush().position(), (Vec3{-14.34f, -1.65f, 0}));
  EXPECT_TRUE(stage.Deco1);
  EXPECT_TRUE(stage.Paints->activeSelf());
  EXPECT_TRUE(stage.ScreenDecoBtns->activeSelf());
  EXPECT_FALSE(stage.DoneBtn->activeSelf());
  // The colour the laptop has cannot be picked again at once; the other two can.
  EXPECT_FALSE(s.live("ColorBrushBtn2"));
  EXPECT_TRUE(s.live("ColorBrushBtn1"));
  EXPECT_TRUE(s.live("ColorBrushBtn3"));

  // Painting again starts from the laptop as it is now, opaque in colour 2.
  s.pickColour(3);
  EXPECT_EQ(s.obj("Laptop2").get<SpriteRenderer>()->sprite->name, "3");
  EXPECT_EQ(s.fade(), 1);
  s.press(s.xy(s.brush().position()));
  s.drag({-2, -1}, 5);
  EXPECT_LT(s.fade(), 1);
  EXPECT_NEAR(s.fade(), 1 - 0.01f * float(s.swishes - 101), 1e-4f);
}

TEST(LaptopScene7, OnlyAMovingBrushOverTheLaptopPaintsAndALetGoKeepsTheFade) {
  Stage7 s;
  s.pickColour(1);
  s.press(s.xy(s.brush().position()));
  s.hold(60);  // still, and beside the laptop
  s.drag({-5, -4.5f}, 10);
  s.drag({3, -4.5f}, 30);  // below the laptop's paint area
  EXPECT_EQ(s.fade(), 1);
  EXPECT_EQ(s.swishes, 0);
  s.drag({0, 0}, 10);
  float reached = s.fade();
  EXPECT_LT(reached, 1);
  s.hold(120);  // held still over the laptop
  EXPECT_EQ(s.fade(), reached);
  int swishes = s.swishes;
  EXPECT_EQ(swishes, int(std::lround((1 - reached) / 0.01f)));

  s.release();
  EXPECT_EQ(s.fade(), reached);
  EXPECT_EQ(s.brush().localPosition(), (Vec3{-5.29f, -1.86f, 0}));
  EXPECT_EQ(s.brush().get<SpriteRenderer>()->sortingOrder, 30);
  EXPECT_TRUE(s.arrowAt({-4.76f, 0.67f}));
  s.press(s.xy(s.brush().position()));
  s.drag({0, 0}, 10);
  EXPECT_LT(s.fade(), reached);
  EXPECT_NEAR(reached - s.fade(), float(s.swishes - swishes) * 0.01f, 1e-4f);
}

TEST(LaptopScene7, DoneShowsOnceAColourIsPaintedAndAWallpaperChosenInEitherOrder) {
  for (bool wallpaperFirst : {true, false}) {
    SCOPED_TRACE(wallpaperFirst ? "wallpaper first" : "colour first");
    Stage7 s;
    LaptopScene7& stage = s.stage();
    if (wallpaperFirst) {
      s.tap("WallpaperBtn3");
      s.t.frames(2);
      EXPECT_FALSE(stage.DoneBtn->activeSelf());
      s.paint(1);
    } else {
      s.paint(1);
      EXPECT_FALSE(stage.DoneBtn->activeSelf());
      s.tap("WallpaperBtn3");
    }
    s.t.frames(1);
    EXPECT_TRUE(stage.DoneBtn->activeSelf());
    EXPECT_EQ(settings().getInt("Select"), 0);
    EXPECT_EQ(s.engine().log.lines().back(), "3");  // the wallpaper's bare number

    SceneObject& wallpaper = s.obj("Wallpaper");
    EXPECT_EQ(colorOf(wallpaper).a, 1);
    EXPECT_EQ(wallpaper.get<SpriteRenderer>()->sprite->path, "LaptopProcess/Scene6/wallpprs/3");
    EXPECT_FALSE(s.live("WallpaperBtn3"));
    EXPECT_EQ(s.obj("WallpaperBtn3").localScale(), (Vec3{0.8000001f, 0.8000001f, 0.8000001f}));
    EXPECT_TRUE(s.live("WallpaperBtn1"));
    EXPECT_TRUE(s.live("WallpaperBtn2"));

    // Done hides while a brush is in play and comes back when it has left.
    s.pickColour(2);
    EXPECT_FALSE(stage.DoneBtn->activeSelf());
    s.press(s.xy(s.brush().position()));
    s.dragTo({-2, -1}, 5);
    for (int i = 0; i < 400 && s.brush().get<LaptopScene7Drag>(); ++i) s.stroke();
    EXPECT_FALSE(stage.DoneBtn->activeSelf());
    s.release();
    s.t.seconds(1.05);
    EXPECT_TRUE(stage.DoneBtn->activeSelf());
    s.tap("WallpaperBtn1");
    EXPECT_TRUE(stage.DoneBtn->activeSelf());
    EXPECT_TRUE(s.live("WallpaperBtn3"));
    EXPECT_FALSE(s.live("WallpaperBtn1"));
  }
}

TEST(LaptopScene7, DoneStoresSelectAndBringsTheEndScreen) {
  Stage7 s;
  LaptopScene7& stage = s.stage();
  s.paint(3);
  s.tap("WallpaperBtn2");
  s.t.frames(1);
  EXPECT_EQ(settings().getInt("Select"), 0);
  s.tap("DoneBtn");
  EXPECT_EQ(settings().getInt("Select"), 1);
  for (SceneObject* o : {stage.DoneBtn, stage.Paints, stage.SettingBtn, stage.ScreenDecoBtns})
    EXPECT_FALSE(o->activeSelf()) << o->name();
  for (SceneObject* o : {stage.HomeBtn, stage.ReplayBtn, stage.RateBtn})
    EXPECT_TRUE(o->activeSelf()) << o->name();
  EXPECT_EQ(s.played(s.sound().FrontSound[1]) + s.played(s.sound().FrontSound[2]), 1);
  s.t.seconds(2);
  EXPECT_FALSE(stage.DoneBtn->activeSelf());  // the frame check shows it only once
}

// A small scene with the fill bar switched on: a paint mask over a canvas whose pixels
// all have alpha 1, so that each stamp of the brush counts every pixel it covers.
TEST(LaptopScene7, TheFillBarCountsPaintedPixelsAndAFullBarEndsTheBrush) {
  Stage7 s(GC_SOURCE_DIR "/tests/fixtures/scenes", "LaptopScene7FillBar");
  LaptopScene7& stage = s.stage();
  ASSERT_TRUE(stage.brushComplete);
  EXPECT_FALSE(stage.FillinObject->activeSelf());
  EXPECT_EQ(LaptopScene7::PaintCounter.value, 0);
  SceneObject& brush = s.obj("PaintBrush");
  SceneObject& bar = s.obj("FillingBar");
  auto fill = [&] { return bar.get<Image>()->fillAmount(); };

  s.press(s.xy(brush.position()));
  EXPECT_EQ(brush.get<SpriteRenderer>()->sortingOrder, 50);
  s.dragTo({0.3f, 0}, 1);
  int counted = LaptopScene7::PaintCounter;
  EXPECT_GT(counted, 0);
  EXPECT_LT(counted, 500);
  EXPECT_FLOAT_EQ(fill(), counted / 500.0f);
  EXPECT_EQ(stage.totalTime, 500);
  s.release();
  EXPECT_EQ(brush.get<SpriteRenderer>()->sortingOrder, 10);
  EXPECT_EQ(brush.localPosition(), (Vec3{-0.5f, 0, 0}));
  EXPECT_NE(brush.get<LaptopScene7Drag>(), nullptr);

  s.press(s.xy(brush.position()));
  for (int i = 0; i < 60 && stage.brushComplete; ++i) s.dragTo({i % 2 ? 0.4f : -0.4f, 0.1f * (i % 3)});
  EXPECT_FALSE(stage.brushComplete);
  EXPECT_GE(fill(), 1);
  EXPECT_EQ(brush.get<LaptopScene7Drag>(), nullptr);
  EXPECT_EQ(brush.get<BoxCollider2D>(), nullptr);
  float full = fill();
  s.dragTo({0.2f, -0.1f}, 5);  // painting on no longer moves the bar
  EXPECT_EQ(fill(), full);
  s.release();
}

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/tween/tween.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

// Frames of a quarter second add up without rounding.
constexpr float kQuarter = 0.25f;

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Equal as angles, whatever multiple of 360 apart.
void expectAngle(float a, float b) {
  float d = std::fmod(std::fabs(a - b), 360.0f);
  EXPECT_LT(std::min(d, 360 - d), 1e-3f) << a << " vs " << b;
}

struct Tint : Component, Colored {
  Color c;
  Color color() const override { return c; }
  void setColor(Color v) override { c = v; }
};

}  // namespace

TEST(Tween, ElasticPeriodIsInSecondsOfTheTween) {
  // A 2 s OutElastic tween, amplitude 0.5, period 1 s (0.5 of its duration), from 3 to 7;
  // reference values from Penner's OutElastic with d = 2, p = 1.
  test::TestEngine t;
  float v = 3;
  tweens().value(nullptr, 3, 7, 2, [&](float x) { v = x; }).ease(Ease::OutElastic, 0.5f, 1.0f);
  const float expected[] = {7.707107f, 6.875000f, 7.022097f};
  for (float e : expected) {
    t.frames(2, kQuarter);
    EXPECT_NEAR(v, e, 1e-5f);
  }
  // InOutElastic keeps its classic default period, 0.45 of the duration, whatever the duration.
  float w = 0;
  tweens().value(nullptr, 0, 1, 2, [&](float x) { w = x; }).ease(Ease::InOutElastic);
  t.frames(2, kQuarter);
  EXPECT_NEAR(w, evaluateEase(Ease::InOutElastic, 0.25f), 1e-6f);
}

TEST(Tween, LoopsRestartAndYoyoWithCounts) {
  struct Case {
    int count;
    LoopType type;
    std::vector<float> xs;  // after each second, from 0.25 s on (0.25, 1.25, 2.25 ...)
    float final;            // the value once ended (endless: not checked)
  };
  const Case cases[] = {
      {1, LoopType::Restart, {0.25f}, 1},
      {2, LoopType::Restart, {0.25f, 0.25f}, 1},
      {2, LoopType::Yoyo, {0.25f, 0.75f}, 0},
      {3, LoopType::Yoyo, {0.25f, 0.75f, 0.25f}, 1},
      {-1, LoopType::Yoyo, {0.25f, 0.75f, 0.25f, 0.75f, 0.25f}, 0},
      {-1, LoopType::Restart, {0.25f, 0.25f, 0.25f, 0.25f, 0.25f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loops " << c.count
                                    << (c.type == LoopType::Yoyo ? " yoyo" : " restart"));
    test::TestEngine t;
    auto& o = t.scene().create("O");
    int done = 0;
    Tween tw = tweens().localMove(o, {1, 0, 0}, 1).loops(c.count, c.type).onComplete([&] { ++done; });
    t.frames(1, kQuarter);
    for (float x : c.xs) {
      EXPECT_NEAR(o.localPosition().x, x, 1e-5f);
      t.frames(4, kQuarter);
    }
    if (c.count == -1) {
      EXPECT_TRUE(tw.alive());
      t.seconds(100, kQuarter);
      EXPECT_EQ(done, 0);
    } else {
      EXPECT_FALSE(tw.alive());
      EXPECT_EQ(o.localPosition().x, c.final);
      EXPECT_EQ(done, 1);
      t.frames(8, kQuarter);
      EXPECT_EQ(done, 1);
    }
  }
}

TEST(Tween, StartValueIsTakenAfterTheDelay) {
  test::TestEngine t;
  auto& o = t.scene().create("O");
  auto& dot = t.scene().create("Dot");
  Tween tw = tweens().move(o, {10, 0, 0}, 1).delay(0.5f).loops(2, LoopType::Restart);
  tweens().move(dot, {6, 0, 0}, 2).speedBased().delay(0.5f);
  t.frames(1, kQuarter);
  o.setPosition({5, 0, 0});  // moved by something else while the tween waits
  dot.setPosition({2, 0, 0});
  t.frames(1, kQuarter);
  EXPECT_EQ(o.position().x, 5);  // the delay is over, no time has run yet
  t.frames(2, kQuarter);
  EXPECT_NEAR(o.position().x, 7.5f, 1e-5f);
  EXPECT_NEAR(dot.position().x, 3, 1e-5f);  // 4 units at 2 per second: 2 s, measured from 2
  // The second loop restarts from the value taken at the start, with no second delay.
  t.frames(3, kQuarter);
  EXPECT_NEAR(o.position().x, 6.25f, 1e-5f);
  t.frames(3, kQuarter);
  EXPECT_FALSE(tw.alive());
  EXPECT_EQ(o.position().x, 10);
  t.frames(2, kQuarter);
  EXPECT_EQ(dot.position().x, 6);
}

TEST(Tween, PauseResumeAndStopPerObject) {
  test::TestEngine t;
  auto& a = t.scene().create("A");
  auto& b = t.scene().create("B");
  bool completed = false;
  Tween ax = tweens().localMove(a, {4, 0, 0}, 1).onComplete([&] { completed = true; });
  tweens().scale(a, {3, 3, 3}, 1);
  tweens().localMove(b, {4, 0, 0}, 1);
  t.frames(1, kQuarter);
  tweens().pauseAll(a);
  EXPECT_TRUE(ax.paused());
  t.frames(2, kQuarter);
  EXPECT_NEAR(a.localPosition().x, 1, 1e-5f);
  EXPECT_NEAR(a.localScale().x, 1.5f, 1e-5f);
  EXPECT_NEAR(b.localPosition().x, 3, 1e-5f);
  tweens().resumeAll(a);
  t.frames(1, kQuarter);
  EXPECT_NEAR(a.localPosition().x, 2, 1e-5f);  // goes on from where it stood
  EXPECT_EQ(tweens().countOf(a), 2);
  nlohmann::json dump;
  tweens().dump(dump);
  EXPECT_EQ(dump["tweens"], 2);  // b's has ended

  tweens().stopAll(a);
  t.frames(4, kQuarter);
  EXPECT_NEAR(a.localPosition().x, 2, 1e-5f);  // left where it was
  EXPECT_NEAR(a.localScale().x, 2, 1e-5f);
  EXPECT_FALSE(ax.alive());
  EXPECT_FALSE(completed);
  EXPECT_EQ(b.localPosition().x, 4);
  EXPECT_EQ(tweens().running(), 0);

  // One tween through its handle; a stale handle does nothing, even once its slot is reused.
  Tween one = tweens().localMove(b, {0, 0, 0}, 1);
  one.pause();
  t.frames(2, kQuarter);
  EXPECT_EQ(b.localPosition().x, 4);
  one.resume();
  t.frames(2, kQuarter);
  one.stop();
  Tween other = tweens().localMove(b, {0, 8, 0}, 1);
  one.stop();
  one.pause();
  EXPECT_TRUE(other.alive());
  EXPECT_FALSE(other.paused());
  EXPECT_NEAR(b.localPosition().x, 2, 1e-5f);
}

TEST(Tween, TweensDieSilentlyWithTheirTarget) {
  test::TestEngine t;
  auto& parent = t.scene().create("Parent");
  auto& child = parent.addChild(std::make_unique<SceneObject>("Child"));
  auto& lamp = t.scene().create("Lamp");
  auto& tint = lamp.add<Tint>();
  int completions = 0;
  auto count = [&] { ++completions; };
  tweens().move(parent, {5, 0, 0}, 1).onComplete(count);
  tweens().rotate(child, {0, 0, 90}, 1).onComplete(count);
  Tween fade = tweens().color(lamp, {1, 1, 1, 0}, 1).onComplete(count);
  tweens().value(&lamp, 0, 1, 1, [&](float) { ++completions; }).delay(1);  // never gets to run
  t.frames(2, kQuarter);
  EXPECT_NEAR(tint.c.a, 0.5f, 1e-5f);
  lamp.removeComponent(tint);  // the colour tween ends with its component
  t.frames(1, kQuarter);
  EXPECT_FALSE(fade.alive());
  EXPECT_EQ(tweens().countOf(lamp), 1);
  parent.destroy();  // the child goes with it
  lamp.destroy();
  t.frames(8, kQuarter);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(tweens().running(), 0);

  // An object with nothing to colour: a warning and an ended handle.
  auto& bare = t.scene().create("Bare");
  EXPECT_FALSE(tweens().color(bare, {0, 0, 0, 0}, 1).alive());
}

TEST(Tween, CompletionActionSeesTheFinalValueAndMayStartTweensOrDestroy) {
  test::TestEngine t;
  auto& tool = t.scene().create("Tool");
  auto& part = t.scene().create("Part");
  auto& other = t.scene().create("Other");
  std::vector<Vec3> seen;
  bool partDone = false;
  tweens().move(tool, {1, 2, 0}, 0.7f).ease(Ease::OutBack).onComplete([&] {
    seen.push_back(tool.position());
    tweens().move(tool, {3, 2, 0}, 0.5f).onComplete([&] { seen.push_back(tool.position()); });
    tweens().scale(tool, {2, 2, 2}, 0.5f);  // a new slot, after the ones this pass has seen
    part.destroy();                         // its tween, later in this same pass, must end silently
    other.destroy();
  });
  tweens().move(part, {9, 9, 0}, 2).onComplete([&] { partDone = true; });
  tweens().move(other, {9, 9, 0}, 2).delay(0.1f);
  t.seconds(0.7, 1.0f / 60);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], (Vec3{1, 2, 0}));
  // The chained tween starts from where the first ended and first moves in the next frame.
  EXPECT_EQ(tool.position(), (Vec3{1, 2, 0}));
  EXPECT_EQ(tool.localScale(), (Vec3{1, 1, 1}));
  t.seconds(0.5, 1.0f / 60);
  t.frames(1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1], (Vec3{3, 2, 0}));
  EXPECT_FALSE(partDone);
  EXPECT_EQ(tweens().running(), 0);
}

TEST(Tween, RotationTakesTheShortestWayPerAxis) {
  struct Case {
    float from, to, halfway;
  };
  const Case cases[] = {
      {10, 350, 0}, {0, -5, -2.5f}, {170, -170, 180}, {350, 10, 0}, {0, 92, 46}, {0, 180, 90}, {90, 720, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    test::TestEngine t;
    auto& o = t.scene().create("O");
    o.setEulerAngles({0, 0, c.from});
    tweens().rotate(o, {0, 0, c.to}, 1);
    t.frames(2, kQuarter);
    expectAngle(o.eulerAngles().z, c.halfway);
    t.frames(2, kQuarter);
    expectAngle(o.eulerAngles().z, c.to);
  }
  // World rotation under a turned parent; local rotation on each axis on its own.
  test::TestEngine t;
  auto& parent = t.scene().create("Parent");
  parent.setLocalEulerAngles({0, 0, 90});
  auto& jaw = parent.addChild(std::make_unique<SceneObject>("Jaw"));
  tweens().rotate(jaw, {0, 0, 0}, 1);
  auto& knob = t.scene().create("Knob");
  knob.setLocalEulerAngles({350, 20, 0});
  tweens().localRotate(knob, {10, -20, 0}, 1);
  t.frames(2, kQuarter);
  expectAngle(jaw.eulerAngles().z, 45);
  expectNear(knob.localEulerAngles(), {360, 0, 0});
  t.frames(2, kQuarter);
  expectAngle(jaw.eulerAngles().z, 0);
  expectAngle(jaw.localEulerAngles().z, 270);
  EXPECT_EQ(knob.localEulerAngles(), (Vec3{10, -20, 0}));
}

TEST(Tween, JumpHopsAlongTheLineAndLandsOnTheTarget) {
  test::TestEngine t;
  auto& o = t.scene().create("Pliers");
  tweens().jump(o, {4, 1, 0}, 2, 2, 1);
  t.frames(1, kQuarter);
  expectNear(o.position(), {1, 2.25f, 0});  // top of the first hop
  t.frames(1, kQuarter);
  expectNear(o.position(), {2, 0.5f, 0});  // between the hops: on the line
  t.frames(1, kQuarter);
  expectNear(o.position(), {3, 2.75f, 0});
  t.frames(1, kQuarter);
  EXPECT_EQ(o.position(), (Vec3{4, 1, 0}));

  // Frames that do not divide the duration still land exactly.
  auto& p = t.scene().create("Other");
  p.setPosition({-1.3f, 0.7f, 0});
  float peak = 0;
  tweens().jump(p, {0.3f, 2.69f, 0}, 1.5f, 1, 0.5f).ease(Ease::OutSine).onComplete([&] {
    EXPECT_EQ(p.position(), (Vec3{0.3f, 2.69f, 0}));
  });
  for (int i = 0; i < 40; ++i) {
    t.frames(1, 1.0f / 60);
    float line = 0.7f + (p.position().x + 1.3f) / 1.6f * (2.69f - 0.7f);
    peak = std::max(peak, p.position().y - line);
  }
  EXPECT_NEAR(peak, 1.5f, 0.01f);
  EXPECT_EQ(p.position(), (Vec3{0.3f, 2.69f, 0}));
}

TEST(Tween, TimeScaleZeroFreezesGameTimeTweens) {
  test::TestEngine t;
  auto& o = t.scene().create("O");
  auto& menu = t.scene().create("Menu");
  auto& late = t.scene().create("Late");
  tweens().localMove(o, {4, 0, 0}, 1);
  tweens().localMove(menu, {4, 0, 0}, 1).unscaled();
  tweens().localMove(late, {4, 0, 0}, 1).delay(0.5f);
  t.frames(1, kQuarter);
  t.engine.time.timeScale = 0;
  t.frames(4, kQuarter);
  EXPECT_EQ(o.localPosition().x, 1);
  EXPECT_EQ(late.localPosition().x, 0);
  EXPECT_EQ(menu.localPosition().x, 4);
  t.engine.time.timeScale = 1;
  t.frames(1, kQuarter);
  EXPECT_NEAR(o.localPosition().x, 2, 1e-5f);
  EXPECT_EQ(late.localPosition().x, 0);  // its delay is just over
  t.frames(1, kQuarter);
  EXPECT_NEAR(late.localPosition().x, 1, 1e-5f);
}

TEST(Tween, ValueSetterMayStartTweensAndStopItsOwn) {
  test::TestEngine t;
  auto& o = t.scene().create("O");
  Tween self;
  int calls = 0;
  std::string label = "a capture long enough to live on the heap";
  self = tweens().value(&o, 0, 1, 1, [&, label](float) {
    ++calls;
    for (int i = 0; i < 100; ++i) tweens().localMove(o, {1, 0, 0}, 1);  // the pool grows
    self.stop();
    EXPECT_EQ(label.size(), 41u);  // its own captures are still there
  });
  t.frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(tweens().running(), 100);
}

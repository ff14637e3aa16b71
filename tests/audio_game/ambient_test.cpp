// Ambient effects: birds and clouds cross the sky at their height with a fresh delay each
// time; buttons wobble and pulse; all of it stands still while the game is paused.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stage/ambient.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {
constexpr float kDt = 1.0f / 60;
}

TEST(SkyCrossing, KeepsItsHeightAndWaitsAFreshDelayBeforeEachCrossing) {
  struct Case {
    const char* type;
    float minDelay, maxDelay;
  };
  for (Case c : {Case{"BirdsMovement", 0.2f, 1.5f}, Case{"CloudsMovement", 1.0f, 8.0f}}) {
    SCOPED_TRACE(c.type);
    test::TestEngine t;
    auto& sky = t.scene().create("Sky");
    sky.setLocalPosition({0.5f, 0, 0});  // a parent does not change the rule: world x and y
    auto& o = sky.addChild(std::make_unique<SceneObject>("Flyer"));
    o.setPosition({-15, 3.25f, 0});
    const TypeInfo* type = types().find(c.type);
    ASSERT_NE(type, nullptr);
    Component& effect = o.addComponent(type->create());
    auto field = [&](const char* name) { return type->field(name); };
    struct NoRefs : LoadContext {
      SceneObject* o;
      void resolveObject(const std::string&, std::function<void(SceneObject*)>) override {}
      SceneObject& self() override { return *o; }
    } ctx;
    ctx.o = &o;
    field("speed")->read(effect, 15.0f, ctx);  // 30 units: 2 s a crossing

    std::vector<float> delays;  // as drawn at the start of each crossing
    std::vector<int> waited;    // frames spent at the left edge before moving
    int still = 0;
    bool atEdge = true;
    t.frames(1);  // started
    delays.push_back(field("timeDelay")->write(effect).get<float>());
    for (int frame = 0; frame < int(60 / kDt); ++frame) {
      float before = o.position().x;
      t.frames(1);
      Vec3 p = o.position();
      ASSERT_NEAR(p.y, 3.25f, 1e-4f) << "frame " << frame;
      ASSERT_NEAR(p.z, 0, 1e-4f);
      ASSERT_GE(p.x, -15 - 1e-3f);
      ASSERT_LE(p.x, 15 + 1e-3f);
      if (p.x < before - 1) {  // back at the left edge: a new crossing begins
        delays.push_back(field("timeDelay")->write(effect).get<float>());
        atEdge = true;
        still = 0;
      } else if (atEdge && p.x == before) {
        ++still;
      } else if (atEdge) {
        waited.push_back(still);
        atEdge = false;
      }
    }
    ASSERT_GE(waited.size(), 4u);
    for (size_t i = 0; i < waited.size(); ++i) {
      EXPECT_GE(delays[i], c.minDelay);
      EXPECT_LE(delays[i], c.maxDelay);
      EXPECT_NEAR(waited[i] * kDt, delays[i], 2.5 * kDt) << "crossing " << i;
      if (i > 0) {
        EXPECT_NE(delays[i], delays[i - 1]) << "each crossing draws its own delay";
      }
    }
  }
}

TEST(ButtonEffects, WobbleAndPulseLoopThereAndBack) {
  test::TestEngine t;
  auto& wobbling = t.scene().create("PathBtn");
  wobbling.setLocalEulerAngles({0, 0, 40});
  wobbling.add<ButtnEffect>();
  auto& pulsing = t.scene().create("PlayBtn");
  pulsing.setLocalScale({2, 2, 2});
  pulsing.add<ScaleEffect>();
  t.frames(1);  // started; the first step of the tweens is taken in that frame
  auto angle = [&] { return std::remainder(wobbling.localEulerAngles().z, 360.0f); };
  struct Sample {
    double at;  // seconds since the start
    float angle, scale, depth;
  };
  // The wobble turns from 5 to -5 in 0.2 s and back; the pulse grows to 1.05 (its depth
  // to 0) in 1 s and shrinks back.
  double now = kDt;
  for (Sample s : {Sample{0.1, 0, -1, -1}, Sample{0.2, -5, -1, -1}, Sample{0.4, 5, -1, -1},
                   Sample{1.0, -5, 1.05f, 0}, Sample{2.0, 5, 1, 1}}) {
    t.seconds(s.at - now, kDt);
    now = s.at;
    EXPECT_NEAR(angle(), s.angle, 0.6f) << "at " << s.at;
    if (s.scale > 0) {
      EXPECT_NEAR(pulsing.localScale().x, s.scale, 1e-3f) << "at " << s.at;
      EXPECT_NEAR(pulsing.localScale().y, s.scale, 1e-3f) << "at " << s.at;
      EXPECT_NEAR(pulsing.localScale().z, s.depth, 1e-3f) << "at " << s.at;
    }
  }
  // The springy ease overshoots on the way out.
  float peak = 0;
  for (int i = 0; i < 60; ++i) {
    t.frames(1);
    peak = std::max(peak, pulsing.localScale().x);
  }
  EXPECT_GT(peak, 1.051f);
}

TEST(AmbientEffects, StandStillWhileTheGameIsPaused) {
  test::TestEngine t;
  auto& bird = t.scene().create("Bird");
  bird.setPosition({-15, 2, 0});
  bird.add<BirdsMovement>().speed = 6;
  auto& btn = t.scene().create("Btn");
  btn.add<ButtnEffect>();
  auto& play = t.scene().create("Play");
  play.add<ScaleEffect>();
  t.seconds(2.0);
  Vec3 where = bird.position();
  float angle = btn.localEulerAngles().z, scale = play.localScale().x;
  ASSERT_GT(where.x, -15) << "the bird is on its way";
  t.engine.time.timeScale = 0;
  t.seconds(1.0);
  EXPECT_EQ(bird.position().x, where.x);
  EXPECT_EQ(btn.localEulerAngles().z, angle);
  EXPECT_EQ(play.localScale().x, scale);
  t.engine.time.timeScale = 1;
  t.frames(2);
  EXPECT_GT(bird.position().x, where.x);
}

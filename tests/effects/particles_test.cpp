#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/effects/particles.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

constexpr float kDt = 0.1f;

// A system that waits for play(), with a lifetime of one second.
ParticleSystem& addSystem(test::TestEngine& t) {
  auto p = std::make_unique<ParticleSystem>();
  p->playOnAwake = false;
  p->lifetime = {1, 1};
  return static_cast<ParticleSystem&>(t.scene().create("Sparks").addComponent(std::move(p)));
}

std::vector<Vec3> positions(const ParticleSystem& p) {
  std::vector<Vec3> out;
  for (const Particle& q : p.live()) out.push_back(p.worldPosition(q));
  return out;
}

}  // namespace

TEST(Particles, StopEndsEmissionAndLiveParticlesFinish) {
  test::TestEngine t;
  auto& p = addSystem(t);
  p.loop = true;
  p.burst = 5;
  p.rate = 10;
  EXPECT_FALSE(p.isPlaying());
  p.play();
  EXPECT_EQ(p.aliveCount(), 5);  // the burst comes at once
  t.frames(5, kDt);
  EXPECT_EQ(p.aliveCount(), 10);  // and the rate adds 10 a second
  p.play();                       // playing already: nothing new
  EXPECT_EQ(p.aliveCount(), 10);

  p.stop();
  EXPECT_TRUE(p.isPlaying());
  EXPECT_FALSE(p.isEmitting());
  t.frames(4, kDt);
  EXPECT_EQ(p.aliveCount(), 10);  // no new ones, the old ones live on
  t.frames(8, kDt);
  EXPECT_EQ(p.aliveCount(), 0);
  EXPECT_FALSE(p.isPlaying());

  nlohmann::json entry;
  p.dumpPart(entry);
  EXPECT_EQ(entry["particles"], nlohmann::json({{"playing", false}, {"alive", 0}}));
}

TEST(Particles, CyclesBurstAgainOnlyWhenLooping) {
  for (bool loop : {false, true}) {
    test::TestEngine t;
    auto& p = addSystem(t);
    p.loop = loop;
    p.duration = 0.5f;
    p.burst = 3;
    p.lifetime = {2, 2};
    p.play();
    t.frames(6, kDt);  // 0.6 s: past the end of the first cycle
    EXPECT_EQ(p.aliveCount(), loop ? 6 : 3) << loop;
    EXPECT_EQ(p.isEmitting(), loop);
    EXPECT_TRUE(p.isPlaying());
  }
}

TEST(Particles, TheCapHoldsAndFreedPlacesAreUsedAgain) {
  test::TestEngine t;
  auto& p = addSystem(t);
  p.maxParticles = 8;
  p.burst = 20;
  p.rate = 100;
  p.loop = true;
  p.lifetime = {0.35f, 0.35f};
  p.play();
  EXPECT_EQ(p.aliveCount(), 8);
  t.frames(3, kDt);
  EXPECT_EQ(p.aliveCount(), 8);
  t.frames(1, kDt);  // the first ones die and the rate fills up again
  EXPECT_EQ(p.aliveCount(), 8);
  for (const Particle& q : p.live()) EXPECT_LT(q.age, 0.35f);
}

TEST(Particles, StandStillAtTimeScaleZero) {
  test::TestEngine t;
  auto& p = addSystem(t);
  p.burst = 4;
  p.rate = 20;
  p.speed = {1, 3};
  p.play();
  t.frames(2, kDt);
  std::vector<Vec3> before = positions(p);
  int alive = p.aliveCount();
  t.engine.time.timeScale = 0;
  t.frames(30, kDt);
  EXPECT_EQ(positions(p), before);
  EXPECT_EQ(p.aliveCount(), alive);
  t.engine.time.timeScale = 1;
  t.frames(1, kDt);
  EXPECT_NE(positions(p)[0], before[0]);
}

TEST(Particles, MotionInLocalAndWorldSpace) {
  for (SimulationSpace space : {SimulationSpace::Local, SimulationSpace::World}) {
    test::TestEngine t;
    auto& p = addSystem(t);
    p.space = space;
    p.burst = 1;
    p.speed = {2, 2};
    p.direction = {0, 1};
    p.coneAngle = 0;
    p.gravity = {0, -10};
    p.startSize = {0.5f, 0.5f};
    p.sizeOverLife = {1, 0};
    p.startColor = {1, 1, 1, 1};
    p.endColor = {1, 1, 1, 0};
    SceneObject& o = p.object();
    o.setLocalPosition({3, 0, 0});
    o.setLocalEulerAngles({0, 0, -90});  // "up" now points to +x
    p.play();
    t.frames(5, kDt);
    const Particle& q = p.live()[0];
    // Both leave towards +x at 2 units a second. Gravity pulls along y of the simulation
    // space: down in the world, or the turned object's "down", which is -x.
    Vec3 moved = space == SimulationSpace::World ? Vec3{1, -1.5f, 0} : Vec3{-0.5f, 0, 0};
    Vec3 at = p.worldPosition(q);
    EXPECT_NEAR(at.x, 3 + moved.x, 1e-4f);
    EXPECT_NEAR(at.y, moved.y, 1e-4f);
    EXPECT_NEAR(q.size, 0.25f, 1e-5f);
    EXPECT_NEAR(q.color.a, 0.5f, 1e-5f);

    // Moving the emitter takes local particles along and leaves world ones.
    o.setLocalPosition({0, 0, 0});
    EXPECT_NEAR(p.worldPosition(q).x, space == SimulationSpace::World ? at.x : at.x - 3, 1e-4f);
  }
}

TEST(Particles, PlayOnAwakeAndDisableClears) {
  test::TestEngine t;
  auto& o = t.scene().create("Mist");
  o.setActive(false);
  auto& p = o.add<ParticleSystem>();
  p.burst = 6;
  p.loop = true;
  EXPECT_EQ(t.engine.service<ParticleSystems>().all().size(), 0u);
  o.setActive(true);
  EXPECT_EQ(p.aliveCount(), 6);
  EXPECT_EQ(t.engine.service<ParticleSystems>().all().size(), 1u);
  o.setActive(false);
  EXPECT_FALSE(p.isPlaying());
  p.play();  // an inactive system does not play
  EXPECT_FALSE(p.isPlaying());
}

TEST(Particles, SceneFieldsAreChecked) {
  test::TestEngine t;
  const TypeInfo* info = types().find("ParticleSystem");
  ASSERT_NE(info, nullptr);
  struct Case {
    const char* field;
    nlohmann::json value;
    const char* error;
  } cases[] = {
      {"lifetime", {2, 1}, "lifetime: the first number (least) is above the second (most)"},
      {"startSize", {-1, 1}, "startSize: must not be negative"},
      {"duration", 0, "duration: must be above 0 seconds"},
      {"maxParticles", -4, "maxParticles, burst and rate must not be negative"},
  };
  for (const Case& c : cases) {
    ParticleSystem p;
    struct : LoadContext {
      void resolveObject(const std::string&, std::function<void(SceneObject*)>) override {}
      SceneObject& self() override { std::abort(); }
    } ctx;
    info->field(c.field)->read(p, c.value, ctx);
    try {
      info->validate(p);
      ADD_FAILURE() << c.field << " passed";
    } catch (const FieldError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  ParticleSystem p;
  EXPECT_NO_THROW(info->validate(p));
}

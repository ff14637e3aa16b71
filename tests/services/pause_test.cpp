#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sequence/sequence.h"
#include "platform/services/ads.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

// Writes down which phases the services are given.
struct PhaseProbe : Service {
  std::vector<Phase> phases;
  void onPhase(Phase p) override { phases.push_back(p); }
};

struct Busy : Behaviour {
  int starts = 0, updates = 0, resumes = 0;
  void onStart() override { ++starts; }
  void onUpdate() override { ++updates; }
  Sequence everyFrame() {
    for (;;) {
      co_await nextFrame();
      ++resumes;
    }
  }
};

}  // namespace

TEST(Pause, FramesOnlyTakeInputAndDrawAndNoTimePasses) {
  test::TestEngine t;
  auto& probe = t.engine.addService<PhaseProbe>();
  t.engine.setSceneFactory([](std::string_view n) { return std::make_unique<Scene>(std::string(n)); });
  Busy& running = t.scene().create("Running").add<Busy>();
  startSequence(running, running.everyFrame());
  t.frames(2, 0.1f);
  int updates = running.updates, resumes = running.resumes;
  double time = t.engine.time.time, unscaled = t.engine.time.unscaledTime;
  int64_t frames = t.engine.time.frameCount;

  t.engine.setPaused(PauseReason::Advertisement, true);
  probe.phases.clear();
  Busy& added = t.scene().create("Added").add<Busy>();
  SceneObject& doomed = t.scene().create("Doomed");
  doomed.destroy();
  t.engine.loadScene("Elsewhere");
  t.frames(5, 0.25f);

  EXPECT_EQ(probe.phases.size(), 10u);
  for (size_t i = 0; i < probe.phases.size(); ++i)
    EXPECT_EQ(probe.phases[i], i % 2 ? Phase::Draw : Phase::Input);
  EXPECT_EQ(running.updates, updates);
  EXPECT_EQ(running.resumes, resumes);
  EXPECT_EQ(added.starts, 0);
  EXPECT_EQ(t.engine.activeSceneName(), "Test");
  EXPECT_EQ(t.engine.time.time, time);
  EXPECT_EQ(t.engine.time.unscaledTime, unscaled);
  EXPECT_EQ(t.engine.time.deltaTime, 0);
  EXPECT_EQ(t.engine.frameDuration(), 0.25f);  // services that count real time still can
  EXPECT_EQ(t.engine.time.frameCount, frames + 5);

  // Everything asked for meanwhile happens in the first frame after.
  t.engine.setPaused(PauseReason::Advertisement, false);
  t.frames(1, 0.1f);
  EXPECT_EQ(t.engine.activeSceneName(), "Elsewhere");
  EXPECT_NEAR(t.engine.time.time, time + 0.1, 1e-6);
}

// Objects whose destruction was asked for can also go with their parent, or with their
// scene when a load comes first (as after a paused frame): each goes once.
TEST(Removal, ObjectAskedToGoThatGoesFirstWithItsParentOrScene) {
  test::TestEngine t;
  t.engine.setSceneFactory([](std::string_view n) { return std::make_unique<Scene>(std::string(n)); });
  SceneObject& parent = t.scene().create("Parent");
  SceneObject& child = parent.addChild(std::make_unique<SceneObject>("Child"));
  parent.destroy();
  child.destroy();
  t.frames(1);
  EXPECT_TRUE(t.scene().roots().empty());

  t.scene().create("Doomed").destroy();
  t.engine.loadScene("Next");
  t.frames(1);
  EXPECT_EQ(t.engine.activeSceneName(), "Next");
}

// Each reason is lifted on its own: a full-screen card closing while the window is in the
// background leaves the game paused until the window is back, and the other way round.
TEST(Pause, EachReasonHoldsTheGameUntilItIsLifted) {
  test::TestEngine t;
  auto& busy = t.scene().create("Running").add<Busy>();
  t.frames(1);
  ads().initialise();
  struct Case {
    const char* what;
    bool awayFirst;  // the window goes away before the card shows, else after
    bool backFirst;  // the window comes back before the card closes, else after
  };
  const Case cases[] = {
      {"away, card, card closes, back", true, false},
      {"card, away, card closes, back", false, false},
      {"card, away, back, card closes", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.awayFirst) t.engine.setPaused(PauseReason::Away, true);
    ads().loadInterstitial();
    ads().showInterstitial();
    if (!c.awayFirst) t.engine.setPaused(PauseReason::Away, true);
    int updates = busy.updates;
    if (c.backFirst) {
      t.engine.setPaused(PauseReason::Away, false);
      t.frames(1);
      EXPECT_TRUE(t.engine.paused()) << "the card is still up";
    }
    while (ads().cardVisible()) t.frames(1, 0.1f);  // closes by itself after two seconds
    t.frames(2);
    EXPECT_EQ(t.engine.paused(), !c.backFirst);
    EXPECT_EQ(busy.updates, c.backFirst ? updates + 2 : updates);
    t.engine.setPaused(PauseReason::Away, false);
    t.frames(1);
    EXPECT_FALSE(t.engine.paused());
  }
}

/*
 * Drives the ad service frame by frame and checks what it records, what it shows and when it
 * pauses the game. Each test builds its own engine, calls initialise, then loads and shows, since
 * a load before initialise gives no card. A shown card holds the engine paused until it closes, by
 * itself after a time when headless or by a tap in the tap engine. Frame counts times frame length
 * therefore stand for seconds the card has been up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/input/input.h"
#include "platform/services/ads.h"
#include "platform/services/settings.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

struct Counter : Behaviour {
  int updates = 0;
  void onUpdate() override { ++updates; }
};


// Runs frames until the card is down, at most limit seconds; returns the seconds run.
double secondsUntilCardCloses(test::TestEngine& t, double limit, float dt = 1.0f / 60) {
  // Returns 0 when no card is up. The limit ends the loop if the card never closes, so callers
  // still check the card or the returned time.
  double s = 0;
  while (ads().cardVisible() && s < limit) {
    t.frames(1, dt);
    s += dt;
  }
  return s;
}

// An engine whose card waits for a tap (not headless), with no window or other service.
struct TapEngine {
  // Members are built in the order written: the engine must come first, because both services are
  // added to it, and the references stay valid as long as it lives.
  Engine engine;
  Input& input = engine.addService<Input>();
  Ads& ads = engine.addService<Ads>(engine, AdsOptions{AdsProvider::House, false});
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step(0.1f);
  }
  // Press and release are each followed by a frame of their own, so the service can see both
  // states. A tap therefore takes 0.2 s of card time.
  void tap() {
    input.feedPointer({100, 100}, true);
    frames(1);
    input.feedPointer({100, 100}, false);
    frames(1);
  }
};

}  // namespace

TEST(Ads, RecordsEveryCallInOrderAndReadsTheStoredConsent) {
  test::TestEngine t;
  nlohmann::json dump;
  ads().dump(dump);
  EXPECT_EQ(dump["ads"]["provider"], "house");
  EXPECT_EQ(dump["ads"]["initialised"], false);
  EXPECT_TRUE(dump["ads"]["consent"].is_null());

  ads().showBanner();  // nothing shows before initialise
  EXPECT_FALSE(ads().bannerVisible());
  // A stored 0 is an answer, unlike the null dumped above, where nothing was stored.
  settings().setInt("ConsentSet", 0);
  ads().initialise();
  EXPECT_TRUE(ads().isInitialised());
  // The banner asked for before initialise was remembered and appears now, without a second call.
  EXPECT_TRUE(ads().bannerVisible());
  ads().hideBanner();
  EXPECT_FALSE(ads().bannerVisible());
  settings().setInt("ConsentSet", 1);
  ads().loadInterstitial();  // consent is read again for each request
  ads().showBanner();
  ads().initialise();

  // The same json object is filled again, so the old entries must be replaced. The first
  // showBanner is in the list although it showed nothing at the time.
  ads().dump(dump);
  EXPECT_EQ(dump["ads"], (nlohmann::json{{"initialised", true},
                                         {"provider", "house"},
                                         {"calls",
                                          {"showBanner", "initialise", "hideBanner", "loadInterstitial",
                                           "showBanner", "initialise"}},
                                         {"consent", 1},
                                         {"bannerVisible", true},
                                         {"cardVisible", false}}));
}

TEST(Ads, CardShowsOnlyWhenLoadedAndShowingUsesItUp) {
  test::TestEngine t;
  ads().loadInterstitial();  // before initialise: nothing is loaded
  ads().initialise();
  ads().showInterstitial();
  EXPECT_FALSE(ads().cardVisible());
  ads().loadInterstitial();
  ads().loadInterstitial();  // loading twice still gives one card
  ads().showInterstitial();
  EXPECT_TRUE(ads().cardVisible());
  secondsUntilCardCloses(t, 5);
  // The one card was used up above, so this call must neither show a card nor pause the engine.
  ads().showInterstitial();
  EXPECT_FALSE(ads().cardVisible());
  EXPECT_FALSE(t.engine.paused());
}

TEST(Ads, CardPausesTheGameUnderIt) {
  test::TestEngine t;
  Counter& c = t.scene().create("Stage").add<Counter>();
  t.frames(1);
  ads().initialise();
  ads().loadInterstitial();
  ads().showInterstitial();  // between frames here; from a behaviour it is the same
  double gameTime = t.engine.time.time;
  t.frames(60);
  EXPECT_TRUE(ads().cardVisible());
  // The single update comes from the frame run before the card was shown.
  EXPECT_EQ(c.updates, 1);
  EXPECT_EQ(t.engine.time.time, gameTime);
  secondsUntilCardCloses(t, 5);
  t.frames(3);
  // One update from before plus the three frames just run gives 4, so the frame that closed the
  // card did not update the game either.
  EXPECT_EQ(c.updates, 4);
  EXPECT_GT(t.engine.time.time, gameTime);
}

TEST(Ads, HeadlessCardClosesItselfAfterTwoSeconds) {
  test::TestEngine t;
  ads().initialise();
  ads().loadInterstitial();
  ads().showInterstitial();
  double s = secondsUntilCardCloses(t, 10, 0.1f);
  // Time moves in steps of 0.1 s, so the close can be seen up to one step late. The tolerance
  // covers that step and some rounding.
  EXPECT_NEAR(s, Ads::kHeadlessClose, 0.15);
}

TEST(Ads, CardClosesOnATapOnlyAfterOneSecond) {
  TapEngine e;
  e.ads.initialise();
  e.ads.loadInterstitial();
  e.ads.showInterstitial();
  e.frames(5);
  e.tap();  // released 0.7 s after it showed: too early
  EXPECT_TRUE(e.ads.cardVisible());
  e.frames(50);  // no tap, no close, however long
  EXPECT_TRUE(e.ads.cardVisible());
  EXPECT_TRUE(e.engine.paused());
  e.tap();
  EXPECT_FALSE(e.ads.cardVisible());
  EXPECT_FALSE(e.engine.paused());
  // A press held from before the second passed counts when released after it.
  e.ads.loadInterstitial();
  e.ads.showInterstitial();
  e.frames(1);
  e.input.feedPointer({1, 1}, true);
  // On release the card has been up for 1 + 12 + 1 frames, or 1.4 s, although the press began in
  // its second frame.
  e.frames(12);
  EXPECT_TRUE(e.ads.cardVisible());
  e.input.feedPointer({1, 1}, false);
  e.frames(1);
  EXPECT_FALSE(e.ads.cardVisible());
}

TEST(Ads, ProviderNoneRecordsCallsAndShowsNothing) {
  EngineOptions o = test::TestEngine::defaults();
  // The provider is chosen while the engine is built, so the option is set before that.
  o.ads = "none";
  test::TestEngine t(o);
  ads().initialise();
  ads().showBanner();
  ads().loadInterstitial();
  ads().showInterstitial();
  EXPECT_TRUE(ads().isInitialised());
  EXPECT_FALSE(ads().bannerVisible());
  EXPECT_FALSE(ads().cardVisible());
  EXPECT_FALSE(t.engine.paused());
  nlohmann::json dump;
  ads().dump(dump);
  EXPECT_EQ(dump["ads"]["provider"], "none");
  EXPECT_EQ(dump["ads"]["calls"],
            (nlohmann::json{"initialise", "showBanner", "loadInterstitial", "showInterstitial"}));
}

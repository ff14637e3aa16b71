// Advertising: the banner strip and the full-screen card, behind the calls the game makes.
//
//   ads().initialise();          // once consent was asked; brings up the banner
//   ads().showBanner();  ads().hideBanner();
//   ads().loadInterstitial();    // get a full-screen card ready ...
//   ads().showInterstitial();    // ... and show it (nothing happens when none is ready)
//   if (!ads().isInitialised()) ...
//
// Calls never block and never fail visibly; each is recorded in order for the dump
// ("ads": initialised, calls, provider, consent, bannerVisible, cardVisible).
//
// Providers:
//   house  (default) advertises the game's own other repair path. Nothing shows before
//          initialise(). The card shows only if one was loaded, and showing uses it up.
//          While it is up the game under it is paused (for PauseReason::Advertisement), as an app sent
//          to the background would be. It closes on a tap (pointer released), but only
//          once it has been up for one second of real time; headless runs close it by
//          themselves after two seconds. Like any provider it reads the stored consent
//          ("ConsentSet") when it initialises and when it loads or shows something.
//   none   records the calls and shows nothing; initialise() still marks it initialised,
//          so the game's flow is the same.
// The renderer draws the banner and the card from bannerVisible() and cardVisible().
// Left out: networked providers, rewarded advertisements, frequency caps.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"

namespace gc {

enum class AdsProvider { House, None };

// "house" or "none"; nullopt for any other name.
std::optional<AdsProvider> adsProviderNamed(std::string_view name);

struct AdsOptions {
  AdsProvider provider = AdsProvider::House;
  bool headless = true;  // the card closes by itself
};

class Ads : public Service {
 public:
  Ads(Engine& engine, AdsOptions options) : engine_(engine), options_(options) {}

  void initialise();
  bool isInitialised() const { return initialised_; }
  void showBanner();
  void hideBanner();
  void loadInterstitial();
  void showInterstitial();

  bool bannerVisible() const {
    return initialised_ && bannerWanted_ && options_.provider == AdsProvider::House;
  }
  bool cardVisible() const { return cardVisible_; }
  bool cardLoaded() const { return cardLoaded_; }
  // Every call, in order, by its name ("initialise", "showBanner" ...).
  const std::vector<const char*>& calls() const { return calls_; }

  void onPhase(Phase phase) override;
  void dump(nlohmann::json& root) const override;

  static constexpr float kTapAfter = 1;       // seconds the card stays before a tap closes it
  static constexpr float kHeadlessClose = 2;  // seconds after which a headless run closes it

 private:
  bool house() const { return options_.provider == AdsProvider::House; }
  void readConsent();
  void closeCard();

  Engine& engine_;
  AdsOptions options_;
  std::vector<const char*> calls_;
  bool initialised_ = false;
  bool bannerWanted_ = false;
  bool cardLoaded_ = false;
  bool cardVisible_ = false;
  double cardUpFor_ = 0;  // real seconds
  std::optional<int> consent_;
};

inline Ads& ads() {
  return Engine::current().service<Ads>();
}

}  // namespace gc

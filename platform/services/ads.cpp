/*
 * Turns the game's advertising calls into a few flags that the banner and card queries report, and
 * pauses the engine while a card is up. Loading sets cardLoaded_, showing trades it for
 * cardVisible_, and the Input phase then counts real time until closeCard() lifts the pause. A
 * request is recorded before the provider is checked, so the dump also lists calls that changed
 * nothing.
 */
#include "platform/services/ads.h"

#include <nlohmann/json.hpp>

#include "platform/input/input.h"
#include "platform/services/settings.h"

namespace gc {

std::optional<AdsProvider> adsProviderNamed(std::string_view name) {
  if (name == "house") return AdsProvider::House;
  if (name == "none") return AdsProvider::None;
  return std::nullopt;
}

void Ads::readConsent() {
  // Without a Settings service consent_ keeps its last value, at first nullopt. With one, a key
  // never stored reads 0, so the dump shows 0 and not null.
  if (auto* s = engine_.findService<Settings>()) consent_ = s->getInt("ConsentSet");
}

void Ads::initialise() {
  calls_.push_back("initialise");
  // Only the first call raises the banner; repeating it leaves a banner taken down by hideBanner()
  // hidden.
  if (!initialised_ && house()) {
    readConsent();
    bannerWanted_ = true;
  }
  initialised_ = true;
}

void Ads::showBanner() {
  calls_.push_back("showBanner");
  if (!house()) return;
  if (initialised_) readConsent();
  bannerWanted_ = true;
}

void Ads::hideBanner() {
  calls_.push_back("hideBanner");
  bannerWanted_ = false;
}

void Ads::loadInterstitial() {
  calls_.push_back("loadInterstitial");
  if (!house() || !initialised_) return;
  readConsent();
  cardLoaded_ = true;
}

void Ads::showInterstitial() {
  calls_.push_back("showInterstitial");
  // A card loaded while another is up stays loaded for a later show.
  if (!house() || !cardLoaded_ || cardVisible_) return;
  readConsent();
  cardLoaded_ = false;
  cardVisible_ = true;
  cardUpFor_ = 0;
  engine_.setPaused(PauseReason::Advertisement, true);
}

void Ads::closeCard() {
  cardVisible_ = false;
  engine_.setPaused(PauseReason::Advertisement, false);
}

void Ads::onPhase(Phase phase) {
  if (phase != Phase::Input || !cardVisible_) return;
  // Game time stands still under the card, so it keeps its own clock of real time.
  cardUpFor_ += engine_.frameDuration();
  bool tapped = cardUpFor_ >= kTapAfter && input().pointerReleased();
  if (tapped || (options_.headless && cardUpFor_ >= kHeadlessClose)) closeCard();
}

void Ads::dump(nlohmann::json& root) const {
  nlohmann::json& out = root["ads"] = nlohmann::json::object();
  out["initialised"] = initialised_;
  out["provider"] = house() ? "house" : "none";
  nlohmann::json& calls = out["calls"] = nlohmann::json::array();
  for (const char* c : calls_) calls.push_back(c);
  out["consent"] = consent_ ? nlohmann::json(*consent_) : nlohmann::json();
  out["bannerVisible"] = bannerVisible();
  out["cardVisible"] = cardVisible_;
}

}  // namespace gc

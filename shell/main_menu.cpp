#include "shell/main_menu.h"

#include <string>

#include "audio/sound_manager.h"
#include "platform/assets/resources.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/input/input.h"
#include "platform/services/ads.h"
#include "platform/services/device.h"
#include "platform/services/settings.h"

namespace gc {

namespace {

void click() {
  sounds().PlayEffect(sounds().buttonClick);
}

// A parent's answer to the consent question: 1 (yes) or 0 (no). Anything else stored there
// is no answer, and the question is asked again.
bool consentAnswered() {
  if (!settings().has("ConsentSet")) return false;
  int consent = settings().getInt("ConsentSet");
  return consent == 0 || consent == 1;
}

// The banner when the service is up, else bring it up (which shows the banner).
void bannerOrInitialise() {
  if (ads().isInitialised())
    ads().showBanner();
  else
    ads().initialise();
}

}  // namespace

void MainMenu::onStart() {
  input().multiTouchEnabled = false;
  PrivacyBox->setActive(false);
  sounds().PlayLoop(sounds().BGSound);
  // The advertising service waits until the notice is confirmed and the question answered.
  if (settings().getInt("Privacy") != 0 && consentAnswered()) {
    PrivacyBox->setActive(false);
    ExitIsOk = true;
    bannerOrInitialise();
  } else {
    PrivacyBox->setActive(true);
    ExitIsOk = false;
  }
}

void MainMenu::PlayBtn() {
  sounds().PlayEffect(sounds().ClickSound);
  playPressed_ = true;
  goToSelection();
}

// In the browser the selection screen's art comes just after the menu's first frame: a
// press before it is in waits the moment it takes, then goes on.
void MainMenu::goToSelection() {
  if (!resources().arrival("SelectionScene").ready) return;
  playPressed_ = false;
  Engine::current().loadScene("SelectionScene");
}

void MainMenu::onUpdate() {
  if (playPressed_) goToSelection();
}

void MainMenu::RateBtn() {
  click();
  device().openLink("market://details?id=" + std::string(appId()));
}

void MainMenu::VisitSite() {
  click();
  device().openLink(siteUrl());
}

void MainMenu::PrivacyBtn() {
  click();
  ExitIsOk = false;
  PrivacyBox->setActive(true);
}

// Only closes the box. PrivacyOkay() is what stores the confirmation, so without it the box is
// back the next time onStart() runs.
void MainMenu::OKBtn() {
  click();
  ExitIsOk = true;
  PrivacyBox->setActive(false);
}

void MainMenu::HomeBtn() {
  click();
}

void MainMenu::replayBtn() {
  click();
}

void ConcentAndPolicy::Accept() {
  // Stored before initialise(), so the answer is already in the settings when the advertising
  // service starts.
  settings().setInt("ConsentSet", 1);
  consentPanel->setActive(false);
  if (!ads().isInitialised()) ads().initialise();
}

void ConcentAndPolicy::Decline() {
  settings().setInt("ConsentSet", 0);
  consentPanel->setActive(false);
  // Both answers bring the service up; they differ only in the stored value.
  if (!ads().isInitialised()) ads().initialise();
}

void ConcentAndPolicy::ShowPrivacy() {
  MainMenu::ExitIsOk = false;
  // Hidden while the notice is up; PrivacyOkay() brings the banner back.
  ads().hideBanner();
  privacyPanel->setActive(true);
}

void ConcentAndPolicy::PrivacyOkay() {
  settings().setInt("Privacy", 1);
  if (consentAnswered()) bannerOrInitialise();
  privacyPanel->setActive(false);
  MainMenu::ExitIsOk = true;
}

void registerMainMenuTypes(TypeRegistry& r) {
  r.add<MainMenu>("MainMenu")
      .field("PrivacyBox", &MainMenu::PrivacyBox)
      .required()
      .op("PlayBtn", &MainMenu::PlayBtn)
      .op("RateBtn", &MainMenu::RateBtn)
      .op("VisitSite", &MainMenu::VisitSite)
      .op("PrivacyBtn", &MainMenu::PrivacyBtn)
      .op("OKBtn", &MainMenu::OKBtn)
      .op("HomeBtn", &MainMenu::HomeBtn)
      .op("replayBtn", &MainMenu::replayBtn);
  r.add<ConcentAndPolicy>("ConcentAndPolicy")
      .field("consentPanel", &ConcentAndPolicy::consentPanel)
      .required()
      .field("privacyPanel", &ConcentAndPolicy::privacyPanel)
      .required()
      .op("Accept", &ConcentAndPolicy::Accept)
      .op("Decline", &ConcentAndPolicy::Decline)
      .op("ShowPrivacy", &ConcentAndPolicy::ShowPrivacy)
      .op("PrivacyOkay", &ConcentAndPolicy::PrivacyOkay);
}

}  // namespace gc

/*
 * Opens and closes the exit prompt by switching scene objects on and off. The prompt's own active
 * flag is the open state: onStart() clears it, onUpdate() sets it when the back key is held, and
 * NoButton() clears it again. Opening and No also switch the backdrop and, the opposite way, the
 * menu buttons.
 */
#include "shell/exit_popup.h"

#include "audio/sound_manager.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/input/input.h"
#include "shell/main_menu.h"

namespace gc {

void ExitPopUp::onStart() {
  ExitPopBg->setActive(false);
  blackTexture->setActive(false);
}

void ExitPopUp::onUpdate() {
  // activeInHierarchy also notices a masking image hidden by a parent, which the image's own flag
  // would not show.
  if (!MainMenu::ExitIsOk || !input().backHeld() || ExitPopBg->activeSelf() ||
      maskingImage->activeInHierarchy())
    return;
  gameLog("Exit Button Pressed");
  ExitPopBg->setActive(true);
  blackTexture->setActive(true);
  showMenuButtons(false);
}

void ExitPopUp::click() {
  // On the sound manager's effect channel, so it follows the effects switch.
  sounds().PlayEffect(buttonClickSound);
}

void ExitPopUp::YesButton() {
  click();
  Engine::current().quit();
}

void ExitPopUp::NoButton() {
  click();
  MainMenu::ExitIsOk = true;
  ExitPopBg->setActive(false);
  blackTexture->setActive(false);
  showMenuButtons(true);
}

void ExitPopUp::showMenuButtons(bool on) {
  // These three are optional in the scene data and may be null, unlike the fields marked required.
  for (SceneObject* o : {playOfMainPage, rateOfMainPage, PrivacyOfMainPage})
    if (o) o->setActive(on);
}

void registerExitPopUpTypes(TypeRegistry& r) {
  r.add<ExitPopUp>("ExitPopUp")
      .field("ExitPopBg", &ExitPopUp::ExitPopBg)
      .required()
      .field("playOfMainPage", &ExitPopUp::playOfMainPage)
      .field("rateOfMainPage", &ExitPopUp::rateOfMainPage)
      .field("blackTexture", &ExitPopUp::blackTexture)
      .required()
      .field("PrivacyOfMainPage", &ExitPopUp::PrivacyOfMainPage)
      .field("PrivacyPanel", &ExitPopUp::PrivacyPanel)
      .field("SettingPanal", &ExitPopUp::SettingPanal)
      .field("maskingImage", &ExitPopUp::maskingImage)
      .required()
      .field("buttonClickSound", &ExitPopUp::buttonClickSound)
      .op("YesButton", &ExitPopUp::YesButton)
      .op("NoButton", &ExitPopUp::NoButton);
}

}  // namespace gc

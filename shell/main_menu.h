// The main menu "MainMenu", and its privacy notice and advertising consent.
//
// MainMenu starts the music, brings up the privacy box until a parent has confirmed the
// notice once ("Privacy" = 1 in the stored settings) and answered the consent question
// ("ConsentSet" 0 or 1), and then shows the advertising banner (or asks the advertising
// service to initialise). Until both are stored the advertising service is not brought
// up. Its buttons: Play (straight to the selection scene, once its data is in: in the
// browser it comes just after the menu's first frame), Rate (the game's store page), the
// maker's site, and the privacy
// notice again.
//
// ConcentAndPolicy answers the privacy box's buttons: Accept and Decline store the
// advertising consent ("ConsentSet" 1 or 0) and hide the consent panel; PrivacyOkay
// confirms the notice for good. The scene binds the box's Accept button to Accept,
// PrivacyOkay and MainMenu.OKBtn, so that on the first run one tap answers the question
// and closes the box.
//
// Consent is asked, never assumed: nothing is stored until a parent taps Accept or Decline,
// and a stored value other than 0 or 1 is no answer, so the question comes again. A
// stored answer is kept, so a Decline survives later visits and runs.
//
// ExitIsOk tells the exit prompt (exit_popup.h) whether the back key may open it; it is
// false while the privacy box is up.
#pragma once

#include "platform/core/component.h"
#include "platform/core/statics.h"

namespace gc {

class SceneObject;
class TypeRegistry;

class MainMenu : public Behaviour {
 public:
  static inline ClassValue<bool> ExitIsOk{"MainMenu.ExitIsOk", false};

  SceneObject* PrivacyBox = nullptr;

  void onStart() override;
  void onUpdate() override;
  void PlayBtn();
  void RateBtn();
  void VisitSite();
  void PrivacyBtn();
  void OKBtn();
  void HomeBtn();
  void replayBtn();

 private:
  void goToSelection();
  bool playPressed_ = false;
};

class ConcentAndPolicy : public Behaviour {
 public:
  SceneObject* consentPanel = nullptr;
  SceneObject* privacyPanel = nullptr;

  void Accept();
  void Decline();
  void ShowPrivacy();
  void PrivacyOkay();
};

void registerMainMenuTypes(TypeRegistry& registry);

}  // namespace gc

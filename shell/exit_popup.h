// ExitPopUp: the exit prompt that the device's back key opens (Escape on a desktop).
//
// Every frame it tests the back key: when MainMenu::ExitIsOk is true, the key is held,
// the prompt is not already up and the settings panel is closed (its masking image is
// not shown), it logs "Exit Button Pressed", shows the prompt and its dark backdrop, and
// hides the menu buttons it was given. Holding the key therefore opens it once. Yes quits
// the game; No closes the prompt and brings the menu buttons back.
//
// Its click (`buttonClickSound`) plays on the sound manager's effect channel, so the
// effects switch silences it like every other effect.
//
// Scene data: the prompt (`ExitPopBg`), the backdrop (`blackTexture`), the settings
// panel's `maskingImage`, the clip of the prompt's click, and optionally
// the menu's Play, Rate and privacy buttons. `PrivacyPanel` and `SettingPanal` are kept
// for the scene data's sake and not used.
#pragma once

#include "platform/core/component.h"

namespace gc {

class SceneObject;
struct AudioClip;
class TypeRegistry;

class ExitPopUp : public Behaviour {
 public:
  SceneObject* ExitPopBg = nullptr;
  SceneObject* playOfMainPage = nullptr;
  SceneObject* rateOfMainPage = nullptr;
  SceneObject* blackTexture = nullptr;
  SceneObject* PrivacyOfMainPage = nullptr;
  SceneObject* PrivacyPanel = nullptr;
  SceneObject* SettingPanal = nullptr;
  SceneObject* maskingImage = nullptr;
  const AudioClip* buttonClickSound = nullptr;

  void onStart() override;
  void onUpdate() override;
  void YesButton();
  void NoButton();

 private:
  void click();
  void showMenuButtons(bool on);
};

void registerExitPopUpTypes(TypeRegistry& registry);

}  // namespace gc

// SoundController: the settings panel of a scene. The settings button (a cog) opens a
// fan of four small buttons, the sound-effect switch and the music switch among them,
// and pauses the game (time scale 0) until the cross or the dark masking image behind
// the buttons closes it again. Meanwhile the sound manager's tool and machine loops
// (every looping channel but the music) are paused too, and go on where they were.
//
// The scene data places the panel with the prefab scenes/prefabs/SettingsPanel.json:
//   {"prefab": "SettingsPanel"}      // last among the scene's UI, so that it draws on top
// and binds the two small buttons that differ between scenes (Home and Replay) through
// overrides of "SettingsBtn/SettingHomeBtn" and "SettingsBtn/SettingReplayBtn".
//
// The settings button has at least eight children: 0 to 3 are the small buttons, 4 to 7
// markers of where they stand when the panel is open (child 3 goes to 7, 2 to 4, 1 to 5,
// 0 to 6). The panel is told open from closed by the name of the settings button's
// picture: "Settings" while closed. While closed the small buttons sit hidden under the
// settings button.
//
// The switches are stored: "SoundStatusIsOff" and "BGSoundStatusIsOff" (1 = off). They set
// the volumes of the sound manager's channels, 0.3 on and 0 off: the music is the channel
// on the child named "loopsound", every other child carries an effect channel.
//
// Left out: volume sliders; any setting beyond the two switches.
#pragma once

#include <string>

#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/render/sprite.h"
#include "platform/sequence/sequence.h"

namespace gc {

class SoundController : public Behaviour {
 public:
  SceneObject* soundButton = nullptr;   // the sound-effect switch
  SceneObject* soundButton1 = nullptr;  // the music switch
  SceneObject* maskingImage = nullptr;  // shown while the panel is open; a press on it closes it
  const Sprite* soundOnSp = nullptr;    // named "sound on"
  const Sprite* soundOffSp = nullptr;
  const Sprite* musicOnSp = nullptr;  // named "music on"
  const Sprite* musicOffSp = nullptr;
  const Sprite* crossSp = nullptr;     // the settings button while the panel is open
  const Sprite* settingsSp = nullptr;  // the settings button while it is closed, named "Settings"

  // Stops the tool channels left over from the last scene and applies the stored switches.
  void onStart() override;

  // Bound to the switches: each flips the switch that was pressed.
  void SoundOnOff();
  void BGSoundOnOff();
  // Bound to the settings button.
  void showSettingsPanel();
  // Bound to the masking image, with the name (or path) of the settings button.
  void ClikMaskingImager(const std::string& SettingPlanel);
  // Opens the panel if it is closed, else closes it.
  Sequence PlaySettingButtonsAnim(SceneObject* settingButton);
};

// The volume rule of the switches, over the sound manager found by name ("SoundManager"):
// every channel but the music when `music` is false, only the music when it is true.
void setChannelVolumes(bool music, float volume);

void registerSoundControllerTypes(TypeRegistry& registry);

}  // namespace gc

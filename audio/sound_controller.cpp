#include "audio/sound_controller.h"

#include "audio/sound_manager.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/services/settings.h"
#include "platform/tween/tween.h"
#include "platform/ui/elements.h"

namespace gc {

namespace {

constexpr float kOnVolume = 0.3f;
constexpr float kMoveTime = 0.05f;

// Without an object, image or sprite the name is empty and matches no test, so a switch counts as
// off and the fan as open. The shared static gives that case something to return by reference.
const std::string& pictureName(const SceneObject* o) {
  static const std::string none;
  const Image* image = o ? o->get<Image>() : nullptr;
  return image && image->sprite ? image->sprite->name : none;
}

void setPicture(SceneObject* o, const Sprite* sprite) {
  if (Image* image = o ? o->get<Image>() : nullptr) image->sprite = sprite;
}

void setInteractable(SceneObject* o, bool on) {
  if (Button* b = o ? o->get<Button>() : nullptr) b->interactable = on;
}

SceneObject* childAt(SceneObject& parent, size_t i) {
  return i < parent.children().size() ? parent.children()[i].get() : nullptr;
}

// A press on a switch selects it; a call without one (a scenario's invoke) means the
// switch the scene names.
SceneObject* pressedSwitch(SceneObject* fallback) {
  SceneObject* selected = input().selectedUI();
  return selected ? selected : fallback;
}

// The tool and machine loops stand still with the game while the panel holds it, and go
// on from where they were when it lets go; the music plays on.
void holdLoops(bool hold) {
  SoundManager* m = SoundManager::instance.value.get();
  if (!m) return;
  for (AudioSource* loop : {m->loopSource1, m->loopSource2, m->effectloopSource, m->effectloopSource1}) {
    if (!loop) continue;
    if (hold)
      loop->pause();
    else
      loop->unPause();
  }
}

void playClick() {
  if (SoundManager::instance.value) SoundManager::instance->PlayEffect(SoundManager::instance->buttonClick);
}

}  // namespace

void setChannelVolumes(bool music, float volume) {
  SceneObject* manager = Engine::current().find("SoundManager");
  if (!manager) return;
  // Only direct children are looked at: music picks the one named "loopsound", and false picks all
  // the others.
  for (auto& child : manager->children())
    if ((child->name() == "loopsound") == music)
      if (auto* source = child->get<AudioSource>()) source->setVolume(volume);
}

void SoundController::onStart() {
  if (SoundManager::instance.value) {
    SoundManager& m = *SoundManager::instance.value.get();
    m.StopLoop1();
    m.StopLoop2();
    m.StopLoopEffect();
    m.StopLoopEffect1();
  }
  // The settings store "off", so 0 means on. Zero gives volume 0.3, anything else gives 0.
  if (settings().getInt("SoundStatusIsOff") != 0) {
    gameLog("here2");
    setPicture(soundButton, soundOffSp);
    setChannelVolumes(false, 0);
  } else {
    gameLog("here1");
    setPicture(soundButton, soundOnSp);
    setChannelVolumes(false, kOnVolume);
  }
  if (settings().getInt("BGSoundStatusIsOff") != 0) {
    setPicture(soundButton1, musicOffSp);
    setChannelVolumes(true, 0);
  } else {
    setPicture(soundButton1, musicOnSp);
    setChannelVolumes(true, kOnVolume);
  }
}

// Flips by the picture, not by the setting. With "sound on" showing, a press stores 1 and mutes;
// the next finds another name, stores 0 and restores 0.3. This needs the sprite in soundOnSp to be
// named "sound on".
void SoundController::SoundOnOff() {
  SceneObject* pressed = pressedSwitch(soundButton);
  if (pictureName(pressed) == "sound on") {
    gameLog(" Music On");
    setPicture(pressed, soundOffSp);
    settings().setInt("SoundStatusIsOff", 1);
    setChannelVolumes(false, 0);
  } else {
    settings().setInt("SoundStatusIsOff", 0);
    setPicture(pressed, soundOnSp);
    setChannelVolumes(false, kOnVolume);
  }
}

void SoundController::BGSoundOnOff() {
  SceneObject* pressed = pressedSwitch(soundButton1);
  if (pictureName(pressed) == "music on") {
    gameLog("yes");
    setPicture(pressed, musicOffSp);
    settings().setInt("BGSoundStatusIsOff", 1);
    setChannelVolumes(true, 0);
  } else {
    settings().setInt("BGSoundStatusIsOff", 0);
    setPicture(pressed, musicOnSp);
    setChannelVolumes(true, kOnVolume);
  }
}

void SoundController::showSettingsPanel() {
  playClick();
  SceneObject* button = input().selectedUI();
  if (!button) return;
  // Disabled until the sequence enables it again, so a second press cannot start a rival sequence
  // midway.
  setInteractable(button, false);
  startSequence(*this, PlaySettingButtonsAnim(button));
}

// The argument names the settings button itself. This toggles the fan as a press would, so a
// closed one opens, but without the click sound or disabling the button first.
void SoundController::ClikMaskingImager(const std::string& SettingPlanel) {
  SceneObject* button = Engine::current().find(SettingPlanel);
  if (!button) {
    warn("ClikMaskingImager: no active object \"" + SettingPlanel +
         "\" (the settings button) in the loaded scenes");
    return;
  }
  startSequence(*this, PlaySettingButtonsAnim(button));
}

Sequence SoundController::PlaySettingButtonsAnim(SceneObject* settingButton) {
  // Handles, since the sequence outlives a frame: they read null if the scene goes first.
  ObjectHandle button = settingButton;
  ObjectHandle small[4];
  for (size_t i = 0; i < 4; ++i) small[i] = childAt(*settingButton, i);
  auto flyTo = [](const ObjectHandle& o, Vec3 to) {
    if (!o) return Tween{};
    tweens().stopAll(*o.get());  // the fan may still be flying the other way
    return tweens().move(*o.get(), to, kMoveTime).ease(Ease::Linear);
  };
  Engine& engine = Engine::current();

  if (pictureName(settingButton) == "Settings") {
    setPicture(settingButton, crossSp);
    for (auto& o : small)
      if (o) o->setActive(true);
    const size_t openAt[4] = {6, 5, 4, 7};  // the markers of children 0 to 3
    for (size_t i = 0; i < 4; ++i)
      if (SceneObject* marker = childAt(*settingButton, openAt[i])) flyTo(small[i], marker->position());
    co_await wait(kMoveTime);
    if (!button) co_return;
    if (engine.activeSceneName() != "0MainScene") {
      engine.time.timeScale = 0;
      holdLoops(true);
    }
    if (maskingImage) maskingImage->setActive(true);
    setInteractable(button.get(), true);
    for (auto& o : small) setInteractable(o.get(), true);
  } else {
    for (auto& o : small) setInteractable(o.get(), false);
    if (maskingImage) maskingImage->setActive(false);
    engine.time.timeScale = 1;
    holdLoops(false);
    setPicture(settingButton, settingsSp);
    Vec3 home = settingButton->position();
    for (auto& o : small)
      // Stacked again, the small buttons hide under the settings button.
      flyTo(o, home).onComplete([o, button] {
        if (o && button && pictureName(button.get()) == "Settings") o->setActive(false);
      });
    co_await nextFrame();
    if (!button) co_return;
    setInteractable(button.get(), true);
  }
}

void registerSoundControllerTypes(TypeRegistry& registry) {
  registry.add<SoundController>("SoundController")
      .field("soundButton", &SoundController::soundButton)
      .field("soundButton1", &SoundController::soundButton1)
      .field("maskingImage", &SoundController::maskingImage)
      .field("soundOnSp", &SoundController::soundOnSp)
      .field("soundOffSp", &SoundController::soundOffSp)
      .field("musicOnSp", &SoundController::musicOnSp)
      .field("musicOffSp", &SoundController::musicOffSp)
      .field("crossSp", &SoundController::crossSp)
      .field("settingsSp", &SoundController::settingsSp)
      .op("SoundOnOff", &SoundController::SoundOnOff)
      .op("BGSoundOnOff", &SoundController::BGSoundOnOff)
      .op("showSettingsPanel", &SoundController::showSettingsPanel)
      .op("ClikMaskingImager", &SoundController::ClikMaskingImager)
      .validate([](SoundController& c) {
        // Pointers of different types share one table as const void*. The first null in this order
        // is reported, for example "crossSp: the settings panel needs it set".
        const std::pair<const char*, const void*> needed[] = {
            {"soundButton", c.soundButton},   {"soundButton1", c.soundButton1},
            {"maskingImage", c.maskingImage}, {"soundOnSp", c.soundOnSp},
            {"soundOffSp", c.soundOffSp},     {"musicOnSp", c.musicOnSp},
            {"musicOffSp", c.musicOffSp},     {"crossSp", c.crossSp},
            {"settingsSp", c.settingsSp}};
        for (auto& [field, value] : needed)
          if (!value) throw FieldError(std::string(field) + ": the settings panel needs it set");
      });
}

}  // namespace gc

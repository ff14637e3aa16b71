// Sound: the AudioSource part and the Audio service that owns the mixer.
//
// An AudioSource plays its own clip (play, stop, loop) and any number of one-shots over
// it, all at the source's volume:
//
//   auto& music = o.add<AudioSource>();
//   music.setClip(findClip("music"));
//   music.setLoop(true);
//   music.play();                              // restarts its own clip
//   effects.playOneShot(findClip("click"));    // overlaps; the source's clip is unchanged
//   if (!tool.isPlaying()) tool.play();        // every frame: one continuous playback
//
// isPlaying() reports the source's own clip only: one-shots do not count, so the
// "start only if not playing" pattern works on a channel that also plays one-shots.
// stop() ends the own clip and the one-shots. A source that is disabled, removed, or
// whose object is deactivated or destroyed stops; a disabled source does not play.
// Sound runs in real time: a time scale of 0 does not hold it; Audio::setPaused does
// (a minimised window, a full-screen advertisement), and so does pause() for one source
// (a tool's loop while a panel holds the game):
//
//   loop.pause();      // its sounds keep their place; isPlaying() stays true
//   loop.unPause();    // and go on from there
//
// play() and stop() let a paused source go; a one-shot started meanwhile waits with it.
//
// Volume 0 and mute silence a source but keep it playing, as a player's settings expect.
//
// A run with sound opens the device only after its first frame is drawn (opening it can
// take a fifth of a second in a browser): until then the null mixer keeps time, and the
// device plays on from there. Browsers also keep sound back until a person's first touch.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio/clip.h"
#include "platform/audio/mixer.h"
#include "platform/core/engine.h"

namespace gc {

class AudioSource : public Component {
 public:
  // Setting a different clip stops the source's own sound; setting the same one does nothing.
  const AudioClip* clip() const { return clip_; }
  void setClip(const AudioClip* clip);
  // 0..1, for the own clip and the one-shots at once.
  float volume() const { return volume_; }
  void setVolume(float volume);
  bool loop() const { return loop_; }
  void setLoop(bool loop);
  bool mute() const { return mute_; }
  void setMute(bool mute);
  bool playOnAwake = true;  // plays the clip whenever the source is enabled

  void play();
  void playOneShot(const AudioClip* clip, float volumeScale = 1);
  void stop();
  bool isPlaying() const;
  void pause();
  void unPause();
  bool isPaused() const { return paused_; }
  int oneShotsPlaying() const;

  void onEnable() override;
  void onDisable() override;
  void dumpPart(nlohmann::json& entry) const override;

 private:
  struct OneShot {
    VoiceId voice;
    float scale;
  };
  float gain(float scale) const { return mute_ ? 0 : volume_ * scale; }
  void applyGain();
  void forgetEnded();
  void holdVoices(bool paused);
  void setWaiting(bool waiting);

  const AudioClip* clip_ = nullptr;
  float volume_ = 1;
  bool loop_ = false;
  bool mute_ = false;
  bool paused_ = false;
  VoiceId voice_ = 0;
  bool waiting_ = false;  // a loop asked to play whose clip has not come yet
  std::vector<OneShot> oneShots_;
};

class Audio : public Service {
 public:
  // The mixer to play through now; `deviceAfterFirstFrame`: replace it by the device's
  // (openMixer) at the start of the second frame.
  explicit Audio(std::unique_ptr<Mixer> mixer, bool deviceAfterFirstFrame = false);
  ~Audio() override;

  Mixer& mixer() const { return *mixer_; }
  // Replaces the mixer; what plays goes on in the new one (Mixer::takeVoices).
  void setMixer(std::unique_ptr<Mixer> mixer);
  // Holds every voice where it is, or lets them go on.
  void setPaused(bool paused) { mixer_->setPaused(paused); }
  bool paused() const { return mixer_->paused(); }
  int voiceCount() const { return mixer_->voiceCount(); }
  // A looping source asked to play a clip whose file is not there yet (the browser's
  // sounds come after the first frame) starts it once the file is in, looked for twice
  // a second: the music begins when its pack arrives.
  void waitForClip(AudioSource& s, bool waiting);

  // Voices age in the input phase by the frame's unscaled time (where the device is
  // opened, when it waits for the first frame).
  void onPhase(Phase phase) override;
  void onComponentRemoved(Component& c) override;
  void dump(nlohmann::json& root) const override;

 private:
  std::unique_ptr<Mixer> mixer_;
  bool deviceWanted_;
  std::vector<AudioSource*> waiting_;
  float lookAgainIn_ = 0;
};

inline Audio& audio() {
  return Engine::current().service<Audio>();
}

// A real mixer when a device can be opened, else the null mixer (with a warning).
std::unique_ptr<Mixer> openMixer(bool headless);

// Registers AudioSource: fields clip, volume, loop, playOnAwake, mute.
void registerAudioTypes(TypeRegistry& registry);

}  // namespace gc

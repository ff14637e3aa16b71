// Mixers: where voices (one clip playing once or looped) are started, stopped, turned
// up or down and aged frame by frame.
//
// The Mixer base keeps every voice's state and timing; the two mixers differ only in
// what they tell a device. So whether a voice is playing is decided the same way with
// and without sound hardware: a voice plays from its start until its clip's length has
// passed in real (unscaled) frame time, or until it is stopped; a looped voice plays
// until stopped. While the mixer is paused, voices keep their place and time stands.
// One voice can be held on its own too (setVoicePaused): it keeps its place, and its time
// stands, until it is let go, whatever the mixer does meanwhile.
//
//   auto mixer = openOpenAlMixer();             // nullptr when no device can be opened
//   if (!mixer) mixer = std::make_unique<NullMixer>();
//   VoiceId v = mixer->start(*clip, 0.3f, /*loop=*/true);
//   mixer->advance(dt);                         // once a frame (the Audio service does it)
//   mixer->isPlaying(v);
//   device->takeVoices(*mixer);                 // a device opened later plays on from here
//
// Left out: positional sound, pitch, seeking and streaming.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/clip.h"

namespace gc {

// Names a voice for as long as it plays; ids are never reused. 0 is no voice.
using VoiceId = uint32_t;

class Mixer {
 public:
  struct Voice {
    VoiceId id = 0;
    const AudioClip* clip = nullptr;
    float gain = 1;  // 0..1
    bool loop = false;
    double position = 0;  // seconds into the clip
    bool paused = false;  // held on its own (setVoicePaused)
    uint32_t handle = 0;  // the device's own handle (an OpenAL source), 0: none
  };

  virtual ~Mixer() = default;
  Mixer() = default;
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // "openal" or "null".
  virtual const char* name() const = 0;

  // 0 (no voice) for a clip that cannot play now (AudioClip::ready).
  VoiceId start(const AudioClip& clip, float gain, bool loop);
  // Ids of voices that ended are ignored.
  void stop(VoiceId id);
  void stopAll();
  void setGain(VoiceId id, float gain);
  // Turning looping off lets the voice play to the end of its current pass.
  void setLoop(VoiceId id, bool loop);
  bool isPlaying(VoiceId id) const { return find(id) != nullptr; }
  // Holds one voice where it is, or lets it go on (a held voice still counts as playing).
  void setVoicePaused(VoiceId id, bool paused);
  bool voicePaused(VoiceId id) const;

  // Ages every voice by dt seconds of real time; non-looping voices past their end stop.
  void advance(double dt);
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  // Takes over every voice of `from` (their ids, places in their clips and the pause), which
  // is left with none: a device opened after the game started plays on what the null
  // mixer was keeping time of, each voice from where it has got to.
  void takeVoices(Mixer& from);

  const std::vector<Voice>& voices() const { return voices_; }
  int voiceCount() const { return int(voices_.size()); }
  // Voices started since the mixer was made.
  int64_t startCount() const { return startCount_; }

 protected:
  // What a device does; the null mixer does nothing. deviceStart may set voice.handle and
  // starts at voice.position. A voice started while the mixer is paused waits for
  // deviceResume, a held one for deviceVoicePaused; deviceResume leaves held voices be.
  virtual void deviceStart(Voice&) {}
  virtual void deviceStop(Voice&) {}
  virtual void deviceGain(const Voice&) {}
  virtual void deviceLoop(const Voice&) {}
  virtual void devicePause() {}
  virtual void deviceResume() {}
  // The voice was held or let go (voice.paused says which).
  virtual void deviceVoicePaused(const Voice&) {}

 private:
  const Voice* find(VoiceId id) const;
  Voice* find(VoiceId id);
  void stopAt(size_t index);

  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
  int64_t startCount_ = 0;
  bool paused_ = false;
};

// Keeps the state and timing only: for headless runs and machines without sound.
class NullMixer final : public Mixer {
 public:
  const char* name() const override { return "null"; }
};

// Plays through OpenAL (OpenAL Soft on the desktop) on the default device; nullptr when
// no device or context can be had.
std::unique_ptr<Mixer> openOpenAlMixer();

}  // namespace gc

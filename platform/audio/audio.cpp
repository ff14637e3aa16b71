#include "platform/audio/audio.h"

#include <algorithm>
#include <cassert>

#include "platform/core/log.h"

namespace gc {

// ---- AudioSource ----

void AudioSource::setClip(const AudioClip* clip) {
  if (clip == clip_) return;
  if (voice_) audio().mixer().stop(voice_);
  voice_ = 0;
  setWaiting(false);
  clip_ = clip;
}

void AudioSource::setVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  applyGain();
}

void AudioSource::setMute(bool mute) {
  mute_ = mute;
  applyGain();
}

void AudioSource::setLoop(bool loop) {
  loop_ = loop;
  if (voice_) audio().mixer().setLoop(voice_, loop);
}

// Works each gain out afresh from volume, mute and the one-shot's own scale, so unmuting restores
// the balance: volume 0.5 and scale 0.4 give 0.2. Ids of ended voices may be passed, as the mixer
// ignores them.
void AudioSource::applyGain() {
  if (!voice_ && oneShots_.empty()) return;
  Mixer& m = audio().mixer();
  m.setGain(voice_, gain(1));
  for (auto& s : oneShots_) m.setGain(s.voice, gain(s.scale));
}

void AudioSource::forgetEnded() {
  Mixer& m = audio().mixer();
  std::erase_if(oneShots_, [&](const OneShot& s) { return !m.isPlaying(s.voice); });
}

void AudioSource::play() {
  if (!isActiveAndEnabled()) {
    diag("audio: \"" + object().path() + "\" is disabled and does not play");
    return;
  }
  Mixer& m = audio().mixer();
  m.stop(voice_);
  voice_ = clip_ ? m.start(*clip_, gain(1), loop_) : 0;
  setWaiting(clip_ && loop_ && !voice_);
  if (paused_) unPause();
}

void AudioSource::setWaiting(bool waiting) {
  if (waiting == waiting_) return;
  waiting_ = waiting;
  audio().waitForClip(*this, waiting);
}

void AudioSource::playOneShot(const AudioClip* clip, float volumeScale) {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    diag("audio: \"" + object().path() + "\" is disabled and does not play");
    return;
  }
  forgetEnded();
  float scale = std::max(volumeScale, 0.0f);
  Mixer& m = audio().mixer();
  oneShots_.push_back({m.start(*clip, gain(scale), false), scale});
  if (paused_) m.setVoicePaused(oneShots_.back().voice, true);
}

void AudioSource::stop() {
  paused_ = false;
  setWaiting(false);
  if (!voice_ && oneShots_.empty()) return;
  Mixer& m = audio().mixer();
  m.stop(voice_);
  voice_ = 0;
  for (auto& s : oneShots_) m.stop(s.voice);
  oneShots_.clear();
}

bool AudioSource::isPlaying() const {
  return voice_ && audio().mixer().isPlaying(voice_);
}

void AudioSource::holdVoices(bool paused) {
  paused_ = paused;
  Mixer& m = audio().mixer();
  m.setVoicePaused(voice_, paused);
  for (auto& s : oneShots_) m.setVoicePaused(s.voice, paused);
}

void AudioSource::pause() {
  if (!paused_) holdVoices(true);
}

void AudioSource::unPause() {
  if (paused_) holdVoices(false);
}

int AudioSource::oneShotsPlaying() const {
  if (oneShots_.empty()) return 0;
  Mixer& m = audio().mixer();
  return int(std::count_if(oneShots_.begin(), oneShots_.end(),
                           [&](const OneShot& s) { return m.isPlaying(s.voice); }));
}

void AudioSource::onEnable() {
  if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() {
  stop();
}

void AudioSource::dumpPart(nlohmann::json& entry) const {
  entry["audio"] = {{"clip", FieldCodec<const AudioClip*>::write(clip_)},
                    {"playing", isPlaying()},
                    {"volume", volume_},
                    {"loop", loop_},
                    {"mute", mute_},
                    {"oneShots", oneShotsPlaying()}};
  if (paused_) entry["audio"]["paused"] = true;
}

// ---- Audio ----

Audio::Audio(std::unique_ptr<Mixer> mixer, bool deviceAfterFirstFrame)
    : mixer_(std::move(mixer)), deviceWanted_(deviceAfterFirstFrame) {
  assert(mixer_);
}

Audio::~Audio() {
  mixer_->stopAll();
}

void Audio::setMixer(std::unique_ptr<Mixer> mixer) {
  assert(mixer);
  // The voices must move before the assignment below destroys the old mixer.
  mixer->takeVoices(*mixer_);
  mixer_ = std::move(mixer);
}

void Audio::onPhase(Phase phase) {
  if (phase != Phase::Input) return;
  if (deviceWanted_ && Engine::current().time.frameCount > 0) {
    deviceWanted_ = false;
    setMixer(openMixer(/*headless=*/false));
  }
  float dt = Engine::current().time.unscaledDeltaTime;
  mixer_->advance(dt);
  if (!waiting_.empty() && (lookAgainIn_ -= dt) <= 0) {
    lookAgainIn_ = 0.5f;
    for (size_t i = waiting_.size(); i-- > 0;)  // play() takes a source that starts off the list
      if (waiting_[i]->clip()->ready()) waiting_[i]->play();
  }
}

void Audio::waitForClip(AudioSource& s, bool waiting) {
  if (waiting) {
    if (waiting_.empty()) lookAgainIn_ = 0.5f;
    waiting_.push_back(&s);
  } else {
    std::erase(waiting_, &s);
  }
}

void Audio::onComponentRemoved(Component& c) {
  if (auto* source = dynamic_cast<AudioSource*>(&c)) source->stop();
}

void Audio::dump(nlohmann::json& root) const {
  nlohmann::json playing = nlohmann::json::array();
  for (auto& v : mixer_->voices()) playing.push_back(v.clip->name);
  root["audio"] = {{"mixer", mixer_->name()},
                   {"paused", mixer_->paused()},
                   {"voices", mixer_->voiceCount()},
                   {"playing", playing}};
}

std::unique_ptr<Mixer> openMixer(bool headless) {
  if (!headless) {
    if (auto m = openOpenAlMixer()) return m;
    warn("no audio device could be opened; the game plays without sound");
  }
  return std::make_unique<NullMixer>();
}

void registerAudioTypes(TypeRegistry& registry) {
  // Properties go through setters so that a playing voice follows the change; playOnAwake is read
  // just in onEnable and needs none.
  registry.add<AudioSource>("AudioSource", TypeKind::Part)
      .property("clip", &AudioSource::clip, &AudioSource::setClip)
      .property("volume", &AudioSource::volume, &AudioSource::setVolume)
      .property("loop", &AudioSource::loop, &AudioSource::setLoop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .property("mute", &AudioSource::mute, &AudioSource::setMute);
}

}  // namespace gc

#include "platform/audio/mixer.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace gc {

VoiceId Mixer::start(const AudioClip& clip, float gain, bool loop) {
  if (!clip.ready()) return 0;  // silent: not there yet, or damaged
  Voice v;
  v.id = nextId_++;
  v.clip = &clip;
  v.gain = std::clamp(gain, 0.0f, 1.0f);
  v.loop = loop;
  voices_.push_back(v);
  ++startCount_;
  deviceStart(voices_.back());
  return v.id;
}

const Mixer::Voice* Mixer::find(VoiceId id) const {
  if (id == 0) return nullptr;
  for (auto& v : voices_)
    if (v.id == id) return &v;
  return nullptr;
}

Mixer::Voice* Mixer::find(VoiceId id) {
  return const_cast<Voice*>(std::as_const(*this).find(id));
}

void Mixer::stopAt(size_t index) {
  deviceStop(voices_[index]);
  voices_.erase(voices_.begin() + std::ptrdiff_t(index));
}

void Mixer::stop(VoiceId id) {
  for (size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].id == id) return stopAt(i);
}

void Mixer::stopAll() {
  while (!voices_.empty()) stopAt(voices_.size() - 1);
}

void Mixer::setGain(VoiceId id, float gain) {
  if (Voice* v = find(id)) {
    v->gain = std::clamp(gain, 0.0f, 1.0f);
    deviceGain(*v);
  }
}

void Mixer::setLoop(VoiceId id, bool loop) {
  if (Voice* v = find(id); v && v->loop != loop) {
    v->loop = loop;
    deviceLoop(*v);
  }
}

void Mixer::setVoicePaused(VoiceId id, bool paused) {
  if (Voice* v = find(id); v && v->paused != paused) {
    v->paused = paused;
    deviceVoicePaused(*v);
  }
}

bool Mixer::voicePaused(VoiceId id) const {
  const Voice* v = find(id);
  return v && v->paused;
}

void Mixer::takeVoices(Mixer& from) {
  assert(&from != this);
  stopAll();
  for (Voice& v : from.voices_) from.deviceStop(v);
  voices_ = std::move(from.voices_);
  from.voices_.clear();
  // Taking the larger counter keeps ids unique: with voices up to 4 taken over, the next is at
  // least 5.
  nextId_ = std::max(nextId_, from.nextId_);
  startCount_ += from.startCount_;
  paused_ = from.paused_;
  for (Voice& v : voices_) {
    // The old handle belongs to the other mixer's device.
    v.handle = 0;
    deviceStart(v);
  }
}

void Mixer::advance(double dt) {
  assert(dt >= 0);
  if (paused_) return;
  for (size_t i = 0; i < voices_.size();) {
    Voice& v = voices_[i];
    if (v.paused) {
      ++i;
      continue;
    }
    double length = v.clip->length();
    v.position += dt;
    if (v.position < length) {
      ++i;
    } else if (v.loop && length > 0) {
      v.position = std::fmod(v.position, length);
      ++i;
    } else {
      stopAt(i);
    }
  }
}

void Mixer::setPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused)
    devicePause();
  else
    deviceResume();
}

}  // namespace gc

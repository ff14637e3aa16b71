// The OpenAL mixer: each voice is one OpenAL source playing the clip's buffer, made when
// the clip is first played and kept until the mixer closes. Sources are relative to the
// listener at its position, so nothing is panned or attenuated.
#include <AL/al.h>
#include <AL/alc.h>

#include <unordered_map>

#include "platform/audio/mixer.h"
#include "platform/core/log.h"

namespace gc {

namespace {

class OpenAlMixer final : public Mixer {
 public:
  OpenAlMixer(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {}

  ~OpenAlMixer() override {
    for (auto& v : voices()) releaseSource(v.handle);
    for (auto& [clip, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  const char* name() const override { return "openal"; }

 protected:
  void deviceStart(Voice& v) override {
    // Without a buffer or a source the voice still counts as playing, silently, so the
    // game behaves the same.
    ALuint buffer = bufferFor(*v.clip);
    ALuint source = 0;
    alGetError();
    if (buffer) alGenSources(1, &source);
    if (!buffer || alGetError() != AL_NO_ERROR) {
      diag("audio: no OpenAL source for \"" + v.clip->name + "\"");
      return;
    }
    v.handle = source;
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcei(source, AL_BUFFER, ALint(buffer));
    alSourcef(source, AL_GAIN, v.gain);
    alSourcei(source, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
    if (v.position > 0) alSourcef(source, AL_SEC_OFFSET, float(v.position));
    if (!paused() && !v.paused) alSourcePlay(source);
  }

  void deviceStop(Voice& v) override {
    releaseSource(v.handle);
    v.handle = 0;
  }

  void deviceGain(const Voice& v) override {
    if (v.handle) alSourcef(v.handle, AL_GAIN, v.gain);
  }

  void deviceLoop(const Voice& v) override {
    if (v.handle) alSourcei(v.handle, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
  }

  void devicePause() override {
    for (auto& v : voices())
      if (v.handle) alSourcePause(v.handle);
  }

  void deviceResume() override {
    // A source that already ran out stays quiet: playing it again would restart it.
    for (auto& v : voices()) {
      if (!v.handle || v.paused) continue;
      ALint state = 0;
      alGetSourcei(v.handle, AL_SOURCE_STATE, &state);
      if (state == AL_PAUSED || state == AL_INITIAL) alSourcePlay(v.handle);
    }
  }

  void deviceVoicePaused(const Voice& v) override {
    if (!v.handle) return;
    if (v.paused) {
      alSourcePause(v.handle);
      return;
    }
    if (paused()) return;  // the mixer's own resume starts it
    ALint state = 0;
    alGetSourcei(v.handle, AL_SOURCE_STATE, &state);
    if (state == AL_PAUSED || state == AL_INITIAL) alSourcePlay(v.handle);
  }

 private:
  ALuint bufferFor(const AudioClip& clip) {
    if (auto it = buffers_.find(&clip); it != buffers_.end()) return it->second;
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR) return buffers_[&clip] = 0;
    const std::vector<int16_t>& samples = clip.decoded();
    alBufferData(buffer, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
                 ALsizei(samples.size() * sizeof(int16_t)), ALsizei(clip.sampleRate));
    if (alGetError() != AL_NO_ERROR) {
      alDeleteBuffers(1, &buffer);
      buffer = 0;
    }
    return buffers_[&clip] = buffer;
  }

  static void releaseSource(uint32_t source) {
    if (!source) return;
    ALuint s = source;
    alSourceStop(s);
    alDeleteSources(1, &s);
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::unordered_map<const AudioClip*, ALuint> buffers_;
};

}  // namespace

std::unique_ptr<Mixer> openOpenAlMixer() {
  ALCdevice* device = alcOpenDevice(nullptr);
  if (!device) return nullptr;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  diag(std::string("audio: OpenAL device \"") + alcGetString(device, ALC_DEVICE_SPECIFIER) + "\"");
  return std::make_unique<OpenAlMixer>(device, context);
}

}  // namespace gc

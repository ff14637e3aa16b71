// Sound files: the input is one .ogg file's bytes. Its header is read (format and length
// from the first and last pages) and, when accepted, it is decoded as a device would; the
// whole file is also decoded on its own. Either refuses it with a reason or gives samples
// of the format and within the length the header told.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/audio/clip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  gc::AudioClip clip;
  std::string error;
  if (clip.setEncoded(bytes, error)) {
    if (clip.channels < 1 || clip.channels > 2) __builtin_trap();
    if (clip.sampleRate < gc::kMinSampleRate || clip.sampleRate > gc::kMaxSampleRate) __builtin_trap();
    if (clip.frames() < 0 || clip.length() > gc::kMaxClipSeconds) __builtin_trap();
    const int64_t frames = clip.frames();
    const auto& samples = clip.decoded();
    if (samples.size() % size_t(clip.channels) != 0) __builtin_trap();
    if (int64_t(samples.size() / size_t(clip.channels)) > frames) __builtin_trap();  // decoding stops there
  } else if (error.empty()) {
    __builtin_trap();  // a refusal says why
  }
  gc::AudioClip whole;
  if (gc::decodeOgg(data, size, whole, error)) {
    if (whole.channels < 1 || whole.channels > 2) __builtin_trap();
    if (double(whole.samples.size()) / whole.channels / whole.sampleRate > gc::kMaxClipSeconds)
      __builtin_trap();
  }
  return 0;
}

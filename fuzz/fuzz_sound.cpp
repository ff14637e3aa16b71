// Sound files: the input is one .ogg file's bytes, read as a first play reads a file: its
// header (format and length from the first and last pages) is taken as it is, or refused
// with a reason.
//
// Decoding is fuzzed behind the setup headers of a built sound: the input follows them as
// the audio pages, and the samples must be of the header's format and within its length.
// (The decoder is Debian's stb_vorbis, which does not withstand hostile setup headers:
// codebook sizes that overflow. script/fuzz also lets it leak on bad input, see
// fuzz/lsan.supp.)
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/clip.h"

namespace {

// The identification, comment and setup pages of a built sound: every page before the
// first one that carries audio (a granule position other than 0).
std::string g_headers;

std::string headerPages(const std::string& file) {
  size_t at = 0;
  while (at + 27 <= file.size() && file.compare(at, 4, "OggS") == 0) {
    uint64_t granule = 0;
    for (int i = 7; i >= 0; --i) granule = granule << 8 | uint8_t(file[at + 6 + size_t(i)]);
    if (granule != 0) break;
    size_t segments = uint8_t(file[at + 26]), body = 0;
    if (at + 27 + segments > file.size()) break;
    for (size_t i = 0; i < segments; ++i) body += uint8_t(file[at + 27 + i]);
    at += 27 + segments + body;
  }
  return file.substr(0, at);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::ifstream in(GC_FUZZ_SOUND, std::ios::binary);
  g_headers = headerPages({std::istreambuf_iterator<char>(in), {}});
  if (g_headers.empty()) __builtin_trap();  // the built sound is missing
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  int channels = 0, rate = 0;
  int64_t frames = -2;
  if (gc::readOggHeader(bytes, channels, rate, frames)) {
    if (frames < -1) __builtin_trap();
    // With an end page the clip takes the header as it is, decoding nothing yet.
    gc::AudioClip clip;
    std::string error;
    if (frames >= 0) {
      if (clip.setEncoded(bytes, error)) {
        if (clip.channels != channels || clip.sampleRate != rate || clip.frames() != frames) __builtin_trap();
        if (clip.length() > gc::kMaxClipSeconds) __builtin_trap();
      } else if (error.empty()) {
        __builtin_trap();  // a refusal says why
      }
    }
  }

  // The same bytes as the audio of a sound whose setup is sound.
  gc::AudioClip behind;
  std::string error;
  if (!behind.setEncoded(g_headers + bytes, error)) return 0;
  const int64_t claimed = behind.frames();
  const auto& samples = behind.decoded();
  if (samples.size() % size_t(behind.channels) != 0) __builtin_trap();
  if (int64_t(samples.size() / size_t(behind.channels)) > claimed) __builtin_trap();  // decoding stops there
  return 0;
}

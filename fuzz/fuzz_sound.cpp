// Sound files, through the header check (platform/audio/vorbis_headers.h) and the
// decoder, in two ways:
//
// - An input that starts as an Ogg page ("OggS") is a whole file, read as a first play
//   reads one: its header (format and length from the first and last pages) taken as it
//   is or refused with a reason, then decoded. The same bytes are also decoded as the
//   audio pages behind the headers of a built sound.
// - Any other input is a setup header: its first byte's lowest bit makes the sound
//   stereo and the next one gives it blocks of 256 and 2048 samples (as a 44.1 kHz sound
//   has; the built sounds' are all of 1024); the rest follows the packet type and
//   "vorbis". It goes between the identification and comment headers of a built sound
//   and that sound's audio pages, so that each run reaches the codebooks, floors,
//   residues, mappings and modes.
//
// Whatever the headers, a sound is refused with a reason or decodes to samples of its
// header's format and within its length, and nothing leaks (the decoder is compiled into
// the target, see fuzz/CMakeLists.txt).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/audio/clip.h"
#include "tests/audio/ogg_pages.h"

namespace {

// The built sound: its header packets and audio pages, and all its pages before the
// audio.
gc::test::OggParts g_sound;
std::string g_headers;

// A clip of those bytes is refused with a reason, or its samples fit its header.
void play(const std::string& bytes) {
  gc::AudioClip clip;
  std::string error;
  if (!clip.setEncoded(bytes, error)) {
    if (error.empty()) __builtin_trap();  // a refusal says why
    return;
  }
  if (clip.length() > gc::kMaxClipSeconds) __builtin_trap();
  const int64_t claimed = clip.frames();
  const auto& samples = clip.decoded();
  if (samples.size() % size_t(clip.channels) != 0) __builtin_trap();
  if (int64_t(samples.size() / size_t(clip.channels)) > claimed) __builtin_trap();  // decoding stops there
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::ifstream in(GC_FUZZ_SOUND, std::ios::binary);
  const std::string file{std::istreambuf_iterator<char>(in), {}};
  if (!gc::test::splitOgg(file, g_sound)) __builtin_trap();  // the built sound is missing
  g_headers = file.substr(0, file.size() - g_sound.audio.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (bytes.compare(0, 4, "OggS") != 0) {
    if (bytes.empty()) return 0;
    gc::test::OggParts parts = g_sound;
    if (bytes[0] & 1) parts.packets[0][11] = 2;
    if (bytes[0] & 2) parts.packets[0][28] = char(11 << 4 | 8);
    parts.packets[2] = "\x05vorbis" + bytes.substr(1);
    play(gc::test::joinOgg(parts));
    return 0;
  }

  int channels = 0, rate = 0;
  int64_t frames = -2;
  if (gc::readOggHeader(bytes, channels, rate, frames)) {
    if (frames < -1) __builtin_trap();
    gc::AudioClip clip;
    std::string error;
    // With an end page the clip takes the header as it is, decoding nothing yet.
    if (frames >= 0 && clip.setEncoded(bytes, error) &&
        (clip.channels != channels || clip.sampleRate != rate || clip.frames() != frames))
      __builtin_trap();
  }
  play(bytes);
  // The same bytes as the audio of a sound whose headers are sound.
  play(g_headers + bytes);
  return 0;
}

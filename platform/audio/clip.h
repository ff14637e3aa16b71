// Audio clips: sounds found by name.
//
// A clip is 16-bit PCM, mono or stereo, at the rate of its file, read from
// `<audio folder>/<name>.ogg` (Ogg Vorbis) and kept for the life of the process, so a
// clip pointer stays valid everywhere:
//
//   setAudioFolder("build/data/audio");          // once at start-up
//   const AudioClip* click = findClip("click");  // nullptr when there is no such sound
//   click->length();                             // from the file's header
//   click->decoded();                            // the samples, decoded now if not yet
//
// Looking a clip up reads only the file's header (format and length), so a scene that
// names many sounds loads quickly; the samples are decoded the first time a device needs
// them. Timing never waits for that: the length is the header's from the start.
//
// Scene files name clips by name ("clip": "click", null for none); an unknown name stops
// the load with a suggestion. Clips hold samples only; a mixer makes its own device
// copy when it first plays one. Streaming long files is left out: the game's sounds
// are short and its music is about half a minute.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/types.h"

namespace gc {

struct AudioClip {
  std::string name;
  int channels = 1;  // 1 or 2
  int sampleRate = 44100;
  // Interleaved, channels * frames() values. A clip made in code fills them; one read
  // from a file has them once decoded() was called (which a const clip may do, hence
  // mutable).
  mutable std::vector<int16_t> samples;

  int64_t frames() const { return fileFrames_ >= 0 ? fileFrames_ : int64_t(samples.size()) / channels; }
  // Seconds.
  double length() const { return double(frames()) / sampleRate; }
  // The samples; a file's are decoded on the first call (a failure is warned of once and
  // leaves them empty: the clip is then silent).
  const std::vector<int16_t>& decoded() const;

  // A file's bytes: checks the header and keeps the bytes for decoded(). On failure
  // returns false and says why.
  bool setEncoded(std::string bytes, std::string& error);

 private:
  mutable std::string encoded_;  // until decoded
  int64_t fileFrames_ = -1;      // from the header; -1: a clip made in code
};

// Decodes a whole Ogg Vorbis file held in memory. On failure returns false and says why.
bool decodeOgg(const uint8_t* data, size_t size, AudioClip& out, std::string& error);

// The folder of the game's .ogg files (default: <data folder>/audio). Set it before the
// first clip is looked up.
void setAudioFolder(std::string folder);
std::string audioFolder();

// The clip of that name, its header read on first use; nullptr when there is no such file
// or it is not a sound this program plays (the reason goes to the warnings once).
const AudioClip* findClip(std::string_view name);
// Names of the sounds in the audio folder, sorted (for suggestions).
std::vector<std::string> clipNames();

// Scene files name clips: "click", or null for none.
template <>
struct FieldCodec<const AudioClip*> {
  static void read(const nlohmann::json& j, const AudioClip*& v, LoadContext& ctx);
  static nlohmann::json write(const AudioClip* v);
};

}  // namespace gc

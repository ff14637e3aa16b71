// Audio clips: sounds found by name.
//
// A clip is 16-bit PCM, mono or stereo, at the rate of its file, read from
// `<audio folder>/<name>.ogg` (Ogg Vorbis) and kept for the life of the process, so a
// clip pointer stays valid everywhere:
//
//   setAudioFolder("build/data/audio");          // once at start-up
//   const AudioClip* click = findClip("click");  // reads nothing yet
//   if (click->ready()) click->length();         // the header, read at the first play
//   click->decoded();                            // the samples, decoded now if not yet
//
// Naming a clip reads nothing, so a scene that names many sounds loads at once and a
// sound that is not there yet (in the browser the sounds arrive after the menu) stops
// nothing. The mixer asks ready() when it starts a voice: the first time, the file's
// header (format and length) is read; the samples are decoded the first time a device
// needs them. Timing never waits for that: the length is the header's from the start.
// A clip whose file is absent plays silently and is looked for again at its next play;
// one whose file is damaged (cut, empty, not Ogg Vorbis, a channel count or rate this
// program does not play, header packets out of range (vorbis_headers.h), a folder or a
// FIFO, over 16 MB, or pages that do not decode) is warned of once and plays silently
// from then on.
//
// Scene files name clips by name ("clip": "click", null for none). Clips hold samples
// only; a mixer makes its own device copy when it first plays one. Streaming long files
// is left out: the game's sounds are short and its music is about half a minute.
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

  // 0 until a file's header was read.
  int64_t frames() const { return fileFrames_ >= 0 ? fileFrames_ : int64_t(samples.size()) / channels; }
  // Seconds.
  double length() const { return double(frames()) / sampleRate; }
  // Whether the clip can play now. A clip named by findClip reads its file's header on
  // the first call; while the file is absent every call looks again; a damaged file is
  // warned of once and the clip stays silent (false). A clip made in code is ready.
  bool ready() const;
  // The samples; a file's are decoded on the first call (a failure is warned of once and
  // leaves them empty: the clip is then silent).
  const std::vector<int16_t>& decoded() const;

  // A file's bytes: checks the header and keeps the bytes for decoded(). On failure
  // returns false and says why.
  bool setEncoded(std::string bytes, std::string& error);

 private:
  friend const AudioClip* findClip(std::string_view name);
  enum class State { Made, Unread, Absent, Ready, Damaged };
  bool readFile();

  mutable std::string encoded_;  // until decoded
  int64_t fileFrames_ = -1;      // from the header; -1: none read (yet)
  State state_ = State::Made;
  std::string path_;  // of a clip named by findClip
};

// The sample rates played, and the longest sound (ten minutes; the music is half of one).
inline constexpr int kMinSampleRate = 8000, kMaxSampleRate = 192000;
inline constexpr double kMaxClipSeconds = 600;
// The longest clip name a scene may give.
inline constexpr size_t kMaxClipName = 128;

// What an Ogg Vorbis file's first and last pages tell, with no decoding: the format (the
// identification header, which fills the first page alone) and the length in frames (the
// granule position of the end-of-stream page; -1 when there is none, a file cut short).
// False when the file does not start as one.
bool readOggHeader(std::string_view bytes, int& channels, int& rate, int64_t& frames);

// Decodes an Ogg Vorbis file held in memory, up to maxFrames frames (-1: as many as it
// has) and never more than kMaxClipSeconds; its header packets are checked first
// (checkVorbisHeaders). On failure returns false and says why.
bool decodeOgg(const uint8_t* data, size_t size, AudioClip& out, std::string& error, int64_t maxFrames = -1);

// The folder of the game's .ogg files (default: <data folder>/audio). Set it before the
// first clip is looked up.
void setAudioFolder(std::string folder);
std::string audioFolder();

// The clip of that name in the audio folder, the same pointer at every call; nothing is
// read until it plays (see ready()). nullptr only for a name that is no file name (empty,
// with "/" or "\\", starting with ".", or longer than kMaxClipName).
const AudioClip* findClip(std::string_view name);
// Names of the sounds in the audio folder, sorted (for suggestions).
std::vector<std::string> clipNames();

// Scene files name clips: "click", or null for none. Only the name is checked at load.
template <>
struct FieldCodec<const AudioClip*> {
  static void read(const nlohmann::json& j, const AudioClip*& v, LoadContext& ctx);
  static nlohmann::json write(const AudioClip* v);
};

}  // namespace gc

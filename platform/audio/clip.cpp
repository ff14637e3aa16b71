
#include "platform/audio/clip.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/audio/vorbis_headers.h"
#include "platform/core/log.h"
#include "platform/data/reading.h"

// The decoder comes compiled in Debian's libstb; the header is then only declarations.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "platform/assets/resources.h"

namespace gc {

// The length is the granule position of the last page, which has the end-of-stream flag:
// the number of samples per channel up to its end.
bool readOggHeader(std::string_view b, int& channels, int& rate, int64_t& frames) {
  auto byte = [&](size_t at) { return uint64_t(uint8_t(b[at])); };
  auto little = [&](size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | byte(at + size_t(i));
    return v;
  };
  if (b.size() < 58 || b.compare(0, 4, "OggS") != 0 || byte(26) != 1 || byte(27) != 30 || byte(28) != 1 ||
      b.compare(29, 6, "vorbis") != 0)
    return false;
  channels = int(byte(39));
  rate = int(little(40, 4));
  frames = -1;
  for (size_t at = b.rfind("OggS"); at != std::string_view::npos && at > 0; at = b.rfind("OggS", at - 1)) {
    if (at + 27 > b.size() || byte(at + 4) != 0 || !(byte(at + 5) & 4)) continue;
    auto granule = int64_t(little(at + 6, 8));
    if (granule >= 0) frames = granule;
    break;
  }
  return true;
}

namespace {

struct ClipCache {
  std::string folder;  // "" : <data folder>/audio
  // By path, so that a test's folder and the game's do not mix.
  std::map<std::string, std::unique_ptr<AudioClip>, std::less<>> byPath;
};

ClipCache& cache() {
  static ClipCache c;
  return c;
}

constexpr const char* kCutShort = "ends before its last page (cut short?) and does not decode";

bool validClipName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxClipName && name[0] != '.' &&
         name.find_first_of("/\\") == std::string_view::npos;
}

}  // namespace

bool AudioClip::setEncoded(std::string bytes, std::string& error) {
  int fileChannels = 0, rate = 0;
  int64_t length = -1;
  if (!readOggHeader(bytes, fileChannels, rate, length)) {
    error = bytes.empty() ? "is empty" : "not an Ogg Vorbis file";
    return false;
  }
  if (fileChannels < 1 || fileChannels > 2) {
    error = "has " + std::to_string(fileChannels) + " channels; only mono and stereo are played";
    return false;
  }
  if (rate < kMinSampleRate || rate > kMaxSampleRate) {
    error = "has a sample rate of " + std::to_string(rate) + " Hz; " + std::to_string(kMinSampleRate) +
            " to " + std::to_string(kMaxSampleRate) + " are played";
    return false;
  }
  if (length >= 0 && double(length) / rate > kMaxClipSeconds) {
    error = "claims to last " + std::to_string(length / rate) + " s; sounds of over ten minutes are refused";
    return false;
  }
  // Before any byte reaches the decoder, which trusts them: the header packets.
  if (VorbisHeaders headers; !(error = checkVorbisHeaders(bytes, &headers)).empty()) {
    if (headers.cut && length < 0) error = kCutShort;
    return false;
  }
  AudioClip whole;
  if (length < 0) {
    // No end page to tell the length: decode it all now, and the samples tell it.
    if (!decodeOgg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), whole, error) ||
        whole.channels != fileChannels || whole.sampleRate != rate) {
      error = kCutShort;
      return false;
    }
    length = int64_t(whole.samples.size()) / fileChannels;
    bytes.clear();
  }
  channels = fileChannels;
  sampleRate = rate;
  samples = std::move(whole.samples);
  fileFrames_ = length;
  encoded_ = std::move(bytes);
  state_ = State::Ready;
  return true;
}

bool AudioClip::readFile() {
  std::string bytes, error;
  switch (gc::readFile(path_, bytes, error)) {
    case FileRead::Missing:
      // In the browser the sounds arrive after the first frame: look again at the next play.
      if (state_ != State::Absent)
        diag("sound \"" + name + "\": no file " + path_ + " (yet); silent for now");
      state_ = State::Absent;
      return false;
    case FileRead::Failed:
      break;
    case FileRead::Ok:
      if (setEncoded(std::move(bytes), error)) return true;
      break;
  }
  warn("sound \"" + name + "\" (" + path_ + "): " + error + "; it plays silently");
  state_ = State::Damaged;
  return false;
}

bool AudioClip::ready() const {
  switch (state_) {
    case State::Made:
    case State::Ready:
      return true;
    case State::Damaged:
      return false;
    case State::Unread:
    case State::Absent:
      break;
  }
  // Only clips that findClip made are in these states, and those are never const objects.
  return const_cast<AudioClip*>(this)->readFile();
}

const std::vector<int16_t>& AudioClip::decoded() const {
  if (!ready() || encoded_.empty()) return samples;
  AudioClip whole;
  std::string error;
  bool ok = decodeOgg(reinterpret_cast<const uint8_t*>(encoded_.data()), encoded_.size(), whole, error,
                      fileFrames_);
  if (ok && (whole.channels != channels || whole.sampleRate != sampleRate)) {
    ok = false;
    error = "its pages do not match its header";
  }
  if (ok)
    samples = std::move(whole.samples);
  else
    warn("sound \"" + name + "\" cannot be decoded (" + error + "); it plays silently");
  encoded_.clear();
  encoded_.shrink_to_fit();
  return samples;
}

bool decodeOgg(const uint8_t* data, size_t size, AudioClip& out, std::string& error, int64_t maxFrames) {
  // The decoder trusts the setup header: it is checked first.
  error = checkVorbisHeaders({reinterpret_cast<const char*>(data), size});
  if (!error.empty()) return false;
  int failure = 0;
  stb_vorbis* v =
      size <= size_t(INT32_MAX) ? stb_vorbis_open_memory(data, int(size), &failure, nullptr) : nullptr;
  if (!v) {
    error = "not an Ogg Vorbis file";
    return false;
  }
  stb_vorbis_info info = stb_vorbis_get_info(v);
  const int channels = info.channels;
  const int rate = int(info.sample_rate);
  if (channels < 1 || channels > 2 || rate < kMinSampleRate || rate > kMaxSampleRate) {
    stb_vorbis_close(v);
    error = channels < 1 || channels > 2
                ? "has " + std::to_string(channels) + " channels; only mono and stereo are played"
                : "has a sample rate of " + std::to_string(rate) + " Hz";
    return false;
  }
  // However few bytes a page has, its packets can stand for thousands of samples each:
  // decoding stops at the length the header gave, and at the longest sound played.
  int64_t limit = int64_t(kMaxClipSeconds * rate);
  if (maxFrames >= 0) limit = std::min(limit, maxFrames);
  constexpr int kChunk = 4096;  // frames decoded at a time
  std::vector<int16_t> samples;
  for (int64_t frames = 0; frames < limit;) {
    size_t at = samples.size();
    samples.resize(at + size_t(kChunk) * size_t(channels));
    int got = stb_vorbis_get_samples_short_interleaved(v, channels, samples.data() + at, kChunk * channels);
    got = int(std::min<int64_t>(got, limit - frames));
    samples.resize(at + size_t(got) * size_t(channels));
    if (got <= 0) break;
    frames += got;
  }
  stb_vorbis_close(v);
  out.channels = channels;
  out.sampleRate = rate;
  out.samples = std::move(samples);
  return true;
}

void setAudioFolder(std::string folder) {
  cache().folder = std::move(folder);
}

std::string audioFolder() {
  return cache().folder.empty() ? dataPath("audio") : cache().folder;
}

const AudioClip* findClip(std::string_view name) {
  if (!validClipName(name)) return nullptr;
  std::string path = audioFolder() + "/" + std::string(name) + ".ogg";
  auto& byPath = cache().byPath;
  if (auto it = byPath.find(path); it != byPath.end()) return it->second.get();
  auto clip = std::make_unique<AudioClip>();
  clip->name = std::string(name);
  clip->path_ = path;
  clip->state_ = AudioClip::State::Unread;
  return byPath.emplace(std::move(path), std::move(clip)).first->second.get();
}

std::vector<std::string> clipNames() {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(cache().folder, ec))
    if (e.path().extension() == ".ogg") names.push_back(e.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

void FieldCodec<const AudioClip*>::read(const nlohmann::json& j, const AudioClip*& v, LoadContext&) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected a sound name or null");
  const std::string& name = j.get_ref<const std::string&>();
  v = findClip(name);
  if (v) return;
  if (name.size() > kMaxClipName)
    throw FieldError("sound " + shortQuote(name) + ": a name of over " + std::to_string(kMaxClipName) +
                     " bytes is no sound's");
  throw FieldError(
      "sound " + shortQuote(name) +
      ": a sound is named by its file in the audio folder, without \"/\", \"\\\" or a leading \".\"");
}

nlohmann::json FieldCodec<const AudioClip*>::write(const AudioClip* v) {
  if (!v) return nullptr;
  return v->name;
}

}  // namespace gc

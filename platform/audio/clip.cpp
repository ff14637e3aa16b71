
#include "platform/audio/clip.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "platform/core/log.h"
#include "platform/data/reading.h"

// The decoder comes compiled in Debian's libstb; the header is then only declarations.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "platform/assets/resources.h"

namespace gc {

namespace {

// What an Ogg Vorbis file's first and last pages tell, with no decoding: the format (the
// identification header, which fills the first page alone) and the length (the granule
// position of the last page, which has the end-of-stream flag: the number of samples per
// channel up to its end). False when the file does not start as one.
bool readOggHeader(const std::string& b, int& channels, int& rate, int64_t& frames) {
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
  for (size_t at = b.rfind("OggS"); at != std::string::npos && at > 0; at = b.rfind("OggS", at - 1)) {
    if (at + 27 > b.size() || byte(at + 4) != 0 || !(byte(at + 5) & 4)) continue;
    auto granule = int64_t(little(at + 6, 8));
    if (granule >= 0) frames = granule;
    break;
  }
  return true;
}

struct CachedClip {
  std::unique_ptr<AudioClip> clip;  // null: the file failed to decode, for `error`
  std::string error;
};

struct ClipCache {
  std::string folder;                                     // "" : <data folder>/audio
  std::map<std::string, CachedClip, std::less<>> byPath;  // failures too, so they are reported once
};

ClipCache& cache() {
  static ClipCache c;
  return c;
}

std::string clipPath(std::string_view name) {
  return audioFolder() + "/" + std::string(name) + ".ogg";
}

// Finds or loads a clip; on failure `error` says why (empty: there is no such file).
const AudioClip* loadClip(std::string_view name, std::string& error) {
  error.clear();
  if (name.empty() || name.find('/') != std::string_view::npos) return nullptr;
  std::string path = clipPath(name);
  auto& byPath = cache().byPath;
  if (auto it = byPath.find(path); it != byPath.end()) {
    error = it->second.error;
    return it->second.clip.get();
  }
  std::string bytes, unread;
  if (readFile(path, bytes, unread) != FileRead::Ok) return nullptr;  // no such sound
  CachedClip entry;
  entry.clip = std::make_unique<AudioClip>();
  if (entry.clip->setEncoded(std::move(bytes), error)) {
    entry.clip->name = std::string(name);
  } else {
    error = path + ": " + error;
    warn(error);
    entry = {nullptr, error};
  }
  return byPath.emplace(path, std::move(entry)).first->second.clip.get();
}

}  // namespace

bool AudioClip::setEncoded(std::string bytes, std::string& error) {
  int fileChannels = 0, rate = 0;
  int64_t length = -1;
  if (!readOggHeader(bytes, fileChannels, rate, length)) {
    error = "not an Ogg Vorbis file";
    return false;
  }
  if (fileChannels < 1 || fileChannels > 2) {
    error = "has " + std::to_string(fileChannels) + " channels; only mono and stereo are played";
    return false;
  }
  if (rate <= 0) {
    error = "has no sample rate";
    return false;
  }
  channels = fileChannels;
  sampleRate = rate;
  samples.clear();
  if (length < 0) {
    // No end page to tell the length: decode it all now, and the samples tell it.
    if (!decodeOgg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), *this, error)) {
      error = "ends before its last page (cut short?) and does not decode";
      return false;
    }
    fileFrames_ = int64_t(samples.size()) / channels;
    return true;
  }
  fileFrames_ = length;
  encoded_ = std::move(bytes);
  return true;
}

const std::vector<int16_t>& AudioClip::decoded() const {
  if (encoded_.empty()) return samples;
  AudioClip whole;
  std::string error;
  if (decodeOgg(reinterpret_cast<const uint8_t*>(encoded_.data()), encoded_.size(), whole, error))
    samples = std::move(whole.samples);
  else
    warn("sound \"" + name + "\" cannot be decoded (" + error + "); it plays silently");
  encoded_.clear();
  encoded_.shrink_to_fit();
  return samples;
}

bool decodeOgg(const uint8_t* data, size_t size, AudioClip& out, std::string& error) {
  int channels = 0, rate = 0;
  short* samples = nullptr;
  int frames = stb_vorbis_decode_memory(data, int(size), &channels, &rate, &samples);
  if (frames < 0 || !samples) {
    error = "not an Ogg Vorbis file";
    return false;
  }
  if (channels < 1 || channels > 2) {
    std::free(samples);
    error = "has " + std::to_string(channels) + " channels; only mono and stereo are played";
    return false;
  }
  out.channels = channels;
  out.sampleRate = rate;
  out.samples.assign(samples, samples + size_t(frames) * size_t(channels));
  std::free(samples);
  return true;
}

void setAudioFolder(std::string folder) {
  cache().folder = std::move(folder);
}

std::string audioFolder() {
  return cache().folder.empty() ? dataPath("audio") : cache().folder;
}

const AudioClip* findClip(std::string_view name) {
  std::string error;
  return loadClip(name, error);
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
  std::string name = j.get<std::string>();
  std::string error;
  v = loadClip(name, error);
  if (v) return;
  if (!error.empty()) throw FieldError("sound " + shortQuote(name) + ": " + error);
  // A page that streams its data has no audio folder until the sounds come: a name read
  // before then is a silent clip, never an error.
  if (std::error_code ec; !name.empty() && !std::filesystem::exists(audioFolder(), ec)) {
    CachedClip& silent = cache().byPath[clipPath(name)];
    if (!silent.clip) silent.clip = std::make_unique<AudioClip>();
    silent.clip->name = name;
    v = silent.clip.get();
    return;
  }
  std::string close = closestName(name, clipNames());
  throw FieldError("unknown sound " + shortQuote(name) +
                   (close.empty() ? "" : " (did you mean \"" + close + "\"?)"));
}

nlohmann::json FieldCodec<const AudioClip*>::write(const AudioClip* v) {
  if (!v) return nullptr;
  return v->name;
}

}  // namespace gc

#include "platform/assets/resources.h"

#include <stb/stb_image.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>

#include "platform/assets/indexed_png.h"
#include "platform/core/log.h"
#include "platform/data/reading.h"

namespace fs = std::filesystem;

namespace gc {

namespace {

std::function<PackState(const std::string&)>& packSource() {
  static std::function<PackState(const std::string&)> source;
  return source;
}

// Set once by the program at start-up; "" means the default.
std::string& folderSetting() {
  static std::string folder;
  return folder;
}

// Prefers a "data" folder beside the running program, so /games/bin/play looks for
// /games/bin/data, and otherwise takes the folder fixed at build time. The error_code overloads
// keep a failed lookup from throwing.
std::string defaultDataFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path next = exe.parent_path() / "data";
    if (fs::is_directory(next, ec)) return next.string();
  }
  return GC_BUILD_DATA_DIR;
}

std::string lastElement(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int intKey(const nlohmann::json& e, const char* key, int fallback, std::string& problem) {
  auto it = e.find(key);
  if (it == e.end()) {
    if (fallback < 0) problem = std::string("missing \"") + key + "\"";
    return fallback;
  }
  if (!it->is_number_integer() || it->get<int64_t>() < INT_MIN || it->get<int64_t>() > INT_MAX ||
      (it->is_number_unsigned() && it->get<uint64_t>() > uint64_t(INT_MAX))) {
    problem = std::string("\"") + key + "\" should be an integer";
    return 0;
  }
  return it->get<int>();
}

}  // namespace

void setPackSource(std::function<PackState(const std::string& pack)> source) {
  packSource() = std::move(source);
}

// Call this before Resources first needs its folder: Resources::folder() keeps its first answer,
// while dataPath() asks anew each time.
void setDataFolder(std::string path) {
  folderSetting() = std::move(path);
}

std::string dataFolder() {
  return folderSetting().empty() ? defaultDataFolder() : folderSetting();
}

std::string dataPath(std::string_view relative) {
  fs::path p(relative);
  if (p.is_absolute()) return p.string();
  return (fs::path(dataFolder()) / p).string();
}

std::shared_ptr<Texture> decodeImageFile(const std::string& file, std::string& error) {
  std::string bytes;
  switch (readFile(file, bytes, error)) {
    case FileRead::Missing:
      error = "no such file";
      return nullptr;
    case FileRead::Failed:
      return nullptr;
    case FileRead::Ok:
      break;
  }
  return decodeImage(bytes, error);
}

namespace {

// stb_image's reason for its last refusal, or `otherwise` where it gives none (some
// refusals leave no reason, or one left by an earlier image).
std::string stbiReason(const char* otherwise) {
  const char* why = stbi_failure_reason();
  return why && *why ? why : otherwise;
}

}  // namespace

std::shared_ptr<Texture> decodeImage(std::string_view bytes, std::string& error) {
  // The sheets are palette images and stay so (a byte a pixel).
  IndexedImage indexed;
  switch (decodeIndexedPng(bytes, indexed, error)) {
    case IndexedPng::Decoded:
      return std::make_shared<Texture>(indexed.width, indexed.height, std::move(indexed.indices),
                                       indexed.palette);
    case IndexedPng::Bad:
      return nullptr;
    case IndexedPng::NotIndexed:
      break;
  }
  // Other PNGs go through stb_image (PNG only: the web build's copy decodes nothing else),
  // once its reading of the header says the image is within the size every decoder keeps to.
  if (bytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8) || bytes.size() > size_t(INT_MAX)) {
    error = "not a PNG file";
    return nullptr;
  }
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h,
                             &channels)) {
    error = stbiReason("its header cannot be read");
    return nullptr;
  }
  if (!imageSizeAllowed(uint64_t(w), uint64_t(h), error)) return nullptr;
  // stb_image mallocs the pixels (neither build gives it an allocator of its own), so the
  // texture takes them as they are, with no second copy.
  PixelBuffer rgba(stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()),
                                         &w, &h, &channels, 4));
  if (!rgba) {
    error = stbiReason("its pixels cannot be read");
    return nullptr;
  }
  flipRows(rgba.get(), size_t(w) * 4, size_t(h));  // the file's first row is the top one
  return std::make_shared<Texture>(w, h, std::move(rgba));
}

// ---- Resources ----

const std::string& Resources::folder() {
  if (folder_.empty()) folder_ = dataFolder();
  return folder_;
}

std::string Resources::spriteIndexPath() {
  return (fs::path(folder()) / "sprites" / "sprites.json").string();
}

void Resources::readIndex() {
  if (indexRead_) return;
  indexRead_ = true;
  std::string file = spriteIndexPath();
  std::string text, error;
  switch (readFile(file, text, error)) {
    case FileRead::Missing:
      return;  // no art built: every lookup misses, and the scene loader says so
    case FileRead::Failed:
      warn(file + ": " + error);
      return;
    case FileRead::Ok:
      break;
  }
  nlohmann::json index;
  if (JsonError e; !parseJson(text, index, e)) {
    warn(e.in(file));
    return;
  }
  if (!index.is_object() || !index.value("sprites", nlohmann::json()).is_object() ||
      !index.value("sheets", nlohmann::json()).is_array()) {
    warn(file + ": expected {\"pixelsPerUnit\": n, \"sheets\": [...], \"sprites\": {...}}");
    return;
  }
  hasIndex_ = true;
  float ppu = 200;
  if (auto it = index.find("pixelsPerUnit"); it != index.end() && it->is_number() && it->get<float>() > 0)
    ppu = it->get<float>();
  for (auto& name : index["sheets"]) {
    Sheet s;
    s.file = name.is_string() ? (fs::path(folder()) / "sprites" / name.get<std::string>()).string() : "";
    sheets_.push_back(std::move(s));
  }
  if (auto it = index.find("stageSheets"); it != index.end() && it->is_array())
    for (auto& i : *it)
      if (i.is_number_integer() && i.get<int>() >= 0 && i.get<int>() < int(sheets_.size()))
        sheets_[i.get<size_t>()].stage = true;
  for (auto& [path, e] : index["sprites"].items()) {
    std::string problem;
    Entry entry;
    if (!e.is_object()) problem = "expected {\"sheet\", \"x\", \"y\", \"w\", \"h\"}";
    if (problem.empty()) {
      entry.sheet = intKey(e, "sheet", -1, problem);
      entry.sprite.x = intKey(e, "x", -1, problem);
      entry.top = intKey(e, "y", -1, problem);
      entry.sprite.width = intKey(e, "w", -1, problem);
      entry.sprite.height = intKey(e, "h", -1, problem);
    }
    if (problem.empty() &&
        (entry.sheet < 0 || entry.sheet >= int(sheets_.size()) || sheets_[entry.sheet].file.empty()))
      problem = "sheet " + std::to_string(entry.sheet) + " is not in \"sheets\"";
    if (problem.empty() &&
        (entry.sprite.width <= 0 || entry.sprite.height <= 0 || entry.sprite.x < 0 || entry.top < 0))
      problem = "the rectangle needs x, y >= 0 and w, h > 0";
    if (problem.empty() && (int64_t(entry.sprite.x) + entry.sprite.width > kMaxImageSide ||
                            int64_t(entry.top) + entry.sprite.height > kMaxImageSide))
      problem =
          "the rectangle reaches past " + std::to_string(kMaxImageSide) + " pixels, further than any sheet";
    if (problem.empty()) {
      entry.sprite.pixelsPerUnit = ppu;
      if (auto it = e.find("pixelsPerUnit"); it != e.end()) {
        if (it->is_number() && it->get<float>() > 0)
          entry.sprite.pixelsPerUnit = it->get<float>();
        else
          problem = "\"pixelsPerUnit\" should be a number above 0";
      }
      if (auto it = e.find("size"); it != e.end()) {
        if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number() &&
            (*it)[0].get<float>() > 0 && (*it)[1].get<float>() > 0)
          entry.sprite.worldSize = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        else
          problem = "\"size\" should be [width, height] in world units, above 0";
      }
      if (auto it = e.find("pivot"); it != e.end()) {
        if (it->is_array() && it->size() == 2 && (*it)[0].is_number() && (*it)[1].is_number())
          entry.sprite.pivot = {(*it)[0].get<float>(), (*it)[1].get<float>()};
        else
          problem = "\"pivot\" should be [x, y]";
      }
    }
    if (!problem.empty()) {
      warn(file + ": sprite \"" + path + "\": " + problem);
      continue;
    }
    entry.sprite.path = path;
    entry.sprite.name = lastElement(path);
    sprites_.emplace(path, std::move(entry));
  }
}

bool Resources::hasSpriteIndex() {
  readIndex();
  return hasIndex_;
}

// Decodes a sheet at its first use. `tried` stays set after a failure, so a bad file is read and
// warned about once; freeSheet() clears it to allow a new decode.
Resources::Sheet& Resources::sheet(int index) {
  Sheet& s = sheets_[index];
  if (!s.tried) {
    s.tried = true;
    std::string error;
    s.texture = decodeImageFile(s.file, error);
    if (s.texture)
      s.texture->setPremultiplied(true);  // the asset build premultiplies the sheets
    else
      warn("cannot read sprite sheet " + s.file + ": " + error);
  }
  return s;
}

// Null for a path not in the index. The sprite returned belongs to sprites_, and freeSheet()
// empties its texture without removing it, so a caller that keeps the pointer past that needs
// another lookup to get the texture back.
const Sprite* Resources::findSprite(const std::string& path) {
  readIndex();
  auto it = sprites_.find(path);
  if (it == sprites_.end()) return nullptr;
  Entry& e = it->second;
  // Marked on every hit, not just the first, so that a scene reusing an already decoded sheet is
  // counted among its users.
  sheets_[e.sheet].foundSinceNoted = true;
  foundSinceNoted_ = true;
  // Placing is done once per decode. If the sheet could not be read, the sprite is still returned,
  // without a texture.
  if (!e.placed) {
    e.placed = true;
    Sheet& s = sheet(e.sheet);
    if (s.texture) {
      Sprite& sp = e.sprite;
      int w = s.texture->width(), h = s.texture->height();
      // The start is pulled inside first, then the size is cut. On a sheet 100 wide, x 90 with
      // width 20 becomes width 10, and x 120 becomes x 99 with width 1.
      if (sp.x + sp.width > w || e.top + sp.height > h) {
        warn(spriteIndexPath() + ": sprite \"" + path + "\" reaches outside " + s.file + " (" +
             std::to_string(w) + " x " + std::to_string(h) + "); cut to fit");
        sp.x = std::min(sp.x, w - 1);
        e.top = std::min(e.top, h - 1);
        sp.width = std::min(sp.width, w - sp.x);
        sp.height = std::min(sp.height, h - e.top);
      }
      // Turns the distance from the top into one from the bottom: height 1024, top 100 and sprite
      // height 50 give y 874. `top` is kept, so a later decode gives the same result.
      sp.y = h - (e.top + sp.height);
      sp.texture = s.texture;
    }
  }
  return &e.sprite;
}

void Resources::onPhase(Phase phase) {
  // Input comes before the frame's scene load (what was found since counts for the scene
  // that was active), Route after it and the new objects' start (what they found counts
  // for the new scene, and what the scene that went used alone is freed).
  if (phase == Phase::Input || phase == Phase::Route) noteScenes();
}

// Works in two steps whose order matters: finds since the last call are credited to the active
// scene, and then, if that scene has changed, sheets are freed. Reversed, a sheet the new scene
// has just found could be freed as unused.
void Resources::noteScenes() {
  const Engine& engine = Engine::current();
  const Scene* active = engine.activeScene();
  const std::string& name = engine.activeSceneName();
  if (foundSinceNoted_) {
    foundSinceNoted_ = false;
    for (Sheet& s : sheets_) {
      if (!s.foundSinceNoted) continue;
      s.foundSinceNoted = false;
      // Adds a scene once, so that users.size() counts different scenes.
      auto use = [&s](const std::string& scene) {
        if (std::find(s.users.begin(), s.users.end(), scene) == s.users.end()) s.users.push_back(scene);
      };
      use(name);
      // The first finds are those of the first scene and of the objects kept across
      // loads, which are not told apart: what they found stays.
      if (!firstFindsNoted_)
        for (auto& scene : engine.scenes()) use(scene->name());
    }
    // Set after the loop, so that every sheet in the first batch is credited to all loaded scenes.
    firstFindsNoted_ = true;
  }
  // The first call has no earlier scene to compare with, so it frees nothing.
  if (notedOnce_ && active != noted_) {
    for (size_t i = 0; i < sheets_.size(); ++i) {
      const Sheet& s = sheets_[i];
      bool usedNow = std::find(s.users.begin(), s.users.end(), name) != s.users.end();
      // A stage's sheet goes whenever the new scene does not show it, however many
      // stages borrowed from it; another sheet when the one scene that used it goes.
      if (s.texture && !usedNow && (s.stage || s.users.size() == 1)) freeSheet(int(i));
    }
    // A count of 1 means the cache is the last holder. A failed load is a null pointer with a
    // count of 0, so it stays and is not tried again.
    for (auto it = images_.begin(); it != images_.end();)
      it = it->second.use_count() == 1 ? images_.erase(it) : std::next(it);
#if defined(__GLIBC__)
    // glibc keeps freed pages for the process; give them back, so that the memory the
    // scene that went used is free for others, not just for this process.
    malloc_trim(0);
#endif
  }
  notedOnce_ = true;
  noted_ = active;
}

// Drops the sheet's own reference and those of its placed sprites; the pixels go once no one else
// holds the texture. Clearing `placed` and `tried` together makes the next findSprite() decode the
// sheet and hand out its texture again.
void Resources::freeSheet(int index) {
  for (auto& [path, e] : sprites_) {
    if (e.sheet != index || !e.placed) continue;
    e.placed = false;
    e.sprite.texture.reset();
  }
  Sheet& s = sheets_[index];
  s.texture.reset();
  s.tried = false;
}

Arrival Resources::arrival(const std::string& scene) {
  if (!packSource()) return {};
  if (!packsRead_) {
    packsRead_ = true;
    std::string file = (fs::path(folder()) / "packs.json").string(), text, error;
    if (readFile(file, text, error) == FileRead::Ok) {
      nlohmann::json packs;
      JsonError e;
      if (!parseJson(text, packs, e)) {
        warn(e.in(file));
      } else if (auto it = packs.find("scenes"); it != packs.end() && it->is_object()) {
        for (auto& [name, list] : it->items()) {
          if (!list.is_array()) continue;
          for (auto& pack : list)
            if (pack.is_string()) scenePacks_[name].push_back(pack.get<std::string>());
        }
      }
    }
  }
  auto it = scenePacks_.find(scene);
  if (it == scenePacks_.end()) return {};
  Arrival a;
  double loaded = 0, total = 0;
  for (const std::string& pack : it->second) {
    PackState p = packSource()(pack);
    if (p.in) continue;
    a.ready = false;
    a.unreachable = a.unreachable || p.unreachable;
    loaded += std::max(0.0, std::min(p.loaded, p.total));
    total += std::max(0.0, p.total);
  }
  if (!a.ready) a.fraction = total > 0 ? float(loaded / total) : 0;
  return a;
}

std::vector<std::string> Resources::decodedSheets() const {
  std::vector<std::string> out;
  for (const Sheet& s : sheets_)
    if (s.texture) out.push_back(fs::path(s.file).filename().string());
  return out;
}

// Lists every accepted sprite, decoded or not, sorted so that the order does not depend on the
// container.
std::vector<std::string> Resources::spritePaths() {
  readIndex();
  std::vector<std::string> out;
  out.reserve(sprites_.size());
  for (auto& [path, e] : sprites_) out.push_back(path);
  std::sort(out.begin(), out.end());
  return out;
}

// Images are cached under their full path, so a relative path and the matching absolute one share
// an entry. Failures are cached as null and warn once.
std::shared_ptr<Texture> Resources::loadImage(const std::string& path) {
  fs::path p(path);
  std::string file = p.is_absolute() ? path : (fs::path(folder()) / p).string();
  auto it = images_.find(file);
  if (it != images_.end()) return it->second;
  std::string error;
  auto tex = decodeImageFile(file, error);
  if (!tex) warn("cannot read image " + file + ": " + error);
  images_.emplace(file, tex);
  return tex;
}

// fonts_ owns the font and callers get a plain pointer. A font that cannot be baked is stored as
// null, so later requests return null without reading the file again.
const Font* Resources::findFont(const std::string& name) {
  auto it = fonts_.find(name);
  if (it != fonts_.end()) return it->second.get();
  std::string bytes, error;
  readFile((fs::path(folder()) / "fonts" / (name + ".ttf")).string(), bytes, error);
  auto font = Font::bake(std::vector<unsigned char>(bytes.begin(), bytes.end()));
  if (!font) warn("cannot read the font " + name + " under " + folder() + "/fonts");
  return (fonts_[name] = std::move(font)).get();
}

const Sprite* findSprite(const std::string& path) {
  return resources().findSprite(path);
}

}  // namespace gc

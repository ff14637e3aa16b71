// Resources: the game's data folder, and what is read from it by resource path.
//
// The program sets the data folder once at start-up, before the first lookup:
//   gc::setDataFolder(path);   // "" (the default): `data/` next to the executable if
//                              // there is one, else the build tree's `data/`
// Each engine has a Resources service that reads from that folder on first use:
//   - Sprites, from the sprite sheets the asset build writes to <data>/sprites/ and its
//     index <data>/sprites/sprites.json:
//       {"pixelsPerUnit": 154, "sheets": ["sheet0.png", ...], "stageSheets": [0],
//        "sprites": {"ui/next": {"sheet": 0, "x": 0, "y": 0, "w": 10, "h": 10, "size": [0.065, 0.065],
//                                "pivot": [0.5, 0.5]}}}
//     A sprite's key is its art file's path without ".svg"; x, y are the rectangle's top
//     left corner in the PNG (origin top left, as in the file); "size" (optional) is its
//     size in world units; pivot is 0..1 of the rectangle from its bottom left (default:
//     the centre); an entry may give its own "pixelsPerUnit". A sheet is decoded the first time one of its
//     sprites is found; an 8-bit palette sheet (what the asset build writes) stays a
//     palette texture, a byte a pixel (platform/assets/indexed_png.h).
//       const Sprite* s = gc::findSprite("LaptopProcess/Scene6/wallpprs/2");  // s->name == "2"
//   - Images: gc::loadImage("textures/board.png") decodes a PNG under the data folder
//     once and shares the texture.
//   - Fonts: resources().findFont("Comfortaa-Bold") bakes <data>/fonts/<name>.ttf once.
// Pixels are flipped on decoding so that rows run from the bottom, like every Texture.
// A bad index, a bad entry or an unreadable image is warned about once, naming the file
// and the entry, and then reads as missing. PNG only.
//
// Lifetimes: a sheet is kept while it may be needed and freed (its pixels, and so its
// GPU copy) when the scenes that use it go. Each sheet records the scenes that found its
// sprites (a scene's files find them while it loads; code finds them while its scene is
// active), and when the active scene changes, a sheet the new scene does not use is
// freed if it is a stage's ("stageSheets" in the index: the art of one stage folder,
// which later stages may borrow) or if one scene alone has used it. What several scenes
// share (the shell, the stage frame) and what the first scene and the objects kept
// across loads found stays. A freed sheet's sprites keep their entries and decode it again when they
// are next found. Images are freed at a scene change when nothing but the cache holds
// them; fonts stay.
//
// Data that comes later: the browser's page fetches the data in packs after the start
// (web/assemble.py). Then <data>/packs.json names the packs each scene needs,
//   {"scenes": {"LaptopScene4": ["LaptopScene2", "LaptopScene4"], ...}}
// and the page tells how a pack stands through the source the web backend sets
// (setPackSource). resources().arrival("LaptopScene4") says whether all the scene needs
// is here, and if not how far it has come; the loading screen waits for it. Without a
// packs.json, or without a source (a native run), everything is here.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/font.h"
#include "platform/render/sprite.h"

namespace gc {

// The process's data folder ("" restores the default).
void setDataFolder(std::string path);
std::string dataFolder();
// A path under the data folder; an absolute path is kept as it is.
std::string dataPath(std::string_view relative);

// How one pack stands.
struct PackState {
  bool in = true;
  bool unreachable = false;      // the last try to fetch it failed (no connection)
  double loaded = 0, total = 0;  // bytes
};
// The process's source of pack states (nullptr: every pack is in).
void setPackSource(std::function<PackState(const std::string& pack)> source);

// Whether a scene's data is all here.
struct Arrival {
  bool ready = true;
  bool unreachable = false;
  float fraction = 1;  // of the bytes it waits for, 0..1
};

class Resources : public Service {
 public:
  // The folder this engine reads from: the data folder at its first lookup.
  const std::string& folder();

  // A sprite by resource path, or nullptr. Its texture is null if its sheet is unreadable.
  const Sprite* findSprite(const std::string& path);
  // Every sprite path of the index, sorted (for messages that suggest a name).
  std::vector<std::string> spritePaths();
  bool hasSpriteIndex();
  std::string spriteIndexPath();

  // A PNG under the data folder (or an absolute path), decoded once; nullptr if unreadable.
  std::shared_ptr<Texture> loadImage(const std::string& path);
  // A font from <data>/fonts/<name>.ttf, baked once; nullptr when missing.
  const Font* findFont(const std::string& name);

  // Whether the data scene `name` needs has come (see "Data that comes later").
  Arrival arrival(const std::string& scene);

  // The sheets decoded now (file names), in index order: what the lifetimes keep.
  std::vector<std::string> decodedSheets() const;
  // Notes which scene found what, and frees what the scene that went used alone.
  void onPhase(Phase phase) override;

 private:
  struct Entry {
    Sprite sprite;
    int sheet = 0;
    int top = 0;  // the rectangle's top row in the file, counted from the top
    bool placed = false;
  };
  struct Sheet {
    std::string file;
    std::shared_ptr<Texture> texture;
    bool tried = false;
    bool stage = false;              // one stage's art (the index's "stageSheets")
    bool foundSinceNoted = false;    // a sprite was found since the last noteScenes
    std::vector<std::string> users;  // scenes that found its sprites
  };
  void readIndex();
  Sheet& sheet(int index);
  void noteScenes();
  void freeSheet(int index);

  std::string folder_;
  bool indexRead_ = false, hasIndex_ = false;
  std::unordered_map<std::string, Entry> sprites_;
  std::vector<Sheet> sheets_;
  bool foundSinceNoted_ = false, firstFindsNoted_ = false, notedOnce_ = false;
  const Scene* noted_ = nullptr;  // the active scene at the last noteScenes
  std::unordered_map<std::string, std::shared_ptr<Texture>> images_;
  std::unordered_map<std::string, std::unique_ptr<Font>> fonts_;
  bool packsRead_ = false;
  std::unordered_map<std::string, std::vector<std::string>> scenePacks_;
};

inline Resources& resources() {
  return Engine::current().service<Resources>();
}
inline std::shared_ptr<Texture> loadImage(const std::string& path) {
  return resources().loadImage(path);
}

// Decodes a PNG file into a texture (rows from the bottom); on failure returns nullptr
// and says why in `error`. decodeImage does the same for a file's bytes. An image past
// kMaxImagePixels or kMaxImageSide (platform/assets/indexed_png.h) is refused from its
// header, whichever decoder would read it.
std::shared_ptr<Texture> decodeImageFile(const std::string& file, std::string& error);
std::shared_ptr<Texture> decodeImage(std::string_view bytes, std::string& error);

}  // namespace gc

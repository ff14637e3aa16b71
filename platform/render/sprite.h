// Textures, sprites and the sprite renderer part.
//
// A Texture is 8-bit pixels kept on the CPU (rows from the bottom, so pixel (0, 0)
// is the bottom left), with a GPU copy that a renderer uploads when it is dirty. Pixels
// can be read and replaced whole or by a rectangle; the dirty rows are tracked so that
// a renderer uploads only what changed (the dirty rectangle: rows, and the columns of
// those rows). Code that writes through pixel() marks what it wrote itself (markDirty,
// markDirtyRows for whole rows). Textures have no mipmaps and clamp at the edges; the filter is
// chosen. Headless, images decode and pixels are real; nothing is uploaded.
//
// A texture is RGBA (four bytes a pixel) or indexed: one byte a pixel naming a colour of
// its palette of 256 RGBA colours. The sprite sheets are 8-bit palette images and stay
// so in memory, a quarter of the bytes; the renderer expands their rows as it uploads
// them, and getPixels expands too. Only RGBA textures are written (pixel, setPixels).
//
// The GPU draws with premultiplied alpha. A texture's pixels are straight (colour and
// alpha apart: what code that paints wants) unless it says it is premultiplied (the
// sprite sheets, which the asset build premultiplies, and the font); a renderer
// premultiplies a straight texture's rows as it uploads them.
//
//   auto tex = std::make_shared<Texture>(64, 32, TextureFilter::Nearest);
//   tex->pixel(3, 4)[3] = 0;  tex->markDirty(3, 4, 3, 4);
//   // a renderer: if (tex->dirty()) upload columns dirtyFirstColumn()..dirtyLastColumn()
//   // of rows dirtyFirstRow()..dirtyLastRow(); tex->clearDirty();
//
// A Sprite is a rectangle of a texture (a sprite sheet) with a pivot and a scale:
// `pixelsPerUnit` texture pixels make one world unit, unless the sprite has a
// `worldSize` of its own (the built art does: its size comes from the SVG, whatever
// density it was drawn at). Sprites are found by resource
// path ("LaptopProcess/Scene6/wallpprs/2"); a sprite's name is the last path element.
// findSprite lives with the resources (platform/assets/resources.h).
//
// SpriteRenderer draws a sprite on its object: colour tint, sorting order (higher is in
// front; equal orders draw in hierarchy order), flips, and the simple or tiled draw mode
// (tiled repeats the sprite over `size` world units). The drawn rectangle is placed by
// the sprite's pivot at the object's origin; a flip mirrors it about that origin. Every
// enabled renderer on an active object is listed by the SpriteRenderers service, which
// is how a renderer finds them without walking the scenes.
#pragma once

#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/colored.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/core/types.h"

namespace gc {

enum class TextureFilter { Nearest, Linear };

// A texture's pixel bytes, from malloc: an image decoder's buffer (stb_image mallocs its
// pixels) becomes the texture's own, with no second copy of a whole sheet in between.
struct FreePixels {
  void operator()(uint8_t* p) const { std::free(p); }
};
using PixelBuffer = std::unique_ptr<uint8_t[], FreePixels>;
// Room for `bytes` bytes, not cleared (throws std::bad_alloc when there is none).
PixelBuffer allocatePixels(size_t bytes);
// An indexed texture's colours, RGBA.
using Palette = std::array<std::array<uint8_t, 4>, 256>;

class Texture {
 public:
  // All pixels transparent black, and all rows dirty, so the first upload sends them.
  Texture(int width, int height, TextureFilter filter = TextureFilter::Linear);
  // Takes these pixels (width * height * 4 bytes, rows from the bottom), all rows dirty.
  Texture(int width, int height, PixelBuffer rgba, TextureFilter filter = TextureFilter::Linear);
  // Indexed: takes these indices (width * height bytes, rows from the bottom).
  Texture(int width, int height, PixelBuffer indices, const Palette& palette,
          TextureFilter filter = TextureFilter::Linear);
  int width() const { return width_; }
  int height() const { return height_; }
  TextureFilter filter() const { return filter_; }
  // A new filter marks every row dirty, so the renderer re-sends the texture with it.
  void setFilter(TextureFilter f);
  // Whether the colours are already multiplied by alpha (default: straight).
  bool premultiplied() const { return premultiplied_; }
  void setPremultiplied(bool p);
  bool indexed() const { return palette_ != nullptr; }
  // An indexed texture's indices (width * height bytes, rows from the bottom) and palette.
  const uint8_t* indices() const { return indexed() ? pixels_.get() : nullptr; }
  const Palette* palette() const { return palette_.get(); }
  // The bytes kept: four a pixel, or one when indexed.
  size_t byteCount() const { return size_t(width_) * height_ * (indexed() ? 1 : 4); }
  // An RGBA texture's bytes, row by row from the bottom row up.
  std::span<const uint8_t> pixels() const { return {rgba(0, 0), byteCount()}; }
  uint8_t* pixel(int x, int y) { return const_cast<uint8_t*>(rgba(x, y)); }
  const uint8_t* pixel(int x, int y) const { return rgba(x, y); }
  // Copies a rectangle out as RGBA; `rgba` receives w * h pixels, rows from the bottom.
  void getPixels(int x, int y, int w, int h, uint8_t* rgba) const;
  // Replaces all pixels (width * height * 4 bytes).
  void setPixels(const uint8_t* rgba);
  // Replaces a rectangle; `rgba` holds w * h pixels, rows from the bottom.
  void setPixels(int x, int y, int w, int h, const uint8_t* rgba);
  // Marks rows changed by direct writes through pixel() (inclusive, clamped to the texture).
  void markDirtyRows(int firstRow, int lastRow) { markDirty(0, firstRow, width_ - 1, lastRow); }
  // Marks a rectangle changed (inclusive corners, clamped to the texture).
  void markDirty(int firstColumn, int firstRow, int lastColumn, int lastRow);
  // The rectangle changed since the renderer last uploaded: rows (an empty range when
  // nothing changed) and columns.
  int dirtyFirstRow() const { return dirtyFirst_; }
  int dirtyLastRow() const { return dirtyLast_; }
  int dirtyFirstColumn() const { return dirtyLeft_; }
  int dirtyLastColumn() const { return dirtyRight_; }
  bool dirty() const { return dirtyFirst_ <= dirtyLast_; }
  void clearDirty();
  // The GPU copy: which renderer made it (0: none yet) and its name there. A texture
  // that goes hands its name back (releasedGpuTextures) for that renderer to delete.
  struct GpuCopy {
    uint32_t owner = 0, name = 0;
    TextureFilter filter = TextureFilter::Linear;  // the copy's filter
  } gpu;
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

 private:
  int width_, height_;
  TextureFilter filter_;
  bool premultiplied_ = false;
  PixelBuffer pixels_;
  std::unique_ptr<Palette> palette_;  // null: RGBA
  const uint8_t* rgba(int x, int y) const {
    assert(!indexed() && "an indexed texture's pixels are read through getPixels");
    return &pixels_[(size_t(y) * width_ + x) * 4];
  }
  int dirtyFirst_ = 0, dirtyLast_ = -1, dirtyLeft_ = 0, dirtyRight_ = -1;
};

// Multiplies `count` RGBA pixels' colours by their alpha, in place (rounded), and back:
// unpremultiply divides (a transparent pixel stays black).
void premultiplyAlpha(uint8_t* rgba, size_t count);
void unpremultiplyAlpha(uint8_t* rgba, size_t count);

// GPU copies of textures that are gone, for their renderer to delete.
struct ReleasedGpuTexture {
  uint32_t owner, name;
};
std::vector<ReleasedGpuTexture>& releasedGpuTextures();

struct Sprite {
  std::string path;  // resource path, "" for sprites made at run time
  std::string name;  // the last path element
  std::shared_ptr<Texture> texture;
  int x = 0, y = 0, width = 0, height = 0;  // the rectangle in the texture, pixels from the bottom left
  Vec2 pivot{0.5f, 0.5f};                   // 0..1 of the rectangle, from its bottom left
  float pixelsPerUnit = 200;
  Vec2 worldSize{0, 0};  // {0, 0}: the rectangle over pixelsPerUnit
  // The size in world units.
  Vec2 size() const {
    return worldSize.x > 0 ? worldSize : Vec2{width / pixelsPerUnit, height / pixelsPerUnit};
  }
  // A sprite showing a whole texture (a canvas made at run time, a loaded image).
  static Sprite ofTexture(std::shared_ptr<Texture> texture, std::string name = {}, float pixelsPerUnit = 200,
                          Vec2 pivot = {0.5f, 0.5f});
};

// Sprites by resource path, from the built sprite sheets (see platform/assets/resources.h).
// Returns nullptr when there is no such sprite.
const Sprite* findSprite(const std::string& path);

// Anything that shows one sprite that others may swap: sprite renderers, UI images.
// Keyframe animations step sprite frames through it.
class HasSprite {
 public:
  virtual ~HasSprite() = default;
  virtual const Sprite* getSprite() const = 0;
  virtual void setSprite(const Sprite* s) = 0;
};

enum class DrawMode { Simple, Tiled };

// How a sprite's texels become colour.
enum class Material : uint8_t {
  Normal,  // texture times tint
  // Every texel whose alpha byte is at least 1 shows at the tint's opacity (wipeable
  // dust). With linear filtering the edge between such texels and transparent ones is
  // soft, one texel wide; with nearest filtering it is the texels' own square edge.
  AlphaOne,
};

// The most tiles one tiled sprite draws, and the largest tiled area (world units a side).
inline constexpr int kMaxTiles = 4096;
inline constexpr float kMaxTiledSize = 1000;

class SpriteRenderer : public Component, public Colored, public HasSprite {
 public:
  const Sprite* sprite = nullptr;
  Color tint;
  int sortingOrder = 0;
  bool flipX = false, flipY = false;
  DrawMode drawMode = DrawMode::Simple;
  Material material = Material::Normal;
  Vec2 size{1, 1};  // tiled: the area covered, world units (before the object's scale)

  Color color() const override { return tint; }
  void setColor(Color c) override { tint = c; }
  const Sprite* getSprite() const override { return sprite; }
  void setSprite(const Sprite* s) override { sprite = s; }
  // The drawn rectangle's size in world units before the object's scale: the sprite's
  // size (none: zero) in simple mode, `size` in tiled mode.
  Vec2 drawnSize() const;
  // The size of one tile of the drawn rectangle: the drawn size in simple mode, the
  // sprite's in tiled mode, but larger where more than kMaxTiles would be drawn.
  Vec2 tileSize() const;
  // The drawn rectangle in the object's local units: min and max corners.
  void localBounds(Vec2& min, Vec2& max) const;
  // The world-space bounding rectangle under the object's full transform: min and max corners.
  void worldBounds(Vec2& min, Vec2& max) const;
  // "sprite": {name, color, sortingOrder, size, bounds: [minx, miny, maxx, maxy]}
  void dumpPart(nlohmann::json& entry) const override;
  void onEnable() override;
  void onDisable() override;
};

// The scene file's check: a tiled area of at most kMaxTiledSize a side and kMaxTiles tiles.
void validateSpriteRenderer(SpriteRenderer& r);

// The enabled sprite renderers on active objects, in the order they were enabled. A
// renderer walks all() each frame (no allocation) and sorts by sorting order itself.
class SpriteRenderers : public Service {
 public:
  const std::vector<SpriteRenderer*>& all() const { return list_; }
  void join(SpriteRenderer& r) { list_.push_back(&r); }
  void leave(SpriteRenderer& r);

 private:
  std::vector<SpriteRenderer*> list_;
};

// Scene files name sprites by resource path, looked up in the current engine's Resources;
// an unknown path is an error that suggests the closest known one. null is no sprite.
template <>
struct FieldCodec<const Sprite*> {
  static void read(const nlohmann::json& j, const Sprite*& v, LoadContext& ctx);
  static nlohmann::json write(const Sprite* v);
};

// "simple" or "tiled".
template <>
struct EnumNames<DrawMode> {
  static constexpr const char* values[] = {"simple", "tiled"};
};

}  // namespace gc

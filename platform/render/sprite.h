// Textures, sprites and the sprite renderer part.
//
// A Texture is 8-bit RGBA pixels kept on the CPU (rows from the bottom, so pixel (0, 0)
// is the bottom left), with a GPU copy that a renderer uploads when it is dirty. Pixels
// can be read and replaced whole or by a rectangle; the dirty rows are tracked so that
// a renderer uploads only what changed. Headless, nothing is uploaded.
//
// A Sprite is a rectangle of a texture (a sprite sheet) with a pivot and a scale:
// `pixelsPerUnit` texture pixels make one world unit. Sprites are found by resource
// path ("LaptopProcess/Scene6/wallpprs/2"); a sprite's name is the last path element.
//
// SpriteRenderer draws a sprite on its object: colour tint, sorting order (higher is in
// front; equal orders draw in hierarchy order), flips, and the simple or tiled draw mode
// (tiled repeats the sprite over `size` world units).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/colored.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/types.h"

namespace gc {

enum class TextureFilter { Nearest, Linear };

class Texture {
 public:
  Texture(int width, int height, TextureFilter filter = TextureFilter::Linear);
  int width() const { return width_; }
  int height() const { return height_; }
  TextureFilter filter() const { return filter_; }
  // RGBA bytes, row by row from the bottom row up.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint8_t* pixel(int x, int y) { return &pixels_[(size_t(y) * width_ + x) * 4]; }
  const uint8_t* pixel(int x, int y) const { return &pixels_[(size_t(y) * width_ + x) * 4]; }
  // Replaces all pixels (width * height * 4 bytes).
  void setPixels(const uint8_t* rgba);
  // Replaces a rectangle; `rgba` holds w * h pixels, rows from the bottom.
  void setPixels(int x, int y, int w, int h, const uint8_t* rgba);
  // Marks rows changed by direct writes through pixel().
  void markDirtyRows(int firstRow, int lastRow);
  // Rows changed since the renderer last uploaded, or an empty range.
  int dirtyFirstRow() const { return dirtyFirst_; }
  int dirtyLastRow() const { return dirtyLast_; }
  bool dirty() const { return dirtyFirst_ <= dirtyLast_; }
  void clearDirty();
  // The renderer's handle for the GPU copy (0: none yet).
  uint32_t gpuHandle = 0;

 private:
  int width_, height_;
  TextureFilter filter_;
  std::vector<uint8_t> pixels_;
  int dirtyFirst_ = 0, dirtyLast_;
};

struct Sprite {
  std::string path;  // resource path, "" for sprites made at run time
  std::string name;  // the last path element
  std::shared_ptr<Texture> texture;
  int x = 0, y = 0, width = 0, height = 0;  // the rectangle in the texture, pixels from the bottom left
  Vec2 pivot{0.5f, 0.5f};                   // 0..1 of the rectangle
  float pixelsPerUnit = 200;
  Vec2 size() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
};

// Sprites by resource path, from the built sprite sheets (see assets/README.md).
// Returns nullptr when there is no such sprite.
const Sprite* findSprite(const std::string& path);

enum class DrawMode { Simple, Tiled };

// How a sprite's texels become colour.
enum class Material : uint8_t {
  Normal,    // texture times tint, straight alpha
  AlphaOne,  // every texel whose alpha byte is at least 1 shows at the tint's opacity (wipeable dust)
};

class SpriteRenderer : public Component, public Colored {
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
  // The drawn rectangle's size in world units before the object's scale.
  Vec2 drawnSize() const;
  // The world-space bounding rectangle: min and max corners.
  void worldBounds(Vec2& min, Vec2& max) const;
  void dumpPart(nlohmann::json& entry) const override;
};

// Scene files name sprites by resource path; an unknown path is an error.
template <>
struct FieldCodec<const Sprite*> {
  static void read(const nlohmann::json& j, const Sprite*& v, LoadContext& ctx);
  static nlohmann::json write(const Sprite* v);
};

}  // namespace gc

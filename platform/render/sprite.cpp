#include "platform/render/sprite.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/assets/resources.h"
#include "platform/core/object.h"
#include "platform/data/reading.h"

namespace gc {

// ---- Texture ----

PixelBuffer allocatePixels(size_t bytes) {
  PixelBuffer p(static_cast<uint8_t*>(std::malloc(bytes)));
  if (!p) throw std::bad_alloc();
  return p;
}

Texture::Texture(int width, int height, TextureFilter filter)
    : Texture(width, height, allocatePixels(size_t(width) * height * 4), filter) {
  // No palette is set yet, so byteCount() is four bytes a pixel and the whole buffer is cleared.
  std::memset(pixels_.get(), 0, byteCount());
}

Texture::Texture(int width, int height, PixelBuffer rgba, TextureFilter filter)
    : width_(width), height_(height), filter_(filter), pixels_(std::move(rgba)) {
  assert(width > 0 && height > 0 && pixels_);
  markDirtyRows(0, height - 1);
}

Texture::Texture(int width, int height, PixelBuffer indices, const Palette& palette, TextureFilter filter)
    : Texture(width, height, std::move(indices), filter) {
  // Set after the delegated constructor has run; from here indexed() is true and byteCount() drops
  // to one byte a pixel.
  palette_ = std::make_unique<Palette>(palette);
}

Texture::~Texture() {
  // Only queues the name, with no GPU call here. Owner 0 means no renderer made a copy, so there
  // is nothing to hand back.
  if (gpu.owner != 0) releasedGpuTextures().push_back({gpu.owner, gpu.name});
}

std::vector<ReleasedGpuTexture>& releasedGpuTextures() {
  // Never destroyed: textures in other static caches may go after it at exit.
  static auto* released = new std::vector<ReleasedGpuTexture>;
  return *released;
}

void Texture::setFilter(TextureFilter f) {
  if (f == filter_) return;
  filter_ = f;
  markDirtyRows(0, height_ - 1);
}

// Adding 127 before dividing by 255 rounds to nearest: colour 200 at alpha 128 gives 25727 / 255 =
// 100. Opaque pixels would not change and are skipped.
void premultiplyAlpha(uint8_t* rgba, size_t count) {
  for (uint8_t* p = rgba; p != rgba + count * 4; p += 4) {
    unsigned a = p[3];
    if (a == 255) continue;
    p[0] = uint8_t((p[0] * a + 127) / 255);
    p[1] = uint8_t((p[1] * a + 127) / 255);
    p[2] = uint8_t((p[2] * a + 127) / 255);
  }
}

void unpremultiplyAlpha(uint8_t* rgba, size_t count) {
  for (uint8_t* p = rgba; p != rgba + count * 4; p += 4) {
    unsigned a = p[3];
    if (a == 255) continue;
    // Adding a / 2 rounds to nearest, so 100 at alpha 128 gives 25564 / 128 = 199; a round trip
    // from 200 can thus lose a step. The clamp matters when a colour exceeds its alpha: 200 at
    // alpha 100 would give 510, which does not fit a byte.
    for (int c = 0; c < 3; ++c) p[c] = a == 0 ? 0 : uint8_t(std::min(255u, (p[c] * 255 + a / 2) / a));
  }
}

void Texture::setPremultiplied(bool p) {
  if (p == premultiplied_) return;
  premultiplied_ = p;
  // The stored bytes stay as they are; only their conversion on upload differs, so every row has
  // to be sent again.
  markDirtyRows(0, height_ - 1);
}

void Texture::getPixels(int x, int y, int w, int h, uint8_t* rgba) const {
  assert(x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= width_ && y + h <= height_);
  for (int row = 0; row < h; ++row) {
    uint8_t* to = rgba + size_t(row) * w * 4;
    if (!indexed()) {
      std::memcpy(to, pixel(x, y + row), size_t(w) * 4);
      continue;
    }
    const uint8_t* index = &pixels_[size_t(y + row) * width_ + x];
    for (int i = 0; i < w; ++i, to += 4) std::memcpy(to, (*palette_)[index[i]].data(), 4);
  }
}

void Texture::setPixels(const uint8_t* rgba) {
  std::memcpy(pixel(0, 0), rgba, byteCount());
  markDirtyRows(0, height_ - 1);
}

void Texture::setPixels(int x, int y, int w, int h, const uint8_t* rgba) {
  assert(x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= width_ && y + h <= height_);
  if (w == 0 || h == 0) return;
  for (int row = 0; row < h; ++row) std::memcpy(pixel(x, y + row), rgba + size_t(row) * w * 4, size_t(w) * 4);
  markDirty(x, y, x + w - 1, y + h - 1);
}

void Texture::markDirty(int firstColumn, int firstRow, int lastColumn, int lastRow) {
  firstRow = std::max(firstRow, 0);
  lastRow = std::min(lastRow, height_ - 1);
  firstColumn = std::max(firstColumn, 0);
  lastColumn = std::min(lastColumn, width_ - 1);
  if (firstRow > lastRow || firstColumn > lastColumn) return;
  if (dirty()) {
    dirtyFirst_ = std::min(dirtyFirst_, firstRow);
    dirtyLast_ = std::max(dirtyLast_, lastRow);
    dirtyLeft_ = std::min(dirtyLeft_, firstColumn);
    dirtyRight_ = std::max(dirtyRight_, lastColumn);
  } else {
    dirtyFirst_ = firstRow;
    dirtyLast_ = lastRow;
    dirtyLeft_ = firstColumn;
    dirtyRight_ = lastColumn;
  }
}

void Texture::clearDirty() {
  dirtyFirst_ = 0;
  dirtyLast_ = -1;
  dirtyLeft_ = 0;
  dirtyRight_ = -1;
}

// ---- Sprite ----

Sprite Sprite::ofTexture(std::shared_ptr<Texture> texture, std::string name, float pixelsPerUnit,
                         Vec2 pivot) {
  Sprite s;
  s.name = std::move(name);
  // The size is read before the texture pointer is moved away below; the texture must not be null.
  s.width = texture->width();
  s.height = texture->height();
  s.texture = std::move(texture);
  s.pivot = pivot;
  s.pixelsPerUnit = pixelsPerUnit;
  return s;
}

// ---- SpriteRenderer ----

Vec2 SpriteRenderer::drawnSize() const {
  if (drawMode == DrawMode::Tiled) return size;
  return sprite ? sprite->size() : Vec2{};
}

Vec2 SpriteRenderer::tileSize() const {
  Vec2 area = drawnSize();
  if (drawMode != DrawMode::Tiled || !sprite) return area;
  Vec2 full = sprite->size();
  // A sprite side of zero takes the area's side, which counts as one tile and avoids dividing by
  // zero. For a 100 by 100 area and a 1 by 1 sprite, 10000 tiles exceed kMaxTiles, so the tile
  // doubles to 2 by 2 and 2500 remain.
  Vec2 tile{full.x > 0 ? full.x : area.x, full.y > 0 ? full.y : area.y};
  // Tiles twice the size until few enough cover the area (at most some hundred turns:
  // a float doubles to infinity), so that the drawing loops always end.
  auto count = [&area](Vec2 t) { return double(std::ceil(area.x / t.x)) * double(std::ceil(area.y / t.y)); };
  while (count(tile) > kMaxTiles) tile = {tile.x * 2, tile.y * 2};
  return tile;
}

void validateSpriteRenderer(SpriteRenderer& r) {
  if (r.drawMode != DrawMode::Tiled) return;
  // Written as a negated range so that NaN, which fails every comparison, is rejected as well.
  if (!(r.size.x >= 0 && r.size.y >= 0 && r.size.x <= kMaxTiledSize && r.size.y <= kMaxTiledSize))
    throw FieldError("size: a tiled sprite covers 0 to " + std::to_string(int(kMaxTiledSize)) +
                     " units a side");
  if (!r.sprite) return;
  Vec2 full = r.sprite->size();
  // Partly covered tiles count whole: 10 units over a 0.3 unit sprite is 34 tiles. Unlike
  // tileSize, which enlarges the tiles, this refuses a size that needs too many.
  double across = full.x > 0 ? std::ceil(r.size.x / full.x) : 1,
         up = full.y > 0 ? std::ceil(r.size.y / full.y) : 1;
  if (across * up > kMaxTiles)
    throw FieldError("size: " + std::to_string(int64_t(across * up)) + " tiles of the sprite; at most " +
                     std::to_string(kMaxTiles));
}

void SpriteRenderer::localBounds(Vec2& min, Vec2& max) const {
  Vec2 area = drawnSize();
  Vec2 pivot = sprite ? sprite->pivot : Vec2{0.5f, 0.5f};
  min = {-pivot.x * area.x, -pivot.y * area.y};
  max = {min.x + area.x, min.y + area.y};
  // Mirroring negates both ends, which reverses their order, so they are swapped first to keep min
  // below max. A width of 4 with pivot 0.25 spans -1..3, and flipped -3..1.
  if (flipX) {
    std::swap(min.x, max.x);
    min.x = -min.x;
    max.x = -max.x;
  }
  if (flipY) {
    std::swap(min.y, max.y);
    min.y = -min.y;
    max.y = -max.y;
  }
}

void SpriteRenderer::worldBounds(Vec2& min, Vec2& max) const {
  Vec2 lo, hi;
  localBounds(lo, hi);
  const Mat4& m = object().localToWorld();
  // All four corners are needed, since under a rotation any of them can be the extreme one. The
  // first seeds the bounds and the others widen them.
  const Vec3 corners[4] = {{lo.x, lo.y, 0}, {hi.x, lo.y, 0}, {hi.x, hi.y, 0}, {lo.x, hi.y, 0}};
  for (int i = 0; i < 4; ++i) {
    Vec3 w = m.transformPoint(corners[i]);
    if (i == 0) {
      min = max = w.xy();
    } else {
      min = {std::min(min.x, w.x), std::min(min.y, w.y)};
      max = {std::max(max.x, w.x), std::max(max.y, w.y)};
    }
  }
}

void SpriteRenderer::dumpPart(nlohmann::json& entry) const {
  Vec2 lo, hi;
  worldBounds(lo, hi);
  Vec2 s = drawnSize();
  entry["sprite"] = {{"name", sprite ? nlohmann::json(sprite->name) : nlohmann::json()},
                     {"color", {tint.r, tint.g, tint.b, tint.a}},
                     {"sortingOrder", sortingOrder},
                     {"size", {s.x, s.y}},
                     {"bounds", {lo.x, lo.y, hi.x, hi.y}}};
}

void SpriteRenderer::onEnable() {
  // Without the service the renderer is simply not listed. join does not look for duplicates, so
  // each onEnable needs its matching onDisable.
  if (auto* list = Engine::current().findService<SpriteRenderers>()) list->join(*this);
}

void SpriteRenderer::onDisable() {
  if (auto* list = Engine::current().findService<SpriteRenderers>()) list->leave(*this);
}

void SpriteRenderers::leave(SpriteRenderer& r) {
  // Erasing in place keeps the others in the order they were enabled; a renderer that is not
  // listed is ignored. The erase shifts the vector, so it must not happen while someone iterates
  // over all().
  auto it = std::find(list_.begin(), list_.end(), &r);
  if (it != list_.end()) list_.erase(it);
}

// ---- codecs ----

void FieldCodec<const Sprite*>::read(const nlohmann::json& j, const Sprite*& v, LoadContext&) {
  if (j.is_null()) {
    v = nullptr;
    return;
  }
  if (!j.is_string()) throw FieldError("expected a sprite path (\"folder/name\") or null");
  std::string path = j.get<std::string>();
  Resources& res = resources();
  // The result is stored before it is checked, so v is already null when the error below is
  // thrown.
  v = res.findSprite(path);
  if (v) return;
  std::string msg = "unknown sprite " + shortQuote(path);
  if (!res.hasSpriteIndex()) {
    msg += " (no sprite index at " + res.spriteIndexPath() + ")";
  } else if (std::string near = closestName(path, res.spritePaths()); !near.empty()) {
    msg += " (did you mean \"" + near + "\"?)";
  }
  throw FieldError(msg);
}

nlohmann::json FieldCodec<const Sprite*>::write(const Sprite* v) {
  if (!v) return nullptr;
  // Sprites made at run time have an empty path, so their name is written instead.
  return v->path.empty() ? v->name : v->path;
}

}  // namespace gc

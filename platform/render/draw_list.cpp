#include "platform/render/draw_list.h"

#include <algorithm>
#include <cmath>

#include "platform/assets/resources.h"
#include "platform/effects/particles.h"
#include "platform/render/font.h"
#include "platform/render/sprite.h"
#include "platform/services/ads.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"
#include "platform/ui/ui.h"

namespace gc {

namespace {
// Records which component type an Item's untyped pointer was made from.
enum ItemKind : uint8_t { kSprite, kParticles };

// Clamps first, so an out-of-range colour cannot wrap around in the byte; 0.5 becomes 127.5 and
// rounds to 128.
uint8_t toByte(float v) {
  return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}
}  // namespace

// Opaque red packs to 0xFF0000FF.
uint32_t packColor(float r, float g, float b, float a) {
  return uint32_t(toByte(r)) | uint32_t(toByte(g)) << 8 | uint32_t(toByte(b)) << 16 |
         uint32_t(toByte(a)) << 24;
}

void DrawList::collect(const SceneObject& o, int& sequence) {
  // Returning here also skips the children, so an inactive parent hides its whole subtree.
  if (!o.activeSelf() || o.isDestroyed()) return;
  for (auto& c : o.components()) {
    if (c->removed() || !c->enabled()) continue;
    if (auto* s = dynamic_cast<const SpriteRenderer*>(c.get())) {
      // Fully transparent sprites are dropped here and cost no vertices. The sequence number grows
      // in visiting order, parent before children, so at equal sorting order a child paints over
      // its parent.
      if (s->sprite && s->sprite->texture && s->tint.a > 0)
        items_.push_back({s->sortingOrder, sequence++, s, kSprite});
    } else if (auto* p = dynamic_cast<const ParticleSystem*>(c.get())) {
      if (p->aliveCount() > 0 && p->sprite && p->sprite->texture)
        items_.push_back({p->sortingOrder, sequence++, p, kParticles});
    }
  }
  for (auto& ch : o.children()) collect(*ch, sequence);
}

void DrawList::addQuad(const Texture* texture, Material material, const float p[8], const float uv[4],
                       uint32_t color) {
  // Each quad has 4 vertices and 6 indices, so with 40 vertices stored the next quad starts at
  // index 60. This must be computed before the new vertices are pushed.
  int first = int(vertices_.size() / 4) * 6;
  // Only the last batch may be extended, since joining an earlier one would change the painting
  // order. Quads with textures A, B, A therefore make three batches.
  if (batches_.empty() || batches_.back().texture != texture || batches_.back().material != material) {
    batches_.push_back({texture, material, first, 0});
    // A texture is listed once, when a batch of it starts.
    if (std::find(textures_.begin(), textures_.end(), texture) == textures_.end())
      textures_.push_back(texture);
  }
  batches_.back().indexCount += 6;
  // The corners go in as bottom left, bottom right, top right, top left; the renderer's index
  // pattern relies on that order.
  vertices_.push_back({p[0], p[1], uv[0], uv[1], color});
  vertices_.push_back({p[2], p[3], uv[2], uv[1], color});
  vertices_.push_back({p[4], p[5], uv[2], uv[3], color});
  vertices_.push_back({p[6], p[7], uv[0], uv[3], color});
}

void DrawList::emitParticles(const ParticleSystem& ps, const Camera& camera) {
  const Sprite& sp = *ps.sprite;
  const Texture& tex = *sp.texture;
  // Dividing by the half extents maps the visible area to -1..1 once the camera position is
  // subtracted.
  float sx = 1.0f / camera.halfWidth(), sy = 1.0f / camera.halfHeight();
  float uv[4] = {float(sp.x) / tex.width(), float(sp.y) / tex.height(), float(sp.x + sp.width) / tex.width(),
                 float(sp.y + sp.height) / tex.height()};
  Vec2 full = sp.size();
  // A particle's size is its height, and its width follows the sprite's shape: a 2 by 1 sprite at
  // size 3 is drawn 6 wide and 3 high. A sprite without height counts as square.
  float aspect = full.y > 0 ? full.x / full.y : 1;
  for (const Particle& p : ps.live()) {
    Vec3 c = ps.worldPosition(p) - camera.position;
    float hw = p.size * 0.5f * aspect, hh = p.size * 0.5f;
    float q[8] = {(c.x - hw) * sx, (c.y - hh) * sy, (c.x + hw) * sx, (c.y - hh) * sy,
                  (c.x + hw) * sx, (c.y + hh) * sy, (c.x - hw) * sx, (c.y + hh) * sy};
    addQuad(&tex, Material::Normal, q, uv, packColor(p.color.r, p.color.g, p.color.b, p.color.a));
  }
}

void DrawList::emitItem(const Item& item, const Camera& camera) {
  // The untyped pointer has to be cast back to exactly the type collect() stored, which kind
  // tells.
  if (item.kind == kParticles) {
    emitParticles(*static_cast<const ParticleSystem*>(item.what), camera);
    return;
  }
  const auto& r = *static_cast<const SpriteRenderer*>(item.what);
  const Sprite& sp = *r.sprite;
  const Texture& tex = *sp.texture;
  const Mat4& m = r.object().localToWorld();
  float sx = 1.0f / camera.halfWidth(), sy = 1.0f / camera.halfHeight();
  Vec3 cam = camera.position;
  uint32_t color = packColor(r.tint.r, r.tint.g, r.tint.b, r.tint.a);
  Material material = r.material;

  Vec2 area = r.drawnSize();
  // The drawn rectangle in local units, placed by the sprite's pivot (a flip mirrors it
  // about the object's origin).
  Vec2 lo, hi;
  r.localBounds(lo, hi);
  float left = lo.x, bottom = lo.y;
  // Texture coordinates of the sprite's rectangle (v = 0 at the bottom row, rows from the bottom).
  float u0 = float(sp.x) / tex.width(), u1 = float(sp.x + sp.width) / tex.width();
  float v0 = float(sp.y) / tex.height(), v1 = float(sp.y + sp.height) / tex.height();
  // Swapping the ends mirrors the picture inside each tile. The crop below still works, because u1
  // - u0 then becomes negative and the tile is cut from the mirrored start.
  if (r.flipX) std::swap(u0, u1);
  if (r.flipY) std::swap(v0, v1);

  // Simple mode is one tile the size of the drawn area; tiled mode repeats the sprite
  // at its own size and crops the last tile of each row and column.
  Vec2 tile = r.tileSize();
  float tileW = tile.x, tileH = tile.y;
  // A tile without size would keep the loops below from advancing.
  if (tileW <= 0 || tileH <= 0) return;
  // The small slack stops a rounding error from adding a sliver of a tile at the end. An area 2.5
  // wide with tiles 1 wide gives tiles at 0, 1 and 2, the last 0.5 wide and showing half of the
  // sprite.
  for (float y = 0; y < area.y - 1e-5f; y += tileH) {
    float h = std::min(tileH, area.y - y), fv = h / tileH;
    for (float x = 0; x < area.x - 1e-5f; x += tileW) {
      float w = std::min(tileW, area.x - x), fu = w / tileW;
      float lx = left + x, ly = bottom + y;
      // Each corner is transformed by itself, so the object's rotation and scale carry over to the
      // quad.
      Vec3 c[4] = {m.transformPoint({lx, ly, 0}), m.transformPoint({lx + w, ly, 0}),
                   m.transformPoint({lx + w, ly + h, 0}), m.transformPoint({lx, ly + h, 0})};
      float p[8];
      for (int i = 0; i < 4; ++i) {
        p[i * 2] = (c[i].x - cam.x) * sx;
        p[i * 2 + 1] = (c[i].y - cam.y) * sy;
      }
      float uv[4] = {u0, v0, u0 + (u1 - u0) * fu, v0 + (v1 - v0) * fv};
      addQuad(&tex, material, p, uv, color);
    }
  }
}

void DrawList::build(const Engine& engine, const Camera& camera) {
  // Clearing keeps the vectors' capacity, so later frames can reuse the memory.
  items_.clear();
  vertices_.clear();
  batches_.clear();
  textures_.clear();
  int sequence = 0;
  for (auto& scene : engine.scenes())
    for (auto& root : scene->roots()) collect(*root, sequence);
  // std::sort does not keep equal elements in order, so the sequence number settles ties and the
  // result does not flicker between frames.
  std::sort(items_.begin(), items_.end(), [](const Item& a, const Item& b) {
    return a.order != b.order ? a.order < b.order : a.sequence < b.sequence;
  });
  for (const Item& it : items_) emitItem(it, camera);
  if (UI* ui = engine.findService<UI>()) {
    Resources* res = engine.findService<Resources>();
    for (RectTransform* r : ui->drawOrder()) emitUI(*r, camera, ui->scale(), res);
  }
  if (const Ads* ads = engine.findService<Ads>()) emitHouseAds(*ads, engine, camera);
}

// The house advertisement, drawn over everything: a strip along the bottom, or a card
// over the whole screen, each showing the repair path the child is not playing.
void DrawList::emitHouseAds(const Ads& ads, const Engine& engine, const Camera& camera) {
  bool banner = ads.bannerVisible(), card = ads.cardVisible();
  if (!banner && !card) return;
  if (!white_) {
    white_ = std::make_shared<Texture>(1, 1, TextureFilter::Nearest);
    const uint8_t px[4] = {255, 255, 255, 255};
    white_->setPixels(px);
  }
  const std::string& scene = engine.activeSceneName();
  bool onPhone = scene.rfind("Mobile", 0) == 0;
  Resources* res = engine.findService<Resources>();
  const Sprite* picture = res ? res->findSprite(onPhone ? "shell/big_laptop" : "shell/big_phone") : nullptr;
  float w = float(camera.screenWidth()), h = float(camera.screenHeight());
  auto rect = [&](const Texture* tex, float x0, float y0, float x1, float y1, const float uv[4],
                  uint32_t color) {
    float q[8] = {x0 / w * 2 - 1, y0 / h * 2 - 1, x1 / w * 2 - 1, y0 / h * 2 - 1,
                  x1 / w * 2 - 1, y1 / h * 2 - 1, x0 / w * 2 - 1, y1 / h * 2 - 1};
    addQuad(tex, Material::Normal, q, uv, color);
  };
  const float full[4] = {0, 0, 1, 1};
  // A sprite of the sheets centred at (cx, cy), `height` pixels high; false if it is missing.
  auto drawSprite = [&](const Sprite* sprite, float cx, float cy, float height) {
    if (!sprite || !sprite->texture) return false;
    const Texture& t = *sprite->texture;
    Vec2 size = sprite->size();
    float pw = size.y > 0 ? height * size.x / size.y : height;
    float uv[4] = {float(sprite->x) / t.width(), float(sprite->y) / t.height(),
                   float(sprite->x + sprite->width) / t.width(),
                   float(sprite->y + sprite->height) / t.height()};
    rect(&t, cx - pw / 2, cy - height / 2, cx + pw / 2, cy + height / 2, uv, packColor(1, 1, 1, 1));
    return true;
  };
  if (banner) {
    float bh = h * 0.1f;
    rect(white_.get(), 0, 0, w, bh, full, packColor(1.0f, 0.70f, 0.25f, 1));     // handle orange
    rect(white_.get(), 0, bh - h * 0.008f, w, bh, full, packColor(1, 1, 1, 1));  // a white rim
    drawSprite(picture, w / 2, bh * 0.45f, bh * 0.8f);
  }
  if (card) {
    rect(white_.get(), 0, 0, w, h, full, packColor(0.15f, 0.21f, 0.27f, 0.85f));  // dim the game
    // The game's rounded card (its art, 440 x 320), the other path's picture on it and the
    // close button on its top right corner, where a grown-up looks for it.
    float ch = h * 0.8f, cw = ch * 440 / 320, cx = w / 2, cy = h / 2;
    const Sprite* cardArt = res ? res->findSprite("shell/ad_card") : nullptr;
    if (!drawSprite(cardArt, cx, cy, ch)) {
      rect(white_.get(), cx - cw / 2, cy - ch / 2, cx + cw / 2, cy + ch / 2, full,
           packColor(1, 0.94f, 0.6f, 1));
    }
    drawSprite(picture, cx, cy - ch * 0.03f, ch * 0.66f);
    drawSprite(res ? res->findSprite("ui/no") : nullptr, cx + cw / 2 - ch * 0.06f, cy + ch / 2 - ch * 0.06f,
               ch * 0.2f);
  }
}

void DrawList::emitUI(const RectTransform& rect, const Camera& camera, float uiScale, Resources* res) {
  const SceneObject& o = rect.object();
  float w = float(camera.screenWidth()), h = float(camera.screenHeight());
  auto clip = [w, h](Vec2 p, float* out) {
    out[0] = p.x / w * 2 - 1;
    out[1] = p.y / h * 2 - 1;
  };
  // Used below as bottom left, bottom right, top right, top left, in screen pixels.
  Vec2 c[4];
  rect.screenCorners(c);
  if (auto* img = o.get<Image>(); img && img->enabled() && img->sprite && img->sprite->texture) {
    Color col = img->drawColor();
    if (col.a > 0) {
      const Sprite& sp = *img->sprite;
      const Texture& tex = *sp.texture;
      // Other fill methods draw the whole image. A horizontal fill of 0.25 on an element 200
      // pixels wide draws the left 50 pixels with the first quarter of the sprite.
      float fill = img->fillMethod == FillMethod::Horizontal ? img->fillAmount() : 1;
      if (fill > 0) {
        // A horizontal fill keeps the left part of the rectangle and of the sprite.
        Vec2 br = c[0] + (c[1] - c[0]) * fill, tr = c[3] + (c[2] - c[3]) * fill;
        float q[8];
        clip(c[0], q);
        clip(br, q + 2);
        clip(tr, q + 4);
        clip(c[3], q + 6);
        float u0 = float(sp.x) / tex.width(), u1 = float(sp.x + sp.width) / tex.width();
        float uv[4] = {u0, float(sp.y) / tex.height(), u0 + (u1 - u0) * fill,
                       float(sp.y + sp.height) / tex.height()};
        addQuad(&tex, Material::Normal, q, uv, packColor(col.r, col.g, col.b, col.a));
      }
    }
  }
  if (auto* text = o.get<Text>(); text && text->enabled() && !text->text.empty() && text->tint.a > 0) {
    const Font* font = res ? res->findFont(text->font.empty() ? kDefaultFont : text->font) : nullptr;
    if (!font) return;
    // Laid out along the rectangle's own axes, so a turned or scaled element turns its text.
    Vec2 ax = c[1] - c[0], ay = c[3] - c[0];
    float rw = ax.length(), rh = ay.length();
    // The axes are divided by these lengths next, so an element collapsed to nothing draws no
    // text.
    if (rw <= 0 || rh <= 0) return;
    Vec2 ux = ax * (1 / rw), uy = ay * (1 / rh);
    // The last factor is the element's own scale, its height on screen over its unscaled height.
    // Text of size 40 with a UI scale of 2, in a rectangle 50 high that covers 150 pixels, gets 40
    // * 2 * (150 / 100) = 120 pixels.
    float size = text->size * uiScale * (rh / std::max(1e-3f, rect.rectSize().y * uiScale));
    float width = font->measure(text->text, size);
    // The offset may be negative: a centred line wider than its rectangle sticks out equally on
    // both sides.
    float startX = text->alignment == TextAlign::Left     ? 0
                   : text->alignment == TextAlign::Center ? (rw - width) / 2
                                                          : rw - width;
    // The line is centred vertically: its baseline sits half a cap height below the middle.
    float baseline = rh / 2 + size * 0.35f;
    uint32_t col = packColor(text->tint.r, text->tint.g, text->tint.b, text->tint.a);
    const Texture* tex = font->texture().get();
    auto glyph = [&](const GlyphQuad& g) {
      // Glyph offsets run down from the baseline while uy points up from the bottom left corner,
      // hence the subtraction. With rh 100 and size 40 the baseline is 64 below the top, so a
      // point on it lies 36 above the bottom.
      auto at = [&](float x, float ydown) { return c[0] + ux * (startX + x) + uy * (rh - baseline - ydown); };
      float q[8];
      clip(at(g.x0, g.y1), q);
      clip(at(g.x1, g.y1), q + 2);
      clip(at(g.x1, g.y0), q + 4);
      clip(at(g.x0, g.y0), q + 6);
      // y1 is a glyph's lower edge, so v1 belongs to the two bottom corners.
      float uv[4] = {g.u0, g.v1, g.u1, g.v0};
      addQuad(tex, Material::Normal, q, uv, col);
    };
    // Handed over by one reference, which std::function keeps without allocating.
    font->layout(text->text, size, [&glyph](const GlyphQuad& g) { glyph(g); });
  }
}

}  // namespace gc

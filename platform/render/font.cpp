#include "platform/render/font.h"

#include <stb/stb_truetype.h>

namespace gc {

std::unique_ptr<Font> Font::bake(const std::vector<unsigned char>& ttf, float bakeHeight) {
  if (ttf.size() < 12) return nullptr;
  stbtt_fontinfo info;
  if (!stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) return nullptr;
  const int size = 1024, first = 32, count = 224;
  std::vector<unsigned char> alpha(size_t(size) * size);
  std::vector<stbtt_bakedchar> baked(count);
  if (stbtt_BakeFontBitmap(ttf.data(), 0, bakeHeight, alpha.data(), size, size, first, count, baked.data()) ==
      0)
    return nullptr;
  auto font = std::make_unique<Font>();
  font->bakeHeight_ = bakeHeight;
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  float scale = stbtt_ScaleForPixelHeight(&info, bakeHeight);
  font->ascent_ = asc * scale / bakeHeight;
  font->lineGap_ = (asc - desc + gap) * scale / bakeHeight;
  // White texels with the glyph coverage as alpha, premultiplied (so every channel is the
  // coverage); texture rows from the bottom.
  std::vector<uint8_t> rgba;
  rgba.reserve(size_t(size) * size * 4);
  for (int y = size - 1; y >= 0; --y)
    for (int x = 0; x < size; ++x) {
      uint8_t a = alpha[size_t(y) * size + x];
      rgba.insert(rgba.end(), {a, a, a, a});
    }
  font->texture_ = std::make_shared<Texture>(size, size, std::move(rgba), TextureFilter::Linear);
  font->texture_->setPremultiplied(true);
  for (auto& b : baked)
    font->glyphs_.push_back({float(b.x0), float(b.y0), float(b.x1), float(b.y1), b.xoff, b.yoff, b.xadvance});
  return font;
}

float Font::measure(std::string_view text, float size) const {
  float w = 0, s = size / bakeHeight_;
  for (unsigned char c : text)
    if (c >= 32) w += glyphs_[c - 32].xadvance * s;
  return w;
}

void Font::layout(std::string_view text, float size, const std::function<void(const GlyphQuad&)>& out) const {
  float pen = 0, s = size / bakeHeight_, tw = float(texture_->width()), th = float(texture_->height());
  for (unsigned char c : text) {
    if (c < 32) continue;
    const Glyph& g = glyphs_[c - 32];
    if (g.x1 > g.x0) {
      GlyphQuad q;
      q.x0 = pen + g.xoff * s;
      q.y0 = g.yoff * s;
      q.x1 = q.x0 + (g.x1 - g.x0) * s;
      q.y1 = q.y0 + (g.y1 - g.y0) * s;
      // Baked rows are top-down; the texture keeps rows from the bottom.
      q.u0 = g.x0 / tw;
      q.u1 = g.x1 / tw;
      q.v0 = 1 - g.y0 / th;
      q.v1 = 1 - g.y1 / th;
      out(q);
    }
    pen += g.xadvance * s;
  }
}

}  // namespace gc

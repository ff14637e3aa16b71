#include "platform/render/font.h"

#include <stb/stb_truetype.h>

#include "platform/assets/indexed_png.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace gc {

std::unique_ptr<Font> Font::bake(const std::vector<unsigned char>& ttf, float bakeHeight) {
  if (ttf.size() < 12) return nullptr;
  stbtt_fontinfo info;
  int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) return nullptr;  // not a font file
  const int size = 1024;
  // Not cleared here: the baker clears it before it draws.
  PixelBuffer alpha = allocatePixels(size_t(size) * size);
  std::vector<stbtt_bakedchar> baked(kGlyphCount);
  int used = stbtt_BakeFontBitmap(ttf.data(), 0, bakeHeight, alpha.get(), size, size, kFirstGlyph,
                                  kGlyphCount, baked.data());
  if (used <= 0) return nullptr;  // not a font, or the glyphs do not fit
  // The atlas keeps only the rows the glyphs fill (a multiple of 4).
  const int rowsUsed = std::min(size, (used + 3) / 4 * 4);
  auto font = std::make_unique<Font>();
  font->bakeHeight_ = bakeHeight;
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
  float scale = stbtt_ScaleForPixelHeight(&info, bakeHeight);
  font->ascent_ = asc * scale / bakeHeight;
  font->lineGap_ = (asc - desc + gap) * scale / bakeHeight;
  // White texels with the glyph coverage as alpha, premultiplied (so every channel is the
  // coverage): an indexed texture whose index is the coverage; rows from the bottom.
  // The baked rows turned over in place, and the buffer cut to them.
  flipRows(alpha.get(), size_t(size), size_t(rowsUsed));
  PixelBuffer coverage(static_cast<uint8_t*>(std::realloc(alpha.get(), size_t(size) * rowsUsed)));
  if (coverage)
    (void)alpha.release();  // realloc took it
  else
    coverage = std::move(alpha);
  Palette grey;
  for (int i = 0; i < 256; ++i) grey[i].fill(uint8_t(i));
  font->texture_ =
      std::make_shared<Texture>(size, rowsUsed, std::move(coverage), grey, TextureFilter::Linear);
  font->texture_->setPremultiplied(true);
  for (auto& b : baked)
    font->glyphs_.push_back({float(b.x0), float(b.y0), float(b.x1), float(b.y1), b.xoff, b.yoff, b.xadvance});
  return font;
}

const Font::Glyph* Font::glyph(unsigned char c) const {
  if (c < kFirstGlyph) return nullptr;  // control characters take no room
  if (c >= kFirstGlyph + kGlyphCount) c = '?';
  return &glyphs_[c - kFirstGlyph];
}

float Font::measure(std::string_view text, float size) const {
  float w = 0, s = size / bakeHeight_;
  for (unsigned char c : text)
    if (const Glyph* g = glyph(c)) w += g->xadvance * s;
  return w;
}

void Font::layout(std::string_view text, float size, const std::function<void(const GlyphQuad&)>& out) const {
  float pen = 0, s = size / bakeHeight_, tw = float(texture_->width()), th = float(texture_->height());
  for (unsigned char c : text) {
    const Glyph* found = glyph(c);
    if (!found) continue;
    const Glyph& g = *found;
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

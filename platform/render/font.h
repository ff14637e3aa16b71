// A font baked into a texture atlas with stb_truetype, for the UI's texts.
//
//   const Font* f = resources().findFont("Comfortaa-Bold");   // <data>/fonts/Comfortaa-Bold.ttf
//   f->layout("Hello", 48, [](const GlyphQuad& q) { ... });   // quads in pixels, y down
//
// Printable ASCII (what the game's texts use, and all the shipped font file keeps: the
// asset build cuts it to these) is baked once at a fixed pixel height and scaled; any
// other byte shows as '?', control characters take no room. The atlas keeps only the
// rows the glyphs fill.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/sprite.h"

namespace gc {

struct GlyphQuad {
  float x0, y0, x1, y1;  // pixels from the pen's start, y down from the baseline
  float u0, v0, u1, v1;  // texture coordinates
};

class Font {
 public:
  // Bakes a TrueType file's bytes; returns nullptr when they are not a font.
  static std::unique_ptr<Font> bake(const std::vector<unsigned char>& ttf, float bakeHeight = 64);
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  // Width of a line of text at a pixel size.
  float measure(std::string_view text, float size) const;
  float lineHeight(float size) const { return size * lineGap_; }
  float ascent(float size) const { return size * ascent_; }
  // Calls out once per visible glyph.
  void layout(std::string_view text, float size, const std::function<void(const GlyphQuad&)>& out) const;

 private:
  struct Glyph {
    float x0, y0, x1, y1, xoff, yoff, xadvance;
  };
  std::shared_ptr<Texture> texture_;
  static constexpr int kFirstGlyph = 32, kGlyphCount = 95;  // ' ' .. '~'
  const Glyph* glyph(unsigned char c) const;
  std::vector<Glyph> glyphs_;
  float bakeHeight_ = 64, ascent_ = 0.8f, lineGap_ = 1.2f;
};

}  // namespace gc

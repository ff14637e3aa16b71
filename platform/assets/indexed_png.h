// Decoding an 8-bit palette PNG (the sprite sheets are written so) into one byte a pixel
// and its palette, rows from the bottom, with no RGBA copy on the way: the compressed
// data inflates into the index buffer itself and is unfiltered there; data kept in
// stored (uncompressed) deflate blocks is copied from the file straight to its rows.
// Other PNGs are left to stb_image (NotIndexed).
#pragma once

#include <string>
#include <string_view>

#include "platform/render/sprite.h"

namespace gc {

enum class IndexedPng { Decoded, NotIndexed, Bad };

struct IndexedImage {
  int width = 0, height = 0;
  PixelBuffer indices;  // width * height bytes, rows from the bottom
  Palette palette{};    // the file's colours, alpha from its tRNS; the rest transparent black
};

// The most pixels, and the longest side, of any image decoded (a sheet is at most a few
// million pixels; no GPU takes a side over 16384). Both decoders check the file's header
// against them before they allocate anything.
inline constexpr long kMaxImagePixels = long(1) << 25;
inline constexpr int kMaxImageSide = 16384;
// Whether a width x height image may be decoded; if not, says why in `error`.
bool imageSizeAllowed(uint64_t width, uint64_t height, std::string& error);

// Decodes `file` (the bytes of a PNG). Bad: a damaged or oversized palette PNG, with the
// reason in `error`.
IndexedPng decodeIndexedPng(std::string_view file, IndexedImage& out, std::string& error);

// Turns `count` rows of `rowBytes` upside down in place (files keep rows from the top,
// textures from the bottom).
void flipRows(uint8_t* rows, size_t rowBytes, size_t count);

}  // namespace gc

// Images: the input is a file's bytes, decoded as the sheets and images are (the palette
// decoder first, stb_image for other PNGs). A decoded texture is within the size limits
// and every pixel of it can be read; a refused one says why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/assets/indexed_png.h"
#include "platform/assets/resources.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto texture = gc::decodeImage(bytes, error);
  if (!texture) {
    if (error.empty()) __builtin_trap();  // a refusal names its reason
    return 0;
  }
  const int w = texture->width(), h = texture->height();
  if (w <= 0 || h <= 0 || w > gc::kMaxImageSide || h > gc::kMaxImageSide || long(w) * h > gc::kMaxImagePixels)
    __builtin_trap();
  // Reads every row, so that the sanitiser sees any pixel the decoder did not give.
  std::vector<uint8_t> row(size_t(w) * 4);
  unsigned sum = 0;
  for (int y = 0; y < h; ++y) {
    texture->getPixels(0, y, w, 1, row.data());
    for (uint8_t b : row) sum += b;
  }
  volatile unsigned keep = sum;
  (void)keep;
  return 0;
}

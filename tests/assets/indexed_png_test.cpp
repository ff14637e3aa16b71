#include "platform/assets/indexed_png.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/assets/resources.h"
#include "platform/data/reading.h"
#include "tests/support/test_engine.h"

// Built into Debian's libstb with the writer, though its header does not declare it.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int data_len, int* out_len, int quality);

using namespace gc;
namespace fs = std::filesystem;

namespace {

// PNG stores its integers high byte first; each cast keeps the low 8 bits, so 7 becomes 0, 0, 0,
// 7.
std::string bigEndian(uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A chunk; nothing here reads the checksum.
std::string chunk(const std::string& type, const std::string& data) {
  // The length counts the data alone, without the type or the checksum.
  return bigEndian(uint32_t(data.size())) + type + data + bigEndian(0);
}

// A zlib stream of stored (uncompressed) blocks.
std::string deflate(const std::string& raw) {
  std::string out = "\x78\x01";
  size_t at = 0;
  // The body runs at least once, so empty input still gets the final block a stream needs.
  do {
    // A stored block's length field has 16 bits, so longer data is split.
    size_t n = std::min<size_t>(raw.size() - at, 65535);
    out += char(at + n == raw.size() ? 1 : 0);  // the last block?
    // The length and its complement go low byte first, unlike the integers of PNG.
    out += {char(n), char(n >> 8), char(~n), char(~n >> 8)};
    out += raw.substr(at, n);
    at += n;
  } while (at < raw.size());
  // Adler-32 of the uncompressed bytes, which ends a zlib stream high byte first. For the single
  // byte 97, a and b both become 98.
  uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  return out + bigEndian(b << 16 | a);
}

// A zlib stream of compressed blocks (stb_image_write's compressor).
std::string compress(const std::string& raw) {
  int size = 0;
  unsigned char* out = stbi_zlib_compress(reinterpret_cast<unsigned char*>(const_cast<char*>(raw.data())),
                                          int(raw.size()), &size, 8);
  std::string z(reinterpret_cast<char*>(out), size_t(size));
  std::free(out);
  return z;
}

struct PalettePng {
  uint32_t width = 7, height = 6;
  int colours = 5, alphas = 3;  // tRNS entries
  std::string rows;             // the inflated rows: a filter byte, then one byte a pixel
  std::string header(uint8_t depth = 8, uint8_t type = 3) const {
    return chunk("IHDR",
                 bigEndian(width) + bigEndian(height) + std::string{char(depth), char(type), 0, 0, 0});
  }
  std::string palette() const {
    std::string p;
    for (int i = 0; i < colours; ++i) p += {char(40 * i), char(200 - 30 * i), char(7 * i)};
    return chunk("PLTE", p);
  }
  std::string transparency() const {
    std::string t;
    for (int i = 0; i < alphas; ++i) t += char(60 * i);
    return chunk("tRNS", t);
  }
  // The image data in stored blocks (or compressed by stb_image_write), over `chunks` IDAT
  // chunks.
  std::string file(bool compressed = false, size_t chunks = 1) const {
    std::string data = compressed ? compress(rows) : deflate(rows), idat;
    for (size_t i = 0, at = 0; i < chunks; ++i) {
      size_t end = i + 1 == chunks ? data.size() : data.size() * (i + 1) / chunks;
      idat += chunk("IDAT", data.substr(at, end - at));
      at = end;
    }
    return std::string("\x89PNG\r\n\x1a\n", 8) + header() + palette() + transparency() + idat +
           chunk("IEND", "");
  }
};

// Rows of every filter in turn over indices the palette has: any filtered bytes are an
// image, so the raw bytes are random and only the indices they unfilter to are kept in range.
PalettePng everyFilter(uint32_t width = 7, uint32_t height = 6) {
  PalettePng png;
  png.width = width;
  png.height = height;
  std::mt19937 random(7);
  for (uint32_t y = 0; y < png.height; ++y) {
    png.rows += char(y % 5);
    for (uint32_t x = 0; x < png.width; ++x) png.rows += char(random() % 256);
  }
  return png;
}

// The RGBA stb_image makes of a file, rows from the bottom as textures keep them.
std::vector<uint8_t> stbRgba(const std::string& file, int& w, int& h) {
  int channels = 0;
  stbi_uc* p = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.data()), int(file.size()), &w, &h,
                                     &channels, 4);
  // An empty result means stb_image refused the file.
  if (!p) return {};
  std::vector<uint8_t> out(p, p + size_t(w) * h * 4);
  stbi_image_free(p);
  flipRows(out.data(), size_t(w) * 4, size_t(h));
  return out;
}

// Moves the indices out of the image, so call it once for each decoded image.
std::vector<uint8_t> expanded(IndexedImage& image) {
  Texture t(image.width, image.height, std::move(image.indices), image.palette);
  std::vector<uint8_t> out(size_t(t.width()) * t.height() * 4);
  t.getPixels(0, 0, t.width(), t.height(), out.data());
  return out;
}

}  // namespace

TEST(IndexedPng, EveryFilterDecodesAsStbImageDoes) {
  // A palette of 256, so that whatever index a random row unfilters to is a colour; rows
  // long enough to cross the stored blocks' bounds (65535 bytes).
  PalettePng png = everyFilter(300, 500);
  png.colours = 256;
  png.alphas = 200;
  // The image data in stored blocks (read as it lies), compressed (inflated), and stored
  // but split over several chunks.
  std::string stored = png.file(), compressed = png.file(true), split = png.file(false, 3);
  for (const std::string* file : {&stored, &compressed, &split}) {
    IndexedImage image;
    std::string error;
    ASSERT_EQ(decodeIndexedPng(*file, image, error), IndexedPng::Decoded) << error;
    EXPECT_EQ(image.width, int(png.width));
    EXPECT_EQ(image.height, int(png.height));
    int w = 0, h = 0;
    std::vector<uint8_t> want = stbRgba(*file, w, h);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(expanded(image), want);
  }
}

TEST(IndexedPng, TheShippedSheetsDecodeAsStbImageDoes) {
  fs::path sprites = fs::path(dataFolder()) / "sprites";
  // The sheets are build output and may not be there, which is no fault of the decoder.
  if (!fs::is_directory(sprites)) GTEST_SKIP() << "no built art under " << sprites;
  int decoded = 0;
  for (auto& entry : fs::directory_iterator(sprites)) {
    if (entry.path().extension() != ".png") continue;
    std::string file, error;
    ASSERT_EQ(readFile(entry.path().string(), file, error), FileRead::Ok) << error;
    IndexedImage image;
    IndexedPng result = decodeIndexedPng(file, image, error);
    ASSERT_NE(result, IndexedPng::Bad) << entry.path() << ": " << error;
    if (result == IndexedPng::NotIndexed) continue;  // 1-bit sheets go through stb_image
    int w = 0, h = 0;
    std::vector<uint8_t> want = stbRgba(file, w, h);
    // A plain comparison, so that a mismatch prints the file's name and not two whole sheets of
    // bytes.
    EXPECT_TRUE(expanded(image) == want) << entry.path();
    ++decoded;
  }
  // Without this the test would pass even if no sheet had been compared.
  EXPECT_GT(decoded, 0);
}

TEST(IndexedPng, IndicesPastThePaletteAreTransparentBlack) {
  PalettePng png;
  png.width = 4;
  png.height = 1;
  png.colours = 2;
  png.alphas = 0;
  png.rows = std::string{0, 0, 1, 2, char(255)};  // no filter, then the indices
  IndexedImage image;
  std::string error;
  ASSERT_EQ(decodeIndexedPng(png.file(), image, error), IndexedPng::Decoded) << error;
  // Indices 0 and 1 give the two palette colours, opaque as no alphas are stored. Indices 2 and
  // 255 lie past the palette and give zeros, alpha included.
  std::vector<uint8_t> want = {0, 200, 0, 255, 40, 170, 7, 255, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(expanded(image), want);
}

TEST(IndexedPng, OtherImagesAreLeftToStbImage) {
  unsigned char rgba[4 * 4] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  std::string truecolour;
  stbi_write_png_to_func(
      [](void* to, void* data, int size) {
        // Appends, because stb may hand over the file in several pieces.
        static_cast<std::string*>(to)->append(static_cast<char*>(data), size_t(size));
      },
      &truecolour, 2, 2, 4, rgba, 8);
  PalettePng png = everyFilter();
  // Stops after the palette: the bit depth in the header has to be enough to turn it away, before
  // missing image data could count as damage.
  std::string twoBit = std::string("\x89PNG\r\n\x1a\n", 8) + png.header(2) + png.palette();
  for (const std::string& file : {truecolour, twoBit, std::string("GIF89a"), std::string()}) {
    IndexedImage image;
    std::string error;
    EXPECT_EQ(decodeIndexedPng(file, image, error), IndexedPng::NotIndexed);
  }
}

TEST(IndexedPng, DamagedFilesAreRefusedWithTheirFault) {
  const std::string sig("\x89PNG\r\n\x1a\n", 8);
  PalettePng png = everyFilter();
  // The first case cuts 20 bytes off this: the 12 of the IEND chunk and the last 8 of IDAT, whose
  // stated length then runs past the end.
  std::string whole = png.file();
  PalettePng badFilter = png;
  // The first byte of rows is the first row's filter, and PNG defines only 0 to 4.
  badFilter.rows[0] = 5;
  PalettePng tall = png;
  // Seven rows of 8 bytes need 56, and the stream holds 48.
  tall.height = 7;  // more rows than the data holds
  PalettePng huge = png;
  huge.width = huge.height = 1 << 13;
  PalettePng manyAlphas = png;
  // Six alphas for five colours.
  manyAlphas.alphas = png.colours + 1;
  std::string idat = chunk("IDAT", deflate(png.rows));
  struct Case {
    std::string file, says;
  } cases[] = {
      {whole.substr(0, whole.size() - 20), "chunk"},
      {sig + chunk("PLTE", "abc") + png.header(), "header"},
      {sig + png.header() + idat + chunk("IEND", ""), "no palette"},
      {badFilter.file(), "unknown filter"},
      {tall.file(), "damaged"},
      {huge.file(), "8192 x 8192"},
      {manyAlphas.file(), "transparency"},
      {sig + png.header() + png.palette() + chunk("IDAT", "not zlib") + chunk("IEND", ""), "damaged"},
      {sig + png.header() + png.palette() + chunk("ABCD", "") + idat + chunk("IEND", ""), "critical"},
  };
  for (const Case& c : cases) {
    IndexedImage image;
    std::string error;
    EXPECT_EQ(decodeIndexedPng(c.file, image, error), IndexedPng::Bad) << c.says;
    // Looks for a fragment only, so the rest of the message can be reworded.
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(IndexedPng, ImagesClaimingTooManyPixelsAreRefusedByEitherDecoder) {
  // Small files whose headers claim huge images: each would take gigabytes if decoded.
  fs::path folder = fs::temp_directory_path() / ("gc-bombs-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const std::string sig("\x89PNG\r\n\x1a\n", 8);
  auto truecolour = [&](uint32_t w, uint32_t h) {
    PalettePng png;
    png.width = w;
    png.height = h;
    // The first rows of an RGBA image, deflated: a decoder that believed the header
    // would allocate it all before finding the data short.
    return sig + png.header(8, 6) + chunk("IDAT", deflate(std::string(1 << 20, '\0'))) + chunk("IEND", "");
  };
  PalettePng palette = everyFilter();
  palette.width = palette.height = 16000;
  PalettePng palettePastSide = everyFilter();
  palettePastSide.width = 20000;
  palettePastSide.height = 1;
  struct Case {
    const char* what;
    std::string file, says;
  } cases[] = {
      {"palette", palette.file(), "16000 x 16000 pixels"},
      {"palette, past the longest side", palettePastSide.file(), "20000 x 1 pixels"},
      {"truecolour", truecolour(16000, 16000), "16000 x 16000 pixels"},
      {"truecolour, past the longest side", truecolour(40000, 2), "40000 x 2 pixels"},
      {"not a PNG", std::string("GIF89a\x10\x00\x10\x00\x00\x00\x00", 13), "not a PNG file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(folder / "bomb.png", std::ios::binary | std::ios::trunc) << c.file;
    std::string error;
    EXPECT_EQ(decodeImageFile((folder / "bomb.png").string(), error), nullptr);
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // Within the limits, a truecolour image still decodes.
  unsigned char rgba[4] = {1, 2, 3, 4};
  ASSERT_TRUE(stbi_write_png((folder / "ok.png").c_str(), 1, 1, 4, rgba, 4));
  std::string error;
  EXPECT_NE(decodeImageFile((folder / "ok.png").string(), error), nullptr) << error;
  fs::remove_all(folder);
}

// A damaged image that stb_image refuses without a reason of its own (a 1-bit palette
// file the fuzzer found) is still refused with one.
TEST(IndexedPng, AnImageStbImageRefusesSilentlyIsRefusedWithAReason) {
  std::string error;
  EXPECT_EQ(
      decodeImageFile(std::string(GC_SOURCE_DIR) + "/tests/fixtures/images/one_bit_cut_short.png", error),
      nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(IndexedPng, ASheetLoadsAsAnIndexedTextureAndDrawsItsColours) {
  fs::path folder = fs::temp_directory_path() / ("gc-indexed-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  PalettePng png = everyFilter();
  png.colours = 256;
  png.alphas = 256;
  std::string file = png.file();
  std::ofstream(folder / "sheet.png", std::ios::binary) << file;
  std::string error;
  auto tex = decodeImageFile((folder / "sheet.png").string(), error);
  ASSERT_NE(tex, nullptr) << error;
  EXPECT_TRUE(tex->indexed());
  // One byte a pixel, 42 in all, where RGBA would take 168: the texture keeps the indices and not
  // expanded colours.
  EXPECT_EQ(tex->byteCount(), 7u * 6u);
  std::vector<uint8_t> got(7 * 6 * 4);
  tex->getPixels(0, 0, 7, 6, got.data());
  int w = 0, h = 0;
  EXPECT_EQ(got, stbRgba(file, w, h));
  fs::remove_all(folder);
}

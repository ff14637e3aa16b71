#include "platform/assets/indexed_png.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace gc {

namespace {

// PNG numbers have their high byte first: 0, 0, 1, 2 gives 258. The casts keep a top byte of 128
// or more from shifting into a sign bit.
uint32_t bigEndian32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Picks the neighbour nearest to a + b - c, ties going to a, then b. With a 10, b 20, c 15 the
// estimate is 15 and c wins.
int paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// One row of `w` indices unfiltered from `from` into `to` (filter 0 to 4, checked by the
// caller). `up` is the row above, already unfiltered, or null for the first row (filters
// 2 to 4 then reduce to "none" and "left"). `from` may be `to` itself or lie after it.
void unfilterRow(int filter, const uint8_t* from, uint8_t* to, const uint8_t* up, size_t w) {
  if (!up && filter == 2) filter = 0;
  if (!up && filter == 4) filter = 1;  // Paeth of (left, 0, 0) is left
  switch (filter) {
    case 0:
      if (from != to) std::memmove(to, from, w);
      break;
    case 1:
      to[0] = from[0];
      for (size_t x = 1; x < w; ++x) to[x] = uint8_t(from[x] + to[x - 1]);
      break;
    case 2:
      for (size_t x = 0; x < w; ++x) to[x] = uint8_t(from[x] + up[x]);
      break;
    case 3:
      if (!up) {
        to[0] = from[0];
        for (size_t x = 1; x < w; ++x) to[x] = uint8_t(from[x] + to[x - 1] / 2);
      } else {
        to[0] = uint8_t(from[0] + up[0] / 2);
        for (size_t x = 1; x < w; ++x) to[x] = uint8_t(from[x] + (to[x - 1] + up[x]) / 2);
      }
      break;
    case 4:
      to[0] = uint8_t(from[0] + up[0]);  // Paeth of (0, up, 0) is up
      for (size_t x = 1; x < w; ++x) to[x] = uint8_t(from[x] + paeth(to[x - 1], up[x], up[x - 1]));
      break;
  }
}

// The image data as it lies in the file: its IDAT chunks, read in turn.
class ChunkReader {
 public:
  explicit ChunkReader(const std::vector<std::string_view>& parts) : parts_(parts) {}
  // The next `n` bytes into `to` (or skipped, with no `to`); false if the data ends first.
  bool read(uint8_t* to, size_t n) {
    while (n > 0) {
      if (part_ == parts_.size()) return false;
      std::string_view p = parts_[part_];
      size_t take = std::min(n, p.size() - at_);
      if (to) {
        std::memcpy(to, p.data() + at_, take);
        to += take;
      }
      n -= take;
      if ((at_ += take) == p.size()) ++part_, at_ = 0;
    }
    return true;
  }

 private:
  const std::vector<std::string_view>& parts_;
  size_t part_ = 0, at_ = 0;
};

// The zlib stream's header and its blocks' headers, all of them stored (uncompressed)
// blocks: then the stream's content is `total` bytes read straight from the file. False
// for any other stream (it is left to the inflater, which also says what is wrong).
bool storedOnly(const std::vector<std::string_view>& parts, size_t& total) {
  ChunkReader in(parts);
  uint8_t head[2];
  // Deflate, no preset dictionary, a valid check.
  if (!in.read(head, 2) || (head[0] & 15) != 8 || head[1] & 32 || (head[0] * 256 + head[1]) % 31 != 0)
    return false;
  total = 0;
  for (;;) {
    // A block's header is its first byte's three low bits; a stored block's length and
    // that length's complement follow in the next whole bytes.
    uint8_t block[5];
    if (!in.read(block, 5) || (block[0] >> 1 & 3) != 0) return false;
    size_t length = size_t(block[1]) | size_t(block[2]) << 8;
    if (size_t(block[3] | block[4] << 8) != (~length & 0xFFFF) || !in.read(nullptr, length)) return false;
    total += length;
    if (block[0] & 1) return true;  // the last block
  }
}

// The stored stream's rows into `image` (w x h, rows from the bottom), each unfiltered
// where it lands: one copy from the file.
bool copyStoredRows(const std::vector<std::string_view>& parts, size_t w, size_t h, uint8_t* image,
                    std::string& error) {
  ChunkReader in(parts);
  in.read(nullptr, 2);  // storedOnly has read the headers
  size_t left = 0;      // bytes left in the current block
  auto take = [&](uint8_t* to, size_t n) {
    while (n > 0) {
      if (left == 0) {
        uint8_t block[5];
        in.read(block, 5);
        left = size_t(block[1]) | size_t(block[2]) << 8;
        continue;
      }
      size_t now = std::min(n, left);
      in.read(to, now);
      to += now, n -= now, left -= now;
    }
  };
  for (size_t y = 0; y < h; ++y) {
    uint8_t filter = 0;
    take(&filter, 1);
    uint8_t* row = image + (h - 1 - y) * w;
    take(row, w);
    if (filter > 4) {
      error = "row " + std::to_string(y) + " has an unknown filter";
      return false;
    }
    unfilterRow(filter, row, row, y > 0 ? row + w : nullptr, w);
  }
  return true;
}

}  // namespace

bool imageSizeAllowed(uint64_t width, uint64_t height, std::string& error) {
  if (width > 0 && height > 0 && width <= uint64_t(kMaxImageSide) && height <= uint64_t(kMaxImageSide) &&
      width * height <= uint64_t(kMaxImagePixels))
    return true;
  error = std::to_string(width) + " x " + std::to_string(height) + " pixels: an image has at most " +
          std::to_string(kMaxImagePixels) + " pixels, " + std::to_string(kMaxImageSide) +
          " a side, and none empty";
  return false;
}

void flipRows(uint8_t* rows, size_t rowBytes, size_t count) {
  // Also keeps count - 1 from wrapping when there are no rows. The middle row of an odd count
  // stays put.
  if (count < 2) return;
  std::vector<uint8_t> row(rowBytes);
  for (size_t top = 0, bottom = count - 1; top < bottom; ++top, --bottom) {
    std::memcpy(row.data(), rows + top * rowBytes, rowBytes);
    std::memcpy(rows + top * rowBytes, rows + bottom * rowBytes, rowBytes);
    std::memcpy(rows + bottom * rowBytes, row.data(), rowBytes);
  }
}

IndexedPng decodeIndexedPng(std::string_view file, IndexedImage& out, std::string& error) {
  auto bad = [&error](std::string why) {
    error = std::move(why);
    return IndexedPng::Bad;
  };
  if (file.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return IndexedPng::NotIndexed;
  const auto* bytes = reinterpret_cast<const unsigned char*>(file.data());
  size_t at = 8;
  int colours = 0;
  std::vector<std::string_view> idat;
  for (bool header = true;; header = false) {
    if (file.size() - at < 12) return bad("the file ends inside a chunk");
    uint32_t length = bigEndian32(bytes + at);
    if (length > file.size() - at - 12) return bad("a chunk reaches past the end of the file");
    std::string_view type = file.substr(at + 4, 4);
    const unsigned char* data = bytes + at + 8;
    at += 12 + size_t(length);
    if (header) {
      if (type != "IHDR" || length != 13) return bad("the file does not start with its header");
      uint32_t w = bigEndian32(data), h = bigEndian32(data + 4);
      // 8 bits, palette, the standard compression and filters, not interlaced.
      if (data[8] != 8 || data[9] != 3 || data[10] != 0 || data[11] != 0 || data[12] != 0)
        return IndexedPng::NotIndexed;
      if (std::string why; !imageSizeAllowed(w, h, why)) return bad(why);
      out.width = int(w);
      out.height = int(h);
    } else if (type == "PLTE") {
      if (length == 0 || length % 3 != 0 || length > 256 * 3)
        return bad("the palette is not 1 to 256 colours");
      colours = int(length / 3);
      for (int i = 0; i < colours; ++i) out.palette[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2], 255};
    } else if (type == "tRNS") {
      if (int(length) > colours) return bad("more transparency values than colours");
      for (uint32_t i = 0; i < length; ++i) out.palette[i][3] = data[i];
    } else if (type == "IDAT") {
      idat.push_back(file.substr(size_t(data - bytes), length));
    } else if (type == "IEND") {
      break;
    } else if (type[0] >= 'A' && type[0] <= 'Z') {
      return bad("an unknown critical chunk");  // other kinds of chunk only inform
    }
  }
  if (colours == 0) return bad("no palette");

  // Each row is a filter byte and then one index a pixel.
  const size_t w = size_t(out.width), h = size_t(out.height), rowBytes = w + 1;
  // Stored blocks (the sheets of the first download are sent so, their bytes compressed
  // by the connection): each row is copied from the file to its place.
  if (size_t total = 0; storedOnly(idat, total)) {
    if (total != rowBytes * h) return bad("the image data is damaged or not the size of the image");
    PixelBuffer image = allocatePixels(w * h);
    if (!copyStoredRows(idat, w, h, image.get(), error)) return IndexedPng::Bad;
    out.indices = std::move(image);
    return IndexedPng::Decoded;
  }
  // Otherwise the data inflates into the buffer that keeps the indices: unfiltered rows
  // are one byte shorter and move down over bytes already read.
  std::string compressed;
  for (std::string_view part : idat) compressed.append(part);
  PixelBuffer image = allocatePixels(rowBytes * h);
  int inflated = stbi_zlib_decode_buffer(reinterpret_cast<char*>(image.get()), int(rowBytes * h),
                                         compressed.data(), int(compressed.size()));
  if (inflated != int(rowBytes * h)) return bad("the image data is damaged or not the size of the image");
  compressed = std::string();
  uint8_t* rows = image.get();
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* from = rows + y * rowBytes + 1;
    uint8_t* to = rows + y * w;
    if (from[-1] > 4) return bad("row " + std::to_string(y) + " has an unknown filter");
    unfilterRow(from[-1], from, to, y > 0 ? to - w : nullptr, w);
  }
  flipRows(rows, w, h);  // the file's first row is the top one
  out.indices = std::move(image);
  return IndexedPng::Decoded;
}

}  // namespace gc

#include "platform/audio/vorbis_headers.h"

#include <algorithm>
#include <array>
#include <vector>

namespace gc {
namespace {

// Bits of a packet, least significant bit of each byte first, as the headers are packed.
class BitReader {
 public:
  explicit BitReader(std::string_view bytes) : bytes_(bytes) {}

  // The next `count` bits (at most 32) as a number; past the end, 0 (ended() then says so).
  uint32_t read(int count) {
    uint32_t value = 0;
    for (int i = 0; i < count; ++i) {
      if (at_ >= bitCount()) {
        ended_ = true;
        return 0;
      }
      const auto byte = uint8_t(bytes_[size_t(at_ / 8)]);
      value |= uint32_t((byte >> (at_ % 8)) & 1) << i;
      ++at_;
    }
    return value;
  }
  bool flag() { return read(1) != 0; }
  // Passes over `count` bits; false (and ended) when there are fewer.
  bool skip(uint64_t count) {
    if (count > bitCount() - at_) {
      ended_ = true;
      at_ = bitCount();
      return false;
    }
    at_ += count;
    return true;
  }
  bool ended() const { return ended_; }
  uint64_t position() const { return at_; }

 private:
  uint64_t bitCount() const { return uint64_t(bytes_.size()) * 8; }

  std::string_view bytes_;
  uint64_t at_ = 0;
  bool ended_ = false;
};

// The number of bits needed to write `value`: 0 for 0, 1 for 1, 2 for 2 and 3, ...
int bitsFor(uint32_t value) {
  int bits = 0;
  for (; value; value >>= 1) ++bits;
  return bits;
}

// Whether base^exponent <= limit, without overflowing.
bool powerAtMost(uint64_t base, uint32_t exponent, uint64_t limit) {
  if (base <= 1) return base <= limit;
  uint64_t power = 1;
  for (uint32_t i = 0; i < exponent; ++i) {
    power *= base;  // base <= 2^24 and power <= limit < 2^25 before: no overflow
    if (power > limit) return false;
  }
  return true;
}

// The number of values of a lookup type 1 codebook: the largest r with r^dimensions no
// more than entries (entries >= 1, dimensions >= 1).
uint32_t lookup1Values(uint32_t entries, uint32_t dimensions) {
  uint32_t low = 1, high = entries;  // 1^d <= entries always holds
  while (low < high) {
    uint32_t middle = low + (high - low + 1) / 2;
    if (powerAtMost(middle, dimensions, entries))
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

std::string number(uint64_t n) {
  return std::to_string(n);
}

// The field-by-field reading of the setup header, after its packet type and "vorbis".
class SetupReader {
 public:
  SetupReader(std::string_view packet, int channels, int blocksize1, VorbisSetupLayout& layout)
      : bits_(packet), channels_(channels), blocksize1_(blocksize1), layout_(layout) {}

  // "" or the reason.
  std::string read() {
    bits_.skip(7 * 8);  // its packet type and "vorbis"
    if (!codebooks() || !timeTransforms() || !floors() || !residues() || !mappings() || !modes()) return why_;
    layout_.framing = bits_.position();
    if (!bits_.flag()) return bits_.ended() ? "it ends early" : "its framing bit is not set";
    return "";
  }
  uint64_t tableBytes() const { return tableBytes_; }

 private:
  struct Codebook {
    uint32_t dimensions = 0, entries = 0;
    bool hasValues = false;  // lookup type 1 or 2: the book decodes vectors
  };

  // Always false. Once the packet ran out, the reason is that: the fields read past its
  // end read as 0, which would make any other reason a wrong one.
  bool fail(std::string why) {
    why_ = bits_.ended() ? "it ends early" : std::move(why);
    return false;
  }
  // Whether the packet ran out (the reason then says so). Every loop that reads per item
  // asks, so that none goes on past the end.
  bool ended() {
    if (!bits_.ended()) return false;
    why_ = "it ends early";
    return true;
  }

  // An index into a table of `count`: in range, else the reason.
  bool index(uint32_t value, size_t count, const std::string& user, const char* table) {
    if (value < count) return true;
    return fail(user + " uses " + table + " " + number(value) + "; there are " + number(count));
  }

  bool addTable(uint64_t bytes) {
    tableBytes_ += bytes;
    if (tableBytes_ <= kMaxSetupTableBytes) return true;
    return fail("its tables would take over " + number(kMaxSetupTableBytes >> 20) + " MB");
  }

  bool codebooks() {
    const uint32_t count = bits_.read(8) + 1;
    for (uint32_t i = 0; i < count; ++i)
      if (!codebook("codebook " + number(i))) return false;
    return true;
  }

  bool codebook(const std::string& name) {
    layout_.codebooks.push_back(bits_.position());
    if (bits_.read(24) != 0x564342) return fail(name + " does not start with its sync pattern");
    Codebook book;
    book.dimensions = bits_.read(16);
    book.entries = bits_.read(24);
    if (ended()) return false;
    if (book.dimensions == 0) return fail(name + " has 0 dimensions");
    if (book.entries == 0) return fail(name + " has no entries");
    if (book.entries > kMaxCodebookEntries)
      return fail(name + " has " + number(book.entries) + " entries; at most " + number(kMaxCodebookEntries) +
                  " are read");

    // Code lengths, 1 to 32 bits (0: an entry not used). Together they must fill the code
    // space exactly (a book of one entry aside): more codes of a length than there is
    // room for, or room for codes that no entry has, is a damaged book.
    std::vector<uint8_t> lengths(book.entries, 0);
    if (bits_.flag()) {
      // Ordered: runs of entries of lengths 1, 2, 3, ... from the first length on.
      uint32_t entry = 0, length = bits_.read(5) + 1;
      while (entry < book.entries) {
        if (length > 32) return fail(name + " has a code over 32 bits long");
        const uint32_t run = bits_.read(bitsFor(book.entries - entry));
        if (ended()) return false;
        if (run > book.entries - entry) return fail(name + " has more ordered entries than entries");
        std::fill_n(lengths.begin() + entry, run, uint8_t(length));
        entry += run;
        ++length;
      }
    } else {
      const bool sparse = bits_.flag();
      for (uint32_t entry = 0; entry < book.entries; ++entry) {
        if (!sparse || bits_.flag()) lengths[entry] = uint8_t(bits_.read(5) + 1);
        if (ended()) return false;
      }
    }
    uint64_t space = 0;  // in units of 2^-32 of the code space
    uint32_t used = 0;
    for (uint8_t length : lengths) {
      if (length == 0) continue;
      ++used;
      space += uint64_t(1) << (32 - length);
    }
    if (used == 0) return fail(name + " has no entry in use");
    if (space > (uint64_t(1) << 32)) return fail(name + " has more codes than its code lengths allow");
    if (space < (uint64_t(1) << 32) && used > 1)
      return fail(name + " leaves codes of its code lengths unused");

    uint64_t lookupValues = 0;
    layout_.lookups.push_back(bits_.position());
    switch (const uint32_t type = bits_.read(4)) {
      case 0:
        break;
      case 1:
      case 2: {
        bits_.skip(32 + 32);  // the minimum and the step of the values
        const uint32_t valueBits = bits_.read(4) + 1;
        bits_.flag();  // whether each value adds to the one before
        if (ended()) return false;
        lookupValues = type == 1 ? lookup1Values(book.entries, book.dimensions)
                                 : uint64_t(book.entries) * book.dimensions;
        if (!bits_.skip(lookupValues * valueBits)) return fail("");
        book.hasValues = true;
        break;
      }
      default:
        return fail(name + " has lookup type " + number(type) + "; 0, 1 and 2 are defined");
    }
    // What the decoder makes of it: per entry its length, code and sorted code and value;
    // per entry and dimension a value, once the lookup is unpacked.
    uint64_t bytes = uint64_t(book.entries) * 16;
    if (book.hasValues) bytes += (uint64_t(book.entries) * book.dimensions + lookupValues) * 4;
    if (!addTable(bytes)) return false;
    books_.push_back(book);
    return true;
  }

  // Placeholders, all 0 in this version of the format.
  bool timeTransforms() {
    layout_.times = bits_.position();
    const uint32_t count = bits_.read(6) + 1;
    for (uint32_t i = 0; i < count; ++i)
      if (uint32_t value = bits_.read(16); value != 0)
        return fail("time domain transform " + number(i) + " is " + number(value) + ", not 0");
    return !ended();
  }

  bool floors() {
    layout_.floors = bits_.position();
    floorCount_ = bits_.read(6) + 1;
    for (uint32_t i = 0; i < floorCount_; ++i) {
      const std::string name = "floor " + number(i);
      const uint32_t type = bits_.read(16);
      if (ended()) return false;
      if (type == 0) {
        if (!floor0(name)) return false;
      } else if (type == 1) {
        if (!floor1(name)) return false;
      } else {
        return fail(name + " has type " + number(type) + "; 0 and 1 are defined");
      }
    }
    return true;
  }

  bool floor0(const std::string& name) {
    bits_.skip(8 + 16 + 16 + 6 + 8);  // order, rate, bark map size, amplitude bits and offset
    const uint32_t count = bits_.read(4) + 1;
    for (uint32_t j = 0; j < count; ++j) {
      const uint32_t book = bits_.read(8);
      if (ended() || !index(book, books_.size(), name, "codebook")) return false;
      if (!books_[book].hasValues)
        return fail(name + " uses codebook " + number(book) + ", which has no values");
    }
    // Decodable, but not by the decoder the game has (no encoder has written it in years).
    return fail(name + " has type 0, which is not played");
  }

  bool floor1(const std::string& name) {
    const uint32_t partitions = bits_.read(5);
    std::vector<uint32_t> partitionClass(partitions);
    uint32_t classCount = 0;
    for (uint32_t& c : partitionClass) {
      c = bits_.read(4);
      classCount = std::max(classCount, c + 1);
    }
    std::vector<uint32_t> classDimensions(classCount), valueBooks;
    for (uint32_t c = 0; c < classCount; ++c) {
      classDimensions[c] = bits_.read(3) + 1;
      const uint32_t subclassBits = bits_.read(2);
      if (subclassBits > 0) {
        const uint32_t master = bits_.read(8);
        if (ended() || !index(master, books_.size(), name, "codebook")) return false;
      }
      for (uint32_t k = 0; k < (1u << subclassBits); ++k) {
        const uint32_t book = bits_.read(8);  // written one more than the book; 0: none
        if (ended()) return false;
        if (book == 0) continue;
        if (!index(book - 1, books_.size(), name, "codebook")) return false;
        valueBooks.push_back(book - 1);
      }
    }
    // The curve's heights are 0 to range - 1, and each is coded by a book of values up
    // to the range: a book with more entries codes heights past it.
    const uint32_t range = std::array<uint32_t, 4>{256, 128, 86, 64}[bits_.read(2)];
    for (uint32_t book : valueBooks)
      if (books_[book].entries > range)
        return fail(name + " codes heights with codebook " + number(book) + ", whose " +
                    number(books_[book].entries) + " entries exceed its range of " + number(range));
    const int rangeBits = int(bits_.read(4));
    std::vector<uint32_t> xs = {0, 1u << rangeBits};
    for (uint32_t c : partitionClass)
      for (uint32_t d = 0; d < classDimensions[c]; ++d) xs.push_back(bits_.read(rangeBits));
    if (ended()) return false;
    // The points of the floor's curve: at most 65 in this version of the format, at
    // distinct positions.
    if (xs.size() > 65) return fail(name + " has " + number(xs.size()) + " points; at most 65 are defined");
    std::sort(xs.begin(), xs.end());
    if (std::adjacent_find(xs.begin(), xs.end()) != xs.end())
      return fail(name + " has two points at the same position");
    return addTable(uint64_t(xs.size()) * 8);
  }

  bool residues() {
    layout_.residues = bits_.position();
    residueCount_ = bits_.read(6) + 1;
    for (uint32_t i = 0; i < residueCount_; ++i)
      if (!residue("residue " + number(i))) return false;
    return true;
  }

  bool residue(const std::string& name) {
    const uint32_t type = bits_.read(16);
    if (ended()) return false;
    if (type > 2) return fail(name + " has type " + number(type) + "; 0, 1 and 2 are defined");
    const uint32_t begin = bits_.read(24), end = bits_.read(24);
    const uint32_t partitionSize = bits_.read(24) + 1;
    const uint32_t classifications = bits_.read(6) + 1;
    const uint32_t classbook = bits_.read(8);
    if (ended() || !index(classbook, books_.size(), name, "codebook")) return false;
    if (begin > end) return fail(name + " begins at " + number(begin) + " and ends at " + number(end));
    // The longest vector a residue codes: half a long block, of every channel at once for
    // type 2.
    const uint64_t longest = uint64_t(blocksize1_ / 2) * uint64_t(type == 2 ? channels_ : 1);
    if (end > longest)
      return fail(name + " ends at " + number(end) + ", past the longest block's " + number(longest));

    std::vector<uint32_t> cascade(classifications);
    for (uint32_t& c : cascade) {
      c = bits_.read(3);
      if (bits_.flag()) c |= bits_.read(5) << 3;
    }
    for (uint32_t c : cascade)
      for (int pass = 0; pass < 8; ++pass) {
        if (!(c & (1u << pass))) continue;
        const uint32_t book = bits_.read(8);
        if (ended() || !index(book, books_.size(), name, "codebook")) return false;
        if (!books_[book].hasValues)
          return fail(name + " uses codebook " + number(book) + ", which has no values");
        // A partition is decoded in whole vectors of each of its books.
        if (partitionSize % books_[book].dimensions != 0)
          return fail(name + " has partitions of " + number(partitionSize) + ", not a multiple of codebook " +
                      number(book) + "'s " + number(books_[book].dimensions) + " dimensions");
      }
    // The decoder's classifications: per entry of the class book, one per dimension; and
    // per channel, one per partition of a block.
    const Codebook& classes = books_[classbook];
    uint64_t bytes = uint64_t(classes.entries) * (8 + classes.dimensions);
    bytes += uint64_t(channels_) * ((end - begin) / partitionSize + 1) * 8;
    return addTable(bytes + uint64_t(classifications) * 8 * 2);
  }

  bool mappings() {
    layout_.mappings = bits_.position();
    mappingCount_ = bits_.read(6) + 1;
    for (uint32_t i = 0; i < mappingCount_; ++i) {
      const std::string name = "mapping " + number(i);
      if (uint32_t type = bits_.read(16); type != 0)
        return fail(name + " has type " + number(type) + "; 0 is defined");
      const uint32_t submaps = bits_.flag() ? bits_.read(4) + 1 : 1;
      if (bits_.flag()) {
        const uint32_t steps = bits_.read(8) + 1;
        const int channelBits = bitsFor(uint32_t(channels_ - 1));
        for (uint32_t s = 0; s < steps; ++s) {
          const uint32_t magnitude = bits_.read(channelBits), angle = bits_.read(channelBits);
          if (ended()) return false;
          if (magnitude == angle) return fail(name + " couples channel " + number(angle) + " with itself");
          if (std::max(magnitude, angle) >= uint32_t(channels_))
            return fail(name + " couples channel " + number(std::max(magnitude, angle)) + "; there are " +
                        number(channels_));
        }
      }
      if (bits_.read(2) != 0) return fail(name + " has reserved bits set");
      if (submaps > 1)
        for (int c = 0; c < channels_; ++c) {
          const uint32_t submap = bits_.read(4);
          if (ended()) return false;
          if (submap >= submaps)
            return fail(name + " puts channel " + number(c) + " in submap " + number(submap) +
                        "; there are " + number(submaps));
        }
      for (uint32_t s = 0; s < submaps; ++s) {
        bits_.skip(8);  // unused
        const uint32_t floor = bits_.read(8), residue = bits_.read(8);
        if (ended() || !index(floor, floorCount_, name, "floor") ||
            !index(residue, residueCount_, name, "residue"))
          return false;
      }
    }
    return true;
  }

  bool modes() {
    layout_.modes = bits_.position();
    const uint32_t count = bits_.read(6) + 1;
    for (uint32_t i = 0; i < count; ++i) {
      const std::string name = "mode " + number(i);
      bits_.skip(1);  // short or long blocks
      const uint32_t window = bits_.read(16), transform = bits_.read(16);
      const uint32_t mapping = bits_.read(8);
      if (ended()) return false;
      if (window != 0) return fail(name + " has window type " + number(window) + "; 0 is defined");
      if (transform != 0) return fail(name + " has transform type " + number(transform) + "; 0 is defined");
      if (!index(mapping, mappingCount_, name, "mapping")) return false;
    }
    return true;
  }

  BitReader bits_;
  const int channels_, blocksize1_;
  VorbisSetupLayout& layout_;
  std::vector<Codebook> books_;
  uint32_t floorCount_ = 0, residueCount_ = 0, mappingCount_ = 0;
  uint64_t tableBytes_ = 0;
  std::string why_;
};

// The first three packets of the file's pages, and where the page after them starts.
// "" or the reason.
std::string headerPackets(std::string_view file, std::string (&packets)[3], size_t& end, bool& cut) {
  auto byte = [&](size_t at) { return uint8_t(file[at]); };
  size_t at = 0, count = 0;
  bool open = false;  // a packet goes on past the page before
  uint32_t serial = 0;
  for (int page = 0; count < 3; ++page) {
    if (at + 27 > file.size()) {
      if (page == 0) return "not an Ogg Vorbis file";
      cut = true;
      return "";
    }
    if (file.compare(at, 4, "OggS") != 0)
      return page == 0 ? "not an Ogg Vorbis file" : "has a damaged header page (page " + number(page) + ")";
    const uint8_t flags = byte(at + 5);
    uint32_t pageSerial = 0;
    for (int i = 3; i >= 0; --i) pageSerial = pageSerial << 8 | byte(at + 14 + size_t(i));
    if (page == 0) serial = pageSerial;
    // Version 0; the first page begins the stream and only it; one stream.
    if (byte(at + 4) != 0 || bool(flags & 2) != (page == 0) || pageSerial != serial ||
        bool(flags & 1) != open)
      return "has a damaged header page (page " + number(page) + ")";
    const size_t segments = byte(at + 26);
    size_t body = at + 27 + segments;
    if (body > file.size()) {
      cut = true;
      return "";
    }
    for (size_t s = 0; s < segments; ++s) {
      const size_t size = byte(at + 27 + s);
      if (count == 3) return "has audio on the page of its setup header";
      if (body + size > file.size()) {
        cut = true;
        return "";
      }
      packets[count].append(file.substr(body, size));
      body += size;
      open = size == 255;
      if (!open) ++count;
    }
    // The identification header fills the first page alone.
    if (page == 0 && (count != 1 || packets[0].size() != 30))
      return "has a damaged identification header (not alone on its page)";
    at = body;
  }
  end = at;
  return "";
}

std::string checkIdentification(const std::string& p, VorbisHeaders& h) {
  auto little = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(p[at + size_t(i)]);
    return v;
  };
  if (p.size() < 30 || p.compare(0, 7, "\x01vorbis") != 0) return "not an Ogg Vorbis file";
  auto damaged = [](const std::string& why) { return "has a damaged identification header (" + why + ")"; };
  if (little(7) != 0) return damaged("version " + number(little(7)) + "; 0 is played");
  h.channels = uint8_t(p[11]);
  h.sampleRate = little(12);
  h.blocksize0 = 1 << (uint8_t(p[28]) & 15);
  h.blocksize1 = 1 << (uint8_t(p[28]) >> 4);
  if (h.channels == 0) return damaged("0 channels");
  if (h.sampleRate == 0) return damaged("a sample rate of 0");
  if (h.blocksize0 < 64 || h.blocksize0 > h.blocksize1 || h.blocksize1 > 8192)
    return damaged("blocks of " + number(h.blocksize0) + " and " + number(h.blocksize1) +
                   " samples; 64 <= short <= long <= 8192");
  if (!(uint8_t(p[29]) & 1)) return damaged("its framing bit is not set");
  return "";
}

std::string checkComments(const std::string& p) {
  auto damaged = [](const std::string& why) { return "has a damaged comment header (" + why + ")"; };
  if (p.compare(0, 7, "\x03vorbis") != 0) return damaged("not one");
  size_t at = 7;
  // A length, then that many bytes; false when the packet ends first.
  auto field = [&](bool skipBytes) -> int64_t {
    if (p.size() - at < 4) return -1;
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(p[at + size_t(i)]);
    at += 4;
    if (!skipBytes) return v;
    if (v > p.size() - at) return -1;
    at += v;
    return v;
  };
  if (field(true) < 0) return damaged("its vendor's name ends past it");
  const int64_t comments = field(false);
  if (comments < 0) return damaged("it ends early");
  for (int64_t i = 0; i < comments; ++i)
    if (field(true) < 0) return damaged("comment " + number(uint64_t(i)) + " ends past it");
  if (at >= p.size() || !(uint8_t(p[at]) & 1)) return damaged("its framing bit is not set");
  return "";
}

}  // namespace

std::string checkVorbisHeaders(std::string_view file, VorbisHeaders* out, VorbisSetupLayout* layout) {
  VorbisHeaders localHeaders;
  VorbisHeaders& h = out ? *out : localHeaders;
  h = {};
  VorbisSetupLayout localLayout;
  VorbisSetupLayout& where = layout ? *layout : localLayout;
  where = {};
  std::string packets[3];
  std::string why = headerPackets(file, packets, h.audioStart, h.cut);
  if (!why.empty() || h.cut) {
    if (why.empty()) why = "ends inside its headers (cut short?)";
    return why;
  }
  if (why = checkIdentification(packets[0], h); !why.empty()) return why;
  if (why = checkComments(packets[1]); !why.empty()) return why;
  if (packets[2].compare(0, 7, "\x05vorbis") != 0) return "has a damaged setup header (not one)";
  SetupReader setup(packets[2], h.channels, h.blocksize1, where);
  if (why = setup.read(); !why.empty()) return "has a damaged setup header (" + why + ")";
  h.tableBytes = setup.tableBytes();
  return "";
}

}  // namespace gc

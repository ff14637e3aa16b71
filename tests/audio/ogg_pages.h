// An Ogg Vorbis file taken apart into its three header packets and its audio pages, and
// put together again with new packets: for the tests and the fuzz target, which give a
// good sound a damaged setup header.
#pragma once

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/audio/vorbis_headers.h"

namespace gc::test {

struct OggParts {
  std::string packets[3];  // identification, comments, setup
  std::string audio;       // the pages after them, as they are
  uint32_t serial = 0;
};

inline uint32_t oggLittle(std::string_view b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | uint8_t(b[at + size_t(i)]);
  return v;
}

inline void oggPutLittle(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = char((v >> (8 * i)) & 0xff);
}

// The page checksum: CRC-32 of polynomial 0x04c11db7, most significant bit first, over
// the page with its checksum field 0.
inline uint32_t oggChecksum(std::string_view page) {
  uint32_t crc = 0;
  for (char c : page) {
    crc ^= uint32_t(uint8_t(c)) << 24;
    for (int i = 0; i < 8; ++i) crc = crc & 0x80000000u ? crc << 1 ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

// A sound file's parts; false when its headers do not pass the check.
inline bool splitOgg(std::string_view file, OggParts& parts) {
  VorbisHeaders headers;
  if (!checkVorbisHeaders(file, &headers).empty()) return false;
  parts = {};
  parts.serial = oggLittle(file, 14, 4);
  int packet = 0;
  for (size_t at = 0; at < headers.audioStart;) {
    const size_t segments = uint8_t(file[at + 26]);
    size_t body = at + 27 + segments;
    for (size_t s = 0; s < segments; ++s) {
      const size_t size = uint8_t(file[at + 27 + s]);
      parts.packets[packet].append(file.substr(body, size));
      body += size;
      if (size < 255) ++packet;
    }
    at = body;
  }
  parts.audio = std::string(file.substr(headers.audioStart));
  return true;
}

// Pages for the parts: the identification packet alone on the first page, then the
// comment and setup packets, then the audio pages numbered on from there. Every page
// gets its checksum.
inline std::string joinOgg(const OggParts& parts) {
  std::string out;
  uint32_t sequence = 0;
  auto page = [&](uint8_t flags, uint64_t granule, std::string_view lacing, std::string_view body) {
    std::string p = "OggS";
    p += char(0);
    p += char(flags);
    for (int i = 0; i < 8; ++i) p += char((granule >> (8 * i)) & 0xff);
    p.append(4, '\0');
    oggPutLittle(p, 14, parts.serial);
    p.append(4, '\0');
    oggPutLittle(p, 18, sequence++);
    p.append(4, '\0');
    p += char(lacing.size());
    p.append(lacing);
    p.append(body);
    oggPutLittle(p, 22, oggChecksum(p));
    out += p;
  };
  // The packets' segments, at most 255 a page.
  auto pages = [&](std::initializer_list<const std::string*> packets, uint8_t flags) {
    std::string lacing, body;
    bool continued = false;
    for (const std::string* packet : packets) {
      for (size_t at = 0;; at += 255) {
        const size_t size = std::min<size_t>(255, packet->size() - at);
        lacing += char(size);
        body.append(*packet, at, size);
        if (lacing.size() == 255) {
          page(uint8_t(flags | (continued ? 1 : 0)), 0, lacing, body);
          continued = size == 255;
          lacing.clear();
          body.clear();
        }
        if (size < 255) break;
      }
    }
    if (!lacing.empty()) page(uint8_t(flags | (continued ? 1 : 0)), 0, lacing, body);
  };
  pages({&parts.packets[0]}, 2);
  pages({&parts.packets[1], &parts.packets[2]}, 0);
  // The audio pages as they were, numbered on and checked again.
  for (size_t at = 0; at + 27 <= parts.audio.size() && parts.audio.compare(at, 4, "OggS") == 0;) {
    size_t segments = uint8_t(parts.audio[at + 26]), size = 27 + segments;
    if (at + size > parts.audio.size()) break;
    for (size_t s = 0; s < segments; ++s) size += uint8_t(parts.audio[at + 27 + s]);
    std::string p = parts.audio.substr(at, size);
    oggPutLittle(p, 14, parts.serial);
    oggPutLittle(p, 18, sequence++);
    oggPutLittle(p, 22, 0);
    oggPutLittle(p, 22, oggChecksum(p));
    out += p;
    at += size;
  }
  return out;
}

// Sets `count` bits of a packet from bit `at` on (least significant first, as the
// headers are packed) to `value`.
inline void setBits(std::string& packet, uint64_t at, int count, uint32_t value) {
  for (int i = 0; i < count; ++i, ++at) {
    char& byte = packet[size_t(at / 8)];
    const auto mask = char(1 << (at % 8));
    byte = (value >> i) & 1 ? char(byte | mask) : char(byte & ~mask);
  }
}

inline uint32_t getBits(std::string_view packet, uint64_t at, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count; ++i, ++at)
    value |= uint32_t((uint8_t(packet[size_t(at / 8)]) >> (at % 8)) & 1) << i;
  return value;
}

}  // namespace gc::test

// The three header packets of an Ogg Vorbis file, checked before the decoder sees them.
//
// The decoder (stb_vorbis) trusts the setup header: a codebook whose sizes overflow, an
// index past its table or a table of gigabytes can crash it or make it read out of
// bounds. checkVorbisHeaders reads the file's first pages, joins the identification,
// comment and setup packets and reads each field by field, so that a file reaches the
// decoder only when every count, index and size in them is in range:
//
//   VorbisHeaders headers;
//   if (std::string why = checkVorbisHeaders(bytes, &headers); !why.empty())
//     ... refuse the file: "has a damaged setup header (codebook 3 has no entries)"
//
// Beyond what the format allows, a codebook is held to kMaxCodebookEntries entries and
// the tables the decoder builds from a setup to kMaxSetupTableBytes; the game's own
// sounds use a small fraction of either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace gc {

// What the headers tell, once checked.
struct VorbisHeaders {
  int channels = 0;
  int64_t sampleRate = 0;
  int blocksize0 = 0, blocksize1 = 0;  // short and long blocks, in samples
  // An estimate of the decoder's tables for this setup (codebooks, lookup values,
  // residue classifications, floors), in bytes.
  uint64_t tableBytes = 0;
  // Where the first page after the headers starts (the audio).
  size_t audioStart = 0;
  // When the check failed: whether it was because the bytes end inside the headers.
  bool cut = false;
};

// The decoder's setup tables are refused beyond this. The game's sounds (mono, 22 kHz)
// need about 100 KB, a stereo 44.1 kHz one about 430 KB; a hostile setup of a few bytes
// can ask for gigabytes.
inline constexpr uint64_t kMaxSetupTableBytes = uint64_t(8) << 20;
// The largest codebook read: the game's have at most 625 entries, a stereo 44.1 kHz
// sound's at most 6561.
inline constexpr uint32_t kMaxCodebookEntries = 1 << 16;

// Where the parts of a setup header start, in bits from the start of its packet: each
// codebook (its sync pattern) and its lookup type, the count of each table after them,
// and the framing bit. For the tests, which damage one field at a time.
struct VorbisSetupLayout {
  std::vector<uint64_t> codebooks, lookups;
  uint64_t times = 0, floors = 0, residues = 0, mappings = 0, modes = 0, framing = 0;
};

// "" when the file starts with three sound header packets; else a short reason, such as
// "has a damaged setup header (residue 1 uses codebook 40; there are 12)". Reads only the
// header pages.
std::string checkVorbisHeaders(std::string_view file, VorbisHeaders* out = nullptr,
                               VorbisSetupLayout* layout = nullptr);

}  // namespace gc

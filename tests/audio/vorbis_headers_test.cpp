#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/clip.h"
#include "platform/audio/vorbis_headers.h"
#include "tests/audio/ogg_pages.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

using namespace gc;
using namespace gc::test;
namespace fs = std::filesystem;

namespace {

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The decoder's samples with no check before it.
std::vector<int16_t> uncheckedSamples(const std::string& bytes) {
  int channels = 0, rate = 0;
  short* samples = nullptr;
  int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                        int(bytes.size()), &channels, &rate, &samples);
  std::vector<int16_t> out;
  if (frames > 0) out.assign(samples, samples + size_t(frames) * size_t(channels));
  std::free(samples);
  return out;
}

}  // namespace

// Every sound the build makes, and the tests' own, passes the check as it is, with its
// tables far below the cap, and decodes to the very samples the decoder gives unchecked.
TEST(VorbisHeaders, EveryBuiltSoundPassesAndDecodesAsBefore) {
  std::vector<fs::path> sounds = {fs::path(GC_TEST_SOUNDS) / "tone.ogg",
                                  fs::path(GC_TEST_SOUNDS) / "chime.ogg"};
  for (const auto& recipe : fs::directory_iterator("assets/audio"))
    if (recipe.path().extension() == ".sh")
      sounds.push_back(fs::path(GC_BUILT_SOUNDS) / (recipe.path().stem().string() + ".ogg"));
  ASSERT_GT(sounds.size(), 10u);
  for (const fs::path& path : sounds) {
    SCOPED_TRACE(path.string());
    const std::string bytes = fileBytes(path);
    ASSERT_FALSE(bytes.empty()) << "not built";
    VorbisHeaders headers;
    ASSERT_EQ(checkVorbisHeaders(bytes, &headers), "");
    EXPECT_GT(headers.tableBytes, 0u);
    EXPECT_LT(headers.tableBytes * 16, kMaxSetupTableBytes) << "the cap leaves a wide margin";

    AudioClip clip;
    std::string error;
    ASSERT_TRUE(decodeOgg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), clip, error))
        << error;
    const std::vector<int16_t> unchecked = uncheckedSamples(bytes);
    ASSERT_GT(unchecked.size(), 1000u);
    EXPECT_TRUE(clip.samples == unchecked)
        << clip.samples.size() << " samples, unchecked " << unchecked.size();

    // Taken apart and put together again (as the other tests do before damaging a
    // field), the file is the same sound.
    OggParts parts;
    ASSERT_TRUE(splitOgg(bytes, parts));
    EXPECT_TRUE(uncheckedSamples(joinOgg(parts)) == unchecked);
  }
}

// A sound whose setup header would crash the decoder or make it allocate without bound
// (the sizes, types and indexes in it) is refused with the reason before the decoder sees
// it: decoding fails, and the clip warns once and plays silently.
TEST(VorbisHeaders, HostileHeadersAreRefusedWithTheirReasonAndPlaySilently) {
  const std::string chime = fileBytes(fs::path(GC_TEST_SOUNDS) / "chime.ogg");
  OggParts good;
  ASSERT_TRUE(splitOgg(chime, good));
  VorbisSetupLayout at;
  ASSERT_EQ(checkVorbisHeaders(chime, nullptr, &at), "");
  const std::string& setupPacket = good.packets[2];
  const size_t books = at.codebooks.size();
  ASSERT_GT(books, 20u);

  // Fields at known places: the sizes of a codebook follow its sync pattern, the first
  // floor's, residue's, mapping's and mode's fields follow their table's 6-bit count.
  auto entries = [&](size_t book) { return getBits(setupPacket, at.codebooks[book] + 40, 24); };
  size_t biggestLookup = 0;  // the lookup type 1 book of the most entries
  for (size_t b = 0; b < books; ++b)
    if (getBits(setupPacket, at.lookups[b], 4) == 1 && entries(b) > entries(biggestLookup)) biggestLookup = b;
  ASSERT_EQ(getBits(setupPacket, at.lookups[biggestLookup], 4), 1u);
  // The first codebook's lengths, one of 5 bits per entry (neither ordered nor sparse).
  ASSERT_EQ(getBits(setupPacket, at.codebooks[0] + 64, 2), 0u);
  const uint64_t residue = at.residues + 6, mapping = at.mappings + 6, mode = at.modes + 6;
  // The first mapping: one submap, and channels coupled (magnitude, angle: 1 bit each).
  ASSERT_EQ(getBits(setupPacket, mapping + 16, 2), 2u);
  const uint32_t magnitude = getBits(setupPacket, mapping + 26, 1);
  const uint32_t mappings = getBits(setupPacket, at.mappings, 6) + 1;

  // The sound with its packets changed.
  auto changed = [&](std::function<void(OggParts&)> change) {
    return [&good, change] {
      OggParts parts = good;
      change(parts);
      return joinOgg(parts);
    };
  };
  auto setup = [&](uint64_t bit, int count, uint32_t value) {
    return changed([=](OggParts& p) { setBits(p.packets[2], bit, count, value); });
  };
  auto setupCase = [](std::string why) { return "has a damaged setup header (" + why + ")"; };
  struct Case {
    const char* what;
    std::function<std::string()> file;
    std::string why;
  } cases[] = {
      {"a codebook of 2^24 - 1 entries", setup(at.codebooks[0] + 40, 24, 0xffffff),
       setupCase("codebook 0 has 16777215 entries; at most 65536 are read")},
      {"a codebook of 0 dimensions", setup(at.codebooks[0] + 24, 16, 0),
       setupCase("codebook 0 has 0 dimensions")},
      {"a codebook without its sync pattern", setup(at.codebooks[0], 8, 0),
       setupCase("codebook 0 does not start with its sync pattern")},
      {"code lengths that overfill the code space", setup(at.codebooks[0] + 66, 15, 0),
       setupCase("codebook 0 has more codes than its code lengths allow")},
      {"code lengths that leave codes unused", setup(at.codebooks[0] + 66, 5, 31),
       setupCase("codebook 0 leaves codes of its code lengths unused")},
      {"a lookup of 65535 dimensions per entry", setup(at.codebooks[biggestLookup] + 24, 16, 0xffff),
       setupCase("its tables would take over 8 MB")},
      {"lookup type 3", setup(at.lookups[0], 4, 3),
       setupCase("codebook 0 has lookup type 3; 0, 1 and 2 are defined")},
      {"a time domain transform", setup(at.times + 6, 16, 5),
       setupCase("time domain transform 0 is 5, not 0")},
      {"floor type 2", setup(at.floors + 6, 16, 2), setupCase("floor 0 has type 2; 0 and 1 are defined")},
      {"residue type 3", setup(residue, 16, 3), setupCase("residue 0 has type 3; 0, 1 and 2 are defined")},
      {"a residue that begins after its end", changed([&](OggParts& p) {
         setBits(p.packets[2], residue + 16, 24, 300);
         setBits(p.packets[2], residue + 40, 24, 200);
       }),
       setupCase("residue 0 begins at 300 and ends at 200")},
      {"a residue past the longest block", setup(residue + 40, 24, 5000),
       setupCase("residue 0 ends at 5000, past the longest block's 2048")},
      {"a residue's class book past the codebooks", setup(residue + 94, 8, 250),
       setupCase("residue 0 uses codebook 250; there are " + std::to_string(books))},
      {"mapping type 1", setup(mapping, 16, 1), setupCase("mapping 0 has type 1; 0 is defined")},
      {"a channel coupled with itself", setup(mapping + 27, 1, magnitude),
       setupCase("mapping 0 couples channel " + std::to_string(magnitude) + " with itself")},
      {"window type 1", setup(mode + 1, 16, 1), setupCase("mode 0 has window type 1; 0 is defined")},
      {"a mode's mapping past the mappings", setup(mode + 33, 8, 9),
       setupCase("mode 0 uses mapping 9; there are " + std::to_string(mappings))},
      {"no framing bit", setup(at.framing, 1, 0), setupCase("its framing bit is not set")},
      {"a setup cut in the middle",
       changed([](OggParts& p) { p.packets[2].resize(p.packets[2].size() / 2); }),
       setupCase("it ends early")},
      {"short blocks of 32 samples", changed([](OggParts& p) { p.packets[0][28] = char(0xb5); }),
       "has a damaged identification header (blocks of 32 and 2048 samples; 64 <= short <= long <= 8192)"},
      {"version 1", changed([](OggParts& p) { p.packets[0][7] = 1; }),
       "has a damaged identification header (version 1; 0 is played)"},
      {"a vendor's name longer than its packet",
       changed([](OggParts& p) { p.packets[1].replace(7, 4, "\xff\xff\xff\x7f"); }),
       "has a damaged comment header (its vendor's name ends past it)"},
      // The second page (after the first one's 58 bytes) starting a stream of its own.
      {"a second stream among the headers",
       [&] {
         std::string file = joinOgg(good);
         file[58 + 5] |= 2;
         return file;
       },
       "has a damaged header page (page 1)"},
  };

  const fs::path folder = fs::temp_directory_path() / ("gc_vorbis_headers_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  setAudioFolder(folder.string());
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = c.file();
    EXPECT_EQ(checkVorbisHeaders(bytes), c.why);

    AudioClip decoded;
    std::string error;
    EXPECT_FALSE(decodeOgg(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded, error));
    EXPECT_EQ(error, c.why);
    EXPECT_TRUE(decoded.samples.empty());

    const std::string name = "damaged" + std::to_string(n++);
    std::ofstream(folder / (name + ".ogg"), std::ios::binary) << bytes;
    const AudioClip* clip = findClip(name);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(clip->ready());
    EXPECT_FALSE(clip->ready());
    EXPECT_TRUE(clip->decoded().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "warning: sound \"" + name + "\" (" +
                                                          (folder / name).string() + ".ogg): " + c.why +
                                                          "; it plays silently\n");
  }
  setAudioFolder("");
  fs::remove_all(folder);
}

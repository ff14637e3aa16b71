// The asset build's output, checked against its sources: the sprite index against the
// SVG files, the sheets against the rasterised art, the sounds against their recipes and
// the game's sound levels, the font. The packer is also run on a few made-up sprites to
// check what the game's art may not show yet: pivots, art spread over several sheets,
// stale sheets, bad input.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_truetype.h>
// Debian's libstb holds the compiled decoder; the header is then only declarations.
#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

const fs::path kData = GC_DATA_DIR;
const fs::path kArt = fs::path(GC_SOURCE_DIR) / "assets" / "art";
const fs::path kDrawn = GC_DRAWN_ART_DIR;  // the build's PNG of each SVG, before packing
const fs::path kRecipes = fs::path(GC_SOURCE_DIR) / "assets" / "audio";

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

json readIndex() {
  fs::path file = kData / "sprites" / "sprites.json";
  EXPECT_TRUE(fs::exists(file)) << file;
  return json::parse(readFile(file));  // throws, and fails the test, if it is not JSON
}

struct SvgSize {
  double w = 0, h = 0;
  double pivot[2] = {0.5, 0.5};
};

// The root element's width, height and data-pivot (a plain reading: the art's
// files are simple, and the packer's own reading is what is under test).
SvgSize readSvg(const fs::path& file) {
  std::string text = readFile(file);
  size_t start = text.find("<svg ");
  SvgSize s;
  if (start == std::string::npos) {
    ADD_FAILURE() << file << ": no <svg> element";
    return s;
  }
  std::string tag = text.substr(start, text.find('>', start) - start);
  auto attribute = [&](const std::string& name) {
    size_t at = tag.find(" " + name + "=\"");
    if (at == std::string::npos) return std::string();
    at += name.size() + 3;
    return tag.substr(at, tag.find('"', at) - at);
  };
  s.w = std::atof(attribute("width").c_str());
  s.h = std::atof(attribute("height").c_str());
  EXPECT_GT(s.w, 0) << file << ": the root element needs a width in pixels";
  EXPECT_GT(s.h, 0) << file << ": the root element needs a height in pixels";
  std::istringstream(attribute("data-pivot")) >> s.pivot[0] >> s.pivot[1];
  return s;
}

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * w + x) * 4]; }
};

Image loadImage(const fs::path& file) {
  Image img;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &img.w, &img.h, &channels, 4);
  if (!data) {
    ADD_FAILURE() << file << ": " << stbi_failure_reason();
    return img;
  }
  img.rgba.assign(data, data + size_t(img.w) * img.h * 4);
  stbi_image_free(data);
  return img;
}

// How far apart a sheet's pixel (premultiplied) and a drawn one (straight) look once
// drawn: alpha, and the colour weighted by it.
int difference(const unsigned char* sheet, const unsigned char* drawn) {
  int d = std::abs(sheet[3] - drawn[3]);
  for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(sheet[c] - drawn[c] * drawn[3] / 255));
  return d;
}

// The sheet group a sprite's art belongs to: its second-level folder under the stage
// folders, else its top-level folder.
std::string groupOf(const std::string& path) {
  std::vector<std::string> folders;
  for (size_t at = 0, slash; (slash = path.find('/', at)) != std::string::npos; at = slash + 1)
    folders.push_back(path.substr(at, slash - at));
  if (folders.empty()) return "top";
  if (folders.size() > 1 && (folders[0] == "LaptopProcess" || folders[0] == "MobileProcess"))
    return folders[0] + "_" + folders[1];
  return folders[0];
}

TEST(AssetsBuild, IndexListsEveryArtFileAtTheGamesDensityAndItsOwnWorldSize) {
  json index = readIndex();
  EXPECT_EQ(index.at("pixelsPerUnit"), 154);
  const json& sprites = index.at("sprites");
  std::set<std::string> fromArt;
  for (auto& entry : fs::recursive_directory_iterator(kArt)) {
    if (entry.path().extension() != ".svg") continue;
    std::string path = fs::relative(entry.path(), kArt).replace_extension().generic_string();
    fromArt.insert(path);
    SCOPED_TRACE(path);
    ASSERT_TRUE(sprites.contains(path));
    SvgSize svg = readSvg(entry.path());
    const json& e = sprites[path];
    // Paint-mask canvases keep the density their pixel counts were tuned at.
    bool canvas = path.rfind("laptop/", 0) == 0 || path.rfind("phone/", 0) == 0;
    double ppu = canvas ? 200 : 154;
    EXPECT_EQ(e.value("pixelsPerUnit", 154.0), ppu);
    EXPECT_NEAR(e.at("w").get<double>(), svg.w * ppu / 100, 1.0);
    EXPECT_NEAR(e.at("h").get<double>(), svg.h * ppu / 100, 1.0);
    EXPECT_EQ(e.at("size"), json({svg.w / 100, svg.h / 100}));
    EXPECT_EQ(e.at("pivot"), json({svg.pivot[0], svg.pivot[1]}));
  }
  EXPECT_GT(fromArt.size(), 20u);
  for (auto& [path, e] : sprites.items()) EXPECT_TRUE(fromArt.count(path)) << path << " has no SVG file";
}

// Every string in a scene file, and the prefabs it names ("prefab": NAME), followed.
void stringsOfScene(const fs::path& file, std::set<std::string>& out) {
  std::vector<json> todo{json::parse(readFile(file))};
  while (!todo.empty()) {
    json v = std::move(todo.back());
    todo.pop_back();
    if (v.is_string()) out.insert(v.get<std::string>());
    if (v.is_object() && v.contains("prefab") && v["prefab"].is_string())
      stringsOfScene(
          fs::path(GC_SOURCE_DIR) / "scenes" / "prefabs" / (v["prefab"].get<std::string>() + ".json"), out);
    if (v.is_array() || v.is_object())
      for (auto& x : v) todo.push_back(x);
  }
}

TEST(AssetsBuild, EachStageHasSheetsOfItsOwn) {
  json index = readIndex();
  // The main menu's sprites (and its overlays') are on sheets of their own, "menu", which
  // the browser's first download carries alone: each one the menu's scenes name is there,
  // and nothing but the shell's and the buttons' art.
  std::set<std::string> menu;
  for (const char* scene : {"MainMenu", "DontDestroyOnLoad"})
    stringsOfScene(fs::path(GC_SOURCE_DIR) / "scenes" / (std::string(scene) + ".json"), menu);
  std::map<std::string, std::set<std::string>> groupsOfSheet;
  for (auto& [path, e] : index.at("sprites").items()) {
    std::string sheet = index.at("sheets").at(e.at("sheet").get<size_t>());
    bool onMenu = sheet.rfind("menu-", 0) == 0;
    std::string group = onMenu ? "menu" : groupOf(path);
    groupsOfSheet[sheet].insert(group);
    EXPECT_EQ(sheet.rfind(group + "-", 0), 0u) << path << " is in " << sheet;
    EXPECT_TRUE(onMenu || !menu.count(path)) << path << " is in " << sheet << ", not on the menu's sheet";
    EXPECT_TRUE(!onMenu || groupOf(path) == "shell" || groupOf(path) == "ui")
        << path << " is on the menu's sheet";
  }
  EXPECT_TRUE(groupsOfSheet.count("menu-0.png"));
  for (auto& [sheet, groups] : groupsOfSheet) EXPECT_EQ(groups.size(), 1u) << sheet;
  // The index names the stages' sheets, whose lifetime is their scene's.
  std::set<std::string> stageSheets;
  for (auto& i : index.at("stageSheets")) stageSheets.insert(index.at("sheets").at(i.get<size_t>()));
  for (auto& [sheet, groups] : groupsOfSheet)
    EXPECT_EQ(stageSheets.count(sheet), groups.begin()->find('_') != std::string::npos ? 1u : 0u) << sheet;
  EXPECT_TRUE(groupsOfSheet.count("LaptopProcess_Scene1-0.png"));
  EXPECT_TRUE(groupsOfSheet.count("LaptopProcess_Scene2-0.png"));
}

TEST(AssetsBuild, SheetsHoldTheDrawnArtWithExtrudedEdges) {
  json index = readIndex();
  std::vector<Image> sheets;
  for (auto& name : index.at("sheets"))
    sheets.push_back(loadImage(kData / "sprites" / name.get<std::string>()));
  struct Box {
    int sheet, x0, y0, x1, y1;
    std::string path;
  };
  std::vector<Box> boxes;
  const int pad = 2;
  for (auto& [path, e] : index.at("sprites").items()) {
    SCOPED_TRACE(path);
    int s = e.at("sheet"), x = e.at("x"), y = e.at("y"), w = e.at("w"), h = e.at("h");
    ASSERT_TRUE(s >= 0 && s < int(sheets.size()));
    const Image& sheet = sheets[size_t(s)];
    ASSERT_TRUE(x >= pad && y >= pad && x + w + pad <= sheet.w && y + h + pad <= sheet.h)
        << "the sprite and its padding should lie inside its " << sheet.w << " x " << sheet.h << " sheet";
    for (const Box& b : boxes)
      EXPECT_FALSE(b.sheet == s && x - pad < b.x1 && b.x0 < x + w + pad && y - pad < b.y1 &&
                   b.y0 < y + h + pad)
          << "overlaps " << b.path;
    boxes.push_back({s, x - pad, y - pad, x + w + pad, y + h + pad, path});

    // Inside and in the padding ring, the sheet shows the drawn art (the ring repeats
    // its edge). 8-bit sheets approximate the colours with one palette of 256 for a
    // whole sheet, dithered, so the mean difference counts: a few levels of 255 at most.
    Image drawn = loadImage(kDrawn / (path + ".png"));
    ASSERT_EQ(drawn.w, w);
    ASSERT_EQ(drawn.h, h);
    long inside = 0, ring = 0, ringPixels = 0;
    int worst = 0;
    for (int j = -pad; j < h + pad; ++j) {
      for (int i = -pad; i < w + pad; ++i) {
        int d =
            difference(sheet.at(x + i, y + j), drawn.at(std::clamp(i, 0, w - 1), std::clamp(j, 0, h - 1)));
        bool inRing = i < 0 || j < 0 || i >= w || j >= h;
        (inRing ? ring : inside) += d;
        ringPixels += inRing;
        worst = std::max(worst, d);
      }
    }
    EXPECT_LE(double(inside) / (w * h), 6.0);
    EXPECT_LE(double(ring) / ringPixels, 12.0);
    EXPECT_LE(worst, 80);
  }
}

TEST(AssetsBuild, EveryRecipeMadeAMonoSoundAtTheGameLevel) {
  int recipes = 0;
  for (auto& entry : fs::directory_iterator(kRecipes)) {
    if (entry.path().extension() != ".sh") continue;
    ++recipes;
    std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    fs::path ogg = kData / "audio" / (name + ".ogg");
    int channels = 0, rate = 0;
    short* samples = nullptr;
    int frames = stb_vorbis_decode_filename(ogg.c_str(), &channels, &rate, &samples);
    ASSERT_GT(frames, 0) << ogg << " is missing or not Ogg Vorbis";
    int peak = 0;
    for (int i = 0; i < frames * channels; ++i) peak = std::max(peak, std::abs(int(samples[i])));
    std::free(samples);
    EXPECT_EQ(channels, 1);
    EXPECT_TRUE(rate == 22050 || rate == 44100) << rate;
    // Effects peak at about -6 dBFS; the music sits at about -12 so that effects stay clear.
    double peakDb = 20 * std::log10(std::max(peak, 1) / 32768.0);
    EXPECT_NEAR(peakDb, name == "music" ? -12 : -6, 1.0);
  }
  EXPECT_GE(recipes, 16);
}

TEST(AssetsBuild, FontIsCutToTheBakedGlyphsWithItsLicence) {
  std::string font = readFile(kData / "fonts" / "Comfortaa-Bold.ttf");
  ASSERT_GE(font.size(), 4u);
  EXPECT_EQ(font.substr(0, 4), std::string("\0\1\0\0", 4)) << "not a TrueType font";
  stbtt_fontinfo info;
  const auto* bytes = reinterpret_cast<const unsigned char*>(font.data());
  ASSERT_TRUE(stbtt_InitFont(&info, bytes, stbtt_GetFontOffsetForIndex(bytes, 0)));
  for (int c = '!'; c <= '~'; ++c) EXPECT_NE(stbtt_FindGlyphIndex(&info, c), 0) << "no glyph for " << char(c);
  EXPECT_EQ(stbtt_FindGlyphIndex(&info, 0xE9), 0) << "a glyph the game never bakes (e acute) was kept";
  EXPECT_NE(readFile(kData / "fonts" / "Comfortaa-Bold-LICENSE.txt").find("SIL OPEN FONT LICENSE"),
            std::string::npos);
}

// ---- The packer on made-up sprites, in a folder of the test's own.

class Packer : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("gc_spritepack_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
           "_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "sheets");
  }
  void TearDown() override { fs::remove_all(dir); }

  // A w x h sprite of one colour, and its SVG with the given root attributes.
  std::string sprite(const std::string& name, int w, int h, const unsigned char rgba[4],
                     const std::string& extra = "") {
    std::vector<unsigned char> px(size_t(w) * h * 4);
    for (size_t i = 0; i < px.size(); ++i) px[i] = rgba[i % 4];
    std::string png = (dir / (name + ".png")).string(), svg = (dir / (name + ".svg")).string();
    stbi_write_png(png.c_str(), w, h, 4, px.data(), w * 4);
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w / 2 << "\" height=\""
                       << h / 2 << "\"" << extra << "/>\n";
    return name + "\t" + png + "\t" + svg + "\n";
  }
  // Runs spritepack; its messages land in `messages`.
  int run(const std::string& args) {
    std::string cmd =
        std::string("'") + GC_SPRITEPACK + "' " + args + " 2> '" + (dir / "messages").string() + "'";
    int status = std::system(cmd.c_str());
    messages = readFile(dir / "messages");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Packs a group drawn at `ppu` pixels per unit (the made-up SVGs say 100).
  int pack(const std::string& group, const std::string& list, int max, int ppu = 200) {
    std::ofstream(dir / (group + ".list")) << list;
    return run("pack --list '" + (dir / (group + ".list")).string() + "' --sheets '" +
               (dir / "sheets").string() + "' --prefix " + group + " --out '" +
               (dir / (group + ".json")).string() + "' --max " + std::to_string(max) + " --padding 2 --ppu " +
               std::to_string(ppu));
  }
  std::string messages;
};

const unsigned char kRed[4] = {255, 0, 0, 255}, kBlue[4] = {0, 0, 255, 255};

TEST_F(Packer, DrawsArtToWholePixelsThatASolidShapeFillsToTheEdge) {
  // A white square of w x h SVG pixels at a density: a plain zoom ends in a partly covered
  // row and column (half-transparent), which a stretched mask shows as a band.
  struct Case {
    int w, h, ppu, pixelsW, pixelsH;
  } cases[] = {
      {8, 8, 154, 13, 13},     // 12.32 pixels: rounded up, the square stretched to fill them
      {63, 41, 200, 126, 82},  // a whole number already (the dust canvases): kept exactly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.ppu));
    std::string svg = (dir / "square.svg").string(), png = (dir / "square.png").string();
    std::ofstream(svg) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << c.w << "\" height=\"" << c.h
                       << "\" viewBox=\"0 0 " << c.w << " " << c.h << "\"><rect width=\"" << c.w
                       << "\" height=\"" << c.h << "\" fill=\"#FFFFFF\"/></svg>\n";
    ASSERT_EQ(run("draw --svg '" + svg + "' --out '" + png + "' --ppu " + std::to_string(c.ppu) +
                  " --rsvg '" + GC_RSVG + "'"),
              0)
        << messages;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, c.pixelsW);
    EXPECT_EQ(h, c.pixelsH);
    int partial = 0;
    for (int i = 0; i < w * h; ++i) partial += px[i * 4 + 3] != 255;
    stbi_image_free(px);
    EXPECT_EQ(partial, 0) << "pixels the square leaves partly transparent";
  }
}

TEST_F(Packer, SpreadsArtOverSheetsAndJoinsTheGroupsInOneIndex) {
  ASSERT_EQ(
      pack("big", sprite("a", 100, 60, kRed) + sprite("b", 100, 60, kBlue) + sprite("c", 100, 60, kRed), 128),
      0)
      << messages;
  // Drawn at another density: its sprites carry their own.
  ASSERT_EQ(pack("small", sprite("d", 20, 20, kBlue, " data-pivot=\"0.25 0\""), 128, 100), 0) << messages;
  std::ofstream(dir / "sheets" / "gone-0.png") << "a sheet of art that was removed";
  ASSERT_EQ(run("index --out '" + (dir / "sheets" / "sprites.json").string() + "' --ppu 200 '" +
                (dir / "big.json").string() + "' '" + (dir / "small.json").string() + "'"),
            0)
      << messages;

  json index = json::parse(readFile(dir / "sheets" / "sprites.json"));
  EXPECT_EQ(index["sheets"], json({"big-0.png", "big-1.png", "small-0.png"}));
  EXPECT_FALSE(fs::exists(dir / "sheets" / "gone-0.png"));
  std::map<int, int> perSheet;
  for (auto& [path, e] : index["sprites"].items()) {
    ++perSheet[e["sheet"]];
    Image sheet = loadImage(dir / "sheets" / index["sheets"][e["sheet"].get<int>()].get<std::string>());
    EXPECT_LE(sheet.w, 128);
    EXPECT_LE(sheet.h, 128);
    // The sprite and its padding are the sprite's colour.
    const unsigned char* want = path == "b" || path == "d" ? kBlue : kRed;
    int x = e["x"], y = e["y"], w = e["w"], h = e["h"];
    for (auto [i, j] : {std::pair{x - 2, y - 2}, {x + w + 1, y + h + 1}, {x + w / 2, y + h / 2}})
      EXPECT_EQ(difference(sheet.at(i, j), want), 0) << path << " at " << i << ", " << j;
  }
  EXPECT_EQ(perSheet, (std::map<int, int>{{0, 2}, {1, 1}, {2, 1}}));
  EXPECT_EQ(index["sprites"]["d"]["pivot"], json({0.25, 0}));
  EXPECT_EQ(index["sprites"]["a"]["pivot"], json({0.5, 0.5}));
  EXPECT_EQ(index["sprites"]["a"]["size"], json({0.5, 0.3}));  // from the SVG's 50 x 30
  EXPECT_FALSE(index["sprites"]["a"].contains("pixelsPerUnit"));
  EXPECT_EQ(index["sprites"]["d"]["pixelsPerUnit"], 100);
}

TEST_F(Packer, SheetsArePremultiplied) {
  // Filtering at a sprite's edge blends towards its transparent pixels: premultiplied,
  // they add nothing, whatever colour the drawn art left in them.
  const unsigned char halfRed[4] = {255, 0, 0, 128}, clearWhite[4] = {255, 255, 255, 0};
  std::string list = sprite("half", 4, 4, halfRed) + sprite("clear", 4, 4, clearWhite);
  ASSERT_EQ(pack("g", list, 64), 0) << messages;
  json part = json::parse(readFile(dir / "g.json"));
  Image sheet = loadImage(dir / "sheets" / "g-0.png");
  auto pixel = [&](const char* name) {
    const json& e = part["sprites"][name];
    const unsigned char* p = sheet.at(e["x"].get<int>() + 1, e["y"].get<int>() + 1);
    return std::vector<int>(p, p + 4);
  };
  EXPECT_EQ(pixel("half"), (std::vector<int>{128, 0, 0, 128}));
  EXPECT_EQ(pixel("clear"), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(Packer, RefusesBadArtNamingTheFile) {
  struct Case {
    std::string what, list, message;
  } cases[] = {
      {"a pivot that is not two numbers", sprite("p", 10, 10, kRed, " data-pivot=\"middle\""),
       "p.svg: data-pivot"},
      {"a pivot with three numbers", sprite("q", 10, 10, kRed, " data-pivot=\"0 1 2\""), "q.svg: data-pivot"},
      {"art larger than a sheet", sprite("wide", 70, 10, kRed), "wide.svg: 70 x 10 px"},
      {"a width that is not in pixels",
       [&] {
         std::string list = sprite("cm", 10, 10, kRed);
         std::ofstream(dir / "cm.svg") << "<svg width=\"2cm\" height=\"5\"/>";
         return list;
       }(),
       "cm.svg: the root element's width should be a length in pixels, not \"2cm\""},
      {"a missing picture",
       "gone\t" + (dir / "gone.png").string() + "\t" + (dir / "gone.svg").string() + "\n",
       "gone.png: cannot read"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pack("bad", c.list, 64), 1);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
}

}  // namespace

// spritepack: draws the art, packs it into sprite sheets and writes the sprite index.
//
// The asset build (assets/CMakeLists.txt) runs it in three steps:
//
//   spritepack draw --svg FILE --out FILE.png --ppu 154 --rsvg /usr/bin/rsvg-convert
//     draws one SVG at --ppu pixels per world unit (the SVG is at 100) into a whole number
//     of pixels each way, the art stretched to fill them. Drawn at its plain zoom, a
//     sprite whose size is not a whole number of pixels ends in a last row and column
//     the art covers only in part: half-transparent, and a solid sprite stretched over
//     the screen (a dimming mask) would leave a band of it undimmed.
//
//   spritepack pack --list ui.list --sheets <data>/sprites --prefix ui --out ui.json
//                   [--max 2048x1024] [--padding 2] [--ppu 154] [--quantise /usr/bin/pngquant]
//     The list has one sprite a line: "<sprite path> TAB <png file> TAB <svg file>". The
//     PNGs were drawn at --ppu pixels per world unit; each sprite's size in world units
//     comes from its SVG's width and height (100 pixels per unit), so that rounding the
//     drawn pixels never changes it. The PNGs are packed into as few sheets as fit in
//     --max pixels (<prefix>-0.png, <prefix>-1.png, ...), each sheet as small as its
//     sprites allow. Every sprite gets `padding` pixels of its own edge pixels around it,
//     so that filtering never pulls in a neighbour, and the sheets' colours are
//     premultiplied by their alpha, so that it never pulls in a fringe either. The pivot
//     comes from a data-pivot="x y" attribute on the SVG's root element (0..1 from the
//     bottom left; the centre if absent). With --quantise, every sheet is passed through
//     that program (pngquant) to become an 8-bit PNG (its palette kept premultiplied);
//     when it cannot keep the quality, the sheet stays 32-bit; with --recompress, it is
//     then compressed again by that program (zopflipng). With --stage yes, the
//     group is one stage's art, and the index lists its sheets as such.
//
//   spritepack index --out <data>/sprites/sprites.json --ppu 154 ui.json fx.json ...
//     joins the groups' parts into the one index the game reads:
//       {"pixelsPerUnit": 154, "sheets": ["ui-0.png", ...],
//        "sprites": {"ui/next": {"sheet": 0, "x": 2, "y": 2, "w": 240, "h": 240, "size": [1.56, 1.56],
//                                "pivot": [0.5, 0.5]}}}
//     x, y are the top-left corner of the sprite in the sheet (origin top left), "size" is
//     in world units. A group drawn at another density than --ppu gives each of its
//     sprites its own "pixelsPerUnit". "stageSheets" lists the sheets of stage groups
//     (their lifetime is the scene's that shows them). PNG files in the index's folder
//     that no group wrote any more are removed.
//
// It leaves out rotation, trimming of transparent borders (a sprite keeps its SVG's
// size) and mipmaps (the renderer does not use them, so sheets need not be powers of two).
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::ordered_json;

namespace {

// A mistake in the art or the build's call: the message says what and where.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Image {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
  unsigned char* at(int x, int y) { return &rgba[(size_t(y) * w + x) * 4]; }
};

struct Sprite {
  std::string path, png, svg;
  Image image;
  double pivot[2] = {0.5, 0.5};
  double size[2] = {0, 0};       // world units
  int sheet = -1, x = 0, y = 0;  // the image's top-left corner in its sheet
};

std::string readFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Failure(file + ": cannot read");
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The root <svg> element's tag, without its angle brackets; "" if there is none.
std::string rootTag(const std::string& text) {
  for (size_t at = text.find("<svg"); at != std::string::npos; at = text.find("<svg", at + 1)) {
    if (at + 4 < text.size() && !std::isspace((unsigned char)text[at + 4]) && text[at + 4] != '>') continue;
    size_t end = text.find('>', at);
    return text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
  }
  return "";
}

// An attribute of a tag (name="value" or name='value'); "" if the tag has none.
std::string attribute(const std::string& tag, const std::string& name) {
  for (size_t at = tag.find(name); at != std::string::npos; at = tag.find(name, at + 1)) {
    if (at == 0 || !std::isspace((unsigned char)tag[at - 1])) continue;
    size_t p = tag.find_first_not_of(" \t\r\n", at + name.size());
    if (p == std::string::npos || tag[p] != '=') continue;
    p = tag.find_first_not_of(" \t\r\n", p + 1);
    if (p == std::string::npos || (tag[p] != '"' && tag[p] != '\'')) continue;
    size_t close = tag.find(tag[p], p + 1);
    if (close != std::string::npos) return tag.substr(p + 1, close - p - 1);
  }
  return "";
}

// A length attribute of the root element in pixels ("120" or "120px").
double pixelLength(const Sprite& s, const std::string& tag, const std::string& name) {
  std::string value = attribute(tag, name);
  if (value.size() > 2 && value.compare(value.size() - 2, 2, "px") == 0) value.resize(value.size() - 2);
  char* end = nullptr;
  double v = std::strtod(value.c_str(), &end);
  if (value.empty() || *end != '\0' || !std::isfinite(v) || v <= 0)
    throw Failure(s.svg + ": the root element's " + name + " should be a length in pixels, not \"" +
                  attribute(tag, name) + "\"");
  return v;
}

// The size from the root element's width and height (100 pixels per unit) and the pivot
// from its data-pivot attribute, if it has one.
void readRoot(Sprite& s) {
  std::string tag = rootTag(readFile(s.svg));
  if (tag.empty()) throw Failure(s.svg + ": no <svg> element");
  s.size[0] = pixelLength(s, tag, "width") / 100;
  s.size[1] = pixelLength(s, tag, "height") / 100;
  std::string value = attribute(tag, "data-pivot");
  if (value.empty()) return;
  std::istringstream values(value);
  double x, y;
  std::string rest;
  if (!(values >> x >> y) || (values >> rest) || !std::isfinite(x) || !std::isfinite(y))
    throw Failure(s.svg + ": data-pivot should be two numbers \"x y\" (0..1 from the bottom left), not \"" +
                  value + "\"");
  s.pivot[0] = x;
  s.pivot[1] = y;
}

Image loadPng(const std::string& file) {
  Image img;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &img.w, &img.h, &channels, 4);
  if (!data) throw Failure(file + ": cannot read the PNG (" + stbi_failure_reason() + ")");
  img.rgba.assign(data, data + size_t(img.w) * img.h * 4);
  stbi_image_free(data);
  return img;
}

// Multiplies every pixel's colour by its alpha. Sheets are premultiplied, so that
// filtering blends a sprite's edge towards transparency and never towards the colour of
// its transparent pixels (an 8-bit sheet may keep only one such colour, black).
void premultiply(Image& img) {
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    unsigned a = img.rgba[i + 3];
    for (int c = 0; c < 3; ++c) img.rgba[i + c] = (unsigned char)((img.rgba[i + c] * a + 127) / 255);
  }
}

// Packs as many of `items` (padded sizes) as fit in w x h; returns how many were placed.
int packInto(std::vector<stbrp_rect>& items, int w, int h) {
  std::vector<stbrp_node> nodes(w);
  stbrp_context ctx;
  stbrp_init_target(&ctx, w, h, nodes.data(), int(nodes.size()));
  stbrp_pack_rects(&ctx, items.data(), int(items.size()));
  return int(std::count_if(items.begin(), items.end(), [](const stbrp_rect& r) { return r.was_packed; }));
}

// The smallest sheet (in steps of `step` pixels, up to maxW x maxH) that holds all of
// `items`; the items are left placed in it. Of equal areas, the squarer one wins.
void packSmallest(std::vector<stbrp_rect>& items, int maxW, int maxH) {
  const int step = 32;
  int minW = 0, minH = 0;
  long area = 0;
  for (auto& r : items) {
    minW = std::max(minW, int(r.w));
    minH = std::max(minH, int(r.h));
    area += long(r.w) * r.h;
  }
  int bestW = maxW, bestH = maxH;
  long bestArea = long(maxW) * maxH;
  for (int w = (minW + step - 1) / step * step; w <= maxW; w += step) {
    // Placement does not depend on the height limit, so fitting is monotonic in h.
    int lo = std::max((minH + step - 1) / step, int((area / w + step - 1) / step)), hi = maxH / step;
    if (lo > hi || packInto(items, w, hi * step) < int(items.size())) continue;
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (packInto(items, w, mid * step) == int(items.size()))
        hi = mid;
      else
        lo = mid + 1;
    }
    int h = lo * step;
    long a = long(w) * h;
    if (a < bestArea || (a == bestArea && std::abs(w - h) < std::abs(bestW - bestH))) {
      bestW = w;
      bestH = h;
      bestArea = a;
    }
  }
  packInto(items, bestW, bestH);
}

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

uint32_t crc32(const unsigned char* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

uint32_t bigEndian(const std::string& s, size_t at) {
  return uint32_t((unsigned char)s[at]) << 24 | uint32_t((unsigned char)s[at + 1]) << 16 |
         uint32_t((unsigned char)s[at + 2]) << 8 | uint32_t((unsigned char)s[at + 3]);
}

// An 8-bit PNG's palette, kept premultiplied: the quantiser gives its transparent entry
// some colour of its own choosing, which premultiplied blending would add to the screen.
// Every entry's colour is cut to at most its alpha (from the tRNS chunk).
void premultipliedPalette(const std::string& file) {
  std::string png = readFile(file);
  size_t palette = 0, paletteSize = 0, alphaAt = 0, alphaSize = 0;
  for (size_t at = 8; at + 12 <= png.size();) {
    size_t size = bigEndian(png, at);
    std::string type = png.substr(at + 4, 4);
    if (type == "PLTE") palette = at, paletteSize = size;
    if (type == "tRNS") alphaAt = at + 8, alphaSize = size;
    at += 12 + size;
  }
  if (palette == 0) return;  // stayed 32-bit
  for (size_t i = 0; i < paletteSize / 3; ++i) {
    unsigned char a = i < alphaSize ? (unsigned char)png[alphaAt + i] : 255;
    for (size_t c = 0; c < 3; ++c) {
      char& v = png[palette + 8 + i * 3 + c];
      v = char(std::min((unsigned char)v, a));
    }
  }
  uint32_t crc = crc32(reinterpret_cast<const unsigned char*>(png.data()) + palette + 4, paletteSize + 4);
  for (int k = 0; k < 4; ++k) png[palette + 8 + paletteSize + k] = char(crc >> (24 - 8 * k));
  std::ofstream out(file, std::ios::binary);
  out << png;
  if (!out) throw Failure(file + ": cannot write");
}

// Makes `file` an 8-bit PNG with `program` (pngquant), unless that would lose too much.
// Without dithering: the art is flat colours, which dithering would only speckle (and
// the speckles compress worse).
void quantise(const std::string& program, const std::string& file) {
  std::string cmd = quoted(program) + " --quality=70-100 --speed 1 --nofs --strip --force --output " +
                    quoted(file) + " -- " + quoted(file);
  int status = std::system(cmd.c_str());
  int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 99)
    std::cerr << "spritepack: " << file << " stays 32-bit: 256 colours would spoil it\n";
  else if (code != 0)
    throw Failure(program + " failed on " + file + " (exit status " + std::to_string(code) + ")");
  else
    premultipliedPalette(file);
}

// Compresses `file` again with `program` (zopflipng), which keeps every pixel and finds a
// smaller encoding (some 8 % on the game's sheets).
void recompress(const std::string& program, const std::string& file) {
  std::string cmd = quoted(program) + " -y " + quoted(file) + " " + quoted(file) + " > /dev/null";
  int status = std::system(cmd.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw Failure(program + " failed on " + file + " (exit status " + std::to_string(WEXITSTATUS(status)) +
                  ")");
}

// The drawn size in pixels of `units` world units: what a plain zoom would give (the
// art's extent rounded up), so that art drawn at a whole number of pixels a unit, like
// the paint-mask canvases, keeps its pixels exactly.
int drawnPixels(double units, int ppu) {
  return std::max(1, int(std::ceil(units * ppu - 1e-6)));
}

int drawSvg(const std::map<std::string, std::string>& opt) {
  Sprite s;
  s.svg = opt.at("--svg");
  readRoot(s);
  const int ppu = std::stoi(opt.at("--ppu"));
  const int w = drawnPixels(s.size[0], ppu), h = drawnPixels(s.size[1], ppu);
  std::string cmd = quoted(opt.at("--rsvg")) + " --width=" + std::to_string(w) +
                    " --height=" + std::to_string(h) + " --output " + quoted(opt.at("--out")) + " " +
                    quoted(opt.at("--svg"));
  int status = std::system(cmd.c_str());
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw Failure(opt.at("--rsvg") + " failed on " + s.svg);
  return 0;
}

int packGroup(const std::map<std::string, std::string>& opt) {
  const std::string listFile = opt.at("--list"), sheetDir = opt.at("--sheets"), prefix = opt.at("--prefix");
  // "--max 2048" or "--max 2048x1024": the largest sheet. A group with a sprite taller than
  // that packs into the upright sheet (1024 x 2048), or, with wide ones too, the square one;
  // each sheet is still only as large as what it holds.
  const std::string maxText = opt.count("--max") ? opt.at("--max") : "2048";
  int maxW = std::stoi(maxText);
  int maxH = maxText.find('x') == std::string::npos ? maxW : std::stoi(maxText.substr(maxText.find('x') + 1));
  const int pad = std::stoi(opt.count("--padding") ? opt.at("--padding") : "2");
  const std::string quantiser = opt.count("--quantise") ? opt.at("--quantise") : "";
  const std::string recompressor = opt.count("--recompress") ? opt.at("--recompress") : "";
  const int ppu = std::stoi(opt.count("--ppu") ? opt.at("--ppu") : "200");

  std::vector<Sprite> sprites;
  std::istringstream list(readFile(listFile));
  for (std::string line; std::getline(list, line);) {
    if (line.empty()) continue;
    size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) throw Failure(listFile + ": expected \"path<TAB>png<TAB>svg\": " + line);
    Sprite s;
    s.path = line.substr(0, a);
    s.png = line.substr(a + 1, b - a - 1);
    s.svg = line.substr(b + 1);
    s.image = loadPng(s.png);
    readRoot(s);
    premultiply(s.image);
    sprites.push_back(std::move(s));
  }
  auto fits = [&](const Sprite& s, int w, int h) {
    return s.image.w + 2 * pad <= w && s.image.h + 2 * pad <= h;
  };
  bool wide =
      std::all_of(sprites.begin(), sprites.end(), [&](const Sprite& s) { return fits(s, maxW, maxH); });
  bool upright =
      std::all_of(sprites.begin(), sprites.end(), [&](const Sprite& s) { return fits(s, maxH, maxW); });
  if (!wide && upright) std::swap(maxW, maxH);
  if (!wide && !upright) maxW = maxH = std::max(maxW, maxH);
  for (const Sprite& s : sprites)
    if (!fits(s, maxW, maxH))
      throw Failure(s.svg + ": " + std::to_string(s.image.w) + " x " + std::to_string(s.image.h) +
                    " px when drawn, too big for a " + maxText + " px sheet: make it smaller");
  std::sort(sprites.begin(), sprites.end(), [](const Sprite& l, const Sprite& r) { return l.path < r.path; });

  json out = {{"pixelsPerUnit", ppu}, {"sheets", json::array()}, {"sprites", json::object()}};
  if (opt.count("--stage")) out["stage"] = opt.at("--stage") == "yes";
  std::vector<size_t> left(sprites.size());
  for (size_t i = 0; i < left.size(); ++i) left[i] = i;
  fs::create_directories(sheetDir);
  for (int sheet = 0; !left.empty(); ++sheet) {
    std::vector<stbrp_rect> items;
    for (size_t i : left) {
      stbrp_rect r{};
      r.id = int(i);
      r.w = stbrp_coord(sprites[i].image.w + 2 * pad);
      r.h = stbrp_coord(sprites[i].image.h + 2 * pad);
      items.push_back(r);
    }
    packInto(items, maxW, maxH);
    std::vector<stbrp_rect> placed;
    left.clear();
    for (auto& r : items) {
      if (r.was_packed)
        placed.push_back(r);
      else
        left.push_back(size_t(r.id));
    }
    packSmallest(placed, maxW, maxH);
    // A smaller set packs differently; what no longer fits waits for the next sheet.
    std::erase_if(placed, [&](const stbrp_rect& r) {
      if (!r.was_packed) left.push_back(size_t(r.id));
      return !r.was_packed;
    });
    std::sort(left.begin(), left.end());
    if (placed.empty())
      throw Failure(listFile + ": the packer placed nothing on sheet " + std::to_string(sheet));

    Image img;
    for (auto& r : placed) {
      img.w = std::max(img.w, int(r.x + r.w));
      img.h = std::max(img.h, int(r.y + r.h));
    }
    img.w = (img.w + 3) / 4 * 4;
    img.h = (img.h + 3) / 4 * 4;
    img.rgba.assign(size_t(img.w) * img.h * 4, 0);
    for (auto& r : placed) {
      Sprite& s = sprites[size_t(r.id)];
      s.sheet = sheet;
      s.x = r.x + pad;
      s.y = r.y + pad;
      // The padding repeats the nearest edge pixel.
      for (int y = -pad; y < s.image.h + pad; ++y) {
        int sy = std::clamp(y, 0, s.image.h - 1);
        for (int x = -pad; x < s.image.w + pad; ++x) {
          int sx = std::clamp(x, 0, s.image.w - 1);
          std::copy_n(s.image.at(sx, sy), 4, img.at(s.x + x, s.y + y));
        }
      }
    }
    std::string name = prefix + "-" + std::to_string(sheet) + ".png";
    std::string file = (fs::path(sheetDir) / name).string();
    stbi_write_png_compression_level = 9;
    if (!stbi_write_png(file.c_str(), img.w, img.h, 4, img.rgba.data(), img.w * 4))
      throw Failure(file + ": cannot write");
    if (!quantiser.empty()) quantise(quantiser, file);
    if (!recompressor.empty()) recompress(recompressor, file);
    out["sheets"].push_back(name);
  }
  for (auto& s : sprites)
    out["sprites"][s.path] = {{"sheet", s.sheet},
                              {"x", s.x},
                              {"y", s.y},
                              {"w", s.image.w},
                              {"h", s.image.h},
                              {"size", {s.size[0], s.size[1]}},
                              {"pivot", {s.pivot[0], s.pivot[1]}}};
  std::ofstream part(opt.at("--out"));
  part << out.dump(1) << "\n";
  if (!part) throw Failure(opt.at("--out") + ": cannot write");
  return 0;
}

int writeIndex(const std::map<std::string, std::string>& opt, const std::vector<std::string>& parts) {
  const fs::path outFile = opt.at("--out");
  json index = {{"pixelsPerUnit", std::stoi(opt.at("--ppu"))},
                {"sheets", json::array()},
                {"stageSheets", json::array()},
                {"sprites", json::object()}};
  std::set<std::string> written;
  for (auto& part : parts) {
    json p;
    try {
      p = json::parse(readFile(part));
    } catch (const json::exception& e) {
      throw Failure(part + ": " + e.what());
    }
    int first = int(index["sheets"].size());
    const bool ownDensity = p.value("pixelsPerUnit", index["pixelsPerUnit"]) != index["pixelsPerUnit"];
    for (auto& sheet : p.at("sheets")) {
      if (p.value("stage", false)) index["stageSheets"].push_back(index["sheets"].size());
      index["sheets"].push_back(sheet);
      written.insert(sheet.get<std::string>());
    }
    for (auto& [path, e] : p.at("sprites").items()) {
      if (index["sprites"].contains(path)) throw Failure(part + ": sprite \"" + path + "\" is packed twice");
      e["sheet"] = e["sheet"].get<int>() + first;
      if (ownDensity) e["pixelsPerUnit"] = p["pixelsPerUnit"];
      index["sprites"][path] = e;
    }
  }
  fs::create_directories(outFile.parent_path());
  for (auto& entry : fs::directory_iterator(outFile.parent_path()))
    if (entry.path().extension() == ".png" && !written.count(entry.path().filename().string()))
      fs::remove(entry.path());
  // One sprite a line: easy to read and to compare between builds.
  std::ofstream out(outFile);
  out << "{\"pixelsPerUnit\": " << index["pixelsPerUnit"].dump()
      << ",\n \"sheets\": " << index["sheets"].dump()
      << ",\n \"stageSheets\": " << index["stageSheets"].dump() << ",\n \"sprites\": {";
  const char* separator = "\n";
  for (auto& [path, e] : index["sprites"].items()) {
    out << separator << "  " << json(path).dump() << ": " << e.dump();
    separator = ",\n";
  }
  out << "\n }\n}\n";
  if (!out) throw Failure(outFile.string() + ": cannot write");
  return 0;
}

int usage() {
  std::cerr << "usage: spritepack draw --svg FILE --out FILE --ppu N --rsvg PROGRAM\n"
               "       spritepack pack --list FILE --sheets DIR --prefix NAME --out FILE [--max N|WxH] "
               "[--padding N]"
               " [--ppu N] [--stage yes] [--quantise PROGRAM] [--recompress PROGRAM]\n"
               "       spritepack index --out FILE --ppu N PART.json...\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string command = argv[1];
  std::map<std::string, std::string> opt;
  std::vector<std::string> rest;
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) == 0 && i + 1 < argc)
      opt[a] = argv[++i];
    else
      rest.push_back(a);
  }
  try {
    if (command == "draw" && opt.count("--svg") && opt.count("--out") && opt.count("--ppu") &&
        opt.count("--rsvg"))
      return drawSvg(opt);
    if (command == "pack" && opt.count("--list") && opt.count("--sheets") && opt.count("--prefix") &&
        opt.count("--out"))
      return packGroup(opt);
    if (command == "index" && opt.count("--out") && opt.count("--ppu")) return writeIndex(opt, rest);
    return usage();
  } catch (const std::exception& e) {
    std::cerr << "spritepack: " << e.what() << "\n";
    return 1;
  }
}

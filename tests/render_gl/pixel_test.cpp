// What a player sees: a small scene drawn offscreen through the real GL path, checked
// at a handful of pixels.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include <unistd.h>

#include "platform/assets/resources.h"
#include "platform/backends/sdl/sdl_backend.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/services/ads.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"
#include "tests/support/test_engine.h"

using namespace gc;
namespace fs = std::filesystem;

namespace {

constexpr int kW = 320, kH = 180;  // 16:9, so the view is 10 units high and 17.8 wide

std::shared_ptr<Texture> solid(uint8_t r, uint8_t g, uint8_t b, int w = 4, int h = 4) {
  auto t = std::make_shared<Texture>(w, h, TextureFilter::Nearest);
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4) {
    px[i] = r;
    px[i + 1] = g;
    px[i + 2] = b;
    px[i + 3] = 255;
  }
  t->setPixels(px.data());
  return t;
}

struct Pixel {
  int r, g, b;
};

class PixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Texts need the game's font under the data folder.
    // One folder per test process: CTest runs the cases side by side.
    data_ = fs::temp_directory_path() / ("gc_pixel_test_" + std::to_string(::getpid()));
    fs::create_directories(data_ / "fonts");
    fs::copy_file("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
                  data_ / "fonts/Comfortaa-Bold.ttf", fs::copy_options::overwrite_existing);
    setDataFolder(data_.string());
    test::TestEngine::defaults();
    backend_ = std::make_unique<SdlBackend>(WindowOptions{kW, kH, false, true});
    std::string error;
    ASSERT_TRUE(backend_->createSurface(t_.engine, {kW, kH}, error)) << error;
  }
  void TearDown() override {
    setDataFolder("");
    std::error_code ec;
    fs::remove_all(data_, ec);
  }

  SceneObject& sprite(const char* name, std::shared_ptr<Texture> tex, Vec3 at, int order,
                      Vec2 units = {2, 2}) {
    auto& o = t_.scene().create(name);
    o.setLocalPosition(at);
    auto& r = o.add<SpriteRenderer>();
    sprites_.push_back(Sprite::ofTexture(tex, name, float(tex->width()) / units.x));
    r.sprite = &sprites_.back();
    r.sortingOrder = order;
    return o;
  }

  // Draws the scene and reads the pixel at a world point (or a screen pixel).
  Pixel at(Vec2 world) {
    Vec3 s = t_.engine.service<Camera>().worldToScreen({world.x, world.y, 0});
    return atScreen(int(s.x), int(s.y));
  }
  Pixel atScreen(int x, int y) {
    backend_->draw(t_.engine);
    auto px = backend_->renderer().readPixels(kW, kH);
    const uint8_t* p = &px[(size_t(kH - 1 - y) * kW + x) * 4];
    return {p[0], p[1], p[2]};
  }

  fs::path data_;
  test::TestEngine t_;
  std::unique_ptr<SdlBackend> backend_;
  std::deque<Sprite> sprites_;
};

void expectColor(Pixel p, Pixel want, const char* what) {
  EXPECT_NEAR(p.r, want.r, 8) << what;
  EXPECT_NEAR(p.g, want.g, 8) << what;
  EXPECT_NEAR(p.b, want.b, 8) << what;
}

}  // namespace

TEST_F(PixelTest, HigherSortingOrderDrawsOnTopWhateverTheHierarchy) {
  sprite("Red", solid(255, 0, 0), {0, 0, 0}, 5);
  sprite("Blue", solid(0, 0, 255), {1, 0, 0}, 2);  // later in the hierarchy, lower order
  t_.frames(1);
  expectColor(at({0.5f, 0}), {255, 0, 0}, "overlap: red is in front");
  expectColor(at({1.5f, 0}), {0, 0, 255}, "blue alone");
  expectColor(at({-4, 3}), {143, 212, 255}, "sky where nothing is drawn");
}

TEST_F(PixelTest, IndexedTexturesGoUpInBandsOfExpandedRows) {
  // Tall enough for several bands of staging: red rows below, blue above, and a column
  // of index 2, half-transparent green kept premultiplied as the sheets are.
  const int w = 1024, h = 300;
  PixelBuffer indices = allocatePixels(size_t(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) indices[size_t(y) * w + x] = uint8_t(x >= 900 ? 2 : y < 150 ? 0 : 1);
  Palette palette{};
  palette[0] = {255, 0, 0, 255};
  palette[1] = {0, 0, 255, 255};
  palette[2] = {0, 128, 0, 128};
  auto tex = std::make_shared<Texture>(w, h, std::move(indices), palette, TextureFilter::Nearest);
  tex->setPremultiplied(true);
  sprite("Sheet", tex, {0, 0, 0}, 0, {10, 3});
  t_.frames(1);
  expectColor(at({-3, -1.2f}), {255, 0, 0}, "a bottom row, in the first band");
  expectColor(at({-3, 1.2f}), {0, 0, 255}, "a top row, in the last band");
  expectColor(at({4.7f, 1.2f}), {72, 234, 128}, "half-transparent green over the sky");
}

TEST_F(PixelTest, UploadsSendIndicesForPaletteTexturesAndOnlyTheChangedRectangle) {
  // A palette sheet goes up a byte a pixel with its colours, not expanded to four.
  const int w = 512, h = 256;
  PixelBuffer indices = allocatePixels(size_t(w) * h);
  for (size_t i = 0; i < size_t(w) * h; ++i) indices[i] = uint8_t(i % 3);
  Palette palette{};
  palette[0] = {255, 0, 0, 255};
  palette[1] = palette[2] = {0, 0, 255, 255};
  auto sheet = std::make_shared<Texture>(w, h, std::move(indices), palette, TextureFilter::Nearest);
  sheet->setPremultiplied(true);
  sprite("Sheet", sheet, {-4, 0, 0}, 0);
  t_.frames(1);
  backend_->draw(t_.engine);
  EXPECT_EQ(backend_->renderer().uploadedBytes(), size_t(w) * h + 256 * 4);
  backend_->draw(t_.engine);
  EXPECT_EQ(backend_->renderer().uploadedBytes(), 0u) << "nothing changed";

  // A canvas: a few pixels changed in the middle go up as their rectangle.
  auto canvas = solid(0, 255, 0, 64, 64);
  sprite("Canvas", canvas, {4, 0, 0}, 0, {4, 4});
  backend_->draw(t_.engine);
  uint8_t red[4 * 4 * 4];
  for (size_t i = 0; i < sizeof red; ++i) red[i] = i % 4 == 1 || i % 4 == 2 ? 0 : 255;
  canvas->setPixels(30, 30, 4, 4, red);
  backend_->draw(t_.engine);
  EXPECT_EQ(backend_->renderer().uploadedBytes(), size_t(4 * 4 * 4));
  expectColor(at({4, 0}), {255, 0, 0}, "the patch is drawn");
  expectColor(at({4.9f, 0}), {0, 255, 0}, "beside it the canvas is as it was");
}

TEST_F(PixelTest, TintFlipAndTiledSprite) {
  // A texture half green (left) and half white (right).
  auto tex = std::make_shared<Texture>(2, 1, TextureFilter::Nearest);
  uint8_t px[8] = {0, 255, 0, 255, 255, 255, 255, 255};
  tex->setPixels(px);
  auto& plain = sprite("Plain", tex, {-4, 0, 0}, 0);
  auto& flipped = sprite("Flipped", tex, {0, 0, 0}, 0);
  flipped.get<SpriteRenderer>()->flipX = true;
  flipped.get<SpriteRenderer>()->tint = {1, 0, 0, 1};
  auto& tiled = sprite("Tiled", tex, {4, 0, 0}, 0, {1, 1});
  tiled.get<SpriteRenderer>()->drawMode = DrawMode::Tiled;
  tiled.get<SpriteRenderer>()->size = {3, 1};
  (void)plain;
  t_.frames(1);
  expectColor(at({-4.5f, 0}), {0, 255, 0}, "plain: green on the left");
  expectColor(at({0.5f, 0}), {0, 0, 0}, "flipped and tinted red: green becomes black on the right");
  expectColor(at({-0.5f, 0}), {255, 0, 0}, "flipped: white, tinted red, on the left");
  // Three tiles of one unit from x = 2.5 to 5.5: each tile green then white.
  expectColor(at({2.75f, 0}), {0, 255, 0}, "first tile, left half");
  expectColor(at({3.25f, 0}), {255, 255, 255}, "first tile, right half");
  expectColor(at({4.75f, 0}), {0, 255, 0}, "third tile, left half");
  expectColor(at({5.7f, 0}), {143, 212, 255}, "past the tiled area");
}

TEST_F(PixelTest, UiImageFilledHalfAndTextAboveTheWorld) {
  sprite("Wall", solid(255, 0, 0), {0, 0, 0}, 100, {20, 12});  // the whole view, any order
  auto& bar = t_.scene().create("Bar");
  auto& rt = bar.add<RectTransform>();
  rt.size = {800, 200};  // reference pixels: 1920 x 1080 scaled to 320 x 180
  auto& img = bar.add<Image>();
  sprites_.push_back(Sprite::ofTexture(solid(0, 0, 255), "blue", 1));
  img.sprite = &sprites_.back();
  img.fillMethod = FillMethod::Horizontal;
  img.setFillAmount(0.5f);
  auto& label = t_.scene().create("Label");
  auto& lr = label.add<RectTransform>();
  lr.anchorMin = lr.anchorMax = lr.pivot = {0, 1};
  lr.size = {900, 300};
  auto& text = label.add<Text>();
  text.text = "HHHH";
  text.size = 250;
  text.tint = {1, 1, 1, 1};
  t_.frames(1);
  // The bar spans x 93..227 on screen; half filled: blue to the middle (160), then the wall.
  expectColor(atScreen(120, 90), {0, 0, 255}, "filled half");
  expectColor(atScreen(200, 90), {255, 0, 0}, "unfilled half shows the world");
  // Some pixel of the text's band is white.
  backend_->draw(t_.engine);
  auto px = backend_->renderer().readPixels(kW, kH);
  int white = 0;
  for (int y = 5; y < 45; ++y)
    for (int x = 0; x < 150; ++x) {
      const uint8_t* p = &px[(size_t(y) * kW + x) * 4];
      white += p[0] > 230 && p[1] > 230 && p[2] > 230;
    }
  EXPECT_GT(white, 100) << "the text is drawn";
}

TEST_F(PixelTest, EdgesBlendTowardsTransparencyNotTowardsTheHiddenColour) {
  // Two texels, linearly filtered over a white wall: between them the sprite is half
  // there. Straight alpha would darken the blend with the transparent texel's black.
  struct Case {
    const char* what;
    bool premultiplied;
    uint8_t edge[4];
  } cases[] = {
      {"a straight texture (a canvas)", false, {255, 0, 0, 255}},
      {"a premultiplied texture (a sheet)", true, {255, 0, 0, 255}},
      {"a premultiplied half-transparent texel", true, {128, 0, 0, 128}},
  };
  sprite("Wall", solid(255, 255, 255), {0, 0, 0}, 0, {20, 12});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto tex = std::make_shared<Texture>(2, 1, TextureFilter::Linear);
    uint8_t px[8] = {c.edge[0], c.edge[1], c.edge[2], c.edge[3], 0, 0, 0, 0};
    tex->setPixels(px);
    tex->setPremultiplied(c.premultiplied);
    auto& o = sprite("Edge", tex, {0, 0, 0}, 1, {4, 2});
    t_.frames(1);
    // Halfway between the texel centres: half the edge texel over white.
    float half = c.edge[3] / 255.0f / 2;
    expectColor(at({0, 0}), {255, int(255 * (1 - half)), int(255 * (1 - half))}, "between the texels");
    o.destroy();
    t_.frames(1);
  }
}

TEST_F(PixelTest, AlphaOneCanvasesHaveSoftEdgesWhenLinear) {
  // A canvas of one dust texel (alpha 1) beside a wiped one, enlarged over a white wall
  // and tinted black: linear, the edge between them is a soft ramp; nearest, it is hard.
  sprite("Wall", solid(255, 255, 255), {0, 0, 0}, 0, {20, 12});
  for (TextureFilter filter : {TextureFilter::Linear, TextureFilter::Nearest}) {
    bool linear = filter == TextureFilter::Linear;
    SCOPED_TRACE(linear ? "linear" : "nearest");
    auto tex = std::make_shared<Texture>(2, 1, filter);
    uint8_t px[8] = {255, 255, 255, 1, 255, 255, 255, 0};
    tex->setPixels(px);
    auto& o = sprite("Dust", tex, {0, 0, 0}, 1, {4, 2});
    o.get<SpriteRenderer>()->material = Material::AlphaOne;
    o.get<SpriteRenderer>()->tint = {0, 0, 0, 1};
    t_.frames(1);
    expectColor(at({-1.5f, 0}), {0, 0, 0}, "inside the dust texel: whole");
    expectColor(at({1.5f, 0}), {255, 255, 255}, "inside the wiped texel: gone");
    Pixel dusty = at({-0.2f, 0}), clean = at({0.2f, 0});
    if (linear) {
      EXPECT_GT(dusty.r, 20) << "soft: partly covered before the middle";
      EXPECT_LT(clean.r, 235) << "soft: partly covered after the middle";
      EXPECT_LT(dusty.r, clean.r) << "the ramp runs from the dust to the clean texel";
    } else {
      expectColor(dusty, {0, 0, 0}, "hard edge: dust up to the middle");
      expectColor(clean, {255, 255, 255}, "hard edge: clean after it");
    }
    o.destroy();
    t_.frames(1);
  }
}

TEST_F(PixelTest, OneDrawCallPerRunOfATexture) {
  auto a = solid(255, 0, 0), b = solid(0, 255, 0);
  for (int i = 0; i < 10; ++i) sprite("A", a, {float(i) - 5, 0, 0}, 0, {0.5f, 0.5f});
  for (int i = 0; i < 10; ++i) sprite("B", b, {float(i) - 5, 2, 0}, 1, {0.5f, 0.5f});
  t_.frames(1);
  backend_->draw(t_.engine);
  EXPECT_EQ(backend_->renderer().drawCalls(), 2);
}

// The game's own art, as the build drew and packed it.
class BuiltArtPixelTest : public PixelTest {
 protected:
  void SetUp() override {
    PixelTest::SetUp();
    setDataFolder(GC_DATA_DIR);
  }
  // A new offscreen surface of w x h pixels; the frame after it lays the screen out anew.
  void screen(int w, int h) {
    backend_ = std::make_unique<SdlBackend>(WindowOptions{w, h, false, true});
    std::string error;
    ASSERT_TRUE(backend_->createSurface(t_.engine, {w, h}, error)) << error;
    t_.frames(1);
  }
  std::vector<uint8_t> frame(int w, int h) {
    backend_->draw(t_.engine);
    return backend_->renderer().readPixels(w, h);
  }
};

TEST_F(BuiltArtPixelTest, StretchedDimmerIsEvenToTheLastPixel) {
  // The overlays' mask: the shared white sprite stretched over the whole screen, tinted as
  // the settings panel's, over a white wall. A sprite whose drawn edge is only partly
  // covered leaves a band of the game undimmed at the right and the top or bottom.
  sprite("Wall", solid(255, 255, 255), {0, 0, 0}, 0, {40, 12});
  auto& mask = t_.scene().create("MaskingImage");
  auto& rt = mask.add<RectTransform>();
  rt.anchorMin = {0, 0};
  rt.anchorMax = {1, 1};
  rt.size = {0, 0};
  auto& img = mask.add<Image>();
  img.sprite = t_.engine.service<Resources>().findSprite("ui/white");
  ASSERT_NE(img.sprite, nullptr);
  img.tint = {0x26 / 255.0f, 0x35 / 255.0f, 0x45 / 255.0f, 0x99 / 255.0f};
  for (auto [w, h] : {std::pair{320, 240}, std::pair{320, 180}, std::pair{420, 180}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    screen(w, h);
    auto px = frame(w, h);
    const uint8_t* first = &px[0];
    EXPECT_LT(first[0], 140) << "dimmed";
    int off = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &px[(size_t(y) * w + x) * 4];
        bool same = std::abs(p[0] - first[0]) <= 2 && std::abs(p[1] - first[1]) <= 2 &&
                    std::abs(p[2] - first[2]) <= 2;
        if (!same && off++ == 0) firstX = x, firstY = y;
      }
    EXPECT_EQ(off, 0) << "pixels dimmed less or more than the rest, the first at " << firstX << ", " << firstY
                      << " (from the bottom left)";
  }
}

TEST_F(BuiltArtPixelTest, DustEdgesAreAsSoftOnEveryStageAtAPhonesSize) {
  // Each stage's dust canvas at its size on screen (texels per world unit: the laptop's
  // 126 x 82 over 6.3 x 4.1 units, the phone's 120 x 240 over 3 x 6), with a wiped brush
  // stamp in it, drawn black over a white wall on a long phone's screen. Along the
  // stamp's edge no pixel may go from clean to dusty at once: the phone's texels are half
  // the laptop's on screen, and an edge ramp of half a texel left them a hard staircase.
  struct Layer {
    const char* stage;
    int w, h;
    Vec2 units;
    int radius;  // the brush, in texels
  };
  sprite("Wall", solid(255, 255, 255), {0, 0, 0}, 0, {40, 12});
  constexpr int kScreenW = 2400, kScreenH = 1080;
  screen(kScreenW, kScreenH);
  for (const Layer& l : {Layer{"laptop", 126, 82, {6.3f, 4.1f}, 9}, Layer{"phone", 120, 240, {3, 6}, 16}}) {
    SCOPED_TRACE(l.stage);
    auto tex = std::make_shared<Texture>(l.w, l.h, TextureFilter::Linear);
    std::vector<uint8_t> px(size_t(l.w) * l.h * 4, 255);
    for (int y = 0; y < l.h; ++y)
      for (int x = 0; x < l.w; ++x) {
        int dx = x - l.w / 2, dy = y - l.h / 2;
        px[(size_t(y) * l.w + x) * 4 + 3] = dx * dx + dy * dy <= l.radius * l.radius ? 0 : 1;
      }
    tex->setPixels(px.data());
    auto& o = sprite("Dust", tex, {0, 0, 0}, 1, l.units);
    o.get<SpriteRenderer>()->material = Material::AlphaOne;
    o.get<SpriteRenderer>()->tint = {0, 0, 0, 1};
    t_.frames(1);
    auto shot = frame(kScreenW, kScreenH);
    auto cover = [&](int x, int y) { return 1 - shot[(size_t(y) * kScreenW + x) * 4] / 255.0f; };
    // The stamp's edge, in the box around it: the largest step between two neighbours.
    int reach = int(float(l.radius + 3) * kScreenH / 10 * l.units.x / float(l.w));
    float steepest = 0;
    int hard = 0;
    for (int y = kScreenH / 2 - reach; y < kScreenH / 2 + reach; ++y)
      for (int x = kScreenW / 2 - reach; x < kScreenW / 2 + reach; ++x)
        for (float step :
             {std::abs(cover(x + 1, y) - cover(x, y)), std::abs(cover(x, y + 1) - cover(x, y))}) {
          steepest = std::max(steepest, step);
          hard += step > 0.7f;
        }
    EXPECT_GT(cover(kScreenW / 2 + reach, kScreenH / 2), 0.95f) << "dusty outside the stamp";
    EXPECT_LT(cover(kScreenW / 2, kScreenH / 2), 0.05f) << "clean inside it";
    EXPECT_EQ(hard, 0) << "neighbours that go from clean to dusty at once; the steepest step " << steepest;
    o.destroy();
    t_.frames(1);
  }
}

TEST_F(BuiltArtPixelTest, HouseCardIsTheGamesCardWithACloseButtonAndTheBannerSitsAtTheBottom) {
  sprite("Wall", solid(255, 0, 0), {0, 0, 0}, 0, {20, 12});
  Ads& ads = t_.engine.service<Ads>();
  ads.initialise();  // the house banner comes up with it
  t_.frames(1);
  expectColor(atScreen(20, 5), {255, 179, 64}, "banner strip at the bottom, beside its picture");
  expectColor(atScreen(160, 120), {255, 0, 0}, "the game above the banner");
  ads.loadInterstitial();
  ads.showInterstitial();
  // The card is 0.8 of the height (144 px) and 440 / 320 as wide (198 px), centred.
  Pixel corner = atScreen(5, 175);
  EXPECT_LT(corner.r, 90) << "the game under the card is dimmed";
  Pixel cardCorner = atScreen(160 - 97, 90 - 70);
  EXPECT_LT(cardCorner.g, 90) << "the card's corner is rounded: the dimmed game shows there";
  expectColor(atScreen(160 - 80, 90), {255, 240, 154}, "the card's yellow face, left of the picture");
  Pixel close = atScreen(160 + 99 - 9, 90 + 72 - 9 - 6);  // below the cross's middle
  EXPECT_GT(close.r, 200) << "the red close button at the top right corner";
  EXPECT_LT(close.g, 140) << "the red close button at the top right corner";
}

TEST_F(PixelTest, TexturesComeBackInANewRendererAndGoneOnesAreFreed) {
  auto tex = solid(0, 255, 0);
  sprite("Green", tex, {0, 0, 0}, 0);
  t_.frames(1);
  expectColor(at({0, 0}), {0, 255, 0}, "first renderer");
  // A second window: the texture's first GPU copy belongs to the first one.
  backend_ = std::make_unique<SdlBackend>(WindowOptions{kW, kH, false, true});
  std::string error;
  ASSERT_TRUE(backend_->createSurface(t_.engine, {kW, kH}, error)) << error;
  expectColor(at({0, 0}), {0, 255, 0}, "second renderer uploads its own copy");
  // A texture that goes hands its GPU name back, and the next frame frees it.
  auto gone = solid(0, 0, 255);
  auto& o = sprite("Blue", gone, {3, 0, 0}, 0);
  at({0, 0});
  o.destroy();
  t_.frames(1);
  sprites_.pop_back();
  gone.reset();
  EXPECT_EQ(releasedGpuTextures().size(), 1u);
  at({0, 0});
  EXPECT_TRUE(releasedGpuTextures().empty());
}

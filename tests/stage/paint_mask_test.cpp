#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/scene_loader.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/sprite.h"
#include "platform/ui/elements.h"
#include "platform/ui/rect.h"
#include "stage/paint_mask.h"
#include "stage/progress_counters.h"
#include "tests/support/test_engine.h"

using namespace gc;
namespace fs = std::filesystem;

namespace {

constexpr float kPixelsPerUnit = 10;
constexpr int kCanvasLayer = 8;
using Pixel = std::pair<int, int>;

// Stands in for a stage controller: notes the counter's value at every call.
struct FakeStage : Behaviour, PaintProgressListener {
  ClassValue<int>* counter = nullptr;
  std::vector<int> cleaning, painting;
  int total = 0;  // like the cleaning stages: the fill is counter / total
  float fill = 0;
  void CleaningCheking() override {
    cleaning.push_back(counter->value);
    if (total) fill = float(counter->value) / float(total);
  }
  void PaintCheking() override { painting.push_back(PaintCounter.value); }
};

// A canvas object: a w x h sprite of one alpha at 10 pixels per unit, centred at the
// origin on its own layer, with the quad the pointer ray hits. addMask puts the PaintMask
// on it (creation runs at once, so settings go in `configure`).
struct Rig {
  test::TestEngine t;
  Scene* scene = nullptr;
  std::shared_ptr<Texture> art;
  Sprite sprite;
  SceneObject* canvas = nullptr;
  PaintMask* mask = nullptr;

  Rig(int w, int h, uint8_t alpha, const std::string& sceneName = "Test") {
    scene = sceneName == "Test" ? &t.scene() : &t.engine.addScene(std::make_unique<Scene>(sceneName));
    art = std::make_shared<Texture>(w, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* p = art->pixel(x, y);
        p[0] = 169, p[1] = 139, p[2] = 109, p[3] = alpha;
      }
    sprite = Sprite::ofTexture(art, "dust", kPixelsPerUnit);
    canvas = &scene->create("Dust");
    canvas->layer = kCanvasLayer;
    canvas->add<SpriteRenderer>().sprite = &sprite;
    canvas->add<QuadCollider3D>().size = sprite.size();
  }
  PaintMask& addMask(const std::function<void(PaintMask&)>& configure = {}) {
    auto m = std::make_unique<PaintMask>();
    m->paintLayerMask = 1 << kCanvasLayer;
    if (configure) configure(*m);
    mask = &static_cast<PaintMask&>(canvas->addComponent(std::move(m)));
    return *mask;
  }
  FakeStage& stage(const std::string& objectName, ClassValue<int>* counter) {
    auto& s = scene->create(objectName).add<FakeStage>();
    s.counter = counter;
    return s;
  }
  // The screen point over the centre of canvas pixel (x, y); any value, on the canvas or not.
  Vec2 screenOf(float x, float y) const {
    Vec3 world{(x + 0.5f) / kPixelsPerUnit - sprite.size().x / 2,
               (y + 0.5f) / kPixelsPerUnit - sprite.size().y / 2, 0};
    return camera().worldToScreen(world).xy();
  }
  void hold(float x, float y) {
    input().feedPointer(screenOf(x, y), true);
    t.frames(1);
  }
  void release() {
    input().feedPointer(input().pointerPosition(), false);
    t.frames(1);
  }
  // The canvas pixels whose alpha is no longer the art's.
  std::set<Pixel> changed() const {
    std::set<Pixel> out;
    for (int y = 0; y < mask->texHeight(); ++y)
      for (int x = 0; x < mask->texWidth(); ++x)
        if (mask->alphaAt(x, y) != art->pixel(x, y)[3]) out.insert({x, y});
    return out;
  }
};

// The stamp as the game defines it: i over 0..4r²-1, a = i / 2r, b = i mod 2r, the
// offsets (b - r, a - r) within distance r, inside the canvas.
std::set<Pixel> stampOf(int r, int x, int y, int w, int h) {
  std::set<Pixel> out;
  for (int i = 0; i < 4 * r * r; ++i) {
    int dx = i % (2 * r) - r, dy = i / (2 * r) - r;
    int px = x + dx, py = y + dy;
    if (dx * dx + dy * dy <= r * r && px >= 0 && px < w && py >= 0 && py < h) out.insert({px, py});
  }
  return out;
}

}  // namespace

TEST(PaintMask, StampCoversTheBrushCircleInsideTheCanvasOnly) {
  // Brush size 1: offsets -1..0 on each axis within distance 1.
  {
    Rig rig(8, 8, 255);
    rig.addMask([](PaintMask& m) { m.brushSize = 1; }).DrawCircle(4, 4);
    EXPECT_EQ(rig.changed(), (std::set<Pixel>{{4, 3}, {3, 4}, {4, 4}}));
  }
  struct Case {
    int brush, x, y;
  };
  const Case cases[] = {{1, 0, 0},  {2, 20, 10}, {3, 0, 0},    {4, 39, 29},  {5, 39, 0},  {6, 0, 29},
                        {7, 20, 0}, {9, -3, 12}, {24, 20, 15}, {24, 45, 15}, {24, 2, 28}, {30, 20, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "brush " << c.brush << " at " << c.x << ", " << c.y);
    Rig rig(40, 30, 255);
    PaintMask& m = rig.addMask([&](PaintMask& mm) { mm.brushSize = c.brush; });
    m.DrawCircle(c.x, c.y);
    EXPECT_EQ(rig.changed(), stampOf(c.brush, c.x, c.y, 40, 30));
    for (auto [x, y] : rig.changed()) {
      EXPECT_EQ(m.alphaAt(x, y), 0);
      const uint8_t* p = &m.pixels()[(size_t(y) * 40 + x) * 4];
      EXPECT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{169, 139, 109}));  // colour kept
    }
  }
}

TEST(PaintMask, DerivedBrushValues) {
  Rig rig(8, 8, 255);
  PaintMask& m = rig.addMask([](PaintMask& mm) {
    mm.brushSize = 5;
    mm.paintColor = {0, 0, 0, 51};
    mm.brushSizeDiv4 = 6;
  });
  EXPECT_EQ(m.brushSizeX1(), 10);
  EXPECT_EQ(m.brushSizeXbrushSize(), 25);
  EXPECT_EQ(m.brushSizeX4(), 100);
  EXPECT_EQ(m.brushSizeDiv4, 6);  // creation leaves it as set
  EXPECT_FLOAT_EQ(m.brushAlphaStrengthVal(), 25500);
  EXPECT_FLOAT_EQ(m.alphaLerpVal(), 51 / 25500.0f);

  const std::pair<int, int> sizes[] = {{0, 1}, {-7, 1}, {13, 13}, {2000, 999}};
  for (auto [asked, got] : sizes) {
    m.SetBrushSize(asked);
    EXPECT_EQ(m.brushSize, got);
    EXPECT_EQ(m.brushSizeX4(), 4 * got * got);
    EXPECT_EQ(m.brushSizeDiv4, got / 4);
  }
  m.hiQualityBrush = true;
  m.SetBrushSize(13);
  EXPECT_EQ(m.brushSizeDiv4, 0);

  m.SetBrushAlphaStrength(0.5f);
  EXPECT_FLOAT_EQ(m.alphaLerpVal(), 51 / 510.0f);
  m.SetPaintColor({0, 0, 0, 255});
  EXPECT_FLOAT_EQ(m.alphaLerpVal(), 0.5f);
}

TEST(PaintMask, AdditiveBlendMovesAlphaTowardsThePaintAndCountsNothing) {
  Rig rig(8, 8, 1, "LaptopScene1");
  FakeStage& stage = rig.stage("LaptopScene1", &LaptopScene1CleanCounter);
  PaintMask& m = rig.addMask([](PaintMask& mm) {
    mm.brushSize = 1;
    mm.useAdditiveColors = true;
    mm.brushAlphaStrength = 1;
    mm.paintColor = {0, 0, 0, 200};
  });
  m.DrawCircle(4, 4);
  // alphaLerpVal = 200 / 255: 1 + 0.784 * 199 = 157.1, truncated.
  EXPECT_EQ(m.alphaAt(4, 4), 157);
  EXPECT_TRUE(stage.cleaning.empty());
  EXPECT_EQ(LaptopScene1CleanCounter.value, 0);
}

TEST(PaintMask, ProgressHookCountsAlphaOnePixelsBySceneAndRule) {
  struct Case {
    const char* scene;
    uint8_t paintAlpha;
    const char* controller;  // where the fake stage sits
    ClassValue<int>* counter;
    bool counts;
  };
  const Case cases[] = {
      {"LaptopScene1", 0, "LaptopScene1", &LaptopScene1CleanCounter, true},
      {"MobileProcessScene1", 0, "MobileProcessScene1", &MobileScene1CleanCounter, true},
      {"MobileProcessScene1", 128, "MobileProcessScene1", &MobileScene1CleanCounter, true},
      {"LaptopScene2", 0, "LaptopScene1", &LaptopScene1CleanCounter, false},  // wiping elsewhere
      {"Test", 0, "MobileProcessScene1", &MobileScene1CleanCounter, false},
      {"LaptopScene7", 255, "LaptopScene7", &PaintCounter, true},  // painting, any scene
      {"Test", 255, "LaptopScene7", &PaintCounter, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scene << ", paint alpha " << int(c.paintAlpha));
    Rig rig(40, 30, 1, c.scene);
    FakeStage& stage = rig.stage(c.controller, c.counter);
    PaintMask& m = rig.addMask([&](PaintMask& mm) {
      mm.brushSize = 6;
      mm.paintColor = {0, 0, 0, c.paintAlpha};
    });
    const int covered = int(stampOf(6, 20, 15, 40, 30).size());
    m.DrawCircle(20, 15);
    EXPECT_EQ(rig.changed().size(), size_t(c.paintAlpha == 255 ? 0 : covered));  // the pixels change anyway
    std::vector<int> expected;
    for (int i = 1; c.counts && i <= covered; ++i) expected.push_back(i);  // counted before each call
    EXPECT_EQ(c.paintAlpha == 255 ? stage.painting : stage.cleaning, expected);
    EXPECT_EQ(c.counter->value, c.counts ? covered : 0);

    // Again on the same spot: a wiped pixel counts once; a painted one takes the
    // picture's alpha (1 here) and counts again.
    m.DrawCircle(20, 15);
    EXPECT_EQ(c.counter->value, !c.counts ? 0 : c.paintAlpha == 255 ? 2 * covered : covered);
  }
}

TEST(PaintMask, StrokesJoinTheirPointsButNotAcrossAMiss) {
  // Brush size 1 with a stamp at every line point: the wiped pixels show the path.
  auto rig = std::make_unique<Rig>(60, 20, 255);
  PaintMask& m = rig->addMask([](PaintMask& mm) {
    mm.brushSize = 1;
    mm.hiQualityBrush = true;
  });
  rig->hold(5, 10);
  rig->hold(25, 10);
  for (int x = 5; x <= 25; ++x) EXPECT_EQ(m.alphaAt(x, 10), 0) << x;

  // Out past the top edge and back in further along: the return starts a new point.
  rig->hold(35, 40);
  rig->hold(45, 10);
  for (int x = 27; x <= 43; ++x) EXPECT_EQ(m.alphaAt(x, 10), 255) << x;
  EXPECT_EQ(m.alphaAt(45, 10), 0);
  // Held on, it joins again from there.
  rig->hold(50, 10);
  for (int x = 45; x <= 50; ++x) EXPECT_EQ(m.alphaAt(x, 10), 0) << x;

  // A new press starts its own stroke, not a line from the last release.
  rig->release();
  std::set<Pixel> before = rig->changed();
  rig->hold(55, 2);
  for (Pixel p : stampOf(1, 55, 2, 60, 20)) before.insert(p);
  EXPECT_EQ(rig->changed(), before);
  rig->release();

  // Without connectBrushStokes only the points themselves are stamped.
  Rig loose(60, 20, 255);
  loose.addMask([](PaintMask& mm) {
    mm.brushSize = 1;
    mm.connectBrushStokes = false;
  });
  loose.hold(5, 10);
  loose.hold(25, 10);
  EXPECT_EQ(loose.changed(), (std::set<Pixel>{{5, 9}, {4, 10}, {5, 10}, {25, 9}, {24, 10}, {25, 10}}));
}

TEST(PaintMask, LinesStampEveryPointOrEverySkippedOne) {
  struct Case {
    bool hiQuality;
    int div4;
    std::vector<int> stampedX;  // along y = 5 from x = 0 to 9
  };
  const Case cases[] = {
      {true, 6, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {false, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {false, 2, {2, 5, 8}},
      {false, 12, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hiQuality " << c.hiQuality << ", brushSizeDiv4 " << c.div4);
    Rig rig(20, 10, 255);
    PaintMask& m = rig.addMask([&](PaintMask& mm) {
      mm.brushSize = 1;
      mm.hiQualityBrush = c.hiQuality;
      mm.brushSizeDiv4 = c.div4;
    });
    m.DrawLine(0, 5, 9, 5);
    std::set<Pixel> expected;
    for (int x : c.stampedX)
      for (Pixel p : stampOf(1, x, 5, 20, 10)) expected.insert(p);
    EXPECT_EQ(rig.changed(), expected);
  }

  // A line from a point to itself: one stamp with hiQualityBrush, else only when no
  // point is to be skipped.
  struct Self {
    bool hiQuality;
    int div4;
    bool stamps;
  };
  for (Self c : {Self{true, 6, true}, Self{true, 0, true}, Self{false, 0, true}, Self{false, 1, false}}) {
    SCOPED_TRACE(testing::Message() << "to itself, hiQuality " << c.hiQuality << ", brushSizeDiv4 "
                                    << c.div4);
    Rig rig(20, 20, 1, "LaptopScene1");
    FakeStage& stage = rig.stage("LaptopScene1", &LaptopScene1CleanCounter);
    PaintMask& m = rig.addMask([&](PaintMask& mm) {
      mm.brushSize = 3;
      mm.hiQualityBrush = c.hiQuality;
      mm.brushSizeDiv4 = c.div4;
    });
    m.DrawLine(10, 10, 10, 10);
    EXPECT_EQ(rig.changed(), c.stamps ? stampOf(3, 10, 10, 20, 20) : std::set<Pixel>{});
    EXPECT_EQ(stage.cleaning.size(), c.stamps ? stampOf(3, 10, 10, 20, 20).size() : 0u);
  }

  // Steep lines move along y; the ends are both stamped.
  Rig rig(20, 20, 255);
  PaintMask& m = rig.addMask([](PaintMask& mm) {
    mm.brushSize = 1;
    mm.hiQualityBrush = true;
  });
  m.DrawLine(12, 18, 10, 2);
  for (int y = 2; y <= 18; ++y) {
    int wiped = 0;
    for (int x = 9; x <= 12; ++x) wiped += m.alphaAt(x, y) == 0;
    EXPECT_GE(wiped, 1) << y;
  }
  EXPECT_EQ(m.alphaAt(12, 18), 0);
  EXPECT_EQ(m.alphaAt(10, 2), 0);
}

TEST(PaintMask, ScrubbingTheDustFillsTheBarAtItsCount) {
  // The dust holds exactly as many alpha-1 pixels as the step counts; the rest of the
  // layer (alpha 200) is wiped but not counted. The cloth's mask starts disabled.
  struct Case {
    int dustPixels;
    bool startsEnabled;
  };
  for (Case c : {Case{600, true}, Case{1500, false}}) {
    SCOPED_TRACE(c.dustPixels);
    Rig rig(80, 60, 200, "LaptopScene1");
    for (int i = 0; i < c.dustPixels; ++i) rig.art->pixel(10 + i % 60, 10 + i / 60)[3] = 1;
    FakeStage& stage = rig.stage("LaptopScene1", &LaptopScene1CleanCounter);
    stage.total = c.dustPixels;
    PaintMask& m = rig.addMask([&](PaintMask& mm) {
      mm.brushSize = 6;
      mm.setEnabled(c.startsEnabled);
    });
    auto scrub = [&] {
      for (int y = 8; y <= 40; y += 4) {
        rig.hold(5, float(y));
        rig.hold(75, float(y));
      }
      rig.release();
    };
    if (!c.startsEnabled) {
      scrub();
      EXPECT_EQ(LaptopScene1CleanCounter.value, 0);
      EXPECT_TRUE(rig.changed().empty());
      m.setEnabled(true);
    }
    scrub();
    EXPECT_EQ(LaptopScene1CleanCounter.value, c.dustPixels);
    EXPECT_EQ(stage.cleaning.size(), size_t(c.dustPixels));
    EXPECT_FLOAT_EQ(stage.fill, 1.0f);
    for (int i = 0; i < c.dustPixels; ++i) ASSERT_EQ(m.alphaAt(10 + i % 60, 10 + i / 60), 0) << i;
    scrub();  // nothing left to count
    EXPECT_EQ(LaptopScene1CleanCounter.value, c.dustPixels);
  }
}

TEST(PaintMask, TheTextureGetsExactlyTheChangedRectangle) {
  Rig rig(64, 48, 255);
  PaintMask& m = rig.addMask([](PaintMask& mm) { mm.brushSize = 4; });
  Texture& tex = *m.canvas();
  EXPECT_EQ(test::pixelsOf(tex), m.pixels());  // shown at creation
  tex.clearDirty();                            // as a renderer does after its upload

  // Each frame: the rows whose bytes changed, from the mask's pixels before and after.
  auto frame = [&](float x, float y, bool down) {
    std::vector<uint8_t> before = m.pixels();
    std::vector<uint8_t> shownBefore = test::pixelsOf(tex);
    input().feedPointer(rig.screenOf(x, y), down);
    rig.t.frames(1);
    int first = INT_MAX, last = -1, left = INT_MAX, right = -1;
    for (int r = 0; r < m.texHeight(); ++r)
      for (int c = 0; c < m.texWidth(); ++c) {
        size_t k = (size_t(r) * m.texWidth() + c) * 4;
        if (std::equal(before.begin() + k, before.begin() + k + 4, m.pixels().begin() + k)) continue;
        first = std::min(first, r);
        last = r;
        left = std::min(left, c);
        right = std::max(right, c);
      }
    if (last < 0) {
      EXPECT_FALSE(tex.dirty());
    } else {
      EXPECT_EQ(tex.dirtyFirstRow(), first);
      EXPECT_EQ(tex.dirtyLastRow(), last);
      EXPECT_EQ(tex.dirtyFirstColumn(), left);
      EXPECT_EQ(tex.dirtyLastColumn(), right);
    }
    EXPECT_EQ(test::pixelsOf(tex), m.pixels());
    // Pixels outside the dirty rectangle were not touched.
    int touchedOutside = 0;
    for (int r = 0; r < m.texHeight(); ++r)
      for (int c = 0; c < m.texWidth(); ++c) {
        if (tex.dirty() && r >= tex.dirtyFirstRow() && r <= tex.dirtyLastRow() &&
            c >= tex.dirtyFirstColumn() && c <= tex.dirtyLastColumn())
          continue;
        size_t k = (size_t(r) * m.texWidth() + c) * 4;
        touchedOutside +=
            !std::equal(shownBefore.begin() + k, shownBefore.begin() + k + 4, tex.pixels().begin() + k);
      }
    EXPECT_EQ(touchedOutside, 0);
    tex.clearDirty();
    return last < 0 ? 0 : last - first + 1;
  };
  EXPECT_EQ(frame(30, 1, true), 5);  // rows 0..4: the stamp's rows -3..4 inside the canvas
  EXPECT_EQ(frame(30, 1, true), 0);  // held still on wiped pixels: nothing to send
  EXPECT_GT(frame(34, 20, true), 0);
  EXPECT_EQ(frame(34, 20, false), 0);

  // Uploads every textureUpdateSpeed seconds: the texture lags, then gets every row since.
  Rig slow(64, 48, 255);
  PaintMask& s = slow.addMask([](PaintMask& mm) {
    mm.brushSize = 2;
    mm.realTimeTexUpdate = false;
    mm.textureUpdateSpeed = 0.1f;
  });
  slow.hold(10, 10);  // the first upload is due at once
  EXPECT_EQ(test::pixelsOf(*s.canvas()), s.pixels());
  s.canvas()->clearDirty();
  slow.hold(10, 30);
  EXPECT_NE(test::pixelsOf(*s.canvas()), s.pixels());
  EXPECT_TRUE(s.textureNeedsUpdate());
  slow.t.seconds(0.1);
  EXPECT_EQ(test::pixelsOf(*s.canvas()), s.pixels());
  EXPECT_EQ(s.canvas()->dirtyFirstRow(), 14);  // the line's stamps at y = 16, 23 and 30
  EXPECT_EQ(s.canvas()->dirtyLastRow(), 31);
}

TEST(PaintMask, CanvasIsMadeFromTheSpriteOrTheScreen) {
  // From a sprite: its rectangle of a larger sheet, shown through the AlphaOne material.
  Rig rig(8, 8, 255);
  auto sheet = std::make_shared<Texture>(16, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 16; ++x) sheet->pixel(x, y)[3] = uint8_t(x + 16 * y);
  // Sheets are premultiplied; the canvas, which changes alpha alone, is straight.
  sheet->setPremultiplied(true);
  sheet->pixel(4, 2)[0] = 18;  // half of its alpha, 36
  rig.sprite = Sprite::ofTexture(sheet, "dust", kPixelsPerUnit, {0.5f, 0.5f});
  rig.sprite.x = 4, rig.sprite.y = 2, rig.sprite.width = 6, rig.sprite.height = 5;
  rig.sprite.worldSize = {0.62f, 0.5f};  // built art's size, whatever its density
  PaintMask& m = rig.addMask();
  auto* renderer = rig.canvas->get<SpriteRenderer>();
  ASSERT_TRUE(m.usingClearingImage());
  EXPECT_EQ(m.texWidth(), 6);
  EXPECT_EQ(m.texHeight(), 5);
  EXPECT_EQ(m.alphaAt(0, 0), 4 + 16 * 2);
  EXPECT_EQ(m.alphaAt(5, 4), 9 + 16 * 6);
  EXPECT_EQ(renderer->sprite->texture.get(), m.canvas());
  EXPECT_EQ(renderer->sprite->name, "dust");
  EXPECT_EQ(renderer->sprite->size(), (Vec2{0.62f, 0.5f}));
  EXPECT_FALSE(m.canvas()->premultiplied());
  EXPECT_EQ(m.pixels()[0], 128);
  EXPECT_EQ(renderer->material, Material::AlphaOne);
  EXPECT_EQ(sheet->pixel(4, 2)[3], 4 + 16 * 2);  // the sheet itself is left alone

  // ClearImage brings the picture back.
  m.SetBrushSize(10);
  m.DrawCircle(3, 3);
  m.ClearImage();
  EXPECT_EQ(m.alphaAt(3, 3), 3 + 4 + 16 * (3 + 2));
  EXPECT_EQ(test::pixelsOf(*m.canvas()), m.pixels());

  // Removed, the renderer shows its own sprite again.
  rig.canvas->removeComponent(m);
  rig.t.frames(1);
  EXPECT_EQ(renderer->sprite, &rig.sprite);
  EXPECT_EQ(renderer->material, Material::Normal);

  // Without a sprite: the screen size (1920 x 1080) scaled and adjusted, in the clear colour.
  {
    test::TestEngine t;
    auto& o = t.scene().create("Board");
    o.add<SpriteRenderer>();
    auto mask = std::make_unique<PaintMask>();
    mask->resolutionScaler = 0.25f;
    mask->canvasSizeAdjust = {4.8f, -2.4f};  // times 1080 / 480
    mask->scaleAdjust = 2;
    mask->clearColor = {10, 20, 30, 40};
    auto& b = static_cast<PaintMask&>(o.addComponent(std::move(mask)));
    EXPECT_FALSE(b.usingClearingImage());
    EXPECT_EQ(b.texWidth(), 480 + 21);  // 480 + 4.8 * 4.5
    EXPECT_EQ(b.texHeight(), 259);      // 270 - 2.4 * 4.5
    EXPECT_EQ((std::vector<uint8_t>(b.pixels().begin(), b.pixels().begin() + 4)),
              (std::vector<uint8_t>{10, 20, 30, 40}));
  }
  // An override size is clamped to 4..4096.
  {
    test::TestEngine t;
    auto& o = t.scene().create("Board");
    o.add<SpriteRenderer>();
    auto mask = std::make_unique<PaintMask>();
    mask->overrideResolution = true;
    mask->overrideWidth = 5000;
    mask->overrideHeight = 2;
    auto& b = static_cast<PaintMask&>(o.addComponent(std::move(mask)));
    EXPECT_EQ(b.texWidth(), 4096);
    EXPECT_EQ(b.texHeight(), 4);
  }
}

TEST(PaintMask, InitialAlphaZeroShowsNothingUntilTheFirstUpload) {
  Rig rig(32, 24, 180);
  PaintMask& m = rig.addMask([](PaintMask& mm) {
    mm.isInitialAlphaZero = true;
    mm.brushSize = 2;
  });
  for (size_t k = 3; k < m.canvas()->pixels().size(); k += 4) ASSERT_EQ(m.canvas()->pixels()[k], 0);
  EXPECT_EQ(m.alphaAt(5, 5), 180);  // the canvas keeps its alpha
  rig.hold(16, 12);
  EXPECT_EQ(test::pixelsOf(*m.canvas()), m.pixels());  // the whole canvas goes up with the first change
}

TEST(PaintMask, UndoRestoresTheCanvasOfEachPress) {
  Rig rig(40, 20, 255);
  PaintMask& m = rig.addMask([](PaintMask& mm) {
    mm.brushSize = 2;
    mm.undoEnabled = true;
    mm.maxUndoBuffers = 2;
  });
  std::vector<std::vector<uint8_t>> atPress;
  for (int stroke = 0; stroke < 3; ++stroke) {
    atPress.push_back(m.pixels());
    rig.hold(5 + 10 * stroke, 5);
    rig.hold(8 + 10 * stroke, 15);
    rig.release();
  }
  auto pressU = [&] {
    input().feedKey('u', true);
    rig.t.frames(1);
    input().feedKey('u', false);
    rig.t.frames(1);
  };
  pressU();
  EXPECT_EQ(m.pixels(), atPress[2]);
  EXPECT_EQ(test::pixelsOf(*m.canvas()), atPress[2]);
  pressU();
  EXPECT_EQ(m.pixels(), atPress[1]);
  pressU();  // only two kept
  EXPECT_EQ(m.pixels(), atPress[1]);
  EXPECT_EQ(m.undoCount(), 0);

  // Without undoEnabled the key does nothing.
  m.undoEnabled = false;
  rig.hold(30, 10);
  rig.release();
  std::vector<uint8_t> painted = m.pixels();
  pressU();
  EXPECT_EQ(m.pixels(), painted);
}

TEST(PaintMask, PointerOverTheUIOrAStoppedMaskPaintsNothing) {
  Rig rig(40, 20, 255);
  rig.addMask([](PaintMask& mm) { mm.brushSize = 2; });
  // A button over the canvas's left half.
  auto& button = rig.scene->create("BrushBtn");
  auto& rect = button.add<RectTransform>();
  rect.anchorMin = rect.anchorMax = rect.pivot = {0, 0};
  rect.anchoredPosition = {0, 0};
  rect.size = {960, 1080};
  button.add<Button>();
  rig.hold(5, 10);
  EXPECT_TRUE(rig.changed().empty());
  rig.release();
  rig.hold(30, 10);
  EXPECT_FALSE(rig.changed().empty());
  rig.release();

  Rig stopped(40, 20, 255);
  stopped.addMask([](PaintMask& mm) { mm.stopTouch = true; });
  stopped.hold(20, 10);
  EXPECT_TRUE(stopped.changed().empty());
}

TEST(PaintMask, TouchPathFollowsEachFingerOnItsOwn) {
  Rig rig(60, 40, 255);
  PaintMask& m = rig.addMask([](PaintMask& mm) {
    mm.enableTouch = true;
    mm.brushSize = 1;
    mm.hiQualityBrush = true;
  });
  auto touches = [&](Vec2 first, Vec2 second) {
    input().feedPointer(rig.screenOf(first.x, first.y), true, true);
    input().feedExtraTouches({rig.screenOf(second.x, second.y)});
    rig.t.frames(1);
  };
  touches({5, 5}, {5, 30});
  touches({20, 5}, {20, 30});
  for (int x = 5; x <= 20; ++x) {
    EXPECT_EQ(m.alphaAt(x, 5), 0) << x;
    EXPECT_EQ(m.alphaAt(x, 30), 0) << x;
  }
  // No line between the two fingers.
  for (int y = 7; y <= 28; ++y) EXPECT_EQ(m.alphaAt(12, y), 255) << y;
}

TEST(PaintMask, HidesTheUIWhileAStrokeIsMade) {
  Rig rig(40, 20, 255);
  auto& panel = rig.scene->create("Buttons");
  rig.addMask([&](PaintMask& mm) {
    mm.hideUIWhilePainting = true;
    mm.userInterface = &panel;
  });
  rig.hold(20, 10);
  EXPECT_FALSE(panel.activeSelf());
  rig.hold(22, 10);
  EXPECT_FALSE(panel.activeSelf());
  rig.release();
  EXPECT_TRUE(panel.activeSelf());
}

namespace {

// A scene folder of its own, removed afterwards.
class TempScenes {
 public:
  TempScenes() : base_(fs::path(testing::TempDir()) / ("gc_paintmask_" + std::to_string(getpid()))) {
    fs::remove_all(base_);
    fs::create_directories(folder());
  }
  ~TempScenes() { fs::remove_all(base_); }
  std::string folder() const { return (base_ / "scenes").string(); }
  void write(const std::string& name, const std::string& maskFields, bool withRenderer = true) const {
    std::ofstream(folder() + "/" + name + ".json")
        << R"({"objects": [{"name": "Panel"}, {"name": "Dust", "layer": 8, "components": [)"
        << (withRenderer ? R"({"type": "SpriteRenderer"}, )" : "") << R"({"type": "QuadCollider3D"}, )"
        << R"({"type": "PaintMask")" << (maskFields.empty() ? "" : ", ") << maskFields << "}]}]}";
  }

 private:
  fs::path base_;
};

}  // namespace

TEST(PaintMask, SceneFilesSetEverySettingAndRejectWhatIsNotProvided) {
  test::TestEngine t;
  TempScenes files;
  SceneLibrary lib(files.folder());
  files.write("Good", R"("enabled": false, "paintLayerMask": 256, "paintColor": "#00000000", "brushSize": 12,
      "drawMode": "Eraser", "eraserMode": "BackgroundColor", "clearColor": [1, 1, 1, 0.5], "filterMode": "nearest",
      "canvasSizeAdjust": [2, 3], "hideUIWhilePainting": true, "userInterface": "@Panel", "undoEnabled": true,
      "maxUndoBuffers": 4)");
  std::unique_ptr<Scene> good = lib.load("Good");
  auto* m = good->roots()[1]->get<PaintMask>();
  ASSERT_TRUE(m);
  EXPECT_FALSE(m->enabled());
  EXPECT_EQ(m->paintLayerMask, 256);
  EXPECT_EQ(m->paintColor, (Rgba8{0, 0, 0, 0}));
  EXPECT_EQ(m->brushSize, 12);
  EXPECT_EQ(m->drawMode, PaintMask::DrawMode::Eraser);
  EXPECT_EQ(m->eraserMode, PaintMask::EraserMode::BackgroundColor);
  EXPECT_EQ(m->clearColor, (Rgba8{255, 255, 255, 128}));
  EXPECT_EQ(m->filterMode, TextureFilter::Nearest);
  EXPECT_EQ(m->canvasSizeAdjust, (Vec2{2, 3}));
  EXPECT_EQ(m->userInterface, good->roots()[0].get());
  EXPECT_EQ(m->maxUndoBuffers, 4);
  EXPECT_EQ(m->connectBrushStokes, true);  // left at its default

  struct Case {
    std::string fields;
    std::string message;
    bool withRenderer = true;
  };

  const Case cases[] = {
      {R"("drawMode": "FloodFill")",
       "component \"PaintMask\": drawMode \"FloodFill\" is not provided: a PaintMask stamps its circle in "
       "\"Default\" or erases with it in \"Eraser\" (eraserMode \"BackgroundColor\")"},
      {R"("drawMode": "CustomBrush")",
       "component \"PaintMask\": drawMode \"CustomBrush\" is not provided: a PaintMask stamps its circle in "
       "\"Default\" or erases with it in \"Eraser\" (eraserMode \"BackgroundColor\")"},
      {R"("drawMode": "Eraser", "eraserMode": "Default")",
       "component \"PaintMask\": eraserMode \"Default\" (erasing with an image) is not provided: use "
       "\"BackgroundColor\", which erases with clearColor"},
      {R"("drawMode": "Brush")",
       "field \"drawMode\": expected \"Default\", \"CustomBrush\", \"FloodFill\", \"Pattern\", "
       "\"ShapeLines\" or "
       "\"Eraser\""},
      {R"("useLockArea": true)", "component \"PaintMask\": useLockArea: lock areas are not provided"},
      {R"("targetTexture": "_BumpMap")",
       "component \"PaintMask\": targetTexture \"_BumpMap\": only \"_MainTex\" (the sprite) can be painted"},
      {R"("brushSize": 0)", "component \"PaintMask\": brushSize: must be 1 to 999 canvas pixels"},
      {R"("isFollowObject": true)", "component \"PaintMask\": isFollowObject needs objectToFollow"},
      {R"("filterMode": "point")", "field \"filterMode\": expected \"nearest\" or \"linear\""},
      {"", "component \"PaintMask\": needs a SpriteRenderer on its object: that is the canvas it paints",
       false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    std::string name = "Bad" + std::to_string(n++);
    files.write(name, c.fields, c.withRenderer);
    try {
      lib.load(name);
      ADD_FAILURE() << "loaded";
    } catch (const SceneDataError& e) {
      EXPECT_EQ(e.what(), "error: scenes/" + name + ".json: object \"Dust\": " + c.message);
    }
  }
}

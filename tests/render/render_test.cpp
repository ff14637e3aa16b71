#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/data/reading.h"
#include "platform/render/font.h"
#include "platform/render/sprite.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

// A sprite of w x h units at 100 pixels per unit over a texture of its own.
Sprite makeSprite(float w, float h, Vec2 pivot = {0.5f, 0.5f}) {
  // The pixel count is derived so that dividing by 100 gives the units back: 2 x 1 units make a
  // 200 x 100 texture. The cast cuts off fractions, so sizes should be whole hundredths.
  auto tex = std::make_shared<Texture>(int(w * 100), int(h * 100));
  return Sprite::ofTexture(tex, "box", 100, pivot);
}

// Lets fields be read without a scene loader. The callback for a reference is dropped, so this
// suits fields that name no other object, and object must be set before self() is called, which
// dereferences it.
struct NoReferences : LoadContext {
  SceneObject* object = nullptr;
  void resolveObject(const std::string&, std::function<void(SceneObject*)>) override {}
  SceneObject& self() override { return *object; }
};

// Compares with a small tolerance because rotated corners go through sines and cosines and don't
// land on exact values.
void expectBounds(const SpriteRenderer& r, Vec2 min, Vec2 max) {
  Vec2 lo, hi;
  r.worldBounds(lo, hi);
  EXPECT_NEAR(lo.x, min.x, 1e-4f);
  EXPECT_NEAR(lo.y, min.y, 1e-4f);
  EXPECT_NEAR(hi.x, max.x, 1e-4f);
  EXPECT_NEAR(hi.y, max.y, 1e-4f);
}

}  // namespace

TEST(Texture, RectangleUpdatesWriteOnlyTheirPixelsAndMarkTheirRows) {
  Texture tex(4, 6, TextureFilter::Nearest);
  EXPECT_TRUE(tex.dirty());  // a new texture is sent whole
  EXPECT_EQ(tex.dirtyFirstRow(), 0);
  EXPECT_EQ(tex.dirtyLastRow(), 5);
  tex.clearDirty();
  EXPECT_FALSE(tex.dirty());

  // A 2 x 2 patch at (1, 2): rows from the bottom, so its second pixel row is row 3.
  const uint8_t patch[16] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4};
  tex.setPixels(1, 2, 2, 2, patch);
  EXPECT_EQ(tex.dirtyFirstRow(), 2);
  EXPECT_EQ(tex.dirtyLastRow(), 3);
  EXPECT_EQ(tex.dirtyFirstColumn(), 1);
  EXPECT_EQ(tex.dirtyLastColumn(), 2);
  EXPECT_EQ(tex.pixel(1, 2)[0], 1);
  EXPECT_EQ(tex.pixel(2, 2)[0], 2);
  EXPECT_EQ(tex.pixel(1, 3)[0], 3);
  EXPECT_EQ(tex.pixel(2, 3)[3], 4);
  int touched = 0;
  for (uint8_t b : tex.pixels()) touched += b != 0;
  EXPECT_EQ(touched, 16);
  uint8_t back[16] = {};
  tex.getPixels(1, 2, 2, 2, back);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 16), std::vector<uint8_t>(patch, patch + 16));

  // Direct writes mark what they wrote; the rectangle grows to cover both changes.
  tex.pixel(3, 5)[3] = 9;
  tex.markDirty(3, 5, 3, 5);
  EXPECT_EQ(tex.dirtyFirstRow(), 2);
  EXPECT_EQ(tex.dirtyLastRow(), 5);
  EXPECT_EQ(tex.dirtyFirstColumn(), 1);
  EXPECT_EQ(tex.dirtyLastColumn(), 3);
  tex.clearDirty();
  tex.markDirty(2, 1, 9, 1);  // clamped to the texture
  EXPECT_EQ(tex.dirtyLastColumn(), 3);
  tex.clearDirty();
  tex.markDirtyRows(-3, 0);  // clamped to the texture
  EXPECT_EQ(tex.dirtyFirstRow(), 0);
  EXPECT_EQ(tex.dirtyLastRow(), 0);

  // Whole replacement and a new filter send everything again.
  tex.clearDirty();
  std::vector<uint8_t> all(4 * 6 * 4, 7);
  tex.setPixels(all.data());
  EXPECT_EQ(test::pixelsOf(tex), all);
  EXPECT_EQ(tex.dirtyLastRow() - tex.dirtyFirstRow(), 5);
  tex.clearDirty();
  tex.setFilter(TextureFilter::Linear);
  EXPECT_EQ(tex.dirtyLastRow() - tex.dirtyFirstRow(), 5);
}

// For the half-transparent case, 128 * 128 / 255 = 64.25 is stored as 64; going back, 64 * 255 /
// 128 = 127.5 must round up to regain 128. At alpha 0 the colour is lost, so black comes back.
TEST(Texture, PremultiplyingRoundsAndDividesBack) {
  struct Case {
    uint8_t straight[4], premultiplied[4], back[4];
  } cases[] = {
      {{255, 128, 0, 255}, {255, 128, 0, 255}, {255, 128, 0, 255}},  // opaque: as it is
      {{255, 128, 0, 128}, {128, 64, 0, 128}, {255, 128, 0, 128}},
      {{255, 255, 255, 1}, {1, 1, 1, 1}, {255, 255, 255, 1}},  // dust: white at alpha 1 survives
      {{200, 10, 90, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}},          // transparent: black
  };
  for (const Case& c : cases) {
    uint8_t px[4] = {c.straight[0], c.straight[1], c.straight[2], c.straight[3]};
    premultiplyAlpha(px, 1);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), std::vector<uint8_t>(c.premultiplied, c.premultiplied + 4));
    // Works on the bytes just premultiplied, so a wrong first step shows in both comparisons.
    unpremultiplyAlpha(px, 1);
    EXPECT_EQ(std::vector<uint8_t>(px, px + 4), std::vector<uint8_t>(c.back, c.back + 4));
  }
}

TEST(Font, BakesPrintableAsciiIntoTheRowsItNeedsAndShowsOtherBytesAsAQuestionMark) {
  std::string ttf, error;
  ASSERT_EQ(readFile("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", ttf, error), FileRead::Ok)
      << error;
  auto font = Font::bake(std::vector<unsigned char>(ttf.begin(), ttf.end()));
  // Stops the test here on failure, since the next line dereferences the font.
  ASSERT_NE(font, nullptr);
  const Texture& atlas = *font->texture();
  EXPECT_TRUE(atlas.premultiplied());
  EXPECT_LT(atlas.height(), atlas.width()) << "the atlas keeps only the rows the glyphs fill";
  EXPECT_EQ(atlas.height() % 4, 0);
  // A byte a texel: white at the glyph's coverage, premultiplied, so every channel is it.
  EXPECT_TRUE(atlas.indexed());
  // Four bytes a texel although the atlas stores one: getPixels hands out expanded colours.
  std::vector<uint8_t> texels(size_t(atlas.width()) * atlas.height() * 4);
  atlas.getPixels(0, 0, atlas.width(), atlas.height(), texels.data());
  size_t covered = 0, grey = 0;
  for (size_t i = 0; i < texels.size(); i += 4) {
    covered += texels[i + 3] != 0;
    grey += texels[i] == texels[i + 3] && texels[i + 1] == texels[i + 3] && texels[i + 2] == texels[i + 3];
  }
  EXPECT_GT(covered, 0u);
  EXPECT_EQ(grey, texels.size() / 4);
  EXPECT_GT(font->measure("A", 64), 0);
  // The character is two bytes, C3 and A9, and each is measured as a question mark of its own.
  EXPECT_EQ(font->measure("\xC3\xA9", 64), 2 * font->measure("?", 64)) << "UTF-8 bytes of an e acute";
  EXPECT_EQ(font->measure("a\tb\n", 64), font->measure("ab", 64)) << "control characters take no room";
  EXPECT_EQ(Font::bake(std::vector<unsigned char>(64, 7)), nullptr) << "not a font";
}

TEST(SpriteRenderer, DrawnSizeFollowsTheSpriteOrTheTiledArea) {
  test::TestEngine t;
  Sprite s = makeSprite(2, 1);
  auto& r = t.scene().create("Board").add<SpriteRenderer>();
  EXPECT_EQ(r.drawnSize(), (Vec2{0, 0}));  // nothing to draw yet
  r.sprite = &s;
  EXPECT_EQ(r.drawnSize(), (Vec2{2, 1}));
  r.size = {5, 3};  // ignored unless tiled
  EXPECT_EQ(r.drawnSize(), (Vec2{2, 1}));
  r.drawMode = DrawMode::Tiled;
  EXPECT_EQ(r.drawnSize(), (Vec2{5, 3}));
  r.object().setLocalScale({2, 2, 1});  // the object's scale comes on top
  EXPECT_EQ(r.drawnSize(), (Vec2{5, 3}));
  // The 5 x 3 area doubled by the object's scale is 10 x 6, centred on the origin by the default
  // pivot.
  expectBounds(r, {-5, -3}, {5, 3});
}

TEST(SpriteRenderer, WorldBoundsUnderTheFullTransformAndThePivot) {
  test::TestEngine t;
  Sprite corner = makeSprite(2, 1, {0, 0});
  Sprite centred = makeSprite(1, 1);
  auto& o = t.scene().create("A");
  auto& r = o.add<SpriteRenderer>();
  r.sprite = &corner;

  o.setLocalPosition({1, 1, 0});
  expectBounds(r, {1, 1}, {3, 2});  // the pivot at the bottom left sits on the object
  o.setLocalScale({2, 1, 1});
  o.setLocalEulerAngles({0, 0, 90});
  // The quarter turn takes (x, y) to (-y, x), so 0..4 by 0..1 becomes -1..0 by 0..4; the position
  // (1, 1) is added last.
  expectBounds(r, {0, 1}, {1, 5});  // 4 x 1, then turned a quarter to the left
  r.flipX = true;                   // mirrored about the object's origin
  // Mirroring comes before the turn: x runs -4..0, which the turn makes y, and adding 1 gives
  // -3..1.
  expectBounds(r, {0, -3}, {1, 1});

  // A centred unit square turned 45 degrees under a parent that doubles it.
  auto& parent = t.scene().create("P");
  parent.setLocalScale({2, 2, 1});
  parent.setLocalPosition({-3, 0, 0});
  auto& child = parent.addChild(std::make_unique<SceneObject>("C"));
  child.setLocalEulerAngles({0, 0, 45});
  auto& c = child.add<SpriteRenderer>();
  c.sprite = &centred;
  // Half the diagonal of a unit square is sqrt(2) / 2, and the parent's scale of 2 makes it
  // sqrt(2), about 1.414.
  float h = std::sqrt(2.0f);
  expectBounds(c, {-3 - h, -h}, {-3 + h, h});
}

TEST(SpriteRenderer, ListedWhileEnabledOnAnActiveObject) {
  test::TestEngine t;
  auto& list = t.engine.service<SpriteRenderers>();
  auto& a = t.scene().create("A").add<SpriteRenderer>();
  auto& bObj = t.scene().create("B");
  auto& b = bObj.add<SpriteRenderer>();
  EXPECT_EQ(list.all(), (std::vector<SpriteRenderer*>{&a, &b}));
  a.setEnabled(false);
  bObj.setActive(false);
  EXPECT_TRUE(list.all().empty());
  bObj.setActive(true);
  a.setEnabled(true);
  // The order is that of joining the list, not of creation: B came back first, so it now leads.
  EXPECT_EQ(list.all(), (std::vector<SpriteRenderer*>{&b, &a}));
  bObj.destroy();
  // A frame is run between the request to destroy and the check, so that the removal has been
  // carried out.
  t.frames(1);
  EXPECT_EQ(list.all(), (std::vector<SpriteRenderer*>{&a}));
}

TEST(SpriteRenderer, SceneFieldsAndDump) {
  test::TestEngine t;
  Sprite s = makeSprite(1, 2);
  s.name = "screen";
  auto& o = t.scene().create("Screen");
  o.setLocalPosition({1, 0, 0});
  auto& r = o.add<SpriteRenderer>();
  r.sprite = &s;
  const TypeInfo* info = types().find("SpriteRenderer");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->kind, TypeKind::Part);
  NoReferences ctx;
  ctx.object = &o;
  nlohmann::json fields = {
      {"color", "#FF000080"}, {"sortingOrder", 7}, {"flipY", true}, {"drawMode", "simple"}};
  // Goes through the registered type's fields by name, with the values as JSON, instead of setting
  // the members directly.
  for (auto& [k, v] : fields.items()) info->field(k)->read(r, v, ctx);
  EXPECT_EQ(info->field("drawMode")->write(r), "simple");
  try {
    info->field("drawMode")->read(r, "stretched", ctx);
    // Reached when read() returns without throwing, which would otherwise let the test pass
    // unnoticed.
    ADD_FAILURE() << "a bad draw mode was read";
  } catch (const FieldError& e) {
    EXPECT_STREQ(e.what(), "expected \"simple\" or \"tiled\"");
  }

  nlohmann::json entry;
  r.dumpPart(entry);
  const auto& d = entry["sprite"];
  EXPECT_EQ(d["name"], "screen");
  EXPECT_EQ(d["sortingOrder"], 7);
  // Index 3 is alpha: the last two digits of the colour, 80 in hexadecimal, are 128, about 0.502
  // of 255.
  EXPECT_NEAR(d["color"][3].get<float>(), 128 / 255.0f, 1e-6f);
  EXPECT_EQ(d["size"], nlohmann::json({1.0, 2.0}));
  // Min x, min y, max x, max y: a 1 x 2 sprite centred on (1, 0). The flipY read above changes
  // nothing, as the pivot is in the middle.
  EXPECT_EQ(d["bounds"], nlohmann::json({0.5, -1.0, 1.5, 1.0}));
  r.sprite = nullptr;
  // Emptied so that the name from the first dump can't linger.
  entry = {};
  r.dumpPart(entry);
  EXPECT_TRUE(entry["sprite"]["name"].is_null());
}

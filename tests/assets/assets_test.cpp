#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/assets/resources.h"
#include "platform/core/object.h"
#include "platform/core/types.h"
#include "platform/render/sprite.h"
#include "tests/support/test_engine.h"

using namespace gc;
namespace fs = std::filesystem;

namespace {

// A data folder of its own for each test: one 4 x 3 sprite sheet whose pixels say where
// they are (red = column, green = row counted from the top, as in the file), and an index.
class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs of the test program apart, and the test's name keeps its
    // tests apart.
    folder_ = fs::temp_directory_path() / ("gc-assets-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a run that died before its TearDown may have left files here that
    // would mix with this test's.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "sprites");
    setDataFolder(folder_.string());
  }
  void TearDown() override {
    // The setting is replaced first, so that it never names a folder already deleted.
    setDataFolder("");
    fs::remove_all(folder_);
  }
  // The subfolder has to exist already. The pixel at column 2, row 1 is {2, 1, 200, 255}. A failed
  // ASSERT here returns from this helper only, and the calling test goes on.
  void writePng(const std::string& relative, int w, int h) {
    std::vector<uint8_t> rgba;
    for (int row = 0; row < h; ++row)
      for (int col = 0; col < w; ++col) rgba.insert(rgba.end(), {uint8_t(col), uint8_t(row), 200, 255});
    ASSERT_TRUE(stbi_write_png((folder_ / relative).c_str(), w, h, 4, rgba.data(), w * 4));
  }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement and a
  // lookup straight after sees all of it.
  void writeIndex(const std::string& json) { std::ofstream(folder_ / "sprites" / "sprites.json") << json; }
  void writeSheetAndIndex() {
    writePng("sprites/sheet0.png", 4, 3);
    // The three sprites get their world size in three ways: from the index's density, from a
    // density of their own and from an explicit size.
    writeIndex(R"({"pixelsPerUnit": 2, "sheets": ["sheet0.png"], "sprites": {
      "ui/next": {"sheet": 0, "x": 1, "y": 0, "w": 2, "h": 1, "pivot": [0, 1]},
      "LaptopProcess/Scene6/wallpprs/2": {"sheet": 0, "x": 0, "y": 1, "w": 4, "h": 2, "pixelsPerUnit": 4},
      "ui/drawn": {"sheet": 0, "x": 0, "y": 0, "w": 3, "h": 2, "size": [1.56, 1.2]}}})");
  }
  fs::path folder_;
};

// Drops every request for another object without calling back, so it suits only fields that refer
// to none. Set object before anything calls self(), which dereferences it.
struct NoReferences : LoadContext {
  SceneObject* object = nullptr;
  void resolveObject(const std::string&, std::function<void(SceneObject*)>) override {}
  SceneObject& self() override { return *object; }
};

// Folds the outcomes into one string that a test can compare: the error's text, "found" with the
// sprite's short name, or "none" when the read succeeds and leaves no sprite.
std::string readSpriteField(SceneObject& o, const nlohmann::json& value) {
  auto& r = o.add<SpriteRenderer>();
  NoReferences ctx;
  ctx.object = &o;
  try {
    // Reading through the registered field, rather than assigning r.sprite, puts the scene file's
    // own conversion and its messages under test.
    types().find("SpriteRenderer")->field("sprite")->read(r, value, ctx);
  } catch (const FieldError& e) {
    return e.what();
  }
  return r.sprite ? "found " + r.sprite->name : "none";
}

}  // namespace

TEST_F(DataFolder, SpritesByPathFromTheIndex) {
  writeSheetAndIndex();
  test::TestEngine t;
  const Sprite* next = findSprite("ui/next");
  const Sprite* wall = findSprite("LaptopProcess/Scene6/wallpprs/2");
  // ASSERT rather than EXPECT, because the lines below dereference both pointers.
  ASSERT_NE(next, nullptr);
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(next->name, "next");
  EXPECT_EQ(wall->name, "2");
  EXPECT_EQ(wall->path, "LaptopProcess/Scene6/wallpprs/2");
  EXPECT_EQ(next->size(), (Vec2{1, 0.5f}));                        // 2 x 1 pixels at 2 per unit
  EXPECT_EQ(wall->size(), (Vec2{1, 0.5f}));                        // 4 x 2 pixels at its own 4 per unit
  // Its 3 x 2 pixels at 2 per unit would have given 1.5 x 1.
  EXPECT_EQ(findSprite("ui/drawn")->size(), (Vec2{1.56f, 1.2f}));  // its own size, whatever its pixels
  EXPECT_EQ(next->pivot, (Vec2{0, 1}));
  EXPECT_EQ(wall->pivot, (Vec2{0.5f, 0.5f}));
  EXPECT_EQ(next->texture, wall->texture);      // one sheet, decoded once
  EXPECT_TRUE(next->texture->premultiplied());  // as the asset build writes sheets

  // The file's top row is the texture's top row: rectangles count from the bottom.
  EXPECT_EQ(next->y, 2);
  // The bottom-based y is sheet height - y - h: 3 - 0 - 1 = 2 for "ui/next" and 3 - 1 - 2 = 0 for
  // this one.
  EXPECT_EQ(wall->y, 0);
  const Texture& sheet = *next->texture;
  EXPECT_EQ(sheet.pixel(next->x, next->y)[0], 1);  // column 1
  EXPECT_EQ(sheet.pixel(next->x, next->y)[1], 0);  // the file's row 0
  EXPECT_EQ(sheet.pixel(wall->x, wall->y)[1], 2);  // the file's last row is the bottom one
  // Paths match exactly: case counts, and the last part alone finds nothing.
  EXPECT_EQ(findSprite("ui/Next"), nullptr);
  EXPECT_EQ(findSprite("next"), nullptr);
}

TEST_F(DataFolder, SheetsGoWithTheScenesThatUsedThemAndSharedOnesStay) {
  for (const char* sheet : {"shared.png", "one.png", "two.png", "first.png"})
    writePng(std::string("sprites/") + sheet, 4, 4);
  // one.png and two.png are stages' sheets; the second stage borrows from the first's.
  writeIndex(R"({"sheets": ["shared.png", "one.png", "two.png", "first.png"], "stageSheets": [1, 2],
    "sprites": {
    "ui/button": {"sheet": 0, "x": 0, "y": 0, "w": 2, "h": 2},
    "Stage1/dust": {"sheet": 1, "x": 0, "y": 0, "w": 2, "h": 2},
    "Stage2/screw": {"sheet": 2, "x": 0, "y": 0, "w": 2, "h": 2},
    "menu/logo": {"sheet": 3, "x": 0, "y": 0, "w": 2, "h": 2}}})");
  test::TestEngine t;
  // Each scene finds its sprites while it loads, as its scene file's fields do.
  std::map<std::string, std::vector<std::string>> uses = {
      {"Menu", {"ui/button", "menu/logo"}},
      {"Stage1", {"ui/button", "Stage1/dust"}},
      {"Stage2", {"ui/button", "Stage2/screw", "Stage1/dust"}},
      {"Loading", {}}};
  // The factory looks sprites up while the scene is being made, which is what ties their sheets to
  // that scene. A name not in the map makes at() throw.
  t.engine.setSceneFactory([&](std::string_view name) {
    for (auto& path : uses.at(std::string(name))) findSprite(path);
    return std::make_unique<Scene>(std::string(name));
  });
  // Loads a scene, runs two frames so that the change has taken place, and returns the sheets then
  // decoded. The lists below are in the index's order, not the order of decoding.
  auto play = [&](const char* scene) {
    t.engine.loadScene(scene);
    t.frames(2);
    return resources().decodedSheets();
  };
  using Sheets = std::vector<std::string>;
  // The first scene's sheets stay, like what the objects kept across loads found.
  EXPECT_EQ(play("Menu"), (Sheets{"shared.png", "first.png"}));
  EXPECT_EQ(play("Stage1"), (Sheets{"shared.png", "one.png", "first.png"}));
  // This pointer is used across the scene changes below: the Sprite stays where it is while its
  // texture goes and comes back.
  const Sprite* dust = findSprite("Stage1/dust");
  EXPECT_EQ(play("Loading"), (Sheets{"shared.png", "first.png"}));
  EXPECT_EQ(dust->texture, nullptr) << "a freed sheet's sprites hold no texture";
  // one.png is here because Stage2 also finds "Stage1/dust".
  EXPECT_EQ(play("Stage2"), (Sheets{"shared.png", "one.png", "two.png", "first.png"}));
  EXPECT_NE(dust->texture, nullptr) << "decoded again when found again";
  EXPECT_EQ(play("Stage2"), (Sheets{"shared.png", "one.png", "two.png", "first.png"}))
      << "played again: kept";
  EXPECT_EQ(play("Loading"), (Sheets{"shared.png", "first.png"}))
      << "a stage's sheets go, however many used them";
  EXPECT_EQ(play("Stage1"), (Sheets{"shared.png", "one.png", "first.png"}));
}

TEST_F(DataFolder, SceneFilesNameSpritesByPath) {
  writeSheetAndIndex();
  test::TestEngine t;
  auto& o = t.scene().create("Btn");
  EXPECT_EQ(readSpriteField(o, "ui/next"), "found next");
  // Null is a valid value meaning no sprite, so nothing is thrown.
  EXPECT_EQ(readSpriteField(o, nullptr), "none");
  EXPECT_EQ(readSpriteField(o, "ui/nxet"), "unknown sprite \"ui/nxet\" (did you mean \"ui/next\"?)");
  // No path in the index is close to this one, so the message offers no suggestion.
  EXPECT_EQ(readSpriteField(o, "sounds/click"), "unknown sprite \"sounds/click\"");
  EXPECT_EQ(readSpriteField(o, 3), "expected a sprite path (\"folder/name\") or null");
  // Writes the full path, not the short name "next", so that reading it back finds the same
  // sprite.
  EXPECT_EQ(FieldCodec<const Sprite*>::write(findSprite("ui/next")), "ui/next");
}

// SetUp makes the sprites folder but no index is written, so the file itself is what is missing.
TEST_F(DataFolder, WithoutAnIndexTheMessageSaysWhereItLooked) {
  test::TestEngine t;
  auto& o = t.scene().create("Btn");
  std::string expected = "unknown sprite \"ui/next\" (no sprite index at " +
                         (folder_ / "sprites" / "sprites.json").string() + ")";
  EXPECT_EQ(readSpriteField(o, "ui/next"), expected);
}

TEST_F(DataFolder, BadEntriesAreNamedAndSkipped) {
  writePng("sprites/sheet0.png", 4, 3);
  writeIndex(R"({"sheets": ["sheet0.png", "gone.png"], "sprites": {
    "ok": {"sheet": 0, "x": 0, "y": 0, "w": 2, "h": 2},
    "no/sheet": {"sheet": 5, "x": 0, "y": 0, "w": 1, "h": 1},
    "no/width": {"sheet": 0, "x": 0, "y": 0, "h": 1},
    "too/wide": {"sheet": 0, "x": 2, "y": 0, "w": 9, "h": 1},
    "bad/size": {"sheet": 0, "x": 0, "y": 0, "w": 1, "h": 1, "size": [1, 0]},
    "far/right": {"sheet": 0, "x": 2147483600, "y": 0, "w": 100, "h": 1},
    "far/down": {"sheet": 0, "x": 0, "y": 2147483647, "w": 1, "h": 1},
    "past/int": {"sheet": 0, "x": 0, "y": 0, "w": 4294967297, "h": 1},
    "lost/sheet": {"sheet": 1, "x": 0, "y": 0, "w": 1, "h": 1}}})");
  test::TestEngine t;
  ::testing::internal::CaptureStderr();
  const Sprite* ok = findSprite("ok");
  const Sprite* wide = findSprite("too/wide");
  const Sprite* lost = findSprite("lost/sheet");
  EXPECT_EQ(findSprite("no/sheet"), nullptr);
  EXPECT_EQ(findSprite("no/width"), nullptr);
  EXPECT_EQ(findSprite("bad/size"), nullptr);
  for (const char* far : {"far/right", "far/down", "past/int"}) EXPECT_EQ(findSprite(far), nullptr) << far;
  std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->pixelsPerUnit, 200);  // the default scale
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(wide->width, 2);  // cut to the sheet
  ASSERT_NE(lost, nullptr);
  EXPECT_EQ(lost->texture, nullptr);
  EXPECT_NE(said.find("sprite \"no/sheet\": sheet 5 is not in \"sheets\""), std::string::npos) << said;
  EXPECT_NE(said.find("sprite \"no/width\": missing \"w\""), std::string::npos) << said;
  EXPECT_NE(said.find("sprite \"bad/size\": \"size\" should be [width, height]"), std::string::npos) << said;
  EXPECT_NE(said.find("sprite \"too/wide\" reaches outside"), std::string::npos) << said;
  EXPECT_NE(said.find("sprite \"far/right\": the rectangle reaches past 16384 pixels"), std::string::npos)
      << said;
  EXPECT_NE(said.find("sprite \"far/down\": the rectangle reaches past"), std::string::npos) << said;
  EXPECT_NE(said.find("sprite \"past/int\": \"w\" should be an integer"), std::string::npos) << said;
  EXPECT_NE(
      said.find("cannot read sprite sheet " + (folder_ / "sprites" / "gone.png").string() + ": no such file"),
      std::string::npos)
      << said;
}

TEST_F(DataFolder, ABrokenIndexIsNamedWithWhereAndEveryLookupMisses) {
  // The value of "ok" is missing. The brace found in its place is the 21st character of the second
  // line, hence the 2:21 expected below.
  writeIndex("{\"sheets\": [],\n  \"sprites\": {\"ok\": }}");
  test::TestEngine t;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(findSprite("ok"), nullptr);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find((folder_ / "sprites" / "sprites.json").string() + ":2:21: syntax error"),
            std::string::npos)
      << said;
}

TEST_F(DataFolder, ImagesLoadOnceAndReadFromTheBottom) {
  // SetUp makes only the sprites folder, and writing a PNG does not create one.
  fs::create_directories(folder_ / "textures");
  writePng("textures/board.png", 3, 2);
  test::TestEngine t;
  auto board = loadImage("textures/board.png");
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->width(), 3);
  EXPECT_EQ(board->height(), 2);
  // Column 2 of the bottom row, which is row 1 of the 2 in the file: red 2, green 1.
  EXPECT_EQ(board->pixel(2, 0)[0], 2);
  EXPECT_EQ(board->pixel(2, 0)[1], 1);  // the file's bottom row
  EXPECT_EQ(board->pixel(0, 1)[1], 0);
  // Compares pointers, not pixels: the second call has to return the very same image.
  EXPECT_EQ(loadImage("textures/board.png"), board);
  EXPECT_FALSE(board->premultiplied());  // a plain PNG is straight
  EXPECT_EQ(dataPath("textures/board.png"), (folder_ / "textures" / "board.png").string());

  ::testing::internal::CaptureStderr();
  // A missing image gives null and a message on stderr, not an exception.
  EXPECT_EQ(loadImage("textures/none.png"), nullptr);
  std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("none.png: no such file"), std::string::npos) << said;
}

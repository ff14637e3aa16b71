// Sizes that scene files give are kept in ranges that fit in memory and time.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/data/scene_loader.h"
#include "platform/render/sprite.h"
#include "tests/support/test_engine.h"

using namespace gc;
namespace fs = std::filesystem;

namespace {

// A scene of one object "A" with these components.
std::string oneObject(const std::string& components) {
  // The text goes between the brackets as it stands, so it may hold several components separated
  // by commas.
  return R"({"objects": [{"name": "A", "components": [)" + components + "]}]}";
}

// Left without its closing brace so that a case can append more fields and then close it. The
// PaintMask case closes it at once and puts a second component behind it.
const std::string kSprite = R"({"type": "SpriteRenderer", "sprite": "laptop/dust_brush")";

}  // namespace

TEST(SceneLimits, HugeSizesAreRefusedAtLoad) {
  struct Case {
    std::string components;
    const char* message;  // in the error
  } cases[] = {
      {R"({"type": "ParticleSystem", "maxParticles": 2000000000})", "must be at most 10000"},
      {R"({"type": "ParticleSystem", "rate": 1e30})", "must be at most 10000"},
      {R"({"type": "ParticleSystem", "burst": 100000})", "must be at most 10000"},
      {kSprite + R"(, "drawMode": "tiled", "size": [100000, 1]})", "0 to 1000 units a side"},
      {kSprite + R"(, "drawMode": "tiled", "size": [1e30, 1e30]})", "0 to 1000 units a side"},
      {kSprite + R"(, "drawMode": "tiled", "size": [1000, 1000]})", "tiles of the sprite; at most 4096"},
      {kSprite + R"(}, {"type": "PaintMask", "undoEnabled": true, "maxUndoBuffers": 1000000000})",
       "maxUndoBuffers: at most 30"},
  };
  test::TestEngine t;
  // The process id keeps runs that share a temporary folder apart. The test's own folder is one
  // level above "scenes", which is why the clean-up at the end removes the parent.
  fs::path dir = fs::path(testing::TempDir()) / ("gc_limits_" + std::to_string(getpid())) / "scenes";
  fs::create_directories(dir);
  // The 1000 by 1000 case stays within the range allowed for a side, so there it is the number of
  // tiles that gets it refused.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.components);
    std::ofstream(dir / "Case.json") << oneObject(c.components);
    try {
      SceneLibrary(dir.string()).load("Case");
      ADD_FAILURE() << "loaded without an error";
    } catch (const SceneDataError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  fs::remove_all(dir.parent_path());
}

TEST(SceneLimits, ATiledSpriteGrownAtRunTimeDrawsABoundedNumberOfTiles) {
  test::TestEngine t;
  SceneObject& o = t.scene().create("Floor");
  auto& r = o.add<SpriteRenderer>();
  Sprite sprite;
  sprite.width = sprite.height = 10;
  sprite.pixelsPerUnit = 100;  // 0.1 units a side
  r.sprite = &sprite;
  r.drawMode = DrawMode::Tiled;
  // The last side is close to the largest float, about 3.4e38, so doubling or squaring it
  // overflows to infinity.
  for (float side : {1.0f, 1e5f, 1e30f, 3e38f}) {
    SCOPED_TRACE(side);
    r.size = {side, side};
    Vec2 tile = r.tileSize();
    // Rounded up so that a part of a tile counts as a whole one. Side 1 with tiles of 0.1 gives 10
    // * 10 = 100.
    double tiles = std::ceil(side / tile.x) * std::ceil(side / tile.y);
    EXPECT_LE(tiles, kMaxTiles);
    // Twice a size of zero, infinity or NaN is not greater than the size itself, so this fails for
    // all three.
    EXPECT_GT(tile.x + tile.x, tile.x) << "a loop adding this tile would not advance";
  }
  r.size = {1, 1};
  EXPECT_FLOAT_EQ(r.tileSize().x, 0.1f);  // within the cap a tile is the sprite's own size
}

// A fresh engine with every service, fixed seed and settings in memory, for each test.
//
//   TEST(Thing, Works) {
//     gc::test::TestEngine t;
//     auto& o = t.scene().create("Brush");
//     t.frames(3);
//   }
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/sprite.h"
#include "platform/setup.h"

namespace gc::test {

class TestEngine {
 public:
  explicit TestEngine(EngineOptions options = defaults());
  ~TestEngine();
  static EngineOptions defaults();

  Engine engine;
  // A scene named "Test", loaded and active.
  Scene& scene() { return *scene_; }
  // Runs n frames of dt seconds (1/60 by default).
  void frames(int n, float dt = 1.0f / 60);
  void seconds(double s, float dt = 1.0f / 60);

 private:
  Scene* scene_;
};

// A texture's bytes as a vector, to compare with expected pixels.
inline std::vector<uint8_t> pixelsOf(const Texture& t) {
  return {t.pixels().begin(), t.pixels().end()};
}

}  // namespace gc::test

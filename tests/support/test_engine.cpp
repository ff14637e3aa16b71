#include "tests/support/test_engine.h"

#include "app/game_types.h"
#include "platform/core/statics.h"

namespace gc::test {

EngineOptions TestEngine::defaults() {
  EngineOptions o;
  o.memoryPrefs = true;
  o.seed = 1234;
  return o;
}

TestEngine::TestEngine(EngineOptions options) {
  registerAllTypes();
  statics().resetAll();
  setupEngine(engine, options);
  scene_ = &engine.addScene(std::make_unique<Scene>("Test"));
}

TestEngine::~TestEngine() = default;

void TestEngine::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) engine.step(dt);
}

void TestEngine::seconds(double s, float dt) {
  // Rounds to whole frames: 0.7 s at 1/60 gives 42, even if the division lands just under.
  int n = int(s / dt + 0.5);
  frames(n, dt);
}

}  // namespace gc::test

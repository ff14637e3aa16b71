// Frame time, game time and the time scale. Game time runs at the time scale;
// unscaled time always runs at the real frame time.
#pragma once

#include <cstdint>

namespace gc {

struct Time {
  float deltaTime = 0;          // this frame, scaled
  float unscaledDeltaTime = 0;  // this frame, unscaled
  double time = 0;              // game time since start, scaled
  double unscaledTime = 0;
  float timeScale = 1;
  int64_t frameCount = 0;  // frames completed

  void advance(float dt) {
    unscaledDeltaTime = dt;
    deltaTime = dt * timeScale;
    time += deltaTime;
    unscaledTime += dt;
  }
};

}  // namespace gc

// Eases: Robert Penner's easing equations on normalised time.
//
//   float e = evaluateEase(Ease::OutQuad, 0.5f);              // 0.75
//   float k = evaluateEase(Ease::OutElastic, t, 1.0f, 0.3f);  // amplitude 1, period 0.3
//
// t runs from 0 to 1 and so does the result at both ends, though Back and Elastic
// overshoot on the way. The shape parameter is the overshoot for Back (the classic
// 1.70158 when you pass kDefaultOvershoot) and the amplitude for Elastic (below 1 it
// behaves as 1). The period is the Elastic period as a fraction of the duration; 0 picks
// the classic default, 0.3 (0.45 for InOutElastic). Tweens pass periods in seconds and
// divide them by their duration before calling this.
#pragma once

namespace gc {

enum class Ease {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
};

constexpr float kDefaultOvershoot = 1.70158f;
constexpr float kDefaultAmplitude = 1.0f;

// The shape parameter an ease uses when none is given.
inline float defaultEaseParam(Ease e) {
  return e == Ease::InBack || e == Ease::OutBack || e == Ease::InOutBack ? kDefaultOvershoot
                                                                         : kDefaultAmplitude;
}

float evaluateEase(Ease e, float t, float param, float period = 0);
inline float evaluateEase(Ease e, float t) {
  return evaluateEase(e, t, defaultEaseParam(e));
}

}  // namespace gc

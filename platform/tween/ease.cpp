/*
 * Turns normalised time into eased progress. evaluateEase picks a formula by enum value, works in
 * double and narrows the result to float; the short curves sit in the switch, while the elastic
 * ones and the two-part Back curve have helpers. Nothing is stored between calls, so the same
 * arguments give the same result.
 */
#include "platform/tween/ease.h"

#include <cmath>

namespace gc {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

// The phase shift of the classic elastic equations, for a change of 1.
double elasticShift(double& amplitude, double period) {
  // The amplitude comes in by reference because the caller must use the raised value too: below 1,
  // 1 / amplitude would exceed 1 and asin would give NaN. At exactly 1 both branches agree, as
  // asin(1) is a quarter turn.
  if (amplitude < 1) {
    amplitude = 1;
    return period / 4;
  }
  return period / kTwoPi * std::asin(1 / amplitude);
}

double inElastic(double t, double a, double p) {
  // The ends are returned outright since the curve alone misses them slightly: at t = 0 the power
  // is still 2^-10, not 0.
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (p <= 0) p = 0.3;
  double s = elasticShift(a, p);
  t -= 1;
  return -(a * std::pow(2, 10 * t) * std::sin((t - s) * kTwoPi / p));
}

double outElastic(double t, double a, double p) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (p <= 0) p = 0.3;
  double s = elasticShift(a, p);
  return a * std::pow(2, -10 * t) * std::sin((t - s) * kTwoPi / p) + 1;
}

double inOutElastic(double t, double a, double p) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  if (p <= 0) p = 0.3 * 1.5;
  double s = elasticShift(a, p);
  // Time becomes -1 to 1 and the halves meet at 0, where each gives 0.5.
  t = t * 2 - 1;
  if (t < 0) return -0.5 * (a * std::pow(2, 10 * t) * std::sin((t - s) * kTwoPi / p));
  return a * std::pow(2, -10 * t) * std::sin((t - s) * kTwoPi / p) * 0.5 + 1;
}

double inOutBack(double t, double s) {
  s *= 1.525;
  t *= 2;
  if (t < 1) return 0.5 * (t * t * ((s + 1) * t - s));
  t -= 2;
  return 0.5 * (t * t * ((s + 1) * t + s) + 2);
}

}  // namespace

float evaluateEase(Ease e, float tf, float param, float period) {
  double t = tf, k = param, p = period;
  switch (e) {
    case Ease::Linear:
      return tf;
    case Ease::InSine:
      return float(1 - std::cos(t * kPi / 2));
    case Ease::OutSine:
      return float(std::sin(t * kPi / 2));
    case Ease::InOutSine:
      return float(-0.5 * (std::cos(kPi * t) - 1));
    case Ease::InQuad:
      return float(t * t);
    case Ease::OutQuad:
      return float(-t * (t - 2));
    case Ease::InOutQuad:
      t *= 2;
      if (t < 1) return float(0.5 * t * t);
      t -= 1;
      return float(-0.5 * (t * (t - 2) - 1));
    case Ease::InCubic:
      return float(t * t * t);
    case Ease::OutCubic:
      t -= 1;
      return float(t * t * t + 1);
    case Ease::InOutCubic:
      t *= 2;
      if (t < 1) return float(0.5 * t * t * t);
      t -= 2;
      return float(0.5 * (t * t * t + 2));
    case Ease::InBack:
      return float(t * t * ((k + 1) * t - k));
    case Ease::OutBack:
      t -= 1;
      return float(t * t * ((k + 1) * t + k) + 1);
    case Ease::InOutBack:
      return float(inOutBack(t, k));
    case Ease::InElastic:
      return float(inElastic(t, k, p));
    case Ease::OutElastic:
      return float(outElastic(t, k, p));
    case Ease::InOutElastic:
      return float(inOutElastic(t, k, p));
  }
  // A value outside the enum falls back to linear.
  return tf;
}

}  // namespace gc

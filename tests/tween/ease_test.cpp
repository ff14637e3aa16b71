/*
 * Checks the easing curves as plain functions of progress, with no engine or tween running. A
 * table pairs each curve and its settings with five known values, and one loop compares them all
 * and then checks both ends of the curve.
 */
#include <gtest/gtest.h>

#include "platform/tween/ease.h"

using namespace gc;

// Reference values from Robert Penner's equations in their original (t, b, c, d) form,
// with b = 0, c = 1, d = 1, at t = 0.1, 0.25, 0.5, 0.75 and 0.9.
TEST(Ease, MatchesPennersEquationsAtSampledPoints) {
  // One row: param is the overshoot for the Back eases and the amplitude for the Elastic ones, and
  // period is a fraction of the whole run.
  struct Case {
    Ease ease;
    float param, period;
    float expected[5];
  };
  // Rows can be checked by hand. OutBack with overshoot 3 at 0.25 has 0.75 left to run: 0.5625 *
  // (4 * -0.75 + 3) + 1 = 1, the second value of its row.
  const Case cases[] = {
      {Ease::Linear, kDefaultAmplitude, 0, {0.100000f, 0.250000f, 0.500000f, 0.750000f, 0.900000f}},
      {Ease::InSine, kDefaultAmplitude, 0, {0.012312f, 0.076120f, 0.292893f, 0.617317f, 0.843566f}},
      {Ease::OutSine, kDefaultAmplitude, 0, {0.156434f, 0.382683f, 0.707107f, 0.923880f, 0.987688f}},
      {Ease::InOutSine, kDefaultAmplitude, 0, {0.024472f, 0.146447f, 0.500000f, 0.853553f, 0.975528f}},
      {Ease::InQuad, kDefaultAmplitude, 0, {0.010000f, 0.062500f, 0.250000f, 0.562500f, 0.810000f}},
      {Ease::OutQuad, kDefaultAmplitude, 0, {0.190000f, 0.437500f, 0.750000f, 0.937500f, 0.990000f}},
      {Ease::InOutQuad, kDefaultAmplitude, 0, {0.020000f, 0.125000f, 0.500000f, 0.875000f, 0.980000f}},
      {Ease::InCubic, kDefaultAmplitude, 0, {0.001000f, 0.015625f, 0.125000f, 0.421875f, 0.729000f}},
      {Ease::OutCubic, kDefaultAmplitude, 0, {0.271000f, 0.578125f, 0.875000f, 0.984375f, 0.999000f}},
      {Ease::InOutCubic, kDefaultAmplitude, 0, {0.004000f, 0.062500f, 0.500000f, 0.937500f, 0.996000f}},
      {Ease::InBack, kDefaultOvershoot, 0, {-0.014314f, -0.064137f, -0.087698f, 0.182590f, 0.591172f}},
      {Ease::OutBack, kDefaultOvershoot, 0, {0.408828f, 0.817410f, 1.087697f, 1.064137f, 1.014314f}},
      {Ease::InOutBack, kDefaultOvershoot, 0, {-0.037519f, -0.099682f, 0.500000f, 1.099682f, 1.037519f}},
      {Ease::OutBack, 3, 0, {0.514000f, 1.000000f, 1.250000f, 1.125000f, 1.026000f}},
      // Period 0: the classic default (0.3, or 0.45 for InOut).
      {Ease::InElastic, kDefaultAmplitude, 0, {0.001953f, -0.005524f, -0.015625f, 0.088388f, -0.250000f}},
      {Ease::OutElastic, kDefaultAmplitude, 0, {1.250000f, 0.911612f, 1.015625f, 1.005524f, 0.998047f}},
      {Ease::InOutElastic, kDefaultAmplitude, 0, {0.000339f, 0.011969f, 0.500000f, 0.988031f, 0.999661f}},
      // Amplitudes below 1 behave as 1; above 1 they shift the phase.
      {Ease::OutElastic, 0.5f, 0.5f, {0.845492f, 1.176777f, 0.968750f, 1.005524f, 0.999396f}},
      {Ease::InElastic, 0.25f, 0.25f, {-0.001580f, 0.005524f, 0.031250f, 0.176777f, -0.404508f}},
      {Ease::OutElastic, 2, 0.4f, {1.866025f, 0.908494f, 1.054127f, 0.989328f, 1.003383f}},
      {Ease::InOutElastic, 1.5f, 0.3f, {-0.002868f, -0.022941f, 0.500000f, 0.992684f, 0.999085f}},
  };
  // The order must match the columns of expected, since one index reads both.
  const float ts[5] = {0.1f, 0.25f, 0.5f, 0.75f, 0.9f};
  for (const Case& c : cases) {
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(evaluateEase(c.ease, ts[i], c.param, c.period), c.expected[i], 2e-6f)
          << "ease " << int(c.ease) << " param " << c.param << " at t = " << ts[i];
    // The ends are not among the samples. A curve that overshoots on the way must still start at 0
    // and finish at 1.
    EXPECT_NEAR(evaluateEase(c.ease, 0, c.param, c.period), 0, 1e-6f) << "ease " << int(c.ease);
    EXPECT_NEAR(evaluateEase(c.ease, 1, c.param, c.period), 1, 1e-6f) << "ease " << int(c.ease);
  }
  // With the parameter left out, InBack must fall back on the overshoot default. The comparison is
  // exact.
  EXPECT_EQ(evaluateEase(Ease::InBack, 0.5f), evaluateEase(Ease::InBack, 0.5f, kDefaultOvershoot));
}

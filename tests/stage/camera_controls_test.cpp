// The camera behaviours: panning within limits, pinching only with two fingers, and the
// pixel-perfect size.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "stage/camera_controls.h"
#include "tests/support/test_engine.h"

using namespace gc;

namespace {

struct Pinch {
  test::TestEngine t;
  PinchZoom* zoom;
  Pinch() {
    zoom = &t.scene().create("Main Camera").add<PinchZoom>();
    zoom->panLimitMin = {-2, -1};
    zoom->panLimitMax = {2, 1};
    zoom->minOrthoZoom = 3;
    zoom->maxOrthoZoom = 8;
    camera().position = {0, 0, -10};
    t.frames(1);
  }
  void finger(Vec2 p, std::vector<Vec2> extra = {}) {
    input().feedPointer(p, true, true);
    input().feedExtraTouches(std::move(extra));
    t.frames(1);
  }
};

}  // namespace

TEST(PinchZoom, OneFingerPansAgainstItsMovementAndStopsAtTheLimit) {
  Pinch p;
  p.finger({500, 500});
  p.finger({440, 500});  // 60 pixels left: the camera goes right by 60 / 60 = 1
  EXPECT_NEAR(camera().position.x, 1, 1e-4f);
  EXPECT_EQ(camera().position.z, -10);
  for (int i = 0; i < 5; ++i) p.finger({440.0f - 60 * float(i + 1), 500 - 30 * float(i + 1)});
  EXPECT_FLOAT_EQ(camera().position.x, 2);     // held at the limit on x ...
  EXPECT_NEAR(camera().position.y, 1, 1e-4f);  // ... and on y, which got there too
}

TEST(PinchZoom, TwoFingersZoomOnlyWithMultiTouchOn) {
  Pinch p;
  input().multiTouchEnabled = false;  // what every stage does
  p.finger({900, 500}, {{1000, 500}});
  p.finger({900, 500}, {{1010, 500}});
  EXPECT_EQ(camera().size, 5);
  input().multiTouchEnabled = true;
  p.finger({900, 500}, {{1010, 500}});
  EXPECT_EQ(camera().size, 5);
  p.finger({900, 500}, {{1014, 500}});  // apart by 4 pixels: the view closes in by 2
  EXPECT_NEAR(camera().size, 3, 1e-4f);
  p.finger({900, 500}, {{1000, 500}});  // together by 14: out by 7, held at 8
  EXPECT_FLOAT_EQ(camera().size, 8);
}

TEST(UPixelPerfectCamera, OneUnitCoversPixelsToUnitsPixels) {
  test::TestEngine t;  // 1920 x 1080
  t.scene().create("Main Camera").add<UPixelPerfectCamera>();
  EXPECT_FLOAT_EQ(camera().size, 5.4f);
}

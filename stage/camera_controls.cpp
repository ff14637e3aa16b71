/*
 * Moves and zooms the main camera by touch, and sizes an orthographic camera to the screen.
 * PinchZoom takes the camera once at creation and then works from the touches of each frame alone,
 * keeping no gesture state of its own.
 */
#include "stage/camera_controls.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace gc {

void PinchZoom::onCreate() {
  cam = &camera();
}

void PinchZoom::onUpdate() {
  Input& in = input();
  if (panEnabled && in.touchCount() == 1) {
    Vec2 d = in.touch(0).deltaPosition;
    // Subtracting makes the view follow the finger: 100 pixels to the right in a 0.02 s frame move
    // the camera 2 units left. Each lower limit must not exceed its upper one, or std::clamp is
    // undefined.
    Vec3 p = cam->position - Vec3{d.x, d.y, 0} * Engine::current().time.deltaTime;
    p.x = std::clamp(p.x, panLimitMin.x, panLimitMax.x);
    p.y = std::clamp(p.y, panLimitMin.y, panLimitMax.y);
    cam->position = p;
  } else if (zoomEnabled && in.touchCount() == 2) {
    const Touch& a = in.touch(0);
    const Touch& b = in.touch(1);
    // Last frame's distance is rebuilt from the deltas. Fingers 200 pixels apart and now 180 give
    // a shrink of 20, which at speed 0.5 adds 10.
    float before = ((a.position - a.deltaPosition) - (b.position - b.deltaPosition)).length();
    float now = (a.position - b.position).length();
    float shrink = before - now;
    if (cam->orthographic)
      cam->size = std::clamp(cam->size + shrink * orthoZoomSpeed, minOrthoZoom, maxOrthoZoom);
    else
      cam->fieldOfView =
          std::clamp(cam->fieldOfView + shrink * perspectiveZoomSpeed, minPerpectiveZoom, maxPerpectiveZoom);
  }
}

void UPixelPerfectCamera::onCreate() {
  camera().size = float(camera().screenHeight()) / pixelsToUnits * 0.5f;
}

void registerCameraControlTypes(TypeRegistry& registry) {
  registry.add<PinchZoom>("PinchZoom")
      .field("perspectiveZoomSpeed", &PinchZoom::perspectiveZoomSpeed)
      .field("orthoZoomSpeed", &PinchZoom::orthoZoomSpeed)
      .field("minOrthoZoom", &PinchZoom::minOrthoZoom)
      .field("maxOrthoZoom", &PinchZoom::maxOrthoZoom)
      .field("minPerpectiveZoom", &PinchZoom::minPerpectiveZoom)
      .field("maxPerpectiveZoom", &PinchZoom::maxPerpectiveZoom)
      .field("panEnabled", &PinchZoom::panEnabled)
      .field("zoomEnabled", &PinchZoom::zoomEnabled)
      .field("panLimitMin", &PinchZoom::panLimitMin)
      .field("panLimitMax", &PinchZoom::panLimitMax);
  registry.add<UPixelPerfectCamera>("UPixelPerfectCamera")
      .field("pixelsToUnits", &UPixelPerfectCamera::pixelsToUnits);
}

}  // namespace gc

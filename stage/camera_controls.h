// Camera behaviours that a scene file may put on any object; no code calls them.
//
// PinchZoom, every frame: one finger down pans the main camera against the finger's
// movement (pixels times the frame time), within panLimitMin..panLimitMax; two fingers
// zoom it, the orthographic size (or, for a perspective camera, the field of view)
// growing by the pinch's shrink in pixels times the zoom speed, within its bounds.
// With multi-touch off (every stage turns it off) only one finger is ever reported, so
// only panning happens.
//
// UPixelPerfectCamera, when created: the orthographic size becomes screen height /
// pixelsToUnits / 2, so one world unit covers pixelsToUnits screen pixels.
#pragma once

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/types.h"

namespace gc {

class Camera;

class PinchZoom : public Behaviour {
 public:
  float perspectiveZoomSpeed = 0.5f;
  float orthoZoomSpeed = 0.5f;
  float minOrthoZoom = 10, maxOrthoZoom = 100;
  float minPerpectiveZoom = 10, maxPerpectiveZoom = 100;
  bool panEnabled = true, zoomEnabled = true;
  Vec2 panLimitMin, panLimitMax;
  Camera* cam = nullptr;

  void onCreate() override;
  void onUpdate() override;
};

class UPixelPerfectCamera : public Behaviour {
 public:
  float pixelsToUnits = 100;

  void onCreate() override;
};

void registerCameraControlTypes(TypeRegistry& registry);

}  // namespace gc

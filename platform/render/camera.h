// The main camera: what part of the world the screen shows.
//
// Orthographic by default: `size` is half the visible height in world units (5, so the
// view is 10 units high); the width follows the screen's aspect, so wider screens see
// more of the world and never a letterbox. Perspective (fieldOfView degrees, vertical)
// looks down -z from `position`. Screen points are in pixels with the origin at the
// bottom left; the z of a screen point is the distance in front of the camera.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace gc {

class Camera : public Service {
 public:
  bool orthographic = true;
  float size = 5;            // orthographic half height
  float fieldOfView = 60;    // perspective, vertical, degrees
  Vec3 position{0, 0, -10};  // looks along +z at the world like a 2D camera
  float nearClip = 0.3f, farClip = 1000;

  void setScreenSize(int w, int h) {
    width_ = w > 0 ? w : 1;
    height_ = h > 0 ? h : 1;
  }
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  float aspect() const { return float(width_) / float(height_); }
  // Half extents of the orthographic view in world units.
  float halfHeight() const { return size; }
  float halfWidth() const { return size * aspect(); }

  Vec3 screenToWorld(Vec3 screen) const;
  Vec3 worldToScreen(Vec3 world) const;
  // The ray through a screen point: origin and unit direction.
  void screenRay(Vec2 screen, Vec3& origin, Vec3& direction) const;
  // Where that ray meets the world plane z = 0: the world point a finger at that screen
  // point is on. The one conversion for the pointer (input, drags, scenarios).
  Vec2 worldPointAt(Vec2 screen) const;

  void dump(nlohmann::json& root) const override;

 private:
  int width_ = 1920, height_ = 1080;
};

inline Camera& camera() {
  return Engine::current().service<Camera>();
}

}  // namespace gc

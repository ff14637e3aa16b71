#include "platform/render/camera.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace gc {

Vec3 Camera::screenToWorld(Vec3 s) const {
  // On a 1920 by 1080 screen with size 5, pixel x 1440 gives nx 0.5, which is about 4.44 units
  // right of the camera.
  float nx = s.x / width_ * 2 - 1, ny = s.y / height_ * 2 - 1;
  if (orthographic) return {position.x + nx * halfWidth(), position.y + ny * halfHeight(), position.z + s.z};
  float t = std::tan(fieldOfView * kDegToRad * 0.5f);
  float d = s.z;
  return {position.x + nx * t * aspect() * d, position.y + ny * t * d, position.z + d};
}

Vec3 Camera::worldToScreen(Vec3 w) const {
  float d = w.z - position.z;
  float nx, ny;
  if (orthographic) {
    nx = (w.x - position.x) / halfWidth();
    ny = (w.y - position.y) / halfHeight();
  } else {
    float t = std::tan(fieldOfView * kDegToRad * 0.5f);
    // Keeps the division finite for a point level with the camera; the returned depth is still 0.
    float dd = d != 0 ? d : 1e-6f;
    nx = (w.x - position.x) / (t * aspect() * dd);
    ny = (w.y - position.y) / (t * dd);
  }
  return {(nx + 1) * 0.5f * width_, (ny + 1) * 0.5f * height_, d};
}

void Camera::screenRay(Vec2 s, Vec3& origin, Vec3& direction) const {
  if (orthographic) {
    origin = screenToWorld({s.x, s.y, 0});
    direction = {0, 0, 1};
    return;
  }
  origin = position;
  Vec3 p = screenToWorld({s.x, s.y, 1});
  Vec3 d = p - origin;
  direction = d * (1.0f / d.length());
}

Vec2 Camera::worldPointAt(Vec2 screen) const {
  Vec3 origin, direction;
  screenRay(screen, origin, direction);
  if (direction.z == 0) return origin.xy();
  return (origin + direction * (-origin.z / direction.z)).xy();
}

void Camera::dump(nlohmann::json& root) const {
  root["camera"] = {{"orthographic", orthographic},
                    {"size", size},
                    {"fieldOfView", fieldOfView},
                    {"position", {position.x, position.y, position.z}},
                    {"screen", {width_, height_}}};
}

}  // namespace gc

// Colliders: the shapes that pointer hits, trigger contacts and the canvas ray test.
//
//   auto& box = tool.add<BoxCollider2D>();     // size and offset in the object's local units
//   box.size = {1.2f, 2.4f};
//   auto& drop = water.add<CircleCollider2D>();
//   drop.radius = 0.3f;                          // may change at any time
//   drop.isTrigger = true;                       // contacts need at least one trigger
//   auto& quad = canvas.add<QuadCollider3D>();   // a textured quad, for raycastQuad (physics.h)
//   quad.size = {4, 3};
//
// 2D colliders follow their object's world transform: position, z rotation and scale
// (a circle's radius grows with the larger of the x and y scales). An object may carry
// several. A collider takes part in hits and contacts while it is enabled on an active
// object and not removed; the physics service keeps the list of those.
//
// Left out: rigid bodies, forces and collision responses; a box under a parent that is
// both turned and unevenly scaled is skewed, and its contact with a circle is then
// tested as if it were a rectangle.
#pragma once

#include <cstdint>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace gc {

// A 2D collider's shape in world space, as computed for the current transform.
struct WorldShape {
  enum class Kind { Box, Circle } kind = Kind::Box;
  Vec2 center;
  Vec2 u, v;         // box: half edges along the object's x and y
  float radius = 0;  // circle
  Vec2 min, max;     // bounding rectangle
};

bool contains(const WorldShape& s, Vec2 point);
bool overlaps(const WorldShape& a, const WorldShape& b);

// Every collider kind; the first live one on an object writes the object's "colliders"
// list in the dump, so the list appears once, with all of them.
class Collider : public Component {
 public:
  void dumpPart(nlohmann::json& entry) const override;

 protected:
  virtual void describe(nlohmann::json& item) const = 0;
};

class Collider2D : public Collider {
 public:
  Vec2 offset;  // centre in the object's local units
  bool isTrigger = false;

  virtual WorldShape worldShape() const = 0;
  bool containsPoint(Vec2 worldPoint) const { return contains(worldShape(), worldPoint); }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class Physics;
  uint32_t id_ = 0;  // given anew each time it is enabled, so contacts start over
  int slot_ = -1;    // place in the physics service's list, -1 when not listed
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 size{1, 1};
  WorldShape worldShape() const override;

 protected:
  void describe(nlohmann::json& item) const override;
};

class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  WorldShape worldShape() const override;

 protected:
  void describe(nlohmann::json& item) const override;
};

// A rectangle of `size` centred in the object's local x/y plane, under the object's full
// 3D transform. Only the canvas ray tests it.
class QuadCollider3D : public Collider {
 public:
  Vec2 size{1, 1};

  // Intersects a ray (unit direction). On a hit gives the distance along the ray and the
  // texture coordinate, 0..1 on each axis from the quad's bottom left.
  bool raycast(Vec3 origin, Vec3 direction, float& distance, Vec2& uv) const;

  void onEnable() override;
  void onDisable() override;

 protected:
  void describe(nlohmann::json& item) const override;

 private:
  friend class Physics;
  int slot_ = -1;
};

}  // namespace gc

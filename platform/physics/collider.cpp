/*
 * Places box, circle and quad colliders in world space and tests them against points, rays and
 * each other. The enable and disable hooks enter a collider in the physics service's lists and
 * take it out again. Shapes are worked out from the object's current matrix on each call and not
 * kept, so a moved object needs no notice to this code. Touching exactly at an edge counts as a
 * hit in the point, overlap and ray tests.
 */
#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace gc {

namespace {

float dot2(Vec2 a, Vec2 b) {
  return a.x * b.x + a.y * b.y;
}
Vec2 perp(Vec2 a) {
  return {-a.y, a.x};
}

// The x/y part of the matrix applied to a local direction.
Vec2 linear(const Mat4& m, float x, float y) {
  return {m.m[0] * x + m.m[4] * y, m.m[1] * x + m.m[5] * y};
}

// Null when the object has no scene or the scene no engine; the enable and disable hooks then do
// nothing.
Physics* physicsOf(const Component& c) {
  Scene* s = c.object().scene();
  return s && s->engine() ? s->engine()->findService<Physics>() : nullptr;
}

bool boxContains(const WorldShape& b, Vec2 p) {
  // Solve p - center = s * u + t * v; inside when |s| and |t| are at most 1.
  Vec2 d = p - b.center;
  // Cramer's rule, which also holds for skewed boxes. With u = (2, 0), v = (0, 1) and d = (1,
  // 0.5), det is 2 and s and t are both 0.5: inside.
  float det = b.u.x * b.v.y - b.u.y * b.v.x;
  // Zero width or height leaves no area: such a box contains no point, and the divisions below
  // need a nonzero det.
  if (det == 0) return false;
  float s = (d.x * b.v.y - d.y * b.v.x) / det;
  float t = (b.u.x * d.y - b.u.y * d.x) / det;
  return std::fabs(s) <= 1 && std::fabs(t) <= 1;
}

bool boxesOverlap(const WorldShape& a, const WorldShape& b) {
  // Separating axes: the normals of both boxes' edges.
  Vec2 d = b.center - a.center;
  // The axes need not be unit length, since both sides of the comparison scale with the axis. A
  // zero half edge gives a zero axis, which compares 0 with 0 and separates nothing.
  for (Vec2 axis : {perp(a.u), perp(a.v), perp(b.u), perp(b.v)}) {
    float ra = std::fabs(dot2(a.u, axis)) + std::fabs(dot2(a.v, axis));
    float rb = std::fabs(dot2(b.u, axis)) + std::fabs(dot2(b.v, axis));
    if (std::fabs(dot2(d, axis)) > ra + rb) return false;
  }
  return true;
}

bool boxCircleOverlap(const WorldShape& box, const WorldShape& circle) {
  // The box point closest to the circle's centre, along the box's own axes.
  Vec2 d = circle.center - box.center, closest = box.center;
  for (Vec2 half : {box.u, box.v}) {
    float len = half.length();
    // A flat side adds no reach, and its length cannot be divided by.
    if (len == 0) continue;
    Vec2 axis = half * (1 / len);
    // Clamping keeps the point on the box: with a half edge of length 2 and the circle's centre 5
    // along it, the closest point lies at 2.
    closest = closest + axis * std::clamp(dot2(d, axis), -len, len);
  }
  Vec2 gap = circle.center - closest;
  return dot2(gap, gap) <= circle.radius * circle.radius;
}

}  // namespace

bool contains(const WorldShape& s, Vec2 p) {
  if (s.kind == WorldShape::Kind::Box) return boxContains(s, p);
  Vec2 d = p - s.center;
  return dot2(d, d) <= s.radius * s.radius;
}

bool overlaps(const WorldShape& a, const WorldShape& b) {
  using K = WorldShape::Kind;
  if (a.kind == K::Box && b.kind == K::Box) return boxesOverlap(a, b);
  if (a.kind == K::Box) return boxCircleOverlap(a, b);
  if (b.kind == K::Box) return boxCircleOverlap(b, a);
  Vec2 d = b.center - a.center;
  float r = a.radius + b.radius;
  return dot2(d, d) <= r * r;
}

// ---- dump ----

void Collider::dumpPart(nlohmann::json& entry) const {
  if (object().get<Collider>() != this) return;
  nlohmann::json list = nlohmann::json::array();
  for (Collider* c : object().getAll<Collider>()) {
    nlohmann::json item;
    c->describe(item);
    list.push_back(std::move(item));
  }
  entry["colliders"] = std::move(list);
}

void BoxCollider2D::describe(nlohmann::json& item) const {
  item = {{"type", "BoxCollider2D"}, {"size", {size.x, size.y}}, {"isTrigger", isTrigger}};
}

void CircleCollider2D::describe(nlohmann::json& item) const {
  item = {{"type", "CircleCollider2D"}, {"radius", radius}, {"isTrigger", isTrigger}};
}

void QuadCollider3D::describe(nlohmann::json& item) const {
  item = {{"type", "QuadCollider3D"}, {"size", {size.x, size.y}}};
}

// ---- 2D shapes ----

void Collider2D::onEnable() {
  if (Physics* p = physicsOf(*this)) p->add(*this);
}

void Collider2D::onDisable() {
  if (Physics* p = physicsOf(*this)) p->remove(*this);
}

WorldShape BoxCollider2D::worldShape() const {
  const Mat4& m = object().localToWorld();
  WorldShape s;
  s.kind = WorldShape::Kind::Box;
  s.center = m.transformPoint({offset.x, offset.y, 0}).xy();
  // Half edges are directions, so they take no translation; the position and offset are already in
  // the centre.
  s.u = linear(m, size.x * 0.5f, 0);
  s.v = linear(m, 0, size.y * 0.5f);
  // Bounding rectangle of the turned box: a unit square at 45 degrees has half edges (0.35, 0.35)
  // and (-0.35, 0.35), so it reaches about 0.71 each way. The contact sweep relies on these bounds
  // enclosing the shape.
  Vec2 ext{std::fabs(s.u.x) + std::fabs(s.v.x), std::fabs(s.u.y) + std::fabs(s.v.y)};
  s.min = s.center - ext;
  s.max = s.center + ext;
  return s;
}

WorldShape CircleCollider2D::worldShape() const {
  const Mat4& m = object().localToWorld();
  WorldShape s;
  s.kind = WorldShape::Kind::Circle;
  s.center = m.transformPoint({offset.x, offset.y, 0}).xy();
  // The lengths of the mapped unit axes are the scales, whatever the rotation: radius 0.5 under
  // scales 2 and 3 gives 1.5.
  s.radius = radius * std::max(linear(m, 1, 0).length(), linear(m, 0, 1).length());
  s.min = s.center - Vec2{s.radius, s.radius};
  s.max = s.center + Vec2{s.radius, s.radius};
  return s;
}

// ---- the canvas quad ----

void QuadCollider3D::onEnable() {
  if (Physics* p = physicsOf(*this)) p->add(*this);
}

void QuadCollider3D::onDisable() {
  if (Physics* p = physicsOf(*this)) p->remove(*this);
}

bool QuadCollider3D::raycast(Vec3 origin, Vec3 direction, float& distance, Vec2& uv) const {
  // Works in world space so that a flat (zero z scale) object still has a plane.
  const Mat4& m = object().localToWorld();
  Vec3 center = m.transformPoint({0, 0, 0});
  Vec3 ex{m.m[0], m.m[1], m.m[2]}, ey{m.m[4], m.m[5], m.m[6]};
  // Left unnormalized: its length appears in both parts of the quotient for t and cancels.
  Vec3 normal = cross(ex, ey);
  float facing = dot(direction, normal);
  // The ray runs along the plane, or a zero x or y scale leaves no normal.
  if (std::fabs(facing) < 1e-12f) return false;
  float t = dot(center - origin, normal) / facing;
  if (t < 0) return false;
  // The hit in the quad's local x/y: solve r = a * ex + b * ey.
  Vec3 r = origin + direction * t - center;
  // Dot products with both edges give two equations for a and b, even when the edges are not
  // perpendicular. For ex = (2, 0, 0), ey = (0, 1, 0) and r = (0.5, 0.25, 0), a and b are both
  // 0.25; with size 1 by 1 that makes uv (0.75, 0.75).
  float xx = dot(ex, ex), xy = dot(ex, ey), yy = dot(ey, ey);
  float det = xx * yy - xy * xy;
  if (det == 0 || size.x <= 0 || size.y <= 0) return false;
  float rx = dot(r, ex), ry = dot(r, ey);
  float a = (rx * yy - ry * xy) / det, b = (ry * xx - rx * xy) / det;
  float u = a / size.x + 0.5f, v = b / size.y + 0.5f;
  if (u < 0 || u > 1 || v < 0 || v > 1) return false;
  // Written only on a hit; a miss leaves the caller's values as they were.
  distance = t;
  uv = {u, v};
  return true;
}

}  // namespace gc

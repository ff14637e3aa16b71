/*
 * Does the rotation and transform arithmetic behind the scene objects. Euler angles become a
 * quaternion, trs combines it with a position and scale into a matrix, matrix products chain
 * parent and child, and inverse takes world points back to local ones. toEuler leads from a
 * quaternion back to angles. No state is shared, and the quaternion code expects unit length
 * without restoring it.
 */
#include "platform/core/math.h"

namespace gc {

Quat Quat::axisAngle(Vec3 axis, float degrees) {
  float h = degrees * kDegToRad * 0.5f, s = std::sin(h);
  return {axis.x * s, axis.y * s, axis.z * s, std::cos(h)};
}

Quat Quat::fromEuler(Vec3 e) {
  return axisAngle({0, 1, 0}, e.y) * axisAngle({1, 0, 0}, e.x) * axisAngle({0, 0, 1}, e.z);
}

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // A tiny negative angle such as -0.00001 rounds to exactly 360 when 360 is added, so it is
  // snapped to 0 to keep the result below 360.
  if (a >= 359.99995f) a = 0;
  return a;
}

Vec3 Quat::toEuler() const {
  // Inverse of fromEuler (R = Ry * Rx * Rz).
  float sx = 2 * (w * x - y * z);
  Vec3 e;
  // sx is the sine of the x angle. Near 90 degrees up or down, y and z turn about the same line
  // and only their combination is known, so y takes all of it and z is 0. This also keeps asin
  // within its domain.
  if (std::fabs(sx) >= 0.99999f) {
    e.x = std::copysign(90.0f, sx);
    e.y = std::atan2(-2 * (x * z - w * y), 1 - 2 * (y * y + z * z)) * kRadToDeg;
    e.z = 0;
  } else {
    e.x = std::asin(sx) * kRadToDeg;
    e.y = std::atan2(2 * (x * z + w * y), 1 - 2 * (x * x + y * y)) * kRadToDeg;
    e.z = std::atan2(2 * (x * y + w * z), 1 - 2 * (x * x + z * z)) * kRadToDeg;
  }
  return {wrap360(e.x), wrap360(e.y), wrap360(e.z)};
}

Vec3 Quat::rotate(Vec3 v) const {
  Vec3 q{x, y, z};
  Vec3 t = cross(q, v) * 2.0f;
  return v + t * w + cross(q, t);
}

Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Mat4 Mat4::trs(Vec3 t, Quat r, Vec3 s) {
  // The columns are the rotated axes times their scale, so a point is scaled first, then rotated,
  // then moved.
  Vec3 ax = r.rotate({1, 0, 0}) * s.x, ay = r.rotate({0, 1, 0}) * s.y, az = r.rotate({0, 0, 1}) * s.z;
  Mat4 out;
  float v[16] = {ax.x, ax.y, ax.z, 0, ay.x, ay.y, ay.z, 0, az.x, az.y, az.z, 0, t.x, t.y, t.z, 1};
  for (int i = 0; i < 16; ++i) out.m[i] = v[i];
  return out;
}

Vec3 Mat4::transformPoint(Vec3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// The product applies b first and then a, which is why a world matrix is parent * local.
Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[k * 4 + row] * b.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

Mat4 Mat4::inverse() const {
  // Affine inverse: invert the 3x3 part, then the translation.
  const float* a = m;
  float det = a[0] * (a[5] * a[10] - a[9] * a[6]) - a[4] * (a[1] * a[10] - a[9] * a[2]) +
              a[8] * (a[1] * a[6] - a[5] * a[2]);
  Mat4 r;
  if (std::fabs(det) < 1e-12f) {
    // A flattened axis (a scale of 0, as a pulse on z gives): the transform keeps no depth,
    // so invert the other axes and map that one to 0. Assumes orthogonal axes (no shear).
    for (int i = 0; i < 3; ++i) {
      Vec3 axis{a[i * 4], a[i * 4 + 1], a[i * 4 + 2]};
      float l2 = dot(axis, axis);
      // Dividing by the squared length inverts an axis: (2, 0, 0) has l2 = 4 and gives 0.5.
      // Uniformly tiny scales also come here and still invert, as l2 is tested for each axis.
      float k = l2 > 1e-12f ? 1.0f / l2 : 0.0f;
      r.m[0 + i] = axis.x * k;
      r.m[4 + i] = axis.y * k;
      r.m[8 + i] = axis.z * k;
    }
    r.m[15] = 1;
    Vec3 t{a[12], a[13], a[14]};
    r.m[12] = -(r.m[0] * t.x + r.m[4] * t.y + r.m[8] * t.z);
    r.m[13] = -(r.m[1] * t.x + r.m[5] * t.y + r.m[9] * t.z);
    r.m[14] = -(r.m[2] * t.x + r.m[6] * t.y + r.m[10] * t.z);
    return r;
  }
  float id = 1.0f / det;
  r.m[0] = (a[5] * a[10] - a[9] * a[6]) * id;
  r.m[4] = -(a[4] * a[10] - a[8] * a[6]) * id;
  r.m[8] = (a[4] * a[9] - a[8] * a[5]) * id;
  r.m[1] = -(a[1] * a[10] - a[9] * a[2]) * id;
  r.m[5] = (a[0] * a[10] - a[8] * a[2]) * id;
  r.m[9] = -(a[0] * a[9] - a[8] * a[1]) * id;
  r.m[2] = (a[1] * a[6] - a[5] * a[2]) * id;
  r.m[6] = -(a[0] * a[6] - a[4] * a[2]) * id;
  r.m[10] = (a[0] * a[5] - a[4] * a[1]) * id;
  Vec3 t{a[12], a[13], a[14]};
  // The offset must pass through the inverted 3x3 part: with scale 2 and t.x = 10 it becomes -5.
  r.m[12] = -(r.m[0] * t.x + r.m[4] * t.y + r.m[8] * t.z);
  r.m[13] = -(r.m[1] * t.x + r.m[5] * t.y + r.m[9] * t.z);
  r.m[14] = -(r.m[2] * t.x + r.m[6] * t.y + r.m[10] * t.z);
  return r;
}

}  // namespace gc

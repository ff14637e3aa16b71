// Small value types of the engine: vectors, colours, rotations and 4x4 transforms.
// Angles are in degrees at the interface; Euler angles apply z, then x, then y,
// so a 2D game that only turns about z sees plain angle arithmetic.
#pragma once

#include <cmath>

namespace gc {

struct Vec2 {
  float x = 0, y = 0;
  friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
  friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
  friend Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
  friend bool operator==(Vec2 a, Vec2 b) = default;
  float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
  friend Vec3 operator*(float s, Vec3 a) { return a * s; }
  Vec3& operator+=(Vec3 b) { return *this = *this + b; }
  friend bool operator==(Vec3 a, Vec3 b) = default;
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec2 xy() const { return {x, y}; }
};

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
// The comparison games use for positions: equal when closer than 1e-5.
inline bool nearlyEqual(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  return dot(d, d) < 9.9999994e-11f;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline float lerp(float a, float b, float t) { return a + (b - a) * t; }

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(Color x, Color y) = default;
};
inline Color lerp(Color x, Color y, float t) {
  return {lerp(x.r, y.r, t), lerp(x.g, y.g, t), lerp(x.b, y.b, t), lerp(x.a, y.a, t)};
}

constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979f;

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  static Quat axisAngle(Vec3 axis, float degrees);
  static Quat fromEuler(Vec3 degrees);  // z, then x, then y
  Vec3 toEuler() const;                 // each angle in [0, 360)
  Quat inverse() const { return {-x, -y, -z, w}; }
  Vec3 rotate(Vec3 v) const;
  friend Quat operator*(Quat a, Quat b);
};

// Column-major affine transform.
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  Vec3 transformPoint(Vec3 p) const;
  Mat4 inverse() const;
  friend Mat4 operator*(const Mat4& a, const Mat4& b);
};

}  // namespace gc

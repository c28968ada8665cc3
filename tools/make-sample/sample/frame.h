#pragma once
// Rigid transforms for placing parts, in the engine's row-vector convention (p' = p x M,
// translation in the fourth row), right-handed, Y up.
#include "core/mat44f.h"
#include "core/vectors.h"

namespace sample {

constexpr float kPi = 3.14159265358979f;

inline float radians(float degrees) { return degrees * (kPi / 180.0f); }

mat44f identity();
mat44f translation(const vec3f& t);
// Rotation by angle (radians) about a unit axis, counter-clockwise looking down the axis.
mat44f rotation(const vec3f& axis, float angle);
// A frame whose X axis is dir and whose Y axis is as close to up as dir allows, at origin.
mat44f frameFromX(const vec3f& dir, const vec3f& up, const vec3f& origin);
// The same rotation as rotation(axis, angle), as the unit quaternion (x, y, z, w).
vec4f quaternion(const vec3f& axis, float angle);
// The rotation rows of m applied to a direction (no translation).
vec3f transformDirection(const vec3f& d, const mat44f& m);

float smoothstep(float edge0, float edge1, float x);
float mix(float a, float b, float t);
vec3f mix(const vec3f& a, const vec3f& b, float t);
float clamp01(float x);

}  // namespace sample

/*
 * The out-of-line vec3f helpers. A zero vector has length 0 without a call to sqrt, and
 * normalizeSafe returns it unchanged instead of dividing by 0.
 */
#include "core/vectors.h"

#include <cmath>

float vec3f::length() const {
    const float sum = x * x + y * y + z * z;
    return sum == 0 ? 0.0f : std::sqrt(sum);
}

float dot(const vec3f& a, const vec3f& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

vec3f cross(const vec3f& a, const vec3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

vec3f normalizeSafe(const vec3f& v) {
    const float len = v.length();
    return len != 0 ? v / len : v;
}

float distance(const vec3f& a, const vec3f& b) { return (a - b).length(); }

/*
 * Matrix, quaternion and scalar helpers for placing parts. Matrices act on row vectors, so in A *
 * B the transform A applies first. frameFromX keeps its origin in the fourth row.
 */
#include "tools/make-sample/sample/frame.h"

#include <cmath>

namespace sample {

mat44f identity() {
    mat44f m;
    return m.loadIdentity();
}

mat44f translation(const vec3f& t) {
    mat44f m = identity();
    m.setTranslation(t);
    return m;
}

mat44f rotation(const vec3f& axis, float angle) {
    const vec3f k = normalizeSafe(axis);
    const float c = std::cos(angle), s = std::sin(angle), u = 1 - c;
    // Column-vector rotation R; the row-vector matrix is its transpose.
    const float r[3][3] = {{c + k.x * k.x * u, k.x * k.y * u - k.z * s, k.x * k.z * u + k.y * s},
                           {k.y * k.x * u + k.z * s, c + k.y * k.y * u, k.y * k.z * u - k.x * s},
                           {k.z * k.x * u - k.y * s, k.z * k.y * u + k.x * s, c + k.z * k.z * u}};
    mat44f m = identity();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m(row, col) = r[col][row];
    return m;
}

mat44f frameFromX(const vec3f& dir, const vec3f& up, const vec3f& origin) {
    const vec3f x = normalizeSafe(dir);
    vec3f z = cross(x, up);
    // This fallback handles dir parallel to up. With dir = (0, 1, 0), Z becomes (1, 0, 0) and Y
    // becomes (0, 0, 1).
    if (z.length() < 1e-6f) z = cross(x, vec3f(0, 0, 1));
    z = normalizeSafe(z);
    const vec3f y = cross(z, x);
    mat44f m = identity();
    const vec3f rows[4] = {x, y, z, origin};
    for (int row = 0; row < 4; ++row) {
        m(row, 0) = rows[row].x;
        m(row, 1) = rows[row].y;
        m(row, 2) = rows[row].z;
    }
    return m;
}

vec4f quaternion(const vec3f& axis, float angle) {
    const vec3f k = normalizeSafe(axis);
    const float s = std::sin(angle * 0.5f);
    // The order is (x, y, z, w) with half-angle terms, so 180° about Y gives about (0, 1, 0, 0).
    return {k.x * s, k.y * s, k.z * s, std::cos(angle * 0.5f)};
}

vec3f transformDirection(const vec3f& d, const mat44f& m) {
    // Reads only the upper-left 3×3 entries, so a translation never moves a direction.
    return {d.x * m.m[0] + d.y * m.m[4] + d.z * m.m[8], d.x * m.m[1] + d.y * m.m[5] + d.z * m.m[9],
            d.x * m.m[2] + d.y * m.m[6] + d.z * m.m[10]};
}

float clamp01(float x) { return x < 0 ? 0 : (x > 1 ? 1 : x); }

float smoothstep(float edge0, float edge1, float x) {
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    // For example, smoothstep(0, 4, 1) has t = 0.25 and returns 0.15625.
    return t * t * (3 - 2 * t);
}

float mix(float a, float b, float t) { return a + (b - a) * t; }
vec3f mix(const vec3f& a, const vec3f& b, float t) { return a + (b - a) * t; }

}  // namespace sample

/*
 * Matrix helpers in the row-vector layout with the translation in row 3: identity, product and
 * inverse through the xm math layer, camera and projection builders, rigid blending, axis
 * rotation, a floor without a library call, and point transform.
 */
#include "core/mat44f.h"

#include <cmath>

#include "platform/math/xmath.h"

mat44f& mat44f::loadIdentity() {
    // The diagonal elements 0, 5, 10 and 15 are the multiples of 5.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    return *this;
}

mat44f operator*(const mat44f& a, const mat44f& b) {
    mat44f r;
    xm::multiply(a.m, b.m, r.m);
    return r;
}

float rowLength(const mat44f& m, int r) { return row(m, r).length(); }

mat44f inverse(const mat44f& m, float* determinant) {
    mat44f r;
    xm::inverse(m.m, r.m, determinant);
    return r;
}

namespace {
void setRow(mat44f& m, int row, const vec3f& v, float w) {
    m(row, 0) = v.x;
    m(row, 1) = v.y;
    m(row, 2) = v.z;
    m(row, 3) = w;
}
}  // namespace

mat44f createLookAt(const vec3f& eye, const vec3f& target) {
    mat44f r;
    r.loadIdentity();
    const vec3f f = normalizeSafe(target - eye);
    const vec3f s = normalizeSafe(cross(f, vec3f(0, 1, 0)));
    vec3f u = normalizeSafe(cross(f, s));
    // Flipping u keeps the object's up side from pointing downwards.
    if (u.y < 0) u = -u;
    // Right is recomputed from f and u so the three axis rows are perpendicular; row 2 holds -f so
    // the local -Z axis faces the target.
    const vec3f right = normalizeSafe(cross(f, u));
    setRow(r, 0, right, 0);
    setRow(r, 1, u, 0);
    setRow(r, 2, -f, 0);
    setRow(r, 3, eye, 1);
    return r;
}

mat44f lookAtRH(const vec3f& eye, const vec3f& target, const vec3f& up) {
    // z points from the target to the eye, so the view looks along -z; the axes go into the
    // columns, the transpose of the rotation, and row 3 holds the eye's coordinates on each axis
    // negated, which moves the eye to the origin.
    const vec3f z = normalizeSafe(eye - target);
    const vec3f x = normalizeSafe(cross(up, z));
    const vec3f y = normalizeSafe(cross(z, x));
    mat44f r;
    r.m[0] = x.x; r.m[1] = y.x; r.m[2] = z.x; r.m[3] = 0;
    r.m[4] = x.y; r.m[5] = y.y; r.m[6] = z.y; r.m[7] = 0;
    r.m[8] = x.z; r.m[9] = y.z; r.m[10] = z.z; r.m[11] = 0;
    r.m[12] = -dot(x, eye);
    r.m[13] = -dot(y, eye);
    r.m[14] = -dot(z, eye);
    r.m[15] = 1;
    return r;
}

mat44f interpolateMatrix(const mat44f& a, const mat44f& b, float t) {
    // At exactly 0 or 1 the input comes back untouched, without the trip through quaternions.
    if (t == 0) return a;
    if (t == 1) return b;
    const xm::Quat qa = xm::normalize(xm::quaternionFromMatrix(a.m));
    const xm::Quat qb = xm::normalize(xm::quaternionFromMatrix(b.m));
    const xm::Quat q = xm::slerp(qa, qb, t);
    mat44f r;
    xm::matrixFromQuaternion(q, r.m);
    const vec3f ta = a.getTranslation();
    r.setTranslation(ta + (b.getTranslation() - ta) * t);
    return r;
}

mat44f perspectiveRH(float fovYRadians, float aspect, float nearPlane, float farPlane) {
    // h is the cotangent of half the field of view, 1 for 90 degrees. Depth check: a point at z =
    // -near gives z' = 0 and w = near, so depth 0; at z = -far, z' = far and w = far, so depth 1.
    const float h = 1.0f / std::tan(fovYRadians / 2);
    mat44f p;
    p(0, 0) = h / aspect;
    p(1, 1) = h;
    p(2, 2) = farPlane / (nearPlane - farPlane);
    p(2, 3) = -1;
    p(3, 2) = nearPlane * farPlane / (nearPlane - farPlane);
    return p;
}

mat44f rotationAboutAxis(const vec3f& axis, float angle) {
    const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    mat44f r = mat44f::identity();
    // Rodrigues' rotation written for row vectors; the axis is used as given, so it must have
    // length 1.
    r(0, 0) = x * x * t + c;
    r(0, 1) = x * y * t + z * s;
    r(0, 2) = x * z * t - y * s;
    r(1, 0) = x * y * t - z * s;
    r(1, 1) = y * y * t + c;
    r(1, 2) = y * z * t + x * s;
    r(2, 0) = x * z * t + y * s;
    r(2, 1) = y * z * t - x * s;
    r(2, 2) = z * z * t + c;
    return r;
}

float floorFloat(float x) {
    // Adding and subtracting 2^23 with x's sign drops the fraction by rounding; when that rounded
    // up, 1 is taken off. Example: 2.7 gives 3, then 2; -2.3 gives -2, which is above -2.3, so -3.
    // Values of 2^23 or more are whole already and get c = 0.
    const float two23 = 8388608.0f;
    const float c = std::fabs(x) < two23 ? std::copysign(two23, x) : std::copysign(0.0f, x);
    float r = (x + c) - c;
    if (r > x) r -= 1;
    return r;
}

// w is taken as 1 and the fourth column is not used, so no perspective divide happens.
vec3f transformPoint(const vec3f& p, const mat44f& m) {
    return {p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
            p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
            p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

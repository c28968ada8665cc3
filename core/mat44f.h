#pragma once
// A 4x4 float matrix, row-major (element 4r + c), row vectors multiplied on the left (v' = v x M),
// translation in the fourth row.
#include "core/vectors.h"

struct mat44f {
    float m[16] = {};  // all zero, not the identity

    mat44f() = default;

    static mat44f identity() { return mat44f().loadIdentity(); }
    mat44f& loadIdentity();
    void setTranslation(const vec3f& t) { m[12] = t.x; m[13] = t.y; m[14] = t.z; }
    vec3f getTranslation() const { return {m[12], m[13], m[14]}; }

    float& operator()(int row, int col) { return m[4 * row + col]; }
    float operator()(int row, int col) const { return m[4 * row + col]; }
};

// The first three elements of row r: an axis for rows 0..2, the translation for row 3.
inline vec3f row(const mat44f& m, int r) { return {m(r, 0), m(r, 1), m(r, 2)}; }
// The length of row(m, r): the scale along that axis.
float rowLength(const mat44f& m, int r);

// A x B: applies A first, then B.
mat44f operator*(const mat44f& a, const mat44f& b);
// The general inverse. The determinant goes to *determinant when that is not null; a singular
// matrix reports determinant 0 and gives the zero matrix.
mat44f inverse(const mat44f& m, float* determinant = nullptr);

// World matrix of an object at eye facing target (local -Z towards it), world up +Y.
mat44f createLookAt(const vec3f& eye, const vec3f& target);
// The right-handed view matrix for row vectors.
mat44f lookAtRH(const vec3f& eye, const vec3f& target, const vec3f& up);
// The right-handed perspective for row vectors, depth 0 at the near plane and 1 at the far one.
mat44f perspectiveRH(float fovYRadians, float aspect, float nearPlane, float farPlane);
// Blend of two rigid transforms: slerp of the rotations, linear blend of the translations.
mat44f interpolateMatrix(const mat44f& a, const mat44f& b, float t);
// Rotation by angle (radians) about a unit axis, for row vectors.
mat44f rotationAboutAxis(const vec3f& axis, float angle);
// floor without a library call.
float floorFloat(float x);
// (x, y, z, 1) x M, first three components.
vec3f transformPoint(const vec3f& p, const mat44f& m);

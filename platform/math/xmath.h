#pragma once
// The matrix and quaternion routines the engine does not write itself: a 4x4 product and general
// inverse, and the quaternion work of rigid-transform blending. Matrices are 16 floats, row-major
// (element 4r + c), with row vectors multiplied on the left (v' = v x M): A x B applies A first,
// then B, and the translation sits in elements 12, 13 and 14.
//
// Plain float arrays in, plain float arrays out; nothing here depends on the rest of the engine.
// Every routine accepts an output that aliases an input.

namespace xm {

// A rotation quaternion (x, y, z) = axis * sin(angle / 2), w = cos(angle / 2).
struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

// out = a x b.
void multiply(const float* a, const float* b, float* out);

// out = the inverse of m. The determinant goes to *determinant when that is not null. A singular
// matrix (determinant 0, or so close to 0 relative to the size of its rows that no float inverse
// exists) reports determinant 0 and gives the zero matrix, never infinities or NaNs.
void inverse(const float* m, float* out, float* determinant = nullptr);

// The determinant of the full 4x4 matrix.
float determinant(const float* m);

// The rotation of the upper 3x3 of m as a unit quaternion. A scale in the rows (a local scale,
// as in scale x rotation x translation) is taken out first; a mirrored basis gives the rotation of
// its negation. A basis with a zero row gives what the remaining rows allow, at worst the identity.
Quat quaternionFromMatrix(const float* m);

float dot(const Quat& a, const Quat& b);

// q / |q|; the identity quaternion when |q| is 0 or not finite.
Quat normalize(const Quat& q);

// Spherical linear interpolation from a to b at t along the shorter arc (b is negated when
// dot(a, b) < 0). When the two are nearly parallel (cos of the angle >= 1 - 1e-5) the weights are
// linear, 1 - t and t, and the result is normalised.
Quat slerp(const Quat& a, const Quat& b, float t);

// The rotation matrix of q (taken as a unit quaternion) in the row-vector convention, with row 3
// and column 3 those of the identity.
void matrixFromQuaternion(const Quat& q, float* out);

}  // namespace xm

#include "platform/math/xmath.h"

#include <cmath>

namespace xm {

void multiply(const float* a, const float* b, float* out) {
    float r[16];
    for (int row = 0; row < 4; ++row) {
        const float a0 = a[4 * row + 0], a1 = a[4 * row + 1], a2 = a[4 * row + 2], a3 = a[4 * row + 3];
        for (int col = 0; col < 4; ++col)
            r[4 * row + col] = a0 * b[col] + a1 * b[4 + col] + a2 * b[8 + col] + a3 * b[12 + col];
    }
    for (int i = 0; i < 16; ++i) out[i] = r[i];
}

namespace {

// The 2x2 minors of rows 0-1 (s) and rows 2-3 (c) by column pair, in double: products of two floats
// are exact there, so the determinant of float input carries one rounding per term at most.
struct Minors {
    double s0, s1, s2, s3, s4, s5;
    double c0, c1, c2, c3, c4, c5;
};

Minors minorsOf(const float* m) {
    const double a00 = m[0], a01 = m[1], a02 = m[2], a03 = m[3];
    const double a10 = m[4], a11 = m[5], a12 = m[6], a13 = m[7];
    const double a20 = m[8], a21 = m[9], a22 = m[10], a23 = m[11];
    const double a30 = m[12], a31 = m[13], a32 = m[14], a33 = m[15];
    Minors k;
    k.s0 = a00 * a11 - a10 * a01;
    k.s1 = a00 * a12 - a10 * a02;
    k.s2 = a00 * a13 - a10 * a03;
    k.s3 = a01 * a12 - a11 * a02;
    k.s4 = a01 * a13 - a11 * a03;
    k.s5 = a02 * a13 - a12 * a03;
    k.c5 = a22 * a33 - a32 * a23;
    k.c4 = a21 * a33 - a31 * a23;
    k.c3 = a21 * a32 - a31 * a22;
    k.c2 = a20 * a33 - a30 * a23;
    k.c1 = a20 * a32 - a30 * a22;
    k.c0 = a20 * a31 - a30 * a21;
    return k;
}

double determinantOf(const Minors& k) {
    return k.s0 * k.c5 - k.s1 * k.c4 + k.s2 * k.c3 + k.s3 * k.c2 - k.s4 * k.c1 + k.s5 * k.c0;
}

double rowLength(const float* m, int row) {
    double sum = 0;
    for (int c = 0; c < 4; ++c) sum += double(m[4 * row + c]) * double(m[4 * row + c]);
    return std::sqrt(sum);
}

}  // namespace

float determinant(const float* m) { return float(determinantOf(minorsOf(m))); }

void inverse(const float* m, float* out, float* determinantOut) {
    const Minors k = minorsOf(m);
    const double det = determinantOf(k);

    // |det| never exceeds the product of the row lengths (Hadamard). A ratio this small is what the
    // rounding of the double determinant leaves of an exactly singular float matrix, far below any
    // matrix with a meaningful float inverse (an affine matrix with unit rotation stays above it up
    // to translations of about 1e13).
    const double bound = rowLength(m, 0) * rowLength(m, 1) * rowLength(m, 2) * rowLength(m, 3);
    const bool singular = det == 0 || !std::isfinite(det) || !(std::fabs(det) > 1e-13 * bound);
    if (singular) {
        for (int i = 0; i < 16; ++i) out[i] = 0;
        if (determinantOut) *determinantOut = 0;
        return;
    }

    const double a00 = m[0], a01 = m[1], a02 = m[2], a03 = m[3];
    const double a10 = m[4], a11 = m[5], a12 = m[6], a13 = m[7];
    const double a20 = m[8], a21 = m[9], a22 = m[10], a23 = m[11];
    const double a30 = m[12], a31 = m[13], a32 = m[14], a33 = m[15];
    const double inv = 1.0 / det;

    double r[16];
    r[0] = (a11 * k.c5 - a12 * k.c4 + a13 * k.c3) * inv;
    r[1] = (-a01 * k.c5 + a02 * k.c4 - a03 * k.c3) * inv;
    r[2] = (a31 * k.s5 - a32 * k.s4 + a33 * k.s3) * inv;
    r[3] = (-a21 * k.s5 + a22 * k.s4 - a23 * k.s3) * inv;

    r[4] = (-a10 * k.c5 + a12 * k.c2 - a13 * k.c1) * inv;
    r[5] = (a00 * k.c5 - a02 * k.c2 + a03 * k.c1) * inv;
    r[6] = (-a30 * k.s5 + a32 * k.s2 - a33 * k.s1) * inv;
    r[7] = (a20 * k.s5 - a22 * k.s2 + a23 * k.s1) * inv;

    r[8] = (a10 * k.c4 - a11 * k.c2 + a13 * k.c0) * inv;
    r[9] = (-a00 * k.c4 + a01 * k.c2 - a03 * k.c0) * inv;
    r[10] = (a30 * k.s4 - a31 * k.s2 + a33 * k.s0) * inv;
    r[11] = (-a20 * k.s4 + a21 * k.s2 - a23 * k.s0) * inv;

    r[12] = (-a10 * k.c3 + a11 * k.c1 - a12 * k.c0) * inv;
    r[13] = (a00 * k.c3 - a01 * k.c1 + a02 * k.c0) * inv;
    r[14] = (-a30 * k.s3 + a31 * k.s1 - a32 * k.s0) * inv;
    r[15] = (a20 * k.s3 - a21 * k.s1 + a22 * k.s0) * inv;

    for (int i = 0; i < 16; ++i) out[i] = float(r[i]);
    if (determinantOut) *determinantOut = float(det);
}

Quat quaternionFromMatrix(const float* m) {
    // The rows of the upper 3x3, with their scale taken out.
    double b[3][3];
    for (int r = 0; r < 3; ++r) {
        double len = 0;
        for (int c = 0; c < 3; ++c) {
            b[r][c] = m[4 * r + c];
            len += b[r][c] * b[r][c];
        }
        len = std::sqrt(len);
        if (len > 0 && std::isfinite(len))
            for (int c = 0; c < 3; ++c) b[r][c] /= len;
    }
    // A mirrored basis is the negation of a rotation.
    const double det3 = b[0][0] * (b[1][1] * b[2][2] - b[1][2] * b[2][1]) -
                        b[0][1] * (b[1][0] * b[2][2] - b[1][2] * b[2][0]) +
                        b[0][2] * (b[1][0] * b[2][1] - b[1][1] * b[2][0]);
    if (det3 < 0)
        for (auto& row : b)
            for (double& v : row) v = -v;

    // Row-vector convention: b is the transpose of the column-vector rotation matrix, so the
    // off-diagonal differences read b[1][2] - b[2][1] and so on. The largest of the four diagonal
    // combinations is taken as the pivot, so no division by a small number happens.
    const double trace = b[0][0] + b[1][1] + b[2][2];
    double x, y, z, w;
    if (trace > 0) {
        const double s = std::sqrt(trace + 1.0) * 2;  // 4w
        w = 0.25 * s;
        x = (b[1][2] - b[2][1]) / s;
        y = (b[2][0] - b[0][2]) / s;
        z = (b[0][1] - b[1][0]) / s;
    } else if (b[0][0] >= b[1][1] && b[0][0] >= b[2][2]) {
        const double s = std::sqrt(1.0 + b[0][0] - b[1][1] - b[2][2]) * 2;  // 4x
        x = 0.25 * s;
        y = (b[0][1] + b[1][0]) / s;
        z = (b[0][2] + b[2][0]) / s;
        w = (b[1][2] - b[2][1]) / s;
    } else if (b[1][1] >= b[2][2]) {
        const double s = std::sqrt(1.0 + b[1][1] - b[0][0] - b[2][2]) * 2;  // 4y
        x = (b[0][1] + b[1][0]) / s;
        y = 0.25 * s;
        z = (b[1][2] + b[2][1]) / s;
        w = (b[2][0] - b[0][2]) / s;
    } else {
        const double s = std::sqrt(1.0 + b[2][2] - b[0][0] - b[1][1]) * 2;  // 4z
        x = (b[0][2] + b[2][0]) / s;
        y = (b[1][2] + b[2][1]) / s;
        z = 0.25 * s;
        w = (b[0][1] - b[1][0]) / s;
    }
    // A canonical sign (w >= 0) keeps the result stable; both signs are the same rotation.
    if (w < 0) { x = -x; y = -y; z = -z; w = -w; }
    return normalize(Quat{float(x), float(y), float(z), float(w)});
}

float dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

Quat normalize(const Quat& q) {
    const double len = std::sqrt(double(q.x) * q.x + double(q.y) * q.y + double(q.z) * q.z + double(q.w) * q.w);
    if (!(len > 0) || !std::isfinite(len)) return Quat{};
    return Quat{float(q.x / len), float(q.y / len), float(q.z / len), float(q.w / len)};
}

Quat slerp(const Quat& a, const Quat& b, float t) {
    float cosOmega = dot(a, b);
    float sign = 1;
    if (cosOmega < 0) {
        cosOmega = -cosOmega;
        sign = -1;
    }
    float wa, wb;
    bool linear = !(cosOmega < 1.0f - 0.00001f);
    if (!linear) {
        const float omega = std::acos(cosOmega);
        const float sinOmega = std::sin(omega);
        wa = std::sin((1 - t) * omega) / sinOmega;
        wb = std::sin(t * omega) / sinOmega;
    } else {
        wa = 1 - t;
        wb = t;
    }
    wb *= sign;
    const Quat r{wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
    return linear ? normalize(r) : r;
}

void matrixFromQuaternion(const Quat& q, float* out) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    out[0] = 1 - 2 * (yy + zz);
    out[1] = 2 * (xy + wz);
    out[2] = 2 * (xz - wy);
    out[3] = 0;
    out[4] = 2 * (xy - wz);
    out[5] = 1 - 2 * (xx + zz);
    out[6] = 2 * (yz + wx);
    out[7] = 0;
    out[8] = 2 * (xz + wy);
    out[9] = 2 * (yz - wx);
    out[10] = 1 - 2 * (xx + yy);
    out[11] = 0;
    out[12] = 0;
    out[13] = 0;
    out[14] = 0;
    out[15] = 1;
}

}  // namespace xm

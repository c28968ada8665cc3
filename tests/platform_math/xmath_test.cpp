#include "platform/math/xmath.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using M = std::array<float, 16>;

M identity() {
    M m{};
    m[0] = m[5] = m[10] = m[15] = 1;
    return m;
}

// Rotation by angle about the unit axis (x, y, z) for row vectors: the transpose of the
// column-vector matrix c I + s [n]x + (1 - c) n n^T.
M rotation(float x, float y, float z, float angle) {
    const double len = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    const double nx = x / len, ny = y / len, nz = z / len;
    const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    const double col[3][3] = {{c + nx * nx * k, nx * ny * k - nz * s, nx * nz * k + ny * s},
                              {ny * nx * k + nz * s, c + ny * ny * k, ny * nz * k - nx * s},
                              {nz * nx * k - ny * s, nz * ny * k + nx * s, c + nz * nz * k}};
    M m = identity();
    for (int r = 0; r < 3; ++r)
        for (int cc = 0; cc < 3; ++cc) m[4 * r + cc] = float(col[cc][r]);
    return m;
}

std::array<float, 3> apply(const std::array<float, 3>& v, const M& m) {
    return {v[0] * m[0] + v[1] * m[4] + v[2] * m[8], v[0] * m[1] + v[1] * m[5] + v[2] * m[9],
            v[0] * m[2] + v[1] * m[6] + v[2] * m[10]};
}

void expectMatrixNear(const M& a, const M& b, float tol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[i], b[i], tol) << "element " << i;
}

// The same rotation: q and -q are equal.
void expectSameRotation(const xm::Quat& a, const xm::Quat& b, float tol) {
    const float d = std::fabs(xm::dot(a, b));
    EXPECT_NEAR(d, 1.0f, tol) << "(" << a.x << "," << a.y << "," << a.z << "," << a.w << ") vs (" << b.x << ","
                              << b.y << "," << b.z << "," << b.w << ")";
}

xm::Quat axisAngle(float x, float y, float z, float angle) {
    const float len = std::sqrt(x * x + y * y + z * z);
    const float s = std::sin(angle / 2);
    return {x / len * s, y / len * s, z / len * s, std::cos(angle / 2)};
}

const float kPi = 3.14159265358979f;

}  // namespace

TEST(XmMultiply, RowVectorsApplyTheLeftMatrixFirst) {
    M translate = identity();
    translate[12] = 5;
    const M rotate = rotation(0, 0, 1, kPi / 2);  // x towards y
    M tr{}, rt{};
    xm::multiply(translate.data(), rotate.data(), tr.data());
    xm::multiply(rotate.data(), translate.data(), rt.data());
    // Translate then rotate: the origin goes to (5, 0, 0), then to (0, 5, 0).
    EXPECT_NEAR(tr[12], 0, 1e-5);
    EXPECT_NEAR(tr[13], 5, 1e-5);
    // Rotate then translate: the translation stays (5, 0, 0).
    EXPECT_NEAR(rt[12], 5, 1e-6);
    EXPECT_NEAR(rt[13], 0, 1e-6);
}

TEST(XmMultiply, MatchesTheDefinitionAndAllowsAliasing) {
    M a, b;
    for (int i = 0; i < 16; ++i) {
        a[i] = float(i + 1);
        b[i] = float((i * 7) % 11) - 5;
    }
    M expected{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a[4 * r + k] * b[4 * k + c];
            expected[4 * r + c] = sum;
        }
    M out{};
    xm::multiply(a.data(), b.data(), out.data());
    expectMatrixNear(out, expected, 0);
    M aliased = a;
    xm::multiply(aliased.data(), b.data(), aliased.data());
    expectMatrixNear(aliased, expected, 0);
}

TEST(XmInverse, ProductWithTheOriginalIsTheIdentity) {
    const M rot = rotation(1, 2, 3, 0.7f);
    M scaled = rot;
    for (int c = 0; c < 3; ++c) {
        scaled[c] *= 2;
        scaled[4 + c] *= 0.5f;
        scaled[8 + c] *= 3;
    }
    scaled[12] = 10;
    scaled[13] = -4;
    scaled[14] = 250;
    // A projection-like matrix with a non-trivial fourth column.
    M proj{};
    proj[0] = 1.2f;
    proj[5] = 1.7f;
    proj[10] = 1.0001f;
    proj[11] = 1;
    proj[14] = -0.1f;
    M general;
    for (int i = 0; i < 16; ++i) general[i] = float((i * 37 + 11) % 17) - 8 + (i % 5 == 0 ? 20.0f : 0.0f);

    for (const M& m : {rot, scaled, proj, general}) {
        M inv{};
        float det = -1;
        xm::inverse(m.data(), inv.data(), &det);
        EXPECT_NE(det, 0);
        EXPECT_NEAR(det, xm::determinant(m.data()), std::fabs(det) * 1e-6f);
        M left{}, right{};
        xm::multiply(m.data(), inv.data(), left.data());
        xm::multiply(inv.data(), m.data(), right.data());
        expectMatrixNear(left, identity(), 2e-5f);
        expectMatrixNear(right, identity(), 2e-5f);
    }
}

TEST(XmInverse, DeterminantOfKnownMatrices) {
    M d = identity();
    d[0] = 2;
    d[5] = 3;
    d[10] = 4;
    float det = 0;
    M inv{};
    xm::inverse(d.data(), inv.data(), &det);
    EXPECT_FLOAT_EQ(det, 24);
    EXPECT_FLOAT_EQ(inv[0], 0.5f);
    EXPECT_FLOAT_EQ(inv[5], 1.0f / 3);
    EXPECT_FLOAT_EQ(inv[10], 0.25f);
    EXPECT_FLOAT_EQ(inv[15], 1);
    // A mirror has determinant -1 and is its own inverse.
    M mirror = identity();
    mirror[0] = -1;
    xm::inverse(mirror.data(), inv.data(), &det);
    EXPECT_FLOAT_EQ(det, -1);
    expectMatrixNear(inv, mirror, 0);
    // The determinant out-parameter may be left out, and the output may alias the input.
    M self = d;
    xm::inverse(self.data(), self.data());
    EXPECT_FLOAT_EQ(self[0], 0.5f);
}

TEST(XmInverse, SingularMatrixGivesZeroDeterminantAndTheZeroMatrix) {
    M zeroRow = identity();
    zeroRow[5] = 0;  // a zero scale
    // Row 2 = row 0 + row 1 exactly (the sums are representable), and row 3 = 3 row 0 - 2 row 1.
    const M dependent = {1.5f, 2, -3, 4,  0.5f, -1, 2, 0.25f,  2, 1, -1, 4.25f,  3.5f, 8, -13, 11.5f};
    // Two equal columns.
    const M equalColumns = {1, 1, 2, 3,  4, 4, 5, 6,  7, 7, 8, 9.5f,  -1, -1, 0.5f, 2};
    for (const M& m : {M{}, zeroRow, dependent, equalColumns}) {
        M inv;
        inv.fill(123);
        float det = 5;
        xm::inverse(m.data(), inv.data(), &det);
        EXPECT_EQ(det, 0);
        for (float v : inv) EXPECT_EQ(v, 0);
    }
}

TEST(XmInverse, LargeTranslationAndSmallScaleStayInvertible) {
    M m = identity();
    m[0] = m[5] = m[10] = 1e-3f;
    m[12] = 1e6f;
    m[13] = -2e6f;
    float det = 0;
    M inv{};
    xm::inverse(m.data(), inv.data(), &det);
    EXPECT_NEAR(det, 1e-9f, 1e-15f);
    EXPECT_NEAR(inv[0], 1000, 1e-3);
    EXPECT_NEAR(inv[12], -1e9f, 1e3f);
    EXPECT_NEAR(inv[13], 2e9f, 1e3f);
}

TEST(XmQuaternion, FromMatrixMatchesAxisAngleOnEveryBranch) {
    struct Case {
        float x, y, z, angle;
    };
    // Small angles take the trace branch; half turns about each axis take the x, y and z branches.
    const Case cases[] = {{0, 0, 1, 0},       {0, 0, 1, 0.3f},      {1, 0, 0, kPi},    {0, 1, 0, kPi},
                          {0, 0, 1, kPi},     {1, 1, 0, 2.9f},      {0, 1, 1, 3.1f},   {1, 0, 1, -2.8f},
                          {1, 2, 3, 0.7f},    {-3, 1, 2, 2.0f},     {0.2f, -1, 0.1f, 4.5f}};
    for (const Case& c : cases) {
        const M m = rotation(c.x, c.y, c.z, c.angle);
        const xm::Quat q = xm::quaternionFromMatrix(m.data());
        EXPECT_NEAR(xm::dot(q, q), 1.0f, 1e-6f);
        expectSameRotation(q, axisAngle(c.x, c.y, c.z, c.angle), 1e-5f);
        M back{};
        xm::matrixFromQuaternion(q, back.data());
        expectMatrixNear(back, m, 1e-5f);
    }
}

TEST(XmQuaternion, ScaleInTheRowsIsTakenOut) {
    const M rot = rotation(1, -2, 0.5f, 1.1f);
    const xm::Quat expected = xm::quaternionFromMatrix(rot.data());
    M uniform = rot, nonUniform = rot;
    const float scales[3] = {0.25f, 4, 9};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            uniform[4 * r + c] *= 3;
            nonUniform[4 * r + c] *= scales[r];
        }
    expectSameRotation(xm::quaternionFromMatrix(uniform.data()), expected, 1e-6f);
    expectSameRotation(xm::quaternionFromMatrix(nonUniform.data()), expected, 1e-6f);
}

TEST(XmQuaternion, MatrixOfAQuarterTurnAboutZ) {
    M m{};
    xm::matrixFromQuaternion(axisAngle(0, 0, 1, kPi / 2), m.data());
    const auto v = apply({1, 0, 0}, m);
    EXPECT_NEAR(v[0], 0, 1e-6);
    EXPECT_NEAR(v[1], 1, 1e-6);
    EXPECT_NEAR(v[2], 0, 1e-6);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(m[7], 0);
    EXPECT_EQ(m[11], 0);
    EXPECT_EQ(m[12], 0);
    EXPECT_EQ(m[13], 0);
    EXPECT_EQ(m[14], 0);
    EXPECT_EQ(m[15], 1);
}

TEST(XmQuaternion, NormalizeScalesToUnitLengthAndZeroGivesTheIdentity) {
    const xm::Quat q = xm::normalize({0, 3, 0, 4});
    EXPECT_FLOAT_EQ(q.y, 0.6f);
    EXPECT_FLOAT_EQ(q.w, 0.8f);
    const xm::Quat z = xm::normalize({0, 0, 0, 0});
    EXPECT_EQ(z.x, 0);
    EXPECT_EQ(z.y, 0);
    EXPECT_EQ(z.z, 0);
    EXPECT_EQ(z.w, 1);
}

TEST(XmSlerp, EndsAndMiddle) {
    const xm::Quat a = axisAngle(0, 0, 1, 0.2f), b = axisAngle(0, 0, 1, 1.4f);
    expectSameRotation(xm::slerp(a, b, 0), a, 1e-6f);
    expectSameRotation(xm::slerp(a, b, 1), b, 1e-6f);
    const xm::Quat mid = xm::slerp(a, b, 0.5f);
    EXPECT_NEAR(xm::dot(mid, mid), 1, 1e-6);
    expectSameRotation(mid, axisAngle(0, 0, 1, 0.8f), 1e-6f);
    // Constant angular speed: a quarter of the way is a quarter of the angle.
    expectSameRotation(xm::slerp(a, b, 0.25f), axisAngle(0, 0, 1, 0.5f), 1e-6f);
}

TEST(XmSlerp, TakesTheShorterArc) {
    const xm::Quat a = axisAngle(0, 0, 1, 0);
    // The same quarter turn, written with the opposite sign: dot(a, b) < 0.
    xm::Quat b = axisAngle(0, 0, 1, kPi / 2);
    b = {-b.x, -b.y, -b.z, -b.w};
    ASSERT_LT(xm::dot(a, b), 0);
    const xm::Quat mid = xm::slerp(a, b, 0.5f);
    // An eighth turn, not the long way round (which would be 3/8 turn in the other direction).
    expectSameRotation(mid, axisAngle(0, 0, 1, kPi / 4), 1e-6f);
    // Past three quarters of a turn apart the shorter arc runs the other way.
    const xm::Quat c = axisAngle(0, 0, 1, 1.5f * kPi);
    expectSameRotation(xm::slerp(a, c, 0.5f), axisAngle(0, 0, 1, -kPi / 4), 1e-6f);
}

TEST(XmSlerp, NearlyParallelUsesLinearWeightsAndStaysUnit) {
    const xm::Quat a = axisAngle(1, 0, 0, 0.5f);
    const xm::Quat b = axisAngle(1, 0, 0, 0.5f + 2e-3f);  // cos of the half-angle difference > 1 - 1e-5
    ASSERT_GE(xm::dot(a, b), 1.0f - 0.00001f);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        const xm::Quat r = xm::slerp(a, b, t);
        EXPECT_TRUE(std::isfinite(r.x) && std::isfinite(r.w));
        EXPECT_NEAR(xm::dot(r, r), 1, 1e-6);
        expectSameRotation(r, axisAngle(1, 0, 0, 0.5f + 2e-3f * t), 1e-6f);
    }
    // Identical quaternions: no division by sin(0).
    const xm::Quat same = xm::slerp(a, a, 0.4f);
    EXPECT_NEAR(same.x, a.x, 1e-7);
    EXPECT_NEAR(same.w, a.w, 1e-7);
    // Opposite signs of one rotation are parallel too.
    const xm::Quat neg{-a.x, -a.y, -a.z, -a.w};
    expectSameRotation(xm::slerp(a, neg, 0.5f), a, 1e-6f);
}

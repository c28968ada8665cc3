/*
 * Tests the vector helpers and mat44f, whose 16 floats in m are read as (row, column) through
 * operator(), with the translation in the fourth row at elements 12 to 14. transformPoint
 * multiplies a row vector by the matrix, so in a product the left matrix acts first. Further cases
 * cover the inverse with its determinant, the two look-at builders, interpolation between
 * transforms and floorFloat. Local helpers build rotations about Z and Y and compare matrices
 * element by element within a tolerance.
 */
#include "core/mat44f.h"

#include <gtest/gtest.h>

#include <cmath>

#include "print_vec.h"

namespace {

const float kPi = 3.14159265358979f;

// A new mat44f is all zero, so loadIdentity is what gives the ones on the diagonal.
mat44f identity() {
    mat44f m;
    m.loadIdentity();
    return m;
}

// Rows (cos, sin) and (-sin, cos) act on row vectors: x' = x cos - y sin and y' = x sin + y cos,
// so a quarter turn takes (5, 0, 0) to (0, 5, 0).
mat44f rotationZ(float angle) {
    mat44f m = identity();
    m(0, 0) = std::cos(angle);
    m(0, 1) = std::sin(angle);
    m(1, 0) = -std::sin(angle);
    m(1, 1) = std::cos(angle);
    return m;
}

// For row vectors this gives x' = x cos + z sin and z' = z cos - x sin.
mat44f rotationY(float angle) {
    mat44f m = identity();
    m(0, 0) = std::cos(angle);
    m(0, 2) = -std::sin(angle);
    m(2, 0) = std::sin(angle);
    m(2, 2) = std::cos(angle);
    return m;
}

void expectRow(const mat44f& m, int row, float a, float b, float c, float d, float tol = 1e-6f) {
    EXPECT_NEAR(m(row, 0), a, tol) << "row " << row;
    EXPECT_NEAR(m(row, 1), b, tol) << "row " << row;
    EXPECT_NEAR(m(row, 2), c, tol) << "row " << row;
    EXPECT_NEAR(m(row, 3), d, tol) << "row " << row;
}

// Compares the flat storage, so the translation elements are checked too.
void expectMatrixNear(const mat44f& a, const mat44f& b, float tol) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i], b.m[i], tol) << "element " << i;
}

}  // namespace

TEST(Vec3f, DefaultSetAndLength) {
    vec3f v;
    EXPECT_EQ(v, vec3f(0, 0, 0));
    EXPECT_EQ(v.length(), 0);
    v.set(3, 4, 0);
    EXPECT_EQ(v.x, 3);
    EXPECT_EQ(v.y, 4);
    EXPECT_EQ(v.length(), 5);
}

TEST(Vec3f, DotCrossAndNormalize) {
    // 1*4 + 2*(-5) + 3*6 = 12.
    EXPECT_EQ(dot(vec3f(1, 2, 3), vec3f(4, -5, 6)), 12);
    EXPECT_EQ(cross(vec3f(1, 0, 0), vec3f(0, 1, 0)), vec3f(0, 0, 1));
    EXPECT_EQ(cross(vec3f(0, 1, 0), vec3f(0, 0, 1)), vec3f(1, 0, 0));
    // (0, 3, 4) has length 5, giving 0.6 and 0.8; the zero vector comes back as zero rather than
    // NaN.
    const vec3f n = normalizeSafe(vec3f(0, 3, 4));
    EXPECT_FLOAT_EQ(n.y, 0.6f);
    EXPECT_FLOAT_EQ(n.z, 0.8f);
    EXPECT_EQ(normalizeSafe(vec3f()), vec3f());
}

TEST(Vec, OtherTypesStartAtZero) {
    const vec2f a;
    const vec4f b;
    EXPECT_EQ(a.x + a.y, 0);
    EXPECT_EQ(b.x + b.y + b.z + b.w, 0);
}

TEST(Mat44f, DefaultIsZeroAndIdentityChains) {
    mat44f m;
    for (float v : m.m) EXPECT_EQ(v, 0);
    const mat44f& same = m.loadIdentity();
    EXPECT_EQ(&same, &m);
    // The indices with i % 5 == 0 are 0, 5, 10 and 15, the diagonal.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f);
}

TEST(Mat44f, TranslationLivesInTheFourthRow) {
    mat44f m = identity();
    m.m[0] = 7;
    m.setTranslation(vec3f(1, 2, 3));
    EXPECT_EQ(m.m[12], 1);
    EXPECT_EQ(m.m[13], 2);
    EXPECT_EQ(m.m[14], 3);
    EXPECT_EQ(m.m[15], 1);
    // setTranslation leaves the other elements alone, so the 7 put in m[0] stays.
    EXPECT_EQ(m.m[0], 7);
    EXPECT_EQ(m.getTranslation(), vec3f(1, 2, 3));
    // With m[0] = 7, the point (1, 1, 1) gives x = 1*7 + 1 = 8, y = 1 + 2 = 3 and z = 1 + 3 = 4.
    EXPECT_EQ(transformPoint(vec3f(1, 1, 1), m), vec3f(8, 3, 4));
}

TEST(Mat44f, ProductAppliesTheLeftMatrixFirst) {
    mat44f t = identity();
    t.setTranslation(vec3f(5, 0, 0));
    const mat44f r = rotationZ(kPi / 2);
    // t * r first moves the origin to (5, 0, 0) and then turns it to (0, 5, 0); r * t turns the
    // origin, which stays put, and then moves it to (5, 0, 0).
    const vec3f p = transformPoint(vec3f(0, 0, 0), t * r);
    EXPECT_NEAR(p.x, 0, 1e-5);
    EXPECT_NEAR(p.y, 5, 1e-5);
    const vec3f q = transformPoint(vec3f(0, 0, 0), r * t);
    EXPECT_NEAR(q.x, 5, 1e-6);
    EXPECT_NEAR(q.y, 0, 1e-6);
}

TEST(Mat44f, InverseTimesOriginalIsTheIdentity) {
    mat44f m = rotationY(0.4f) * rotationZ(-1.2f);
    // Scaling one row of a rotation, whose determinant is 1, by 2.5 makes the determinant 2.5.
    for (int c = 0; c < 3; ++c) m(1, c) *= 2.5f;
    m.setTranslation(vec3f(3, -7, 12));
    float det = 0;
    const mat44f inv = inverse(m, &det);
    EXPECT_NEAR(det, 2.5f, 1e-5);
    expectMatrixNear(m * inv, identity(), 1e-5f);
    expectMatrixNear(inv * m, identity(), 1e-5f);

    // Zeroing one diagonal entry makes the matrix singular; inverse then reports det 0 and returns
    // all zeros.
    mat44f singular = identity();
    singular(2, 2) = 0;
    const mat44f none = inverse(singular, &det);
    EXPECT_EQ(det, 0);
    for (float v : none.m) EXPECT_EQ(v, 0);
}

TEST(CreateLookAt, LookingDownMinusZFromTheOriginIsTheIdentity) {
    // From the origin looking along -Z the basis is the identity, and the zero eye gives a zero
    // fourth row apart from the 1.
    const mat44f m = createLookAt(vec3f(0, 0, 0), vec3f(0, 0, -5));
    expectRow(m, 0, 1, 0, 0, 0);
    expectRow(m, 1, 0, 1, 0, 0);
    expectRow(m, 2, 0, 0, 1, 0);
    expectRow(m, 3, 0, 0, 0, 1);
}

TEST(CreateLookAt, LookingDownPlusZTurnsHalfWayRound) {
    // Looking along +Z negates x and z; the fourth row holds the eye itself, so createLookAt
    // places the camera in the world, whereas lookAtRH below moves the eye to the origin.
    const mat44f m = createLookAt(vec3f(1, 2, 3), vec3f(1, 2, 13));
    expectRow(m, 0, -1, 0, 0, 0);
    expectRow(m, 1, 0, 1, 0, 0);
    expectRow(m, 2, 0, 0, -1, 0);
    expectRow(m, 3, 1, 2, 3, 1);
}

TEST(CreateLookAt, LocalMinusZPointsAtTheTargetAndUpStaysUp) {
    const vec3f eye(4, 1, -2), target(-3, 5, 6);
    const mat44f m = createLookAt(eye, target);
    const vec3f f = normalizeSafe(target - eye);
    // Row 2 negated is the local -Z axis.
    const vec3f minusZ(-m(2, 0), -m(2, 1), -m(2, 2));
    EXPECT_NEAR(minusZ.x, f.x, 1e-6);
    EXPECT_NEAR(minusZ.y, f.y, 1e-6);
    EXPECT_NEAR(minusZ.z, f.z, 1e-6);
    // A positive m(1, 1) means the local up still has a positive Y part.
    EXPECT_GT(m(1, 1), 0);
    // An orthonormal basis.
    const vec3f r0(m(0, 0), m(0, 1), m(0, 2)), r1(m(1, 0), m(1, 1), m(1, 2)), r2(m(2, 0), m(2, 1), m(2, 2));
    EXPECT_NEAR(r0.length(), 1, 1e-6);
    EXPECT_NEAR(r1.length(), 1, 1e-6);
    EXPECT_NEAR(dot(r0, r1), 0, 1e-6);
    EXPECT_NEAR(dot(r1, r2), 0, 1e-6);
    EXPECT_NEAR(dot(r0, r2), 0, 1e-6);
}

TEST(CreateLookAt, StraightUpGivesZeroFirstRows) {
    // The forward direction is parallel to Y, so the cross products behind rows 0 and 1 vanish and
    // those rows come out zero; row 2 is minus the forward, (0, -1, 0).
    const mat44f m = createLookAt(vec3f(0, 0, 0), vec3f(0, 10, 0));
    expectRow(m, 0, 0, 0, 0, 0);
    expectRow(m, 1, 0, 0, 0, 0);
    expectRow(m, 2, 0, -1, 0, 0);
}

TEST(LookAtRH, CameraOnPlusZLookingAtTheOrigin) {
    const mat44f m = lookAtRH(vec3f(0, 0, 5), vec3f(0, 0, 0), vec3f(0, 1, 0));
    mat44f expected = identity();
    // The view moves the eye at z = 5 to the origin, so its only change from the identity is -5 in
    // element 14.
    expected.m[14] = -5;
    expectMatrixNear(m, expected, 1e-6f);
}

TEST(LookAtRH, MapsTheEyeToTheOriginAndTheTargetToMinusZ) {
    const vec3f eye(3, 4, -2), target(-1, 0.5f, 7), up(0, 1, 0);
    const mat44f m = lookAtRH(eye, target, up);
    const vec3f e = transformPoint(eye, m);
    EXPECT_NEAR(e.length(), 0, 1e-5);
    const vec3f t = transformPoint(target, m);
    EXPECT_NEAR(t.x, 0, 1e-5);
    EXPECT_NEAR(t.y, 0, 1e-5);
    // The target lies straight ahead at its distance from the eye, on -Z.
    EXPECT_NEAR(t.z, -(target - eye).length(), 1e-5);
    // The view is the inverse of a rigid transform: determinant 1.
    float det = 0;
    inverse(m, &det);
    EXPECT_NEAR(det, 1, 1e-5);
}

TEST(InterpolateMatrix, ExactEndsAreCopies) {
    mat44f a = rotationZ(0.3f);
    // Scaling every element, the corner one included, makes a matrix that no decomposition gives
    // back exactly; EXPECT_EQ at the ends shows that t 0 and t 1 return the inputs bit for bit.
    for (float& v : a.m) v *= 2;  // a scaled matrix, kept as it is at the ends
    a.setTranslation(vec3f(1, 2, 3));
    mat44f b = rotationY(1.0f);
    b.setTranslation(vec3f(-4, 5, 6));
    const mat44f at0 = interpolateMatrix(a, b, 0);
    const mat44f at1 = interpolateMatrix(a, b, 1);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(at0.m[i], a.m[i]);
        EXPECT_EQ(at1.m[i], b.m[i]);
    }
}

TEST(InterpolateMatrix, HalfWayBetweenIdentityAndATranslation) {
    mat44f b = identity();
    b.setTranslation(vec3f(2, 0, 0));
    mat44f expected = identity();
    expected.setTranslation(vec3f(1, 0, 0));
    // Halfway between no translation and (2, 0, 0) is (1, 0, 0), with no rotation.
    expectMatrixNear(interpolateMatrix(identity(), b, 0.5f), expected, 1e-6f);
}

TEST(InterpolateMatrix, HalfWayRotatesHalfTheAngleAndBlendsTheTranslation) {
    mat44f a = rotationZ(0.2f);
    a.setTranslation(vec3f(0, 10, -2));
    mat44f b = rotationZ(1.4f);
    b.setTranslation(vec3f(4, -10, 2));
    mat44f expected = rotationZ(0.8f);
    expected.setTranslation(vec3f(2, 0, 0));
    // Halfway from 0.2 to 1.4 rad is 0.8, and (0, 10, -2) and (4, -10, 2) average to (2, 0, 0). At
    // a quarter the angle is 0.2 + 0.25*1.2 = 0.5 and the translation is (0 + 1, 10 - 5, -2 + 1) =
    // (1, 5, -1).
    expectMatrixNear(interpolateMatrix(a, b, 0.5f), expected, 1e-5f);
    mat44f quarter = rotationZ(0.5f);
    quarter.setTranslation(vec3f(1, 5, -1));
    expectMatrixNear(interpolateMatrix(a, b, 0.25f), quarter, 1e-5f);
}

TEST(InterpolateMatrix, TakesTheShorterWayRound) {
    // From +170 to -170 degrees about Y: the short way passes 180, not 0.
    const mat44f a = rotationY(170 * kPi / 180), b = rotationY(-170 * kPi / 180);
    // The two ends are 20 degrees apart through 180 but 340 apart through 0; the midpoint is the
    // half turn.
    expectMatrixNear(interpolateMatrix(a, b, 0.5f), rotationY(kPi), 1e-5f);
}

TEST(InterpolateMatrix, ScaleIsDroppedBetweenTheEnds) {
    mat44f a = identity();
    a(0, 0) = a(1, 1) = a(2, 2) = 3;
    a.setTranslation(vec3f(1, 1, 1));
    mat44f b = rotationZ(kPi / 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) b(r, c) *= 0.5f;
    b.setTranslation(vec3f(3, 3, 3));
    // a is scaled by 3 and b by 0.5, yet the midpoint is a 45-degree turn with unit rows; only the
    // translations (1, 1, 1) and (3, 3, 3) are averaged to (2, 2, 2).
    const mat44f m = interpolateMatrix(a, b, 0.5f);
    mat44f expected = rotationZ(kPi / 4);
    expected.setTranslation(vec3f(2, 2, 2));
    expectMatrixNear(m, expected, 1e-5f);
    for (int r = 0; r < 3; ++r) EXPECT_NEAR(vec3f(m(r, 0), m(r, 1), m(r, 2)).length(), 1, 1e-6);
}

TEST(FloorFloat, Table) {
    struct Case {
        float x, expected;
    };
    // Covers halves and near-integers on both sides of zero, where negative values must round
    // down, and values around 8388608, above which a float holds no fraction.
    const Case cases[] = {
        {-0.5f, -1},          {2.0f, 2.0f},           {1e9f, 1e9f},         {-1e9f, -1e9f},
        {0.0f, 0.0f},         {0.5f, 0.0f},           {0.999999f, 0.0f},    {1.5f, 1.0f},
        {2.5f, 2.0f},         {-1.5f, -2.0f},         {-2.5f, -3.0f},       {-3.0f, -3.0f},
        {-0.000001f, -1.0f},  {8388607.5f, 8388607},  {-8388607.5f, -8388608},
        {8388608.0f, 8388608}, {-8388608.0f, -8388608}, {16777216.0f, 16777216}, {123.75f, 123},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(floorFloat(c.x), c.expected) << "x = " << c.x;
        // Each case must also match std::floor exactly.
        EXPECT_EQ(floorFloat(c.x), std::floor(c.x)) << "x = " << c.x;
    }
}

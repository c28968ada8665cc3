// The frustum's planes, its sphere test and its corners.
#include <gtest/gtest.h>

#include <vector>

#include "render/camera/bounding_frustum.h"
#include "render/camera/camera.h"

namespace {

mat44f identity() {
    mat44f m;
    m.loadIdentity();
    return m;
}

// Compares plane i component by component, normal a, b, c then offset d, tagging each failure with
// the plane index.
void expectPlane(const BoundingFrustum& f, int i, float a, float b, float c, float d) {
    EXPECT_NEAR(f.planes[i][0], a, 1e-6f) << "plane " << i;
    EXPECT_NEAR(f.planes[i][1], b, 1e-6f) << "plane " << i;
    EXPECT_NEAR(f.planes[i][2], c, 1e-6f) << "plane " << i;
    EXPECT_NEAR(f.planes[i][3], d, 1e-6f) << "plane " << i;
}

void expectPoint(const vec3f& p, const vec3f& expected, float tolerance) {
    EXPECT_NEAR(p.x, expected.x, tolerance);
    EXPECT_NEAR(p.y, expected.y, tolerance);
    EXPECT_NEAR(p.z, expected.z, tolerance);
}

// A point is inside when a·x + b·y + c·z + d ≤ 0 for every plane, so the identity gives x and y in
// [-1, 1] and z in [0, 1].
TEST(BoundingFrustum, IdentityGivesTheClipVolume) {
    const BoundingFrustum f(identity());
    expectPlane(f, 0, 0, 0, -1, 0);   // near: z >= 0
    expectPlane(f, 1, 0, 0, 1, -1);   // far: z <= 1
    expectPlane(f, 2, -1, 0, 0, -1);  // left
    expectPlane(f, 3, 1, 0, 0, -1);   // right
    expectPlane(f, 4, 0, 1, 0, -1);   // top
    expectPlane(f, 5, 0, -1, 0, -1);  // bottom
}

TEST(BoundingFrustum, PlanesAreNormalised) {
    Camera camera(L"c", nullptr);
    camera.aspect = 1.5f;
    camera.matrix.setTranslation({3, 1, 7});
    camera.pitch(0.2f);
    const BoundingFrustum f(camera.getViewMatrix() * camera.getProjectionMatrix());
    for (const auto& p : f.planes) EXPECT_NEAR(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 1, 1e-5f);
}

// A plane whose normal is all zero cannot be normalised and is replaced by (0, 1, 0, 0); far loses
// its d in the process.
TEST(BoundingFrustum, ZeroNormalPlanesPointUp) {
    mat44f m = identity();
    m(2, 2) = 0;  // column 2 is zero: near is all zero, far has only d
    const BoundingFrustum f(m);
    expectPlane(f, 0, 0, 1, 0, 0);
    expectPlane(f, 1, 0, 1, 0, 0);
    expectPlane(f, 2, -1, 0, 0, -1);
}

TEST(BoundingFrustum, SphereOutsideOnePlaneIsRejected) {
    const BoundingFrustum f(identity());
    struct Case {
        vec3f centre;
        float radius;
        bool expected;
    };
    // Sphere tests measure signed distance against the radius: centre x = 2 lies 1 beyond the
    // right plane, so radius 0.5 is rejected while radius 1 just touches and passes. Centre z =
    // 1.5 lies 0.5 past far, inside radius 0.6.
    for (const Case& c : {Case{{0, 0, 0.5f}, 0, true}, Case{{2, 0, 0.5f}, 0.5f, false}, Case{{2, 0, 0.5f}, 1, true},
                          Case{{0, -3, 0.5f}, 1.9f, false}, Case{{0, 0, -0.5f}, 0.4f, false},
                          Case{{0, 0, 1.5f}, 0.6f, true}, Case{{5, 5, 5}, 100, true}})
        EXPECT_EQ(f.intersects(c.centre, c.radius), c.expected)
            << c.centre.x << "," << c.centre.y << "," << c.centre.z << " r " << c.radius;
}

TEST(BoundingFrustum, CornersOfTheClipVolume) {
    const BoundingFrustum f(identity());
    std::vector<vec3f> corners{{9, 9, 9}};  // appended after what is there
    // Corners are appended after existing entries: four near ones, then four far ones, each in the
    // order bottom-left, bottom-right, top-right, top-left.
    f.getCorners(corners);
    ASSERT_EQ(corners.size(), 9u);
    const vec3f expected[8] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                               {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (int i = 0; i < 8; ++i) expectPoint(corners[i + 1], expected[i], 1e-6f);
}

TEST(BoundingFrustum, CornersOfACameraInTheWorld) {
    Camera camera(L"c", nullptr);
    camera.aspect = 1;
    camera.fov = 90;
    camera.farPlane = 100;
    camera.matrix.setTranslation({1, 2, 3});
    // With fov 90 and aspect 1 the half-width equals the distance, so the near corner lies 0.1 off
    // on every axis looking down -z, and the far corner 100 off. The far tolerance of 0.05 absorbs
    // float error at that scale.
    const BoundingFrustum f(camera.getViewMatrix() * camera.getProjectionMatrix());
    std::vector<vec3f> corners;
    f.getCorners(corners);
    ASSERT_EQ(corners.size(), 8u);
    expectPoint(corners[0], {1 - 0.1f, 2 - 0.1f, 3 - 0.1f}, 1e-4f);  // near, bottom left
    expectPoint(corners[6], {1 + 100, 2 + 100, 3 - 100}, 0.05f);     // far, top right
}

}  // namespace

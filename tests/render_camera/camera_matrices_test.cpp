// The camera's projection and view matrices and its movement, without a device.
#include <gtest/gtest.h>

#include <cmath>

#include "render/camera/camera.h"

namespace {

constexpr float kHalfPi = 1.5707963f;

// Compares only the first three columns of one row; in these matrices rows 0 to 2 hold the
// camera's right, up and back axes and row 3 its position.
void expectRow(const mat44f& m, int row, const vec3f& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(m(row, 0), expected.x, tolerance) << "row " << row;
    EXPECT_NEAR(m(row, 1), expected.y, tolerance) << "row " << row;
    EXPECT_NEAR(m(row, 2), expected.z, tolerance) << "row " << row;
}

TEST(CameraMatrices, DefaultsFollowTheLensSettings) {
    Camera camera(L"main", nullptr);
    EXPECT_EQ(camera.name, L"main");
    EXPECT_EQ(camera.fov, 60);
    EXPECT_FLOAT_EQ(camera.nearPlane, 0.1f);
    EXPECT_EQ(camera.farPlane, 5000);
    EXPECT_EQ(camera.clearMode, 2);
    EXPECT_EQ(camera.aspect, -1);
    EXPECT_EQ(camera.maxLayer, 5);
    EXPECT_EQ(camera.exposureFactor, 40);
    EXPECT_EQ(camera.lodScale, 1);
    EXPECT_EQ(camera.skyBox, nullptr);
    // Indices 0, 5, 10 and 15 are the diagonal of the 4x4, so a new camera starts with the
    // identity transform at the origin.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(camera.matrix.m[i], i % 5 == 0 ? 1 : 0) << i;
    for (const auto& plane : camera.frustum.planes) {  // built from a zero matrix
        EXPECT_EQ(plane[1], 1);
        EXPECT_EQ(plane[0] + plane[2] + plane[3], 0);
    }
}

TEST(CameraMatrices, PerspectiveWithAnAspectOverride) {
    Camera camera(L"c", nullptr);
    camera.aspect = 2;
    const mat44f p = camera.getProjectionMatrix();
    // 0.017453 turns degrees into radians; half of 60 degrees is 30, and the cotangent of 30
    // degrees, 1.7321, is the vertical scale.
    const float h = 1.0f / std::tan(60 * 0.017453f / 2);  // 1.7321
    // The horizontal scale is divided by the aspect, so aspect 2 halves it to 0.866.
    EXPECT_NEAR(p(0, 0), h / 2, 1e-5f);
    EXPECT_NEAR(p(1, 1), h, 1e-5f);
    EXPECT_NEAR(p(2, 2), 5000 / (0.1f - 5000), 1e-6f);
    // The -1 in row 2, column 3 copies minus the view depth into w, so visible points have
    // negative z.
    EXPECT_EQ(p(2, 3), -1);
    EXPECT_NEAR(p(3, 2), 0.1f * 5000 / (0.1f - 5000), 1e-6f);
    int zeros = 0;
    for (float v : p.m) zeros += v == 0;
    // Only (0,0), (1,1), (2,2), (2,3) and (3,2) are set, so the other 11 of the 16 entries stay
    // exactly zero.
    EXPECT_EQ(zeros, 11);
}

TEST(CameraMatrices, ViewIsTheInverseOfTheCameraTransform) {
    Camera camera(L"c", nullptr);
    camera.matrix.setTranslation({1, 2, 3});
    camera.pitch(0.4f);
    camera.roll(-0.3f);
    camera.rotate({0, 1, 0}, 1.1f);
    // After a mix of translation, pitch, roll and yaw, world times view is the identity within
    // 1e-5 only if the view matrix inverts the transform.
    const mat44f product = camera.getWorldMatrix() * camera.getViewMatrix();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(product(r, c), r == c ? 1 : 0, 1e-5f) << r << "," << c;
}

TEST(CameraMatrices, UnrotatedViewMovesTheWorldOppositeTheCamera) {
    Camera camera(L"c", nullptr);
    camera.matrix.setTranslation({0, 0, 5});
    const mat44f v = camera.getViewMatrix();
    expectRow(v, 0, {1, 0, 0});
    // With no rotation the view translation is the negated position, so a camera at z 5 shifts the
    // world by -5.
    expectRow(v, 3, {0, 0, -5});
}

TEST(CameraMatrices, PitchTurnsTheViewUpAndKeepsThePosition) {
    Camera camera(L"c", nullptr);
    camera.matrix.setTranslation({4, 5, 6});
    // Pitch changes rows 0 to 2 only, and row 3 checks that the position (4, 5, 6) stays where it
    // was.
    camera.pitch(kHalfPi);
    expectRow(camera.matrix, 0, {1, 0, 0});
    expectRow(camera.matrix, 1, {0, 0, 1});
    expectRow(camera.matrix, 2, {0, -1, 0});  // looks along +y
    expectRow(camera.matrix, 3, {4, 5, 6});
}

TEST(CameraMatrices, RollTurnsRightIntoUp) {
    Camera camera(L"c", nullptr);
    camera.roll(kHalfPi);
    expectRow(camera.matrix, 0, {0, 1, 0});
    expectRow(camera.matrix, 1, {-1, 0, 0});
    expectRow(camera.matrix, 2, {0, 0, 1});
}

TEST(CameraMatrices, RotationsAreInCameraSpace) {
    // After a yaw of 90 degrees a pitch still turns about the camera's own right axis.
    Camera camera(L"c", nullptr);
    camera.rotate({0, 1, 0}, kHalfPi);
    expectRow(camera.matrix, 0, {0, 0, -1});
    camera.pitch(kHalfPi);
    // The right axis is still (0, 0, -1) and up has turned to (1, 0, 0), so the pitch turned about
    // the yawed right axis and not about world x.
    expectRow(camera.matrix, 0, {0, 0, -1});
    expectRow(camera.matrix, 1, {1, 0, 0});
}

TEST(CameraMatrices, MovesAlongTheCameraAxesAndWorldUp) {
    Camera camera(L"c", nullptr);
    camera.moveForward(2);
    // Forward is minus the back row, here minus z, so moving 2 ends at z -2.
    expectRow(camera.matrix, 3, {0, 0, -2});
    camera.moveRight(3);
    expectRow(camera.matrix, 3, {3, 0, -2});
    camera.roll(kHalfPi);  // right now points up; moving up still follows world y
    camera.moveUp(1);
    expectRow(camera.matrix, 3, {3, 1, -2});
    // Unlike moveUp, moveRight follows the rolled right axis, now world y, so y goes from 1 to 2.
    camera.moveRight(1);
    expectRow(camera.matrix, 3, {3, 2, -2});
}

}  // namespace

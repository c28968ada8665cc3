// The free camera driven by injected key states and cursor positions, as the window layer and the
// asynchronous key state would report them.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "platform/os/cursor.h"
#include "platform/os/key_state.h"
#include "platform/window/messages.h"
#include "render/camera/camera.h"
#include "render/camera/camera_mouse_control_base.h"

namespace {

// The camera looks down −Z of its matrix, so forward is the negated back row.
vec3f forward(const Camera& c) { return {-c.matrix(2, 0), -c.matrix(2, 1), -c.matrix(2, 2)}; }

void expectNear(const vec3f& a, const vec3f& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Key and cursor state are global in the os layer. Resetting them before and after each test keeps
// injected state from leaking into other tests.
class FreeCamera : public ::testing::Test {
protected:
    void SetUp() override {
        os::resetKeyStates();
        os::resetCursorState();
    }
    void TearDown() override {
        os::resetKeyStates();
        os::resetCursorState();
    }
    void hold(std::initializer_list<int> keys) {
        // Clears every key first, so only the listed keys are down.
        os::resetKeyStates();
        for (int k : keys) os::injectKeyState(k, true);
    }
    // One update with the cursor at (x, y) and the look button held or not.
    void frame(CameraMouseControlBase& control, int x, int y, bool buttonDown, int button = wnd::kVkRButton) {
        // The cursor is noted and the button set before update, which reads both in the same
        // frame; the step always lasts 0.1 s.
        os::noteCursorPos(x, y);
        os::injectKeyState(button, buttonDown);
        control.update(0.1f);
    }

    Camera camera{L"free", nullptr};
};

TEST_F(FreeCamera, DefaultsAndSpeeds) {
    CameraMouseControlBase control(&camera);
    EXPECT_EQ(control.getCamera(), &camera);
    EXPECT_FLOAT_EQ(control.mouseSensitivity, 0.01f);
    EXPECT_FLOAT_EQ(control.moveSpeed, 5);
    EXPECT_FALSE(control.verticalKeys);
    EXPECT_TRUE(control.useRightButton);
    EXPECT_FLOAT_EQ(control.shiftMultiplier, 0.05f);
    EXPECT_FLOAT_EQ(control.ctrlMultiplier, 50);
    // Arguments are taken in order: move speed, Shift multiplier, Ctrl multiplier.
    control.setSpeeds(2, 0.5f, 4);
    EXPECT_FLOAT_EQ(control.moveSpeed, 2);
    EXPECT_FLOAT_EQ(control.shiftMultiplier, 0.5f);
    EXPECT_FLOAT_EQ(control.ctrlMultiplier, 4);
}

TEST_F(FreeCamera, KeysMoveTheCamera) {
    using namespace wnd;
    struct Case {
        const char* what;
        std::vector<int> keys;
        bool verticalKeys;
        vec3f moved;  // after 0.1 s, camera at the origin looking down -Z
    };
    // At speed 5 and 0.1 s a key moves 0.5. Shift scales this by 0.05 to 0.025 and Ctrl by 50 to
    // 25. Both together give 5 × 0.05 × 50 × 0.1 = 1.25. Page Up and Page Down move only with
    // verticalKeys on.
    const Case cases[] = {
        {"nothing", {}, false, {0, 0, 0}},
        {"up", {kVkUp}, false, {0, 0, -0.5f}},
        {"down", {kVkDown}, false, {0, 0, 0.5f}},
        {"up and down cancel", {kVkUp, kVkDown}, false, {0, 0, 0}},
        {"left", {kVkLeft}, false, {-0.5f, 0, 0}},
        {"right", {kVkRight}, false, {0.5f, 0, 0}},
        {"shift slows", {kVkShift, kVkUp}, false, {0, 0, -0.025f}},
        {"ctrl speeds up", {kVkControl, kVkUp}, false, {0, 0, -25}},
        {"shift and ctrl", {kVkShift, kVkControl, kVkUp}, false, {0, 0, -1.25f}},
        {"left shift key", {kVkLShift, kVkRight}, false, {0.025f, 0, 0}},
        {"page up ignored", {kVkPrior}, false, {0, 0, 0}},
        {"page up", {kVkPrior}, true, {0, 0.5f, 0}},
        {"page down", {kVkNext}, true, {0, -0.5f, 0}},
        {"page up and down cancel", {kVkPrior, kVkNext}, true, {0, 0, 0}},
        {"diagonal", {kVkUp, kVkRight, kVkPrior}, true, {0.5f, 0.5f, -0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The camera is shared by all cases, so it is put back at the origin looking down −Z each
        // time.
        camera.matrix.loadIdentity();
        CameraMouseControlBase control(&camera);
        control.verticalKeys = c.verticalKeys;
        os::resetKeyStates();
        // The generic Shift follows its left and right keys, as the window layer feeds them.
        for (int k : c.keys) {
            if (k == kVkLShift) os::feedKeyEvent(k, true);
            else os::injectKeyState(k, true);
        }
        control.update(0.1f);
        expectNear(camera.matrix.getTranslation(), c.moved);
        // Moving never turns.
        expectNear(forward(camera), {0, 0, -1});
    }
}

// Pitched up, the arrow moves along the tilted view, while Page Up still moves along world Y.
// After 1 s at speed 5 that is forward·5 + (0,5,0).
TEST_F(FreeCamera, ForwardFollowsTheViewAndUpStaysWorldUp) {
    CameraMouseControlBase control(&camera);
    control.verticalKeys = true;
    camera.pitch(0.5f);  // looking up
    hold({wnd::kVkUp, wnd::kVkPrior});
    control.update(1);
    const vec3f expected = forward(camera) * 5 + vec3f(0, 5, 0);
    expectNear(camera.matrix.getTranslation(), expected);
}

TEST_F(FreeCamera, DraggingTurnsTheCamera) {
    struct Case {
        const char* what;
        float fov;
        int dx, dy;
        float yaw, pitch;  // expected turn in radians: yaw to the left and pitch up are positive
    };
    // At sensitivity 0.01, 100 pixels turn 1 radian at fov 60. Fov 30 halves this to 0.5, so the
    // turn scales with fov/60. Vertical drags follow the same rule: 40 pixels give 0.4.
    const Case cases[] = {
        {"100 pixels right at fov 60", 60, 100, 0, -1, 0},
        {"50 pixels left at fov 60", 60, -50, 0, 0.5f, 0},
        {"narrow fov turns less", 30, 100, 0, -0.5f, 0},
        {"drag down looks down", 60, 0, 40, 0, -0.4f},
        {"drag up looks up", 60, 0, -40, 0, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.matrix.loadIdentity();
        camera.fov = c.fov;
        CameraMouseControlBase control(&camera);
        // The first frame of a drag only stores the cursor, so the turn is measured from this
        // position.
        frame(control, 200, 100, true);
        expectNear(forward(camera), {0, 0, -1});  // the first frame of a drag only records
        frame(control, 200 + c.dx, 100 + c.dy, true);
        const vec3f f = forward(camera);
        EXPECT_NEAR(std::asin(f.y), c.pitch, 1e-5f);
        EXPECT_NEAR(std::atan2(-f.x, -f.z), c.yaw, 1e-5f);
        // Yaw turns about the world's vertical: the right vector stays level.
        EXPECT_NEAR(camera.matrix(0, 1), 0, 1e-6f);
        expectNear(camera.matrix.getTranslation(), {0, 0, 0});
    }
}

TEST_F(FreeCamera, YawOfAPitchedCameraStaysAboutTheWorldVertical) {
    CameraMouseControlBase control(&camera);
    // Yaw turns about world Y and not the tilted up, so forward keeps its height of sin(−0.6). 157
    // pixels × 0.01 gives 1.57 radians.
    camera.pitch(-0.6f);  // looking down
    const float heightBefore = forward(camera).y;
    frame(control, 0, 0, true);
    frame(control, 157, 0, true);  // 1.57 radians to the right
    const vec3f f = forward(camera);
    EXPECT_NEAR(f.y, heightBefore, 1e-5f);
    EXPECT_NEAR(camera.matrix(0, 1), 0, 1e-5f);
    EXPECT_GT(f.x, 0.7f);  // now looking along +X, still down
}

TEST_F(FreeCamera, OnlyAHeldLookButtonTurns) {
    struct Step {
        int x;
        bool down;
        int button;
    };
    struct Case {
        const char* what;
        bool useRightButton;
        std::vector<Step> steps;
        float yaw;
    };
    using namespace wnd;
    // The cursor position is stored every frame, even while the button is released. The press
    // frame at 500 therefore starts the drag, and only 50 pixels count: −0.5. useRightButton picks
    // the one button that turns. Negative cursor coordinates from outside the window turn like any
    // other drag.
    const Case cases[] = {
        {"released", true, {{0, false, kVkRButton}, {100, false, kVkRButton}}, 0},
        {"released in between", true, {{0, true, kVkRButton}, {50, false, kVkRButton}, {100, true, kVkRButton}}, 0},
        {"moves while released count from the press", true,
         {{0, false, kVkRButton}, {500, false, kVkRButton}, {500, true, kVkRButton}, {550, true, kVkRButton}}, -0.5f},
        {"left button while the right one looks", true, {{0, true, kVkLButton}, {100, true, kVkLButton}}, 0},
        {"left button looks", false, {{0, true, kVkLButton}, {100, true, kVkLButton}}, -1},
        {"right button while the left one looks", false, {{0, true, kVkRButton}, {100, true, kVkRButton}}, 0},
        {"a drag from outside the window", true, {{-900, true, kVkRButton}, {-800, true, kVkRButton}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera.matrix.loadIdentity();
        camera.fov = 60;
        os::resetKeyStates();
        CameraMouseControlBase control(&camera);
        control.useRightButton = c.useRightButton;
        for (const Step& s : c.steps) frame(control, s.x, 300, s.down, s.button);
        const vec3f f = forward(camera);
        EXPECT_NEAR(std::atan2(-f.x, -f.z), c.yaw, 1e-5f);
        // The last cursor position is tracked whether or not the camera turned.
        EXPECT_EQ(control.lastCursorX, c.steps.back().x);
        EXPECT_EQ(control.lastCursorY, 300);
    }
}

TEST_F(FreeCamera, SensitivityScalesTheTurn) {
    CameraMouseControlBase control(&camera);
    control.mouseSensitivity = 0.002f;
    frame(control, 10, 10, true);
    // 100 pixels × 0.002 gives a turn of 0.2 radians to the right.
    frame(control, 110, 10, true);
    const vec3f f = forward(camera);
    EXPECT_NEAR(std::atan2(-f.x, -f.z), -0.2f, 1e-5f);
}

}  // namespace

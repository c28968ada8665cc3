/*
 * Polls the keyboard and cursor on each update to fly the camera. Movement comes first, scaled by
 * the modifier keys and dt, then a drag-to-look step that compares the cursor with the position
 * saved on the previous call. The saved cursor and button state mean update should run once per
 * frame.
 */
#include "render/camera/camera_mouse_control_base.h"

#include "core/mat44f.h"
#include "platform/os/cursor.h"
#include "platform/os/key_state.h"
#include "platform/window/messages.h"
#include "render/camera/camera.h"

namespace {

// The high bit (0x8000) of the polled state marks the key as down right now.
bool held(int virtualKey) { return (os::getAsyncKeyState(virtualKey) & 0x8000) != 0; }

}  // namespace

void CameraMouseControlBase::setSpeeds(float speed, float shift, float ctrl) {
    moveSpeed = speed;
    shiftMultiplier = shift;
    ctrlMultiplier = ctrl;
}

void CameraMouseControlBase::update(float dt) {
    moveByKeys(dt);
    lookByMouse();
}

void CameraMouseControlBase::moveByKeys(float dt) {
    float speed = moveSpeed;
    if (held(wnd::kVkShift)) speed *= shiftMultiplier;
    // Both modifiers multiply together: with the defaults, 5 x 0.05 x 50 gives 12.5 units per
    // second.
    if (held(wnd::kVkControl)) speed *= ctrlMultiplier;
    const float step = dt * speed;
    if (verticalKeys) {
        if (held(wnd::kVkNext)) camera->moveUp(-step);
        if (held(wnd::kVkPrior)) camera->moveUp(step);
    }
    if (held(wnd::kVkUp)) camera->moveForward(step);
    if (held(wnd::kVkDown)) camera->moveForward(-step);
    if (held(wnd::kVkLeft)) camera->moveRight(-step);
    if (held(wnd::kVkRight)) camera->moveRight(step);
}

void CameraMouseControlBase::lookByMouse() {
    int x = lastCursorX, y = lastCursorY;
    os::getCursorPos(x, y);
    const bool down = held(useRightButton ? wnd::kVkRButton : wnd::kVkLButton);
    // The first frame of a drag only records where it starts.
    if (down && buttonWasDown) {
        // A narrower field of view turns less per pixel.
        const float scale = mouseSensitivity * camera->fov / 60;
        // Moving the cursor down (y growing) pitches by a negative angle.
        camera->pitch(-static_cast<float>(y - lastCursorY) * scale);
        // Yaw about the world's vertical, expressed in the camera's own frame.
        const mat44f toCamera = inverse(camera->matrix);
        // Moving the cursor right gives a negative angle: 10 pixels at fov 60 with the default
        // sensitivity turn by -0.1.
        camera->rotate({toCamera(1, 0), toCamera(1, 1), toCamera(1, 2)}, static_cast<float>(lastCursorX - x) * scale);
    }
    lastCursorX = x;
    lastCursorY = y;
    // Remembering the button lets the next call tell a continuing drag from a fresh press.
    buttonWasDown = down;
}

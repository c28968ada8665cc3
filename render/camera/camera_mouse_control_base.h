#pragma once
// Flies a camera freely: the arrow keys move it (Page Up / Page Down too when enabled), Shift and
// Ctrl scale the speed, and dragging with the look button held turns it. Keyboard and cursor are
// polled, so input counts whatever window has the focus.
#include <cstdint>

class Camera;

class CameraMouseControlBase {
public:
    explicit CameraMouseControlBase(Camera* camera) : camera(camera) {}
    virtual ~CameraMouseControlBase() = default;

    Camera* getCamera() const { return camera; }
    void setSpeeds(float moveSpeed, float shiftMultiplier, float ctrlMultiplier);
    // Keyboard movement over dt seconds, then mouse look.
    void update(float dt);

    float mouseSensitivity = 0.01f;  // radians per pixel at a 60-degree field of view
    float moveSpeed = 5;             // world units per second
    bool verticalKeys = false;
    bool useRightButton = true;      // false: the left button looks
    float shiftMultiplier = 0.05f;
    float ctrlMultiplier = 50;
    Camera* camera = nullptr;        // not owned
    int32_t lastCursorX = 0, lastCursorY = 0;
    bool buttonWasDown = false;

private:
    void moveByKeys(float dt);
    void lookByMouse();
};

#pragma once
// How the showroom is seen at start: the numeric values of the start settings (the main camera's
// lens, place and exposure, the shadow splits, the sun, the turntable, the mouse camera, the track
// camera's aim and the fades). The defaults are the ones the sample content ships; they also stand
// in for any value that is missing or cannot be used.
#include "core/vectors.h"

class INIReader;

struct StartView {
    // [SETTINGS]
    float sunAngle = 40;       // degrees
    float rotationSpeed = 1;   // degrees of turntable yaw per second
    float cameraDistance = 6;  // the orbit starts this far in front of the car's origin
    float cameraHeight = 1.3f;
    float shadowSplits[3] = {5, 15, 50};  // metres, increasing, inside kShadowDistance
    float exposure = 30;       // 30 is an exposure of 1
    float fov = 30;            // degrees
    float nearPlane = 0.1f;
    float farPlane = 500;
    // [SHOWROOM_MOUSE_CAMERA]
    float moveSpeed = 2;       // world units per second
    float minMult = 0.1f;      // Shift
    float maxMult = 4;         // Ctrl
    float mouseLookSpeed = 0.006f;
    // [PREVIEW_MODE]
    bool useCustomCamera = false;  // picture mode takes the custom pose instead of the track camera
    vec3f lookAt{0, 0.6f, 0};  // where the track camera and the custom pose aim
    vec3f customCameraPosition{-4.6f, 1.5f, 5.4f};  // picture mode's pose when it is in use
    float customCameraRoll = 0;  // radians
    // [FADES]
    float enterExitMs = 1500;

    // Where the last shadow cascade ends.
    static constexpr float kShadowDistance = 500;
    // A fade longer than this keeps the screen black past any use.
    static constexpr float kLongestFadeMs = 60000;

    // A field of view that makes a picture, upright: the start settings and the keys keep to it.
    static bool usableFov(float degrees);

    // Every value of a read file. One that is missing, not a number, not finite, refused by the
    // reader or not usable (a field of view outside (0, 180), no exposure, splits out of order, a
    // camera outside the far plane or straight above its aim, negative speeds...) takes the
    // default, with one "WARNING:" line naming the file, the section, the key and the value used.
    // The values are checked in the order they depend on each other; where a default does not fit
    // the values read before it, those give way to their defaults too (a far plane too short for
    // the camera), so the values used make a picture together.
    static StartView read(INIReader& start);
};

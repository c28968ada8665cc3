#pragma once
// The game object that flies the showroom's free camera and hears the scene from it: every
// active frame it moves the camera by keyboard and mouse, then places the audio listener at the
// camera with the velocity of its motion since the previous active frame.
#include "core/game_object.h"
#include "core/vectors.h"
#include "render/camera/camera_mouse_control_base.h"

class Camera;

class CameraMouseControl : public GameObject {
public:
    CameraMouseControl(const std::wstring& name, Game* game, Camera* camera);
    void update(float dt) override;

    CameraMouseControlBase control;  // owners tune its speeds and sensitivity
    bool hasLastPosition = false;
    vec3f lastPosition{0, 0, 0};
    // 1 / [CAMERA_SETTINGS] DISTANCE_SCALE of "system/cfg/camera_track.ini"; nothing reads it.
    float distanceScale = 1;
};

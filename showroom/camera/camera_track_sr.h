#pragma once
// Lets the showroom's main camera stand in for one of the track's trackside cameras: loads the
// track's camera sets with their splines, and while active copies the picked camera's view,
// lens, clip planes, shadow splits and depth of field into the main camera every frame, aimed at
// `target`.
#include <cstdint>
#include <string>
#include <vector>

#include "core/game_object.h"
#include "core/vectors.h"

class CameraManager;
class CameraShadowMapped;
class VQCamera;

class CameraTrackSR : public GameObject {
public:
    // Loads "cameras.ini", "cameras_1.ini", ... of the track's data folder up to the first that
    // is missing.
    CameraTrackSR(Game* game, CameraShadowMapped* camera, const std::wstring& trackName);
    // Deletes the sets with their splines.
    ~CameraTrackSR() override;

    // Null when the set's file does not exist.
    CameraManager* loadSet(std::int32_t n);
    void update(float dt) override;

    vec3f target{0, 0, 0};  // world space; written by the owner
    std::wstring trackName;
    std::vector<CameraManager*> sets;  // owned
    CameraShadowMapped* camera;        // not owned
    float splineTime = 0;              // seconds along a camera's spline
    std::int32_t currentSet = 0;

private:
    std::wstring dataFolder() const { return L"content/tracks/" + trackName + L"/data/"; }
    float fieldOfView(const VQCamera& c) const;
};

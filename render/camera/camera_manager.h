#pragma once
// A camera set: the fixed trackside cameras of one settings file, and the pick of the camera that
// covers a track position.
#include <string>
#include <vector>

#include "render/camera/vq_camera.h"

class CameraManager {
public:
    // Loads the set; a file that cannot be read gives an empty set.
    explicit CameraManager(const std::wstring& fileName);
    // Deletes the cameras' splines.
    virtual ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    // The last camera in file order whose interval holds the position; when none does, the camera
    // picked before, else the first one. Null for an empty set.
    VQCamera* selectCamera(float position);

    // For every camera that names a spline file present under dataFolder (which ends with its
    // separator): loads the points and turns them about world Y by the camera's spline rotation.
    void loadSplines(const std::wstring& dataFolder);

    std::vector<VQCamera> cameras;
    std::wstring setName;
    VQCamera* current = nullptr;

private:
    void load(const std::wstring& fileName);
    void deleteSplines();
};

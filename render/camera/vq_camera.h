#pragma once
// One fixed trackside camera of a camera set: where it stands and looks, the stretch of track it
// covers, and the lens, shadow and exposure values a replay copies into the main camera.
#include <string>

#include "core/mat44f.h"

class Spline;

class VQCamera {
public:
    VQCamera();
    // Member-wise: the copy shares the spline, which stays owned by the camera set.
    VQCamera(const VQCamera&) = default;
    VQCamera& operator=(const VQCamera&) = default;
    virtual ~VQCamera() = default;

    // min(inPoint, outPoint) <= position <= max(inPoint, outPoint).
    bool covers(float position) const;
    vec3f getPosition() const { return matrix.getTranslation(); }

    std::wstring name = L"UNNAMED";
    mat44f matrix;               // looks along -Z with +Y up
    float maxFov = 30;           // degrees
    float minFov = 30;
    float inPoint = -1;          // track positions
    float outPoint = -1;
    float shadowSplits[3] = {1.8f, 100, 180};
    float nearPlane = 0.1f;
    float farPlane = 35000;
    float minExposure = 0;
    float maxExposure = 10000;
    float dofFactor = 10;
    float dofFocus = 0;
    float dofRange = 10000;
    bool dofManual = false;
    float zoomFarDistance = 0;   // no key sets the zoom distances
    float zoomNearDistance = 0;
    std::wstring splineFile;     // relative to the track's data folder
    float splineRotation = 0;    // degrees about world Y
    Spline* spline = nullptr;    // not owned here: the camera set deletes it
    float fovGamma = 0;
    float splineAnimationLength = 15;  // seconds
    bool isFixed = false;
};

// The camera matrix for a position, a forward and an up direction: rows (right, up, -forward,
// position), each axis normalised when it is not zero. A forward parallel to up leaves the
// three axis rows zero except -forward.
mat44f cameraMatrixFromAxes(const vec3f& position, const vec3f& forward, const vec3f& up);

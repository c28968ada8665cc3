/*
 * Puts one of a track's trackside cameras onto the showroom's shadow-mapped camera. Construction
 * loads the numbered camera-set files with their splines until one is missing, and the destructor
 * deletes them. Each update takes the current set's selected camera and copies its view, lens,
 * clip planes, shadow splits and depth of field, aiming at target.
 */
#include "showroom/camera/camera_track_sr.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/mat44f.h"
#include "core/path.h"
#include "core/spline.h"
#include "render/camera/camera_manager.h"
#include "render/camera/camera_shadow_mapped.h"

namespace {

// The cascades end here, whatever the trackside camera.
constexpr float kShadowDistance = 500;

}  // namespace

CameraTrackSR::CameraTrackSR(Game* game_, CameraShadowMapped* camera_, const std::wstring& trackName_)
    : GameObject(L"CAMERA_TRACK", game_), trackName(trackName_), camera(camera_) {
    // Loading stops at the first missing file, so files numbered after a gap are never loaded.
    for (std::int32_t n = 0;; ++n) {
        CameraManager* set = loadSet(n);
        if (!set) break;
        sets.push_back(set);
    }
}

CameraTrackSR::~CameraTrackSR() {
    for (CameraManager* set : sets) delete set;
}

CameraManager* CameraTrackSR::loadSet(std::int32_t n) {
    splineTime = 0;
    const std::wstring path = dataFolder() + (n == 0 ? L"cameras.ini" : L"cameras_" + std::to_wstring(n) + L".ini");
    if (!Path::fileExists(path)) return nullptr;
    auto* set = new CameraManager(path);
    set->loadSplines(dataFolder());
    return set;
}

// Zooms from maxFov near the target to minFov far away, for cameras that stand still.
float CameraTrackSR::fieldOfView(const VQCamera& c) const {
    // A far distance not beyond the near one would divide by zero below, so such cameras keep
    // minFov.
    if (c.zoomFarDistance <= c.zoomNearDistance || c.spline) return c.minFov;
    const float d = distance(target, c.getPosition());
    float t = std::clamp((d - c.zoomNearDistance) / (c.zoomFarDistance - c.zoomNearDistance), 0.0f, 1.0f);
    if (c.fovGamma != 1) t = std::pow(t, c.fovGamma);
    // Near 10, far 30 and a target 20 away give t 0.5; with gamma 1, maxFov 40 and minFov 10 give
    // 25.
    return c.maxFov + (c.minFov - c.maxFov) * t;
}

void CameraTrackSR::update(float) {
    // Out of range, the camera is left as it was.
    if (currentSet < 0 || std::size_t(currentSet) >= sets.size()) return;
    const VQCamera* c = sets[std::size_t(currentSet)]->selectCamera(0);
    if (!c) return;

    camera->matrix = c->isFixed ? c->matrix : createLookAt(c->getPosition(), target);
    camera->fov = fieldOfView(*c);
    camera->nearPlane = c->nearPlane;
    camera->farPlane = c->farPlane;
    camera->name = c->name;
    camera->setSplits(c->shadowSplits[0], c->shadowSplits[1], c->shadowSplits[2], kShadowDistance);

    if (c->spline) {
        // The spline is relative to the camera's position and outranks a fixed matrix.
        const float s = std::clamp(splineTime / c->splineAnimationLength, 0.0f, 1.0f);
        camera->matrix = createLookAt(c->spline->getPointAt(s) + c->getPosition(), target);
    } else {
        // Only the translation changes here, so the rotation from the line that sets the matrix
        // stays.
        camera->matrix.setTranslation(c->getPosition());
    }

    // Automatic focus is measured from the final position, so this must follow the placement
    // above.
    camera->dofFocus = c->dofManual ? c->dofFocus : distance(camera->matrix.getTranslation(), target);
    camera->dofRange = c->dofRange;
    camera->dofFactor = c->dofFactor;
}

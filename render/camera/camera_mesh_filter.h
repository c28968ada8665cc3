#pragma once
// Decides per drawable whether one pass of a camera draws it: pass and layer, the drawable's
// flags, its level-of-detail distances and the camera's frustum.
#include <cstdint>

#include "render/scene/render_context.h"

class CameraMeshFilter : public IMeshRenderFilter {
public:
    // pass: 0 main opaque, 1 transparent, 2 shadow. A null camera skips the distance and frustum
    // tests.
    CameraMeshFilter(Camera* camera, int32_t pass, int32_t maxLayer)
        : renderPass(pass), maxLayer(maxLayer), camera(camera) {}
    ~CameraMeshFilter() override = default;

    bool accept(Renderable* renderable, const mat44f& parentWorld) override;
    int32_t pass() const override { return renderPass; }

    int32_t renderPass = 0;  // 0 main opaque, 1 transparent, 2 shadow

    int32_t maxLayer = 0;
    Camera* camera = nullptr;
};

// The pass-independent rules of a drawable's flags and layer, shared with the visibility
// processor.
bool passAccepts(int32_t pass, int32_t maxLayer, int32_t layer, bool castShadows, bool isTransparent,
                 bool isVisible);
// The camera's level-of-detail distance factor: fov x 0.0125 clamped to 0 .. 1.
float lodFovFactor(float fov);
// A bounding radius under the parent's scale: times its largest axis length, unscaled when any
// axis has length exactly 1.
float worldSphereRadius(float radius, const mat44f& parentWorld);

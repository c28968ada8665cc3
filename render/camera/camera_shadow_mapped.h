#pragma once
// The camera that draws the scene lit by the sun with three cascaded shadow maps: it fits an
// orthographic light volume around each slice of its own frustum, renders the casters into the
// maps, leaves maps and matrices bound for the scene shaders, then draws the opaque pass (sky
// first) and the transparent pass.
#include <cstdint>
#include <string>
#include <vector>

#include "core/mat44f.h"
#include "core/vectors.h"
#include "render/camera/camera.h"

class RenderTarget;
struct RenderContext;

// One cascade's depth range, measured from the camera's near plane.
struct ShadowSplit {
    float nearDistance = 0;
    float farDistance = 0;
    float lightHeight = 1000;
};

// The light's view and orthographic projection around one slice of the camera frustum.
struct LightSpace {
    mat44f view;
    mat44f projection;
};

class CameraShadowMapped : public Camera {
public:
    static constexpr int32_t kCascades = 3;
    static constexpr int32_t kFirstShadowSlot = 6;

    CameraShadowMapped(const std::wstring& name, GraphicsManager* graphics);
    // Deletes the shadow maps.
    ~CameraShadowMapped() override;

    // Shadow maps, then the back buffer with the main depth buffer, then the scene.
    void render(Node* root, float dt) override;
    // Leaves no render target bound, rasterizer mode 1, the shadow-map viewport and the frustum of
    // the last cascade's light volume; maps and matrices stay bound for the scene shaders.
    virtual void shadowMapPass(Node* root, float dt);
    // Into `target` when set, else into whatever is bound.
    virtual void renderPass(Node* root, float dt);

    // Cascades (0, split1), (split1, split2), (split2, split3); the rest up to shadowDistance has
    // no cascade. Light heights stay; the depth biases follow the new ranges.
    void setSplits(float split1, float split2, float split3, float shadowDistance);

    // Fits the light space around the slice [nearDistance, farDistance] of a camera at
    // `transform` and keeps the transform as fitTransform. Depth covers a fixed +-500 units along
    // the light around the camera position, whatever the slice.
    LightSpace fitLightSpace(const mat44f& transform, float nearDistance, float farDistance,
                             const vec3f& lightDirection);

    std::vector<ShadowSplit> splits;
    float depthBiasScale = 0.003f;
    std::vector<RenderTarget*> shadowMaps;  // owned, one per cascade: the slices of one depth map
    mat44f shadowMatrices[kCascades];       // light view x light projection per cascade
    mat44f fitTransform;

private:
    void updateDepthBiases();
    void readLightHeights();
    void setUpCascade(int32_t cascade, const mat44f& transform);
};

#include "render/camera/camera_shadow_mapped.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/ini_reader.h"
#include "render/camera/camera_mesh_filter.h"
#include "render/camera/material_filter_sm.h"
#include "render/device/vrx_render_target.h"
#include "render/gpu_profiler.h"
#include "render/graphics_manager.h"
#include "render/render_target.h"
#include "render/scene/material_filter.h"
#include "render/scene/node.h"
#include "render/scene/pvs_processor.h"

namespace {

constexpr int32_t kShadowMapType = 3;
// The range the cascades come out of; the last split reaches the shadow distance.
constexpr float kDefaultSplits[4] = {1.8f, 20, 180, 500};

// The camera lens over one slice: right-handed perspective with the window's shape.
mat44f slicePerspective(float fovDegrees, float aspect, float nearPlane, float farPlane) {
    return perspectiveRH(fovDegrees * kDegToRad, aspect, nearPlane, farPlane);
}

// The camera's back vector with its part along the light removed: the light view's up, so the
// maps line up with the view direction. A back vector along the light has no such part.
vec3f lightUp(const vec3f& back, const vec3f& light) {
    vec3f u = back - light * dot(light, back);
    if (dot(u, u) == 0) u = {1, 0, 0};
    return normalizeSafe(u);
}

}  // namespace

CameraShadowMapped::CameraShadowMapped(const std::wstring& name_, GraphicsManager* graphics_)
    : Camera(name_, graphics_), splits(4), shadowMaps(kCascades, nullptr) {
    // The cascades are slices of one depth map, so the lit shaders read them through one binding.
    const int32_t side = graphics->settings.shadowMapSize;
    std::vector<std::unique_ptr<RenderTarget>> slices = RenderTarget::depthSlices(kShadowMapType, side, side, kCascades);
    for (size_t i = 0; i < slices.size(); ++i) shadowMaps[i] = slices[i].release();
    setSplits(kDefaultSplits[0], kDefaultSplits[1], kDefaultSplits[2], kDefaultSplits[3]);
    readLightHeights();
}

CameraShadowMapped::~CameraShadowMapped() {
    for (RenderTarget* map : shadowMaps) delete map;
}

void CameraShadowMapped::readLightHeights() {
    INIReader ini(L"system/cfg/lighting.ini");
    if (!ini.ready || !ini.hasSection(L"LIGHT")) return;
    const float height = ini.getFloat(L"LIGHT", L"LIGHT_HEIGHT");
    for (ShadowSplit& split : splits) split.lightHeight = height;
}

void CameraShadowMapped::setSplits(float split1, float split2, float split3, float shadowDistance) {
    const float bounds[5] = {0, split1, split2, split3, shadowDistance};
    for (size_t i = 0; i < splits.size(); ++i) {
        splits[i].nearDistance = bounds[i];
        splits[i].farDistance = bounds[i + 1];
    }
    updateDepthBiases();
}

void CameraShadowMapped::updateDepthBiases() {
    float biases[kCascades];
    for (int32_t i = 0; i < kCascades; ++i)
        biases[i] = depthBiasScale * (splits[i].farDistance - splits[i].nearDistance) * 0.001f;
    graphics->setShadowBias(biases[0], biases[1], biases[2]);
}

void CameraShadowMapped::render(Node* root, float dt) {
    shadowMapPass(root, dt);
    // The manager's target setter also brings the viewport back from the shadow-map side.
    graphics->setRenderTarget(nullptr);
    renderPass(root, dt);
}

LightSpace CameraShadowMapped::fitLightSpace(const mat44f& transform, float nearDistance, float farDistance,
                                             const vec3f& light) {
    fitTransform = transform;
    const vec3f up = row(transform, 1), back = row(transform, 2), eye = row(transform, 3);
    const float aspect = static_cast<float>(graphics->settings.width) / static_cast<float>(graphics->settings.height);
    const mat44f sliceView = lookAtRH(eye, eye - back, up);
    const BoundingFrustum slice(sliceView * slicePerspective(fov, aspect, nearDistance, farDistance));
    std::vector<vec3f> corners;
    slice.getCorners(corners);

    LightSpace space;
    space.view = lookAtRH(eye, eye + light, lightUp(back, light));
    const mat44f& v = space.view;
    float minX = 9999999, maxX = -9999999, minY = 999999, maxY = -999999;
    for (const vec3f& c : corners) {
        const float x = c.x * v(0, 0) + c.y * v(1, 0) + c.z * v(2, 0) + v(3, 0);
        const float y = c.x * v(0, 1) + c.y * v(1, 1) + c.z * v(2, 1) + v(3, 1);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    mat44f& p = space.projection;
    p(0, 0) = 2 / (maxX - minX);
    p(1, 1) = 2 / (maxY - minY);
    // Light-view depth +500 maps to 0 and -500 to 1.
    p(2, 2) = -0.001f;
    p(3, 0) = (maxX + minX) / (minX - maxX);
    p(3, 1) = (maxY + minY) / (minY - maxY);
    p(3, 2) = 0.5f;
    p(3, 3) = 1;
    return space;
}

void CameraShadowMapped::setUpCascade(int32_t cascade, const mat44f& transform) {
    graphics->setRasterizerMode(1);
    graphics->setDepthMode(0);
    const vec3f light = normalizeSafe(graphics->lighting.lightDirection);
    const ShadowSplit& split = splits[static_cast<size_t>(cascade)];
    const LightSpace space =
        fitLightSpace(transform, nearPlane + split.nearDistance, nearPlane + split.farDistance, light);
    graphics->setProjection(space.projection);
    graphics->setView(space.view);
    shadowMatrices[cascade] = space.view * space.projection;
    // The mesh filter culls against this cascade's light volume.
    frustum.update(shadowMatrices[cascade]);

    RenderTarget* map = shadowMaps[static_cast<size_t>(cascade)];
    vrxSetRenderTargets(nullptr, map->depth);
    graphics->setViewport(0, 0, map->width, map->height);
    graphics->clearDepth(1.0f);
}

void CameraShadowMapped::shadowMapPass(Node* root, float) {
    graphics->setDepthMode(0);
    graphics->setBlendMode(0);
    MaterialFilterSM materialFilter(graphics);
    CameraMeshFilter meshFilter(this, 2, static_cast<int32_t>(maxLayer));
    RenderContext context{&materialFilter, &meshFilter, graphics, this};
    const mat44f transform = getWorldMatrix();
    PvsProcessor* visibility = graphics->visibility;
    // The maps share one texture, which becomes the depth target: no shader may read it meanwhile.
    for (int32_t i = 0; i < kCascades; ++i) graphics->setShadowMap(i, nullptr);
    for (int32_t i = 0; i < kCascades; ++i) {
        setUpCascade(i, transform);
        visibility->begin(context, 2, nullptr, nullptr);
        if (root) root->render(context);
        visibility->end();
    }
    vrxSetRenderTargets(nullptr, nullptr);
    for (int32_t i = 0; i < kCascades; ++i) {
        graphics->setShadowMap(i, shadowMaps[static_cast<size_t>(i)]);
        graphics->setShadowMatrix(i, shadowMatrices[i]);
    }
}

void CameraShadowMapped::renderPass(Node* root, float) {
    graphics->setDepthMode(0);
    const int32_t layer = static_cast<int32_t>(maxLayer);
    CameraMeshFilter opaqueFilter(this, 0, layer);
    MaterialFilter materialFilter;
    RenderContext opaque{&materialFilter, &opaqueFilter, graphics, this};
    if (target) graphics->setRenderTarget(target);
    graphics->setRasterizerMode(0);
    apply();
    clear();
    PvsProcessor* visibility = graphics->visibility;
    renderWithSky(opaque, root, [&] {
        visibility->begin(opaque, 0, &shadowMaps, graphics->reflectionCubeMap);
        if (root) root->render(opaque);
        visibility->end();
    });
    if (debugMode != 0) drawDebug(debugMode == 1);
    graphics->profiler->mark(L"MAIN_PASS");

    // The transparent pass shares the material filter, so it does not bind the last opaque
    // material again.
    CameraMeshFilter transparentFilter(this, 1, layer);
    RenderContext transparent{&materialFilter, &transparentFilter, graphics, this};
    graphics->setDepthMode(1);
    visibility->begin(transparent, 0, nullptr, nullptr);
    if (root) root->render(transparent);
    visibility->end();
    graphics->setDepthMode(0);
    graphics->profiler->mark(L"TRANS_PASS");
}

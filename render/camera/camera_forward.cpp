#include "render/camera/camera_forward.h"

#include <algorithm>
#include <cmath>

#include "render/camera/camera_mesh_filter.h"
#include "render/cube_map.h"
#include "render/device/vrx_render_target.h"
#include "render/gl_renderer.h"
#include "render/gpu_profiler.h"
#include "render/graphics_manager.h"
#include "render/hdr.h"
#include "render/render_target.h"
#include "render/scene/material_filter.h"
#include "render/scene/node.h"
#include "render/shader.h"

namespace {

constexpr int32_t kCubeMapKind = 1;                 // RGBA16F faces
constexpr float kBlurScale = 0.0015f;               // motion per second to blur length
constexpr float kLargeTurnCosine = 0.9f;            // beyond about 25.8 degrees a frame
constexpr float kLargeTurnSmoothing = 0.1f;

constexpr int32_t kBlurColorSlot = 2;
constexpr int32_t kBlurDepthSlot = 1;

// A side below 64 has fewer than 7 levels: the whole chain, not a failed cube map.
int32_t cubeMapMips(int32_t side) {
    int32_t mips = 1;
    while (mips < CameraForward::kCubeMapMips && (side >> mips) > 0) ++mips;
    return mips;
}

vec3f rotateDirection(const vec3f& d, const mat44f& m) {
    return {d.x * m(0, 0) + d.y * m(1, 0) + d.z * m(2, 0), d.x * m(0, 1) + d.y * m(1, 1) + d.z * m(2, 1),
            d.x * m(0, 2) + d.y * m(1, 2) + d.z * m(2, 2)};
}

mat44f transposed(const mat44f& m) {
    mat44f t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) t(r, c) = m(c, r);
    return t;
}

bool isZero(const mat44f& m) {
    return std::all_of(std::begin(m.m), std::end(m.m), [](float v) { return v == 0; });
}

// The viewing direction of a camera transform in view space.
vec3f viewDirection(const mat44f& transform, const mat44f& view) {
    return normalizeSafe(rotateDirection(row(transform, 2) * -1.0f, view));
}

// Rotation by `angle` about `axis` (unit length). An axis of length 0 has no rotation: the
// formula would scale the image by cos(angle) instead.
mat44f axisRotation(const vec3f& axis, float angle) {
    mat44f r;
    r.loadIdentity();
    if (dot(axis, axis) == 0) return r;
    const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    const float rows[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                              {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                              {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r(i, j) = rows[i][j];
    return r;
}

// A shader that lacks the variable simply does not get it.
void writeVariable(ShaderVariable* variable, const void* value) {
    if (variable) variable->set(value);
}

void writeMatrix(ShaderVariable* variable, const mat44f& m) {
    const mat44f t = transposed(m);
    writeVariable(variable, t.m);
}

}  // namespace

CameraForward::CameraForward(const std::wstring& name_, GraphicsManager* graphics_, bool motionBlur_)
    : CameraShadowMapped(name_, graphics_), cubeMapRenderer(graphics_), motionBlur(motionBlur_) {
    if (motionBlur && graphics->settings.postProcessEnabled) {
        createBlurTarget();
        const bool multisampled = graphics->settings.aaSamples != 1;
        blurShader = graphics->getShader(multisampled ? L"tzPostBlur_MS" : L"tzPostBlur");
        radialBlurShader = graphics->getShader(multisampled ? L"tzPostBlurRadialMS" : L"tzPostBlurRadial");
        matProjectionInv = blurShader->findVariable(L"matProjectionInv");
        matProjection = blurShader->findVariable(L"matProjection");
        cameraVelocity = blurShader->findVariable(L"cameraVelocity");
        matAngularVelocity = blurShader->findVariable(L"matAngularVelocity");
        fpsCorrection = blurShader->findVariable(L"fpsCorrection");
        quality = blurShader->findVariable(L"quality");
        speed = radialBlurShader->findVariable(L"speed");
    }
    setCubeMapSize(kDefaultCubeMapSide);
    // The listener goes through the virtual call, so a derived camera's override runs.
    graphics->resizeListeners.addListener(this, [this](const OnWindowResizeEvent& event) { onResize(event); });
}

CameraForward::~CameraForward() {
    graphics->resizeListeners.removeListener(this);
    blurTarget.reset();
    hdr.reset();
    // The manager must not keep pointing at the cube map freed here.
    if (graphics->reflectionCubeMap == cubeMap.get()) graphics->reflectionCubeMap = nullptr;
    cubeMap.reset();
}

void CameraForward::render(Node*, float) {}

void CameraForward::createBlurTarget() {
    const int32_t type = graphics->settings.aaSamples == 1 ? RenderTarget::kRgba16F : RenderTarget::kRgba16FMultisampled;
    blurTarget = std::make_unique<RenderTarget>(graphics, type, graphics->settings.width, graphics->settings.height,
                                                true, true, 1);
}

bool CameraForward::blurReady() const { return motionBlur && blurTarget && blurShader; }

void CameraForward::setCubeMapSize(int32_t side) {
    if (graphics->reflectionCubeMap == cubeMap.get()) graphics->reflectionCubeMap = nullptr;
    cubeMap.reset();
    side = std::max(side, 1);
    cubeMap = std::make_unique<CubeMap>(side, kCubeMapKind, cubeMapMips(side));
}

bool CameraForward::cubeMapFits(int32_t side) { return vrxCubeTargetFits(side, kCubeMapKind, cubeMapMips(side)); }

void CameraForward::resetAdaptation() {
    if (!hdr) return;
    hdr->adaptedLuminance[1]->clear();
    hdr->adaptedLuminance[2]->clear();
}

void CameraForward::onResize(const OnWindowResizeEvent& event) {
    // A minimised window reports 0 x 0: the targets keep their size until it comes back.
    if (event.width <= 0 || event.height <= 0) return;
    if (hdr) {
        hdr.reset();
        hdr = std::make_unique<HDR>(graphics);
    }
    if (blurTarget) {
        blurTarget.reset();
        createBlurTarget();
    }
}

void CameraForward::bindSceneTarget() {
    if (hdr) {
        vrxSetRenderTargets(hdr->sceneTarget->color, vrxGetDepthBuffer());
        return;
    }
    // Without an HDR object the scene target is the output renderFrame bound: the blur target
    // must not stay bound while the solve reads it.
    graphics->bindBackBuffer();
}

void CameraForward::renderFrame(Node* blurred, Node* unblurred, Node* root, float dt) {
    graphics->unbindTexture(5);
    if (hdr) target = hdr->sceneTarget;

    shadowMapPass(root, dt);
    graphics->profiler->mark(L"SHADOW_MAP");

    if (blurred) cubeMapRenderer.render(cubeMap.get(), blurred, this);

    if (hdr) hdr->bindScene();
    else graphics->bindBackBuffer();

    graphics->beginCapture();
    if (blurReady()) renderBlurred(blurred, unblurred, root, dt);
    else renderPass(root, dt);
    graphics->endCapture();
    graphics->unbindTexture(5);
    graphics->unbindTexture(3);
}

void CameraForward::renderBlurred(Node* blurred, Node* unblurred, Node* root, float dt) {
    graphics->setDepthMode(0);
    const int32_t layer = static_cast<int32_t>(maxLayer);
    CameraMeshFilter opaqueFilter(this, 0, layer);
    MaterialFilter materialFilter;
    RenderContext context{&materialFilter, &opaqueFilter, graphics, this};

    graphics->setRenderTarget(blurTarget.get());
    graphics->setViewport(0, 0, blurTarget->width, blurTarget->height);
    graphics->setRasterizerMode(0);
    apply();
    clear();
    // The blur solve reads the blurred part's colours: the sky must be in them.
    renderWithSky(context, blurred, [&] {
        if (blurred) blurred->render(context);
    });
    apply();
    graphics->profiler->mark(L"BLUR_PASS");

    solveBlur(dt);
    graphics->profiler->mark(L"BLUR_SOLVE");

    if (unblurred) unblurred->render(context);
    graphics->profiler->mark(L"UNBLUR_PASS");

    // The transparent pass shares the material filter, so it does not bind the last opaque
    // material again.
    CameraMeshFilter transparentFilter(this, 1, layer);
    RenderContext transparent{&materialFilter, &transparentFilter, graphics, this};
    graphics->setDepthMode(1);
    if (root) root->render(transparent);
    graphics->setDepthMode(0);
    graphics->profiler->mark(L"TRANSP_PASS");
}

void CameraForward::solveBlur(float dt) {
    bindSceneTarget();
    graphics->setTextureFromTarget(kBlurColorSlot, blurTarget.get());
    graphics->setDepthTextureFromTarget(kBlurDepthSlot, blurTarget.get());

    const mat44f p = graphics->getProjection();
    writeMatrix(matProjectionInv, inverse(p));
    writeMatrix(matProjection, p);

    // Until the first solve there is no previous transform: no motion rather than a jump from
    // the origin.
    const mat44f current = getWorldMatrix();
    const mat44f previous = isZero(previousTransform) ? current : previousTransform;
    // A frame of no length has no speed.
    const float perSecond = dt > 0 ? kBlurScale / dt : 0;

    const mat44f v = graphics->getView();
    const vec3f velocity = (transformPoint(row(current, 3), v) - transformPoint(row(previous, 3), v)) * perSecond;
    writeVariable(cameraVelocity, &velocity);

    const vec3f a = viewDirection(current, v);
    const vec3f b = viewDirection(previous, v);
    const vec3f axis = normalizeSafe(cross(a, b));
    const float d = dot(b, a);
    float angle = 0;
    if (d < 1) angle = std::acos(std::max(d, -1.0f)) * perSecond;
    if (d < kLargeTurnCosine) angle = smoothedAngularSpeed + (angle - smoothedAngularSpeed) * kLargeTurnSmoothing;
    smoothedAngularSpeed = angle;
    writeMatrix(matAngularVelocity, axisRotation(axis, angle));

    writeVariable(quality, &blurQuality);
    previousTransform = current;

    for (ConstantBuffer* buffer : blurShader->buffers)
        if (!buffer->shared) buffer->apply();

    graphics->setWorld(mat44f::identity());
    graphics->clearDepth(1.0f);
    graphics->setBlendMode(0);
    graphics->setDepthMode(3);
    graphics->renderer->drawFullScreenQuad(blurShader);
    graphics->setDepthMode(0);
    graphics->unbindTexture(kBlurDepthSlot);
    graphics->unbindTexture(kBlurColorSlot);
}

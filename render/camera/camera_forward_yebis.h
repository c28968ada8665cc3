#pragma once
// The main camera with post-processing: the forward camera's frame goes into a floating-point
// scene target (resolved when multisampled), the post-effects kit turns it into the final image
// with the values of the current post-processing set, and an optional FXAA pass writes it to
// the back buffer. Without post-processing in the video settings it is a plain CameraForward.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/camera/camera_forward.h"
#include "render/camera/heat_shimmer_particles.h"
#include "render/camera/post_process_params.h"

namespace pfx {
class EffectContext;
}
struct vrxRenderTarget;

// The process-wide kit context; at most one exists at a time.
extern std::unique_ptr<pfx::EffectContext> g_pPfxContext;

class CameraForwardYebis : public CameraForward {
public:
    // With post-processing on, loads the shaders and the "default" set (a missing one is a
    // critical error), builds the targets and the kit context.
    CameraForwardYebis(const std::wstring& name, GraphicsManager* graphics, bool motionBlur);
    ~CameraForwardYebis() override;

    void renderFrame(Node* blurred, Node* unblurred, Node* root, float dt) override;
    void onResize(const OnWindowResizeEvent& event) override;
    void bindSceneTarget() override;
    // Resets the pipeline and binds the back buffer without depth over the whole window.
    virtual void bindBackBuffer();
    // Where the kit writes: the FXAA target's colour when there is one, else the back buffer.
    virtual vrxRenderTarget* getOutputTarget();

    // False (and nothing changes) for the set in use or a set that cannot be loaded.
    bool setPPSet(const std::wstring& name);
    // Reads a set file into the parameter block; false when it is not found or not readable.
    bool loadPPSet(const std::wstring& name);
    void applyPostProcessing();

    std::vector<std::function<void(bool)>> frameListeners;
    bool blurPermitted = true;
    bool setExposureRange = true;
    vec3f sunScreenPosition;
    float currentExposure = 0;
    std::wstring setName;
    float brightness = 0, saturation = 0;
    std::unique_ptr<HeatShimmerParticles> heatShimmerParticles;
    std::unique_ptr<RenderTarget> sceneTarget;
    RenderTarget* resolveTarget = nullptr;   // the scene target itself without multisampling
    std::unique_ptr<RenderTarget> ownedResolveTarget;
    std::unique_ptr<RenderTarget> depthResolveTarget;
    int32_t targetIndex = 0;
    Shader* depthResolveShader = nullptr;
    Shader* fxaaShader = nullptr;
    PostProcessParams params;
    bool fxaaEnabled = false;
    int32_t width = 0, height = 0;
    int32_t qualityLevel = 0;   // the video settings' QUALITY, 0 .. 5: the glare buffers' share of the width
    std::unique_ptr<RenderTarget> fxaaTarget;

private:
    bool multisampled() const;
    void rebuildTargets();
    void setKitSources();
    void instantiateContext();
    void prepareCameraData(float dt);
    void scenePass(Node* blurred, Node* unblurred, Node* root, float dt);
    // Whether this frame's effects read the scene depth (depth of field, god rays): the
    // multisampled depth is resolved only then.
    bool kitReadsDepth() const;
    void pushParameters();
};

// Ends the kit context: uninitialise, free its device resources, release it. Nothing without one.
void releasePostEffectsContext();

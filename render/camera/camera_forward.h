#pragma once
// The main scene camera: once per frame it draws the shadow maps, refreshes the reflection cube
// map of the environment, and draws the scene to the back buffer (or the HDR scene target). With
// motion blur the environment is drawn into a target of its own and smeared by the camera's
// motion; the car and the transparent pass are drawn sharp over it.
#include <cstdint>
#include <memory>
#include <string>

#include "core/mat44f.h"
#include "core/render_window.h"
#include "render/camera/camera_shadow_mapped.h"
#include "render/camera/cube_map_renderer.h"

class CubeMap;
class HDR;
class Node;
class RenderTarget;
class Shader;
class ShaderVariable;

class CameraForward : public CameraShadowMapped {
public:
    static constexpr int32_t kDefaultCubeMapSide = 512;
    static constexpr int32_t kCubeMapMips = 7;

    // Registers onResize on the manager's resize listeners. The blur resources exist only with
    // the flag and post-processing both on.
    CameraForward(const std::wstring& name, GraphicsManager* graphics, bool motionBlur);
    // Removes the resize listener first, so no resize reaches a half-destroyed camera.
    ~CameraForward() override;

    // Empty: the frame is drawn by renderFrame.
    void render(Node* root, float dt) override;

    // One frame: shadow maps of `root`, the cube map of `blurred` (skipped when it is null: the
    // previous cube map stays bound), then the scene pass.
    virtual void renderFrame(Node* blurred, Node* unblurred, Node* root, float dt);
    // Clears the HDR adaptation when there is an HDR object.
    virtual void resetAdaptation();
    // Recreates the window-sized targets; the cube map keeps its side.
    virtual void onResize(const OnWindowResizeEvent& event);
    // Where the sharp part goes after the blur solve: the HDR scene colour with the main depth
    // buffer when there is an HDR object; nothing otherwise (the bound output stays).
    virtual void bindSceneTarget();

    // Replaces the cube map with one of this side (RGBA16F faces, 7 mips, or the whole chain of a
    // smaller side).
    void setCubeMapSize(int32_t side);
    // Whether the device has room for the cube map setCubeMapSize makes of this side.
    static bool cubeMapFits(int32_t side);

    // The motion-blur frame: blurred part with the sky into the blur target, the solve into the
    // scene target, then the sharp part and the transparent pass.
    void renderBlurred(Node* blurred, Node* unblurred, Node* root, float dt);
    // Draws the blur target's image into the scene target, smeared by the camera motion since
    // the last solve, and writes its depth.
    void solveBlur(float dt);

    // True when the blurred frame can be drawn: the flag and its target and shader.
    bool blurReady() const;

    float blurQuality = 8;
    bool chromaticAberration = true;
    CubeMapRenderer cubeMapRenderer;
    std::unique_ptr<CubeMap> cubeMap;
    std::unique_ptr<HDR> hdr;               // nothing creates one; kept for the HDR path
    std::unique_ptr<RenderTarget> blurTarget;  // window-sized colour and depth of the blurred part
    bool motionBlur = false;
    Shader* blurShader = nullptr;        // owned by the shader manager
    Shader* radialBlurShader = nullptr;  // loaded, never drawn with
    ShaderVariable* speed = nullptr;     // of the radial shader
    ShaderVariable* matProjectionInv = nullptr;
    ShaderVariable* matProjection = nullptr;
    ShaderVariable* cameraVelocity = nullptr;
    ShaderVariable* matAngularVelocity = nullptr;
    ShaderVariable* quality = nullptr;
    ShaderVariable* fpsCorrection = nullptr;
    mat44f previousTransform;          // the camera transform at the last solve; all 0 at first
    float smoothedAngularSpeed = 0;    // the angle of the last solve

private:
    void createBlurTarget();
};

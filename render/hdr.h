#pragma once
// The resources of a high-dynamic-range scene path: a floating-point scene target (multisampled
// with anti-aliasing), bloom and luminance targets, the shaders of the bloom, adaptation and
// tone-mapping chain with their tunable variables, and the levels of "system/cfg/hdr.ini".
#include <cstdint>
#include <memory>

class GraphicsManager;
class RenderTarget;
class Shader;
class ShaderVariable;

class HDR {
public:
    // Sized to the window at this moment; a resize replaces the whole object.
    explicit HDR(GraphicsManager* graphics);
    virtual ~HDR();
    HDR(const HDR&) = delete;
    HDR& operator=(const HDR&) = delete;

    // Binds the scene target with the window viewport and clears the chain's targets.
    void bindScene();

    RenderTarget* sceneTarget = nullptr;  // the resolve target itself without anti-aliasing
    float highPassLevel = 0.9f;
    float bloomLevel = 1;
    float bloomBase = 1;
    int32_t blurIterations = 4;
    GraphicsManager* graphics = nullptr;
    std::unique_ptr<RenderTarget> resolveTarget;
    std::unique_ptr<RenderTarget> sceneCopyTarget;
    std::unique_ptr<RenderTarget> bloomTarget0;
    std::unique_ptr<RenderTarget> luminanceTarget;
    std::unique_ptr<RenderTarget> bloomTarget1;
    std::unique_ptr<RenderTarget> bloomTarget2;
    std::unique_ptr<RenderTarget> adaptedLuminance[3];

    Shader* adaptLuminanceShader = nullptr;
    Shader* copyLuminanceShader = nullptr;
    Shader* fogShader = nullptr;
    Shader* copyShader = nullptr;
    Shader* highPassShader = nullptr;
    Shader* blurHShader = nullptr;
    Shader* blurVShader = nullptr;
    Shader* toneMapShader = nullptr;

    ShaderVariable* deltaT = nullptr;
    ShaderVariable* threshold = nullptr;
    ShaderVariable* bloomLevelVariable = nullptr;
    ShaderVariable* baseLevelVariable = nullptr;

private:
    void readSettings();
    std::unique_ptr<RenderTarget> multisampledScene;  // null without anti-aliasing
};

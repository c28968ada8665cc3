#pragma once
// The single render front-end: starts the device layer, owns the shaders, textures, shared
// constant buffers, samplers, immediate-mode renderers and GPU profiler, caches bound state, holds
// the lighting model and frames every rendered frame.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/graphics_settings.h"
#include "core/mat44f.h"
#include "core/render_window.h"
#include "core/vectors.h"
#include "platform/gpu/gpu.h"
#include "render/shader_manager.h"
#include "render/texture_ref.h"

class Camera;
class ConstantBuffer;
class CubeMap;
class GLRenderer;
class GpuProfiler;
class IndexBuffer;
class IVertexBuffer;
class Node;
class PvsProcessor;
class RenderTarget;
class ResourceStore;
struct vrxRenderTarget;
class Shader;
struct vrxTexture;

struct LightingParams {
    vec3f lightDirection{1, -1, 1};
    vec3f baseSunColor{1, 0.97f, 0.92f};
    vec3f horizonLow{1, 1, 1}, horizonHigh{1, 1, 1};
    vec3f skyLow{1, 1, 1}, skyHigh{1, 1, 1};
    vec3f sunLow{1, 1, 1}, sunHigh{1, 1, 1};
    float sunAngle = 40;
    float sunAngleY = 0;
    float sunAngleX = 45;
    vec3f ambientLow{1, 1, 1}, ambientHigh{1, 1, 1};
    vec3f lightingColor{0.1f, 0.7f, 0.9f};
    float lightingValueA = 2000;
    float lightingValueB = 0.5f;
    float lightingVector[4] = {0.6f, 0.7f, 0.2f, 0};
    float lightingValueC = 1.0f;
    float lightingValueD = 0;
    float angleGamma = 1.0f;
};

class GraphicsManager {
public:
    static constexpr int32_t kTextureSlots = 32;
    static constexpr int32_t kSamplerCount = 7;

    explicit GraphicsManager(const GraphicsSettings& settings);
    virtual ~GraphicsManager();
    GraphicsManager(const GraphicsManager&) = delete;
    GraphicsManager& operator=(const GraphicsManager&) = delete;

    // Frame and targets.
    void beginFrame();
    void endFrame();
    void set2D();
    void bindBackBuffer();
    void setRenderTarget(RenderTarget* target);
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height);
    void clearColor(const float color[4]);
    void clearDepth(float depth);
    void resize(int32_t width, int32_t height);

    // Matrices and buffers.
    void setProjection(const mat44f& m);
    void setView(const mat44f& m, const Camera* camera = nullptr);
    void setWorld(const mat44f& m);
    mat44f getProjection() const { return projection; }
    mat44f getView() const { return view; }
    void applySharedBuffers();
    ConstantBuffer* getSharedConstantBuffer(const std::wstring& name) const;
    void setShadowBias(float bias0, float bias1, float bias2);
    void setShadowMatrix(int32_t cascade, const mat44f& m);
    void setShadowMap(int32_t cascade, RenderTarget* target);

    // States, textures and drawing.
    void setBlendMode(int32_t mode);
    void setDepthMode(int32_t mode);
    void setRasterizerMode(int32_t mode);
    void resetState();
    void setShader(Shader* shader);
    void setTexture(int32_t slot, const TextureRef& texture);
    void unbindTexture(int32_t slot);
    // A target without the texture asked for unbinds the slot; a null target does nothing.
    void setTextureFromTarget(int32_t slot, RenderTarget* target);
    void setDepthTextureFromTarget(int32_t slot, RenderTarget* target);
    // Notes a slot bound around the manager with a render target's or a cube map's texture.
    void noteTargetTexture(int32_t slot);
    void setVertexBuffer(IVertexBuffer* buffer);
    void setIndexBuffer(IndexBuffer* buffer);
    void drawIndexed(int32_t indexCount, int32_t firstIndex, int32_t baseVertex);
    void beginCapture() { capturing = true; }
    void endCapture() { capturing = false; }
    void bindSamplers();
    void compile(Node* root);

    // Resources and utilities.
    // Exits with code 1 when the shader cannot be loaded. The user learns why (reportToUser):
    // the shader and what asked for it (a model file; empty: the program itself).
    Shader* getShader(const std::wstring& name, const std::wstring& requester = {});
    // What getShader does when a shader cannot be loaded, after flushing the output: ends the
    // program (std::exit). A tool that reads untrusted models in a loop may put a handler that
    // does not return here (one that throws), so the next model is read in the same process.
    static void (*missingShaderExit)(int code);
    GLRenderer* createRenderer(int32_t capacity);
    void setLightDirectionOverride(const vec3f& direction) { lightOverrideDirection = direction; }
    void updateLighting();
    static mat44f makeOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane);

    bool lightOverride = false;
    float exposure = 1.0f;
    GraphicsSettings settings;
    int32_t drawCalls = 0;
    int32_t capturedDrawCalls = 0;
    int32_t triangles = 0;
    int32_t capturedTriangles = 0;
    bool capturing = false;
    LightingParams lighting;
    int32_t maxFrameLatency = 0;
    float mipLodBias = 0;
    bool keepViewport = false;
    GpuProfiler* profiler = nullptr;
    PvsProcessor* visibility = nullptr;
    CubeMap* reflectionCubeMap = nullptr;
    Event<OnWindowResizeEvent> resizeListeners;
    Event<OnWindowResizeEvent> preResizeListeners;
    ResourceStore* textures = nullptr;
    vrxTexture* boundTextures[kTextureSlots] = {};
    // Slots that may hold a render target's or a cube map's texture, which boundTextures cannot
    // name: setTexture binds over them, unbindTexture clears them.
    bool targetTextureBound[kTextureSlots] = {};
    int32_t rasterizerMode = 0;
    int32_t blendMode = 0;
    int32_t depthMode = 0;
    mat44f projection;
    mat44f view;
    mat44f world;
    Shader* boundShader = nullptr;
    bool cubeMapPass = false;
    GLRenderer* renderer = nullptr;
    vec3f lightOverrideDirection;
    std::vector<GLRenderer*> renderers;
    gpu::SamplerState* samplers[kSamplerCount] = {};
    ConstantBuffer* cbCamera = nullptr;
    ConstantBuffer* cbPerObject = nullptr;
    ConstantBuffer* cbLighting = nullptr;
    ConstantBuffer* cbShadowMaps = nullptr;
    std::map<std::wstring, ConstantBuffer*> sharedBuffers;
    ShaderManager shaders{this};

private:
    void startDevice();
    void createSharedBuffers();
    void createSamplers();
    void readGraphicsSettings();
    // Brings the window's size within what the device makes a back buffer of, before it starts.
    void fitWindowToDevice();
    void readColorCurves();
    void writeViewportReciprocals(int32_t width, int32_t height);
    bool validSlot(int32_t slot) const;
    // Binds a target's colour or depth view to the slot (unbinding when there is none) and notes it.
    void bindTargetTexture(int32_t slot, vrxRenderTarget* texture);
    int32_t viewportWidth = 0, viewportHeight = 0;
};

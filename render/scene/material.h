#pragma once
// A surface: a shader with the material's own copies of its constant buffers, named values
// written into them, textures for its texture resources, and the states its meshes draw under.
// Shared by reference count between meshes and material lists.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/vectors.h"
#include "render/scene/render_context.h"
#include "render/texture_ref.h"

class ConstantBuffer;
class GraphicsManager;
class Shader;
class ShaderVariable;

// One named value; the width that matches the variable's type is the one that reaches the GPU.
class MaterialVar {
public:
    explicit MaterialVar(const std::wstring& name, ShaderVariable* variable) : name(name), variable(variable) {}
    // Writes the typed value into the material's buffer copy.
    void apply();
    void copyValuesFrom(const MaterialVar& other);

    std::wstring name;
    float valueFloat = 0;
    vec2f valueFloat2;
    vec3f valueFloat3;
    vec4f valueFloat4;
    float valueMatrix[16] = {};
    ShaderVariable* variable = nullptr;  // owned by the material
};

struct TextureSlot {
    int32_t slot = 0;  // pixel-shader texture register
    TextureRef texture;
    std::wstring resourceName;
};

class Material {
public:
    Material(const std::wstring& name, GraphicsManager* graphics);
    // A copy with its own buffers and a new id; values, textures, depth mode and tyre flag
    // follow the source.
    Material(const Material& source);
    ~Material();
    Material& operator=(const Material&) = delete;

    // Looks the shader up (fatal when missing, naming the requester: the model file that holds
    // the material) and rebuilds buffers, variables and slots; values and textures survive for
    // the names both shaders share.
    void setShader(const std::wstring& shaderName, const std::wstring& requester = {});
    MaterialVar* getVar(const std::wstring& varName);
    void setVar(const std::wstring& varName, float value);
    void setVar(const std::wstring& varName, const vec3f& value);
    void setTexture(const std::wstring& resourceName, const TextureRef& texture);
    int32_t getTextureSlotIndex(const std::wstring& resourceName) const;
    ConstantBuffer* getBufferFromSlot(int32_t slot) const;
    // Binds states, textures, shader and buffer copies; through the pass's material filter only.
    void apply(RenderContext& context);
    // Whether what it draws needs what lies behind it drawn first: it blends, writes no colour,
    // or writes no depth that would keep a later background from covering it.
    bool needsBackdrop() const { return depthMode == 1 || depthMode == 2 || blendMode == 1 || blendMode == 3; }

    std::wstring name;
    Shader* shader = nullptr;  // owned by the shader manager
    GraphicsManager* graphics = nullptr;
    std::vector<std::unique_ptr<MaterialVar>> variables;
    std::vector<TextureSlot> textureSlots;
    std::vector<std::unique_ptr<ConstantBuffer>> buffers;
    std::vector<std::unique_ptr<ShaderVariable>> shaderVariables;
    int32_t id = 0;
    int32_t depthMode = 0;
    int32_t blendMode = 0;      // 0 opaque, 1 alpha-blended, 2 alpha-tested
    int32_t rasterizerMode = 0;
    bool isTyre = false;

private:
    void rebuild(Shader* newShader);
    static int32_t nextId();
};

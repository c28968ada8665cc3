/*
 * Wraps a device shader. The constructor reads its properties, makes a ConstantBuffer for each
 * buffer the graphics manager does not share, a ShaderVariable for each variable that fits inside
 * one of those buffers, and a ShaderResource per texture. Variables hold raw pointers into the
 * shader's own buffers, so the destructor frees the variables before the buffers.
 */
#include "render/shader.h"

#include "core/path.h"
#include "platform/os/print.h"
#include "render/graphics_manager.h"

namespace {

int32_t g_shaderCounter = 0;

// Maps a byte size to the ShaderVariable type code: 4 float, 8 float2, 12 float3, 16 float4, 64
// matrix; any other size, such as 48, gives 5.
int32_t typeForSize(int32_t size) {
    switch (size) {
    case 4: return 0;
    case 8: return 1;
    case 12: return 2;
    case 16: return 3;
    case 64: return 4;
    default: return 5;
    }
}

}  // namespace

ShaderVariable::ShaderVariable(const std::wstring& name, ConstantBuffer* buffer, int32_t offset, int32_t size)
    : name(name), type(typeForSize(size)), size(size), offset(offset), buffer(buffer) {
    // Bone palettes are arrays by design.
    if (type == 5 && name != L"bones") os::print("ERROR: Variable type cannot be found\n");
}

ShaderVariable::~ShaderVariable() = default;

void ShaderVariable::set(const void* value) {
    // A variable with no buffer ignores writes.
    if (buffer) buffer->setData(value, offset, size);
}

Shader::Shader(GraphicsManager* graphics, const std::wstring& path) : graphics(graphics), path(path) {
    device = vrxLoadShader(path);
    alphaTest = vrxGetShaderProperty(device, 0) != 0;
    layout = vrxGetShaderProperty(device, 1);
    name = Path::getFileNameWithoutExtension(path);
    // Ids start at 1 and grow across every shader made during the run.
    id = ++g_shaderCounter;

    auto isShared = [&](const std::wstring& bufferName) {
        return graphics && graphics->getSharedConstantBuffer(bufferName) != nullptr;
    };
    for (int32_t i = 0; i < vrxGetShaderConstantBufferCount(device); ++i) {
        const vrxShaderConstantBuffer cb = vrxGetShaderConstantBuffer(device, i);
        if (!isShared(cb.name)) buffers.push_back(new ConstantBuffer(cb.slot, cb.size));
    }
    for (int32_t i = 0; i < vrxGetShaderVariableCount(device); ++i) {
        const vrxShaderVariable v = vrxGetShaderVariable(device, i);
        // A repeated name keeps the first variable found; variables of shared buffers are left to
        // the manager.
        if (isShared(v.bufferName) || findVariable(v.name)) continue;
        ConstantBuffer* owner = nullptr;
        for (ConstantBuffer* b : buffers)
            if (b->slot == v.bufferSlot) {
                owner = b;
                break;
            }
        // A buffer whose slot another buffer of the pair took has no storage of its own here.
        if (!owner || v.offset < 0 || v.size < 0 || v.offset + v.size > owner->size) {
            os::print("ERROR: Shader %S variable %S has no buffer of its own on slot %d, skipped\n", name.c_str(),
                      v.name.c_str(), v.bufferSlot);
            continue;
        }
        variables.push_back(new ShaderVariable(v.name, owner, v.offset, v.size));
    }
    for (int32_t i = 0; i < vrxGetShaderTextureCount(device); ++i) {
        const vrxShaderTexture t = vrxGetShaderTexture(device, i);
        resources.push_back(new ShaderResource(t.name, t.slot));
    }
}

Shader::~Shader() {
    for (ShaderVariable* v : variables) delete v;
    for (ShaderResource* r : resources) delete r;
    for (ConstantBuffer* b : buffers) delete b;
    vrxFreeShader(device);
}

void Shader::bind() { vrxBindShader(device); }

ShaderVariable* Shader::findVariable(const std::wstring& variableName) const {
    for (ShaderVariable* v : variables)
        if (v->name == variableName) return v;
    return nullptr;
}

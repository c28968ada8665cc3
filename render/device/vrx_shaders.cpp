/*
 * Loads a vertex and pixel shader pair from its compiled blobs and its metadata file, then merges
 * the reflection of both stages into the shader record. The metadata chooses alpha testing and the
 * vertex layout, and its SAMPLERS section sets the pixel shader's sampler slots. Input layouts are
 * built from vrxLayoutElements and kept in the device state per layout number, shared by every
 * shader of that layout. vrxBindShader skips setting the input layout when it is already current,
 * and it relies on vrxResetPipeline to clear its record of the current layout.
 */
#include "render/device/vrx_shaders.h"

#include <string>

#include "core/ini_reader.h"
#include "platform/os/files.h"
#include "platform/os/print.h"
#include "platform/os/utf8.h"
#include "render/device/vrx_device.h"

namespace {

// Engine-owned texture registers: shadow maps 6-8, environment cube map 10 and the rest up to 19.
bool isEngineTextureSlot(uint32_t slot) { return slot >= 6 && slot <= 19; }

gpu::InputElementDesc element(const char* semantic, uint32_t index, gpu::Format format, uint32_t offset) {
    gpu::InputElementDesc e;
    e.semanticName = semantic;
    e.semanticIndex = index;
    e.format = format;
    e.alignedByteOffset = offset;
    return e;
}

// Merges one stage's reflection into the shader. Constant buffers already listed by name or by
// slot are skipped, and variables already listed by name, so the pixel stage read after the vertex
// stage adds only new entries. Textures are not checked for repeats, and engine slots are left
// out.
void reflectStage(const gpu::Shader* stage, vrxShader* shader) {
    if (!stage) return;
    const gpu::ShaderReflection& r = stage->reflection();
    for (const auto& cb : r.constantBuffers) {
        const std::wstring name = os::fromUtf8(cb.name);
        bool listed = false;
        for (const auto& existing : shader->constantBuffers)
            if (existing.name == name || existing.slot == static_cast<int32_t>(cb.slot)) listed = true;
        if (!listed) shader->constantBuffers.push_back({name, static_cast<int32_t>(cb.size), static_cast<int32_t>(cb.slot)});
    }
    for (const auto& v : r.variables) {
        const std::wstring name = os::fromUtf8(v.name);
        bool listed = false;
        for (const auto& existing : shader->variables)
            if (existing.name == name) listed = true;
        if (!listed)
            shader->variables.push_back({name, os::fromUtf8(v.buffer), static_cast<int32_t>(v.bufferSlot),
                                         static_cast<int32_t>(v.size), static_cast<int32_t>(v.offset)});
    }
    for (const auto& t : r.textures)
        if (!isEngineTextureSlot(t.slot))
            shader->textureResources.push_back({os::fromUtf8(t.name), static_cast<int32_t>(t.slot)});
}

// The sampler slots that the metadata's [SAMPLERS] section names for the pixel shader's textures.
void applySamplerSlots(INIReader& meta, gpu::PixelShader* ps) {
    if (!ps || !meta.ready || !meta.hasSection(L"SAMPLERS")) return;
    for (const auto& [name, value] : meta.getKeys(L"SAMPLERS")) {
        try {
            // A value that is not a number makes stoul throw; the error is printed and the
            // remaining entries are still applied.
            ps->setSamplerSlot(os::toUtf8(name), static_cast<uint32_t>(std::stoul(value)));
        } catch (const std::exception&) {
            os::print("ERROR: Bad sampler slot for %S\n", name.c_str());
        }
    }
}

// Built once per layout number and kept in the device state. A failure is not stored, so the next
// shader of that layout tries again. It expects a device, which vrxLoadShader has already checked.
gpu::InputLayout* layoutFor(int32_t layout) {
    vrxDeviceState& s = vrxState();
    auto found = s.inputLayouts.find(layout);
    if (found != s.inputLayouts.end()) return found->second;
    const std::vector<gpu::InputElementDesc> elements = vrxLayoutElements(layout);
    gpu::InputLayout* created = nullptr;
    if (elements.empty() ||
        gpu::failed(s.device->createInputLayout(elements.data(), static_cast<uint32_t>(elements.size()), &created))) {
        os::print("ERROR: CreateInputLayout failed for layout %d\n", layout);
        return nullptr;
    }
    s.inputLayouts[layout] = created;
    return created;
}

}  // namespace

// Each element's offset follows the one before it: in layout 0, NORMAL starts at 12 after three
// position floats, and TANGENT starts at 32 after the two texcoord floats at 24. Layout 1 appends
// two 16-byte texcoords at 44 and 60.
std::vector<gpu::InputElementDesc> vrxLayoutElements(int32_t layout) {
    using namespace gpu::format;
    switch (layout) {
    case 0:
    case 1: {
        std::vector<gpu::InputElementDesc> e = {
            element("POSITION", 0, R32G32B32_FLOAT, 0), element("NORMAL", 0, R32G32B32_FLOAT, 12),
            element("TEXCOORD", 0, R32G32_FLOAT, 24), element("TANGENT", 0, R32G32B32_FLOAT, 32)};
        if (layout == 1) {
            e.push_back(element("TEXCOORD", 1, R32G32B32A32_FLOAT, 44));
            e.push_back(element("TEXCOORD", 2, R32G32B32A32_FLOAT, 60));
        }
        return e;
    }
    case 2:
        return {element("POSITION", 0, R32G32B32_FLOAT, 0), element("COLOR", 0, R32G32B32A32_FLOAT, 12),
                element("TEXCOORD", 0, R32G32_FLOAT, 28)};
    case 3:
        return {element("POSITION", 0, R32G32_FLOAT, 0), element("COLOR", 0, R32G32B32A32_FLOAT, 8),
                element("TEXCOORD", 0, R32G32_FLOAT, 24)};
    default:
        return {};
    }
}

vrxShader* vrxLoadShader(const std::wstring& path) {
    auto* shader = new vrxShader;
    shader->path = path;
    gpu::Device* device = vrxState().device;

    const std::wstring metaPath = path + L"_meta.ini";
    INIReader meta(metaPath);
    if (!meta.ready) {
        os::print("ERROR: Cannot find shader meta %S\n", metaPath.c_str());
    } else {
        shader->alphaTest = meta.getInt(L"METADATA", L"ALPHATEST") != 0;
        // Without metadata the defaults stay: no alpha test and layout 0. PARTICLE is checked
        // before SKINNED, so a shader flagged with both gets layout 2.
        if (meta.getInt(L"METADATA", L"PARTICLE") != 0) shader->layout = 2;
        else if (meta.getInt(L"METADATA", L"SKINNED") != 0) shader->layout = 1;
    }

    std::string blob;
    os::readWholeFile(path + L"_vs.fxo", blob);
    // A failed vertex shader leaves no reflection from that stage and no input layout, but the
    // pixel shader is still loaded.
    if (!device || gpu::failed(device->createVertexShader(blob.data(), blob.size(), &shader->vertexShader))) {
        os::print("ERROR: CreateVertexShader failed (%S)\n", path.c_str());
        if (device) os::print("%s\n", device->lastShaderLog().c_str());
    } else {
        reflectStage(shader->vertexShader, shader);
        shader->inputLayout = layoutFor(shader->layout);
    }

    blob.clear();
    os::readWholeFile(path + L"_ps.fxo", blob);
    if (!device || gpu::failed(device->createPixelShader(blob.data(), blob.size(), &shader->pixelShader))) {
        // The whole path, not just its first character.
        os::print("ERROR: CreatePixelShader failed (%s)\n", os::toUtf8(path).c_str());
        if (device) os::print("%s\n", device->lastShaderLog().c_str());
    } else {
        reflectStage(shader->pixelShader, shader);
        // The pixel stage is the only one whose sampler slots the metadata sets.
        applySamplerSlots(meta, shader->pixelShader);
    }
    return shader;
}

void vrxFreeShader(vrxShader* shader) {
    if (!shader) return;
    // Only the two stages are released; the input layout stays in the shared cache for other
    // shaders.
    gpu::safeRelease(shader->vertexShader);
    gpu::safeRelease(shader->pixelShader);
    delete shader;
}

void vrxBindShader(vrxShader* shader) {
    vrxDeviceState& s = vrxState();
    if (!shader || !s.context) return;
    if (shader->inputLayout != s.currentInputLayout) {
        s.context->setInputLayout(shader->inputLayout);
        s.currentInputLayout = shader->inputLayout;
    }
    s.context->setVertexShader(shader->vertexShader);
    s.context->setPixelShader(shader->pixelShader);
}

int32_t vrxGetShaderProperty(vrxShader* shader, int32_t which) {
    if (which == 0) return shader->alphaTest ? 1 : 0;
    if (which == 1) return shader->layout;
    return -1;
}

int32_t vrxGetShaderVariableCount(vrxShader* shader) { return static_cast<int32_t>(shader->variables.size()); }
// at throws std::out_of_range for an index outside the list.
vrxShaderVariable vrxGetShaderVariable(vrxShader* shader, int32_t index) { return shader->variables.at(index); }
int32_t vrxGetShaderConstantBufferCount(vrxShader* shader) {
    return static_cast<int32_t>(shader->constantBuffers.size());
}
vrxShaderConstantBuffer vrxGetShaderConstantBuffer(vrxShader* shader, int32_t index) {
    return shader->constantBuffers.at(index);
}
int32_t vrxGetShaderTextureCount(vrxShader* shader) { return static_cast<int32_t>(shader->textureResources.size()); }
vrxShaderTexture vrxGetShaderTexture(vrxShader* shader, int32_t index) { return shader->textureResources.at(index); }

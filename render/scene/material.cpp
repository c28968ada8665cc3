/*
 * Keeps a material's own copies of its shader's constant buffers and binds its states, textures,
 * shader and buffers when it is drawn. rebuild is the hub: setShader and the copy constructor call
 * it to make fresh buffer copies, point each named variable into them, and carry over values and
 * textures for names the old shader shared. getVar, setVar and setTexture then edit the records
 * and slots that rebuild made.
 */
#include "render/scene/material.h"

#include "platform/os/print.h"
#include "render/graphics_manager.h"
#include "render/scene/render_context.h"
#include "render/shader.h"

// Writes only the width that matches the variable's type, 0 to 4 for scalar through matrix; other
// types, and records without a variable or buffer, write nothing.
void MaterialVar::apply() {
    if (!variable || !variable->buffer) return;
    switch (variable->type) {
        case 0: variable->set(&valueFloat); break;
        case 1: variable->set(&valueFloat2); break;
        case 2: variable->set(&valueFloat3); break;
        case 3: variable->set(&valueFloat4); break;
        case 4: variable->set(valueMatrix); break;
        default: break;
    }
}

// Copies every width but neither the name nor the variable, so the record keeps pointing into its
// own material's buffer.
void MaterialVar::copyValuesFrom(const MaterialVar& other) {
    valueFloat = other.valueFloat;
    valueFloat2 = other.valueFloat2;
    valueFloat3 = other.valueFloat3;
    valueFloat4 = other.valueFloat4;
    std::copy(std::begin(other.valueMatrix), std::end(other.valueMatrix), valueMatrix);
}

// All materials share one counter starting at 1, so each constructed or copied material gets a new
// id.
int32_t Material::nextId() {
    static int32_t counter = 1;
    return counter++;
}

Material::Material(const std::wstring& name_, GraphicsManager* graphics_)
    : name(name_), graphics(graphics_), id(nextId()) {}

Material::Material(const Material& source)
    : name(source.name), graphics(source.graphics), blendMode(source.blendMode) {
    // The shader is fetched again by name and rebuilt, so this copy gets buffers of its own; slots
    // and values are then taken from the source.
    if (source.shader) rebuild(graphics->getShader(source.shader->name));
    textureSlots = source.textureSlots;
    // Variables are paired by position, which lines up because both lists were built from the same
    // shader's variable list.
    for (size_t i = 0; i < variables.size() && i < source.variables.size(); ++i) {
        variables[i]->copyValuesFrom(*source.variables[i]);
        variables[i]->apply();
    }
    id = nextId();
    depthMode = source.depthMode;
    isTyre = source.isTyre;
}

Material::~Material() = default;

void Material::setShader(const std::wstring& shaderName, const std::wstring& requester) {
    Shader* found = graphics->getShader(shaderName, requester);
    // Setting the shader a material already has keeps its buffers and values untouched.
    if (found == shader) return;
    rebuild(found);
}

ConstantBuffer* Material::getBufferFromSlot(int32_t slot) const {
    for (const auto& buffer : buffers)
        if (buffer->slot == slot) return buffer.get();
    return nullptr;
}

void Material::rebuild(Shader* newShader) {
    shader = newShader;

    buffers.clear();
    // Each buffer of the shader gets a copy with the same slot and size, marked dirty.
    for (const ConstantBuffer* own : shader->buffers) {
        auto copy = std::make_unique<ConstantBuffer>(own->slot, own->size);
        copy->markDirty();
        buffers.push_back(std::move(copy));
    }

    // The old records keep their values until the new ones have taken them; the old variables
    // point into the released buffers and go first.
    std::vector<std::unique_ptr<MaterialVar>> old = std::move(variables);
    variables.clear();
    for (auto& record : old) record->variable = nullptr;
    shaderVariables.clear();
    for (const ShaderVariable* source : shader->variables) {
        // A variable with no buffer looks up slot -1. When no copy has the slot, an error is
        // printed and the shader's own buffer is used.
        const int32_t slot = source->buffer ? source->buffer->slot : -1;
        ConstantBuffer* target = getBufferFromSlot(slot);
        if (!target) {
            os::print("ERROR: Material::getBufferFromSlot, Buffer not found! slot:%d\n", slot);
            target = source->buffer;
        }
        auto variable = std::make_unique<ShaderVariable>(source->name, target, source->offset, source->size);
        auto record = std::make_unique<MaterialVar>(source->name, variable.get());
        shaderVariables.push_back(std::move(variable));
        // Each record is applied first with its defaults, then again with the old values of a
        // same-named variable, if the old shader had one.
        record->apply();
        for (const auto& previous : old) {
            if (previous->name != record->name) continue;
            record->copyValuesFrom(*previous);
            record->apply();
            break;
        }
        variables.push_back(std::move(record));
    }

    // An alpha-tested shader forces blend mode 2, whatever was set before.
    if (shader->alphaTest) blendMode = 2;

    std::vector<TextureSlot> oldSlots = std::move(textureSlots);
    textureSlots.clear();
    for (const ShaderResource* resource : shader->resources) {
        TextureSlot slot{resource->slot, TextureRef(), resource->name};
        // Each old slot that matches by resource name or register passes its texture on; when
        // several match, the last one wins.
        for (const TextureSlot& previous : oldSlots)
            if (previous.resourceName == slot.resourceName || previous.slot == slot.slot)
                slot.texture = previous.texture;
        textureSlots.push_back(std::move(slot));
    }
}

MaterialVar* Material::getVar(const std::wstring& varName) {
    for (const auto& record : variables)
        if (record->name == varName) return record.get();
    os::print("ERROR: Material::getVar CANT FIND VAR %S for shader %S\n", varName.c_str(),
              shader ? shader->name.c_str() : L"");
    return nullptr;
}

void Material::setVar(const std::wstring& varName, float value) {
    if (MaterialVar* record = getVar(varName)) {
        record->valueFloat = value;
        record->apply();
    }
}

void Material::setVar(const std::wstring& varName, const vec3f& value) {
    if (MaterialVar* record = getVar(varName)) {
        record->valueFloat3 = value;
        record->apply();
    }
}

void Material::setTexture(const std::wstring& resourceName, const TextureRef& texture) {
    const int32_t index = getTextureSlotIndex(resourceName);
    if (index < 0) {
        os::print("ERROR: Material::setTexture CANT FIND Resource %S for shader %S\n", resourceName.c_str(),
                  shader ? shader->name.c_str() : L"");
        return;
    }
    textureSlots[static_cast<size_t>(index)].texture = texture;
}

// Returns the first slot with the name, or -1 when none has it.
int32_t Material::getTextureSlotIndex(const std::wstring& resourceName) const {
    for (size_t i = 0; i < textureSlots.size(); ++i)
        if (textureSlots[i].resourceName == resourceName) return static_cast<int32_t>(i);
    return -1;
}

// States come first, then textures by register, then the shader and the buffer copies.
void Material::apply(RenderContext& context) {
    graphics->setBlendMode(blendMode);
    graphics->setRasterizerMode(rasterizerMode);
    // In the transparent pass the camera's own depth state stays.
    if (!context.meshFilter || context.meshFilter->pass() == 0) graphics->setDepthMode(depthMode);
    for (const TextureSlot& slot : textureSlots) graphics->setTexture(slot.slot, slot.texture);
    graphics->setShader(shader);
    for (const auto& buffer : buffers) buffer->apply();
}

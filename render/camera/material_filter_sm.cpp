#include "render/camera/material_filter_sm.h"

#include "render/graphics_manager.h"
#include "render/scene/material.h"
#include "render/shader.h"

namespace {

// Material constants the alpha test reads live in the buffer at slot 4.
constexpr int32_t kMaterialConstantsSlot = 4;

}  // namespace

MaterialFilterSM::MaterialFilterSM(GraphicsManager* graphics_)
    : graphics(graphics_),
      alphaTestedShader(graphics_->getShader(L"tzShadowGenAT")),
      plainShader(graphics_->getShader(L"tzShadowGen")),
      skinnedShader(graphics_->getShader(L"tzShadowGenSKIN")) {}

void MaterialFilterSM::apply(const std::shared_ptr<Material>& material, RenderContext&) {
    if (!material) return;
    const bool alphaTested = material->blendMode != 0;
    Shader* shader = plainShader;
    if (material->shader && material->shader->layout == 1) {
        shader = skinnedShader;
    } else if (alphaTested) {
        shader = alphaTestedShader;
        // A material without a diffuse texture empties the slot, which the shader takes as white:
        // the previous material's texture must not shape this one's shadow.
        TextureRef diffuse;
        for (const TextureSlot& slot : material->textureSlots) {
            if (slot.slot != 0) continue;
            diffuse = slot.texture;
            break;
        }
        graphics->setTexture(0, diffuse);
    }
    graphics->setShader(shader);
    graphics->setBlendMode(0);
    if (alphaTested)
        for (const auto& buffer : material->buffers)
            if (buffer->slot == kMaterialConstantsSlot) {
                buffer->markDirty();
                buffer->apply();
            }
    graphics->setRasterizerMode(material->isTyre ? 2 : 1);
}

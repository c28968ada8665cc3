/*
 * Captures draw state in the constructor and writes it back in the destructor, in the order blend,
 * depth, rasterizer, shader, texture.
 */
#include "render/saved_draw_states.h"

#include "render/graphics_manager.h"

SavedDrawStates::SavedDrawStates(GraphicsManager* graphics_, int32_t slot)
    : graphics(graphics_),
      blendMode(graphics_->blendMode),
      depthMode(graphics_->depthMode),
      rasterizerMode(graphics_->rasterizerMode),
      shader(graphics_->boundShader),
      textureSlot(slot),
      texture(slot >= 0 && slot < GraphicsManager::kTextureSlots ? graphics_->boundTextures[slot] : nullptr) {}

SavedDrawStates::~SavedDrawStates() {
    graphics->setBlendMode(blendMode);
    graphics->setDepthMode(depthMode);
    graphics->setRasterizerMode(rasterizerMode);
    graphics->setShader(shader);
    graphics->setTexture(textureSlot, TextureRef(texture, L""));
}

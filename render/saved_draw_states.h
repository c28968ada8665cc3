#pragma once
// Keeps the graphics manager's blend, depth and rasterizer modes, its shader and the texture of
// one slot across an overlay drawn in the middle of a pass, and binds them again when it goes out
// of scope, so the pass's next drawable finds what its material filter believes is bound.
#include <cstdint>

class GraphicsManager;
class Shader;
struct vrxTexture;

class SavedDrawStates {
public:
    SavedDrawStates(GraphicsManager* graphics, int32_t textureSlot);
    ~SavedDrawStates();
    SavedDrawStates(const SavedDrawStates&) = delete;
    SavedDrawStates& operator=(const SavedDrawStates&) = delete;

private:
    GraphicsManager* graphics;
    int32_t blendMode;
    int32_t depthMode;
    int32_t rasterizerMode;
    Shader* shader;
    int32_t textureSlot;
    // A render target's texture on the slot has no record to bind again: the slot is left empty.
    vrxTexture* texture;
};

#pragma once
// The records handed down a tree when it is compiled and when a pass draws it.
#include <cstdint>

#include "core/mat44f.h"

class Camera;
class GraphicsManager;
class MaterialFilter;
class Renderable;

// Decides per drawable whether it is drawn in a pass.
class IMeshRenderFilter {
public:
    virtual ~IMeshRenderFilter() = default;
    // True when the renderable is drawn in this pass, given its parent's world matrix.
    virtual bool accept(Renderable* renderable, const mat44f& parentWorld) = 0;
    // The pass this filter serves (0 main, 1 transparent, 2 shadow); materials bind their own
    // depth state only in the main pass.
    virtual int32_t pass() const { return 0; }
};

// One pass: who applies materials, who filters drawables, and where they draw. Nothing is owned.
struct RenderContext {
    MaterialFilter* materialFilter = nullptr;
    IMeshRenderFilter* meshFilter = nullptr;
    GraphicsManager* graphics = nullptr;
    Camera* camera = nullptr;
};

// The device that receives the GPU buffers of a compiled tree.
struct CompileContext {
    GraphicsManager* graphics = nullptr;
};

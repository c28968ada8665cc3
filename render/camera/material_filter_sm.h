#pragma once
// The shadow pass's material filter: every material draws with one of three depth-only shaders
// (plain, alpha-tested, skinned), keeping only what the alpha test reads.
#include "render/scene/material_filter.h"

class GraphicsManager;
class Shader;

class MaterialFilterSM : public MaterialFilter {
public:
    // Loads the three depth-only shaders; a missing one ends the program.
    explicit MaterialFilterSM(GraphicsManager* graphics);
    ~MaterialFilterSM() override = default;

    // Applies again for every mesh: the graphics manager's caches skip the repeats.
    void apply(const std::shared_ptr<Material>& material, RenderContext& context) override;

    GraphicsManager* graphics = nullptr;
    Shader* alphaTestedShader = nullptr;
    Shader* plainShader = nullptr;
    Shader* skinnedShader = nullptr;
};

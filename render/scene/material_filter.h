#pragma once
// Applies the materials of one pass, skipping the one applied last. Drawables hand it their
// material before they draw; the shadow pass derives a depth-only variant.
#include <memory>

#include "render/scene/render_context.h"

class Material;

class MaterialFilter {
public:
    virtual ~MaterialFilter() = default;
    virtual void apply(const std::shared_ptr<Material>& material, RenderContext& context);

    Material* lastMaterial = nullptr;
};

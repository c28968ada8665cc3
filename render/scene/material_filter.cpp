/*
 * Applies a material unless it is the same object this filter applied last.
 */
#include "render/scene/material_filter.h"

#include "render/scene/material.h"

void MaterialFilter::apply(const std::shared_ptr<Material>& material, RenderContext& context) {
    if (material.get() == lastMaterial) return;
    material->apply(context);
    lastMaterial = material.get();
}

#include "showroom/mirrors/mirror_material_filter.h"

#include "render/graphics_manager.h"
#include "render/scene/material.h"

void MirrorMaterialFilter::apply(const std::shared_ptr<Material>& material, RenderContext& context) {
    MaterialFilter::apply(material, context);
    // Set on every mesh: the sky box's clouds set state 0 between meshes of one material.
    if (material->rasterizerMode == 0) context.graphics->setRasterizerMode(1);
}

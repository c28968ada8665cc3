#pragma once
// The mirror camera's material filter. Flipping x reverses the winding of every triangle on
// screen, so materials that cull front faces (rasterizer state 0) draw with state 1, which
// culls back faces; a mirrored view then still shows the outsides of closed meshes.
#include "render/scene/material_filter.h"

class MirrorMaterialFilter : public MaterialFilter {
public:
    void apply(const std::shared_ptr<Material>& material, RenderContext& context) override;
};

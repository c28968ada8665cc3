#pragma once
// Applies the materials of one pass, skipping the one applied last. Drawables hand it their
// material before they draw; the shadow pass derives a depth-only variant.
// It stays here, apart from the camera's mesh filter and that shadow variant in render/camera,
// for the same reason as IMeshRenderFilter in render_context.h: the scene's drawables (meshes,
// skinned meshes, the visibility processor) call it on every draw, and the scene folder keeps
// what they call, while render/camera keeps the filters the cameras build on top of it.
#include <memory>

#include "render/scene/render_context.h"

class Material;

class MaterialFilter {
public:
    virtual ~MaterialFilter() = default;
    virtual void apply(const std::shared_ptr<Material>& material, RenderContext& context);

    Material* lastMaterial = nullptr;
};

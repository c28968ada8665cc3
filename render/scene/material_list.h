#pragma once
// The distinct materials and textures of a model tree. It shares the materials and owns no
// textures (the resource store does).
#include <memory>
#include <string>
#include <vector>

#include "render/texture_ref.h"

class Material;
class Node;

class MaterialList {
public:
    MaterialList() = default;
    // Every material of the tree's meshes and skinned meshes, in traversal order.
    explicit MaterialList(Node* root);
    virtual ~MaterialList() = default;

    // Nothing when that very material is listed; else its textures, then the material.
    void addMaterial(const std::shared_ptr<Material>& material);
    // Nothing when a texture of that name is listed.
    void addTexture(const TextureRef& texture);
    // A null reference with an empty name when none has that name.
    TextureRef findTexture(const std::wstring& name) const;

    std::vector<std::shared_ptr<Material>> materials;
    std::vector<TextureRef> textures;
};

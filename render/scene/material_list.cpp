/*
 * Collects a tree's distinct materials and, through them, its distinct textures. Materials match
 * by shared-pointer identity and textures by name only, so the first texture of a given name is
 * the one kept.
 */
#include "render/scene/material_list.h"

#include <algorithm>

#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "render/scene/skinned_mesh.h"

MaterialList::MaterialList(Node* root) {
    if (!root) return;
    // The lambda is the predicate, which runs before the children, so materials arrive in
    // pre-order; returning true keeps every subtree.
    Node::traverse(root, [this](Node* node) {
        if (auto* mesh = dynamic_cast<Mesh*>(node)) {
            if (mesh->material) addMaterial(mesh->material);
        } else if (auto* skinned = dynamic_cast<SkinnedMesh*>(node)) {
            if (skinned->material) addMaterial(skinned->material);
        }
        return true;
    });
}

void MaterialList::addMaterial(const std::shared_ptr<Material>& material) {
    if (std::find(materials.begin(), materials.end(), material) != materials.end()) return;
    for (const TextureSlot& slot : material->textureSlots) addTexture(slot.texture);
    materials.push_back(material);
}

void MaterialList::addTexture(const TextureRef& texture) {
    for (const TextureRef& listed : textures)
        if (listed.name == texture.name) return;
    textures.push_back(texture);
}

TextureRef MaterialList::findTexture(const std::wstring& name) const {
    for (const TextureRef& listed : textures)
        if (listed.name == name) return listed;
    return {};
}

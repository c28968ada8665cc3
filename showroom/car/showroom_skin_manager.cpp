/*
 * Shows a skin folder's textures on the car only while its subtree renders. setSkin records each
 * textured material slot whose file name also exists in the folder, together with the model
 * texture and the skin texture. render writes the skin texture into every recorded slot, draws the
 * children, then writes the model texture back.
 */
#include "showroom/car/showroom_skin_manager.h"

#include "core/path.h"
#include "render/graphics_manager.h"
#include "render/resource_store.h"
#include "render/scene/material.h"
#include "render/scene/material_list.h"

std::wstring skinFileNameFor(const std::wstring& textureName) {
    std::wstring name = textureName;
    // A colon that stands first is part of the name, not a folder prefix.
    const size_t colon = name.rfind(L':');
    if (colon != std::wstring::npos && colon != 0) name = name.substr(colon + 1);
    return Path::getFileName(name);
}

ShowroomSkinManager::ShowroomSkinManager(GraphicsManager* graphics) : Node(L"SKIN_MANAGER"), graphics(graphics) {}

ShowroomSkinManager::~ShowroomSkinManager() { overrides.clear(); }

void ShowroomSkinManager::setSkin(const std::wstring& path) {
    skinPath = path;
    MaterialList list(this);
    overrides.clear();
    for (const std::shared_ptr<Material>& material : list.materials) {
        for (TextureSlot& slot : material->textureSlots) {
            if (!slot.texture.texture) continue;
            const std::wstring candidate = path + L"/" + skinFileNameFor(slot.texture.name);
            if (!Path::fileExists(candidate)) continue;
            overrides.push_back({&slot, slot.texture, graphics->textures->getTexture(candidate), material});
        }
    }
}

void ShowroomSkinManager::render(RenderContext& context) {
    for (SkinTextureOverride& o : overrides) o.slot->texture = o.skinTexture;
    Node::render(context);
    for (SkinTextureOverride& o : overrides) o.slot->texture = o.modelTexture;
}

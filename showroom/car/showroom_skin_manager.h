#pragma once
// Draws the car with a skin folder's textures in place of the model's own, matched by file name.
// The materials are only changed while the car's subtree renders, so every other user of a
// material (and the shared texture cache) keeps seeing the model's textures.
#include <memory>
#include <string>
#include <vector>

#include "render/scene/node.h"
#include "render/texture_ref.h"

class GraphicsManager;
class Material;
struct TextureSlot;

struct SkinTextureOverride {
    TextureSlot* slot = nullptr;
    TextureRef modelTexture;
    TextureRef skinTexture;
    std::shared_ptr<Material> material;  // keeps the slot alive as long as the record
};

class ShowroomSkinManager : public Node {
public:
    explicit ShowroomSkinManager(GraphicsManager* graphics);
    ~ShowroomSkinManager() override;

    // Collects the skin files of the folder (no trailing separator) that replace textures of the
    // materials below this node. A missing folder or one without matches gives no overrides.
    void setSkin(const std::wstring& path);
    void render(RenderContext& context) override;

    std::wstring skinPath;
    std::vector<SkinTextureOverride> overrides;
    GraphicsManager* graphics = nullptr;
};

// The file a skin must hold to replace a texture: the name after a "folder::" prefix of a
// texture embedded in a model, without its folders.
std::wstring skinFileNameFor(const std::wstring& textureName);

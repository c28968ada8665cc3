// Skins replace the car's textures by file name, only while the car's own subtree draws.
#include <gtest/gtest.h>

#include "render/scene/material.h"
#include "render/scene/material_filter.h"
#include "render/scene/mesh.h"
#include "showroom/car/showroom_skin_manager.h"
#include "tests/render_scene/scene_fixture.h"
#include "tools/image/image_fixtures.h"

namespace {

namespace fs = std::filesystem;

TEST(SkinFileName, MatchesByTheLastPartOfTheTextureName) {
    const struct {
        const wchar_t* texture;
        const wchar_t* file;
    } cases[] = {
        {L"paint.png", L"paint.png"},
        {L"content/cars/gt::paint.png", L"paint.png"},  // embedded in a model
        {L"skins\\red/paint.png", L"paint.png"},
        {L":paint.png", L":paint.png"},  // a colon that stands first is part of the name
    };
    for (const auto& c : cases) EXPECT_EQ(skinFileNameFor(c.texture), c.file) << fs::path(c.texture).string();
}

// Notes the texture each drawn mesh's material carries at the moment it is drawn.
class TextureSpy : public IMeshRenderFilter {
public:
    bool accept(Renderable* renderable, const mat44f&) override {
        seen.push_back(static_cast<Mesh*>(renderable)->material->textureSlots.front().texture.texture);
        return false;
    }
    std::vector<vrxTexture*> seen;
};

class SkinManager : public scenetest::SceneTest {
protected:
    // Two meshes whose materials share the texture "paint.bmp", under a skin manager.
    void SetUp() override {
        SceneTest::SetUp();
        dw5::Model model;
        model.textures.push_back({1, "paint.bmp", imagetools::bmpBytes(1, 1, {0, 0, 255, 255})});
        for (const char* name : {"body", "doors"}) {
            model.materials.push_back(scenetest::perPixelMaterial(name, "paint.bmp"));
            dw5::Node mesh = scenetest::meshRecord(name, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
            mesh.materialIndex = static_cast<int32_t>(model.materials.size() - 1);
            model.root.children.push_back(mesh);
        }
        manager = std::make_unique<ShowroomSkinManager>(graphics);
        manager->addChild(loadCompiled("car.dw5", model).release());
        fs::create_directories(folder / "skins/red");
        imagetools::writeFile((folder / "skins/red/paint.bmp").wstring(), imagetools::bmpBytes(1, 1, {255, 0, 0, 255}));
    }
    void TearDown() override {
        manager.reset();
        SceneTest::TearDown();
    }

    std::vector<vrxTexture*> drawnTextures() {
        TextureSpy spy;
        MaterialFilter materials;
        RenderContext context{&materials, &spy, graphics, nullptr};
        Node::updateWorldMatrices(manager.get());
        manager->render(context);
        return spy.seen;
    }

    std::unique_ptr<ShowroomSkinManager> manager;
};

TEST_F(SkinManager, SwapsTheSkinInOnlyWhileTheCarDraws) {
    const std::vector<vrxTexture*> own = drawnTextures();
    ASSERT_EQ(own.size(), 2u);
    manager->setSkin((folder / "skins/red").wstring());
    ASSERT_EQ(manager->overrides.size(), 2u);  // one per material, sharing the cached skin file
    EXPECT_EQ(manager->overrides[0].skinTexture.texture, manager->overrides[1].skinTexture.texture);
    const std::vector<vrxTexture*> skinned = drawnTextures();
    EXPECT_EQ(skinned[0], manager->overrides[0].skinTexture.texture);
    EXPECT_NE(skinned[0], own[0]);
    // Outside the car's drawing the materials hold their own texture again.
    for (const SkinTextureOverride& o : manager->overrides) EXPECT_EQ(o.slot->texture.texture, own[0]);
}

TEST_F(SkinManager, AFolderWithoutMatchesLeavesTheModelsTextures) {
    const std::string out = scenetest::captured([&] { manager->setSkin((folder / "skins/none").wstring()); });
    EXPECT_TRUE(manager->overrides.empty());
    EXPECT_EQ(out, "");
    EXPECT_EQ(manager->skinPath, (folder / "skins/none").wstring());
}

}  // namespace

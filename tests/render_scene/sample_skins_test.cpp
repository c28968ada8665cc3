// The sample car's skins as the skin manager sees them: every file of every skin folder replaces a
// texture of every level of detail (matched by file name), and every skin repaints the body.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "core/ini_reader.h"
#include "core/path.h"
#include "render/scene/dw5_io.h"
#include "render/scene/material.h"
#include "render/scene/material_list.h"
#include "tests/render_scene/scene_fixture.h"
#include "tools/make-sample/sample/sample_writer.h"

namespace {

namespace fs = std::filesystem;
using scenetest::captured;
using scenetest::wide;

std::string narrow(const std::wstring& s) { return fs::path(s).string(); }

// The file part a skin file must carry to replace this texture: embedded textures are named
// model folder + "::" + name, and only the part after the last path separator counts.
std::wstring skinFileName(std::wstring textureName) {
    const size_t colon = textureName.rfind(L':');
    if (colon != std::wstring::npos && colon != 0) textureName = textureName.substr(colon + 1);
    return Path::getFileName(textureName);
}

struct ModelTextures {
    std::set<std::wstring> all;    // file names of every texture slot
    std::set<std::wstring> paint;  // those of the body paint's material
};

class SampleSkins : public scenetest::SceneTest {
protected:
    ModelTextures texturesOf(const fs::path& file) {
        ModelTextures textures;
        Node* loaded = nullptr;
        const std::string out = captured([&] {
            DW5IO reader(graphics);
            loaded = reader.load(wide(file));
        });
        std::unique_ptr<Node> root(loaded);
        EXPECT_NE(root, nullptr) << file;
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        if (!root) return textures;
        for (const std::shared_ptr<Material>& material : MaterialList(root.get()).materials)
            for (const TextureSlot& slot : material->textureSlots) {
                if (!slot.texture.texture) continue;
                textures.all.insert(skinFileName(slot.texture.name));
                if (material->name == L"paint") textures.paint.insert(skinFileName(slot.texture.name));
            }
        return textures;
    }
};

TEST_F(SampleSkins, EverySkinFileReplacesAModelTextureAndEverySkinRepaints) {
    sample::writeSample(folder);
    const fs::path car = folder / "content/cars/vantor_gt";

    std::vector<ModelTextures> levels;
    INIReader lods(wide(car / "data/lods.ini"));
    ASSERT_TRUE(lods.ready);
    for (int n = 0; lods.hasSection(L"LOD_" + std::to_wstring(n)); ++n)
        levels.push_back(texturesOf(car / lods.getString(L"LOD_" + std::to_wstring(n), L"FILE")));
    ASSERT_EQ(levels.size(), 2u);

    int skins = 0;
    for (const auto& skin : fs::directory_iterator(car / "skins")) {
        ASSERT_TRUE(skin.is_directory()) << skin.path();
        SCOPED_TRACE(skin.path().filename().string());
        ++skins;
        std::set<std::wstring> files;
        for (const auto& entry : fs::directory_iterator(skin.path())) {
            ASSERT_TRUE(entry.is_regular_file()) << entry.path();
            const std::wstring name = entry.path().filename().wstring();
            files.insert(name);
            for (const ModelTextures& level : levels) EXPECT_TRUE(level.all.count(name)) << narrow(name) << " replaces nothing";
        }
        for (const ModelTextures& level : levels) {
            ASSERT_FALSE(level.paint.empty());
            for (const std::wstring& paint : level.paint) EXPECT_TRUE(files.count(paint)) << narrow(paint) << " not repainted";
        }
    }
    EXPECT_GE(skins, 2);
}

}  // namespace

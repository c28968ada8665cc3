// The sample's models against the packed shaders: every material loads its shader and metadata
// without a complaint, and every lamp the car's lights file names can glow through "tzEmissive".
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_reader.h"
#include "render/scene/dw5_io.h"
#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "tests/render_scene/scene_fixture.h"
#include "tools/make-sample/sample/sample_writer.h"

namespace {

namespace fs = std::filesystem;
using scenetest::captured;
using scenetest::wide;

class SampleMaterials : public scenetest::SceneTest {
protected:
    // Read and compiled: compiling binds every material's shader.
    std::unique_ptr<Node> loadClean(const fs::path& file) {
        // Failures are tagged with the file name.
        SCOPED_TRACE(file.string());
        Node* loaded = nullptr;
        const std::string out = captured([&] {
            DW5IO reader(graphics);
            loaded = reader.load(wide(file));
            // Compiling binds each material's shader, so a missing shader or bad metadata shows up
            // as "ERROR" in the captured output.
            graphics->compile(loaded);
        });
        EXPECT_NE(loaded, nullptr);
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        // A null tree is still returned, so the caller's ASSERT ends the test.
        return std::unique_ptr<Node>(loaded);
    }
};

TEST_F(SampleMaterials, ModelsLoadTheirShadersAndEveryLampCanGlow) {
    sample::writeSample(folder);
    // The showroom only has to load cleanly. Its tree is freed at once.
    loadClean(folder / "content/showroom/white_studio/white_studio.dw5");

    const fs::path car = folder / "content/cars/vantor_gt";
    INIReader lods(wide(car / "data/lods.ini"));
    INIReader lights(wide(car / "data/lights.ini"));
    ASSERT_TRUE(lods.ready);
    ASSERT_TRUE(lights.ready);
    // Levels are read as LOD_0, LOD_1 and so on, until a section is missing.
    for (int level = 0; lods.hasSection(L"LOD_" + std::to_wstring(level)); ++level) {
        const std::unique_ptr<Node> root = loadClean(car / lods.getString(L"LOD_" + std::to_wstring(level), L"FILE"));
        ASSERT_NE(root, nullptr);
        int lamps = 0;
        for (const std::wstring prefix : {L"BRAKE_", L"LIGHT_"}) {
            // Each prefix is numbered from 0 until its section is missing.
            for (int n = 0; lights.hasSection(prefix + std::to_wstring(n)); ++n) {
                const std::wstring name = lights.getString(prefix + std::to_wstring(n), L"NAME");
                std::vector<Node*> found;
                // Every node with the lamp's name is collected. Plain nodes are skipped, and each
                // mesh found must carry "tzEmissive".
                root->findAll(name, found);
                for (Node* node : found) {
                    auto* mesh = dynamic_cast<Mesh*>(node);
                    if (!mesh) continue;
                    ++lamps;
                    const std::string shown = fs::path(name).string();
                    ASSERT_NE(mesh->material, nullptr) << shown;
                    EXPECT_NE(mesh->material->getVar(L"tzEmissive"), nullptr) << shown;
                }
            }
        }
        // Each level must contain at least one lamp mesh.
        EXPECT_GT(lamps, 0) << "level " << level;
    }
}

}  // namespace

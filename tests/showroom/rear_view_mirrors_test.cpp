// The rear-view mirrors: which meshes become mirrors, the target's size, and what the mirror
// camera draws into the target.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "platform/gpu/gpu_test.h"
#include "render/device/vrx.h"
#include "render/device/vrx_records.h"
#include "render/device/vrx_render_target.h"
#include "render/graphics_manager.h"
#include "render/scene/dw5_io.h"
#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "render/shader.h"
#include "render/sky_box.h"
#include "showroom/mirrors/showroom_mirrors.h"
#include "tests/render_camera/camera_fixture.h"
#include "tests/showroom/car_fixture.h"
#include "tools/dw5/write_dw5.h"

namespace {

using cartest::addGlowMaterial;
using cartest::groupNode;
using cartest::pointNode;
using cartest::squareMesh;

const vec3f kGreen{0, 1, 0};
const vec3f kRed{1, 0, 0};

// Two mirror glasses and a large body panel just behind the mirror position, which would fill
// the whole mirror image if the car were drawn in it.
dw5::Model mirrorCarModel() {
    dw5::Model model;
    addGlowMaterial(model, "glass", {0.2f, 0.2f, 0.2f});
    addGlowMaterial(model, "body", kGreen);
    dw5::Node body = pointNode("BODY_POS", {0, 0, -1.5f});
    body.children.push_back(squareMesh("BODY", 1, 0, 0, 2));
    model.root = groupNode("ROOT", {body, squareMesh("MIRROR_L", 0, -0.5f, 0.5f, 0.4f),
                                    squareMesh("MIRROR_R", 0, 0.5f, 0.5f, 0.4f)});
    return model;
}

std::string materialName(Node* root, const wchar_t* mesh) {
    const std::wstring name = root->findMesh(mesh, true)->material->name;
    return std::string(name.begin(), name.end());
}

// One half-float component as a float (no infinities or NaNs come up here).
float fromHalf(uint16_t h) {
    const int exponent = (h >> 10) & 0x1F;
    const float mantissa = static_cast<float>(h & 0x3FF);
    const float magnitude = exponent == 0 ? mantissa * std::ldexp(1.0f, -24)
                                          : (1 + mantissa / 1024) * std::ldexp(1.0f, exponent - 15);
    return (h & 0x8000) ? -magnitude : magnitude;
}

// A texel of the mirror target (RGBA16F), as floats.
vec4f targetTexel(RenderTarget& target, int x, int y) {
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    EXPECT_EQ(vrxState().context->readSubresource(target.color->texture, 0, bytes, pitch), gpu::Result::Ok);
    uint16_t h[4] = {};
    const size_t at = size_t(y) * pitch + size_t(x) * sizeof(h);
    if (at + sizeof(h) > bytes.size()) {
        ADD_FAILURE() << "texel outside the target";
        return {};
    }
    std::memcpy(h, bytes.data() + at, sizeof(h));
    return {fromHalf(h[0]), fromHalf(h[1]), fromHalf(h[2]), fromHalf(h[3])};
}

class RearViewMirrorsTest : public cartest::CarTest {
protected:
    // Builds a test car with the given mirror list (none: no mirrors.ini) and video setting. Car
    // files are cached by name, so every build writes a car of its own.
    // Returns what the build printed.
    std::string buildMirrors(const std::optional<std::string>& mirrorsIni, const std::optional<std::string>& video) {
        const std::string name = "mirror_car_" + std::to_string(++builds);
        std::map<std::string, std::string> files{{"data/car.ini", "[GRAPHICS]\nMIRROR_POSITION=0,0,0\n"}};
        if (mirrorsIni) files["data/mirrors.ini"] = *mirrorsIni;
        writeCar(name, mirrorCarModel(), files);
        writeStartSettings(name);
        if (video) write("cfg/video.ini", *video);
        return gametest::captured([&] {
            loadCar();
            mirrors = std::make_unique<ShowroomMirrors>(car.get(), nullptr, nullptr);
        });
    }

    void TearDown() override {
        mirrors.reset();
        scene.reset();
        CarTest::TearDown();
    }

    // The scene the mirrors draw: the car and two glowing signs, one behind it on its left (+x;
    // the car faces +z) and one in front.
    void loadSigns(const vec3f& colour) {
        dw5::Model environment;
        addGlowMaterial(environment, "sign", colour);
        dw5::Node behind = pointNode("BEHIND", {0.6f, 0, -5.5f});
        behind.children.push_back(squareMesh("SIGN", 0, 0, 0, 0.4f));
        dw5::Node ahead = pointNode("AHEAD", {-0.6f, 0, 4.5f});
        ahead.children.push_back(squareMesh("SIGN", 0, 0, 0, 0.4f));
        environment.root = groupNode("ENVIRONMENT", {behind, ahead});
        const std::filesystem::path file = folder.path() / "environment.dw5";
        ASSERT_TRUE(dw5::writeDW5File(file, environment, 6));
        gametest::captured([&] {
            DW5IO reader(game->graphics);
            scene.reset(reader.load(file.wstring()));
            game->graphics->compile(scene.get());
        });
        ASSERT_TRUE(scene);
        scene->addChild(carRoot.release());
        mirrors->sceneRoot = scene.get();
        Node::updateWorldMatrices(scene.get());
    }

    std::unique_ptr<ShowroomMirrors> mirrors;
    std::unique_ptr<Node> scene;
    int builds = 0;
};

const char* kBothMirrors = "[MIRROR_0]\nNAME=MIRROR_L\n[MIRROR_1]\nNAME=MIRROR_R\n";

struct SizeCase {
    const char* video;
    bool enabled;
    int width, height;
};

TEST_F(RearViewMirrorsTest, TargetSizeComesFromTheVideoSettings) {
    const SizeCase cases[] = {
        {"[MIRROR]\nSIZE=512\n", true, 512, 128}, {"[MIRROR]\nSIZE=6\n", true, 6, 1},
        {"[MIRROR]\nSIZE=3\n", false, 0, 0},      {"[MIRROR]\nSIZE=0\n", false, 0, 0},
        {"[MIRROR]\nSIZE=-4\n", false, 0, 0},     {"[MIRROR]\nSIZE=-512\n", false, 0, 0},
        {"[VIDEO]\nWIDTH=64\n", false, 0, 0},
    };
    // A window the 512-wide target fits in.
    settings.width = 640;
    settings.height = 480;
    start();
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.video);
        buildMirrors(kBothMirrors, c.video);
        EXPECT_EQ(mirrors->enabled, c.enabled);
        ASSERT_EQ(mirrors->target != nullptr, c.enabled);
        EXPECT_EQ(mirrors->camera != nullptr, c.enabled);
        if (c.enabled) {
            EXPECT_EQ(mirrors->target->width, c.width);
            EXPECT_EQ(mirrors->target->height, c.height);
            EXPECT_EQ(mirrors->target->type, 2);
            EXPECT_EQ(mirrors->camera->name, L"MIRROR_CAMERA");
            EXPECT_EQ(mirrors->camera->fov, 30);
            EXPECT_EQ(mirrors->camera->farPlane, 400);
            EXPECT_EQ(mirrors->camera->target, mirrors->target.get());
            EXPECT_EQ(materialName(carRoot.get(), L"MIRROR_L"), "MIRROR_IN");
        } else {
            // Without a target the meshes keep their own look.
            EXPECT_EQ(materialName(carRoot.get(), L"MIRROR_L"), "glass");
        }
        mirrors.reset();
        car.reset();
        carRoot.reset();
    }
}

// A target wider or taller than the window (it shows no more detail) or than the device makes
// comes down to the largest the picture can use and the device makes, with one warning naming
// the per-user file and the key, instead of a huge target or black mirrors.
TEST_F(RearViewMirrorsTest, AnOversizeTargetComesDownToWhatThePictureCanUse) {
    const struct {
        int windowWidth, windowHeight;
        uint32_t widestTexture;
        int wanted, width;   // the target is width x width / 4
    } cases[] = {
        {300, 200, 1024, 20000, 300},   // the window's width
        {600, 64, 1024, 512, 256},      // the window's height: 256 x 64
        {300, 200, 128, 20000, 128},    // a device whose widest texture is smaller than the window
        {300, 200, 1024, 300, 300},     // fits: no warning
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.windowWidth) + "x" + std::to_string(c.windowHeight) + " " +
                     std::to_string(c.wanted));
        settings.width = c.windowWidth;
        settings.height = c.windowHeight;
        // A small device, so that its largest target costs little.
        gpu::test::limitTextureSize(1024);
        start();
        gpu::test::limitTextureSize(c.widestTexture);
        const std::string out = buildMirrors(kBothMirrors, "[MIRROR]\nSIZE=" + std::to_string(c.wanted) + "\n");
        ASSERT_TRUE(mirrors->enabled);
        const RenderTarget& target = *mirrors->target;
        ASSERT_TRUE(target.color && target.color->texture && target.depth && target.depth->texture) << out;
        EXPECT_EQ(target.width, c.width);
        EXPECT_EQ(target.height, c.width / 4);
        EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
        const std::string warning = "cfg/video.ini [MIRROR] SIZE=" + std::to_string(c.wanted) +
                                    " is out of range, using " + std::to_string(c.width) + "\n";
        const size_t at = out.find(warning);
        if (c.width != c.wanted) {
            ASSERT_NE(at, std::string::npos) << out;
            EXPECT_EQ(out.rfind("WARNING: ", at), out.rfind('\n', at) + 1) << out;
            EXPECT_EQ(out.find("[MIRROR]"), out.rfind("[MIRROR]")) << "one warning\n" << out;
        } else {
            EXPECT_EQ(out.find("[MIRROR]"), std::string::npos) << out;
        }
        mirrors.reset();
        car.reset();
        carRoot.reset();
        game.reset();
    }
}

TEST_F(RearViewMirrorsTest, MissingVideoFileMeansNoMirrors) {
    buildMirrors(kBothMirrors, std::nullopt);
    EXPECT_FALSE(mirrors->enabled);
    EXPECT_EQ(mirrors->target, nullptr);
    EXPECT_EQ(materialName(carRoot.get(), L"MIRROR_L"), "glass");
}

struct ListCase {
    const char* mirrorsIni;
    size_t textures;
    const char* left;
    const char* right;
};

TEST_F(RearViewMirrorsTest, MeshesNamedInTheMirrorListAreConverted) {
    const ListCase cases[] = {
        {kBothMirrors, 2, "MIRROR_IN", "MIRROR_IN"},
        // Numbering stops at the first gap.
        {"[MIRROR_0]\nNAME=MIRROR_L\n[MIRROR_2]\nNAME=MIRROR_R\n", 1, "MIRROR_IN", "glass"},
        // A name that finds no mesh is skipped.
        {"[MIRROR_0]\nNAME=NO_SUCH_MESH\n[MIRROR_1]\nNAME=MIRROR_R\n", 1, "glass", "MIRROR_IN"},
        // The same mesh twice: converted twice, one texture reference each time.
        {"[MIRROR_0]\nNAME=MIRROR_L\n[MIRROR_1]\nNAME=MIRROR_L\n", 2, "MIRROR_IN", "glass"},
        {"[MIRROR_1]\nNAME=MIRROR_L\n", 0, "glass", "glass"},
        {"MIRROR_0 NAME MIRROR_L\n[[\n=\n", 0, "glass", "glass"},
    };
    start();
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.mirrorsIni);
        buildMirrors(c.mirrorsIni, "[MIRROR]\nSIZE=64\n");
        EXPECT_TRUE(mirrors->enabled);
        EXPECT_EQ(mirrors->mirrorTextures.size(), c.textures);
        EXPECT_EQ(materialName(carRoot.get(), L"MIRROR_L"), c.left);
        EXPECT_EQ(materialName(carRoot.get(), L"MIRROR_R"), c.right);
        mirrors.reset();
        car.reset();
        carRoot.reset();
    }
}

TEST_F(RearViewMirrorsTest, WithoutAMirrorListTheTargetIsBoundButNothingIsDrawn) {
    buildMirrors(std::nullopt, "[MIRROR]\nSIZE=64\n");
    ASSERT_TRUE(mirrors->enabled);
    EXPECT_TRUE(mirrors->mirrorTextures.empty());
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1};
    vrxClearTarget(mirrors->target->color, grey, 1);
    game->graphics->beginFrame();
    mirrors->render();
    EXPECT_FLOAT_EQ(targetTexel(*mirrors->target, 8, 8).x, 0.5f);
    EXPECT_TRUE(carRoot->active);
}

TEST_F(RearViewMirrorsTest, MirrorMeshSamplesTheMirrorTarget) {
    buildMirrors(kBothMirrors, "[MIRROR]\nSIZE=64\n");
    Material& material = *carRoot->findMesh(L"MIRROR_L", true)->material;
    EXPECT_EQ(material.shader->name, L"tzPerPixel");
    const int slot = material.getTextureSlotIndex(L"txDiffuse");
    ASSERT_GE(slot, 0);
    vrxTexture* texture = material.textureSlots[slot].texture.texture;
    ASSERT_EQ(mirrors->mirrorTextures.size(), 2u);
    EXPECT_EQ(texture, mirrors->mirrorTextures[0].texture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->view, mirrors->target->color->shaderView);
    EXPECT_FLOAT_EQ(material.getVar(L"tzEmissive")->valueFloat3.y, 1);
    EXPECT_FLOAT_EQ(material.getVar(L"tzDiffuse")->valueFloat, 0);
}

TEST_F(RearViewMirrorsTest, MirrorTargetHoldsThePlainViewBackwards) {
    buildMirrors(kBothMirrors, "[MIRROR]\nSIZE=64\n");
    loadSigns(kRed);
    ASSERT_TRUE(scene);

    game->graphics->beginFrame();
    mirrors->render();
    // 64 x 16: the sign sits at 0.45 of the half width off centre. Looking backwards, the car's
    // left is on the right of the picture; the target is not flipped (the glasses do that).
    const vec4f left = targetTexel(*mirrors->target, 18, 8);
    const vec4f right = targetTexel(*mirrors->target, 46, 8);
    const vec4f centre = targetTexel(*mirrors->target, 32, 8);
    EXPECT_GT(right.x, 0.8f);
    EXPECT_LT(right.y, 0.2f);
    EXPECT_LT(left.x, 0.2f);
    // The car's own body, just behind the camera, is hidden; the background is the clear colour.
    EXPECT_LT(centre.y, 0.2f);
    EXPECT_LT(centre.x, 0.2f);
    EXPECT_TRUE(car->carRoot->active);
}

// A sign whose material writes no depth stays in front of the sky in the mirror.
TEST_F(RearViewMirrorsTest, SkyStaysBehindASignThatWritesNoDepth) {
    buildMirrors(kBothMirrors, "[MIRROR]\nSIZE=64\n");
    loadSigns(kGreen);
    ASSERT_TRUE(scene);
    scene->findMesh(L"SIGN", true)->material->depthMode = 1;
    cameratest::colourCodedLighting(game->graphics);  // a red horizon
    game->graphics->settings.worldDetail = 0;          // a dome without clouds
    std::unique_ptr<SkyBox> sky;
    gametest::captured([&] { sky = std::make_unique<SkyBox>(game->graphics); });
    mirrors->camera->skyBox = sky.get();

    game->graphics->beginFrame();
    mirrors->render();
    const vec4f sign = targetTexel(*mirrors->target, 46, 8);
    const vec4f horizon = targetTexel(*mirrors->target, 18, 8);
    EXPECT_GT(sign.y, 0.8f);
    EXPECT_LT(sign.x, 0.2f);
    EXPECT_GT(horizon.x, 0.8f);
}

TEST_F(RearViewMirrorsTest, SampleCarMirrorsAreConverted) {
    useSampleCar();
    write("cfg/video.ini", "[MIRROR]\nSIZE=512\n");
    gametest::captured([&] {
        loadCar();
        mirrors = std::make_unique<ShowroomMirrors>(car.get(), nullptr, nullptr);
    });
    EXPECT_EQ(mirrors->mirrorTextures.size(), 3u);
    for (const wchar_t* name : {L"MIRROR_L", L"MIRROR_R", L"MIRROR_C"})
        EXPECT_EQ(materialName(carRoot.get(), name), "MIRROR_IN");
    EXPECT_NE(mirrors->position.y, 0);
}

}  // namespace

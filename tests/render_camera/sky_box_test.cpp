// The sky dome and its clouds on a headless device: the dome mesh, the cloud layout read from the
// weather settings, what the sky looks like behind a scene, and the cube-map case.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "core/mat44f.h"
#include "platform/os/random.h"
#include "render/camera/camera.h"
#include "render/shader.h"
#include "render/graphics_manager.h"
#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "render/scene/sphere_mesh.h"
#include "render/sky_box.h"
#include "tests/render_camera/camera_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/image/image_fixtures.h"

namespace {

namespace fs = std::filesystem;
using gpu::test::Call;
using scenetest::backBufferPixel;
using scenetest::captured;
using cameratest::colourCodedLighting;

// ---- The dome mesh ----

TEST(SphereMesh, SphericalToCartesianFloorsEachComponent) {
    struct Case {
        float azimuth, elevation;
        vec3f expected;
    };
    for (const Case& c : {Case{0, 0, {0, 0, -1}}, Case{90, 0, {-1, 0, -0.001f}}, Case{0, 90, {0, 1, -0.001f}},
                          Case{180, 0, {-0.001f, 0, 1}}, Case{-30, -15, {0.482f, -0.259f, -0.837f}}}) {
        const vec3f v = sphericalToCartesian(c.azimuth, c.elevation);
        EXPECT_NEAR(v.x, c.expected.x, 1e-6f) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR(v.y, c.expected.y, 1e-6f) << c.azimuth << " " << c.elevation;
        EXPECT_NEAR(v.z, c.expected.z, 1e-6f) << c.azimuth << " " << c.elevation;
    }
}

TEST(SphereMesh, DomeCountsAndFirstQuad) {
    std::unique_ptr<Mesh> dome(createSphereMesh(10, 12, L"SkyBox"));
    EXPECT_EQ(dome->name, L"HemiSphere");
    EXPECT_EQ(dome->vertices.size(), 364u);
    ASSERT_EQ(dome->indices.size(), 546u);
    const vec3f positions[4] = {{4.82f, -2.59f, -8.37f}, {0, -2.59f, -9.66f}, {0, 0, -10}, {4.99f, 0, -8.67f}};
    const vec2f uvs[4] = {{0.4166f, 0.3332f}, {0.4166f, 0.25f}, {0.5f, 0.25f}, {0.5f, 0.3331f}};
    for (int i = 0; i < 4; ++i) {
        const MeshVertex& v = dome->vertices[static_cast<size_t>(i)];
        EXPECT_NEAR(v.position.x, positions[i].x, 0.006f) << i;
        EXPECT_NEAR(v.position.y, positions[i].y, 0.006f) << i;
        EXPECT_NEAR(v.position.z, positions[i].z, 0.006f) << i;
        EXPECT_NEAR(v.uv.x, uvs[i].x, 1e-4f) << i;
        EXPECT_NEAR(v.uv.y, uvs[i].y, 1e-4f) << i;
        EXPECT_EQ(v.tangent, vec3f(0, 0, 0));
    }
    const uint16_t first[6] = {0, 2, 1, 0, 3, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dome->indices[static_cast<size_t>(i)], first[i]);
    EXPECT_EQ(dome->indices.back(), 362);  // b + 2 of the last quad
    // From 15 degrees below the horizon up to the zenith.
    float lowest = 1, highest = -1;
    for (const MeshVertex& v : dome->vertices) {
        lowest = std::min(lowest, v.normal.y);
        highest = std::max(highest, v.normal.y);
    }
    EXPECT_NEAR(lowest, -0.259f, 1e-3f);
    EXPECT_NEAR(highest, 1, 1e-3f);
}

TEST(SphereMesh, MoreSegmentsThanSixteenBitIndicesReachGiveAnEmptyMesh) {
    std::unique_ptr<Mesh> sphere;
    const std::string out = captured([&] { sphere.reset(createSphereMesh(1, 400, L"big")); });
    EXPECT_NE(out.find("ERROR:"), std::string::npos) << out;
    EXPECT_TRUE(sphere->vertices.empty());
    EXPECT_TRUE(sphere->indices.empty());
    std::unique_ptr<Mesh> none(createSphereMesh(1, 0, L"none"));
    EXPECT_TRUE(none->vertices.empty());
}

// ---- Cloud billboards ----

void expectOrthonormal(const mat44f& m) {
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) {
            const float d = m(a, 0) * m(b, 0) + m(a, 1) * m(b, 1) + m(a, 2) * m(b, 2);
            EXPECT_NEAR(d, a == b ? 1 : 0, 1e-5f) << a << " " << b;
        }
}

TEST(CloudBillboard, FacesTheEyeFromEveryDirection) {
    const vec3f eye{1, 2, 3};
    struct Case {
        float polar, azimuth;
    };
    // Straight up takes the fallback right vector; the others the usual one.
    for (const Case& c : {Case{0, 0}, Case{0.6f, 0}, Case{1.2f, 2.5f}, Case{1.5707963f, -1}, Case{2.9f, 4}}) {
        Cloud cloud;
        cloud.polarAngle = c.polar;
        cloud.azimuth = c.azimuth;
        cloud.distance = 5;
        const mat44f m = cloud.worldMatrix(eye);
        const vec3f p = m.getTranslation();
        const vec3f away = normalizeSafe(p - eye);
        EXPECT_NEAR((p - eye).length(), 5, 1e-4f);
        EXPECT_NEAR(p.y - eye.y, 5 * std::cos(c.polar), 1e-4f);
        // Row 2 points from the cloud back towards the eye.
        EXPECT_NEAR(m(2, 0), -away.x, 1e-5f);
        EXPECT_NEAR(m(2, 1), -away.y, 1e-5f);
        EXPECT_NEAR(m(2, 2), -away.z, 1e-5f);
        EXPECT_EQ(m(3, 3), 1);
        expectOrthonormal(m);
    }
}

TEST(CloudBillboard, StraightUpUsesTheFallbackRightVector) {
    Cloud cloud;
    cloud.distance = 2;
    const mat44f m = cloud.worldMatrix({0, 0, 0});
    const float expected[4][3] = {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}, {0, 2, 0}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(m(r, c), expected[r][c], 1e-6f) << r << "," << c;
}

// ---- The sky box on a device, in a working folder of its own ----

std::string solidDds(std::array<uint8_t, 4> rgba) {
    const imagetools::Bytes bytes = imagetools::ddsRgba8(4, 4, {imagetools::solid(4, 4, rgba)}, true);
    return {bytes.begin(), bytes.end()};
}

std::string cloudLayer(const std::string& number, float width = 4, float height = 2) {
    return "[CLOUDS]\nHEIGHT=" + std::to_string(height) + "\nWIDTH=" + std::to_string(width) +
           "\nRADIUS=5\nNUMBER=" + number + "\nBASE_SPEED_MULT=0.02\n";
}

// The build's compiled shaders under a working folder of a test's own.
void linkShaders(const fs::path& folder) {
    fs::create_directories(folder / "system");
    fs::create_directory_symlink(fs::path(SHOWROOM_RUN_DIR) / "system" / "shaders", folder / "system" / "shaders");
}

class SkyBoxTest : public cameratest::CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        // The working folder (and home) of the test holds its own settings and content; the
        // shaders come from the build.
        work = std::make_unique<testing_support::TempFolder>();
        linkShaders(work->path());
        os::resetRandom();
    }
    void TearDown() override {
        os::resetRandom();
        work.reset();
        CameraTest::TearDown();
    }

    void writeWeather(const std::string& name, const std::string& text) {
        work->write("cfg/race.ini", "[WEATHER]\nNAME=" + name + "\n");
        work->write("content/weather/" + name + "/weather.ini", text);
    }
    void writeClouds(int count, std::array<uint8_t, 4> rgba = {255, 255, 255, 255}) {
        fs::create_directories(work->path() / "content/texture/clouds");
        for (int i = 0; i < count; ++i) work->write("content/texture/clouds/cloud_" + std::to_string(i) + ".dds", solidDds(rgba));
    }
    std::unique_ptr<SkyBox> makeSky(std::string* out = nullptr) {
        std::unique_ptr<SkyBox> sky;
        const std::string text = captured([&] { sky = std::make_unique<SkyBox>(graphics); });
        if (out) *out = text;
        return sky;
    }
    // A camera at the origin looking at `target`, fov 90, square.
    std::unique_ptr<Camera> lookingAt(const vec3f& target) {
        auto camera = std::make_unique<Camera>(L"sky", graphics);
        camera->fov = 90;
        camera->aspect = 1;
        camera->matrix = createLookAt({0, 0, 0}, target);
        camera->clearColor = {0, 0, 1, 1};
        return camera;
    }

    std::unique_ptr<testing_support::TempFolder> work;
};

TEST_F(SkyBoxTest, DomeMaterialAndShaders) {
    std::unique_ptr<SkyBox> sky = makeSky();
    ASSERT_NE(sky->dome, nullptr);
    const Material& m = *sky->dome->material;
    EXPECT_EQ(m.name, L"SKYBOX MATERIAL");
    EXPECT_EQ(m.shader, graphics->getShader(L"tzSky"));
    EXPECT_EQ(m.depthMode, 2);
    EXPECT_EQ(m.blendMode, 0);
    EXPECT_TRUE(sky->dome->skipCulling);
    EXPECT_EQ(sky->dome->indexCount, 546);  // compiled
    EXPECT_EQ(sky->cloudShader, graphics->getShader(L"tzClouds"));
    EXPECT_EQ(sky->skyCubeMapShader, graphics->getShader(L"tzSkyCubemap"));
    // No race settings in this folder: no weather, no clouds.
    EXPECT_TRUE(sky->clouds.empty());
}

TEST_F(SkyBoxTest, CloudLayerFromTheWeatherSettings) {
    struct Case {
        const char* what;
        std::optional<std::string> race;     // nullopt: names the case's weather
        std::optional<std::string> weather;  // nullopt: no weather file
        int32_t worldDetail;
        int textures;
        size_t clouds;
        float width, height, radius, baseSpeed;
        const char* printed;  // a line the generation prints; "": it prints no ERROR or WARNING line
    };
    const std::string layer = cloudLayer("60", 3, 1.5f);
    const Case cases[] = {
        {"no race settings file", std::string(), layer, 5, 2, 0, 4, 2, 4, 0.01f, ""},
        {"no weather section", std::string("[CAR_0]\nSKIN=a\n"), layer, 5, 2, 0, 4, 2, 4, 0.01f, ""},
        {"full detail", std::nullopt, layer, 5, 2, 60, 3, 1.5f, 5, 0.02f, "Update Clouds Generation to w2 \n"},
        {"detail 3", std::nullopt, layer, 3, 2, 36, 3, 1.5f, 5, 0.02f, ""},
        {"detail 0", std::nullopt, layer, 0, 2, 0, 3, 1.5f, 5, 0.02f, ""},
        {"missing weather file", std::nullopt, std::nullopt, 3, 2, 100, 4, 2, 4, 0.01f, "WARNING: cannot read"},
        {"not a settings file", std::nullopt, std::string("\x01\x02garbage=\n[[]"), 5, 2, 100, 4, 2, 4, 0.01f,
         "has no [CLOUDS] section"},
        {"negative count", std::nullopt, cloudLayer("-5"), 5, 2, 0, 4, 2, 5, 0.02f, "ERROR:"},
        {"endless count", std::nullopt, cloudLayer("1e12"), 5, 2, SkyBox::kMaxClouds, 4, 2, 5, 0.02f, "ERROR:"},
        {"count beyond floats", std::nullopt, cloudLayer("1e99"), 5, 2, SkyBox::kMaxClouds, 4, 2, 5, 0.02f, "ERROR:"},
        {"count not a number", std::nullopt, cloudLayer("many"), 5, 2, 0, 4, 2, 5, 0.02f, ""},
        {"empty cloud folder", std::nullopt, layer, 5, 0, 0, 3, 1.5f, 5, 0.02f, "WARNING: no cloud textures"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh working folder and weather name per case: settings files are cached by name.
        testing_support::TempFolder folder;
        linkShaders(folder.path());
        const std::string name = "w" + std::to_string(index++);
        if (!c.race) folder.write("cfg/race.ini", "[WEATHER]\nNAME=" + name + "\n");
        else if (!c.race->empty()) folder.write("cfg/race.ini", *c.race);
        if (c.weather) folder.write("content/weather/" + name + "/weather.ini", *c.weather);
        fs::create_directories(folder.path() / "content/texture/clouds");
        for (int i = 0; i < c.textures; ++i)
            folder.write("content/texture/clouds/c" + std::to_string(i) + ".dds", solidDds({255, 255, 255, 255}));
        graphics->settings.worldDetail = c.worldDetail;

        std::string out;
        std::unique_ptr<SkyBox> sky = makeSky(&out);
        EXPECT_EQ(sky->clouds.size(), c.clouds) << out;
        EXPECT_FLOAT_EQ(sky->cloudWidth, c.width);
        EXPECT_FLOAT_EQ(sky->cloudHeight, c.height);
        EXPECT_FLOAT_EQ(sky->cloudRadius, c.radius);
        EXPECT_FLOAT_EQ(sky->baseSpeed, c.baseSpeed);
        if (*c.printed) {
            EXPECT_NE(out.find(c.printed), std::string::npos) << out;
        } else {
            EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
            EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        }
        if (!c.race) {
            EXPECT_EQ(sky->cloudTextures.size(), static_cast<size_t>(c.textures));
            EXPECT_FLOAT_EQ(sky->cloudSphere.radius, std::max(c.width, c.height) * 0.5f);
        } else {
            EXPECT_EQ(out.find("Update Clouds Generation"), std::string::npos) << out;
        }
    }
}

TEST_F(SkyBoxTest, RandomDrawsPlaceEachCloud) {
    writeWeather("w", cloudLayer("5"));
    writeClouds(3);
    // Per cloud: azimuth, polar (two), speed, texture. Scripted so each term is recognisable.
    const int script[] = {0, 32767, 0, 16384, 32767};
    int next = 0;
    os::setRandHook([&] { return script[next++ % 5]; });
    std::unique_ptr<SkyBox> sky = makeSky();
    ASSERT_EQ(sky->clouds.size(), 5u);
    EXPECT_EQ(next, 25);
    for (unsigned i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Cloud& cloud = sky->clouds[i];
        const float ring = static_cast<float>((i + 1) % 5);
        EXPECT_NEAR(cloud.azimuth, static_cast<float>(i) * (72 - 5) * kDegToRad, 1e-5f);
        EXPECT_NEAR(cloud.polarAngle, (12.5f * ring + 15 + 20) * kDegToRad, 1e-5f);
        EXPECT_NEAR(cloud.distance, (1 - std::cos(cloud.polarAngle)) * 4 + 5, 1e-5f);
        EXPECT_NEAR(cloud.speed, 0.02f * 16384 / 32767, 1e-6f);
        // u = 1 would index one past the list: the last texture.
        EXPECT_EQ(cloud.texture.texture, sky->cloudTextures.back().texture);
        EXPECT_NE(cloud.texture.texture, nullptr);
    }
}

TEST_F(SkyBoxTest, SpeedIsClampedAndNoBaseSpeedDrawsOneValueFewer) {
    struct Case {
        const char* speed;
        int drawsPerCloud;
        float expected;
    };
    writeClouds(2);
    for (const Case& c : {Case{"0", 4, 0}, Case{"100", 5, 1}, Case{"0.0001", 5, 0.0005f}}) {
        SCOPED_TRACE(c.speed);
        // A weather name per case: settings files are cached by name.
        writeWeather(std::string("w") + c.speed,
                     "[CLOUDS]\nHEIGHT=2\nWIDTH=4\nRADIUS=4\nNUMBER=3\nBASE_SPEED_MULT=" + std::string(c.speed) + "\n");
        int draws = 0;
        os::setRandHook([&] { return ++draws % 2 ? 32767 : 16384; });
        std::unique_ptr<SkyBox> sky = makeSky();
        ASSERT_EQ(sky->clouds.size(), 3u);
        EXPECT_EQ(draws, 3 * c.drawsPerCloud);
        for (const Cloud& cloud : sky->clouds) EXPECT_FLOAT_EQ(cloud.speed, c.expected);
    }
}

TEST_F(SkyBoxTest, SkyShowsBehindTheScene) {
    colourCodedLighting(graphics);
    std::unique_ptr<SkyBox> sky = makeSky();
    std::unique_ptr<Node> root = squareTree(-1.5f, -0.5f, -0.5f, 0.5f, 0);
    std::unique_ptr<Camera> camera = frontCamera();
    camera->skyBox = sky.get();
    gpu::test::resetCounters();
    camera->render(root.get(), 0);
    EXPECT_EQ(gpu::test::calls(Call::DrawIndexed), 2u);  // the square, then the dome

    // Level with the camera: the horizon colour; up high: mostly sky colour; never the clear colour.
    const gpu::test::Pixel horizon = backBufferPixel(48, 32), high = backBufferPixel(48, 1), below = backBufferPixel(48, 38);
    EXPECT_GT(horizon.r, 200);
    EXPECT_LT(horizon.g, 60);
    EXPECT_GT(high.g, high.r);
    EXPECT_GT(below.r, 200);
    for (const gpu::test::Pixel& p : {horizon, high, below}) EXPECT_EQ(p.b, 0);
    // The scene covers the sky where it stands.
    const gpu::test::Pixel square = backBufferPixel(16, 32);
    EXPECT_LT(square.r, 100);
    EXPECT_EQ(graphics->depthMode, 0);
}

// Whether the sky goes first or after the scene, the scene covers it wherever it stands, even
// just inside the far plane, and the sky fills the rest; a square that writes no depth still
// shows, and one that blends (or writes no colour) shows the sky through it, never the clear
// colour.
TEST_F(SkyBoxTest, SceneCoversTheSkyAtAnyDepthInEitherOrderAndWithAnyMaterial) {
    colourCodedLighting(graphics);
    std::unique_ptr<SkyBox> sky = makeSky();
    struct Case {
        const char* what;
        int32_t clearMode;
        float distance;  // from the camera to the square; the far plane is at 5000
        int32_t depthMode = 0;
        int32_t blendMode = 0;
    };
    for (const Case& c : {Case{"near, sky after", 2, 2}, Case{"just inside the far plane, sky after", 2, 4000},
                          Case{"near, sky first", 0, 2}, Case{"just inside the far plane, sky first", 0, 4000},
                          Case{"tested, not written", 2, 2, 1}, Case{"neither tested nor written", 2, 4000, 2},
                          Case{"tested less-equal and written", 2, 4000, 3}, Case{"blended", 2, 2, 0, 1},
                          Case{"blended, not written", 2, 2, 1, 1}, Case{"colour not written", 2, 2, 0, 3},
                          Case{"blended, sky first", 0, 2, 0, 1}}) {
        SCOPED_TRACE(c.what);
        // Left of the centre at any distance: the near square scaled out.
        const float k = c.distance / 2;
        Mesh* square = nullptr;
        std::unique_ptr<Node> root = squareTree(-1.5f * k, -0.5f * k, -0.5f * k, 0.5f * k, 2 - c.distance, &square);
        square->material->depthMode = c.depthMode;
        square->material->blendMode = c.blendMode;
        std::unique_ptr<Camera> camera = frontCamera();
        camera->clearMode = c.clearMode;
        camera->skyBox = sky.get();
        graphics->clearDepth(1);
        camera->render(root.get(), 0);
        EXPECT_EQ(camera->skyAfterScene(), c.clearMode == 2);
        const gpu::test::Pixel p = backBufferPixel(16, 32);
        if (c.blendMode == 1 || c.blendMode == 3) {
            // Untextured, the square's alpha is 0: the horizon behind it.
            EXPECT_GT(p.r, 200);
            EXPECT_EQ(p.b, 0);
        } else {
            EXPECT_LT(p.r, 100);  // the dark square
        }
        EXPECT_GT(backBufferPixel(48, 32).r, 200);  // the horizon
        EXPECT_GT(backBufferPixel(16, 4).g, 100);   // the sky above the square
    }
}

// Clouds drawn behind the scene blend over the sky only, never over what stands in front.
TEST_F(SkyBoxTest, SceneCoversTheClouds) {
    colourCodedLighting(graphics);
    writeWeather("w", cloudLayer("1", 40, 40));
    writeClouds(1);
    std::unique_ptr<SkyBox> sky = makeSky();
    ASSERT_EQ(sky->clouds.size(), 1u);
    std::unique_ptr<Camera> camera = lookingAt(sky->clouds[0].position({0, 0, 0}));
    camera->skyBox = sky.get();
    // A dark square one unit ahead, over the left half of the view.
    auto root = std::make_unique<Node>(L"root");
    auto* mesh = new Mesh(L"square");
    mesh->vertices = cameratest::squareVertices(-2, -2, 0, 2, -1);
    mesh->indices = cameratest::squareIndices();
    mesh->material = std::make_shared<Material>(L"dark", graphics);
    mesh->material->setShader(L"tzPerPixel");
    root->addChild(mesh);
    graphics->compile(root.get());
    // In the camera's frame.
    root->matrix = camera->matrix;
    Node::updateWorldMatrices(root.get());
    camera->render(root.get(), 0);
    // Only the cloud, lit by the blue ambient light, has blue in it.
    EXPECT_GT(backBufferPixel(48, 32).b, 100);
    EXPECT_LT(backBufferPixel(16, 32).b, 60);
}

TEST_F(SkyBoxTest, CubeMapCamerasSeeTheSkyScaledByTheReflectionGain) {
    colourCodedLighting(graphics);
    std::unique_ptr<SkyBox> sky = makeSky();
    const LightingParams before = graphics->lighting;
    struct Case {
        bool cubeMap;
        float gain;
        int red;
    };
    for (const Case& c : {Case{false, 0.5f, 255}, Case{true, 1, 255}, Case{true, 0.5f, 128}, Case{true, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.cubeMap << " " << c.gain);
        std::unique_ptr<Camera> camera = frontCamera();
        camera->isCubeMapCamera = c.cubeMap;
        camera->skyBox = sky.get();
        sky->reflectionGain = c.gain;
        camera->render(nullptr, 0);
        EXPECT_NEAR(backBufferPixel(32, 32).r, c.red, 2);
        // The lighting and the dome's shader are back as they were.
        EXPECT_EQ(graphics->lighting.horizonLow, before.horizonLow);
        EXPECT_EQ(graphics->lighting.ambientHigh, before.ambientHigh);
        EXPECT_EQ(graphics->lighting.baseSunColor, before.baseSunColor);
        float horizonRed;
        std::memcpy(&horizonRed, graphics->cbLighting->bytes + 0x30, 4);
        EXPECT_FLOAT_EQ(horizonRed, 1);
        EXPECT_EQ(sky->dome->material->shader, graphics->getShader(L"tzSky"));
    }
}

TEST_F(SkyBoxTest, CloudsDrawOverTheDomeWhereTheyHang) {
    colourCodedLighting(graphics);
    writeWeather("w", cloudLayer("1"));
    writeClouds(1);
    std::unique_ptr<SkyBox> sky = makeSky();
    ASSERT_EQ(sky->clouds.size(), 1u);
    const vec3f at = sky->clouds[0].position({0, 0, 0});

    struct Case {
        const char* what;
        bool cubeMap;
        bool facing;  // the camera looks at the cloud, else level and away from it
        int draws;
    };
    for (const Case& c : {Case{"main camera", false, true, 1}, Case{"cube map", true, true, 1},
                          Case{"behind the camera", false, false, 0}}) {
        SCOPED_TRACE(c.what);
        sky->reflectionGain = 1;
        std::unique_ptr<Camera> camera = lookingAt(c.facing ? at : vec3f(-at.x, 0, -at.z));
        camera->isCubeMapCamera = c.cubeMap;
        camera->skyBox = sky.get();
        gpu::test::resetCounters();
        camera->render(nullptr, 0);
        EXPECT_EQ(gpu::test::calls(Call::Draw), static_cast<uint64_t>(c.draws));
        // Only the cloud, lit by the blue ambient light, has blue in it.
        EXPECT_EQ(backBufferPixel(32, 32).b > 100, c.draws == 1);
        EXPECT_EQ(graphics->blendMode, 1);  // the cloud states are left as set
    }
}

TEST_F(SkyBoxTest, TransparentCloudTexelsLeaveTheSky) {
    colourCodedLighting(graphics);
    writeWeather("w", cloudLayer("1"));
    writeClouds(1, {255, 255, 255, 0});
    std::unique_ptr<SkyBox> sky = makeSky();
    ASSERT_EQ(sky->clouds.size(), 1u);
    std::unique_ptr<Camera> camera = lookingAt(sky->clouds[0].position({0, 0, 0}));
    camera->skyBox = sky.get();
    camera->render(nullptr, 0);
    const gpu::test::Pixel p = backBufferPixel(32, 32);
    EXPECT_EQ(p.b, 0);
    EXPECT_GT(p.g, 100);
}

TEST_F(SkyBoxTest, EmptyCloudFolderDrawsTheDomeAlone) {
    colourCodedLighting(graphics);
    writeWeather("w", cloudLayer("50"));
    fs::create_directories(work->path() / "content/texture/clouds");
    std::string out;
    std::unique_ptr<SkyBox> sky = makeSky(&out);
    EXPECT_TRUE(sky->clouds.empty());
    EXPECT_NE(out.find("WARNING: no cloud textures"), std::string::npos) << out;
    std::unique_ptr<Camera> camera = frontCamera();
    camera->skyBox = sky.get();
    gpu::test::resetCounters();
    camera->render(nullptr, 0);
    EXPECT_EQ(gpu::test::calls(Call::Draw), 0u);
    EXPECT_EQ(gpu::test::calls(Call::DrawIndexed), 1u);
    // Regenerating for a weather with clouds once textures are there works as usual.
    writeClouds(2);
    writeWeather("v", cloudLayer("4"));
    captured([&] { sky->generateClouds(L"v"); });
    EXPECT_EQ(sky->clouds.size(), 4u);
    EXPECT_EQ(sky->cloudTextures.size(), 2u);
}

TEST_F(SkyBoxTest, UnreadableCloudPictureDrawsNothingOverTheSky) {
    colourCodedLighting(graphics);
    writeWeather("w", cloudLayer("1"));
    work->write("content/texture/clouds/broken.dds", "DDS but not really");
    std::unique_ptr<SkyBox> sky = makeSky();
    ASSERT_EQ(sky->clouds.size(), 1u);
    std::unique_ptr<Camera> camera = lookingAt(sky->clouds[0].position({0, 0, 0}));
    camera->skyBox = sky.get();
    captured([&] { camera->render(nullptr, 0); });
    // An empty texture slot samples transparent black.
    EXPECT_EQ(backBufferPixel(32, 32).b, 0);
}

}  // namespace

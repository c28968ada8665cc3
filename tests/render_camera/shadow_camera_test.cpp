// The shadow-mapped camera against a real headless device: the light-space fit, splits, biases
// and light heights, what the shadow pass leaves bound, and shadows that show in the pixels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "render/camera/camera_shadow_mapped.h"
#include "render/device/vrx.h"
#include "render/graphics_manager.h"
#include "render/gpu_profiler.h"
#include "render/render_target.h"
#include "render/scene/material.h"
#include "render/shader.h"
#include "render/sky_box.h"
#include "tests/render_camera/camera_fixture.h"
#include "tools/image/image_fixtures.h"

namespace {

using cameratest::squareIndices;
using cameratest::squareVertices;
using scenetest::backBufferPixel;

float cbFloat(const ConstantBuffer* cb, int offset) {
    float v;
    std::memcpy(&v, cb->bytes + offset, 4);
    return v;
}

// Element (r, c) of a matrix the manager stored transposed at `offset`.
float cbMatrix(const ConstantBuffer* cb, int offset, int r, int c) { return cbFloat(cb, offset + 4 * (4 * c + r)); }

// (x, y, z, 1) x M with the w division.
vec3f project(const vec3f& p, const mat44f& m) {
    const float w = p.x * m(0, 3) + p.y * m(1, 3) + p.z * m(2, 3) + m(3, 3);
    return transformPoint(p, m) / w;
}

int brightness(int x, int y) {
    const gpu::test::Pixel p = backBufferPixel(x, y);
    return p.r + p.g + p.b;
}

const vec3f kSlantedSun = normalizeSafe({1, 0, -1});

class ShadowCamera : public cameratest::CameraTest {
protected:
    void TearDown() override {
        camera.reset();
        vrxFreeTexture(whiteTexture.texture);  // the record is ours; the view stays the target's
        white.reset();
        CameraTest::TearDown();
    }

    void useSun(const vec3f& direction) {
        graphics->lightOverride = true;
        graphics->setLightDirectionOverride(direction);
        graphics->updateLighting();
    }

    // A horizontal square (normal +z) under the root; the floor gets a white texture so that its
    // shading shows the light that reaches it.
    Mesh* addSquare(Node* root, float x0, float y0, float x1, float y1, float z, bool textured) {
        auto* mesh = new Mesh(L"square");
        mesh->vertices = squareVertices(x0, y0, x1, y1, z);
        mesh->indices = squareIndices();
        mesh->material = std::make_shared<Material>(L"surface", graphics);
        mesh->material->setShader(L"tzPerPixel");
        if (textured) {
            if (!white) {
                white = std::make_unique<RenderTarget>(graphics, 0, 4, 4, true, false);
                const float colour[4] = {1, 1, 1, 1};
                vrxClearTarget(white->color, colour, 1);
                whiteTexture = TextureRef::fromRenderTarget(*white);
            }
            mesh->material->setTexture(L"txDiffuse", whiteTexture);
            for (const wchar_t* colour : {L"tzDiffuse", L"tzAmbient"}) {
                MaterialVar* var = mesh->material->getVar(colour);
                var->valueFloat4 = {1, 1, 1, 1};
                var->apply();
            }
        }
        root->addChild(mesh);
        return mesh;
    }

    std::unique_ptr<Node> compiled(std::unique_ptr<Node> root) {
        graphics->compile(root.get());
        Node::updateWorldMatrices(root.get());
        return root;
    }

    // Looks straight down at the floor from (0, 0, 5), a 90-degree view of x and y in -5 .. 5.
    CameraShadowMapped& topCamera() {
        camera = std::make_unique<CameraShadowMapped>(L"main", graphics);
        camera->fov = 90;
        camera->matrix.setTranslation({0, 0, 5});
        camera->clearColor = {0, 0, 1, 1};
        return *camera;
    }

    void frame(Node* root) {
        camera->shadowMapPass(root, 0);
        graphics->setRenderTarget(nullptr);
        camera->renderPass(root, 0);
    }

    std::unique_ptr<RenderTarget> white;
    TextureRef whiteTexture;
    std::unique_ptr<CameraShadowMapped> camera;
};

TEST_F(ShadowCamera, DefaultSplitsHeightsAndMaps) {
    CameraShadowMapped& c = topCamera();
    const float expected[4][2] = {{0, 1.8f}, {1.8f, 20}, {20, 180}, {180, 500}};
    ASSERT_EQ(c.splits.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c.splits[i].nearDistance, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(c.splits[i].farDistance, expected[i][1]) << i;
        EXPECT_FLOAT_EQ(c.splits[i].lightHeight, 1000) << i;
    }
    ASSERT_EQ(c.shadowMaps.size(), 3u);
    for (RenderTarget* map : c.shadowMaps) {
        EXPECT_EQ(map->width, 2048);
        EXPECT_EQ(map->height, 2048);
        EXPECT_EQ(map->color, nullptr);
        EXPECT_NE(map->depth, nullptr);
    }
    for (const mat44f& m : c.shadowMatrices)
        for (float v : m.m) EXPECT_EQ(v, 0);
}

TEST_F(ShadowCamera, BiasesFollowTheSplitsAndTheMapSide) {
    struct Case {
        int32_t side;
        float factor;
    };
    for (const Case& k : {Case{2048, 1}, Case{2040, 1}, Case{1024, 2}, Case{1020, 2}, Case{512, 4}}) {
        graphics->settings.shadowMapSize = k.side;
        CameraShadowMapped c(L"main", graphics);
        EXPECT_EQ(c.shadowMaps[0]->width, k.side);
        const float base[3] = {0.003f * 1.8f * 0.001f, 0.003f * (20 - 1.8f) * 0.001f, 0.003f * (180 - 20) * 0.001f};
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(cbFloat(graphics->cbShadowMaps, 192 + 4 * i), base[i] * k.factor) << "side " << k.side;
    }
}

TEST_F(ShadowCamera, SetSplitsMovesRangesAndBiasesButNotHeights) {
    CameraShadowMapped& c = topCamera();
    for (ShadowSplit& s : c.splits) s.lightHeight = 70;
    c.setSplits(1, 10, 100, 300);
    const float expected[4][2] = {{0, 1}, {1, 10}, {10, 100}, {100, 300}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(c.splits[i].nearDistance, expected[i][0]);
        EXPECT_FLOAT_EQ(c.splits[i].farDistance, expected[i][1]);
        EXPECT_FLOAT_EQ(c.splits[i].lightHeight, 70);
    }
    EXPECT_FLOAT_EQ(cbFloat(graphics->cbShadowMaps, 192), 0.003f * 1 * 0.001f);
    EXPECT_FLOAT_EQ(cbFloat(graphics->cbShadowMaps, 196), 0.003f * 9 * 0.001f);
    EXPECT_FLOAT_EQ(cbFloat(graphics->cbShadowMaps, 200), 0.003f * 90 * 0.001f);
}

TEST_F(ShadowCamera, TheDefaultValuesAsSplitsReproduceTheDefaultsExactly) {
    CameraShadowMapped& c = topCamera();
    const std::vector<ShadowSplit> before = c.splits;
    uint8_t biasesBefore[12];
    std::memcpy(biasesBefore, graphics->cbShadowMaps->bytes + 192, 12);
    c.setSplits(3, 30, 300, 900);
    c.setSplits(1.8f, 20, 180, 500);
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(c.splits[i].nearDistance, before[i].nearDistance);
        EXPECT_EQ(c.splits[i].farDistance, before[i].farDistance);
    }
    EXPECT_EQ(std::memcmp(biasesBefore, graphics->cbShadowMaps->bytes + 192, 12), 0);
}

TEST_F(ShadowCamera, WithoutALightSectionHeightsStayAndNothingIsReported) {
    // No file, then a file without the section. The reader caches a file it read by name, so no
    // later case may follow the second.
    const std::filesystem::path none = folder / "none", other = folder / "other";
    std::filesystem::create_directories(none / "system/cfg");
    std::filesystem::create_directories(other / "system/cfg");
    std::ofstream(other / "system/cfg/lighting.ini") << "[OTHER]\nLIGHT_HEIGHT=5\n";
    for (const std::filesystem::path& work : {none, other}) {
        ASSERT_EQ(chdir(work.c_str()), 0);
        std::unique_ptr<CameraShadowMapped> c;
        const std::string out =
            scenetest::captured([&] { c = std::make_unique<CameraShadowMapped>(L"main", graphics); });
        ASSERT_EQ(chdir(SHOWROOM_RUN_DIR), 0);
        EXPECT_EQ(out, "") << work;
        for (const ShadowSplit& s : c->splits) EXPECT_FLOAT_EQ(s.lightHeight, 1000) << work;
    }
}

TEST_F(ShadowCamera, LightHeightFromALightSection) {
    std::filesystem::create_directories(folder / "system/cfg");
    std::ofstream(folder / "system/cfg/lighting.ini") << "[LIGHT]\nLIGHT_HEIGHT=250.5\n";
    ASSERT_EQ(chdir(folder.c_str()), 0);
    CameraShadowMapped c(L"main", graphics);
    ASSERT_EQ(chdir(SHOWROOM_RUN_DIR), 0);
    for (const ShadowSplit& s : c.splits) EXPECT_FLOAT_EQ(s.lightHeight, 250.5f);
}

TEST_F(ShadowCamera, FitFramesTheSliceAndFixesTheDepthRange) {
    CameraShadowMapped& c = topCamera();
    c.pitch(-0.4f);
    c.matrix.setTranslation({3, 2, 8});
    const vec3f light = normalizeSafe({0.3f, -1, 0.2f});
    const LightSpace space = c.fitLightSpace(c.matrix, 2, 20, light);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c.fitTransform.m[i], c.matrix.m[i]);

    // The slice's corners touch the edges of the light volume and never leave it.
    mat44f lens = c.getProjectionMatrix();
    lens(2, 2) = 20 / (2.0f - 20);
    lens(3, 2) = 2 * 20 / (2.0f - 20);
    std::vector<vec3f> corners;
    BoundingFrustum(c.getViewMatrix() * lens).getCorners(corners);
    const mat44f shadow = space.view * space.projection;
    float minX = 10, maxX = -10, minY = 10, maxY = -10;
    for (const vec3f& corner : corners) {
        const vec3f p = project(corner, shadow);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(minX, -1, 1e-4f);
    EXPECT_NEAR(maxX, 1, 1e-4f);
    EXPECT_NEAR(minY, -1, 1e-4f);
    EXPECT_NEAR(maxY, 1, 1e-4f);

    // Depth runs over 1000 units along the light, centred on the camera.
    const vec3f eye = c.matrix.getTranslation();
    EXPECT_NEAR(project(eye - light * 500, shadow).z, 0, 1e-5f);
    EXPECT_NEAR(project(eye, shadow).z, 0.5f, 1e-5f);
    EXPECT_NEAR(project(eye + light * 500, shadow).z, 1, 1e-5f);

    // The light view's up is the camera's back vector, flattened onto the plane across the light.
    const vec3f back{c.matrix(2, 0), c.matrix(2, 1), c.matrix(2, 2)};
    const mat44f expected = lookAtRH(eye, eye + light, normalizeSafe(back - light * dot(light, back)));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(space.view.m[i], expected.m[i], 1e-5f) << i;
}

TEST_F(ShadowCamera, LightAlongTheBackVectorTakesXAsUp) {
    CameraShadowMapped& c = topCamera();
    for (const vec3f& light : {vec3f{0, 0, -1}, vec3f{0, 0, 1}}) {
        const LightSpace space = c.fitLightSpace(c.matrix, 0.1f, 1.9f, light);
        const vec3f eye{0, 0, 5};
        const mat44f expected = lookAtRH(eye, eye + light, {1, 0, 0});
        for (int i = 0; i < 16; ++i) {
            EXPECT_FALSE(std::isnan(space.view.m[i]));
            EXPECT_FLOAT_EQ(space.view.m[i], expected.m[i]) << i;
        }
    }
}

TEST_F(ShadowCamera, ShadowPassLeavesMapsMatricesAndStateForTheScene) {
    useSun(kSlantedSun);
    CameraShadowMapped& c = topCamera();
    auto root = std::make_unique<Node>(L"root");
    addSquare(root.get(), -1, -1, 1, 1, 1, false);
    root = compiled(std::move(root));
    gpu::test::resetCounters();
    c.shadowMapPass(root.get(), 0);

    for (int i = 0; i < 3; ++i) {
        const ShadowSplit& s = c.splits[i];
        const LightSpace space = c.fitLightSpace(c.matrix, c.nearPlane + s.nearDistance, c.nearPlane + s.farDistance,
                                                 kSlantedSun);
        const mat44f expected = space.view * space.projection;
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col) {
                EXPECT_FLOAT_EQ(c.shadowMatrices[i](r, col), expected(r, col));
                EXPECT_FLOAT_EQ(cbMatrix(graphics->cbShadowMaps, 64 * i, r, col), expected(r, col));
            }
    }
    EXPECT_FLOAT_EQ(cbFloat(graphics->cbShadowMaps, 204), 1.0f / 2048);
    // The maps are the slices of one depth texture, each drawn through a view of its own slice,
    // and the scene reads the whole array in each cascade's slot.
    const vrxRenderTarget* first = c.shadowMaps[0]->depth;
    ASSERT_NE(first->texture, nullptr);
    ASSERT_NE(first->shaderView, nullptr);
    EXPECT_EQ(first->texture->desc().arraySize, 3u);
    EXPECT_EQ(first->shaderView->desc().dimension, gpu::ViewDimension::Texture2DArray);
    for (int i = 0; i < 3; ++i) {
        const vrxRenderTarget* map = c.shadowMaps[i]->depth;
        EXPECT_EQ(map->texture, first->texture) << i;
        ASSERT_NE(map->depthView, nullptr) << i;
        EXPECT_EQ(map->depthView->desc().firstArraySlice, static_cast<uint32_t>(i));
        EXPECT_EQ(vrxState().context->pixelShaderResource(6 + i), first->shaderView) << i;
    }
    // Rendering one caster per cascade, each map cleared first.
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::DrawIndexed), 3u);
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::ClearDepthStencilView), 3u);
    EXPECT_EQ(vrxState().currentColorView, nullptr);
    EXPECT_EQ(vrxState().currentDepthView, nullptr);
    EXPECT_EQ(graphics->rasterizerMode, 1);
    EXPECT_FLOAT_EQ(cbFloat(graphics->cbLighting, 0x54), 1.0f / 2048);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(c.frustum.matrix.m[i], c.shadowMatrices[2].m[i]);

    // The render pass brings back the camera's own frustum.
    graphics->setRenderTarget(nullptr);
    c.renderPass(root.get(), 0);
    const mat44f own = c.getViewMatrix() * c.getProjectionMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(c.frustum.matrix.m[i], own.m[i]);
}

TEST_F(ShadowCamera, ACasterDarkensTheFloorBesideIt) {
    struct Case {
        bool castShadows;
        bool shadowed;
    };
    for (const Case& k : {Case{true, true}, Case{false, false}}) {
        useSun(kSlantedSun);
        topCamera();
        auto root = std::make_unique<Node>(L"root");
        addSquare(root.get(), -8, -8, 8, 8, 0, true);
        // Seen at x -1.5 .. -0.5; the sun drops its shadow 1 unit further along x, round x = 0.
        Mesh* caster = addSquare(root.get(), -1.5f, -0.5f, -0.5f, 0.5f, 1, false);
        caster->castShadows = k.castShadows;
        root = compiled(std::move(root));
        frame(root.get());

        const int inShadow = brightness(32, 32), beside = brightness(48, 32), farSide = brightness(32, 48);
        EXPECT_GT(beside, 60) << "the lit floor is bright";
        EXPECT_EQ(beside, farSide);
        if (!k.shadowed) {
            EXPECT_EQ(inShadow, beside);
            continue;
        }
        EXPECT_LT(inShadow, beside - 40);
        // The shadow covers x and y -0.5 .. 0.5 on the floor (pixels 29 .. 34) and no more.
        for (const auto& [x, y] : {std::pair{30, 30}, {34, 34}, {30, 34}, {34, 30}})
            EXPECT_EQ(brightness(x, y), inShadow) << x << "," << y;
        for (const auto& [x, y] : {std::pair{37, 32}, {32, 37}, {32, 27}})
            EXPECT_EQ(brightness(x, y), beside) << x << "," << y;
    }
}

// Cut-outs cast the shadow the main pass shows of them: a texture's clear half casts none; an
// alpha-tested material without a texture casts the shape of its own square, whatever textured
// material drew before it, and a material mostly clear in itself (glass) casts none.
TEST_F(ShadowCamera, CutOutShadowsTakeTheirOwnTextureOrNone) {
    useSun(kSlantedSun);
    topCamera();
    auto root = std::make_unique<Node>(L"root");
    addSquare(root.get(), -8, -8, 8, 8, 0, true);
    // Each caster drops its shadow 1 unit along x: onto x -0.5 .. 0.5, at its own y.
    const auto caster = [&](float y, float alpha) {
        Mesh* mesh = addSquare(root.get(), -1.5f, y - 0.5f, -0.5f, y + 0.5f, 1, false);
        mesh->material->blendMode = 2;
        MaterialVar* diffuse = mesh->material->getVar(L"tzDiffuse");
        diffuse->valueFloat4 = {1, 1, 1, alpha};
        diffuse->apply();
        return mesh->material;
    };
    // Clear where u < 0.5: the caster's half nearer -x.
    imagetools::Bytes halfClear = imagetools::solid(8, 8, {255, 255, 255, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 4; ++x) halfClear[4 * (8 * y + x) + 3] = 0;
    const imagetools::Bytes png = imagetools::pngBytes(8, 8, halfClear);
    TextureRef cutOut = TextureRef::fromMemory(png.data(), static_cast<int32_t>(png.size()));
    caster(2.5f, 1)->setTexture(L"txDiffuse", cutOut);
    caster(0, 1);                                // an empty diffuse slot
    caster(-2.5f, 1)->textureSlots.clear();      // no diffuse slot at all
    Mesh* glass = addSquare(root.get(), -4, -0.5f, -3, 0.5f, 1, false);  // shadow on x -3 .. -2
    glass->material->blendMode = 1;
    glass->material->getVar(L"tzDiffuse")->valueFloat4 = {1, 1, 1, 0.3f};
    glass->material->getVar(L"tzDiffuse")->apply();
    root = compiled(std::move(root));
    frame(root.get());
    vrxFreeTexture(cutOut.texture);

    // Pixels: x = (world x + 5) x 6.4, y = (5 - world y) x 6.4; shadow x -0.25 at 30, 0.25 at 33.
    const int lit = brightness(48, 32);
    EXPECT_GT(lit, 60);
    EXPECT_EQ(brightness(30, 16), lit) << "the texture's clear half";
    EXPECT_LT(brightness(33, 16), lit - 40) << "the texture's opaque half";
    for (int y : {32, 48}) {
        EXPECT_LT(brightness(30, y), lit - 40) << "untextured, row " << y;
        EXPECT_LT(brightness(33, y), lit - 40) << "untextured, row " << y;
    }
    EXPECT_EQ(brightness(16, 32), lit) << "glass";
}

// A surface never shadows itself: the floor alone, lit from high up to a low sun, has one
// brightness everywhere (no acne, no dotted bands).
TEST_F(ShadowCamera, AFloorLitAtAnyAngleHasNoSelfShadow) {
    for (float elevation : {60.0f, 30.0f, 15.0f}) {
        const float a = elevation * 0.017453f;
        useSun(normalizeSafe({std::cos(a), 0.3f * std::cos(a), -std::sin(a)}));
        topCamera();
        auto root = std::make_unique<Node>(L"root");
        addSquare(root.get(), -8, -8, 8, 8, 0, true);
        root = compiled(std::move(root));
        frame(root.get());
        const int centre = brightness(32, 32);
        EXPECT_GT(centre, 0) << elevation;
        int uneven = 0;
        for (int y = 2; y < scenetest::kSize; y += 3)
            for (int x = 2; x < scenetest::kSize; x += 3)
                if (std::abs(brightness(x, y) - centre) > 3) ++uneven;
        EXPECT_EQ(uneven, 0) << "sun " << elevation << " degrees above the floor";
    }
}

TEST_F(ShadowCamera, RenderDrawsTheWholeFrameIntoTheBackBufferAtItsOwnViewport) {
    useSun(kSlantedSun);
    topCamera();
    auto root = std::make_unique<Node>(L"root");
    addSquare(root.get(), -8, -8, 8, 8, 0, true);
    addSquare(root.get(), -1.5f, -0.5f, -0.5f, 0.5f, 1, false);
    root = compiled(std::move(root));
    camera->render(root.get(), 0);
    EXPECT_FLOAT_EQ(cbFloat(graphics->cbLighting, 0x54), 1.0f / scenetest::kSize);
    EXPECT_LT(brightness(32, 32), brightness(48, 32) - 40);
    // The caster itself, dark and untextured, where the camera sees it.
    EXPECT_LT(brightness(24, 32), brightness(48, 32) - 40);
    EXPECT_GT(brightness(60, 60), brightness(48, 32) - 20);
}

TEST_F(ShadowCamera, CastersBeyondHalfTheDepthRangeCastNothing) {
    struct Case {
        float distance;  // along the light from the camera, towards the sun
        bool shadowed;
    };
    for (const Case& k : {Case{400, true}, Case{600, false}}) {
        useSun(kSlantedSun);
        topCamera();
        auto root = std::make_unique<Node>(L"root");
        addSquare(root.get(), -8, -8, 8, 8, 0, true);
        // Straight up the sun's ray from the floor point under the camera.
        const vec3f eye{0, 0, 5};
        const float along = k.distance - dot(eye, -kSlantedSun);
        const vec3f centre = kSlantedSun * -along;
        addSquare(root.get(), centre.x - 0.5f, -0.5f, centre.x + 0.5f, 0.5f, centre.z, false);
        root = compiled(std::move(root));
        frame(root.get());
        if (k.shadowed) EXPECT_LT(brightness(32, 32), brightness(48, 32) - 40) << k.distance;
        else EXPECT_EQ(brightness(32, 32), brightness(48, 32)) << k.distance;
    }
}

TEST_F(ShadowCamera, RenderPassDrawsTheSkyBehindTheOpaqueSceneAndMarksBothPasses) {
    struct Sky : SkyBox {
        explicit Sky(GraphicsManager* g) : graphics(g) {}
        void render(RenderContext& context) override {
            ++calls;
            depthMode = graphics->depthMode;
            pass = context.meshFilter->pass();
            drawsBefore = graphics->drawCalls;
        }
        GraphicsManager* graphics;
        int calls = 0, depthMode = -1, pass = -1;
        int32_t drawsBefore = -1;
    } sky(graphics);
    graphics->profiler->enabled = true;
    graphics->profiler->frameCounter = graphics->profiler->interval + 1;
    CameraShadowMapped& c = topCamera();
    c.skyBox = &sky;
    auto root = std::make_unique<Node>(L"root");
    addSquare(root.get(), -8, -8, 8, 8, 0, false);
    addSquare(root.get(), -1, -1, 1, 1, 1, false)->isTransparent = true;
    root = compiled(std::move(root));
    const int32_t drawsBefore = graphics->drawCalls;
    c.renderPass(root.get(), 0);
    EXPECT_EQ(sky.calls, 1);
    EXPECT_EQ(sky.depthMode, 1);
    EXPECT_EQ(sky.pass, 0);
    // After the opaque square, before the transparent one.
    EXPECT_EQ(sky.drawsBefore, drawsBefore + 1);
    EXPECT_EQ(graphics->drawCalls, drawsBefore + 2);
    EXPECT_EQ(graphics->depthMode, 0);
    EXPECT_TRUE(graphics->profiler->hasMarker(L"MAIN_PASS"));
    EXPECT_TRUE(graphics->profiler->hasMarker(L"TRANS_PASS"));
}

}  // namespace

// The lit surface shaders against a real shadow map: an occluder rendered into a depth-only
// target darkens what lies behind it, and without a shadow pass nothing is shadowed.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "render/render_target.h"
#include "render/scene/material_filter.h"
#include "render/scene/render_context.h"
#include "render/shader.h"
#include "tests/render_scene/scene_fixture.h"
#include "tools/image/image_fixtures.h"

namespace {

using scenetest::backBufferPixel;
using scenetest::kSize;

dw5::MaterialProperty uniformValue(const std::string& name, float value) {
    dw5::MaterialProperty p;
    p.name = name;
    p.valueFloat4 = {value, value, value, value};
    return p;
}

// One quad at depth z over x in [left, right], y in [-0.75, 0.75], white, with some ambient so
// that the shadow shows as dark but not black.
dw5::Model quadModel(float left, float right, float z) {
    dw5::Model model;
    model.textures.push_back({1, "white.bmp", imagetools::bmpBytes(1, 1, {255, 255, 255, 255})});
    dw5::Material m = scenetest::perPixelMaterial("surface", "white.bmp");
    m.properties = {uniformValue("tzDiffuse", 1), uniformValue("tzAmbient", 0.2f)};
    model.materials.push_back(m);
    model.root.name = "root";
    // Both windings, so the test does not depend on the cull mode.
    dw5::Node quad = scenetest::meshRecord("quad", {{left, 0.75f, z}, {right, 0.75f, z}, {right, -0.75f, z}, {left, -0.75f, z}},
                                           {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2});
    model.root.children.push_back(quad);
    return model;
}

class ShadowPixels : public scenetest::SceneTest {
protected:
    void draw(Node* root) {
        Node::updateWorldMatrices(root);
        MaterialFilter filter;
        RenderContext context{&filter, nullptr, graphics, nullptr};
        root->render(context);
    }
};

// View, projection and light space are all clip space, so the shadow matrix of a map drawn
// under that camera is the identity. The maps are the three slices of one depth texture, as the
// shadow-mapped camera makes them: each cascade reads its own slice.
TEST_F(ShadowPixels, OnlyABoundMapWithItsMatrixShadowsTheSun) {
    std::unique_ptr<Node> occluder = loadCompiled("occluder.dw5", quadModel(-1.0f, 0.0f, 0.2f));
    std::unique_ptr<Node> receiver = loadCompiled("receiver.dw5", quadModel(-0.75f, 0.75f, 0.5f));
    ASSERT_NE(occluder, nullptr);
    ASSERT_NE(receiver, nullptr);
    const std::vector<std::unique_ptr<RenderTarget>> maps = RenderTarget::depthSlices(3, kSize, kSize, 3);
    ASSERT_EQ(maps.size(), 3u);
    for (const auto& map : maps) {
        ASSERT_NE(map->depth, nullptr);
        ASSERT_EQ(map->color, nullptr);
    }

    mat44f identity;
    identity.loadIdentity();
    struct Case {
        const char* what;
        int casterSlice;    // the slice the occluder is drawn into, -1 for none; all are cleared
        bool bound;         // the maps bound as cascades 0-2, else no map bound
        int matrixCascade;  // the cascade whose matrix is set, -1 for none; the others stay zero
        bool behindLit, openLit;
    };
    const Case cases[] = {
        {"map and matrix", 0, true, 0, false, true},
        {"the last cascade reads its own slice", 2, true, 2, false, true},
        {"a cascade reads no other cascade's slice", 1, true, 0, true, true},
        {"no shadow pass: zero matrices, dummy textures", -1, false, -1, true, true},
        {"a map without its matrix", 0, true, -1, true, true},
        // The map holds the occluder, but it is not bound: the empty slot reads depth 0, which lies
        // in front of everything.
        {"the map unbound, its matrix kept", 0, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        graphics->beginFrame();
        graphics->setProjection(identity);
        graphics->setView(identity);
        for (int i = 0; i < 3; ++i) {
            graphics->setRenderTarget(maps[i].get());  // depth only
            graphics->clearDepth(1);
            if (i == c.casterSlice) draw(occluder.get());
        }
        graphics->bindBackBuffer();
        const float blue[4] = {0, 0, 1, 1};
        graphics->clearColor(blue);
        graphics->clearDepth(1);
        for (int i = 0; i < 3; ++i) {
            graphics->setShadowMap(i, c.bound ? maps[i].get() : nullptr);
            graphics->setShadowMatrix(i, i == c.matrixCascade ? identity : mat44f());
        }
        draw(receiver.get());

        const gpu::test::Pixel behind = backBufferPixel(16, 32), open = backBufferPixel(48, 32);
        // Lit: the receiver in full sun. Shadowed: dark, but the ambient stays and the clear
        // colour does not show.
        for (const auto& [pixel, lit] : {std::pair{behind, c.behindLit}, std::pair{open, c.openLit}}) {
            if (lit) {
                EXPECT_GT(pixel.r, 150);
            } else {
                EXPECT_LT(pixel.r, 100);
                EXPECT_GT(pixel.r, 10);
            }
        }
    }
}

TEST_F(ShadowPixels, LitShadersCompareTheMapsThroughTheShadowSampler) {
    for (const wchar_t* name : {L"tzPerPixel", L"tzPerPixelSKIN", L"tzCarPaint", L"tzChrome", L"tzGlass", L"tzTyres"}) {
        Shader* shader = graphics->getShader(name);
        ASSERT_NE(shader->device->pixelShader, nullptr);
        EXPECT_EQ(shader->device->pixelShader->samplerSlot("txShadowMaps"), 1u);  // comparison LESS, bilinear, clamp
    }
}

}  // namespace

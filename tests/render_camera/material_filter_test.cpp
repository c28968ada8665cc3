// The material filters: the plain one skips the material it applied last; the shadow-pass one
// picks one of the three depth-only shaders and applies again for every mesh.
#include <gtest/gtest.h>

#include <memory>

#include "render/camera/camera_mesh_filter.h"
#include "render/camera/material_filter_sm.h"
#include "render/device/vrx_texture.h"
#include "render/graphics_manager.h"
#include "render/scene/material.h"
#include "render/shader.h"
#include "tests/render_camera/camera_fixture.h"
#include "tools/image/image_fixtures.h"

namespace {

using gpu::test::Call;

// Binds and uploads a material's buffer copies cause.
uint64_t bufferTraffic() {
    // Tests MaterialFilter, which applies a material for a pass unless it is the one recorded in
    // lastMaterial, and MaterialFilterSM, which swaps each material's shader for one of three
    // shadow-generation shaders and records no last material. The fixture builds materials from
    // shader names through the camera test's graphics manager, a small red texture from BMP bytes,
    // and a RenderContext whose second member is a CameraMeshFilter. Work is measured through the
    // GPU test double's call counters: constant-buffer binds and subresource updates show that a
    // material was applied. TearDown releases the materials and the texture before the base
    // fixture's teardown.
    return gpu::test::calls(Call::SetVertexConstantBuffers) + gpu::test::calls(Call::SetPixelConstantBuffers) +
           gpu::test::calls(Call::UpdateSubresource);
}

class MaterialFilters : public cameratest::CameraTest {
protected:
    void TearDown() override {
        // The materials are dropped before the texture is freed and before the base fixture tears
        // down the graphics they were built with.
        materials.clear();
        vrxFreeTexture(texture.texture);
        CameraTest::TearDown();
    }

    // Builds a material for the named shader with the given blend mode and keeps a shared owner in
    // materials until TearDown.
    std::shared_ptr<Material> material(const std::wstring& shader, int32_t blendMode = 0) {
        auto m = std::make_shared<Material>(shader, graphics);
        m->setShader(shader);
        m->blendMode = blendMode;
        materials.push_back(m);
        return m;
    }

    TextureRef loadTexture() {
        // A 2x2 solid red BMP, decoded into the fixture's single texture so that TearDown can free
        // it.
        const imagetools::Bytes bmp = imagetools::bmpBytes(2, 2, imagetools::solid(2, 2, {255, 0, 0, 255}));
        texture = TextureRef::fromMemory(bmp.data(), static_cast<int32_t>(bmp.size()));
        return texture;
    }

    std::vector<std::shared_ptr<Material>> materials;
    TextureRef texture;
    CameraMeshFilter shadowPass{nullptr, 2, 5};
    RenderContext context{nullptr, &shadowPass, nullptr, nullptr};
};

TEST_F(MaterialFilters, PlainFilterSkipsTheMaterialItAppliedLast) {
    std::shared_ptr<Material> a = material(L"tzPerPixel");
    std::shared_ptr<Material> b = material(L"tzPerPixel");
    context.graphics = graphics;
    // A fresh filter has no last material, so its first apply does the full work.
    MaterialFilter filter;
    EXPECT_EQ(filter.lastMaterial, nullptr);

    uint64_t before = bufferTraffic();
    filter.apply(a, context);
    EXPECT_GT(bufferTraffic(), before);
    EXPECT_EQ(filter.lastMaterial, a.get());

    // Applying the same material twice in a row moves no counter, because the second call is
    // skipped.
    before = bufferTraffic();
    filter.apply(a, context);
    EXPECT_EQ(bufferTraffic(), before);

    // Applying b in between replaces lastMaterial, so a is then applied in full again.
    filter.apply(b, context);
    EXPECT_EQ(filter.lastMaterial, b.get());
    before = bufferTraffic();
    filter.apply(a, context);
    EXPECT_GT(bufferTraffic(), before);

    // A new pass starts with no last material: it applies what the old one applied last.
    before = bufferTraffic();
    MaterialFilter next;
    next.apply(a, context);
    EXPECT_GT(bufferTraffic(), before);
}

TEST_F(MaterialFilters, ShadowFilterLoadsTheThreeDepthShaders) {
    // The constructor looks up the three depth shaders by name and keeps the graphics manager it
    // was given.
    MaterialFilterSM filter(graphics);
    ASSERT_NE(filter.plainShader, nullptr);
    EXPECT_EQ(filter.plainShader->name, L"tzShadowGen");
    ASSERT_NE(filter.alphaTestedShader, nullptr);
    EXPECT_EQ(filter.alphaTestedShader->name, L"tzShadowGenAT");
    ASSERT_NE(filter.skinnedShader, nullptr);
    EXPECT_EQ(filter.skinnedShader->name, L"tzShadowGenSKIN");
    EXPECT_EQ(filter.graphics, graphics);
}

TEST_F(MaterialFilters, ShadowFilterChoosesTheDepthShader) {
    MaterialFilterSM filter(graphics);
    struct Case {
        const wchar_t* shader;
        int32_t blendMode;
        bool tyre;
        Shader* expectedShader;
        int32_t expectedRasterizer;
    };
    // Blend 0 picks the plain shader and blends 1 and 2 the alpha-tested one; tzPerPixelSKIN takes
    // the skinned shader whatever its blend; a tyre gives rasterizer mode 2 instead of 1.
    const Case cases[] = {
        {L"tzPerPixel", 0, false, filter.plainShader, 1},
        {L"tzPerPixel", 1, false, filter.alphaTestedShader, 1},
        {L"tzPerPixel", 2, true, filter.alphaTestedShader, 2},
        {L"tzPerPixel", 0, true, filter.plainShader, 2},
        {L"tzPerPixelSKIN", 0, false, filter.skinnedShader, 1},
        {L"tzPerPixelSKIN", 1, false, filter.skinnedShader, 1},
    };
    for (const Case& c : cases) {
        std::shared_ptr<Material> m = material(c.shader, c.blendMode);
        m->isTyre = c.tyre;
        // Blend mode is set to 1 first, so the check below shows that apply resets it to 0 rather
        // than leaving it as it was.
        graphics->setBlendMode(1);
        filter.apply(m, context);
        EXPECT_EQ(graphics->boundShader, c.expectedShader) << c.shader << " blend " << c.blendMode;
        EXPECT_EQ(graphics->blendMode, 0);
        EXPECT_EQ(graphics->rasterizerMode, c.expectedRasterizer);
        // The shadow filter leaves lastMaterial null in every case, so no material is ever skipped
        // as a repeat.
        EXPECT_EQ(filter.lastMaterial, nullptr);
    }
}

TEST_F(MaterialFilters, AlphaTestedShadowsBindTheDiffuseTextureAndConstants) {
    MaterialFilterSM filter(graphics);
    std::shared_ptr<Material> m = material(L"tzPerPixel", 2);
    m->setTexture(L"txDiffuse", loadTexture());
    ASSERT_NE(texture.texture, nullptr);
    // The constants check needs the material to own a buffer in slot 4.
    ASSERT_NE(m->getBufferFromSlot(4), nullptr);

    filter.apply(m, context);
    EXPECT_EQ(graphics->boundTextures[0], texture.texture);
    // Every mesh applies again: the constants go up each time.
    for (int i = 0; i < 2; ++i) {
        // Unlike the plain filter, a repeated material is not skipped: each apply uploads exactly
        // one subresource.
        const uint64_t uploads = gpu::test::calls(Call::UpdateSubresource);
        filter.apply(m, context);
        EXPECT_EQ(gpu::test::calls(Call::UpdateSubresource), uploads + 1);
    }
}

// After a textured cut-out, one without a texture, or without a diffuse slot at all, finds the
// slot empty (white to the shader), never the other's texture.
TEST_F(MaterialFilters, AlphaTestedShadowsWithoutATextureEmptyTheSlot) {
    MaterialFilterSM filter(graphics);
    std::shared_ptr<Material> textured = material(L"tzPerPixel", 2);
    textured->setTexture(L"txDiffuse", loadTexture());
    std::shared_ptr<Material> emptySlot = material(L"tzPerPixel", 2);
    std::shared_ptr<Material> noSlot = material(L"tzPerPixel", 1);
    // Clearing textureSlots leaves this cut-out (blend 1) with no diffuse slot at all, whereas
    // emptySlot has a slot with nothing in it.
    noSlot->textureSlots.clear();
    for (const auto& untextured : {emptySlot, noSlot}) {
        // The textured material goes first in each round, so a binding it left behind would show
        // up below.
        filter.apply(textured, context);
        ASSERT_EQ(graphics->boundTextures[0], texture.texture);
        filter.apply(untextured, context);
        EXPECT_EQ(graphics->boundTextures[0], nullptr);
        EXPECT_EQ(graphics->boundShader, filter.alphaTestedShader);
    }
}

TEST_F(MaterialFilters, OpaqueShadowsTouchNoMaterialTextureOrConstants) {
    MaterialFilterSM filter(graphics);
    std::shared_ptr<Material> m = material(L"tzPerPixel", 0);
    m->setTexture(L"txDiffuse", loadTexture());
    filter.apply(m, context);
    const uint64_t uploads = gpu::test::calls(Call::UpdateSubresource);
    // On the blend-0 plain path, a second apply uploads nothing and the material's diffuse texture
    // never reaches slot 0.
    filter.apply(m, context);
    EXPECT_EQ(gpu::test::calls(Call::UpdateSubresource), uploads);
    EXPECT_NE(graphics->boundTextures[0], texture.texture);
}

}  // namespace

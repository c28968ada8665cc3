// Models written by the writer, read by DW5IO and drawn into the headless 64 x 64 back buffer
// under identity view and projection (clip space = model space).
#include <gtest/gtest.h>

#include "render/scene/dw5_io.h"
#include "render/scene/material.h"
#include "render/scene/material_filter.h"
#include "render/scene/mesh.h"
#include "render/scene/skinned_mesh.h"
#include "tests/render_scene/scene_fixture.h"
#include "tools/dw5/write_dw5.h"
#include "tools/image/image_fixtures.h"

namespace {

using scenetest::backBufferPixel;
using scenetest::captured;

// Left half red, right half green; two texels per half, so a filtered lookup at the pixels the
// tests read stays inside one colour.
std::vector<uint8_t> twoColourImage() {
    imagetools::Bytes rgba;
    for (int row = 0; row < 2; ++row)
        for (int px = 0; px < 4; ++px) {
            const bool green = px >= 2;
            rgba.insert(rgba.end(), {uint8_t(green ? 0 : 255), uint8_t(green ? 255 : 0), 0, 255});
        }
    return imagetools::bmpBytes(4, 2, rgba);
}

struct Corner {
    float x, y, u, v;
};
const Corner kQuad[4] = {{-0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 1, 0}, {0.5f, -0.5f, 1, 1}, {-0.5f, -0.5f, 0, 1}};
// Both windings, so the test does not depend on the cull mode.
const std::vector<uint16_t> kQuadIndices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};

dw5::MeshVertex vertex(const Corner& c, float dx) { return {{c.x + dx, c.y, 0.5f}, {0, 0, 1}, {c.u, c.v}, {1, 0, 0}}; }

dw5::Material material(const std::string& shader) {
    dw5::Material m = scenetest::perPixelMaterial("paint", "two.bmp");
    m.shaderName = shader;
    dw5::MaterialProperty diffuse;
    diffuse.name = "tzDiffuse";
    diffuse.valueFloat4 = {1, 1, 1, 1};
    m.properties.push_back(diffuse);
    return m;
}

// A surface that only glows, with the two-colour texture as its diffuse mapping or with none.
dw5::Material glowMaterial(const std::string& shader, const vec3f& colour, bool textured) {
    dw5::Material m = scenetest::perPixelMaterial("glow", "two.bmp");
    m.shaderName = shader;
    if (!textured) m.mappings.clear();
    dw5::MaterialProperty emissive;
    emissive.name = "tzEmissive";
    emissive.valueFloat3 = colour;
    m.properties.push_back(emissive);
    return m;
}

// The two-colour texture on one quad in the middle of the view, drawn with the given material.
dw5::Model texturedQuad(const dw5::Material& look) {
    dw5::Model model;
    model.textures.push_back({1, "two.bmp", twoColourImage()});
    model.materials.push_back(look);
    model.root.name = "root";
    dw5::Node quad;
    quad.nodeClass = dw5::NodeClass::Mesh;
    quad.name = "quad";
    for (const Corner& c : kQuad) quad.vertices.push_back(vertex(c, 0));
    quad.indices = kQuadIndices;
    model.root.children.push_back(quad);
    return model;
}

class MeshPixels : public scenetest::SceneTest {
protected:
    std::unique_ptr<Node> loadAndCompile(const dw5::Model& model) { return loadCompiled("model.dw5", model); }

    void draw(Node* root) {
        const float blue[4] = {0, 0, 1, 1};
        graphics->beginFrame();
        graphics->clearColor(blue);
        graphics->clearDepth(1);
        mat44f identity;
        identity.loadIdentity();
        graphics->setProjection(identity);
        graphics->setView(identity);
        Node::updateWorldMatrices(root);
        MaterialFilter filter;
        RenderContext context{&filter, nullptr, graphics, nullptr};
        root->render(context);
    }
};

TEST_F(MeshPixels, TexturedLitSurfaceWhereTheGeometryIs) {
    std::unique_ptr<Node> root = loadAndCompile(texturedQuad(material("tzPerPixel")));
    ASSERT_NE(root->findMesh(L"quad", false)->indexBuffer, nullptr);

    draw(root.get());
    const gpu::test::Pixel outside = backBufferPixel(4, 4);
    EXPECT_EQ(outside.b, 255);
    EXPECT_EQ(outside.r, 0);
    const gpu::test::Pixel left = backBufferPixel(24, 32);
    const gpu::test::Pixel right = backBufferPixel(40, 32);
    // Lit by the sun at an angle: bright but not the full texel.
    EXPECT_GT(left.r, 60);
    EXPECT_LT(left.r, 250);
    EXPECT_LT(left.g, left.r / 2);
    EXPECT_GT(right.g, 60);
    EXPECT_LT(right.r, right.g / 2);
    EXPECT_LT(left.b, 10);
}

TEST_F(MeshPixels, EmissionTakesTheTextureColour) {
    // No diffuse or ambient share: the pixel is the emissive colour times the texel alone.
    const struct {
        vec3f emissive;
        uint8_t leftRed, rightGreen;
    } cases[] = {
        {{1, 1, 1}, 255, 255},
        {{0.5f, 1, 1}, 128, 255},
        {{1, 0.25f, 1}, 255, 64},
        {{0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.emissive.x << ", " << c.emissive.y << ", " << c.emissive.z);
        std::unique_ptr<Node> root = loadAndCompile(texturedQuad(glowMaterial("tzPerPixel", c.emissive, true)));

        draw(root.get());
        const gpu::test::Pixel left = backBufferPixel(24, 32);
        const gpu::test::Pixel right = backBufferPixel(40, 32);
        EXPECT_NEAR(left.r, c.leftRed, 1);
        EXPECT_EQ(left.g, 0);
        EXPECT_EQ(right.r, 0);
        EXPECT_NEAR(right.g, c.rightGreen, 1);
        EXPECT_EQ(left.b, 0);
    }
}

// A lamp lens without a texture glows in its own colour, whichever surface shader it has.
TEST_F(MeshPixels, EmissionWithoutADiffuseTextureIsThePlainColour) {
    for (const char* shader : {"tzPerPixel", "tzTyres", "tzCarPaint", "tzGlass"}) {
        SCOPED_TRACE(shader);
        std::unique_ptr<Node> root = loadAndCompile(texturedQuad(glowMaterial(shader, {1, 1, 0}, false)));

        draw(root.get());
        for (int x : {24, 40}) {
            const gpu::test::Pixel p = backBufferPixel(x, 32);
            EXPECT_EQ(p.r, 255);
            EXPECT_EQ(p.g, 255);
            EXPECT_EQ(p.b, 0);
        }
    }
}

// A blended surface without a texture takes colour and coverage from its material: a lamp lens
// of half alpha over the blue background.
TEST_F(MeshPixels, BlendedSurfaceWithoutADiffuseTextureCoversByTheMaterialAlpha) {
    const struct {
        const char* shader;
        float alpha;
        bool plainColour;  // shows the emissive colour unchanged (chrome mirrors the black cube instead)
    } cases[] = {
        {"tzPerPixel", 0.5f, true}, {"tzTyres", 0.5f, true},  {"tzCarPaint", 0.5f, true},
        {"tzChrome", 0.5f, false},  {"tzGlass", 0.5f, true},  {"tzGlass", 0.25f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shader << " alpha " << c.alpha);
        dw5::Material lens = glowMaterial(c.shader, {1, 1, 0}, false);
        lens.alphaBlend = true;
        dw5::MaterialProperty diffuse;
        diffuse.name = "tzDiffuse";
        diffuse.valueFloat4 = {0, 0, 0, c.alpha};
        lens.properties.push_back(diffuse);
        std::unique_ptr<Node> root = loadAndCompile(texturedQuad(lens));

        draw(root.get());
        const gpu::test::Pixel p = backBufferPixel(32, 32);
        EXPECT_NEAR(p.b, 255 * (1 - c.alpha), 1);
        EXPECT_EQ(p.r, p.g);
        if (c.plainColour)
            EXPECT_NEAR(p.r, 255 * c.alpha, 1);
        else
            EXPECT_GT(p.r, 0);
    }
}

TEST_F(MeshPixels, SkinnedMeshFollowsItsBone) {
    dw5::Model model;
    model.textures.push_back({1, "two.bmp", twoColourImage()});
    model.materials.push_back(material("tzPerPixelSKIN"));
    model.root.name = "root";
    dw5::Node bone;
    bone.nodeClass = dw5::NodeClass::Transform;
    bone.name = "bone";
    dw5::Node skin;
    skin.nodeClass = dw5::NodeClass::SkinnedMesh;
    skin.name = "skin";
    skin.bones.push_back({"bone", dw5::identityMatrix()});
    // A quad left of the centre, every vertex fully on bone 0.
    for (const Corner& c : kQuad) skin.skinnedVertices.push_back({vertex(c, -0.3f), {1, 0, 0, 0}, {0, 0, 0, 0}});
    skin.indices = kQuadIndices;
    model.root.children = {bone, skin};
    std::unique_ptr<Node> root = loadAndCompile(model);
    auto* mesh = dynamic_cast<SkinnedMesh*>(root->findChild(L"skin", false));
    ASSERT_TRUE(mesh);
    ASSERT_EQ(mesh->bones.size(), 1u);

    draw(root.get());
    EXPECT_LT(backBufferPixel(12, 32).b, 10);    // drawn where the vertices are
    EXPECT_EQ(backBufferPixel(52, 32).b, 255);

    root->findChild(L"bone", false)->matrix.m[12] = 0.6f;  // the bone moves right
    draw(root.get());
    EXPECT_EQ(backBufferPixel(12, 32).b, 255);
    EXPECT_LT(backBufferPixel(52, 32).b, 10);
}

TEST_F(MeshPixels, SkinnedMeshWithoutBonesUploadsNothing) {
    SkinnedMesh mesh(L"boneless");
    mesh.vertices.resize(3);
    mesh.indices = {0, 1, 2};
    CompileContext context{graphics};
    captured([&] { mesh.compile(context); });
    EXPECT_EQ(mesh.paletteBuffer, nullptr);
    EXPECT_EQ(mesh.indexCount, 3);
    Node root(L"root");
    MaterialFilter filter;
    RenderContext render{&filter, nullptr, graphics, nullptr};
    mesh.render(render);  // draws without a palette
    EXPECT_EQ(graphics->drawCalls, 1);
}

}  // namespace

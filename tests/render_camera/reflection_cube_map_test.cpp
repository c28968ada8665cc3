// The reflection cube map against a real headless device: which faces each call draws and from
// where, what stays bound afterwards, and a chrome surface showing the environment.
#include <gtest/gtest.h>

#include <cstring>

#include "render/camera/camera_shadow_mapped.h"
#include "render/camera/cube_map_renderer.h"
#include "render/cube_map.h"
#include "render/device/vrx.h"
#include "render/graphics_manager.h"
#include "render/scene/material.h"
#include "render/sky_box.h"
#include "tests/render_camera/camera_fixture.h"
#include "tools/image/image_fixtures.h"

namespace {

using cameratest::squareIndices;
using cameratest::squareVertices;
using gpu::test::Call;
using scenetest::backBufferPixel;

// The camera looks down the negative of its matrix's third row, its back vector, so negating that
// row gives the direction a face camera views along.
vec3f lookDirection(const Camera& camera) { return {-camera.matrix(2, 0), -camera.matrix(2, 1), -camera.matrix(2, 2)}; }

// The environment: while a cube face is drawn it fills the face with the colour of the axis the
// face looks along, and notes what it saw. Other cameras get nothing from it.
class AxisSky : public SkyBox {
public:
    explicit AxisSky(GraphicsManager* graphics) : graphics(graphics) {}

    // Components are tested in the order x, y, z with a 0.5 threshold, so (0, 0, -1) falls through
    // to cyan, and a diagonal such as (0.7, 0.7, 0) counts as +x and gives red.
    static vec4f colourOf(const vec3f& d) {
        if (d.x > 0.5f) return {1, 0, 0, 1};
        if (d.x < -0.5f) return {0, 1, 0, 1};
        if (d.y > 0.5f) return {1, 1, 0, 1};
        if (d.y < -0.5f) return {1, 0, 1, 1};
        if (d.z > 0.5f) return {0, 0, 1, 1};
        return {0, 1, 1, 1};
    }

    void render(RenderContext& context) override {
        Camera* camera = context.camera;
        // The main camera and any shadow pass also call into the sky, so only face cameras are
        // recorded and coloured.
        if (!camera->isCubeMapCamera) return;
        looks.push_back(lookDirection(*camera));
        positions.push_back(camera->matrix.getTranslation());
        // Both flags only ever go from true to false, so a single face drawn outside the cube
        // pass, or with the cube still bound as the reflection map, fails the checks at the end of
        // the test.
        cubeMapPassSeen = cubeMapPassSeen && graphics->cubeMapPass;
        cubeUnboundSeen = cubeUnboundSeen && graphics->reflectionCubeMap == nullptr;
        const vec4f c = colourOf(looks.back());
        const float colour[4] = {c.x, c.y, c.z, c.w};
        // The clear fills the face being drawn, so every texel of a face carries its axis colour
        // unless geometry covers it.
        graphics->clearColor(colour);
    }

    GraphicsManager* graphics;
    std::vector<vec3f> looks;
    std::vector<vec3f> positions;
    bool cubeMapPassSeen = true;
    bool cubeUnboundSeen = true;
};

// For unit vectors this accepts directions within about 2.5 degrees of each other, so float error
// in the face matrices does not fail the comparison.
bool sameAxis(const vec3f& a, const vec3f& b) { return dot(a, b) > 0.999f; }

class ReflectionCubeMap : public cameratest::CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        sky = std::make_unique<AxisSky>(graphics);
        cube = std::make_unique<CubeMap>(16, 0, 5);
        renderer = std::make_unique<CubeMapRenderer>(graphics);
        // At (1, 2, 3) the camera sits off the origin, so the recorded face positions show that
        // the cube is drawn from the main camera's position; its sky is the one the faces use, as
        // removing it later shows.
        main = std::make_unique<Camera>(L"main", graphics);
        main->matrix.setTranslation({1, 2, 3});
        main->skyBox = sky.get();
    }
    void TearDown() override {
        renderer.reset();
        cube.reset();
        main.reset();
        CameraTest::TearDown();
    }

    // A square at z = 0 whose vertex normals point along `normal`: it mirrors like a tilted plane.
    std::unique_ptr<Node> mirrorTree(const std::wstring& shader, const vec3f& normal) {
        auto root = std::make_unique<Node>(L"root");
        auto* mesh = new Mesh(L"mirror");
        mesh->vertices = squareVertices(-2, -2, 2, 2, 0);
        // normalizeSafe lets cases pass unnormalised normals such as {1, 0, 1}.
        for (MeshVertex& v : mesh->vertices) v.normal = normalizeSafe(normal);
        mesh->indices = squareIndices();
        mesh->material = std::make_shared<Material>(L"mirror", graphics);
        mesh->material->setShader(shader);
        root->addChild(mesh);
        graphics->compile(root.get());
        Node::updateWorldMatrices(root.get());
        return root;
    }

    // A wall across the view of face 0 (along -x), `distance` ahead of the main camera, glowing
    // yellow.
    std::unique_ptr<Node> wallAhead(float distance, Mesh** wallOut) {
        Mesh* wall = nullptr;
        // squareTree builds a plane at constant z; swapping x and z in positions and normals turns
        // it into a plane at x = camera x - distance, for example 1 - 270 = -269.
        std::unique_ptr<Node> root = squareTree(-400, -400, 400, 400, main->matrix.getTranslation().x - distance, &wall);
        for (MeshVertex& v : wall->vertices) {
            std::swap(v.position.x, v.position.z);
            std::swap(v.normal.x, v.normal.z);
        }
        // Compiling runs after the swap, so it sees the moved vertices.
        graphics->compile(root.get());
        wall->material->setVar(L"tzEmissive", vec3f{1, 1, 0});
        *wallOut = wall;
        return root;
    }

    std::unique_ptr<AxisSky> sky;
    std::unique_ptr<CubeMap> cube;
    std::unique_ptr<CubeMapRenderer> renderer;
    std::unique_ptr<Camera> main;
};

TEST_F(ReflectionCubeMap, TheCubeCameraDrawsLayerZeroWithASquareRightAngleLens) {
    const Camera& c = renderer->camera;
    EXPECT_EQ(c.name, L"CUBEMAP_RENDERER_CAMERA");
    EXPECT_FLOAT_EQ(c.fov, 90);
    EXPECT_FLOAT_EQ(c.aspect, 1);
    EXPECT_FLOAT_EQ(c.nearPlane, 0.01f);
    EXPECT_FLOAT_EQ(c.farPlane, 350);
    EXPECT_FLOAT_EQ(c.maxLayer, 0);
    EXPECT_TRUE(c.isCubeMapCamera);
    EXPECT_EQ(c.clearMode, 2);
    EXPECT_EQ(renderer->facesPerFrame, 6);
    EXPECT_EQ(renderer->currentFace, 0);
    // The two clip planes set here go straight onto the renderer's camera.
    renderer->setClipPlanes(0.5f, 900);
    EXPECT_FLOAT_EQ(renderer->camera.nearPlane, 0.5f);
    EXPECT_FLOAT_EQ(renderer->camera.farPlane, 900);
}

TEST_F(ReflectionCubeMap, OneFacePerFrameCyclesThroughTheFacesFromTheMainCamera) {
    renderer->facesPerFrame = 1;
    // Seven calls with one face each go through all six faces and wrap back to face 0.
    for (int frame = 0; frame < 7; ++frame) renderer->render(cube.get(), nullptr, main.get());
    const vec3f expected[7] = {{-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {-1, 0, 0}};
    ASSERT_EQ(sky->looks.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        EXPECT_TRUE(sameAxis(sky->looks[i], expected[i])) << "frame " << i;
        EXPECT_EQ(sky->positions[i], vec3f(1, 2, 3)) << "frame " << i;
    }
    // After seven faces the next face is 7 mod 6 = 1.
    EXPECT_EQ(renderer->currentFace, 1);
    // Every face camera is a proper rotation: orthonormal and right-handed.
    for (const mat44f& m : renderer->faceTransforms) {
        // Rows 0, 1 and 2 are right, up and back; right x up equalling back means the basis is
        // right-handed.
        const vec3f right{m(0, 0), m(0, 1), m(0, 2)}, up{m(1, 0), m(1, 1), m(1, 2)}, back{m(2, 0), m(2, 1), m(2, 2)};
        EXPECT_EQ(cross(right, up), back);
    }
}

TEST_F(ReflectionCubeMap, FacesPerFrameSetsHowManyFacesEachCallDraws) {
    struct Case {
        int32_t faces;
        size_t drawn;
        int32_t nextFace;
        int fired;
    };
    // Past six faces a call would only draw faces again: the count stops at six, with one warning.
    for (const Case& k : {Case{0, 0, 0, 0}, Case{1, 1, 1, 1}, Case{6, 6, 0, 1}, Case{8, 6, 0, 1},
                          Case{60, 6, 0, 1}, Case{-3, 0, 0, 0}}) {
        // A fresh renderer for each case starts at face 0 and has not yet printed its warning.
        CubeMapRenderer r(graphics);
        r.facesPerFrame = k.faces;
        int before = 0, after = 0;
        bool passBefore = true, passAfter = true, boundAfter = false;
        r.beforeRenderListeners.addListener(this, [&](const int& v) {
            ++before;
            passBefore = graphics->cubeMapPass;
            EXPECT_EQ(v, 0);
        });
        r.afterRenderListeners.addListener(this, [&](const int& v) {
            ++after;
            passAfter = graphics->cubeMapPass;
            boundAfter = graphics->reflectionCubeMap == cube.get();
            EXPECT_EQ(v, 0);
        });
        sky->looks.clear();
        // Capture starts before the first call, so a warning printed by either call is caught.
        testing::internal::CaptureStdout();
        r.render(cube.get(), nullptr, main.get());
        EXPECT_EQ(sky->looks.size(), k.drawn) << k.faces;
        EXPECT_EQ(r.currentFace, k.nextFace) << k.faces;
        EXPECT_EQ(before, k.fired) << k.faces;
        EXPECT_EQ(after, k.fired) << k.faces;
        if (k.fired) {
            // Both listeners run outside the cube pass, and the after-listener already sees the
            // cube bound as the reflection map.
            EXPECT_FALSE(passBefore);
            EXPECT_FALSE(passAfter);
            EXPECT_TRUE(boundAfter);
        }
        // A second call on the same renderer checks that the warning is not repeated.
        r.render(cube.get(), nullptr, main.get());
        const std::string out = testing::internal::GetCapturedStdout();
        const bool clamped = k.faces < 0 || k.faces > 6;
        const std::string warning = "WARNING: [CUBEMAP] FACES_PER_FRAME=" + std::to_string(k.faces) +
                                    " is out of range, using " + std::to_string(k.drawn) + "\n";
        EXPECT_EQ(out.find(warning) != std::string::npos, clamped) << out;
        // find equals rfind only when the text holds at most one warning; both are npos when there
        // is none.
        EXPECT_EQ(out.find("WARNING"), out.rfind("WARNING")) << "one warning, not one a frame";
    }
    EXPECT_TRUE(sky->cubeMapPassSeen);
    EXPECT_TRUE(sky->cubeUnboundSeen);
    EXPECT_FALSE(graphics->cubeMapPass);
}

// With zero faces there is nothing to draw, yet the cube is still mip-mapped and bound.
TEST_F(ReflectionCubeMap, WithNoFacesTheCubeIsStillMipMappedAndBound) {
    renderer->facesPerFrame = 0;
    gpu::test::resetCounters();
    renderer->render(cube.get(), nullptr, main.get());
    EXPECT_EQ(gpu::test::calls(Call::GenerateMips), 1u);
    EXPECT_EQ(graphics->reflectionCubeMap, cube.get());

    // A single-level cube has no mips to make.
    CubeMap flat(16, 0, 1);
    gpu::test::resetCounters();
    renderer->render(&flat, nullptr, main.get());
    EXPECT_EQ(gpu::test::calls(Call::GenerateMips), 0u);
    EXPECT_EQ(graphics->reflectionCubeMap, &flat);
    // `flat` is destroyed at the end of the test, so the fixture cube is bound again in its place.
    renderer->render(cube.get(), nullptr, main.get());
}

TEST_F(ReflectionCubeMap, OnlyLayerZeroMeshesAreDrawnIntoTheCube) {
    for (int32_t layer : {0, 1, 4}) {
        Mesh* mesh = nullptr;
        std::unique_ptr<Node> root = squareTree(-1, -1, 1, 1, 0, &mesh);
        mesh->layer = layer;
        // Without culling the square goes through every face, so a layer-0 mesh costs exactly six
        // draw calls, one per face.
        mesh->skipCulling = true;
        const int32_t before = graphics->drawCalls;
        renderer->render(cube.get(), root.get(), main.get());
        EXPECT_EQ(graphics->drawCalls - before, layer == 0 ? 6 : 0) << "layer " << layer;
    }
}

TEST_F(ReflectionCubeMap, FacesAreClearedWhateverTargetWasBoundBefore) {
    // The back buffer is the bound target; drawing the cube must not clear it.
    const float white[4] = {1, 1, 1, 1};
    graphics->clearColor(white);
    renderer->render(cube.get(), nullptr, main.get());
    gpu::test::Pixel texel;
    ASSERT_TRUE(gpu::test::readPixel(vrxState().context, cube->target->cubeTexture, 4, 4, texel));
    EXPECT_EQ(texel.r, 0);
    // Face 0 looks along -x, so AxisSky clears it to green: red 0, green 255.
    EXPECT_EQ(texel.g, 255) << "face 0 looks along -x";

    graphics->setRenderTarget(nullptr);
    graphics->clearColor(white);
    main->skyBox = nullptr;
    // With no sky on the main camera the face is only cleared, so the texel comes out opaque
    // black.
    renderer->render(cube.get(), nullptr, main.get());
    ASSERT_TRUE(gpu::test::readPixel(vrxState().context, cube->target->cubeTexture, 4, 4, texel));
    EXPECT_EQ(texel.r, 0);
    EXPECT_EQ(texel.g, 0);
    EXPECT_EQ(texel.b, 0);
    EXPECT_EQ(texel.a, 255);
    const gpu::test::Pixel back = backBufferPixel(10, 10);
    // A sum of 3 x 255 means the back buffer still holds its white clear.
    EXPECT_EQ(back.r + back.g + back.b, 3 * 255);
}

// With the clip planes the settings give, a wall just short of the far plane still shows in the
// cube: its depth stays apart from the cleared far value.
TEST_F(ReflectionCubeMap, AWallNearTheFarPlaneShowsInTheCube) {
    renderer->setClipPlanes(0.01f, 300);
    renderer->facesPerFrame = 1;   // face 0 only, looking along -x
    main->skyBox = nullptr;        // the face is cleared to black
    Mesh* wall = nullptr;
    // The wall stands 270 units along -x, 30 units short of the 300 far plane, and its yellow
    // emission gives red and green 255.
    std::unique_ptr<Node> root = wallAhead(270, &wall);
    renderer->render(cube.get(), root.get(), main.get());
    gpu::test::Pixel texel;
    // Texel (8, 8) is the centre of the 16-texel face.
    ASSERT_TRUE(gpu::test::readPixel(vrxState().context, cube->target->cubeTexture, 8, 8, texel));
    EXPECT_EQ(texel.r, 255);
    EXPECT_EQ(texel.g, 255);
}

// A cube face has one sample: an alpha-tested cutout still shows its clear texels as holes.
TEST_F(ReflectionCubeMap, ClearTexelsOfACutoutLeaveHolesInTheCube) {
    renderer->facesPerFrame = 1;   // face 0 only, looking along -x
    main->skyBox = nullptr;        // the face is cleared to black
    for (uint8_t alpha : {uint8_t(64), uint8_t(255)}) {
        SCOPED_TRACE(testing::Message() << "texel alpha " << int(alpha));
        const imagetools::Bytes png = imagetools::pngBytes(2, 2, imagetools::solid(2, 2, {255, 255, 255, alpha}));
        TextureRef texture = TextureRef::fromMemory(png.data(), static_cast<int32_t>(png.size()));
        ASSERT_NE(texture.texture, nullptr);
        Mesh* wall = nullptr;
        std::unique_ptr<Node> root = wallAhead(10, &wall);
        wall->material->setTexture(L"txDiffuse", texture);
        // A black diffuse leaves the yellow emission as the wall's only colour, so red and green
        // show whether the wall was drawn.
        wall->material->getVar(L"tzDiffuse")->valueFloat4 = {0, 0, 0, 1};
        wall->material->getVar(L"tzDiffuse")->apply();
        wall->material->blendMode = 2;
        // After one face the renderer has moved on to face 1, so each iteration starts again at
        // face 0.
        renderer->currentFace = 0;
        renderer->render(cube.get(), root.get(), main.get());
        gpu::test::Pixel texel;
        ASSERT_TRUE(gpu::test::readPixel(vrxState().context, cube->target->cubeTexture, 8, 8, texel));
        // Alpha 64 falls below the cutoff and leaves the face black; alpha 255 shows the yellow
        // wall.
        EXPECT_EQ(texel.r, alpha >= 128 ? 255 : 0);
        EXPECT_EQ(texel.g, alpha >= 128 ? 255 : 0);
        vrxFreeTexture(texture.texture);
    }
}

TEST_F(ReflectionCubeMap, ChromeShowsTheEnvironmentFromTheCubeMap) {
    struct Case {
        vec3f normal;
        vec3f reflected;  // where the centre pixel's view ray goes after the mirror
    };
    // The centre view ray (0, 0, -1) reflects off n = (0.707, 0, 0.707) as d - 2(d.n)n = (0, 0,
    // -1) + (1, 0, 1) = (1, 0, 0), so the second case should show the red of +x.
    const Case cases[] = {{{0, 0, 1}, {0, 0, 1}},  {{1, 0, 1}, {1, 0, 0}},  {{-1, 0, 1}, {-1, 0, 0}},
                          {{0, 1, 1}, {0, 1, 0}},  {{0, -1, 1}, {0, -1, 0}}};
    for (const Case& k : cases) {
        std::unique_ptr<Node> root = mirrorTree(L"tzChrome", k.normal);
        CameraShadowMapped camera(L"main", graphics);
        camera.fov = 90;
        camera.matrix.setTranslation({0, 0, 2});
        camera.skyBox = sky.get();
        camera.shadowMapPass(root.get(), 0);
        // The cube is filled before the main pass samples it, with the shadow maps already drawn;
        // the back buffer is bound again before the main pass.
        renderer->render(cube.get(), root.get(), &camera);
        graphics->setRenderTarget(nullptr);
        camera.renderPass(root.get(), 0);

        const gpu::test::Pixel p = backBufferPixel(32, 32);
        const vec4f env = AxisSky::colourOf(k.reflected);
        const int channels[3] = {p.r, p.g, p.b};
        const float wanted[3] = {env.x, env.y, env.z};
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(::testing::Message() << "towards " << k.reflected.x << "," << k.reflected.y << " channel " << c);
            // An environment channel that is on must read above 40 and one that is off below 10,
            // which leaves room for the chrome shading.
            if (wanted[c] > 0) EXPECT_GT(channels[c], 40);
            else EXPECT_LT(channels[c], 10);
        }
    }
}

TEST_F(ReflectionCubeMap, WithoutTheCubeChromeShowsNoEnvironment) {
    std::unique_ptr<Node> root = mirrorTree(L"tzChrome", {0, 0, 1});
    CameraShadowMapped camera(L"main", graphics);
    camera.fov = 90;
    camera.matrix.setTranslation({0, 0, 2});
    // No cube has been rendered in this fixture, so the straight-up reflection, which would read
    // blue from AxisSky, stays dark.
    camera.render(root.get(), 0);
    const gpu::test::Pixel p = backBufferPixel(32, 32);
    EXPECT_LT(p.b, 10);
}

}  // namespace

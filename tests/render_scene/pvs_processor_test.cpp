// The visibility processor: an empty batch leaves the device alone in every mode, the sorted
// draw-call order, the table's capacity, and entries drawn directly or as sorted draw calls.
#include <gtest/gtest.h>

#include <memory>

#include "render/camera/camera.h"
#include "render/camera/camera_mesh_filter.h"
#include "render/cube_map.h"
#include "render/device/vrx.h"
#include "render/render_target.h"
#include "render/scene/material.h"
#include "render/scene/material_filter.h"
#include "render/scene/mesh.h"
#include "render/scene/pvs_processor.h"
#include "tests/render_scene/scene_fixture.h"

namespace {

using gpu::test::Call;
using scenetest::backBufferPixel;
using scenetest::captured;

// Sums the counter of every Call kind from 0 to Count - 1. Zero means the device was not touched
// at all.
uint64_t deviceCalls() {
    uint64_t total = 0;
    for (int c = 0; c < static_cast<int>(Call::Count); ++c) total += gpu::test::calls(static_cast<Call>(c));
    return total;
}

template <typename T>
T* fake(uintptr_t address) {
    // The integers only give the sort distinct pointer values to order by.
    return reinterpret_cast<T*>(address);
}

class Pvs : public scenetest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // A frame is begun before any drawing.
        graphics->beginFrame();
        camera = std::make_unique<Camera>(L"pvs", graphics);
        camera->fov = 90;
        // The camera stands 2 units from the square, which lies in the plane z = 0.
        camera->matrix.setTranslation({0, 0, 2});
        // The clear colour is full blue, so a darker blue channel shows that the square covered
        // that pixel.
        camera->clearColor = {0, 0, 1, 1};
    }
    void TearDown() override {
        // The tree and the camera are released before SceneTest::TearDown deletes the graphics
        // manager they were made with.
        root.reset();
        camera.reset();
        SceneTest::TearDown();
    }

    // A dark square left of the view's centre, under a root.
    Mesh* square() {
        // Assigning root frees any tree from an earlier call, so tests that loop over square() do
        // not pile up trees.
        root = std::make_unique<Node>(L"root");
        auto* mesh = new Mesh(L"square");
        const vec3f n{0, 0, 1}, t{1, 0, 0};
        mesh->vertices = {{{-1.5f, -0.5f, 0}, n, {0, 1}, t}, {{-0.5f, -0.5f, 0}, n, {1, 1}, t},
                          {{-0.5f, 0.5f, 0}, n, {1, 0}, t}, {{-1.5f, 0.5f, 0}, n, {0, 0}, t}};
        // The two triangles come twice, the second time with reversed winding, so the square shows
        // whichever face gets culled.
        mesh->indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
        mesh->material = std::make_shared<Material>(L"dark", graphics);
        mesh->material->setShader(L"tzPerPixel");
        root->addChild(mesh);
        // Compiling builds the mesh buffers. The world matrices must be current before a draw.
        graphics->compile(root.get());
        Node::updateWorldMatrices(root.get());
        return mesh;
    }

    // One pass of the camera over the processor's entries only.
    void drawEntries(int32_t pass, int32_t mode, Mesh* mesh, const std::vector<RenderTarget*>* shadowMaps = nullptr,
                     CubeMap* cubeMap = nullptr) {
        camera->apply();
        camera->clear();
        // With 5 as the last argument, a mesh on layer 6 is rejected, as the StagesHide test
        // shows.
        CameraMeshFilter meshFilter(camera.get(), pass, 5);
        MaterialFilter materialFilter;
        RenderContext context{&materialFilter, &meshFilter, graphics, camera.get()};
        // The entries are drawn inside begin and end. The mode picks direct or sorted drawing.
        graphics->visibility->begin(context, mode, shadowMaps, cubeMap);
        graphics->visibility->addMesh(mesh);
        graphics->visibility->end();
    }

    // Pixel (16, 32) lies left of centre in the 64 x 64 buffer, where the square spans x from -1.5
    // to -0.5.
    bool drawnLeft() { return backBufferPixel(16, 32).b < 200; }

    std::unique_ptr<Camera> camera;
    std::unique_ptr<Node> root;
};

TEST_F(Pvs, TheManagerOwnsOne) { EXPECT_NE(graphics->visibility, nullptr); }

TEST_F(Pvs, EmptyBatchTouchesNothingInEveryMode) {
    CameraMeshFilter meshFilter(camera.get(), 0, 5);
    MaterialFilter materialFilter;
    RenderContext context{&materialFilter, &meshFilter, graphics, camera.get()};
    for (int32_t mode : {0, 1, 2}) {
        // The counters are reset for each mode, so every mode is checked on its own.
        gpu::test::resetCounters();
        const int32_t draws = graphics->drawCalls;
        graphics->visibility->begin(context, mode, nullptr, nullptr);
        graphics->visibility->end();
        EXPECT_EQ(deviceCalls(), 0u) << "mode " << mode;
        EXPECT_EQ(graphics->drawCalls, draws) << "mode " << mode;
        EXPECT_EQ(graphics->visibility->entryCount, 0);
        EXPECT_EQ(graphics->visibility->drawCallCount, 0);
    }
}

TEST_F(Pvs, BeginEmptiesTheTable) {
    Mesh* mesh = square();
    CameraMeshFilter meshFilter(camera.get(), 0, 5);
    RenderContext context{nullptr, &meshFilter, graphics, camera.get()};
    PvsProcessor& pvs = *graphics->visibility;
    pvs.begin(context, 0, nullptr, nullptr);
    pvs.addMesh(mesh);
    EXPECT_EQ(pvs.entryCount, 1);
    // A second begin without end still empties the table.
    pvs.begin(context, 0, nullptr, nullptr);
    EXPECT_EQ(pvs.entryCount, 0);
}

TEST_F(Pvs, DrawCallsSortByStateThenWithoutWorldFirst) {
    PvsProcessor& pvs = *graphics->visibility;
    auto record = [](uintptr_t shader, uintptr_t material, bool hasWorld, float marker) {
        DrawCallRecord r;
        r.shader = fake<Shader>(shader);
        r.material = fake<Material>(material);
        r.vertexBuffer = fake<IVertexBuffer>(0x100);
        r.indexBuffer = fake<IndexBuffer>(0x200);
        r.hasWorld = hasWorld;
        // world[0] carries a marker that identifies each record after sorting.
        r.world[0] = marker;
        return r;
    };
    pvs.drawCalls[0] = record(0x20, 0x10, true, 1);
    pvs.drawCalls[1] = record(0x10, 0x30, false, 2);
    pvs.drawCalls[2] = record(0x20, 0x10, false, 3);
    pvs.drawCalls[3] = record(0x20, 0x10, true, 4);
    pvs.drawCallCount = 4;
    // Shader 0x10 sorts first (marker 2). Next comes shader 0x20 with material 0x10: the record
    // without a world matrix (3) comes before those with one (1, then 4).
    pvs.sortDrawCalls();
    const float order[4] = {2, 3, 1, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pvs.drawCalls[i].world[0], order[i]) << i;
    EXPECT_FALSE(pvs.drawCalls[1].hasWorld);
    EXPECT_TRUE(pvs.drawCalls[2].hasWorld);
}

TEST_F(Pvs, DrawCallsSortByEveryStateInOrder) {
    PvsProcessor& pvs = *graphics->visibility;
    DrawCallRecord base;
    base.shader = fake<Shader>(0x10);
    // Each copy differs from base in one field. The expected order puts the index-buffer copy
    // first and the blend copy last.
    DrawCallRecord depth = base, rasterizer = base, blend = base, index = base;
    depth.depthMode = 1;
    rasterizer.rasterizerMode = 1;
    blend.blendMode = 1;
    index.indexBuffer = fake<IndexBuffer>(0x10);
    pvs.drawCalls[0] = blend;
    pvs.drawCalls[1] = rasterizer;
    pvs.drawCalls[2] = depth;
    pvs.drawCalls[3] = index;
    pvs.drawCallCount = 4;
    pvs.sortDrawCalls();
    EXPECT_EQ(pvs.drawCalls[0].indexBuffer, index.indexBuffer);
    EXPECT_EQ(pvs.drawCalls[1].depthMode, 1);
    EXPECT_EQ(pvs.drawCalls[2].rasterizerMode, 1);
    EXPECT_EQ(pvs.drawCalls[3].blendMode, 1);
}

TEST_F(Pvs, TableHoldsExactly4096Entries) {
    Mesh* mesh = square();
    CameraMeshFilter meshFilter(camera.get(), 0, 5);
    RenderContext context{nullptr, &meshFilter, graphics, camera.get()};
    PvsProcessor& pvs = *graphics->visibility;
    pvs.begin(context, 0, nullptr, nullptr);
    // All 4096 additions succeed.
    for (int i = 0; i < 4096; ++i) ASSERT_TRUE(pvs.addMesh(mesh)) << i;
    bool added = true;
    // The 4097th addition fails. rfind at 0 checks that the captured report starts with
    // "WARNING:", and the count stays at 4096.
    const std::string out = captured([&] { added = pvs.addMesh(mesh); });
    EXPECT_FALSE(added);
    EXPECT_EQ(out.rfind("WARNING:", 0), 0u) << out;
    EXPECT_EQ(pvs.entryCount, 4096);
}

TEST_F(Pvs, EntriesDrawDirectlyAndAsSortedCalls) {
    for (int32_t mode : {0, 1, 2}) {
        Mesh* mesh = square();
        const int32_t draws = graphics->drawCalls;
        // Each mode adds exactly one draw call. The left pixel turns dark while (48, 32), right of
        // the square, stays blue.
        drawEntries(0, mode, mesh);
        EXPECT_EQ(graphics->drawCalls, draws + 1) << "mode " << mode;
        EXPECT_TRUE(drawnLeft()) << "mode " << mode;
        EXPECT_GT(backBufferPixel(48, 32).b, 200) << "mode " << mode;
    }
}

TEST_F(Pvs, StagesHideWhatThePassWouldNotDraw) {
    struct Case {
        const char* name;
        int32_t pass;
        void (*prepare)(Mesh&);
        bool drawn;
    };
    const Case cases[] = {
        {"opaque in the main pass", 0, [](Mesh&) {}, true},
        {"transparent in the main pass", 0, [](Mesh& m) { m.isTransparent = true; }, false},
        {"hidden", 0, [](Mesh& m) { m.isVisible = false; }, false},
        {"above the layer limit", 0, [](Mesh& m) { m.layer = 6; }, false},
        {"past its lodOut", 0, [](Mesh& m) { m.lodOut = 0.5f; }, false},
        {"behind the camera", 0, [](Mesh& m) { m.parent->worldMatrix.setTranslation({0, 0, 10}); }, false},
        {"behind the camera, skip culling", 0,
         [](Mesh& m) {
             m.skipCulling = true;
             // The parent is moved to z = 10, past the camera at z = 2. drawEntries does not
             // recompute world matrices, so the change holds for the draw.
             m.parent->worldMatrix.setTranslation({0, 0, 10});
         },
         true},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh square, so no earlier prepare carries over.
        Mesh* mesh = square();
        c.prepare(*mesh);
        const int32_t draws = graphics->drawCalls;
        drawEntries(c.pass, 0, mesh);
        EXPECT_EQ(graphics->drawCalls, draws + (c.drawn ? 1 : 0)) << c.name;
    }
}

TEST_F(Pvs, SortedCallsLeaveTheManagersCacheTrue) {
    Mesh* mesh = square();
    drawEntries(0, 1, mesh);
    // After a sorted batch, the manager's cached shader matches the one actually bound.
    EXPECT_EQ(graphics->boundShader, mesh->material->shader);
    // The next cached setters bind for real: a plain draw after the batch still lands.
    camera->clear();
    MaterialFilter materialFilter;
    CameraMeshFilter meshFilter(camera.get(), 0, 5);
    RenderContext context{&materialFilter, &meshFilter, graphics, camera.get()};
    root->render(context);
    EXPECT_TRUE(drawnLeft());
}

// The shadow maps and the cube map a sorted batch binds are known to the manager afterwards, so
// its unbind clears them.
TEST_F(Pvs, SortedCallsNoteTheShadowMapsAndCubeMapTheyBind) {
    Mesh* mesh = square();
    RenderTarget first(graphics, 3, 16, 16, false, true), second(graphics, 3, 16, 16, false, true),
        third(graphics, 3, 16, 16, false, true);
    const std::vector<RenderTarget*> maps = {&first, &second, &third};
    CubeMap cube(16, 0, 1);
    // State is reset so the slots checked below hold only what this batch binds.
    graphics->resetState();
    drawEntries(0, 1, mesh, &maps, &cube);
    gpu::Context* device = vrxState().context;
    // Slots 6 to 8 hold the three depth views in order. Slot 10 holds the cube map.
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(device->pixelShaderResource(6 + i), maps[i]->depth->shaderView) << i;
    EXPECT_NE(device->pixelShaderResource(10), nullptr);
    for (int32_t slot : {6, 7, 8, 10}) {
        // Each unbind empties its slot, which shows the manager knew what the batch had bound
        // there.
        graphics->unbindTexture(slot);
        EXPECT_EQ(device->pixelShaderResource(slot), nullptr) << slot;
    }
}

}  // namespace

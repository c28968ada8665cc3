// The generated sample car: its tree, its animations and one draw with the car shaders.
#include <gtest/gtest.h>

#include <memory>

#include "render/scene/animation.h"
#include "render/scene/dw5_io.h"
#include "render/scene/material_filter.h"
#include "render/scene/node.h"
#include "render/scene/render_context.h"
#include "tests/render_scene/scene_fixture.h"
#include "tools/make-sample/sample/sample_writer.h"

namespace {

namespace fs = std::filesystem;
using scenetest::backBufferPixel;
using scenetest::captured;

// Element-by-element exact comparison of all 16 values.
bool sameMatrix(const mat44f& a, const mat44f& b) {
    for (int i = 0; i < 16; ++i)
        if (a.m[i] != b.m[i]) return false;
    return true;
}

// The working folder stays the run folder (packed shaders); the sample is read by its full path.
class SampleCar : public scenetest::SceneTest {};

TEST_F(SampleCar, LoadsAnimatesAndDraws) {
    // Writes the whole sample tree into the test's temporary folder.
    sample::writeSample(folder);
    const fs::path car = folder / "content/cars/vantor_gt";
    Node* loaded = nullptr;
    // Load and compile output is captured so any "ERROR" line fails the test.
    const std::string out = captured([&] {
        DW5IO reader(graphics);
        loaded = reader.load(scenetest::wide(car / "vantor_gt.dw5"));
        graphics->compile(loaded);
    });
    // Ownership is taken before the assertions, so the tree is freed even when an ASSERT returns
    // early.
    std::unique_ptr<Node> root(loaded);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(out.find("ERROR"), std::string::npos) << out;
    // The named parts are searched recursively through the whole tree.
    for (const wchar_t* name : {L"WHEEL_LF", L"WHEEL_RF", L"WHEEL_LR", L"WHEEL_RR", L"STEER_HR", L"CINTURE_ON"})
        EXPECT_NE(root->findChild(name, true), nullptr) << fs::path(name).string();

    int animations = 0;
    for (const auto& entry : fs::directory_iterator(car / "animations")) {
        // Files without the .tzanim extension are skipped.
        if (entry.path().extension() != ".tzanim") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++animations;
        std::vector<AnimationTrack> tracks;
        EXPECT_EQ(captured([&] { loadAnimation(tracks, entry.path().wstring()); }).find("ERROR"), std::string::npos);
        // The tracks are bound to nodes of the loaded tree by the Animation.
        Animation animation(tracks, root.get(), false);
        ASSERT_FALSE(animation.bindings.empty());
        std::vector<mat44f> rest;
        for (const AnimationBinding& b : animation.bindings) rest.push_back(b.node->matrix);
        // At position 1, at least one bound node's local matrix must differ from its rest value.
        animation.setPosition(1);
        bool moved = false;
        for (size_t i = 0; i < rest.size(); ++i) moved |= !sameMatrix(rest[i], animation.bindings[i].node->matrix);
        EXPECT_TRUE(moved);
        animation.setPosition(0);  // back to rest for the draw
    }
    EXPECT_GT(animations, 0);

    // Orthographic from the side, metres squeezed into clip space.
    const float clear[4] = {0, 0, 1, 1};
    graphics->beginFrame();
    graphics->clearColor(clear);
    graphics->clearDepth(1);
    mat44f view;
    view.loadIdentity();
    mat44f projection;
    projection.loadIdentity();
    // x and y are scaled by 0.3, so about ±3.3 m fill clip space. Depth is 0.05·z + 0.5, so z from
    // -10 to 10 maps into 0..1.
    projection.m[0] = projection.m[5] = 0.3f;
    projection.m[10] = 0.05f;
    projection.m[14] = 0.5f;
    graphics->setProjection(projection);
    graphics->setView(view);
    Node::updateWorldMatrices(root.get());
    MaterialFilter filter;
    // There is no mesh filter and no camera, so every mesh the material filter passes is drawn.
    RenderContext context{&filter, nullptr, graphics, nullptr};
    root->render(context);
    EXPECT_GT(graphics->drawCalls, 0);
    int painted = 0;
    // Every 4th pixel is sampled, 256 samples in all. Any sample other than the clear blue counts
    // as painted.
    for (int y = 0; y < scenetest::kSize; y += 4)
        for (int x = 0; x < scenetest::kSize; x += 4) {
            const gpu::test::Pixel p = backBufferPixel(x, y);
            painted += p.r != 0 || p.g != 0 || p.b != 255;
        }
    EXPECT_GT(painted, 4);
}

}  // namespace

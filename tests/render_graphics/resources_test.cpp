// Render-target kinds, the texture store and the GPU profiler's sampling.
#include <unistd.h>

#include "render/device/vrx.h"
#include "render/gpu_profiler.h"
#include "render/render_target.h"
#include "render/resource_store.h"
#include "tests/render_graphics/graphics_fixture.h"

namespace gfxtest {
namespace {

using gpu::test::Call;

TEST_F(GraphicsTest, RenderTargetKindsAndEmptyTarget) {
    GraphicsSettings s = settings();
    // The working folder is switched to the run directory before the manager is created, and the
    // test stops if chdir fails.
    ASSERT_EQ(chdir(SHOWROOM_RUN_DIR), 0);
    s.aaSamples = 4;
    graphics = new GraphicsManager(s);
    // Kind 5 with both flags set gets color and depth: color stays single-sampled while depth
    // takes aaSamples from the manager's settings, here 4.
    RenderTarget msDepth(graphics, 5, 32, 32, true, true);
    ASSERT_NE(msDepth.color, nullptr);
    ASSERT_NE(msDepth.depth, nullptr);
    EXPECT_EQ(msDepth.color->samples, 1);
    EXPECT_EQ(msDepth.depth->samples, graphics->settings.aaSamples);
    // Kind 2 gives a 16-bit float RGBA color texture, and the false depth flag leaves depth null.
    RenderTarget hdr(graphics, 2, 8, 8, true, false);
    EXPECT_EQ(hdr.color->format, gpu::format::R16G16B16A16_FLOAT);
    EXPECT_EQ(hdr.depth, nullptr);
    // With both flags false neither texture exists, so clear has to cope with null color and
    // depth.
    RenderTarget none(graphics, 0, 8, 8, false, false);
    none.clear();   // nothing to clear
    EXPECT_EQ(none.color, nullptr);
}

TEST_F(GraphicsTest, TextureStoreKeysByExactName) {
    start();
    ResourceStore& store = *graphics->textures;
    EXPECT_EQ(store.getTexture(L"missing.png").texture, nullptr);
    EXPECT_FALSE(store.hasTexture(L"missing.png"));
    // The true flag only looks in the cache, so a name that was never loaded returns null and is
    // not registered by the lookup.
    EXPECT_EQ(store.getTexture(L"system/cfg/graphics.ini", true).texture, nullptr);   // cache only
    EXPECT_FALSE(store.hasTexture(L"system/cfg/graphics.ini"));
    // A file that is not an image is kept with an empty view and not read again.
    const TextureRef broken = store.getTexture(L"system/cfg/graphics.ini");
    ASSERT_NE(broken.texture, nullptr);
    EXPECT_EQ(broken.texture->view, nullptr);
    EXPECT_EQ(store.getTexture(L"system/cfg/graphics.ini").texture, broken.texture);
    const TextureRef memory = store.getTextureFromMemory(L"mem", "xx", 2);
    // The same name with different bytes returns the first texture, so memory textures are keyed
    // by name alone and the new bytes are ignored.
    EXPECT_EQ(store.getTextureFromMemory(L"mem", "other bytes", 11).texture, memory.texture);
    EXPECT_EQ(memory.name, L"mem");
}

TEST_F(GraphicsTest, ProfilerMeasuresOneFrameInThirtyOne) {
    start();
    GpuProfiler& p = *graphics->profiler;
    gpu::test::resetCounters();
    // While the profiler is off, forty full frames create no queries and record no markers.
    for (int i = 0; i < 40; ++i) {
        p.beginFrame();
        p.mark(L"MAIN_PASS");
        p.endFrame();
    }
    EXPECT_EQ(gpu::test::calls(Call::CreateQuery), 0u);   // disabled
    EXPECT_TRUE(p.markers.empty());

    p.enabled = true;
    // Running interval + 1 bare endFrame calls advances the counter so that the next frame is a
    // measured one, after which the counter reads 0 again.
    for (int i = 0; i <= p.interval; ++i) p.endFrame();
    p.beginFrame();
    p.mark(L"MAIN_PASS");
    p.endFrame();
    // A measured frame records the frame start, the user marker and the present, in that order.
    ASSERT_EQ(p.markers.size(), 3u);
    EXPECT_EQ(p.markers[0].name, L"BEGIN_FRAME");
    EXPECT_EQ(p.markers[1].name, L"MAIN_PASS");
    EXPECT_EQ(p.markers[2].name, L"PRESENT");
    EXPECT_EQ(p.frameCounter, 0);
    p.beginFrame();   // not a measured frame: no new marker
    p.mark(L"GUI");
    EXPECT_FALSE(p.hasMarker(L"GUI"));
    EXPECT_EQ(p.getMarker(L"GUI").query, nullptr);
}

}  // namespace
}  // namespace gfxtest

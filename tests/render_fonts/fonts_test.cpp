// Text drawn through the device layer in a headless window, read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gpu/gpu_test.h"
#include "platform/text/font_face.h"
#include "platform/window/native_window.h"
#include "render/device/vrx.h"
#include "render/device/vrx_fonts.h"
#include "render/font.h"
#include "render/font_wrapper.h"
#include "tests/support/temp_folder.h"
#include "tests/support/headless_window.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 64;

WindowHandle window() { return testing_support::headlessWindow(kWidth, kHeight, L"fonts test"); }

struct Box {
    // Starts inverted, so the first include sets all four edges; after include(5, 7) and
    // include(3, 9) the box spans x 3 to 5 and y 7 to 9.
    int x0 = kWidth, y0 = kHeight, x1 = -1, y1 = -1;  // inclusive; empty while x1 < x0
    bool empty() const { return x1 < x0; }
    void include(int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
};

class FontsTest : public ::testing::Test {
protected:
    void SetUp() override { gpu::test::reset(); }
    // Fonts are released before the device is shut down, and shutdown runs only when start got
    // past vrxInit, since started_ is set after that assertion.
    void TearDown() override {
        releaseFonts();
        if (started_) vrxShutdown();
        gpu::test::reset();
    }

    // Copies every file of the run folder's fonts into the temporary folder's content/fonts; tests
    // that skip this run without font files.
    void copyFonts() {
        std::filesystem::create_directories(folder_.path() / "content/fonts");
        for (const auto& entry : std::filesystem::directory_iterator(SHOWROOM_RUN_DIR "/content/fonts"))
            std::filesystem::copy_file(entry.path(), folder_.path() / "content/fonts" / entry.path().filename());
    }

    // If vrxInit fails, the assertion returns from here with started_ still false, so TearDown
    // will not shut down a device that never started.
    void start() {
        vrxInitParams p;
        p.width = kWidth;
        p.height = kHeight;
        p.window = window();
        ASSERT_EQ(vrxInit(p), 0);
        started_ = true;
        clear(0.0f);
    }

    // Rebinds the back buffer and a full viewport before clearing, so a clear after a draw covers
    // the whole window.
    void clear(float grey) {
        vrxSetRenderTargets(vrxGetBackBuffer(), vrxGetDepthBuffer());
        vrxSetViewport(0, 0, kWidth, kHeight);
        const float colour[4] = {grey, grey, grey, 1.0f};
        vrxClearColor(colour);
        vrxClearDepth(1.0f);
    }

    // Reads the back buffer into a row-major image, pixel (x, y) at y * kWidth + x; a pixel that
    // cannot be read is reported as a failure and left default.
    std::vector<gpu::test::Pixel> pixels() {
        gpu::Texture2D* buffer = nullptr;
        EXPECT_EQ(vrxState().swapChain->getBuffer(0, &buffer), gpu::Result::Ok);
        std::vector<gpu::test::Pixel> out(kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                EXPECT_TRUE(gpu::test::readPixel(vrxState().context, buffer, x, y, out[y * kWidth + x]));
        gpu::safeRelease(buffer);
        return out;
    }

    template <class Test>
    Box boxOf(const std::vector<gpu::test::Pixel>& image, Test test) {
        Box box;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (test(image[y * kWidth + x])) box.include(x, y);
        return box;
    }

    testing_support::TempFolder folder_;
    bool started_ = false;
};

TEST_F(FontsTest, TextLandsInItsBoxInItsColourForEachAlignment) {
    copyFonts();
    start();
    struct Case {
        int alignment;  // Font's: 0 left, 1 right, 2 centre
        const char* name;
    };
    for (const Case& c : {Case{0, "left"}, Case{1, "right"}, Case{2, "centre"}}) {
        SCOPED_TRACE(c.name);
        clear(0.0f);
        Font font(false, 16.0f, false, false);
        ASSERT_NE(font.wrapper, nullptr);
        font.setColor(1.0f, 0.0f, 0.0f, 1.0f);
        // Drawn at x 80, y 20 with scale 1; the alignment decides whether 80 is the left edge, the
        // right edge or the middle of the ink.
        font.draw(80.0f, 20.0f, L"HHH", 1.0f, c.alignment);
        const auto image = pixels();
        const Box ink = boxOf(image, [](const gpu::test::Pixel& p) { return p.r > 128; });
        ASSERT_FALSE(ink.empty());
        // At 16 pixels the ink must stay within rows 20 to 35, starting no higher than the given
        // y.
        EXPECT_GE(ink.y0, 20);
        EXPECT_LT(ink.y1, 20 + 16);
        EXPECT_GT(ink.x1 - ink.x0, 15);  // three capitals at 16 pixels
        if (c.alignment == 0) {
            // Left-aligned ink starts at 80 or up to three pixels right of it, room for the
            // glyph's side bearing.
            EXPECT_GE(ink.x0, 80);
            EXPECT_LE(ink.x0, 83);
        } else if (c.alignment == 1) {
            EXPECT_LE(ink.x1, 80);
            EXPECT_GE(ink.x1, 76);
        } else {
            EXPECT_NEAR((ink.x0 + ink.x1) / 2.0, 80.0, 2.0);
        }
        // Solid strokes carry exactly the colour; nothing else is tinted.
        bool solid = false;
        // Edge pixels may be any shade of red, but green and blue must be 0 everywhere, and at
        // least one pixel must be full red.
        for (const auto& p : image) {
            EXPECT_EQ(p.g, 0);
            EXPECT_EQ(p.b, 0);
            solid = solid || p.r == 255;
        }
        EXPECT_TRUE(solid);
    }
}

TEST_F(FontsTest, DropShadowIsOffsetRightAndDownAlsoWhenCentred) {
    copyFonts();
    start();
    // Mid-grey sits near 128, so white text reads above 200 and the darker shadow below 60, both
    // apart from the background.
    clear(0.5f);
    Font font(false, 16.0f, false, true);
    font.shadow = true;
    font.setColor(1.0f, 1.0f, 1.0f, 1.0f);
    font.draw(80.0f, 20.0f, L"HHH", 1.0f, 2);
    const auto image = pixels();
    const Box text = boxOf(image, [](const gpu::test::Pixel& p) { return p.r > 200; });
    const Box shade = boxOf(image, [](const gpu::test::Pixel& p) { return p.r < 60; });
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(shade.empty());
    // The shadow's left and top edges lie under the text, so only its right and bottom edges, two
    // pixels past the text's, show the offset.
    EXPECT_EQ(shade.x1, text.x1 + 2);
    EXPECT_EQ(shade.y1, text.y1 + 2);
    EXPECT_NEAR((text.x0 + text.x1) / 2.0, 80.0, 2.0);
}

// Each string's vertices go behind the last one's in a shared buffer that grows and, once full,
// starts again: strings on both sides of that point land where they were put, in their colours,
// and no string overwrites vertices that an earlier draw may still be reading. (This renderer
// reads vertices at the draw, so only the device's overwrite watch can see that fault.)
TEST_F(FontsTest, ManyStringsInAFrameEachLandWhereTheyWerePut) {
    copyFonts();
    start();
    clear(0.0f);
    gpu::test::watchOverwrites(vrxState().context, true);
    Font font(false, 16.0f, false, false);
    ASSERT_NE(font.wrapper, nullptr);
    const std::wstring filler(20, L'W');
    struct Mark {
        float x, y;
        bool red;
    } marks[] = {{4, 4, true}, {60, 4, false}, {116, 4, true}, {4, 40, false}, {60, 40, true}, {116, 40, false}};
    for (const Mark& m : marks) {
        font.setColor(m.red ? 1.0f : 0.0f, m.red ? 0.0f : 1.0f, 0.0f, 1.0f);
        font.draw(m.x, m.y, L"HHH", 1.0f, 0);
        // Far more glyphs than the buffer holds at its largest, drawn outside the view.
        font.setColor(0.0f, 0.0f, 1.0f, 1.0f);
        // Each round adds 300 strings of 20 glyphs, 6000 glyphs in blue above the top edge, so the
        // shared vertex buffer fills and starts over between marks.
        for (int i = 0; i < 300; ++i) font.draw(0.0f, -100.0f, filler, 1.0f, 0);
    }
    EXPECT_EQ(gpu::test::overwrites(vrxState().context), 0u);
    gpu::test::watchOverwrites(vrxState().context, false);
    const auto image = pixels();
    for (const Mark& m : marks) {
        SCOPED_TRACE(std::to_string(m.x) + "," + std::to_string(m.y));
        const Box ink = boxOf(image, [&](const gpu::test::Pixel& p) {
            // The pixel's index is its address less the image's start; index 650 gives x 650 % 160
            // = 10 and y 4.
            const int x = static_cast<int>(&p - image.data()) % kWidth, y = static_cast<int>(&p - image.data()) / kWidth;
            // Only the 40 by 20 region right of and below the mark counts, and only in the mark's
            // own colour.
            return x >= m.x && x < m.x + 40 && y >= m.y && y < m.y + 20 && (m.red ? p.r : p.g) > 128;
        });
        ASSERT_FALSE(ink.empty());
        EXPECT_LE(ink.x0, m.x + 3);
        EXPECT_GT(ink.x1 - ink.x0, 15);
    }
    // No blue at all means none of the filler strings reached the view.
    for (const auto& p : image) EXPECT_EQ(p.b, 0);
}

TEST_F(FontsTest, DrawingLeavesThePipelineAsItWas) {
    copyFonts();
    start();
    gpu::Device* device = vrxState().device;
    gpu::Context* context = vrxState().context;
    // A pipeline of the caller's own, held only by the context.
    gpu::BlendState* blend = nullptr;
    gpu::BlendDesc blendDesc;
    blendDesc.renderTarget[0].blendEnable = true;
    ASSERT_EQ(device->createBlendState(blendDesc, &blend), gpu::Result::Ok);
    gpu::SamplerState* sampler = nullptr;
    ASSERT_EQ(device->createSamplerState(gpu::SamplerDesc{}, &sampler), gpu::Result::Ok);
    gpu::Texture2DDesc td;
    td.width = td.height = 4;
    td.format = gpu::format::R8G8B8A8_UNORM;
    td.bindFlags = gpu::bind::ShaderResource;
    gpu::Texture2D* texture = nullptr;
    gpu::ShaderResourceView* view = nullptr;
    ASSERT_EQ(device->createTexture2D(td, nullptr, &texture), gpu::Result::Ok);
    ASSERT_EQ(device->createShaderResourceView(texture, nullptr, &view), gpu::Result::Ok);
    gpu::BufferDesc bd;
    bd.byteWidth = 256;
    bd.bindFlags = gpu::bind::VertexBuffer;
    gpu::Buffer* buffer = nullptr;
    ASSERT_EQ(device->createBuffer(bd, nullptr, &buffer), gpu::Result::Ok);
    const float factor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // Distinct non-zero values, so a draw that left its own stride or offset bound would be seen.
    const uint32_t stride = 36, offset = 8;
    context->setBlendState(blend, factor, 0x0f);
    context->setDepthStencilState(vrxState().depthStates[1], 3);
    context->setPixelSamplers(0, 1, &sampler);
    context->setPixelShaderResources(0, 1, &view);
    context->setVertexBuffers(0, 1, &buffer, &stride, &offset);
    context->setPrimitiveTopology(gpu::PrimitiveTopology::LineList);
    gpu::Viewport viewport{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    context->setViewports(1, &viewport);
    gpu::safeRelease(blend);
    gpu::safeRelease(sampler);
    gpu::safeRelease(view);
    gpu::safeRelease(texture);
    gpu::safeRelease(buffer);

    struct Bound {
        gpu::InputLayout* layout;
        gpu::Buffer* buffer;
        uint32_t stride, offset;
        gpu::PrimitiveTopology topology;
        gpu::VertexShader* vs;
        gpu::PixelShader* ps;
        gpu::ShaderResourceView* view;
        gpu::SamplerState* sampler;
        gpu::BlendState* blend;
        float factor[4];
        uint32_t mask;
        gpu::DepthStencilState* depth;
        uint32_t stencilRef;
        gpu::RasterizerState* rasterizer;
        gpu::Viewport viewport;
        gpu::RenderTargetView* target;
    };
    auto bound = [&] {
        Bound b{};
        b.layout = context->inputLayout();
        b.buffer = context->vertexBuffer(0, &b.stride, &b.offset);
        b.topology = context->primitiveTopology();
        b.vs = context->vertexShader();
        b.ps = context->pixelShader();
        b.view = context->pixelShaderResource(0);
        b.sampler = context->pixelSampler(0);
        b.blend = context->blendState();
        context->blendFactor(b.factor);
        b.mask = context->sampleMask();
        b.depth = context->depthStencilState();
        b.stencilRef = context->stencilRef();
        b.rasterizer = context->rasterizerState();
        b.viewport = context->viewport();
        b.target = context->renderTarget(0);
        return b;
    };
    const Bound before = bound();
    Font font(true, 14.0f, false, false);
    font.shadow = true;
    gpu::test::resetCounters();
    font.draw(4.0f, 4.0f, L"state", 1.0f, 0);
    // One draw for the shadow and one for the text, both counted after resetCounters.
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::Draw), 2u);  // shadow and text
    const Bound after = bound();
    EXPECT_EQ(after.layout, before.layout);
    EXPECT_EQ(after.buffer, before.buffer);
    // These are checked against the values set above, not only against the snapshot, so the
    // caller's exact numbers must come back.
    EXPECT_EQ(after.stride, 36u);
    EXPECT_EQ(after.offset, 8u);
    EXPECT_EQ(after.topology, gpu::PrimitiveTopology::LineList);
    EXPECT_EQ(after.vs, before.vs);
    EXPECT_EQ(after.ps, before.ps);
    EXPECT_EQ(after.view, before.view);
    // The caller's view must still be bound after the draw, though the context's reference is the
    // only one left.
    EXPECT_NE(after.view, nullptr);
    EXPECT_EQ(after.sampler, before.sampler);
    EXPECT_EQ(after.blend, before.blend);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(after.factor[i], factor[i]);
    EXPECT_EQ(after.mask, 0x0fu);
    EXPECT_EQ(after.depth, before.depth);
    EXPECT_EQ(after.stencilRef, 3u);
    EXPECT_EQ(after.rasterizer, before.rasterizer);
    EXPECT_EQ(after.viewport.width, before.viewport.width);
    EXPECT_EQ(after.viewport.height, before.viewport.height);
    EXPECT_EQ(after.target, before.target);
}

TEST_F(FontsTest, FamiliesAreSharedByKeyAndMissingOnesFallBack) {
    copyFonts();
    start();
    // Sizes 16 and 20 share one wrapper, so the cache key leaves the size out.
    Font a(false, 16.0f, false, true), b(false, 20.0f, false, true);
    EXPECT_NE(a.wrapper, nullptr);
    EXPECT_EQ(a.wrapper, b.wrapper);
    // The key joins the family name with the style words, Italic before Bold.
    EXPECT_EQ(Font::cacheKey(L"Segoe UI", true, true), L"Segoe UI Italic Bold");
    // The program's family names are not in the collection: the first proportional or monospace
    // family stands in, with the weight asked for.
    Font mono(true, 16.0f, false, false);
    ASSERT_NE(a.wrapper->face(), nullptr);
    ASSERT_NE(mono.wrapper->face(), nullptr);
    EXPECT_EQ(a.wrapper->face()->info().family, L"DejaVu Sans");
    // a was built with its last argument true and comes out at weight 700.
    EXPECT_EQ(a.wrapper->face()->info().weight, 700);
    EXPECT_EQ(mono.wrapper->face()->info().family, L"DejaVu Sans Mono");
    EXPECT_FALSE(mono.wrapper->face()->info().monospace == false);
    // A family that is in the collection, asked for by name, is used as it is; the caller owns the
    // returned reference and releases it.
    FontWrapper* named = vrxCreateFont(L"DejaVu Sans Mono", false, true);
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->face()->info().family, L"DejaVu Sans Mono");
    EXPECT_EQ(named->face()->info().weight, 700);
    named->Release();
}

TEST_F(FontsTest, ColourPacksRedIntoTheLowByte) {
    // start is never called here, so no device exists and the font gets no wrapper.
    Font font(false, 16.0f, false, false);  // no device: a font without wrapper
    EXPECT_EQ(font.wrapper, nullptr);
    font.setColor(1.0f, 0.5f, 0.0f, 1.0f);
    // Red lands in the low byte: 1, 0.5, 0, 1 packs as FF, 7F, 00 with alpha FF on top, 0.5 times
    // 255 truncating to 127.
    EXPECT_EQ(font.color, 0xFF007FFFu);
    font.setColor(0.0f, 0.0f, 1.0f, 0.5f);
    // Blue 1 goes to the third byte, and alpha 0.5 gives 7F in the top byte and also becomes
    // shadowAlpha.
    EXPECT_EQ(font.color, 0x7FFF0000u);
    EXPECT_FLOAT_EQ(font.shadowAlpha, 0.5f);
    font.draw(0.0f, 0.0f, L"nothing", 1.0f, 0);  // draws nothing, no crash
}

TEST_F(FontsTest, AtlasUploadsOnlyWhatIsNew) {
    copyFonts();
    start();
    Font font(false, 16.0f, false, false);
    ASSERT_NE(font.wrapper, nullptr);
    // The first draw must upload something, yet less than one 64 by 64 page, since only two glyphs
    // are new.
    font.draw(0.0f, 0.0f, L"Ab", 1.0f, 0);
    const uint64_t first = font.wrapper->renderer().uploadedTexels();
    EXPECT_GT(first, 0u);
    EXPECT_LT(first, 64u * 64u);  // two glyphs, not a page
    // The same two glyphs in another order and place need no upload, so the count stays where it
    // was.
    font.draw(10.0f, 30.0f, L"bA", 1.0f, 0);
    EXPECT_EQ(font.wrapper->renderer().uploadedTexels(), first);
}

TEST_F(FontsTest, WithoutFontFilesOrKitTextDoesNothing) {
    struct Case {
        const char* name;
        bool stopKit;
    };
    // The first case never copies fonts, so the folder has none; the second releases the font
    // factory after start.
    for (const Case& c : {Case{"empty fonts folder", false}, Case{"kit stopped", true}}) {
        SCOPED_TRACE(c.name);
        start();
        if (c.stopKit) vrxReleaseFontFactory();
        Font font(false, 16.0f, false, false);
        if (c.stopKit) {
            EXPECT_EQ(font.wrapper, nullptr);
        }
        font.shadow = true;
        font.draw(10.0f, 10.0f, L"invisible", 1.0f, 2);
        // Also calls the device layer directly with the font's wrapper, which may be null, at size
        // 16 in white.
        vrxDrawText(font.wrapper, 10.0f, 10.0f, L"invisible", 16.0f, 0, 0xFFFFFFFFu);
        const auto image = pixels();
        // On a black background any red at all would be text, so the box must stay empty.
        EXPECT_TRUE(boxOf(image, [](const gpu::test::Pixel& p) { return p.r != 0; }).empty());
        // Each case tears down its own device, and started_ is cleared so TearDown does not shut
        // it down a second time.
        releaseFonts();
        vrxShutdown();
        started_ = false;
    }
}

}  // namespace

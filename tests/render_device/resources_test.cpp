// Textures, render and cube targets, samplers, timestamp queries and screenshots.
#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "platform/image/image.h"
#include "tools/image/image_fixtures.h"
#include "tests/render_device/device_fixture.h"

using namespace vrxtest;

namespace {

const float kBlack[4] = {0, 0, 0, 1};

// Adds a scratch folder for each test, named by process id and test name, so separate processes
// and separate tests get separate files.
class Resources : public DeviceTest {
protected:
    void SetUp() override {
        DeviceTest::SetUp();
        ASSERT_EQ(start(defaultParams()), 0);
        folder = std::filesystem::temp_directory_path() /
                 ("vrx_resources_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Created before every test and removed in TearDown.
        std::filesystem::create_directories(folder);
    }
    // The device is shut down before the folder and its files are removed.
    void TearDown() override {
        DeviceTest::TearDown();
        std::filesystem::remove_all(folder);
    }
    // A wide path, the form vrxLoadTexture and vrxSaveScreenshot take.
    std::wstring file(const char* name) { return (folder / name).wstring(); }
    std::filesystem::path folder;
};

// One level of w x h pixels at four bytes each (rowPitch w * 4), all one colour with alpha 255; 8
// x 4 gives 128 bytes.
img::Image rgbaImage(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
    img::Image image;
    image.dxgiFormat = 28;
    image.width = w;
    image.height = h;
    image.mipLevels = 1;
    img::Subresource s;
    s.width = w;
    s.height = h;
    s.rowPitch = w * 4;
    for (uint32_t i = 0; i < w * h; ++i) s.data.insert(s.data.end(), {r, g, b, 255});
    image.subresources.push_back(s);
    return image;
}

TEST_F(Resources, TexturesFromFiles) {
    // An 8 x 4 green PNG.
    ASSERT_TRUE(img::saveImageFile(file("t.png"), img::SaveFormat::PNG, rgbaImage(8, 4, 0, 255, 0)));
    vrxTexture* t = vrxLoadTexture(file("t.png"));
    ASSERT_NE(t->view, nullptr);
    // Kinds seen across these tests are 0 for DDS, 1 for PNG, 2 for JPEG, 3 for BMP and 4 for
    // memory loads and targets.
    EXPECT_EQ(t->kind, 1);
    EXPECT_EQ(t->width, 8);
    EXPECT_EQ(t->height, 4);
    EXPECT_EQ(t->format, 28);
    EXPECT_EQ(t->name, file("t.png"));
    EXPECT_EQ(t->owned, 1);
    // 8 x 4 halves to 4 x 2, then 2 x 1, then 1 x 1: four levels.
    EXPECT_EQ(t->view->texture()->desc().mipLevels, 4u);   // a generated chain down to 1 x 1
    // Sampled through a shader.
    bindShaders(Shading::Texture);
    beginFrame(kBlack);
    vrxSetBlendMode(0);
    vrxSetDepthMode(2);
    vrxSetRasterizerMode(2);
    vrxSetTexture(0, t);
    const float c[4] = {1, 1, 1, 1};
    // The texture shader ignores the vertex colour, so the green comes from the texture.
    draw(quad(-1, 1, 1, -1, 0.5f, c));
    EXPECT_EQ(backBufferPixel(30, 30).g, 255);
    vrxSetTexture(0, nullptr);
    vrxFreeTexture(t);

    ASSERT_TRUE(img::saveImageFile(file("t.jpg"), img::SaveFormat::JPEG, rgbaImage(8, 8, 10, 20, 30)));
    ASSERT_TRUE(img::saveImageFile(file("t.bmp"), img::SaveFormat::BMP, rgbaImage(8, 8, 10, 20, 30)));
    vrxTexture* jpg = vrxLoadTexture(file("t.jpg"));
    vrxTexture* bmp = vrxLoadTexture(file("t.bmp"));
    EXPECT_EQ(jpg->kind, 2);
    EXPECT_EQ(bmp->kind, 3);
    EXPECT_NE(jpg->view, nullptr);
    EXPECT_NE(bmp->view, nullptr);
    vrxFreeTexture(jpg);
    vrxFreeTexture(bmp);
}

TEST_F(Resources, CompressedTexturesStayCompressed) {
    img::Image image;
    image.dxgiFormat = 71;   // BC1: one 8-byte block per 4 x 4 pixels
    image.width = image.height = 8;
    image.mipLevels = 1;
    img::Subresource s;
    s.width = s.height = 8;
    // Eight pixels wide is two blocks per row, 2 * 8 = 16 bytes; two block rows give 32 bytes.
    s.rowPitch = 16;
    s.data.assign(32, 0);
    for (int b = 0; b < 4; ++b) {   // colour 0 pure red (RGB565 0xF800), all indices 0
        s.data[b * 8 + 0] = 0x00;
        s.data[b * 8 + 1] = 0xF8;
    }
    image.subresources.push_back(s);
    ASSERT_TRUE(img::saveImageFile(file("c.dds"), img::SaveFormat::DDS, image));
    vrxTexture* t = vrxLoadTexture(file("c.dds"));
    ASSERT_NE(t->view, nullptr);
    EXPECT_EQ(t->kind, 0);
    EXPECT_EQ(t->format, 71);
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    ASSERT_EQ(vrxState().context->readSubresource(t->view->texture(), 0, bytes, pitch), gpu::Result::Ok);
    // Reading back the same raw blocks shows the data was uploaded compressed, not decoded.
    EXPECT_EQ(bytes, s.data);
    vrxFreeTexture(t);
}

// Block-compressed DDS files whose extended header leaves the resource dimension unknown (0) or
// the array size at 0 upload as one 2-D texture with their blocks unchanged.
TEST_F(Resources, BlockCompressedDdsWithUnknownDimensionOrNoArraySizeUploads) {
    struct Case {
        const char* name;
        uint32_t format, dimension, arraySizeField;
    };
    // Formats 71 and 77 with dimension 0, with an array-size field of 0, or with both.
    for (const Case& c : {Case{"bc1, dimension 0", 71, 0, 1}, Case{"bc1, array size 0", 71, 3, 0},
                          Case{"bc3, both", 77, 0, 0}}) {
        imagetools::DdsSpec layout;
        layout.width = layout.height = 8;
        layout.mipLevels = 2;
        layout.dxgiFormat = c.format;
        layout.resourceDimension = c.dimension;
        layout.arraySizeField = c.arraySizeField;
        // Byte counts of the 8 x 8 top level and the 4 x 4 second level; for BC1, at 8 bytes per 4
        // x 4 block, these are 32 and 8.
        const std::size_t top = imagetools::dxgiLevelBytes(c.format, 8, 8), next = imagetools::dxgiLevelBytes(c.format, 4, 4);
        imagetools::Bytes blocks(top), small(next);
        // Each level gets its own byte pattern, wrapping mod 256, so a swapped, reordered or
        // decoded level would not compare equal.
        for (std::size_t i = 0; i < top; ++i) blocks[i] = uint8_t(i * 37 + 11);
        for (std::size_t i = 0; i < next; ++i) small[i] = uint8_t(i * 13 + 5);
        layout.subresources = {blocks, small};
        const imagetools::Bytes file = imagetools::ddsBytes(layout);
        vrxTexture* t = vrxLoadTextureFromMemory(file.data(), int32_t(file.size()));
        ASSERT_NE(t->view, nullptr) << c.name;
        EXPECT_EQ(t->format, int32_t(c.format)) << c.name;
        // Two levels in one slice: an array-size field of 0 still yields an array size of 1.
        EXPECT_EQ(t->view->texture()->desc().mipLevels, 2u) << c.name;
        EXPECT_EQ(t->view->texture()->desc().arraySize, 1u) << c.name;
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        ASSERT_EQ(vrxState().context->readSubresource(t->view->texture(), 0, bytes, pitch), gpu::Result::Ok);
        EXPECT_EQ(bytes, blocks) << c.name;
        ASSERT_EQ(vrxState().context->readSubresource(t->view->texture(), 1, bytes, pitch), gpu::Result::Ok);
        EXPECT_EQ(bytes, small) << c.name;
        vrxFreeTexture(t);
    }
}

TEST_F(Resources, FailedLoadsLeaveAnEmptyRecord) {
    std::string out;
    vrxTexture* t = nullptr;
    out = captured([&] { t = vrxLoadTexture(file("missing.png")); });
    // The error names the full path.
    EXPECT_EQ(out, "ERROR: D3DX11CreateShaderResourceViewFromFileA failed " + (folder / "missing.png").string() + "\n");
    // The record comes back anyway, with no view, no name and zero size.
    EXPECT_EQ(t->view, nullptr);
    EXPECT_TRUE(t->name.empty());
    EXPECT_EQ(t->width, 0);
    vrxSetTexture(3, t);   // binding it unbinds the slot
    EXPECT_EQ(vrxState().context->pixelShaderResource(3), nullptr);
    vrxFreeTexture(t);
    const char junk[] = "not an image";
    // sizeof counts the terminating NUL: 13 bytes.
    out = captured([&] { t = vrxLoadTextureFromMemory(junk, sizeof(junk)); });
    EXPECT_EQ(out, "ERROR: D3DX11CreateShaderResourceViewFromMemory failed: not a DDS, PNG, JPEG or BMP image\n");
    EXPECT_EQ(t->view, nullptr);
    // Memory loads report kind 4 even when they fail.
    EXPECT_EQ(t->kind, 4);
    vrxFreeTexture(t);
}

// A palette image cut inside its second level loads its first, with one warning naming the file
// (or, from memory, the origin given).
TEST_F(Resources, APaletteDdsCutInsideALevelLoadsWithOneWarningNamingIt) {
    imagetools::DdsSpec p8;
    // 8 x 4 over three levels at one byte per pixel: 32, 8 and 2 bytes.
    p8.width = 8, p8.height = 4, p8.mipLevels = 3;
    p8.legacy = imagetools::legacy::p8();
    p8.palette = imagetools::Bytes(1024, 200);
    p8.subresources = {imagetools::Bytes(32, 1), imagetools::Bytes(8, 2), imagetools::Bytes(2, 3)};
    imagetools::Bytes cut = imagetools::ddsBytes(p8);
    // Dropping the last 2 + 5 bytes removes level 2 and five of level 1's eight bytes, so the file
    // ends three bytes into level 1.
    cut.resize(cut.size() - 2 - 5);
    ASSERT_TRUE(imagetools::writeFile(file("cut.dds"), cut));
    const std::string lost = "DDS: palette image cut inside mip level 1, 1 of 3 levels kept\n";

    vrxTexture* t = nullptr;
    std::string out = captured([&] { t = vrxLoadTexture(file("cut.dds")); });
    // The warning is prefixed with the file's path.
    EXPECT_EQ(out, "WARNING: " + (folder / "cut.dds").string() + ": " + lost);
    ASSERT_NE(t->view, nullptr);
    EXPECT_EQ(t->width, 8);
    vrxFreeTexture(t);

    // The third argument takes the place of the path in the warning.
    out = captured([&] { t = vrxLoadTextureFromMemory(cut.data(), int32_t(cut.size()), L"texture cut.dds of model m.dw5"); });
    EXPECT_EQ(out, "WARNING: texture cut.dds of model m.dw5: " + lost);
    ASSERT_NE(t->view, nullptr);
    vrxFreeTexture(t);
}

TEST_F(Resources, TexturesFromMemoryAndFromTargets) {
    std::vector<uint8_t> png;
    ASSERT_TRUE(img::encodeImage(img::SaveFormat::PNG, rgbaImage(4, 4, 1, 2, 3), png));
    vrxTexture* t = vrxLoadTextureFromMemory(png.data(), static_cast<int32_t>(png.size()));
    ASSERT_NE(t->view, nullptr);
    EXPECT_EQ(t->kind, 4);
    EXPECT_TRUE(t->name.empty());
    EXPECT_EQ(t->width, 4);
    // Loaded from memory as an immutable texture.
    EXPECT_EQ(t->view->texture()->desc().usage, gpu::Usage::Immutable);
    vrxFreeTexture(t);
    // 32 x 16, type 1.
    vrxRenderTarget* rt = vrxCreateRenderTarget(32, 16, 1, 1, 1);
    vrxTexture* borrowed = vrxCreateTextureFromTarget(rt);
    // The record borrows the target's shader view instead of owning one.
    EXPECT_EQ(borrowed->view, rt->shaderView);
    EXPECT_EQ(borrowed->owned, 0);
    EXPECT_EQ(borrowed->format, 0);
    EXPECT_EQ(borrowed->kind, 4);
    EXPECT_EQ(borrowed->width, 32);
    vrxFreeTexture(borrowed);   // does not release the target's view
    // A nonzero count after the free shows that vrxFreeTexture released nothing belonging to the
    // target.
    EXPECT_NE(rt->shaderView->refCount(), 0u);
    vrxFreeRenderTarget(rt);
}

TEST_F(Resources, RenderTargetTypes) {
    std::string out;
    vrxRenderTarget* rt = nullptr;
    out = captured([&] { rt = vrxCreateRenderTarget(16, 8, 10, 1, 1); });
    // Creation prints the width and height.
    EXPECT_EQ(out, "Creating render target 16 8\n");
    EXPECT_EQ(rt->format, 10);
    EXPECT_EQ(rt->texture->desc().format, 10u);
    vrxFreeRenderTarget(rt);
    // The format that each type from 0 to 4 gives.
    const int formats[] = {28, 10, 41, 54, 39};
    for (int type = 0; type < 5; ++type) {
        rt = vrxCreateRenderTarget(16, 16, type, 1, 1);
        EXPECT_EQ(rt->format, formats[type]);
        EXPECT_NE(rt->colorView, nullptr) << type;
        EXPECT_NE(rt->shaderView, nullptr) << type;
        vrxFreeRenderTarget(rt);
    }
    rt = vrxCreateRenderTarget(16, 16, 0, 1, 0);   // a full mip chain that can be generated
    // A last argument of 0 asks for a full chain: 16, 8, 4, 2, 1 makes five levels, with the
    // generate-mips flag set.
    EXPECT_EQ(rt->texture->desc().mipLevels, 5u);
    EXPECT_EQ(rt->texture->desc().miscFlags, gpu::misc::GenerateMips);
    vrxFreeRenderTarget(rt);
    out = captured([&] { rt = vrxCreateRenderTarget(16, 16, 0, 3, 1); });   // 3 samples: not on this device
    // Each step after the failed texture also fails and prints; the record is still returned and
    // can be freed.
    EXPECT_EQ(out, "Creating render target 16 16\nERROR: CreateTexture2D rtTexture failed\n"
                   "ERROR: CreateRenderTargetView failed\nCreateShaderResourceView failed\n");
    vrxFreeRenderTarget(rt);
    rt = vrxCreateDepthTarget(16, 16, 4, 7);
    // The 7 does not become levels: the 4-sample depth texture has one level and a multisampled
    // depth view.
    EXPECT_EQ(rt->texture->desc().mipLevels, 1u);
    EXPECT_EQ(rt->texture->desc().sampleDesc.count, 4u);
    EXPECT_EQ(rt->depthView->desc().dimension, gpu::ViewDimension::Texture2DMS);
    EXPECT_EQ(rt->shaderView->desc().format, 41u);
    // The record's format is the texture's, not the shader view's.
    EXPECT_EQ(rt->format, 39);
    vrxFreeRenderTarget(rt);
}

// The slices of one depth texture: each record draws into its own slice and reads the whole array,
// holds its own references (so they free in any order), and a failed texture still gives records.
TEST_F(Resources, DepthTargetSlices) {
    // A count of 0 gives no records.
    EXPECT_TRUE(vrxCreateDepthTargetSlices(16, 16, 0).empty());
    std::vector<vrxRenderTarget*> slices = vrxCreateDepthTargetSlices(16, 8, 3);
    ASSERT_EQ(slices.size(), 3u);
    // All slices share this single 3-slice texture and a single array shader view.
    gpu::Texture2D* texture = slices[0]->texture;
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->desc().arraySize, 3u);
    EXPECT_EQ(texture->desc().format, 39u);   // R32_TYPELESS
    ASSERT_NE(slices[0]->shaderView, nullptr);
    EXPECT_EQ(slices[0]->shaderView->desc().dimension, gpu::ViewDimension::Texture2DArray);
    EXPECT_EQ(slices[0]->shaderView->desc().format, 41u);   // R32_FLOAT
    for (uint32_t i = 0; i < 3; ++i) {
        const vrxRenderTarget* slice = slices[i];
        EXPECT_EQ(slice->texture, texture);
        EXPECT_EQ(slice->shaderView, slices[0]->shaderView);
        EXPECT_EQ(slice->colorView, nullptr);
        EXPECT_EQ(slice->width, 16);
        EXPECT_EQ(slice->height, 8);
        ASSERT_NE(slice->depthView, nullptr);
        // Each depth view covers exactly slice i.
        EXPECT_EQ(slice->depthView->desc().firstArraySlice, i);
        EXPECT_EQ(slice->depthView->desc().arraySize, 1u);
    }
    // The last slice still draws and reads once the others are gone.
    vrxFreeRenderTarget(slices[1]);
    vrxFreeRenderTarget(slices[0]);
    // Depth only, with no colour target.
    vrxSetRenderTargets(nullptr, slices[2]);
    EXPECT_EQ(vrxState().currentDepthView, slices[2]->depthView);
    vrxClearDepth(0.5f);
    // Unbound as a target before it is bound for sampling.
    vrxSetRenderTargets(nullptr, nullptr);
    vrxSetTextureFromTarget(6, slices[2]);
    EXPECT_EQ(vrxState().context->pixelShaderResource(6), slices[2]->shaderView);
    vrxSetTextureFromTarget(6, nullptr);
    vrxFreeRenderTarget(slices[2]);

    // With texture creation failing, the requested number of records still comes back, all empty
    // and each freeable.
    gpu::test::failNext(gpu::test::Call::CreateTexture2D);
    const std::string out = captured([&] { slices = vrxCreateDepthTargetSlices(16, 16, 2); });
    EXPECT_EQ(out, "ERROR: CreateTexture2D depth slices failed\n");
    ASSERT_EQ(slices.size(), 2u);
    for (vrxRenderTarget* slice : slices) {
        EXPECT_EQ(slice->texture, nullptr);
        EXPECT_EQ(slice->depthView, nullptr);
        EXPECT_EQ(slice->shaderView, nullptr);
        vrxFreeRenderTarget(slice);
    }
}

TEST_F(Resources, CubeTargets) {
    // 16 x 16 faces with five levels, so level m of face f is subresource f * 5 + m.
    vrxCubeTarget* cube = vrxCreateCubeTarget(16, 1, 5);
    ASSERT_NE(cube->cubeTexture, nullptr);
    EXPECT_EQ(cube->cubeTexture->desc().format, 10u);
    EXPECT_EQ(cube->depthTexture->desc().format, 40u);   // D32_FLOAT: far reflections keep their depth
    for (auto* face : cube->faceViews) ASSERT_NE(face, nullptr);
    ASSERT_NE(cube->shaderView, nullptr);
    vrxSetRenderTargets(vrxGetBackBuffer(), vrxGetDepthBuffer());
    gpu::RenderTargetView* colorBefore = vrxState().currentColorView;
    vrxBindCubeFace(cube, 2);
    EXPECT_EQ(vrxState().currentDepthView, cube->depthView);
    // Binding a face switches the tracked depth view and puts the face's view in render-target
    // slot 0, while the tracked colour view stays what it was.
    EXPECT_EQ(vrxState().currentColorView, colorBefore);
    EXPECT_EQ(vrxState().context->renderTarget(0), cube->faceViews[2]);
    // The viewport is set to the face size.
    EXPECT_EQ(vrxState().context->viewport().width, 16.0f);
    const float red[4] = {1, 0, 0, 1};
    vrxState().context->clearRenderTargetView(cube->faceViews[2], red);
    std::vector<uint8_t> bytes;
    uint32_t pitch = 0;
    // Subresource 2 * 5 is the top level of face 2.
    ASSERT_EQ(vrxState().context->readSubresource(cube->cubeTexture, 2 * 5, bytes, pitch), gpu::Result::Ok);
    // 16 * 16 pixels at 8 bytes each, that is four 16-bit channels.
    EXPECT_EQ(bytes.size(), 16u * 16u * 8u);
    EXPECT_EQ(bytes[1], 0x3c);   // half-float 1.0 = 0x3C00, little-endian
    uint64_t before = gpu::test::calls(gpu::test::Call::GenerateMips);
    for (int face = 0; face < 6; ++face) vrxGenerateCubeMips(cube, face);
    // Calls for single faces issue no GenerateMips here; -1 issues exactly one.
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::GenerateMips), before);
    vrxGenerateCubeMips(cube, -1);
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::GenerateMips), before + 1);
    vrxSetCubeTexture(cube, 10);
    EXPECT_EQ(vrxState().context->pixelShaderResource(10), cube->shaderView);
    vrxSetCubeTexture(nullptr, 10);
    EXPECT_EQ(vrxState().context->pixelShaderResource(10), nullptr);
    vrxSetRenderTargets(vrxGetBackBuffer(), vrxGetDepthBuffer());
    vrxFreeCubeTarget(cube);
    // Fails the next two texture creations, the cube's depth and colour textures; the views built
    // on each of them fail after.
    gpu::test::failNext(gpu::test::Call::CreateTexture2D, 2);
    std::string out = captured([&] { cube = vrxCreateCubeTarget(8, 0, 1); });
    // Searched for rather than compared, so other output around these lines does not matter.
    EXPECT_NE(out.find("ERROR: FAILED TO CREATE CUBE DEPTH 8\nERROR: FAILED TO CREATE CUBE DSV SINGLE\n"
                       "ERROR: FAILED TO CREATE CUBE TEXTURE\nERROR: FAILED TO CREATE CUBE RTV SINGLE\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("ERROR: FAILED TO CREATE CUBE SRV\n"), std::string::npos);
    // A partly failed cube can still be freed.
    vrxFreeCubeTarget(cube);
}

// The 1 x 1 level of each face, red channel: what the face's mips were made from.
std::vector<int> smallestLevelReds(vrxCubeTarget* cube) {
    std::vector<int> reds;
    for (int face = 0; face < 6; ++face) {
        std::vector<uint8_t> bytes;
        uint32_t pitch = 0;
        // mips - 1 is the 1 x 1 level for a 16-wide face with 5 levels, read as subresource face *
        // mips + level.
        const uint32_t level = static_cast<uint32_t>(cube->mips - 1);
        EXPECT_EQ(vrxState().context->readSubresource(cube->cubeTexture, face * cube->mips + level, bytes, pitch),
                  gpu::Result::Ok);
        // -1 marks a read that returned nothing.
        reds.push_back(bytes.empty() ? -1 : bytes[0]);
    }
    return reds;
}

TEST_F(Resources, CubeMipsAreMadeForTheFacesDrawnSinceTheLastTime) {
    // 16 x 16 with five levels; the second argument is 0 here, where CubeTargets passes 1.
    vrxCubeTarget* cube = vrxCreateCubeTarget(16, 0, 5);
    ASSERT_NE(cube->cubeTexture, nullptr);
    // Clears a face to red / 255; when bound is true it first binds the face with vrxBindCubeFace,
    // which is what counts as drawing it here.
    auto paint = [&](int face, float red, bool bound) {
        if (bound) vrxBindCubeFace(cube, face);
        const float color[4] = {red / 255.0f, 0, 0, 1};
        vrxState().context->clearRenderTargetView(cube->faceViews[face], color);
    };
    // A new cube makes every face's mips, in one call.
    for (int face = 0; face < 6; ++face) paint(face, 10.0f * (face + 1), face == 0);
    uint64_t calls = gpu::test::calls(gpu::test::Call::GenerateMips);
    vrxGenerateCubeMips(cube, -1);
    EXPECT_EQ(gpu::test::calls(gpu::test::Call::GenerateMips), calls + 1);
    EXPECT_EQ(smallestLevelReds(cube), (std::vector<int>{10, 20, 30, 40, 50, 60}));

    // Face 1 changes without being bound for drawing: its old mips stay, so a call that made
    // them again would show.
    paint(1, 200, false);
    // Faces 3 and 4 are neighbours and take one run; 5 and 0 take two; face 2 drawn twice takes
    // one; no faces take none. Face 1 keeps 20 throughout.
    struct Step {
        std::vector<int> drawn;
        uint64_t runs;
        std::vector<int> reds;
    } steps[] = {
        {{3, 4}, 1, {10, 20, 30, 100, 100, 60}},
        {{5, 0}, 2, {100, 20, 30, 100, 100, 100}},  // 5 and 0 are not neighbours: two runs
        {{2, 2}, 1, {100, 20, 100, 100, 100, 100}},
        {{}, 0, {100, 20, 100, 100, 100, 100}},
    };
    for (const Step& step : steps) {
        for (int face : step.drawn) paint(face, 100, true);
        calls = gpu::test::calls(gpu::test::Call::GenerateMips);
        vrxGenerateCubeMips(cube, -1);
        // The streamed size tells which step failed.
        EXPECT_EQ(gpu::test::calls(gpu::test::Call::GenerateMips), calls + step.runs) << step.drawn.size();
        EXPECT_EQ(smallestLevelReds(cube), step.reds) << step.drawn.size();
    }
    // Drawn again, face 1 gets mips from what it holds now.
    paint(1, 200, true);
    vrxGenerateCubeMips(cube, -1);
    EXPECT_EQ(smallestLevelReds(cube), (std::vector<int>{100, 200, 100, 100, 100, 100}));
    // The back buffer is restored before the cube is freed.
    vrxSetRenderTargets(vrxGetBackBuffer(), vrxGetDepthBuffer());
    vrxFreeCubeTarget(cube);
}

TEST_F(Resources, Samplers) {
    // Each case holds the type and address arguments, then the filter and the address mode they
    // should produce.
    struct Case {
        int type, address;
        uint32_t filter;
        gpu::AddressMode mode;
    } cases[] = {{0, 0, gpu::filter::Anisotropic, gpu::AddressMode::Wrap},
                 {1, 1, gpu::filter::MinMagMipLinear, gpu::AddressMode::Clamp},
                 {2, 2, gpu::filter::MinMagMipPoint, gpu::AddressMode::Wrap},
                 {3, 1, gpu::filter::ComparisonMinMagLinearMipPoint, gpu::AddressMode::Clamp},
                 {9, 2, gpu::filter::MinMagMipPoint, gpu::AddressMode::Wrap}};
    // Type 0 is anisotropic, 1 linear, 2 point and 3 comparison, and type 9 falls back to point;
    // address 1 clamps, while 0 and 2 wrap.
    for (const Case& c : cases) {
        gpu::SamplerState* s = vrxCreateSampler(c.type, c.address, 8, 0.5f);
        ASSERT_NE(s, nullptr) << c.type;
        EXPECT_EQ(s->desc().filter, c.filter) << c.type;
        EXPECT_EQ(s->desc().addressU, c.mode);
        EXPECT_EQ(s->desc().addressW, c.mode);
        // The last argument becomes the mip LOD bias; minLod is 0 in every case.
        EXPECT_FLOAT_EQ(s->desc().mipLodBias, 0.5f);
        EXPECT_EQ(s->desc().minLod, 0.0f);
        // The 8 is checked as the maximum anisotropy only for type 0.
        if (c.type == 0) {
            EXPECT_EQ(s->desc().maxAnisotropy, 8u);
        }
        if (c.type == 3) {
            EXPECT_EQ(s->desc().comparisonFunc, gpu::ComparisonFunc::Less);
        }
        vrxSetSampler(s, 4);
        EXPECT_EQ(vrxState().context->pixelSampler(4), s);
        vrxReleaseSampler(s);
    }
    gpu::test::failNext(gpu::test::Call::CreateSamplerState);
    // A failed creation returns null.
    EXPECT_EQ(vrxCreateSampler(1, 1, 1, 0), nullptr);
}

TEST_F(Resources, TimestampQueries) {
    // 1 on success; -1 on failure, as checked below.
    EXPECT_EQ(vrxInitTimestampQueries(), 1);
    gpu::Query* a = vrxCreateTimestampQuery();
    gpu::Query* b = vrxCreateTimestampQuery();
    ASSERT_NE(a, nullptr);
    vrxBeginTimestampFrame();
    vrxIssueTimestamp(a);
    beginFrame(kBlack);
    vrxIssueTimestamp(b);
    vrxEndTimestampFrame();
    // Polled as the profiler polls, for at most five seconds (a loaded machine is slow).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int32_t r = 1;
    while (r != 0 && std::chrono::steady_clock::now() < deadline) {
        // Nonzero until the frame's results are available.
        r = vrxReadTimestampFrequency();
        if (r != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(r, 0);
    // 1e9 ticks per second, so one tick is a nanosecond.
    EXPECT_EQ(vrxState().timestampData.frequency, 1000000000u);
    double ta = 0, tb = 0;
    while ((ta == 0 || tb == 0) && std::chrono::steady_clock::now() < deadline) {
        // 0 means the timestamp is not ready yet.
        ta = vrxGetTimestampMs(a);
        tb = vrxGetTimestampMs(b);
        if (ta == 0 || tb == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GT(ta, 0);
    // b was issued after a, with the frame clear in between.
    EXPECT_GE(tb, ta);
    vrxReleaseQuery(a);
    vrxReleaseQuery(b);
    // Releasing null is accepted.
    vrxReleaseQuery(nullptr);
    gpu::test::failNext(gpu::test::Call::CreateQuery);
    std::string out = captured([] { EXPECT_EQ(vrxInitTimestampQueries(), -1); });
    EXPECT_EQ(out, "ERROR: CreateQuery qDisjoint failed\n");
    // A failed setup leaves no disjoint query behind.
    EXPECT_EQ(vrxState().timestampDisjoint, nullptr);
}

TEST_F(Resources, VertexBufferFailuresArePrinted) {
    // Both buffer creations below fail.
    gpu::test::failNext(gpu::test::Call::CreateBuffer, 2);
    std::string out = captured([] {
        // 36 bytes of initial data, one stride's worth.
        vrxFreeVertexBuffer(vrxCreateVertexBuffer(36, 36, "012345678901234567890123456789012345"));
        vrxFreeVertexBuffer(vrxCreateDynamicVertexBuffer(72, 36, nullptr));
    });
    EXPECT_EQ(out, "FAILED TO CREATE VERTEX BUFFER size:36 stride:36 dynamic:0\n"
                   "FAILED TO CREATE VERTEX BUFFER size:72 stride:36 dynamic:1\n");
}

// ---- Screenshots ----------------------------------------------------------------------------------

struct ShotCase {
    // The display name, the type argument for vrxSaveScreenshot, the expected file kind and the
    // tolerance per channel.
    const char* name;
    int type;
    img::FileKind kind;
    int tolerance;
};
class Screenshots : public Resources, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(Screenshots, SaveTheBackBufferTheRightWayUp) {
    bindShaders(Shading::Color);
    const float clear[4] = {0.2f, 0.4f, 0.8f, 1};
    beginFrame(clear);
    vrxSetBlendMode(0);
    vrxSetDepthMode(2);
    vrxSetRasterizerMode(2);
    const float red[4] = {1, 0, 0, 1};
    draw(quad(-1, 1, 0, 0, 0.5f, red));   // the top-left quarter
    std::wstring path = file("shot");
    // A successful save prints nothing.
    std::string out = captured([&] { vrxSaveScreenshot(path, GetParam().type); });
    EXPECT_EQ(out, "");
    // The file has no extension, so its kind comes only from the type argument.
    EXPECT_EQ(img::probeImageFile(path), GetParam().kind);
    img::Image image;
    ASSERT_TRUE(img::loadImageFile(path, image, false));
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 64u);
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(img::toRGBA8(image, 0, rgba));
    // Byte c of pixel (x,y) in RGBA8 rows of 64 pixels.
    auto at = [&](int x, int y, int c) { return static_cast<int>(rgba[(size_t(y) * 64 + size_t(x)) * 4 + c]); };
    int t = GetParam().tolerance;
    EXPECT_NEAR(at(4, 4, 0), 255, t);   // the quad, top left
    EXPECT_NEAR(at(4, 4, 2), 0, t);
    // 0.2, 0.4 and 0.8 scale to 51, 102 and 204.
    EXPECT_NEAR(at(60, 60, 0), 51, t);  // the clear colour, bottom right
    EXPECT_NEAR(at(60, 60, 1), 102, t);
    EXPECT_NEAR(at(60, 60, 2), 204, t);
    EXPECT_NEAR(at(4, 60, 0), 51, t);   // bottom left: not the quad (no vertical flip)
}

// Type 0 gives JPEG, 1 PNG, 2 BMP, 3 DDS, and 7 JPEG as well; JPEG is lossy, so it gets a
// tolerance of 8.
INSTANTIATE_TEST_SUITE_P(Types, Screenshots,
                         ::testing::Values(ShotCase{"Jpeg", 0, img::FileKind::JPG, 8},
                                           ShotCase{"Png", 1, img::FileKind::PNG, 0},
                                           ShotCase{"Bmp", 2, img::FileKind::BMP, 0},
                                           ShotCase{"Dds", 3, img::FileKind::DDS, 0},
                                           ShotCase{"OtherIsJpeg", 7, img::FileKind::JPG, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Resources, MultisampledBackBufferScreenshotsAreResolved) {
    // Shuts down the device from SetUp and restarts it with 4 samples; start sets started again,
    // so TearDown shuts this one down.
    vrxShutdown();
    vrxInitParams p = defaultParams();
    p.samples = 4;
    ASSERT_EQ(start(p), 0);
    ASSERT_EQ(params.samples, 4);
    const float clear[4] = {0, 1, 0, 1};
    beginFrame(clear);
    vrxSaveScreenshot(file("ms.png"), 1);
    img::Image image;
    ASSERT_TRUE(img::loadImageFile(file("ms.png"), image, false));
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(img::toRGBA8(image, 0, rgba));
    // Pixel 0 is green, so the 4-sample back buffer was resolved before saving.
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[0], 0);
}

TEST_F(Resources, ScreenshotsTakeTheBufferSizeAndReportFailures) {
    vrxResizeBuffers(32, 16);   // stored size changes; the buffer keeps the window's 64 x 64
    vrxSaveScreenshot(file("sized.bmp"), 2);
    img::Image image;
    ASSERT_TRUE(img::loadImageFile(file("sized.bmp"), image, false));
    EXPECT_EQ(image.width, 64u);
    EXPECT_EQ(image.height, 64u);
    // A path into a folder that does not exist prints an error starting with this text; rfind at
    // position 0 checks the prefix.
    std::string out = captured([&] { vrxSaveScreenshot(file("no/such/folder/shot.png"), 1); });
    EXPECT_EQ(out.rfind("ERROR: vrxSaveScreenshot could not save ", 0), 0u) << out;
    // A failed back-buffer fetch saves nothing and prints nothing.
    gpu::test::failNext(gpu::test::Call::SwapChainGetBuffer);
    out = captured([&] { vrxSaveScreenshot(file("x.png"), 1); });
    EXPECT_EQ(out, "");
    // A failed texture creation during the save prints its own line.
    gpu::test::failNext(gpu::test::Call::CreateTexture2D);
    out = captured([&] { vrxSaveScreenshot(file("y.png"), 1); });
    EXPECT_EQ(out, "failed CreateTexture2D\n");
}

}  // namespace

// Round trips through save and load for each save format and source format.
#include <cmath>
#include <cstring>

#include "helpers.h"

using namespace imagetest;

namespace {

// Builds a one-level, one-slice image in the format the round trips treat as plain 8-bit RGBA.
img::Image rgba8(uint32_t w, uint32_t h, const Bytes& px) { return makeImage(28, w, h, 1, 1, {px}); }

img::Image loadBack(const std::wstring& path) {
    img::Image im;
    std::string error;
    // Loads without mip generation, so a saved file comes back with exactly the levels written.
    // Any error text is attached to the failure message.
    EXPECT_TRUE(img::loadImageFile(path, im, false, &error)) << error;
    return im;
}

// Swaps bytes 0 and 2 of each 4-byte texel. Applying it twice gives back the input, so it converts
// either way between RGBA and BGRA order.
Bytes bgraOf(const Bytes& rgba) {
    Bytes out = rgba;
    for (std::size_t i = 0; i < out.size(); i += 4) std::swap(out[i], out[i + 2]);
    return out;
}

TEST(SaveImage, PngKeepsEveryChannel) {
    TempFolder tmp;
    const Bytes px = imagetools::pattern(7, 5, 3);
    std::string error;
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("a.png"), img::SaveFormat::PNG, rgba8(7, 5, px), &error)) << error;
    EXPECT_EQ(img::probeImageFile(tmp.wfile("a.png")), img::FileKind::PNG);
    const img::Image back = loadBack(tmp.wfile("a.png"));
    EXPECT_EQ(back.kind, img::FileKind::PNG);
    ASSERT_EQ(back.subresources.size(), 1u);
    EXPECT_EQ(back.subresources[0].data, px);
}

TEST(SaveImage, BmpDropsAlpha) {
    TempFolder tmp;
    const Bytes px = imagetools::pattern(7, 5, 4);
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("a.bmp"), img::SaveFormat::BMP, rgba8(7, 5, px)));
    const img::Image back = loadBack(tmp.wfile("a.bmp"));
    EXPECT_EQ(back.kind, img::FileKind::BMP);
    EXPECT_EQ(back.subresources.at(0).data, withAlpha(px, 255));
    // A 24-bit bottom-up file of exactly header + padded rows.
    std::string bytes;
    FILE* f = fopen(tmp.file("a.bmp").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    fseek(f, 0, SEEK_END);
    // 7 pixels at 3 bytes is 21 bytes, padded up to a multiple of 4 to give 24. Five rows plus the
    // 54-byte header makes 174 bytes.
    EXPECT_EQ(ftell(f), 54 + 5 * 24);
    fclose(f);
}

TEST(SaveImage, JpegWithinToleranceAndOpaque) {
    TempFolder tmp;
    // The source alpha is 77, but the loaded JPEG is compared against alpha 255, and colours may
    // drift by up to 8 per channel.
    const Bytes px = withAlpha(gradient(32, 24), 77);
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("a.jpg"), img::SaveFormat::JPEG, rgba8(32, 24, px)));
    EXPECT_EQ(img::probeImageFile(tmp.wfile("a.jpg")), img::FileKind::JPG);
    const img::Image back = loadBack(tmp.wfile("a.jpg"));
    EXPECT_EQ(back.kind, img::FileKind::JPG);
    EXPECT_EQ(back.width, 32u);
    EXPECT_EQ(back.height, 24u);
    EXPECT_LE(maxDifference(back.subresources.at(0).data, withAlpha(px, 255)), 8);
}

TEST(SaveImage, JpegQualityIs90) {
    // Same bytes as libjpeg at quality 90 with default settings from an RGB source.
    const Bytes px = imagetools::pattern(16, 16, 9, true);
    std::vector<uint8_t> ours;
    ASSERT_TRUE(img::encodeImage(img::SaveFormat::JPEG, rgba8(16, 16, px), ours));
    // The encoded bytes must match the reference encoder at quality 90 exactly, not just decode
    // closely.
    EXPECT_EQ(ours, imagetools::jpegBytes(16, 16, px, 90));
}

TEST(SaveImage, BgraSourcesAreSwizzled) {
    TempFolder tmp;
    const Bytes px = imagetools::pattern(6, 4, 5);
    // A source in BGRA order must come back in RGBA order after the save swizzles it.
    const img::Image bgra = makeImage(87, 6, 4, 1, 1, {bgraOf(px)});
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("a.png"), img::SaveFormat::PNG, bgra));
    EXPECT_EQ(loadBack(tmp.wfile("a.png")).subresources.at(0).data, px);
    // For the other BGRA-ordered format the fourth byte is not kept, and the loaded alpha is 255.
    const img::Image bgrx = makeImage(88, 6, 4, 1, 1, {bgraOf(px)});
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("b.png"), img::SaveFormat::PNG, bgrx));
    EXPECT_EQ(loadBack(tmp.wfile("b.png")).subresources.at(0).data, withAlpha(px, 255));
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("c.bmp"), img::SaveFormat::BMP, bgra));
    EXPECT_EQ(loadBack(tmp.wfile("c.bmp")).subresources.at(0).data, withAlpha(px, 255));
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("d.jpg"), img::SaveFormat::JPEG,
                                   makeImage(87, 32, 24, 1, 1, {bgraOf(gradient(32, 24))})));
    EXPECT_LE(maxDifference(loadBack(tmp.wfile("d.jpg")).subresources.at(0).data, gradient(32, 24)), 8);
}

TEST(SaveImage, PaddedRowsOfAReadBack) {
    // A read-back may pad its rows; only width x 4 bytes of each row are pixels.
    TempFolder tmp;
    const uint32_t w = 3, h = 2, pitch = 32;
    const Bytes px = imagetools::pattern(w, h, 6);
    img::Image im = rgba8(w, h, px);
    // Each row has 32 bytes but only 3 x 4 = 12 are pixels. The 0xEE filler would show up in the
    // output if the writer read past the row width.
    Bytes padded(pitch * h, 0xEE);
    for (uint32_t y = 0; y < h; ++y) std::memcpy(&padded[y * pitch], &px[y * w * 4], w * 4);
    im.subresources[0].rowPitch = pitch;
    im.subresources[0].data = padded;
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("a.png"), img::SaveFormat::PNG, im));
    EXPECT_EQ(loadBack(tmp.wfile("a.png")).subresources.at(0).data, px);
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("a.dds"), img::SaveFormat::DDS, im));
    const img::Image back = loadBack(tmp.wfile("a.dds"));
    // The DDS writer repacks to the tight pitch of 12, so the file holds no padding.
    EXPECT_EQ(back.subresources.at(0).rowPitch, w * 4);
    EXPECT_EQ(back.subresources.at(0).data, px);
}

TEST(SaveImage, FloatSourcesAreClamped) {
    TempFolder tmp;
    const float rgba32[2][4] = {{-1.0f, 0.5f, 2.0f, 1.0f}, {0.25f, 1.0f, 0.0f, 0.0f}};
    Bytes f32(sizeof rgba32);
    std::memcpy(f32.data(), rgba32, sizeof rgba32);
    // The expected bytes show each float channel being clamped to 0..1 and scaled by 255 with
    // rounding. -1 gives 0, 0.5 gives 128 (127.5 rounded up), 2 gives 255 and 0.25 gives 64 (63.75
    // rounded up). An alpha of 0 survives in the PNG.
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("f32.png"), img::SaveFormat::PNG, makeImage(2, 2, 1, 1, 1, {f32})));
    EXPECT_EQ(loadBack(tmp.wfile("f32.png")).subresources.at(0).data, (Bytes{0, 128, 255, 255, 64, 255, 0, 0}));

    const uint16_t half[2][4] = {{0xBC00 /* -1 */, 0x3800 /* 0.5 */, 0x4000 /* 2 */, 0x3C00 /* 1 */},
                                 {0x3400 /* 0.25 */, 0x7C00 /* inf */, 0x7E00 /* NaN */, 0x0000}};
    Bytes f16(sizeof half);
    std::memcpy(f16.data(), half, sizeof half);
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("f16.bmp"), img::SaveFormat::BMP, makeImage(10, 2, 1, 1, 1, {f16})));
    // Half floats follow the same rule, with infinity clamped to 255 and NaN giving 0. BMP drops
    // alpha, so both texels load back with alpha 255.
    EXPECT_EQ(loadBack(tmp.wfile("f16.bmp")).subresources.at(0).data, (Bytes{0, 128, 255, 255, 64, 255, 0, 255}));

    const float r32[2] = {0.5f, 7.0f};
    Bytes fr(sizeof r32);
    std::memcpy(fr.data(), r32, sizeof r32);
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("r32.png"), img::SaveFormat::PNG, makeImage(41, 2, 1, 1, 1, {fr})));
    // A single float channel goes to red with green and blue at 0 and alpha at 255. 7.0 clamps to
    // 255.
    EXPECT_EQ(loadBack(tmp.wfile("r32.png")).subresources.at(0).data, (Bytes{128, 0, 0, 255, 255, 0, 0, 255}));

    const uint16_t r16[2] = {0x3C00, 0x3800};
    Bytes fh(sizeof r16);
    std::memcpy(fh.data(), r16, sizeof r16);
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("r16.png"), img::SaveFormat::PNG, makeImage(54, 2, 1, 1, 1, {fh})));
    // Half 1.0 gives 255 and half 0.5 gives 128, the same rounding as the 32-bit case.
    EXPECT_EQ(loadBack(tmp.wfile("r16.png")).subresources.at(0).data, (Bytes{255, 0, 0, 255, 128, 0, 0, 255}));
}

TEST(SaveImage, OnlyTheTopMipOfSliceZeroGoesToPng) {
    TempFolder tmp;
    const Bytes top = imagetools::pattern(4, 2, 1), mip1 = imagetools::pattern(2, 1, 2), mip2 = imagetools::pattern(1, 1, 3);
    const Bytes s1 = imagetools::pattern(4, 2, 4);
    // The list is slice-major: slice 0's three mips come first, then slice 1's top and mips. Only
    // element 0 may reach the PNG.
    const img::Image im = makeImage(28, 4, 2, 3, 2, {top, mip1, mip2, s1, mip1, mip2});
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("a.png"), img::SaveFormat::PNG, im));
    const img::Image back = loadBack(tmp.wfile("a.png"));
    EXPECT_EQ(back.mipLevels, 1u);
    EXPECT_EQ(back.arraySize, 1u);
    EXPECT_EQ(back.subresources.at(0).data, top);
}

// One round-trip case. It holds the test name, the format number, the top-level size, the mip
// count and the slice count, which for cube cases counts faces (6 per cube). The last field marks
// a cube map.
struct DdsRoundTrip {
    std::string name;
    uint32_t format, w, h, mips, slices;
    bool cube;
};
// Lets the test framework print a case by its name in failure messages.
void PrintTo(const DdsRoundTrip& c, std::ostream* os) { *os << c.name; }

class DdsRoundTrips : public ::testing::TestWithParam<DdsRoundTrip> {};

TEST_P(DdsRoundTrips, EverySubresourceComesBack) {
    const DdsRoundTrip& c = GetParam();
    std::vector<Bytes> data;
    for (uint32_t s = 0; s < c.slices; ++s)
        for (uint32_t m = 0; m < c.mips; ++m) {
            // Each level's size is the top size shifted right by the mip and clamped to 1. The
            // byte count comes from the helper, so block formats get whole blocks.
            Bytes b(imagetools::dxgiLevelBytes(c.format, std::max(1u, c.w >> m), std::max(1u, c.h >> m)));
            // The fill mixes index, slice and mip, so each subresource differs. A swapped or
            // misplaced level then fails the byte comparison.
            for (std::size_t i = 0; i < b.size(); ++i) b[i] = uint8_t(i * 7 + s * 13 + m * 29 + 1);
            data.push_back(b);
        }
    const img::Image im = makeImage(c.format, c.w, c.h, c.mips, c.slices, data, c.cube);
    TempFolder tmp;
    std::string error;
    ASSERT_TRUE(img::saveImageFile(tmp.wfile("a.dds"), img::SaveFormat::DDS, im, &error)) << error;
    img::Image back;
    // Loading asks for mips, so the level checks below must allow for generated levels.
    ASSERT_TRUE(img::loadImageFile(tmp.wfile("a.dds"), back, true, &error)) << error;
    EXPECT_EQ(back.kind, img::FileKind::DDS);
    EXPECT_EQ(back.dxgiFormat, c.format);
    EXPECT_EQ(back.width, c.w);
    EXPECT_EQ(back.height, c.h);
    EXPECT_EQ(back.arraySize, c.slices);
    EXPECT_EQ(back.cubeMap, c.cube);
    // A single uncompressed level gains generated mips on this load, so its level count and data
    // are not compared. Compressed images keep the levels they have, so they are compared even
    // with one mip.
    if (c.mips > 1 || img::isBlockCompressed(c.format)) {
        EXPECT_EQ(back.mipLevels, c.mips);
        ASSERT_EQ(back.subresources.size(), data.size());
        for (std::size_t i = 0; i < data.size(); ++i) EXPECT_EQ(back.subresources[i].data, data[i]) << i;
    }
}

// The name generator turns each case's name into the test-name suffix, so these names must stay
// unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Formats, DdsRoundTrips,
    ::testing::Values(DdsRoundTrip{"rgba8_mips", 28, 8, 4, 4, 1, false}, DdsRoundTrip{"rgba8_srgb", 29, 3, 3, 2, 1, false},
                      DdsRoundTrip{"bgra8", 87, 5, 3, 3, 1, false}, DdsRoundTrip{"bgrx8", 88, 2, 2, 2, 1, false},
                      DdsRoundTrip{"rgba8_array", 28, 4, 4, 3, 4, false}, DdsRoundTrip{"rgba8_cube", 28, 8, 8, 4, 6, true},
                      DdsRoundTrip{"rgba16f_cube_array", 10, 4, 4, 3, 12, true},
                      DdsRoundTrip{"rgba32f", 2, 3, 2, 2, 1, false}, DdsRoundTrip{"r32f", 41, 5, 5, 3, 1, false},
                      DdsRoundTrip{"r16f", 54, 5, 5, 3, 1, false}, DdsRoundTrip{"r8", 61, 9, 3, 4, 1, false},
                      DdsRoundTrip{"r8g8", 49, 9, 3, 4, 1, false}, DdsRoundTrip{"bc1", 71, 12, 12, 4, 1, false},
                      DdsRoundTrip{"bc1_one_mip", 71, 8, 8, 1, 1, false}, DdsRoundTrip{"bc2", 74, 9, 5, 4, 1, false},
                      DdsRoundTrip{"bc3_cube", 77, 16, 16, 5, 6, true}, DdsRoundTrip{"bc4", 80, 8, 8, 4, 1, false},
                      DdsRoundTrip{"bc5_snorm", 84, 8, 8, 2, 1, false}, DdsRoundTrip{"bc6h", 95, 8, 4, 4, 1, false},
                      DdsRoundTrip{"bc7_srgb_array", 99, 8, 8, 4, 3, false}),
    [](const ::testing::TestParamInfo<DdsRoundTrip>& info) { return info.param.name; });

TEST(SaveImage, DdsOfASingleLevelIsReadBackWithGeneratedMipsOnlyWhenAsked) {
    const img::Image im = makeImage(28, 4, 4, 1, 1, {imagetools::pattern(4, 4)});
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(img::encodeImage(img::SaveFormat::DDS, im, bytes));
    img::Image back;
    ASSERT_TRUE(img::loadImageMemory(bytes.data(), bytes.size(), back, false));
    EXPECT_EQ(back.mipLevels, 1u);
    ASSERT_TRUE(img::loadImageMemory(bytes.data(), bytes.size(), back, true));
    // A 4 x 4 level grows to 4, 2 and 1, which is 3 levels, only when generation is asked for.
    EXPECT_EQ(back.mipLevels, 3u);
}

TEST(SaveImage, RefusesWhatItCannotWrite) {
    TempFolder tmp;
    std::string error;
    // a compressed source has no pixels to write as PNG, JPEG or BMP
    const img::Image bc1 = makeImage(71, 4, 4, 1, 1, {imagetools::bc1Solid(0xF800, 1)});
    for (auto f : {img::SaveFormat::PNG, img::SaveFormat::JPEG, img::SaveFormat::BMP}) {
        error.clear();
        EXPECT_FALSE(img::saveImageFile(tmp.wfile("bc1.png"), f, bc1, &error));
        EXPECT_FALSE(error.empty());
    }
    // The same compressed image can still be written as DDS, which stores its blocks unchanged.
    EXPECT_TRUE(img::saveImageFile(tmp.wfile("bc1.dds"), img::SaveFormat::DDS, bc1, &error)) << error;
    // an empty image
    for (auto f : {img::SaveFormat::PNG, img::SaveFormat::JPEG, img::SaveFormat::BMP, img::SaveFormat::DDS}) {
        EXPECT_FALSE(img::saveImageFile(tmp.wfile("empty"), f, img::Image{}, &error));
        EXPECT_FALSE(error.empty());
    }
    // too few bytes for its size
    img::Image shortImage = makeImage(28, 4, 4, 1, 1, {Bytes(63)});
    EXPECT_FALSE(img::saveImageFile(tmp.wfile("short.png"), img::SaveFormat::PNG, shortImage, &error));
    EXPECT_FALSE(img::saveImageFile(tmp.wfile("short.dds"), img::SaveFormat::DDS, shortImage, &error));
    // a missing subresource
    img::Image missing = makeImage(28, 4, 4, 1, 1, {Bytes(64)});
    // Three levels are claimed but only one subresource exists.
    missing.mipLevels = 3;
    EXPECT_FALSE(img::saveImageFile(tmp.wfile("missing.dds"), img::SaveFormat::DDS, missing, &error));
    // a cube map that is not one
    img::Image notCube = makeImage(28, 4, 2, 1, 6, std::vector<Bytes>(6, Bytes(32)), true);
    EXPECT_FALSE(img::saveImageFile(tmp.wfile("cube.dds"), img::SaveFormat::DDS, notCube, &error));
    // an unknown format number
    EXPECT_FALSE(img::saveImageFile(tmp.wfile("x.png"), img::SaveFormat(7), makeImage(28, 1, 1, 1, 1, {Bytes(4)}), &error));
    // a folder that does not exist
    error.clear();
    EXPECT_FALSE(img::saveImageFile(tmp.wfile("no/such/folder/a.png"), img::SaveFormat::PNG,
                                    makeImage(28, 1, 1, 1, 1, {Bytes(4)}), &error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace

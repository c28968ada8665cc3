// Generated mip chains, the format table and the half-float conversions.
#include <cmath>
#include <cstring>

#include "helpers.h"

using namespace imagetest;

namespace {

// The reference box filter, written plainly: each texel the rounded mean of the 2 x 2 texels
// above it, clamped at the last row and column.
Bytes halveRgba8(const Bytes& src, uint32_t w, uint32_t h) {
    // The reference halving floors each side and keeps at least 1, so 7 becomes 3 and 1 stays 1,
    // which is the same level size the test expects from the loader.
    const uint32_t nw = std::max(1u, w / 2), nh = std::max(1u, h / 2);
    Bytes out(std::size_t(nw) * nh * 4);
    for (uint32_t y = 0; y < nh; ++y)
        for (uint32_t x = 0; x < nw; ++x)
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (uint32_t dy = 0; dy < 2; ++dy)
                    for (uint32_t dx = 0; dx < 2; ++dx) {
                        // Clamping lets a 1-wide or odd source reuse its last column or row. For w
                        // = 1, dx = 1 reads column 0 again, so that texel is counted twice in the
                        // 2 x 2 sum.
                        const uint32_t sx = std::min(2 * x + dx, w - 1), sy = std::min(2 * y + dy, h - 1);
                        sum += src[(std::size_t(sy) * w + sx) * 4 + c];
                    }
                // Adding 2 before dividing by 4 rounds to nearest. For example, 0, 255, 0, 255
                // sums to 510, and (510 + 2) / 4 gives 128.
                out[(std::size_t(y) * nw + x) * 4 + c] = uint8_t((sum + 2) / 4);
            }
    return out;
}

// The full count is one level per halving of the longer side down to 1. 5 x 3 gives 5, 2, 1, which
// is 3 levels. 1 x 1000 gives 1 + floor(log2 1000) = 10. 16384 gives 1 + 14 = 15.
TEST(Mips, FullMipCount) {
    EXPECT_EQ(img::fullMipCount(1, 1), 1u);
    EXPECT_EQ(img::fullMipCount(2, 1), 2u);
    EXPECT_EQ(img::fullMipCount(5, 3), 3u);
    EXPECT_EQ(img::fullMipCount(256, 256), 9u);
    EXPECT_EQ(img::fullMipCount(1, 1000), 10u);
    EXPECT_EQ(img::fullMipCount(16384, 16384), 15u);
}

TEST(Mips, GeneratedChainIsABoxFilterDownTo1x1) {
    // The sizes cover square, odd by odd, single-column, single-row and 3 x 3 cases, so the
    // clamped-edge paths are all exercised.
    for (auto [w, h] : {std::pair{8u, 8u}, {7u, 5u}, {1u, 9u}, {16u, 1u}, {3u, 3u}}) {
        // Seeding the pattern from the size gives each case different pixel bytes.
        const Bytes px = imagetools::pattern(w, h, w * 10 + h);
        const Bytes png = imagetools::pngBytes(w, h, px);
        img::Image im;
        ASSERT_TRUE(img::loadImageMemory(png.data(), png.size(), im, true));
        ASSERT_EQ(im.mipLevels, img::fullMipCount(w, h));
        Bytes expect = px;
        uint32_t cw = w, ch = h;
        // Each level is compared before `expect` is halved, so level m is checked against m
        // applications of the reference filter. Every level must be tightly packed at 4 bytes per
        // texel.
        for (uint32_t m = 0; m < im.mipLevels; ++m) {
            const img::Subresource& s = im.subresources[m];
            EXPECT_EQ(s.width, cw);
            EXPECT_EQ(s.height, ch);
            EXPECT_EQ(s.rowPitch, cw * 4);
            EXPECT_EQ(s.data, expect) << w << "x" << h << " mip " << m;
            expect = halveRgba8(expect, cw, ch);
            cw = std::max(1u, cw / 2);
            ch = std::max(1u, ch / 2);
        }
        EXPECT_EQ(im.subresources.back().width, 1u);
        EXPECT_EQ(im.subresources.back().height, 1u);
    }
}

TEST(Mips, WithoutTheFlagThereIsOneLevel) {
    const Bytes png = imagetools::pngBytes(8, 8, imagetools::pattern(8, 8));
    img::Image im;
    ASSERT_TRUE(img::loadImageMemory(png.data(), png.size(), im, false));
    EXPECT_EQ(im.mipLevels, 1u);
    EXPECT_EQ(im.subresources.size(), 1u);
}

TEST(Mips, EachCubeFaceGetsItsChain) {
    const std::array<std::array<uint8_t, 4>, 6> colours = {{{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255},
                                                             {40, 0, 0, 255}, {50, 0, 0, 255}, {60, 0, 0, 255}}};
    // An 8 x 8 face halves to 4, 2 and 1, hence the 4 levels per face and 6 x 4 subresources.
    const Bytes dds = imagetools::cubeDds(8, colours, 1, true);
    img::Image im;
    ASSERT_TRUE(img::loadImageMemory(dds.data(), dds.size(), im, true));
    ASSERT_EQ(im.mipLevels, 4u);
    ASSERT_EQ(im.subresources.size(), 24u);
    for (uint32_t f = 0; f < 6; ++f) {
        // Subresources are grouped face by face with all mips of a face together, so f * 4 + 3 is
        // the 1 x 1 level of face f.
        const img::Subresource& last = im.subresources[f * 4 + 3];
        EXPECT_EQ(last.width, 1u);
        // A solid face averages to its own colour at every level, so the last level still holds
        // the face's red value.
        EXPECT_EQ(last.data, (Bytes{uint8_t(10 * (f + 1)), 0, 0, 255}));
    }
}

TEST(Mips, SrgbIsAveragedInLinearLight) {
    img::Image im = makeImage(29, 2, 1, 1, 1, {Bytes{0, 0, 0, 0, 255, 255, 255, 255}});
    ASSERT_TRUE(img::generateMipChain(im));
    ASSERT_EQ(im.mipLevels, 2u);
    // linear 0.5 is sRGB 188; alpha stays linear: 128
    EXPECT_EQ(im.subresources[1].data, (Bytes{188, 188, 188, 128}));
    // The same two texels in the non-sRGB format are averaged as stored bytes: (0 + 255 + 0 + 255
    // + 2) / 4 = 128 in every channel.
    img::Image unorm = makeImage(28, 2, 1, 1, 1, {Bytes{0, 0, 0, 0, 255, 255, 255, 255}});
    ASSERT_TRUE(img::generateMipChain(unorm));
    EXPECT_EQ(unorm.subresources[1].data, (Bytes{128, 128, 128, 128}));
}

TEST(Mips, FloatFormatsAreAveraged) {
    const float f[4] = {1.0f, 2.0f, 3.0f, 10.0f};
    Bytes r32(16);
    // Four floats laid out as a 2 x 2 single-channel image, whose one 1 x 1 mip is their mean: (1
    // + 2 + 3 + 10) / 4 = 4.
    std::memcpy(r32.data(), f, 16);
    img::Image im = makeImage(41, 2, 2, 1, 1, {r32});
    ASSERT_TRUE(img::generateMipChain(im));
    float out;
    std::memcpy(&out, im.subresources[1].data.data(), 4);
    EXPECT_FLOAT_EQ(out, 4.0f);

    const uint16_t h[4] = {0x3C00 /* 1 */, 0x4000 /* 2 */, 0x4200 /* 3 */, 0x4900 /* 10 */};
    Bytes r16(8);
    std::memcpy(r16.data(), h, 8);
    img::Image half = makeImage(54, 2, 2, 1, 1, {r16});
    ASSERT_TRUE(img::generateMipChain(half));
    uint16_t hv;
    std::memcpy(&hv, half.subresources[1].data.data(), 2);
    EXPECT_EQ(hv, 0x4400);  // 4.0
}

TEST(Mips, CompressedImagesKeepTheirLevels) {
    img::Image im = makeImage(71, 8, 8, 1, 1, {imagetools::bc1Solid(0x07E0, 4)});
    // Block-compressed input is not an error. generateMipChain returns true but adds no levels.
    EXPECT_TRUE(img::generateMipChain(im));
    EXPECT_EQ(im.mipLevels, 1u);
}

TEST(Mips, AnUnfilterableFormatIsRefusedAndLeftAlone) {
    img::Image im = makeImage(31 /* R8G8B8A8_SNORM */, 2, 2, 1, 1, {Bytes(16, 1)});
    std::string error;
    // A refused format must report a message and must leave the image with its single level.
    EXPECT_FALSE(img::generateMipChain(im, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(im.mipLevels, 1u);
}

TEST(Mips, PaddedRowsAreRepacked) {
    const Bytes px = imagetools::pattern(2, 2);
    // Each row is given a 16-byte pitch although only 8 bytes (2 texels) are pixels, and the rest
    // is zero padding.
    Bytes padded(2 * 16, 0);
    std::memcpy(&padded[0], &px[0], 8);
    std::memcpy(&padded[16], &px[8], 8);
    img::Image im = makeImage(28, 2, 2, 1, 1, {padded});
    im.subresources[0].rowPitch = 16;
    ASSERT_TRUE(img::generateMipChain(im));
    // After generation the top level is repacked to the tight pitch and its padding is dropped.
    EXPECT_EQ(im.subresources[0].rowPitch, 8u);
    EXPECT_EQ(im.subresources[0].data, px);
    EXPECT_EQ(im.subresources[1].data, halveRgba8(px, 2, 2));
}

// ---- format table ----

TEST(Formats, BlockPitches) {
    uint32_t pitch, rows;
    uint64_t bytes;
    // The layout works in 4 x 4 blocks. 10 x 6 rounds up to 3 x 2 blocks, and at 8 bytes each that
    // is a pitch of 24, 2 block rows and 48 bytes in all.
    ASSERT_TRUE(img::subresourceLayout(71, 10, 6, pitch, rows, bytes));  // BC1: 3 x 2 blocks of 8
    EXPECT_EQ(pitch, 24u);
    EXPECT_EQ(rows, 2u);
    EXPECT_EQ(bytes, 48u);
    ASSERT_TRUE(img::subresourceLayout(98, 1, 1, pitch, rows, bytes));  // BC7: one block of 16
    EXPECT_EQ(pitch, 16u);
    EXPECT_EQ(bytes, 16u);
    // An 8 x 8 level is 2 blocks wide, so a 16-byte pitch marks these formats as 8 bytes per
    // block.
    for (uint32_t f : {70u, 71u, 72u, 79u, 80u, 81u}) {
        ASSERT_TRUE(img::subresourceLayout(f, 8, 8, pitch, rows, bytes)) << f;
        EXPECT_EQ(pitch, 16u) << f;
    }
    // The same 2-block width at a 32-byte pitch marks these formats as 16 bytes per block.
    for (uint32_t f : {73u, 74u, 75u, 76u, 77u, 78u, 82u, 83u, 84u, 94u, 95u, 96u, 97u, 98u, 99u}) {
        ASSERT_TRUE(img::subresourceLayout(f, 8, 8, pitch, rows, bytes)) << f;
        EXPECT_EQ(pitch, 32u) << f;
        EXPECT_TRUE(img::isBlockCompressed(f));
    }
}

TEST(Formats, PixelPitches) {
    const std::pair<uint32_t, uint32_t> table[] = {{2, 16}, {10, 8}, {28, 4}, {29, 4}, {41, 4}, {49, 2},
                                                   {54, 2}, {61, 1}, {65, 1}, {87, 4}, {88, 4}, {91, 4}};
    // For uncompressed formats the pitch is width x bytes per pixel, and the row count is the
    // pixel height rather than a block count.
    for (auto [f, bpp] : table) {
        uint32_t pitch, rows;
        uint64_t bytes;
        ASSERT_TRUE(img::subresourceLayout(f, 3, 2, pitch, rows, bytes)) << f;
        EXPECT_EQ(pitch, 3 * bpp) << f;
        EXPECT_EQ(rows, 2u) << f;
        EXPECT_FALSE(img::isBlockCompressed(f));
    }
    uint32_t pitch, rows;
    uint64_t bytes;
    // Format 0, an unknown number and a zero width are all refused.
    EXPECT_FALSE(img::subresourceLayout(0, 1, 1, pitch, rows, bytes));
    EXPECT_FALSE(img::subresourceLayout(999, 1, 1, pitch, rows, bytes));
    EXPECT_FALSE(img::subresourceLayout(28, 0, 1, pitch, rows, bytes));
}

TEST(Formats, ToRgba8) {
    std::vector<uint8_t> out;
    // A single-channel source fills red, zeroes green and blue, and sets alpha to 255.
    EXPECT_TRUE(img::toRGBA8(makeImage(61, 1, 1, 1, 1, {Bytes{77}}), 0, out));
    EXPECT_EQ(out, (Bytes{77, 0, 0, 255}));
    // This format instead lands in alpha, with the colour channels zeroed.
    EXPECT_TRUE(img::toRGBA8(makeImage(65, 1, 1, 1, 1, {Bytes{77}}), 0, out));
    EXPECT_EQ(out, (Bytes{0, 0, 0, 77}));
    EXPECT_TRUE(img::toRGBA8(makeImage(49, 1, 1, 1, 1, {Bytes{7, 9}}), 0, out));
    EXPECT_EQ(out, (Bytes{7, 9, 0, 255}));
    // The index argument picks the subresource, and an index past the last one fails.
    EXPECT_TRUE(img::toRGBA8(makeImage(28, 1, 1, 1, 2, {Bytes{1, 2, 3, 4}, Bytes{5, 6, 7, 8}}), 1, out));
    EXPECT_EQ(out, (Bytes{5, 6, 7, 8}));
    EXPECT_FALSE(img::toRGBA8(makeImage(28, 1, 1, 1, 2, {Bytes{1, 2, 3, 4}, Bytes{5, 6, 7, 8}}), 2, out));
}

}  // namespace

// Every kind loads from file and from memory with the right format, size, mips and pixels.
#include <algorithm>
#include <functional>

#include "helpers.h"

using namespace imagetest;
using imagetools::DdsSpec;
namespace legacy = imagetools::legacy;

namespace {

// One table row: a whole file in memory, the kind and shape the loader should report, and the
// bytes each subresource should hold. Tolerance 0 demands exact equality; otherwise maxDifference
// must stay within it.
struct LoadCase {
    std::string name;
    Bytes file;
    img::FileKind kind;
    uint32_t format, width, height, mips, slices;
    bool cube;
    std::vector<Bytes> expected;  // every subresource, slice-major, tightly packed
    int tolerance = 0;
};
// gtest calls PrintTo to show a parameter, so failures print the case name instead of the file's
// bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Deterministic bytes from a linear congruential step, taking bits 16 to 23 of each state. Equal
// seeds give equal lists, so a case can write data and expect the same bytes back.
Bytes noise(std::size_t n, uint32_t seed) {
    Bytes b(n);
    uint32_t s = seed * 2654435761u + 12345u;
    for (auto& v : b) {
        s = s * 1103515245u + 12345u;
        v = uint8_t(s >> 16);
    }
    return b;
}

// A DDS whose format is kept as it is: the loaded subresources equal the bytes written.
LoadCase kept(const std::string& name, uint32_t format, uint32_t w, uint32_t h, uint32_t mips, uint32_t slices,
              bool cube, std::optional<imagetools::LegacyPixelFormat> pf = std::nullopt, uint32_t loadedFormat = 0,
              const std::function<void(DdsSpec&)>& edit = {}) {
    // The DDS spec receives exactly the noise the case later expects back.
    DdsSpec s;
    s.width = w;
    s.height = h;
    s.mipLevels = mips;
    s.arraySize = slices;
    s.cube = cube;
    s.dxgiFormat = format;
    s.legacy = pf;
    // One list per slice and level, slice-major. mips 0 still writes one level. Seeds mix slice,
    // level and format, so neighbouring subresources differ.
    for (uint32_t i = 0; i < slices; ++i)
        for (uint32_t m = 0; m < std::max(1u, mips); ++m)
            s.subresources.push_back(noise(
                imagetools::dxgiLevelBytes(format, std::max(1u, w >> m), std::max(1u, h >> m)), i * 31 + m + format));
    // edit runs after the pixels are generated, so header fields it changes never change the data
    // written.
    if (edit) edit(s);
    // loadedFormat 0 means the loader should report the format the file states. A stated mip count
    // of 0 is expected to load as 1.
    return {name, imagetools::ddsBytes(s), img::FileKind::DDS, loadedFormat ? loadedFormat : format, w, h,
            std::max(1u, mips), slices, cube, s.subresources};
}

// A legacy DDS whose pixels the reader converts to RGBA8: pack(pixel) gives the file's bytes,
// unpack gives the expected RGBA8.
LoadCase converted(const std::string& name, std::optional<imagetools::LegacyPixelFormat> pf, uint32_t dxgi,
                   uint32_t bytesPerPixel, const std::function<uint64_t(const uint8_t*)>& pack,
                   const std::function<void(uint64_t, uint8_t*)>& unpack) {
    // Each pattern pixel is packed once. Its bytes go into the file, and unpack derives the
    // expected RGBA8 from that same value, so the expectation cannot drift from the file.
    const uint32_t w = 5, h = 3;
    const Bytes src = imagetools::pattern(w, h, 7);
    DdsSpec s;
    s.width = w;
    s.height = h;
    s.legacy = pf;
    s.dxgiFormat = dxgi;
    Bytes raw, expected(std::size_t(w) * h * 4);
    for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
        const uint64_t v = pack(&src[4 * i]);
        // Stored little-endian: with 3 bytes per pixel, v 0x112233 is written as 33 22 11.
        for (uint32_t k = 0; k < bytesPerPixel; ++k) raw.push_back(uint8_t(v >> (8 * k)));
        unpack(v, &expected[4 * i]);
    }
    s.subresources.push_back(raw);
    // 28 is the format describe names R8G8B8A8_UNORM. Every converted case expects it, with one
    // level and one slice.
    return {name, imagetools::ddsBytes(s), img::FileKind::DDS, 28, w, h, 1, 1, false, {expected}};
}

// A legacy 8-bit palette DDS of two levels: 256 RGBA entries after the header, then the indices.
// Without the alpha flag the entries' fourth byte is not alpha.
// Some writers leave the bit count wrong (bitCount); the data still holds 8-bit indices. Others
// state a longer chain (statedMips) than the levels they store.
LoadCase paletted(const std::string& name, uint32_t flags, uint32_t bitCount = 8, uint32_t statedMips = 2,
                  uint32_t storedLevels = 2) {
    // Levels are 6x4 and 3x2, so the shifted sizes never reach 0 for the two levels stored.
    const uint32_t w = 6, h = 4;
    DdsSpec s;
    s.width = w;
    s.height = h;
    s.mipLevels = statedMips;
    s.legacy = legacy::p8();
    // flags is OR-ed onto the p8 layout, so passing 0x1 adds the alpha flag the expectation below
    // checks.
    s.legacy->flags |= flags;
    s.legacy->bitCount = bitCount;
    s.palette = noise(256 * 4, 5);
    std::vector<Bytes> expected;
    for (uint32_t m = 0; m < storedLevels; ++m) {
        // Level m holds (6>>m)*(4>>m) indices: 24, then 6.
        const Bytes indices = noise(std::size_t(w >> m) * (h >> m), 11 + m);
        Bytes rgba;
        for (uint8_t i : indices) {
            rgba.insert(rgba.end(), &s.palette[4 * i], &s.palette[4 * i] + 4);
            // Without flag 0x1 the expected alpha is 255, whatever the palette entry's fourth byte
            // holds.
            if (!(flags & 0x1)) rgba.back() = 255;
        }
        s.subresources.push_back(indices);
        expected.push_back(rgba);
    }
    // The expected level count is storedLevels, not statedMips. Only levels actually in the file
    // are to load.
    return {name, imagetools::ddsBytes(s), img::FileKind::DDS, 28, w, h, storedLevels, 1, false, expected};
}

// Rounds an n-bit value to 8 bits. For 5 bits, max is 31, and v 16 gives (4080+15)/31 = 132. 0
// stays 0 and max becomes 255.
uint8_t unorm(uint64_t v, int bits) {
    const uint64_t max = (1ull << bits) - 1;
    return uint8_t((v * 255 + max / 2) / max);
}

// Single-level, single-slice case in format 28, used for PNG, JPEG and BMP.
LoadCase simple(const std::string& name, Bytes file, img::FileKind kind, uint32_t w, uint32_t h, Bytes expected,
                int tolerance = 0) {
    return {name, std::move(file), kind, 28, w, h, 1, 1, false, {std::move(expected)}, tolerance};
}

// Copies the red byte, or f of it, into all three colour bytes. Alpha becomes 255 unless keepAlpha
// is set.
Bytes greyOf(const Bytes& rgba, uint8_t (*f)(uint8_t) = nullptr, bool keepAlpha = false) {
    Bytes out = rgba;
    for (std::size_t i = 0; i < out.size(); i += 4) {
        const uint8_t g = f ? f(rgba[i]) : rgba[i];
        out[i] = out[i + 1] = out[i + 2] = g;
        if (!keepAlpha) out[i + 3] = 255;
    }
    return out;
}

std::vector<LoadCase> cases() {
    std::vector<LoadCase> c;
    const uint32_t w = 5, h = 3;
    const Bytes px = imagetools::pattern(w, h, 1);
    // Expected result for every file kind that stores no alpha.
    const Bytes opaque = withAlpha(px, 255);

    // PNG: every colour type and depth becomes RGBA8.
    using imagetools::PngOptions;
    c.push_back(simple("png_rgba8", imagetools::pngBytes(w, h, px, {6, 8}), img::FileKind::PNG, w, h, px));
    c.push_back(simple("png_rgb8", imagetools::pngBytes(w, h, px, {2, 8}), img::FileKind::PNG, w, h, opaque));
    c.push_back(simple("png_grey8", imagetools::pngBytes(w, h, px, {0, 8}), img::FileKind::PNG, w, h, greyOf(px)));
    c.push_back(simple("png_grey_alpha8", imagetools::pngBytes(w, h, px, {4, 8}), img::FileKind::PNG, w, h,
                       greyOf(px, nullptr, true)));
    // Four-bit grey keeps the top nibble and scales it by 17: red 0xA7 gives 10*17 = 170.
    c.push_back(simple("png_grey4", imagetools::pngBytes(w, h, px, {0, 4}), img::FileKind::PNG, w, h,
                       greyOf(px, [](uint8_t v) { return uint8_t((v >> 4) * 17); })));
    // One-bit grey keeps only the top bit: 128 and above become 255, the rest 0.
    c.push_back(simple("png_grey1", imagetools::pngBytes(w, h, px, {0, 1}), img::FileKind::PNG, w, h,
                       greyOf(px, [](uint8_t v) { return uint8_t(v & 0x80 ? 255 : 0); })));
    // Sixteen-bit files must load back to exactly the 8-bit source bytes.
    c.push_back(simple("png_rgba16", imagetools::pngBytes(w, h, px, {6, 16}), img::FileKind::PNG, w, h, px));
    c.push_back(simple("png_grey16", imagetools::pngBytes(w, h, px, {0, 16}), img::FileKind::PNG, w, h, greyOf(px)));
    c.push_back(simple("png_rgba8_interlaced", imagetools::pngBytes(w, h, px, {6, 8, true}), img::FileKind::PNG, w,
                       h, px));
    c.push_back(simple("png_palette8_alpha", imagetools::pngBytes(w, h, px, {3, 8}), img::FileKind::PNG, w, h, px));
    {
        // four colours in a 2-bit palette, opaque
        Bytes four(std::size_t(w) * h * 4);
        const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 99, 199, 255}};
        // Pixel i takes colour (i*7)%4, so the first four pixels use 0, 3, 2 and 1, and all four
        // colours appear.
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i) std::memcpy(&four[4 * i], colours[(i * 7) % 4], 4);
        c.push_back(simple("png_palette2", imagetools::pngBytes(w, h, four, {3, 2}), img::FileKind::PNG, w, h, four));
    }
    {
        // The transparency key is the first pixel's colour. Every pixel with the same RGB is
        // expected at alpha 0.
        Bytes keyed = opaque;
        for (std::size_t i = 0; i < keyed.size(); i += 4)
            if (std::memcmp(&keyed[i], &opaque[0], 3) == 0) keyed[i + 3] = 0;
        c.push_back(simple("png_rgb8_trns_key", imagetools::pngBytes(w, h, px, {2, 8, false, true}),
                           img::FileKind::PNG, w, h, keyed));
    }

    // JPEG: colour and grey, baseline and progressive, within tolerance.
    const uint32_t jw = 24, jh = 16;
    // Smooth data keeps JPEG error per byte within the tolerances used: 10 for colour, 6 for grey.
    const Bytes smooth = gradient(jw, jh);
    c.push_back(simple("jpeg_colour", imagetools::jpegBytes(jw, jh, smooth, 95), img::FileKind::JPG, jw, jh, smooth, 10));
    c.push_back(simple("jpeg_progressive", imagetools::jpegBytes(jw, jh, smooth, 95, false, true), img::FileKind::JPG,
                       jw, jh, smooth, 10));
    c.push_back(simple("jpeg_grey", imagetools::jpegBytes(jw, jh, smooth, 95, true), img::FileKind::JPG, jw, jh,
                       greyOf(smooth), 6));

    // BMP: 24 and 32 bits, bottom-up and top-down, 8-bit palette; rows padded to 4 bytes.
    using imagetools::BmpOptions;
    // BMP without alpha loads opaque. Only the 32-bit case with alpha enabled expects the
    // pattern's alpha.
    c.push_back(simple("bmp24_bottom_up", imagetools::bmpBytes(w, h, px, {24, false}), img::FileKind::BMP, w, h, opaque));
    c.push_back(simple("bmp24_top_down", imagetools::bmpBytes(w, h, px, {24, true}), img::FileKind::BMP, w, h, opaque));
    c.push_back(simple("bmp32_rgb", imagetools::bmpBytes(w, h, px, {32, false}), img::FileKind::BMP, w, h, opaque));
    c.push_back(simple("bmp32_alpha_top_down", imagetools::bmpBytes(w, h, px, {32, true, true}), img::FileKind::BMP, w,
                       h, px));
    c.push_back(simple("bmp8_palette", imagetools::bmpBytes(w, h, px, {8, false}), img::FileKind::BMP, w, h, opaque));
    c.push_back(simple("bmp8_palette_top_down", imagetools::bmpBytes(w, h, px, {8, true}), img::FileKind::BMP, w, h,
                       opaque));
    // A pixel-data offset of 0: the pixels follow the palette.
    for (int bits : {8, 24}) {
        Bytes file = imagetools::bmpBytes(w, h, px, {bits, false});
        // Bytes 10 to 13 of the BMP file header hold the pixel-data offset. Zeroing them leaves
        // the reader to find the pixels after the palette.
        std::fill(file.begin() + 10, file.begin() + 14, 0);
        c.push_back(simple("bmp" + std::to_string(bits) + "_data_offset_0", file, img::FileKind::BMP, w, h, opaque));
    }

    // BMP, run-length encoded: runs, absolute runs (odd and even lengths), both row orders.
    {
        // The index k stays below 12, so the colours fit a 4-bit palette. On the left, k changes
        // only every third pixel, which forms runs.
        const uint32_t rw = 13, rh = 4;
        Bytes few(std::size_t(rw) * rh * 4);
        for (uint32_t y = 0; y < rh; ++y)
            for (uint32_t x = 0; x < rw; ++x) {
                // runs on the left, a stretch without repeats on the right
                const uint32_t k = x < 6 ? (x / 3 + y) % 12 : (x * 5 + y) % 12;
                uint8_t* p = &few[(std::size_t(y) * rw + x) * 4];
                // Colours are derived from k alone, so equal k gives equal pixels.
                p[0] = uint8_t(20 * k), p[1] = uint8_t(250 - 13 * k), p[2] = uint8_t(k % 3 * 100), p[3] = 255;
            }
        for (int bits : {8, 4})
            for (bool topDown : {false, true})
                c.push_back(simple("bmp_rle" + std::to_string(bits) + (topDown ? "_top_down" : "_bottom_up"),
                                   imagetools::bmpBytes(rw, rh, few, {bits, topDown, false, true}), img::FileKind::BMP,
                                   rw, rh, few));
        // Writers may leave out the end-of-bitmap code (2 bytes) and the last end-of-row (2 more).
        for (std::size_t leftOut : {2, 4})
            for (int bits : {8, 4}) {
                // Only RLE4 is written top-down here, so the trimmed endings are tried for both
                // row orders.
                Bytes file = imagetools::bmpBytes(rw, rh, few, {bits, bits == 4, false, true});
                // Dropping the last 2 bytes removes the end-of-bitmap code; dropping 4 also
                // removes the last end-of-row.
                file.resize(file.size() - leftOut);
                c.push_back(simple("bmp_rle" + std::to_string(bits) + "_without_" + std::to_string(leftOut) + "_end_bytes",
                                   file, img::FileKind::BMP, rw, rh, few));
            }
    }

    // DDS, kept formats with the DX10 header (odd sizes, partial chains and arrays).
    for (uint32_t f : {2u, 10u, 28u, 29u, 41u, 49u, 54u, 61u, 65u, 87u, 88u, 91u, 93u})
        c.push_back(kept("dds_dx10_format_" + std::to_string(f), f, 5, 3, 3, 1, false));
    // Block-compressed cases use 10x6 with 4 levels, so the levels are 10x6, 5x3, 2x1 and 1x1.
    for (uint32_t f : {71u, 72u, 74u, 75u, 77u, 78u, 80u, 81u, 83u, 84u, 95u, 96u, 98u, 99u})
        c.push_back(kept("dds_dx10_bc_" + std::to_string(f), f, 10, 6, 4, 1, false));
    // Three slices of four levels: 12 subresources, slice-major.
    c.push_back(kept("dds_dx10_array3_mips", 28, 8, 4, 4, 3, false));
    c.push_back(kept("dds_dx10_bc7_array2", 98, 16, 16, 5, 2, false));
    // A cube counts as 6 slices; the next case's 12 slices make two cubes.
    c.push_back(kept("dds_dx10_cube_rgba8", 28, 4, 4, 3, 6, true));
    c.push_back(kept("dds_dx10_cube_array2_bc1", 71, 8, 8, 2, 12, true));
    c.push_back(kept("dds_dx10_one_pixel", 28, 1, 1, 1, 1, false));
    c.push_back(kept("dds_dx10_bc1_2x2", 71, 2, 2, 2, 1, false));

    // DDS, kept formats with the legacy header.
    c.push_back(kept("dds_legacy_a8b8g8r8", 28, 5, 3, 3, 1, false, legacy::a8b8g8r8()));
    // Legacy layouts pass loadedFormat 0, so the number given first is the format expected after
    // loading.
    c.push_back(kept("dds_legacy_a8r8g8b8", 87, 5, 3, 1, 1, false, legacy::a8r8g8b8()));
    c.push_back(kept("dds_legacy_x8r8g8b8", 88, 5, 3, 1, 1, false, legacy::x8r8g8b8()));
    c.push_back(kept("dds_legacy_a8", 65, 5, 3, 2, 1, false, legacy::a8()));
    c.push_back(kept("dds_legacy_dxt1", 71, 12, 8, 4, 1, false, legacy::fourCC('D', 'X', 'T', '1')));
    c.push_back(kept("dds_legacy_dxt3", 74, 12, 8, 2, 1, false, legacy::fourCC('D', 'X', 'T', '3')));
    c.push_back(kept("dds_legacy_dxt5", 77, 7, 5, 3, 1, false, legacy::fourCC('D', 'X', 'T', '5')));
    // DXT2 is expected to load as 74, the same number as DXT3.
    c.push_back(kept("dds_legacy_dxt2_as_bc2", 74, 4, 4, 1, 1, false, legacy::fourCC('D', 'X', 'T', '2')));
    c.push_back(kept("dds_legacy_ati1", 80, 8, 8, 1, 1, false, legacy::fourCC('A', 'T', 'I', '1')));
    c.push_back(kept("dds_legacy_ati2", 83, 8, 8, 1, 1, false, legacy::fourCC('A', 'T', 'I', '2')));
    c.push_back(kept("dds_legacy_bc5s", 84, 8, 8, 1, 1, false, legacy::fourCC('B', 'C', '5', 'S')));
    c.push_back(kept("dds_legacy_rgba16f", 10, 4, 2, 2, 1, false, legacy::d3dFormat(113)));
    c.push_back(kept("dds_legacy_rgba32f", 2, 4, 2, 1, 1, false, legacy::d3dFormat(116)));
    c.push_back(kept("dds_legacy_r16f", 54, 4, 2, 1, 1, false, legacy::d3dFormat(111)));
    c.push_back(kept("dds_legacy_r32f", 41, 4, 2, 1, 1, false, legacy::d3dFormat(114)));
    c.push_back(kept("dds_legacy_cube_dxt1", 71, 8, 8, 4, 6, true, legacy::fourCC('D', 'X', 'T', '1')));
    c.push_back(kept("dds_legacy_cube_rgba8", 28, 2, 2, 2, 6, true, legacy::a8b8g8r8()));
    {
        // mips 0 writes one level, and kept expects mipLevels 1.
        c.push_back(kept("dds_mip_count_0_reads_as_1", 28, 4, 4, 0, 1, false, legacy::a8b8g8r8()));
    }

    // DDS header fields other writers fill differently: resource dimension 0 (unknown) and array
    // size 0 both mean one plain 2-D texture.
    const auto unknownDimension = [](DdsSpec& s) { s.resourceDimension = 0; };
    // arraySizeField changes only the header field. The spec still writes the slices given to
    // kept.
    const auto arraySizeZero = [](DdsSpec& s) { s.arraySizeField = 0; };
    c.push_back(kept("dds_dx10_dimension_unknown_rgba8", 28, 5, 3, 2, 1, false, std::nullopt, 0, unknownDimension));
    c.push_back(kept("dds_dx10_dimension_unknown_bc3", 77, 8, 8, 4, 1, false, std::nullopt, 0, unknownDimension));
    c.push_back(kept("dds_dx10_array_size_0_bc1", 71, 8, 4, 3, 1, false, std::nullopt, 0, arraySizeZero));
    // Both fields are zeroed, yet six slices and the cube flag are expected.
    c.push_back(kept("dds_dx10_array_size_0_cube", 28, 2, 2, 1, 6, true, std::nullopt, 0, [](DdsSpec& s) {
        s.arraySizeField = 0;
        s.resourceDimension = 0;
    }));

    // DDS, legacy layouts converted to RGBA8.
    c.push_back(converted("dds_legacy_r8g8b8", legacy::r8g8b8(), 0, 3,
                          [](const uint8_t* p) { return uint64_t(p[2]) | uint64_t(p[1]) << 8 | uint64_t(p[0]) << 16; },
                          [](uint64_t v, uint8_t* o) { o[0] = uint8_t(v >> 16), o[1] = uint8_t(v >> 8), o[2] = uint8_t(v), o[3] = 255; }));
    // Low byte is luminance from the pattern's red, high byte its alpha. The expectation copies
    // luminance into R, G and B.
    c.push_back(converted("dds_legacy_a8l8", legacy::a8l8(), 0, 2,
                          [](const uint8_t* p) { return uint64_t(p[0]) | uint64_t(p[3]) << 8; },
                          [](uint64_t v, uint8_t* o) { o[0] = o[1] = o[2] = uint8_t(v), o[3] = uint8_t(v >> 8); }));
    // L8 packs the pattern's green byte, so greyOf, which copies red, would not match here.
    c.push_back(converted("dds_legacy_l8", legacy::l8(), 0, 1, [](const uint8_t* p) { return uint64_t(p[1]); },
                          [](uint64_t v, uint8_t* o) { o[0] = o[1] = o[2] = uint8_t(v), o[3] = 255; }));
    // Masks of channels the flags do not name are left at whatever the writer put there.
    {
        const uint32_t luminance = 0x20000, alphaPixels = 0x1;
        using Pf = imagetools::LegacyPixelFormat;
        const auto packL8 = [](const uint8_t* p) { return uint64_t(p[1]); };
        const auto unpackL8 = [](uint64_t v, uint8_t* o) { o[0] = o[1] = o[2] = uint8_t(v), o[3] = 255; };
        const auto packA8L8 = [](const uint8_t* p) { return uint64_t(p[0]) | uint64_t(p[3]) << 8; };
        const auto unpackA8L8 = [](uint64_t v, uint8_t* o) { o[0] = o[1] = o[2] = uint8_t(v), o[3] = uint8_t(v >> 8); };
        // An alpha mask is given without the alpha flag, and the expected alpha is still 255.
        c.push_back(converted("dds_legacy_l8_unused_alpha_mask", Pf{luminance, 0, 8, 0xFF, 0, 0, 0xFF000000u}, 0, 1,
                              packL8, unpackL8));
        // The grey mask repeated in all three colour masks must still read as L8.
        c.push_back(converted("dds_legacy_l8_grey_mask_in_every_colour", Pf{luminance, 0, 8, 0xFF, 0xFF, 0xFF, 0}, 0,
                              1, packL8, unpackL8));
        c.push_back(converted("dds_legacy_a8l8_grey_mask_in_every_colour",
                              Pf{luminance | alphaPixels, 0, 16, 0xFF, 0xFF, 0xFF, 0xFF00}, 0, 2, packA8L8, unpackA8L8));
        // Colour masks beside an 8-bit alpha layout must still load unconverted as 65, like
        // dds_legacy_a8.
        c.push_back(kept("dds_legacy_a8_unused_colour_masks", 65, 5, 3, 1, 1, false, Pf{0x2, 0, 8, 0xFF, 0xFF, 0xFF, 0xFF}));
        // Eight bits of luminance alone are grey whatever the grey mask says.
        for (uint32_t mask : {0u, 0xFF00u, 0xFFFFFFFFu})
            c.push_back(converted("dds_legacy_l8_grey_mask_" + std::to_string(mask), Pf{luminance, 0, 8, mask, mask, 0, 0}, 0,
                                  1, packL8, unpackL8));
    }
    // Two cases differ only in the alpha flag: without it alpha is 255, with it the palette's
    // fourth byte.
    c.push_back(paletted("dds_legacy_p8", 0));
    c.push_back(paletted("dds_legacy_p8_alpha", 0x1));
    // Bit counts of 0 and 32 over data that still holds 8-bit indices.
    for (uint32_t bits : {0u, 32u}) c.push_back(paletted("dds_legacy_p8_bit_count_" + std::to_string(bits), 0, bits));
    // A full chain of three stated, one or two levels stored: the stored levels load.
    for (uint32_t stored : {1u, 2u})
        c.push_back(paletted("dds_legacy_p8_states_3_mips_stores_" + std::to_string(stored), 0, 8, 3, stored));
    // Top nibble of each channel, A in bits 12 to 15, then R, G and B. Unpack widens each nibble
    // with unorm: 0xF gives 255, 0x8 gives 136.
    const auto pack4444 = [](const uint8_t* p) {
        return uint64_t(p[3] >> 4) << 12 | uint64_t(p[0] >> 4) << 8 | uint64_t(p[1] >> 4) << 4 | uint64_t(p[2] >> 4);
    };
    const auto unpack4444 = [](uint64_t v, uint8_t* o) {
        o[0] = unorm((v >> 8) & 15, 4), o[1] = unorm((v >> 4) & 15, 4), o[2] = unorm(v & 15, 4), o[3] = unorm(v >> 12, 4);
    };
    // Red keeps 5 bits at bit 11, green 6 bits at bit 5, blue 5 bits at bit 0.
    const auto pack565 = [](const uint8_t* p) {
        return uint64_t(p[0] >> 3) << 11 | uint64_t(p[1] >> 2) << 5 | uint64_t(p[2] >> 3);
    };
    const auto unpack565 = [](uint64_t v, uint8_t* o) {
        o[0] = unorm(v >> 11, 5), o[1] = unorm((v >> 5) & 63, 6), o[2] = unorm(v & 31, 5), o[3] = 255;
    };
    // Alpha keeps only the source's top bit, in bit 15.
    const auto pack1555 = [](const uint8_t* p) {
        return uint64_t(p[3] >> 7) << 15 | uint64_t(p[0] >> 3) << 10 | uint64_t(p[1] >> 3) << 5 | uint64_t(p[2] >> 3);
    };
    const auto unpack1555 = [](uint64_t v, uint8_t* o) {
        o[0] = unorm((v >> 10) & 31, 5), o[1] = unorm((v >> 5) & 31, 5), o[2] = unorm(v & 31, 5);
        // One alpha bit expands to 0 or 255.
        o[3] = (v >> 15) ? 255 : 0;
    };
    c.push_back(converted("dds_legacy_a4r4g4b4", legacy::a4r4g4b4(), 0, 2, pack4444, unpack4444));
    c.push_back(converted("dds_legacy_r5g6b5", legacy::r5g6b5(), 0, 2, pack565, unpack565));
    c.push_back(converted("dds_legacy_a1r5g5b5", legacy::a1r5g5b5(), 0, 2, pack1555, unpack1555));
    // The same pack and unpack pairs, with the format given by DX10 number instead of a legacy
    // layout.
    c.push_back(converted("dds_dx10_b4g4r4a4", std::nullopt, 115, 2, pack4444, unpack4444));
    c.push_back(converted("dds_dx10_b5g6r5", std::nullopt, 85, 2, pack565, unpack565));
    c.push_back(converted("dds_dx10_b5g5r5a1", std::nullopt, 86, 2, pack1555, unpack1555));
    c.push_back(converted("dds_dx10_r10g10b10a2", std::nullopt, 24, 4,
                          [](const uint8_t* p) {
                              // Each 8-bit channel goes to the top of a 10-bit field, and alpha
                              // keeps its top 2 bits. Unpack uses unorm, so red 200 becomes 800
                              // and reads back as (204000+511)/1023 = 199, not 200.
                              return uint64_t(p[0]) << 2 | uint64_t(p[1]) << 12 | uint64_t(p[2]) << 22 |
                                     uint64_t(p[3] >> 6) << 30;
                          },
                          [](uint64_t v, uint8_t* o) {
                              o[0] = unorm(v & 1023, 10), o[1] = unorm((v >> 10) & 1023, 10);
                              o[2] = unorm((v >> 20) & 1023, 10), o[3] = unorm(v >> 30, 2);
                          }));
    // The high byte of each pixel is filled with 0xAB, and no alpha mask is given. The reader must
    // ignore that byte and yield alpha 255.
    c.push_back(converted("dds_legacy_x8b8g8r8", imagetools::LegacyPixelFormat{0x40, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0},
                          0, 4, [](const uint8_t* p) { return uint64_t(p[0]) | uint64_t(p[1]) << 8 | uint64_t(p[2]) << 16 | 0xAB000000ull; },
                          [](uint64_t v, uint8_t* o) { o[0] = uint8_t(v), o[1] = uint8_t(v >> 8), o[2] = uint8_t(v >> 16), o[3] = 255; }));
    // Multiplying by 257 repeats each 8-bit channel in both bytes of its 16-bit field (0x7F
    // becomes 0x7F7F). Unpack reads the high byte back.
    c.push_back(converted("dds_legacy_a16b16g16r16", legacy::d3dFormat(36), 0, 8,
                          [](const uint8_t* p) {
                              return uint64_t(p[0] * 257u) | uint64_t(p[1] * 257u) << 16 | uint64_t(p[2] * 257u) << 32 |
                                     uint64_t(p[3] * 257u) << 48;
                          },
                          [](uint64_t v, uint8_t* o) {
                              for (int k = 0; k < 4; ++k) o[k] = uint8_t((v >> (16 * k + 8)) & 0xFF);
                          }));
    return c;
}

// Parameterised fixture; each TEST_P below runs once for every case().
class LoadTable : public ::testing::TestWithParam<LoadCase> {};

// Checks the header fields first, then each subresource's size, pitch and bytes against the
// library's own layout.
void expectImage(const LoadCase& c, const img::Image& im) {
    EXPECT_EQ(im.kind, c.kind);
    EXPECT_EQ(im.dxgiFormat, c.format);
    EXPECT_EQ(im.width, c.width);
    EXPECT_EQ(im.height, c.height);
    EXPECT_EQ(im.mipLevels, c.mips);
    EXPECT_EQ(im.arraySize, c.slices);
    EXPECT_EQ(im.cubeMap, c.cube);
    ASSERT_EQ(im.subresources.size(), c.expected.size());
    for (std::size_t i = 0; i < im.subresources.size(); ++i) {
        const img::Subresource& s = im.subresources[i];
        // Subresources are slice-major, so the level is i modulo the mip count: with 4 mips, i 6
        // is slice 1, level 2.
        const uint32_t mip = uint32_t(i % c.mips);
        EXPECT_EQ(s.width, std::max(1u, c.width >> mip)) << "subresource " << i;
        EXPECT_EQ(s.height, std::max(1u, c.height >> mip)) << "subresource " << i;
        uint32_t pitch, rows;
        uint64_t bytes;
        // Pitch and byte count are checked against img::subresourceLayout for the expected format
        // and this level's size.
        ASSERT_TRUE(img::subresourceLayout(c.format, s.width, s.height, pitch, rows, bytes));
        EXPECT_EQ(s.rowPitch, pitch) << "subresource " << i;
        EXPECT_EQ(s.data.size(), bytes) << "subresource " << i;
        // Lossy JPEG cases compare within tolerance; all others must match byte for byte.
        if (c.tolerance == 0)
            EXPECT_EQ(s.data, c.expected[i]) << "subresource " << i;
        else
            EXPECT_LE(maxDifference(s.data, c.expected[i]), c.tolerance) << "subresource " << i;
    }
}

TEST_P(LoadTable, FromMemory) {
    const LoadCase& c = GetParam();
    // An empty file would make data() unusable as a real buffer, so the case is rejected first.
    ASSERT_FALSE(c.file.empty());
    img::Image im;
    std::string error;
    // false asks for no generated mips. error receives the reason if loading fails.
    ASSERT_TRUE(img::loadImageMemory(c.file.data(), c.file.size(), im, false, &error)) << error;
    expectImage(c, im);
    // Probing the same bytes must report the kind the load did.
    EXPECT_EQ(img::probeImageMemory(c.file.data(), c.file.size()), c.kind);
}

TEST_P(LoadTable, FromFile) {
    const LoadCase& c = GetParam();
    TempFolder tmp;
    // A neutral .img extension leaves the content as the only hint to the kind.
    const std::wstring path = tmp.wfile(c.name + ".img");
    ASSERT_TRUE(imagetools::writeFile(path, c.file));
    // Probing happens before loading, on the file just written.
    EXPECT_EQ(img::probeImageFile(path), c.kind);
    img::Image im;
    std::string error;
    ASSERT_TRUE(img::loadImageFile(path, im, false, &error)) << error;
    expectImage(c, im);
}

// With generated mips asked for: a single-level uncompressed image gets the full chain; an image
// that has mips, or a compressed one, is left as it is.
TEST_P(LoadTable, GeneratedMipsWhenAsked) {
    const LoadCase& c = GetParam();
    img::Image im;
    std::string error;
    ASSERT_TRUE(img::loadImageMemory(c.file.data(), c.file.size(), im, true, &error)) << error;
    // Only single-level, uncompressed images grow. The last level is then expected at 1x1, so 5x3
    // grows to 5x3, 2x1, 1x1.
    const bool grows = c.mips == 1 && !img::isBlockCompressed(c.format);
    EXPECT_EQ(im.mipLevels, grows ? img::fullMipCount(c.width, c.height) : c.mips);
    EXPECT_EQ(im.arraySize, c.slices);
    ASSERT_EQ(im.subresources.size(), std::size_t(im.mipLevels) * c.slices);
    for (uint32_t s = 0; s < c.slices; ++s) {
        // The loaded image strides by its own level count, while expected strides by c.mips, so
        // slice s starts at different indices in each.
        const img::Subresource& top = im.subresources[std::size_t(s) * im.mipLevels];
        // Lossy cases skip the top-level byte check.
        if (c.tolerance == 0) {
            EXPECT_EQ(top.data, c.expected[std::size_t(s) * c.mips]);
        }
        // Last level of slice s in the loaded image.
        const img::Subresource& last = im.subresources[std::size_t(s) * im.mipLevels + im.mipLevels - 1];
        if (grows) {
            EXPECT_EQ(last.width, 1u);
            EXPECT_EQ(last.height, 1u);
        }
    }
}

// Case names become test names, so each must be unique and made only of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Fixtures, LoadTable, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

// Hand-written run-length codes: end-of-row, delta and end-of-bitmap leave pixels at palette
// entry 0; runs past the right edge are cut; RLE4 runs take turns between their two indices.
TEST(LoadImage, BmpRunLengthCodesPlacePixels) {
    // Four palette colours; the rows strings below index into this list.
    const std::vector<std::array<uint8_t, 3>> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    // A negative heightField makes the BMP top-down, so the first decoded row is the top.
    struct Case {
        const char* name;
        int bits;
        int32_t heightField;
        Bytes codes;
        const char* rows;  // palette indices, top row first, 4 pixels a row
    };
    // In the first case, {4,1} writes four 1s in the bottom row and {0,0} ends the row. {2,2} and
    // {2,3} then write 2233, and {1,3} writes one 3. {0,1} ends the bitmap, leaving the top row at
    // 3000. In the delta case, {0,2,2,1} moves right 2 and up 1, and the second 3 of {2,3} falls
    // past the edge. In RLE4, {4,0x12} writes 1,2,1,2.
    const Case cases[] = {
        {"rle8 runs, bottom row first", 8, 3, {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 1, 3, 0, 1}, "3000" "2233" "1111"},
        {"rle8 top-down", 8, -3, {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 1, 3, 0, 1}, "1111" "2233" "3000"},
        {"rle8 delta skips right and up", 8, 3, {1, 1, 0, 2, 2, 1, 2, 3, 0, 1}, "0000" "0003" "1000"},
        {"rle8 absolute odd and even", 8, 2, {0, 3, 1, 2, 3, 0, 1, 1, 0, 0, 0, 4, 3, 3, 2, 2, 0, 1}, "3322" "1231"},
        {"rle8 run past the edge is cut", 8, 2, {9, 2, 0, 0, 1, 1, 0, 1}, "1000" "2222"},
        {"rle8 early end of bitmap", 8, 2, {2, 3, 0, 1}, "0000" "3300"},
        {"rle8 rows past the last are dropped", 8, 1, {4, 1, 0, 0, 4, 2, 0, 1}, "1111"},
        {"rle4 runs alternate", 4, 2, {4, 0x12, 0, 0, 3, 0x33, 0, 1}, "3330" "1212"},
        {"rle4 absolute odd", 4, 1, {0, 3, 0x12, 0x30, 1, 0x20, 0, 1}, "1232"},
        {"rle4 top-down delta down", 4, -2, {0, 2, 1, 1, 2, 0x11, 0, 1}, "0000" "0110"},
    };
    for (const Case& c : cases) {
        // Every case is 4 pixels wide and uses the same palette.
        const Bytes file = imagetools::bmpRleBytes(4, c.heightField, c.bits, palette, c.codes);
        img::Image im;
        std::string error;
        ASSERT_TRUE(img::loadImageMemory(file.data(), file.size(), im, false, &error)) << c.name << ": " << error;
        Bytes expected;
        for (const char* p = c.rows; *p; ++p) {
            // Each digit picks a palette entry, and the expected alpha is 255.
            const auto& e = palette[std::size_t(*p - '0')];
            expected.insert(expected.end(), {e[0], e[1], e[2], 255});
        }
        EXPECT_EQ(im.subresources[0].data, expected) << c.name;
    }
}

// The file is never created, so loading must fail with a reason containing "cannot open", and
// probing must give Other.
TEST(LoadImage, MissingFileFailsWithReason) {
    TempFolder tmp;
    img::Image im;
    std::string error;
    EXPECT_FALSE(img::loadImageFile(tmp.wfile("nothing.png"), im, true, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
    EXPECT_EQ(img::probeImageFile(tmp.wfile("nothing.png")), img::FileKind::Other);
}

TEST(LoadImage, FolderIsNoImage) {
    TempFolder tmp;
    img::Image im;
    std::string error;
    // The folder itself exists but is a directory, so both load and probe must reject it.
    EXPECT_FALSE(img::loadImageFile(wide(tmp.path()), im, false, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(img::probeImageFile(wide(tmp.path())), img::FileKind::Other);
}

TEST(LoadImage, BackslashPathsReachTheFile) {
    TempFolder tmp;
    const Bytes file = imagetools::bmpBytes(2, 2, imagetools::pattern(2, 2));
    ASSERT_TRUE(imagetools::writeFile(tmp.wfile("a.bmp"), file));
    std::wstring path = tmp.wfile("a.bmp");
    // Only the last separator becomes a backslash. The test expects load and probe to still reach
    // the file.
    path[path.rfind(L'/')] = L'\\';
    img::Image im;
    std::string error;
    EXPECT_TRUE(img::loadImageFile(path, im, false, &error)) << error;
    EXPECT_EQ(img::probeImageFile(path), img::FileKind::BMP);
}

// PNG bytes are saved under a .dds name, and both load and probe must report PNG.
TEST(LoadImage, KindIsByContentNotByName) {
    TempFolder tmp;
    const Bytes png = imagetools::pngBytes(2, 2, imagetools::pattern(2, 2));
    ASSERT_TRUE(imagetools::writeFile(tmp.wfile("picture.dds"), png));
    img::Image im;
    ASSERT_TRUE(img::loadImageFile(tmp.wfile("picture.dds"), im, false));
    EXPECT_EQ(im.kind, img::FileKind::PNG);
    EXPECT_EQ(img::probeImageFile(tmp.wfile("picture.dds")), img::FileKind::PNG);
}

TEST(LoadImage, OtherContentIsKindOther) {
    TempFolder tmp;
    // Bytes of a kind the loader does not handle.
    const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 32, 8, 1, 2, 3, 4};
    ASSERT_TRUE(imagetools::writeFile(tmp.wfile("x.tga"), tga));
    EXPECT_EQ(img::probeImageFile(tmp.wfile("x.tga")), img::FileKind::Other);
    img::Image im;
    std::string error;
    EXPECT_FALSE(img::loadImageFile(tmp.wfile("x.tga"), im, false, &error));
    EXPECT_FALSE(error.empty());
}

TEST(LoadImage, EmptyOrNullMemoryFails) {
    img::Image im;
    std::string error;
    // A null pointer with a non-zero size must fail and set error.
    EXPECT_FALSE(img::loadImageMemory(nullptr, 10, im, false, &error));
    EXPECT_FALSE(error.empty());
    const uint8_t byte = 0;
    // A valid pointer with size 0 must also fail.
    EXPECT_FALSE(img::loadImageMemory(&byte, 0, im, false, &error));
    EXPECT_EQ(img::probeImageMemory(nullptr, 4), img::FileKind::Other);
}

TEST(LoadImage, FailureLeavesTheImageUnchanged) {
    img::Image im;
    // bmpBytes runs twice and builds two equal buffers. Both temporaries live until the end of the
    // full expression, so data and size stay valid.
    ASSERT_TRUE(img::loadImageMemory(imagetools::bmpBytes(2, 2, imagetools::pattern(2, 2)).data(),
                                     imagetools::bmpBytes(2, 2, imagetools::pattern(2, 2)).size(), im, false));
    // Only the DDS magic and three bytes: loading must fail and leave the earlier BMP image in
    // place.
    const Bytes bad = {'D', 'D', 'S', ' ', 1, 2, 3};
    EXPECT_FALSE(img::loadImageMemory(bad.data(), bad.size(), im, false));
    EXPECT_EQ(im.kind, img::FileKind::BMP);
    EXPECT_EQ(im.width, 2u);
}

TEST(LoadImage, CubeFacesKeepTheirOrderAndColours) {
    const std::array<std::array<uint8_t, 4>, 6> colours = {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255},
                                                             {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 128}}};
    for (bool dx10 : {false, true}) {
        // Six one-colour faces with three levels, written once with the legacy header and once
        // with DX10.
        const Bytes file = imagetools::cubeDds(4, colours, 3, dx10);
        img::Image im;
        std::string error;
        // Generated mips are asked for, but the three stored levels must stay three.
        ASSERT_TRUE(img::loadImageMemory(file.data(), file.size(), im, true, &error)) << error;
        EXPECT_TRUE(im.cubeMap);
        EXPECT_EQ(im.arraySize, 6u);
        EXPECT_EQ(im.mipLevels, 3u);
        for (uint32_t face = 0; face < 6; ++face)
            for (uint32_t m = 0; m < 3; ++m) {
                // Face-major index: face 5, level 2 is subresource 17.
                const img::Subresource& s = im.subresources[face * 3 + m];
                ASSERT_EQ(s.width, 4u >> m);
                // Only the first pixel is compared. Face 5's alpha of 128 checks that alpha
                // survives on every level.
                EXPECT_EQ(Bytes(s.data.begin(), s.data.begin() + 4), Bytes(colours[face].begin(), colours[face].end()))
                    << "face " << face << " mip " << m;
            }
    }
}

TEST(LoadImage, DescribeNamesTheImage) {
    // Empty colours: only the header matters for describe.
    const Bytes file = imagetools::cubeDds(4, {}, 3, true);
    img::Image im;
    ASSERT_TRUE(img::loadImageMemory(file.data(), file.size(), im, false));
    // The expected text puts together the kind, size, format name with its number, mips, slices
    // and the cube mark.
    EXPECT_EQ(img::describe(im), "DDS 4x4 R8G8B8A8_UNORM(28) mips 3 slices 6 cube");
}

}  // namespace

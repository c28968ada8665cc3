/*
 * Produces image files as byte vectors for tests. pattern and solid make RGBA pixel data, and BMP,
 * DDS, PNG and JPEG encoders turn it, or hand-built parts, into complete files. BMP and DDS
 * headers are assembled field by field with the little-endian put16/put32 helpers, so options can
 * produce layouts a reader must cope with: RLE, top-down rows, V4 masks, cube maps and legacy
 * pixel formats. PNG and JPEG go through libpng and libjpeg with in-memory outputs and
 * setjmp/longjmp error recovery, returning an empty vector on failure. writeFile stores any result
 * on disk.
 */
#include "tools/image/image_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

// jpeglib.h needs FILE and size_t first.
#include <jpeglib.h>
#include <png.h>

#include "platform/os/files.h"

namespace imagetools {
namespace {

// Little-endian: low byte first.
void put16(Bytes& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
void put32(Bytes& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

// Pixel-format flag bits of the DDS header, combined by the legacy formats below.
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40,
                   DDPF_PALETTEINDEXED8 = 0x20, DDPF_LUMINANCE = 0x20000;

// Packs four characters little-endian, so put32(code4('D','D','S',' ')) emits those characters in
// that order.
constexpr uint32_t code4(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

}  // namespace

// Each channel is a cheap mix of x, y and seed that wraps mod 256, so neighbouring pixels and
// different seeds differ. Alpha that is not opaque lies in 56..255, because the modulo gives
// 0..199. At x=1, y=0, seed 0 the pixel is 42, 20, 120, 232.
Bytes pattern(uint32_t width, uint32_t height, uint32_t seed, bool opaque) {
    Bytes out(std::size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = &out[(std::size_t(y) * width + x) * 4];
            p[0] = uint8_t(x * 37 + y * 11 + seed * 71 + 5);
            p[1] = uint8_t(y * 53 + x * 3 + seed * 29 + 17);
            p[2] = uint8_t((x ^ y) * 19 + seed * 13 + 101);
            p[3] = opaque ? 255 : uint8_t(255 - ((x + 2 * y + seed) * 23) % 200);
        }
    return out;
}

// Every pixel gets the same four bytes; a zero width or height gives an empty vector.
Bytes solid(uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba) {
    Bytes out(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < out.size(); i += 4) std::memcpy(&out[i], rgba.data(), 4);
    return out;
}

// ---------------------------------------------------------------- BMP

namespace {

// The file around pixel bytes already in the file's order and layout.
Bytes bmpFile(uint32_t width, int32_t heightField, int bits, uint32_t compression, bool v4,
              const std::vector<uint32_t>& palette, const Bytes& pixels) {
    // The pixel offset is the 14-byte file header, plus the 40-byte info header or 108-byte V4
    // header, plus 4 bytes per palette entry: 8-bit with 3 colours gives 14+40+12 = 66.
    const uint32_t infoSize = v4 ? 108 : 40;
    const uint32_t offset = 14 + infoSize + uint32_t(palette.size()) * 4;
    Bytes out;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + uint32_t(pixels.size()));
    put32(out, 0);
    put32(out, offset);
    put32(out, infoSize);
    put32(out, width);
    // The cast keeps a negative height's two's-complement bits, which marks rows stored top-down.
    put32(out, uint32_t(heightField));
    put16(out, 1);
    put16(out, uint32_t(bits));
    put32(out, compression);
    put32(out, uint32_t(pixels.size()));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, uint32_t(palette.size()));
    put32(out, 0);
    // V4 adds the four channel masks, the colour space tag, then nine endpoint words and three
    // gamma words, all zero.
    if (v4) {
        put32(out, 0x00FF0000);  // red
        put32(out, 0x0000FF00);
        put32(out, 0x000000FF);
        put32(out, 0xFF000000);  // alpha
        put32(out, 0x73524742);  // LCS_sRGB
        for (int i = 0; i < 9 + 3; ++i) put32(out, 0);  // endpoints, gamma
    }
    // Colours are held as 0x00RRGGBB, so put32 lays them out B, G, R, 0.
    for (uint32_t c : palette) put32(out, c);  // B, G, R, 0 in memory
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// One row of palette indices as run-length codes: runs of equal indices, absolute runs for
// stretches without repeats, then the end-of-row code.
void rleRow(const std::vector<uint8_t>& row, int bits, Bytes& out) {
    // Trace for an 8-bit row 5,5,5,1,2,3,7,7: run (3,5). At 1 there is no run, so the literal
    // grows over 1,2,3 and stops before the pair 7,7, giving 0,3,1,2,3 and one pad byte. Then run
    // (2,7) and the end-of-row 0,0.
    std::size_t x = 0;
    while (x < row.size()) {
        std::size_t run = 1;
        while (x + run < row.size() && run < 255 && row[x + run] == row[x]) ++run;
        if (run >= 2) {
            out.push_back(uint8_t(run));
            // In 4-bit mode the run byte carries the index in both nibbles, so every pixel of the
            // run gets it.
            out.push_back(bits == 8 ? row[x] : uint8_t(row[x] << 4 | row[x]));
            x += run;
            continue;
        }
        std::size_t literal = 1;  // up to the next pair of equal indices
        // Stops before a position that begins a pair of equal indices, leaving that pair to the
        // run branch; 255 is the limit of the count byte.
        while (x + literal < row.size() && literal < 255 &&
               !(x + literal + 1 < row.size() && row[x + literal] == row[x + literal + 1]))
            ++literal;
        // After a 0 escape, counts 1 and 2 are the end-of-bitmap and delta codes, so stretches of
        // one or two indices are written as runs of length 1.
        if (literal < 3) {  // absolute runs need at least 3 indices
            for (std::size_t i = 0; i < literal; ++i) {
                out.push_back(1);
                out.push_back(bits == 8 ? row[x + i] : uint8_t(row[x + i] << 4));
            }
        } else {
            out.push_back(0);
            out.push_back(uint8_t(literal));
            const std::size_t start = out.size();
            for (std::size_t i = 0; i < literal; ++i) {
                if (bits == 8) out.push_back(row[x + i]);
                else if (i % 2 == 0) out.push_back(uint8_t(row[x + i] << 4));
                else out.back() |= row[x + i];
            }
            // Absolute data is padded to an even byte count; in 4-bit mode three indices fill two
            // bytes and need no pad.
            if ((out.size() - start) % 2) out.push_back(0);
        }
        x += literal;
    }
    out.push_back(0);
    out.push_back(0);
}

}  // namespace

Bytes bmpBytes(uint32_t width, uint32_t height, const Bytes& rgba, const BmpOptions& o) {
    // Empty result for too little pixel data, a bit depth other than 4, 8, 24 or 32, or RLE above
    // 8 bits.
    if (rgba.size() < std::size_t(width) * height * 4) return {};
    if (o.bits != 4 && o.bits != 8 && o.bits != 24 && o.bits != 32) return {};
    if (o.rle && o.bits > 8) return {};
    std::vector<uint32_t> palette;
    std::map<uint32_t, uint8_t> index;
    // The palette holds distinct RGB values, alpha ignored, in first-seen order; one colour beyond
    // 2^bits (16 or 256) gives an empty result.
    if (o.bits <= 8) {
        for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
            const uint32_t c = uint32_t(rgba[4 * i]) << 16 | uint32_t(rgba[4 * i + 1]) << 8 | rgba[4 * i + 2];
            if (index.count(c)) continue;
            if (palette.size() == (1u << o.bits)) return {};
            index[c] = uint8_t(palette.size());
            palette.push_back(c);
        }
    }
    // Only 32-bit with alphaMask gets the V4 header and bitfield compression.
    const bool v4 = o.bits == 32 && o.alphaMask;
    // Rows are padded to a multiple of 4 bytes: width 5 at 24 bits gives (120+31)/32*4 = 16.
    const uint32_t stride = ((width * uint32_t(o.bits) + 31) / 32) * 4;
    Bytes pixels;
    for (uint32_t row = 0; row < height; ++row) {
        // Bottom-up by default: the first row in the file is the picture's last.
        const uint32_t y = o.topDown ? row : height - 1 - row;
        const uint8_t* src = &rgba[std::size_t(y) * width * 4];
        std::vector<uint8_t> indices;
        const std::size_t start = pixels.size();
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = src + 4 * x;
            if (o.bits <= 8) {
                indices.push_back(index[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]]);
            } else {
                // Stored as B, G, R, plus A at 32 bits.
                pixels.push_back(p[2]);
                pixels.push_back(p[1]);
                pixels.push_back(p[0]);
                if (o.bits == 32) pixels.push_back(p[3]);
            }
        }
        // RLE rows have variable length and take no stride padding.
        if (o.rle) {
            rleRow(indices, o.bits, pixels);
            continue;
        }
        // At 4 bits two indices share a byte, the first in the high nibble; an odd last index
        // leaves the low nibble 0.
        for (std::size_t x = 0; x < indices.size(); ++x) {
            if (o.bits == 8) pixels.push_back(indices[x]);
            else if (x % 2 == 0) pixels.push_back(uint8_t(indices[x] << 4));
            else pixels.back() |= indices[x];
        }
        while (pixels.size() - start < stride) pixels.push_back(0);
    }
    if (o.rle) {
        pixels.push_back(0);  // end of bitmap
        pixels.push_back(1);
    }
    // 1 and 2 select RLE8 and RLE4, 3 bitfields, 0 uncompressed.
    const uint32_t compression = o.rle ? (o.bits == 8 ? 1 : 2) : v4 ? 3 : 0;
    const int32_t heightField = o.topDown ? -int32_t(height) : int32_t(height);
    return bmpFile(width, heightField, o.bits, compression, v4, palette, pixels);
}

// Wraps codes verbatim, so tests can write run-length streams by hand; palette triples are R, G,
// B.
Bytes bmpRleBytes(uint32_t width, int32_t heightField, int bits, const std::vector<std::array<uint8_t, 3>>& palette,
                  const Bytes& codes) {
    std::vector<uint32_t> entries;
    for (const auto& c : palette) entries.push_back(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
    return bmpFile(width, heightField, bits, bits == 8 ? 1 : 2, false, entries, codes);
}

// ---------------------------------------------------------------- DDS

namespace legacy {
// The masks say where each channel sits in a pixel word; here red is the lowest byte, matching the
// RGBA byte order of pattern and solid.
LegacyPixelFormat a8b8g8r8() { return {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000u}; }
LegacyPixelFormat a8r8g8b8() { return {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u}; }
LegacyPixelFormat x8r8g8b8() { return {DDPF_RGB, 0, 32, 0xFF0000, 0xFF00, 0xFF, 0}; }
LegacyPixelFormat r8g8b8() { return {DDPF_RGB, 0, 24, 0xFF0000, 0xFF00, 0xFF, 0}; }
LegacyPixelFormat a8l8() { return {DDPF_LUMINANCE | DDPF_ALPHAPIXELS, 0, 16, 0xFF, 0, 0, 0xFF00}; }
LegacyPixelFormat l8() { return {DDPF_LUMINANCE, 0, 8, 0xFF, 0, 0, 0}; }
LegacyPixelFormat a8() { return {DDPF_ALPHA, 0, 8, 0, 0, 0, 0xFF}; }
LegacyPixelFormat p8() { return {DDPF_PALETTEINDEXED8, 0, 8, 0, 0, 0, 0}; }
LegacyPixelFormat a4r4g4b4() { return {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000}; }
LegacyPixelFormat r5g6b5() { return {DDPF_RGB, 0, 16, 0xF800, 0x07E0, 0x001F, 0}; }
LegacyPixelFormat a1r5g5b5() { return {DDPF_RGB | DDPF_ALPHAPIXELS, 0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000}; }
// A FourCC format carries no bit count or masks.
LegacyPixelFormat fourCC(char a, char b, char c, char d) { return {DDPF_FOURCC, code4(a, b, c, d), 0, 0, 0, 0, 0}; }
// Puts a numeric code in the FourCC field in place of four characters.
LegacyPixelFormat d3dFormat(uint32_t code) { return {DDPF_FOURCC, code, 0, 0, 0, 0, 0}; }
}  // namespace legacy

// Bytes per pixel, or per 4x4 block when blockCompressed comes back true; formats outside the
// listed ranges give 0 and not block compressed.
uint32_t dxgiUnitBytes(uint32_t f, bool* blockCompressed) {
    bool bc = false;
    uint32_t n = 0;
    if (f == 2) n = 16;
    else if (f == 10 || f == 11) n = 8;
    else if ((f >= 27 && f <= 32) || f == 24 || f == 41 || (f >= 87 && f <= 93)) n = 4;
    else if ((f >= 48 && f <= 52) || f == 54 || f == 85 || f == 86 || f == 115) n = 2;
    else if (f >= 60 && f <= 65) n = 1;
    else if ((f >= 70 && f <= 72) || (f >= 79 && f <= 81)) n = 8, bc = true;
    else if ((f >= 73 && f <= 78) || (f >= 82 && f <= 84) || (f >= 94 && f <= 99)) n = 16, bc = true;
    if (blockCompressed) *blockCompressed = bc;
    return n;
}

// Block formats round each side up to whole blocks: an 8-byte block format at 5x3 is 2x1 blocks,
// 16 bytes, and a 4-byte pixel format at 5x3 is 60. Unknown formats give 0.
std::size_t dxgiLevelBytes(uint32_t f, uint32_t width, uint32_t height) {
    bool bc = false;
    const uint32_t unit = dxgiUnitBytes(f, &bc);
    if (bc) return std::size_t((width + 3) / 4) * ((height + 3) / 4) * unit;
    return std::size_t(width) * height * unit;
}

Bytes ddsBytes(const DdsSpec& s) {
    Bytes out;
    put32(out, code4('D', 'D', 'S', ' '));
    put32(out, 124);
    // The mip count flag is added only when there is more than one level.
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x1000;  // caps, height, width, pixel format
    if (s.mipLevels > 1) flags |= 0x20000;
    put32(out, flags);
    put32(out, s.height);
    put32(out, s.width);
    put32(out, 0);  // pitch or linear size: readers compute it
    put32(out, 0);  // depth
    put32(out, s.mipLevels);
    // Eleven reserved words bring the header up to the pixel format.
    for (int i = 0; i < 11; ++i) put32(out, 0);
    // Without a legacy format, the FourCC DX10 announces the extended header written below.
    const LegacyPixelFormat pf = s.legacy ? *s.legacy : legacy::fourCC('D', 'X', '1', '0');
    put32(out, 32);
    put32(out, pf.flags);
    put32(out, pf.fourCC);
    put32(out, pf.bitCount);
    put32(out, pf.rMask);
    put32(out, pf.gMask);
    put32(out, pf.bMask);
    put32(out, pf.aMask);
    // Caps: texture, plus complex for mips or arrays, plus mipmap when there are mips.
    uint32_t caps = 0x1000;
    if (s.mipLevels > 1 || s.arraySize > 1) caps |= 0x8;
    if (s.mipLevels > 1) caps |= 0x400000;
    put32(out, caps);
    // The cube flag together with all six face bits.
    put32(out, s.cube ? 0x200 | 0xFC00 : 0);
    put32(out, 0);
    put32(out, 0);
    put32(out, 0);
    if (!s.legacy) {
        put32(out, s.dxgiFormat);
        put32(out, s.resourceDimension);
        put32(out, s.cube ? 0x4 : 0);
        // The extended header counts cubes, not faces, so six faces store 1; arraySizeField
        // overrides this to write any value.
        put32(out, s.arraySizeField ? *s.arraySizeField : s.cube ? s.arraySize / 6 : s.arraySize);
        put32(out, 0);
    }
    // The palette bytes and subresources are copied as given, with no check against the sizes the
    // header implies.
    out.insert(out.end(), s.palette.begin(), s.palette.end());
    for (const Bytes& b : s.subresources) out.insert(out.end(), b.begin(), b.end());
    return out;
}

Bytes ddsRgba8(uint32_t width, uint32_t height, const std::vector<Bytes>& levels, bool dx10Header) {
    DdsSpec s;
    s.width = width;
    s.height = height;
    s.mipLevels = uint32_t(levels.size());
    // Format 28 is paired with the legacy a8b8g8r8 layout; dx10Header chooses which header
    // describes the same pixels.
    s.dxgiFormat = 28;
    if (!dx10Header) s.legacy = legacy::a8b8g8r8();
    s.subresources = levels;
    return ddsBytes(s);
}

Bytes cubeDds(uint32_t size, const std::array<std::array<uint8_t, 4>, 6>& faceColours, uint32_t mips,
              bool dx10Header) {
    DdsSpec s;
    s.width = s.height = size;
    s.mipLevels = mips;
    s.arraySize = 6;
    s.cube = true;
    s.dxgiFormat = 28;
    if (!dx10Header) s.legacy = legacy::a8b8g8r8();
    // Subresources are face-major: every mip of face 0, then face 1, and so on. Each mip side
    // halves down to 1, so size 4 with 3 mips gives 4, 2, 1.
    for (int face = 0; face < 6; ++face)
        for (uint32_t m = 0; m < mips; ++m) {
            const uint32_t n = std::max(1u, size >> m);
            s.subresources.push_back(solid(n, n, faceColours[face]));
        }
    return ddsBytes(s);
}

// Each 8-byte block is colour 0, colour 1 and 32 bits of 2-bit indices; all indices 0 select
// colour 0 for all 16 texels.
Bytes bc1Solid(uint16_t color565, std::size_t count) {
    Bytes out;
    for (std::size_t i = 0; i < count; ++i) {
        put16(out, color565);  // colour 0
        put16(out, 0);         // colour 1 (below colour 0: four-colour mode)
        put32(out, 0);         // every texel index 0
    }
    return out;
}

// ---------------------------------------------------------------- PNG

namespace {
// Carries the output vector for pngWrite and the text of the last libpng error.
struct PngSink {
    Bytes* out;
    char message[200];
};
// libpng's error handler must not return: this one records the text and jumps back to the setjmp
// in writePng.
void pngError(png_structp png, png_const_charp msg) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", msg);
    png_longjmp(png, 1);
}
void pngWarn(png_structp, png_const_charp) {}
// Appends each piece of encoded output libpng produces; flushing has nothing to do in memory.
void pngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + n);
}
void pngFlush(png_structp) {}
}  // namespace

namespace {

// A PNG through libpng: chunks adds what goes before the image data, rows writes the rows.
Bytes writePng(uint32_t width, uint32_t height, int depth, int type, bool interlace,
               const std::function<void(png_structp, png_infop)>& chunks,
               const std::function<void(png_structp)>& rows) {
    Bytes out;
    PngSink sink{&out, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, pngError, pngWarn);
    if (!png) return {};
    png_infop info = png_create_info_struct(png);
    // setjmp comes after both structs exist so the cleanup can destroy them; an error anywhere
    // later lands here and yields an empty vector.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return {};
    }
    png_set_write_fn(png, &sink, pngWrite, pngFlush);
    png_set_IHDR(png, info, width, height, depth, type, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Called after IHDR and before png_write_info, so PLTE and tRNS are written ahead of the image
    // data.
    chunks(png, info);
    png_write_info(png, info);
    rows(png);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

Bytes pngBytes(uint32_t width, uint32_t height, const Bytes& rgba, const PngOptions& o) {
    if (rgba.size() < std::size_t(width) * height * 4) return {};
    const int type = o.colorType, depth = o.bitDepth;
    // Samples per pixel for the PNG colour types: grey 1, RGB 3, palette 1, grey with alpha 2,
    // RGBA 4.
    const int channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : 4;
    // Pack every row in the file's layout first.
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha;
    std::map<uint32_t, int> index;
    // Entries are keyed by all four RGBA bytes, so one colour with two alphas takes two entries;
    // more than 2^depth entries gives an empty result.
    if (type == 3) {
        for (std::size_t i = 0; i < std::size_t(width) * height; ++i) {
            uint32_t c;
            std::memcpy(&c, &rgba[4 * i], 4);
            if (index.count(c)) continue;
            if (palette.size() == (1u << depth)) return {};
            index[c] = int(palette.size());
            palette.push_back({rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]});
            paletteAlpha.push_back(rgba[4 * i + 3]);
        }
    }
    // Rows start zeroed so sub-byte samples can be ORed in; grey at depth 2 and width 5 needs
    // (10+7)/8 = 2 bytes.
    const std::size_t rowBytes = (std::size_t(width) * channels * depth + 7) / 8;
    std::vector<Bytes> rows(height, Bytes(rowBytes, 0));
    for (uint32_t y = 0; y < height; ++y) {
        Bytes& row = rows[y];
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
            uint8_t samples[4];
            int n = 0;
            // Grey samples take the red channel.
            if (type == 0) samples[n++] = p[0];
            if (type == 2 || type == 6) samples[n++] = p[0], samples[n++] = p[1], samples[n++] = p[2];
            if (type == 4) samples[n++] = p[0], samples[n++] = p[3];
            if (type == 6) samples[n++] = p[3];
            if (type == 3) {
                uint32_t c;
                std::memcpy(&c, p, 4);
                samples[n++] = uint8_t(index[c]);
            }
            for (int k = 0; k < n; ++k) {
                const std::size_t sample = std::size_t(x) * channels + k;
                if (depth == 16) {
                    // 16-bit samples repeat the byte, which maps 0..255 onto 0..65535.
                    row[2 * sample] = samples[k];
                    row[2 * sample + 1] = samples[k];
                } else if (depth == 8) {
                    row[sample] = samples[k];
                } else {
                    // Non-palette samples keep their top depth bits, and palette indices are
                    // stored as they are. Packing starts at the most significant bits: at depth 2,
                    // sample 1 starts at bit 2 and is shifted left by 4.
                    const uint32_t v = type == 3 ? samples[k] : uint32_t(samples[k]) >> (8 - depth);
                    const std::size_t bit = sample * depth;
                    row[bit / 8] |= uint8_t(v << (8 - depth - bit % 8));
                }
            }
        }
    }
    std::vector<png_bytep> pointers(height);
    for (uint32_t y = 0; y < height; ++y) pointers[y] = rows[y].data();
    return writePng(width, height, depth, type, o.interlace, [&](png_structp png, png_infop info) {
        if (type == 3) {
            png_set_PLTE(png, info, palette.data(), int(palette.size()));
            bool anyAlpha = false;
            // tRNS is written only when some palette alpha is below 255.
            for (png_byte a : paletteAlpha) anyAlpha |= a != 255;
            if (anyAlpha) png_set_tRNS(png, info, paletteAlpha.data(), int(paletteAlpha.size()), nullptr);
        }
        // The first pixel's colour becomes the transparent key, scaled like the samples: grey
        // reduced to its top bits at low depths, and every channel times 257 at 16 bits.
        if (o.transparentKey && (type == 0 || type == 2)) {
            png_color_16 key{};
            const int shift = depth < 8 ? 8 - depth : 0;
            const int mul = depth == 16 ? 257 : 1;
            key.gray = png_uint_16((rgba[0] >> shift) * mul);
            key.red = png_uint_16(rgba[0] * mul);
            key.green = png_uint_16(rgba[1] * mul);
            key.blue = png_uint_16(rgba[2] * mul);
            png_set_tRNS(png, info, nullptr, 0, &key);
        }
    }, [&](png_structp png) { png_write_image(png, pointers.data()); });
}

Bytes pngBlack(uint32_t width, uint32_t height, int colorType, int bitDepth) {
    // Only grey and palette types are accepted, where sample 0 is black; the palette holds a
    // single black entry.
    if (colorType != PNG_COLOR_TYPE_GRAY && colorType != PNG_COLOR_TYPE_PALETTE) return {};
    // One all-zero row, one sample per pixel at bitDepth, written height times.
    const Bytes row((std::size_t(width) * bitDepth + 7) / 8, 0);
    png_color black{0, 0, 0};
    return writePng(width, height, bitDepth, colorType, false,
                    [&](png_structp png, png_infop info) {
                        if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, &black, 1);
                    },
                    [&](png_structp png) {
                        for (uint32_t y = 0; y < height; ++y) png_write_row(png, row.data());
                    });
}

// ---------------------------------------------------------------- JPEG

namespace {
// pub is the first member so the error-manager pointer libjpeg hands back can be cast to
// JpegError.
struct JpegError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};
// Replaces libjpeg's default exit on error with a jump back into jpegBytes.
[[noreturn]] void jpegExit(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
void jpegQuiet(j_common_ptr) {}
}  // namespace

Bytes jpegBytes(uint32_t width, uint32_t height, const Bytes& rgba, int quality, bool grey, bool progressive) {
    if (rgba.size() < std::size_t(width) * height * 4) return {};
    Bytes greyRows;
    // Greyscale input is the red channel, one byte per pixel.
    if (grey) {
        greyRows.resize(std::size_t(width) * height);
        for (std::size_t i = 0; i < greyRows.size(); ++i) greyRows[i] = rgba[4 * i];
    }
    jpeg_compress_struct c;
    JpegError err;
    struct Out {
        unsigned char* data = nullptr;
        unsigned long size = 0;
    } buffer;
    // Reached through a volatile pointer so its value stays reliable after longjmp returns to the
    // setjmp.
    Out* volatile buf = &buffer;
    c.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpegExit;
    err.pub.output_message = jpegQuiet;
    // On error, destroys the compressor and frees whatever buffer jpeg_mem_dest allocated so far.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&c);
        std::free(buf->data);
        return {};
    }
    jpeg_create_compress(&c);
    // libjpeg allocates and grows the output buffer itself, updating data and size.
    jpeg_mem_dest(&c, &buf->data, &buf->size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = grey ? 1 : 4;
    // Colour input is handed over as 4-byte RGBA pixels, straight from rgba.
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_RGBA;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // next_scanline advances by one for each row written.
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = grey ? &greyRows[std::size_t(c.next_scanline) * width]
                            : const_cast<JSAMPROW>(&rgba[std::size_t(c.next_scanline) * width * 4]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // The bytes are copied out, then the library's buffer is released with free.
    Bytes out(buf->data, buf->data + buf->size);
    std::free(buf->data);
    return out;
}

bool writeFile(const std::wstring& path, const Bytes& bytes) {
    std::FILE* f = os::openFile(path, "wb");
    if (!f) return false;
    // An empty vector still creates an empty file; fclose runs whether or not the write succeeded.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace imagetools

#pragma once
// Writers of small image files with exactly the layout asked for: BMP (8-bit palette, 24-bit,
// 32-bit, bottom-up or top-down), DDS (legacy header or DX10 extension, any format given as raw
// bytes, mips, arrays, cube maps), PNG (every colour type and bit depth) and JPEG (colour or grey,
// baseline or progressive). Pixels come in as RGBA8, top row first, 4 bytes per pixel.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace imagetools {

using Bytes = std::vector<uint8_t>;

// A deterministic RGBA8 pattern (width x height x 4 bytes), different for each pixel and seed;
// alpha varies too unless opaque is set.
Bytes pattern(uint32_t width, uint32_t height, uint32_t seed = 0, bool opaque = false);
// width x height pixels of one colour.
Bytes solid(uint32_t width, uint32_t height, std::array<uint8_t, 4> rgba);

// ---- BMP ----
struct BmpOptions {
    int bits = 24;          // 4 or 8 (palette of the image's distinct colours, at most 16 or 256),
                            // 24 or 32
    bool topDown = false;   // negative height: rows stored top first
    bool alphaMask = false; // 32-bit only: a BITMAPV4HEADER with bit fields and an alpha mask;
                            // otherwise 32-bit is BI_RGB with the alpha byte stored but unused
    bool rle = false;       // 4 or 8 bits: run-length encoded (BI_RLE4, BI_RLE8) with runs,
                            // absolute runs, end-of-row and end-of-bitmap codes
};
// Empty when the options cannot describe the pixels (a palette with too many colours).
Bytes bmpBytes(uint32_t width, uint32_t height, const Bytes& rgba, const BmpOptions& options = {});
// A BI_RLE8 (bits 8) or BI_RLE4 (bits 4) bitmap of the given palette (RGB) and run-length codes,
// written as given; heightField negative for top-down.
Bytes bmpRleBytes(uint32_t width, int32_t heightField, int bits, const std::vector<std::array<uint8_t, 3>>& palette,
                  const Bytes& codes);

// ---- DDS ----
// The legacy DDS_PIXELFORMAT, for files without the DX10 extension.
struct LegacyPixelFormat {
    uint32_t flags = 0, fourCC = 0, bitCount = 0, rMask = 0, gMask = 0, bMask = 0, aMask = 0;
};
namespace legacy {
LegacyPixelFormat a8b8g8r8();  // 32-bit, R in the low byte (DXGI 28)
LegacyPixelFormat a8r8g8b8();  // 32-bit, B in the low byte (DXGI 87)
LegacyPixelFormat x8r8g8b8();  // 32-bit BGRX (DXGI 88)
LegacyPixelFormat r8g8b8();    // 24-bit, B first in memory
LegacyPixelFormat a8l8();      // 16-bit luminance and alpha
LegacyPixelFormat l8();        // 8-bit luminance
LegacyPixelFormat a8();        // 8-bit alpha only
LegacyPixelFormat p8();        // 8-bit palette indices (the palette goes in DdsSpec::palette)
LegacyPixelFormat a4r4g4b4();
LegacyPixelFormat r5g6b5();
LegacyPixelFormat a1r5g5b5();
LegacyPixelFormat fourCC(char a, char b, char c, char d);  // "DXT1", "DXT3", "DXT5", "ATI2", ...
LegacyPixelFormat d3dFormat(uint32_t code);  // numeric four-character codes: 113 RGBA16F, 116 RGBA32F, ...
}  // namespace legacy

struct DdsSpec {
    uint32_t width = 1, height = 1;
    uint32_t mipLevels = 1;  // written into the header as given (0 is allowed: "no count")
    uint32_t arraySize = 1;  // slices in the file; a cube map has 6 per cube
    bool cube = false;
    uint32_t dxgiFormat = 28;                 // with the DX10 extension
    std::optional<LegacyPixelFormat> legacy;  // set: legacy header only, no DX10 extension
    uint32_t resourceDimension = 3;           // DX10 extension: 3 a 2-D texture, 0 unknown, ...
    std::optional<uint32_t> arraySizeField;   // DX10 extension: written instead of the slice count
    Bytes palette;                            // legacy 8-bit palette images: 256 RGBA entries
    // Slice-major (slice * mipLevels + mip), each tightly packed in the file's layout. Written
    // one after the other exactly as given, so a test can also write too few bytes.
    std::vector<Bytes> subresources;
};
Bytes ddsBytes(const DdsSpec& description);

// Bytes per pixel (or per 4 x 4 block, blockCompressed set) of a DXGI format the fixtures know;
// 0 for others.
uint32_t dxgiUnitBytes(uint32_t dxgiFormat, bool* blockCompressed = nullptr);
// Tightly packed byte count of one level of a DXGI format.
std::size_t dxgiLevelBytes(uint32_t dxgiFormat, uint32_t width, uint32_t height);

// An RGBA8 DDS (DXGI 28) of the given levels (each RGBA8, tightly packed, largest first).
Bytes ddsRgba8(uint32_t width, uint32_t height, const std::vector<Bytes>& levels, bool dx10Header);
// A cube map of one colour per face (+X, -X, +Y, -Y, +Z, -Z), RGBA8 with mips levels each.
Bytes cubeDds(uint32_t size, const std::array<std::array<uint8_t, 4>, 6>& faceColours, uint32_t mips,
              bool dx10Header);
// count BC1 blocks of one opaque 5:6:5 colour (every texel index 0).
Bytes bc1Solid(uint16_t color565, std::size_t count);

// ---- PNG and JPEG, through the libraries ----
struct PngOptions {
    int colorType = 6;   // 0 grey (from R), 2 RGB, 3 palette, 4 grey + alpha (R, A), 6 RGBA
    int bitDepth = 8;    // 1, 2, 4 (grey, palette), 8, 16 (8-bit value v written as v * 257)
    bool interlace = false;
    bool transparentKey = false;  // grey or RGB: a tRNS key, the colour of the first pixel
};
// Palette images take their palette from the distinct colours (with tRNS for alpha below 255);
// grey below 8 bits keeps the top bits of R. Empty on failure.
Bytes pngBytes(uint32_t width, uint32_t height, const Bytes& rgba, const PngOptions& options = {});
// A grey (colour type 0) or palette (3) PNG of bitDepth 1, 2, 4 or 8, every pixel black, written
// row by row (no pixel buffer of its size): the smallest files of their size.
Bytes pngBlack(uint32_t width, uint32_t height, int colorType = 0, int bitDepth = 1);
// Colour (alpha ignored) or grey (from R) JPEG. Empty on failure.
Bytes jpegBytes(uint32_t width, uint32_t height, const Bytes& rgba, int quality = 95, bool grey = false,
                bool progressive = false);

// Writes bytes to a file (wide path as the system writes it); false when it cannot.
bool writeFile(const std::wstring& path, const Bytes& bytes);

}  // namespace imagetools

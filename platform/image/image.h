#pragma once
// Image files in memory: decoded pixel data in a DXGI-numbered format, with its mip chain and
// array slices (6 for a cube map). Pure CPU work; the gpu layer uploads and reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace img {

// Image file kinds, numbered as the loaders report them.
enum class FileKind : int32_t { DDS = 0, PNG = 1, JPG = 2, BMP = 3, Other = 4 };
// Formats a texture can be saved in.
enum class SaveFormat : int32_t { JPEG = 0, PNG = 1, BMP = 2, DDS = 3 };

struct Subresource {
    uint32_t width = 0, height = 0;
    uint32_t rowPitch = 0;   // bytes per row (per row of 4x4 blocks for block-compressed formats)
    std::vector<uint8_t> data;
};

struct Image {
    uint32_t dxgiFormat = 0;   // DXGI format number: 28 RGBA8, 87 BGRA8, 71 BC1, 10 RGBA16F, ...
    uint32_t width = 0, height = 0;
    uint32_t mipLevels = 0;
    uint32_t arraySize = 1;
    bool cubeMap = false;
    // arraySize * mipLevels entries, slice-major: subresources[slice * mipLevels + mip].
    std::vector<Subresource> subresources;
    FileKind kind = FileKind::Other;
};

// Decodes PNG, JPEG, BMP or DDS (recognised by content, not by name). Images without mips get a
// full generated chain when generateMips is set. False on a missing or malformed file, with a
// reason in error. A damaged file that still gives an image (a palette DDS cut inside a level
// keeps its whole levels) loads, with what was lost in warning (the path first, from a file).
bool loadImageFile(const std::wstring& path, Image& out, bool generateMips, std::string* error = nullptr,
                   std::string* warning = nullptr);
bool loadImageMemory(const void* bytes, std::size_t size, Image& out, bool generateMips,
                     std::string* error = nullptr, std::string* warning = nullptr);
// The file kind by content (DDS, PNG, JPG, BMP or Other), without decoding.
FileKind probeImageFile(const std::wstring& path);

// Writes the top mip of slice 0 (every subresource for DDS). RGBA8/BGRA8 sources for JPEG, PNG
// and BMP; float formats are converted (clamped) first.
bool saveImageFile(const std::wstring& path, SaveFormat format, const Image& image,
                   std::string* error = nullptr);

// ---- Additions beyond the first contract (helpers for the gpu layer, tools and tests) ----
//
// Layout of what the loaders return: rows are tightly packed (rowPitch = width x bytes per pixel,
// or blocks across x block bytes), subresource data holds exactly rowPitch x rows bytes. Savers
// accept any rowPitch at least that large (a read-back may pad its rows).
//
// What the loaders return, by source:
//   PNG, JPEG, BMP: 28 (R8G8B8A8_UNORM), every pixel layout expanded (palette, grey, grey+alpha,
//     16-bit scaled to 8 bits, 24-bit without alpha gets alpha 255; BMP also run-length encoded
//     8 and 4-bit, where pixels the codes skip take palette entry 0 and the end-of-bitmap code
//     may be left out once every pixel is coded).
//   DDS: the file's own format when it is one of the kept formats below (BC1-BC7 stay
//     compressed; legacy DXT1-5, ATI1/2, BC4U/S, BC5U/S, A8R8G8B8, X8R8G8B8, A8B8G8R8, A8 and the
//     float codes 111/113/114/116 map to their DXGI numbers); the legacy layouts without a DXGI
//     equivalent (24-bit RGB, X8B8G8R8, A8L8, L8, L16, A4R4G4B4, X4R4G4B4, R5G6B5, A1R5G5B5,
//     X1R5G5B5, A2B10G10R10, A16B16G16R16, 8-bit palette, ...) and the DXGI formats 11, 24, 85,
//     86, 115 are converted to 28. Only the masks of the channels the pixel-format flags name are
//     read, and none for 8-bit luminance without alpha; an 8-bit palette image whose bit count
//     is wrong is read when its data has the size of 8-bit indices. An extended header's resource dimension 0 (unknown) and array size 0 mean one 2-D
//     texture. Volume textures, partial cube maps, YUV and bump formats are refused.
//   Kept DXGI formats: 2 R32G32B32A32_FLOAT, 10 R16G16B16A16_FLOAT, 41 R32_FLOAT,
//     48-52 R8G8, 54 R16_FLOAT, 60-65 R8 and A8, 27-32 R8G8B8A8, 87 B8G8R8A8, 88 B8G8R8X8,
//     90-93 BGRA/BGRX typeless and SRGB, 70-84 BC1-BC5, 94-99 BC6H-BC7.
// Limits: width and height 1..16384, array size up to 2048 (cube maps: 6 x cubes), mips at most
// the full chain; every byte count is checked against the bytes there are before allocating;
// PNG, JPEG and run-length BMP decode to any size up to 8192 x 8192 RGBA8 (256 MB); beyond, to
// at most 4096 bytes of pixels per byte of the file.

constexpr uint32_t kMaxDimension = 16384;
constexpr uint32_t kMaxArraySize = 2048;

// DXGI format numbers the image layer uses by name.
namespace dxgi {
constexpr uint32_t R32G32B32A32_FLOAT = 2, R16G16B16A16_FLOAT = 10, R32_FLOAT = 41,
                   R8G8B8A8_UNORM = 28, R8G8B8A8_UNORM_SRGB = 29, R8G8_UNORM = 49,
                   R16_FLOAT = 54, R8_UNORM = 61, A8_UNORM = 65, BC1_UNORM = 71,
                   BC1_UNORM_SRGB = 72, BC2_UNORM = 74, BC2_UNORM_SRGB = 75, BC3_UNORM = 77,
                   BC3_UNORM_SRGB = 78, BC4_UNORM = 80, BC4_SNORM = 81, BC5_UNORM = 83,
                   BC5_SNORM = 84, B8G8R8A8_UNORM = 87, B8G8R8X8_UNORM = 88,
                   B8G8R8A8_UNORM_SRGB = 91, B8G8R8X8_UNORM_SRGB = 93, BC6H_UF16 = 95,
                   BC6H_SF16 = 96, BC7_UNORM = 98, BC7_UNORM_SRGB = 99;
}  // namespace dxgi

// A format the image layer can hold: bytes per pixel, or per 4x4 block when compressed.
// False for formats it does not know.
bool formatInfo(uint32_t dxgiFormat, uint32_t& bytesPerUnit, bool& blockCompressed);
bool isBlockCompressed(uint32_t dxgiFormat);
// Row pitch, number of rows (of blocks when compressed) and byte count of one subresource of a
// tightly packed image. False for an unknown format or a zero size.
bool subresourceLayout(uint32_t dxgiFormat, uint32_t width, uint32_t height, uint32_t& rowPitch,
                       uint32_t& rows, uint64_t& bytes);
// Mip levels of a full chain down to 1 x 1: floor(log2(max(width, height))) + 1.
uint32_t fullMipCount(uint32_t width, uint32_t height);
// Replaces each slice's chain by a full generated one (2 x 2 box filter, sRGB formats averaged in
// linear light) when the image has exactly one mip. Block-compressed images are left as they
// are (true). False, image unchanged, for a format it cannot filter.
bool generateMipChain(Image& image, std::string* error = nullptr);
// The top mip of one slice as R8G8B8A8_UNORM pixels (width x height x 4 bytes, top row first):
// from 28/29, 87/88/91/93, 61, 65, 49 and float formats 2, 10, 41, 54 (clamped to 0..1).
// Single-channel formats give (r, 0, 0, 255) and A8 (0, 0, 0, a), as the GPU samples them.
bool toRGBA8(const Image& image, uint32_t slice, std::vector<uint8_t>& rgba, std::string* error = nullptr);
// The encoders behind saveImageFile, writing to memory.
bool encodeImage(SaveFormat format, const Image& image, std::vector<uint8_t>& bytes,
                 std::string* error = nullptr);
// The file kind of bytes in memory (DDS, PNG, JPG, BMP or Other).
FileKind probeImageMemory(const void* bytes, std::size_t size);
// A one-line description ("DDS 256x256 BC1_UNORM(71) mips 9 slices 6 cube") for logs and tests.
std::string describe(const Image& image);

}  // namespace img

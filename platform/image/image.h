#pragma once
// Image files in memory: decoded pixel data in a DXGI-numbered format, with its mip chain and
// array slices (6 for a cube map). Pure CPU work; the gpu layer uploads and reads back.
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
// reason in error.
bool loadImageFile(const std::wstring& path, Image& out, bool generateMips, std::string* error = nullptr);
bool loadImageMemory(const void* bytes, std::size_t size, Image& out, bool generateMips,
                     std::string* error = nullptr);
// The file kind by content (DDS, PNG, JPG, BMP or Other), without decoding.
FileKind probeImageFile(const std::wstring& path);

// Writes the top mip of slice 0 (every subresource for DDS). RGBA8/BGRA8 sources for JPEG, PNG
// and BMP; float formats are converted (clamped) first.
bool saveImageFile(const std::wstring& path, SaveFormat format, const Image& image,
                   std::string* error = nullptr);

}  // namespace img

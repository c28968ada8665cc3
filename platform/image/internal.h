#pragma once
// Shared pieces of the image codecs; not part of the contract.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/image/image.h"

namespace img::detail {

// Sets *error (when given) and returns false, so readers can `return fail(error, ...)`.
bool fail(std::string* error, const std::string& reason);

inline uint16_t rd16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t rd32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t rds32(const uint8_t* p) { return int32_t(rd32(p)); }
inline void wr16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}
inline void wr32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
}

float halfToFloat(uint16_t h);
uint16_t floatToHalf(float f);
float srgbToLinear(uint8_t v);
uint8_t linearToSrgb(float v);

// What a small file may make a reader allocate: any decoded image up to 8192 x 8192 RGBA8
// (256 MB) whatever its file, and beyond that at most kMaxDecodedPerFileByte bytes of pixels per
// byte of the file. Codes that repeat or skip pixels (deflate, run lengths) pack large flat
// images into a few kilobytes, and such files are valid; only the sizes beyond 8192 x 8192 could
// claim gigabytes from a few bytes. JPEG codes at least one bit per 8 x 8 block and component
// (2048 RGBA bytes per byte for a progressive grey image), so real files stay well inside.
constexpr uint64_t kDecodedBytesAlwaysAllowed = uint64_t(8192) * 8192 * 4;
constexpr uint64_t kMaxDecodedPerFileByte = 4096;
// True when width x height RGBA8 pixels are a plausible yield of a file of fileBytes; otherwise
// sets *error to "<kind>: <w>x<h> decodes to <n> bytes, too many for a file of <m> bytes".
bool decodedSizeFits(const char* kind, uint32_t width, uint32_t height, std::size_t fileBytes, std::string* error);

// One RGBA8 image of a single mip and slice, tightly packed.
void makeRgba8(Image& out, uint32_t width, uint32_t height, FileKind kind);

// Codecs. The readers get the whole file in memory; they check every length against size.
bool decodePng(const uint8_t* bytes, std::size_t size, Image& out, std::string* error);
bool decodeJpeg(const uint8_t* bytes, std::size_t size, Image& out, std::string* error);
bool decodeBmp(const uint8_t* bytes, std::size_t size, Image& out, std::string* error);
// A file it reads only in part (a palette image cut inside a level) also sets *warning.
bool decodeDds(const uint8_t* bytes, std::size_t size, Image& out, std::string* error, std::string* warning);

// Encoders get the top mip of slice 0 as RGBA8, tightly packed.
bool encodePng(const uint8_t* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out,
               std::string* error);
bool encodeJpeg(const uint8_t* rgba, uint32_t width, uint32_t height, int quality,
                std::vector<uint8_t>& out, std::string* error);
bool encodeBmp(const uint8_t* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out,
               std::string* error);
bool encodeDds(const Image& image, std::vector<uint8_t>& out, std::string* error);

// Checks that the image's subresources are all there and large enough for their format and
// size (rowPitch may exceed the packed pitch). Used by the savers.
bool checkImage(const Image& image, bool allSubresources, std::string* error);
bool checkSubresource(const Image& image, std::size_t index, std::string* error);

}  // namespace img::detail

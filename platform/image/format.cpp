// The format table, pitches, pixel conversions to RGBA8 and the generated mip chains.
#include <algorithm>
#include <cmath>

#include "platform/image/internal.h"

namespace img {
namespace detail {

// Always returns false, so callers can return its result directly. error may be null.
bool fail(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// Widens an IEEE half by rebiasing its exponent from 15 to 127. Zero, subnormal and infinity or
// NaN are handled as separate cases.
float halfToFloat(uint16_t h) {
    const uint32_t sign = uint32_t(h & 0x8000u) << 16;
    const uint32_t exponent = (h >> 10) & 0x1Fu;
    uint32_t mantissa = h & 0x3FFu;
    uint32_t bits;
    if (exponent == 0) {
        if (mantissa == 0) {
            bits = sign;
        } else {  // subnormal: normalise
            // Shifts until the implicit bit 0x400 appears, counting extra shifts in e. Mantissa 1
            // takes ten shifts, so e is 9 and the exponent is 127-15-9 = 103, giving 2^-24.
            int e = -1;
            do {
                ++e;
                mantissa <<= 1;
            } while ((mantissa & 0x400u) == 0);
            bits = sign | (uint32_t(127 - 15 - e) << 23) | ((mantissa & 0x3FFu) << 13);
        }
    } else if (exponent == 31) {
        // An all-ones exponent stays infinity or NaN, and NaN payload bits are kept.
        bits = sign | 0x7F800000u | (mantissa << 13);
    } else {
        bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
    }
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

uint16_t floatToHalf(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
    const uint32_t absBits = bits & 0x7FFFFFFFu;
    // A NaN keeps bit 0x200 set, so it is still NaN after its low mantissa bits are dropped.
    if (absBits >= 0x7F800000u)  // infinity or NaN
        return uint16_t(sign | 0x7C00u | (absBits > 0x7F800000u ? 0x200u : 0u));
    if (absBits >= 0x477FF000u) return uint16_t(sign | 0x7C00u);  // rounds beyond 65504
    if (absBits < 0x38800000u) {                                 // subnormal half or zero
        // Magnitudes below this bound round to a signed zero.
        if (absBits < 0x33000000u) return sign;
        // Restores the implicit leading one before shifting into the subnormal range.
        const uint32_t mantissa = (absBits & 0x7FFFFFu) | 0x800000u;
        const int shift = 126 - int(absBits >> 23);  // 14..24
        uint32_t half = mantissa >> (shift);
        const uint32_t rest = mantissa & ((1u << shift) - 1u);
        const uint32_t halfway = 1u << (shift - 1);
        // Rounds to nearest, with ties going to the even result.
        if (rest > halfway || (rest == halfway && (half & 1u))) ++half;
        return uint16_t(sign | half);
    }
    // 112 is 127 - 15, the difference between the float and half exponent biases. The top 10
    // mantissa bits are kept.
    uint32_t half = ((absBits >> 23) - 112) << 10 | ((absBits >> 13) & 0x3FFu);
    const uint32_t rest = absBits & 0x1FFFu;
    // A carry out of the mantissa flows into the exponent field, since the two fields are
    // adjacent. The rounded value therefore stays correct, and the earlier bound keeps it below
    // infinity.
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1u))) ++half;
    return uint16_t(sign | half);
}

float srgbToLinear(uint8_t v) {
    // The 256-entry table is built once, on the first call, and returns linear values in 0..1.
    static const auto table = [] {
        std::vector<float> t(256);
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[i] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
        }
        return t;
    }();
    return table[v];
}

// The input is clamped to 0..1 before encoding, and the result is rounded to the nearest byte.
uint8_t linearToSrgb(float v) {
    v = std::clamp(v, 0.0f, 1.0f);
    const double c = v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(double(v), 1.0 / 2.4) - 0.055;
    return uint8_t(std::lround(std::clamp(c, 0.0, 1.0) * 255.0));
}

// The decoded size counts four bytes per pixel; for example, 1000x1000 counts 4,000,000 bytes. A
// size is allowed when it is under the fixed floor, or within kMaxDecodedPerFileByte bytes per
// byte of file, so a small file cannot claim a huge image.
bool decodedSizeFits(const char* kind, uint32_t width, uint32_t height, std::size_t fileBytes, std::string* error) {
    const uint64_t decoded = uint64_t(width) * height * 4;
    if (decoded <= kDecodedBytesAlwaysAllowed || decoded <= uint64_t(fileBytes) * kMaxDecodedPerFileByte) return true;
    return fail(error, std::string(kind) + ": " + std::to_string(width) + "x" + std::to_string(height) + " decodes to " +
                           std::to_string(decoded) + " bytes, too many for a file of " + std::to_string(fileBytes) +
                           " bytes");
}

void makeRgba8(Image& out, uint32_t width, uint32_t height, FileKind kind) {
    // Replaces the whole image: one zero-filled level with a packed pitch.
    out = Image{};
    out.dxgiFormat = dxgi::R8G8B8A8_UNORM;
    out.width = width;
    out.height = height;
    out.mipLevels = 1;
    out.arraySize = 1;
    out.kind = kind;
    out.subresources.resize(1);
    Subresource& s = out.subresources[0];
    s.width = width;
    s.height = height;
    s.rowPitch = width * 4;
    s.data.assign(std::size_t(width) * height * 4, 0);
}

bool checkSubresource(const Image& image, std::size_t i, std::string* error) {
    // The mip comes from the slice-major order: index i is slice * mipLevels + mip.
    const uint32_t mip = uint32_t(i % image.mipLevels);
    const Subresource& s = image.subresources[i];
    const uint32_t w = std::max(1u, image.width >> mip), h = std::max(1u, image.height >> mip);
    if (s.width != w || s.height != h)
        return fail(error, "subresource " + std::to_string(i) + " is " + std::to_string(s.width) + "x" +
                               std::to_string(s.height) + ", expected " + std::to_string(w) + "x" +
                               std::to_string(h));
    uint32_t pitch = 0, rows = 0;
    uint64_t bytes = 0;
    subresourceLayout(image.dxgiFormat, w, h, pitch, rows, bytes);
    if (s.rowPitch < pitch)
        return fail(error, "subresource " + std::to_string(i) + " has row pitch " +
                               std::to_string(s.rowPitch) + ", below " + std::to_string(pitch));
    // The last row needs no padding. For rowPitch 20, pitch 16 and 4 rows, 76 bytes are enough.
    const uint64_t need = uint64_t(s.rowPitch) * (rows - 1) + pitch;
    if (s.data.size() < need)
        return fail(error, "subresource " + std::to_string(i) + " holds " + std::to_string(s.data.size()) +
                               " bytes, needs " + std::to_string(need));
    return true;
}

// Checks the header fields and the subresource count. When allSubresources is false, only
// subresource 0 is checked in detail.
bool checkImage(const Image& image, bool allSubresources, std::string* error) {
    uint32_t unit = 0;
    bool compressed = false;
    if (!formatInfo(image.dxgiFormat, unit, compressed))
        return fail(error, "unknown DXGI format " + std::to_string(image.dxgiFormat));
    if (image.width == 0 || image.height == 0 || image.mipLevels == 0 || image.arraySize == 0)
        return fail(error, "image has a zero size, mip count or array size");
    if (image.width > kMaxDimension || image.height > kMaxDimension)
        return fail(error, "image size " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                               " beyond " + std::to_string(kMaxDimension));
    if (image.mipLevels > fullMipCount(image.width, image.height))
        return fail(error, "image has more mips than its size allows");
    if (image.subresources.size() != std::size_t(image.mipLevels) * image.arraySize)
        return fail(error, "image holds " + std::to_string(image.subresources.size()) +
                               " subresources, expected " +
                               std::to_string(std::size_t(image.mipLevels) * image.arraySize));
    const std::size_t count = allSubresources ? image.subresources.size() : 1;
    for (std::size_t i = 0; i < count; ++i)
        if (!checkSubresource(image, i, error)) return false;
    return true;
}

}  // namespace detail

using namespace detail;

bool formatInfo(uint32_t f, uint32_t& bytesPerUnit, bool& blockCompressed) {
    // Outputs are reset first, so an unknown format returns false with a unit of 0. Compressed
    // units are 4x4 blocks; others are pixels.
    blockCompressed = false;
    bytesPerUnit = 0;
    if (f >= 1 && f <= 4) bytesPerUnit = 16;               // R32G32B32A32
    else if (f >= 9 && f <= 14) bytesPerUnit = 8;          // R16G16B16A16
    else if (f >= 27 && f <= 32) bytesPerUnit = 4;         // R8G8B8A8
    else if (f == 41) bytesPerUnit = 4;                    // R32_FLOAT
    else if (f >= 48 && f <= 52) bytesPerUnit = 2;         // R8G8
    else if (f == 54) bytesPerUnit = 2;                    // R16_FLOAT
    else if (f >= 60 && f <= 65) bytesPerUnit = 1;         // R8, A8
    else if (f == 87 || f == 88 || (f >= 90 && f <= 93)) bytesPerUnit = 4;  // BGRA, BGRX
    else if ((f >= 70 && f <= 72) || (f >= 79 && f <= 81)) { bytesPerUnit = 8; blockCompressed = true; }
    else if ((f >= 73 && f <= 78) || (f >= 82 && f <= 84) || (f >= 94 && f <= 99)) {
        bytesPerUnit = 16;
        blockCompressed = true;
    }
    // The kept R16G16B16A16 entries are only 10 (float); the others are not read or written.
    if (f >= 9 && f <= 14 && f != 10) bytesPerUnit = 0;
    if (f >= 1 && f <= 4 && f != 2) bytesPerUnit = 0;
    return bytesPerUnit != 0;
}

bool isBlockCompressed(uint32_t dxgiFormat) {
    uint32_t unit;
    bool compressed;
    return formatInfo(dxgiFormat, unit, compressed) && compressed;
}

// Rows of block formats are rows of blocks. For example, BC1 (71, 8-byte blocks) at 5x3 gives 2
// blocks across and 1 down, so pitch 16, 1 row and 16 bytes.
bool subresourceLayout(uint32_t f, uint32_t width, uint32_t height, uint32_t& rowPitch,
                       uint32_t& rows, uint64_t& bytes) {
    uint32_t unit;
    bool compressed;
    rowPitch = rows = 0;
    bytes = 0;
    if (!formatInfo(f, unit, compressed) || width == 0 || height == 0) return false;
    const uint64_t across = compressed ? (uint64_t(width) + 3) / 4 : width;
    const uint64_t down = compressed ? (uint64_t(height) + 3) / 4 : height;
    const uint64_t pitch = across * unit;
    // A pitch or row count that does not fit 32 bits fails, and the outputs stay zero.
    if (pitch > 0xFFFFFFFFull || down > 0xFFFFFFFFull) return false;
    rowPitch = uint32_t(pitch);
    rows = uint32_t(down);
    bytes = pitch * down;
    return true;
}

// Counts halvings of the larger side down to one. For 5x3: 5, 2, 1, so 3 levels.
uint32_t fullMipCount(uint32_t width, uint32_t height) {
    uint32_t m = std::max(width, height), count = 1;
    while (m > 1) {
        m >>= 1;
        ++count;
    }
    return count;
}

namespace {

// How a filterable format's pixels become floats and back.
enum class Channel { Unorm8, Srgb8, Half, Float };
struct Layout {
    int channels = 0;     // stored channels
    Channel type = Channel::Unorm8;
    // Only the sRGB formats set this, and loadChannel and storeChannel pass channel 3 through
    // without the curve.
    bool srgbAlpha = false;  // 4-channel sRGB: the 4th (alpha) stays linear
};

// Only formats listed here can be filtered by halve. Their channel count and element size must
// agree with formatInfo's unit for the same number.
bool filterLayout(uint32_t f, Layout& l) {
    switch (f) {
        case 27: case 28: case 87: case 88: case 90: case 92: l = {4, Channel::Unorm8}; return true;
        case 29: case 91: case 93: l = {4, Channel::Srgb8, true}; return true;
        case 48: case 49: l = {2, Channel::Unorm8}; return true;
        case 60: case 61: case 65: l = {1, Channel::Unorm8}; return true;
        case 10: l = {4, Channel::Half}; return true;
        case 54: l = {1, Channel::Half}; return true;
        case 2: l = {4, Channel::Float}; return true;
        case 41: l = {1, Channel::Float}; return true;
        default: return false;
    }
}

// Unorm8 values stay on the 0..255 scale. sRGB colour is decoded to linear 0..1, and sRGB alpha
// becomes 0..1 by dividing by 255. Half and float values load as they are.
float loadChannel(const uint8_t* p, int c, const Layout& l) {
    switch (l.type) {
        case Channel::Unorm8: return float(p[c]);
        case Channel::Srgb8: return (c == 3) ? float(p[c]) / 255.0f : srgbToLinear(p[c]);
        case Channel::Half: {
            uint16_t h;
            std::memcpy(&h, p + 2 * c, 2);
            return halfToFloat(h);
        }
        case Channel::Float: {
            float v;
            std::memcpy(&v, p + 4 * c, 4);
            return v;
        }
    }
    return 0.0f;
}

void storeChannel(uint8_t* p, int c, const Layout& l, float v) {
    switch (l.type) {
        // The average of four 0..255 values stays in that range, so rounding alone is enough here.
        case Channel::Unorm8: p[c] = uint8_t(std::floor(v + 0.5f)); break;
        case Channel::Srgb8:
            p[c] = (c == 3) ? uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)) : linearToSrgb(v);
            break;
        case Channel::Half: {
            const uint16_t h = floatToHalf(v);
            std::memcpy(p + 2 * c, &h, 2);
            break;
        }
        case Channel::Float: std::memcpy(p + 4 * c, &v, 4); break;
    }
}

// Box-filters 2x2 source pixels into each destination pixel, clamping coordinates at the last row
// or column. At width 1, x0 and x1 are both 0, so the same pixel is read twice. The output is
// tightly packed.
Subresource halve(const Subresource& src, uint32_t bpp, const Layout& l) {
    Subresource dst;
    dst.width = std::max(1u, src.width >> 1);
    dst.height = std::max(1u, src.height >> 1);
    dst.rowPitch = dst.width * bpp;
    dst.data.resize(std::size_t(dst.rowPitch) * dst.height);
    for (uint32_t y = 0; y < dst.height; ++y) {
        const uint32_t y0 = std::min(2 * y, src.height - 1), y1 = std::min(2 * y + 1, src.height - 1);
        for (uint32_t x = 0; x < dst.width; ++x) {
            const uint32_t x0 = std::min(2 * x, src.width - 1), x1 = std::min(2 * x + 1, src.width - 1);
            const uint8_t* p[4] = {&src.data[std::size_t(y0) * src.rowPitch + std::size_t(x0) * bpp],
                                   &src.data[std::size_t(y0) * src.rowPitch + std::size_t(x1) * bpp],
                                   &src.data[std::size_t(y1) * src.rowPitch + std::size_t(x0) * bpp],
                                   &src.data[std::size_t(y1) * src.rowPitch + std::size_t(x1) * bpp]};
            uint8_t* out = &dst.data[std::size_t(y) * dst.rowPitch + std::size_t(x) * bpp];
            for (int c = 0; c < l.channels; ++c) {
                const float sum = loadChannel(p[0], c, l) + loadChannel(p[1], c, l) +
                                  loadChannel(p[2], c, l) + loadChannel(p[3], c, l);
                storeChannel(out, c, l, sum * 0.25f);
            }
        }
    }
    return dst;
}

uint8_t unorm8(float v) {
    // Written as !(v > 0) so that NaN also maps to 0. The range 0..1 maps to 0..255 with rounding.
    if (!(v > 0.0f)) return 0;  // also NaN
    if (v >= 1.0f) return 255;
    return uint8_t(std::lround(v * 255.0f));
}

const char* formatName(uint32_t f) {
    switch (f) {
        case 2: return "R32G32B32A32_FLOAT";
        case 10: return "R16G16B16A16_FLOAT";
        case 28: return "R8G8B8A8_UNORM";
        case 29: return "R8G8B8A8_UNORM_SRGB";
        case 41: return "R32_FLOAT";
        case 49: return "R8G8_UNORM";
        case 54: return "R16_FLOAT";
        case 61: return "R8_UNORM";
        case 65: return "A8_UNORM";
        case 71: return "BC1_UNORM";
        case 72: return "BC1_UNORM_SRGB";
        case 74: return "BC2_UNORM";
        case 75: return "BC2_UNORM_SRGB";
        case 77: return "BC3_UNORM";
        case 78: return "BC3_UNORM_SRGB";
        case 80: return "BC4_UNORM";
        case 81: return "BC4_SNORM";
        case 83: return "BC5_UNORM";
        case 84: return "BC5_SNORM";
        case 87: return "B8G8R8A8_UNORM";
        case 88: return "B8G8R8X8_UNORM";
        case 91: return "B8G8R8A8_UNORM_SRGB";
        case 93: return "B8G8R8X8_UNORM_SRGB";
        case 95: return "BC6H_UF16";
        case 96: return "BC6H_SF16";
        case 98: return "BC7_UNORM";
        case 99: return "BC7_UNORM_SRGB";
        // Numbers without a name here print as "FORMAT", so callers append the number.
        default: return "FORMAT";
    }
}

}  // namespace

// Builds a full chain only for an image with a single level. Images that already have mips, or a
// block-compressed format, are returned unchanged. Unfilterable formats fail before the image is
// touched.
bool generateMipChain(Image& image, std::string* error) {
    if (!checkImage(image, true, error)) return false;
    if (image.mipLevels != 1) return true;
    if (isBlockCompressed(image.dxgiFormat)) return true;  // kept compressed, as loaded
    Layout l;
    if (!filterLayout(image.dxgiFormat, l))
        return fail(error, std::string("cannot filter mips of format ") + formatName(image.dxgiFormat) +
                               "(" + std::to_string(image.dxgiFormat) + ")");
    uint32_t bpp;
    bool compressed;
    formatInfo(image.dxgiFormat, bpp, compressed);
    const uint32_t mips = fullMipCount(image.width, image.height);
    // Only a 1x1 image has a full chain of one level.
    if (mips == 1) return true;
    std::vector<Subresource> chain;
    chain.reserve(std::size_t(mips) * image.arraySize);
    for (uint32_t slice = 0; slice < image.arraySize; ++slice) {
        // With a single level, index slice is that slice's top level. It is copied, so the image
        // is unchanged until the swap below.
        Subresource top = image.subresources[slice];
        // Repack the top level tightly, so every level of the chain has the packed pitch.
        const uint32_t packed = top.width * bpp;
        if (top.rowPitch != packed) {
            std::vector<uint8_t> rows(std::size_t(packed) * top.height);
            for (uint32_t y = 0; y < top.height; ++y)
                std::memcpy(&rows[std::size_t(y) * packed], &top.data[std::size_t(y) * top.rowPitch], packed);
            top.data.swap(rows);
            top.rowPitch = packed;
        }
        // This trims any bytes beyond the packed rows, so the data size matches width * bpp *
        // height exactly.
        top.data.resize(std::size_t(packed) * top.height);
        chain.push_back(std::move(top));
        // Each level is halved from the one just pushed, building the chain in the slice-major
        // order the rest of the code indexes by.
        for (uint32_t m = 1; m < mips; ++m) chain.push_back(halve(chain.back(), bpp, l));
    }
    image.subresources.swap(chain);
    image.mipLevels = mips;
    return true;
}

// Converts only the top level of one slice. checkImage with false checks only subresource 0, so
// the chosen slice's top is checked separately.
bool toRGBA8(const Image& image, uint32_t slice, std::vector<uint8_t>& rgba, std::string* error) {
    if (!checkImage(image, false, error)) return false;
    if (slice >= image.arraySize)
        return fail(error, "slice " + std::to_string(slice) + " beyond the array size " +
                               std::to_string(image.arraySize));
    const uint32_t f = image.dxgiFormat;
    const std::size_t index = std::size_t(slice) * image.mipLevels;
    if (!checkSubresource(image, index, error)) return false;
    const Subresource& s = image.subresources[index];
    const uint32_t w = s.width, h = s.height;
    rgba.assign(std::size_t(w) * h * 4, 0);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* row = &s.data[std::size_t(y) * s.rowPitch];
        uint8_t* out = &rgba[std::size_t(y) * w * 4];
        for (uint32_t x = 0; x < w; ++x, out += 4) {
            uint8_t r = 0, g = 0, b = 0, a = 255;
            switch (f) {
                // sRGB formats are copied byte for byte, without converting to linear.
                case 27: case 28: case 29:
                    r = row[4 * x]; g = row[4 * x + 1]; b = row[4 * x + 2]; a = row[4 * x + 3];
                    break;
                case 87: case 90: case 91:
                    b = row[4 * x]; g = row[4 * x + 1]; r = row[4 * x + 2]; a = row[4 * x + 3];
                    break;
                case 88: case 92: case 93:
                    b = row[4 * x]; g = row[4 * x + 1]; r = row[4 * x + 2];
                    break;
                case 48: case 49: r = row[2 * x]; g = row[2 * x + 1]; break;
                case 60: case 61: r = row[x]; break;
                case 65: a = row[x]; break;
                // Float and half values are clamped to 0..1 by unorm8 before scaling. Values
                // outside that range saturate.
                case 2: {
                    float v[4];
                    std::memcpy(v, row + 16 * x, 16);
                    r = unorm8(v[0]); g = unorm8(v[1]); b = unorm8(v[2]); a = unorm8(v[3]);
                    break;
                }
                case 10: {
                    uint16_t v[4];
                    std::memcpy(v, row + 8 * x, 8);
                    r = unorm8(halfToFloat(v[0])); g = unorm8(halfToFloat(v[1]));
                    b = unorm8(halfToFloat(v[2])); a = unorm8(halfToFloat(v[3]));
                    break;
                }
                case 41: {
                    float v;
                    std::memcpy(&v, row + 4 * x, 4);
                    r = unorm8(v);
                    break;
                }
                case 54: {
                    uint16_t v;
                    std::memcpy(&v, row + 2 * x, 2);
                    r = unorm8(halfToFloat(v));
                    break;
                }
                default:
                    return fail(error, std::string("cannot convert ") + formatName(f) + "(" +
                                           std::to_string(f) + ") to R8G8B8A8_UNORM");
            }
            out[0] = r; out[1] = g; out[2] = b; out[3] = a;
        }
    }
    return true;
}

std::string describe(const Image& image) {
    static const char* kinds[] = {"DDS", "PNG", "JPG", "BMP", "Other"};
    // The kind is used as an index into the table. Any value outside 0..4 prints as "Other".
    const int k = int(image.kind);
    std::string s = (k >= 0 && k <= 4) ? kinds[k] : "Other";
    s += " " + std::to_string(image.width) + "x" + std::to_string(image.height) + " " +
         formatName(image.dxgiFormat) + "(" + std::to_string(image.dxgiFormat) + ") mips " +
         std::to_string(image.mipLevels) + " slices " + std::to_string(image.arraySize);
    if (image.cubeMap) s += " cube";
    return s;
}

}  // namespace img

// The one table from DXGI format numbers to GL.
#include <algorithm>

#include "platform/gpu/internal.h"

namespace gpu {
namespace {

// Swizzle that returns zero for red, green and blue and takes alpha from the red channel, so a
// one-channel GL_R8 texture is sampled as alpha only.
constexpr GLint kAlphaOnly[4] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
// Swizzle that keeps red, green and blue and forces alpha to one, so the padding byte of the X8
// formats is never seen as alpha.
constexpr GLint kNoAlpha[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ONE};

// Builds an uncompressed color entry. A nonzero readBack replaces the format reported for
// read-back; otherwise the entry reads back as itself. Because 0 means none, format 0 cannot be
// chosen as a read-back target. Example: R8G8B8A8_TYPELESS passes R8G8B8A8_UNORM, so that becomes
// its readBackFormat.
FormatInfo color(Format f, GLenum internal, GLenum pf, GLenum pt, uint32_t bytes, Format readBack = 0) {
    FormatInfo i;
    i.dxgi = f;
    i.colorInternal = internal;
    i.pixelFormat = pf;
    i.pixelType = pt;
    i.bytes = bytes;
    i.readBackFormat = readBack ? readBack : f;
    return i;
}
// Takes an entry by value and returns it with vertex-attribute size and type added. integer marks
// formats fetched as integers rather than converted to float. Rows not wrapped by this keep
// FormatInfo's defaults for these fields.
FormatInfo attrib(FormatInfo i, GLint size, GLenum type, bool normalized, bool integer = false) {
    i.attribSize = size;
    i.attribType = type;
    i.attribNormalized = normalized;
    i.attribInteger = integer;
    return i;
}
// Builds a depth entry, where colorInternal is the color view of the same texture or 0 when there
// is none. Only GL_R32F and GL_R16 views get a pixel format and type here; the loop at the end of
// buildTable fills in the others. Each depth entry reads back as R32_FLOAT.
FormatInfo depth(Format f, GLenum colorInternal, GLenum depthInternal, uint32_t bytes) {
    FormatInfo i;
    i.dxgi = f;
    i.colorInternal = colorInternal;
    i.depthInternal = depthInternal;
    i.bytes = bytes;
    if (colorInternal == GL_R32F) {
        i.pixelFormat = GL_RED;
        i.pixelType = GL_FLOAT;
    } else if (colorInternal == GL_R16) {
        i.pixelFormat = GL_RED;
        i.pixelType = GL_UNSIGNED_SHORT;
    }
    i.readBackFormat = format::R32_FLOAT;
    return i;
}
// Builds a block-compressed entry whose pixel format and type stay at their defaults. bytes is 8
// for the DXT1 and RGTC1 rows and 16 for the rest.
FormatInfo block(Format f, GLenum internal, uint32_t bytes) {
    FormatInfo i;
    i.dxgi = f;
    i.colorInternal = internal;
    i.bytes = bytes;
    i.compressed = true;
    i.readBackFormat = f;
    return i;
}
// Overwrites all four swizzle components of the copied entry.
FormatInfo swizzled(FormatInfo i, const GLint (&s)[4]) {
    std::copy(s, s + 4, i.swizzle);
    return i;
}

// Lookup returns the first matching row, so a format listed twice would resolve to its earlier
// entry.
std::vector<FormatInfo> buildTable() {
    using namespace format;
    std::vector<FormatInfo> t;
    t.push_back(attrib(color(R32G32B32A32_FLOAT, GL_RGBA32F, GL_RGBA, GL_FLOAT, 16), 4, GL_FLOAT, false));
    t.push_back(attrib(color(R32G32B32_FLOAT, GL_RGB32F, GL_RGB, GL_FLOAT, 12), 3, GL_FLOAT, false));
    t.push_back(attrib(color(R16G16B16A16_FLOAT, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8), 4, GL_HALF_FLOAT, false));
    t.push_back(attrib(color(R16G16B16A16_UNORM, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8), 4, GL_UNSIGNED_SHORT, true));
    t.push_back(attrib(color(R32G32_FLOAT, GL_RG32F, GL_RG, GL_FLOAT, 8), 2, GL_FLOAT, false));
    // Both rows have no color view, so the final loop gives them GL_DEPTH_COMPONENT with GL_FLOAT.
    t.push_back(depth(R32G8X24_TYPELESS, 0, GL_DEPTH32F_STENCIL8, 8));
    t.push_back(depth(D32_FLOAT_S8X24_UINT, 0, GL_DEPTH32F_STENCIL8, 8));
    t.push_back(color(R10G10B10A2_UNORM, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4));
    t.push_back(color(R11G11B10_FLOAT, GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 4));
    t.push_back(color(R8G8B8A8_TYPELESS, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, R8G8B8A8_UNORM));
    t.push_back(attrib(color(R8G8B8A8_UNORM, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4), 4, GL_UNSIGNED_BYTE, true));
    t.push_back(color(R8G8B8A8_UNORM_SRGB, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 4));
    t.push_back(attrib(color(R8G8B8A8_UINT, GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4), 4, GL_UNSIGNED_BYTE,
                       false, true));
    t.push_back(color(31, GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4));
    t.push_back(attrib(color(R16G16_FLOAT, GL_RG16F, GL_RG, GL_HALF_FLOAT, 4), 2, GL_HALF_FLOAT, false));
    // Has a GL_R32F color view as well as a depth format, so depth() sets GL_RED/GL_FLOAT and the
    // final loop leaves it unchanged.
    t.push_back(depth(R32_TYPELESS, GL_R32F, GL_DEPTH_COMPONENT32F, 4));
    t.push_back(depth(D32_FLOAT, 0, GL_DEPTH_COMPONENT32F, 4));
    t.push_back(attrib(color(R32_FLOAT, GL_R32F, GL_RED, GL_FLOAT, 4), 1, GL_FLOAT, false));
    t.push_back(attrib(color(R32_UINT, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4), 1, GL_UNSIGNED_INT, false, true));
    t.push_back(depth(R24G8_TYPELESS, 0, GL_DEPTH24_STENCIL8, 4));
    t.push_back(depth(D24_UNORM_S8_UINT, 0, GL_DEPTH24_STENCIL8, 4));
    // Keyed by a bare number; its readBack argument makes it read back as R8G8_UNORM, the row
    // below.
    t.push_back(color(48, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2, R8G8_UNORM));
    t.push_back(attrib(color(R8G8_UNORM, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2), 2, GL_UNSIGNED_BYTE, true));
    t.push_back(depth(R16_TYPELESS, GL_R16, GL_DEPTH_COMPONENT16, 2));
    t.push_back(attrib(color(R16_FLOAT, GL_R16F, GL_RED, GL_HALF_FLOAT, 2), 1, GL_HALF_FLOAT, false));
    t.push_back(depth(D16_UNORM, 0, GL_DEPTH_COMPONENT16, 2));
    t.push_back(color(R16_UNORM, GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2));
    t.push_back(attrib(color(R16_UINT, GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 2), 1, GL_UNSIGNED_SHORT, false,
                       true));
    t.push_back(color(60, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, R8_UNORM));
    t.push_back(color(R8_UNORM, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1));
    // Stored as GL_R8 and swizzled so that shaders see the stored byte in alpha.
    t.push_back(swizzled(color(A8_UNORM, GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1), kAlphaOnly));
    t.push_back(block(70, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8));
    t.push_back(block(BC1_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 8));
    t.push_back(block(BC1_UNORM_SRGB, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT1_EXT, 8));
    t.push_back(block(73, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16));
    t.push_back(block(BC2_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 16));
    t.push_back(block(BC2_UNORM_SRGB, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT3_EXT, 16));
    t.push_back(block(76, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16));
    t.push_back(block(BC3_UNORM, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 16));
    t.push_back(block(BC3_UNORM_SRGB, GL_COMPRESSED_SRGB_ALPHA_S3TC_DXT5_EXT, 16));
    t.push_back(block(79, GL_COMPRESSED_RED_RGTC1, 8));
    t.push_back(block(BC4_UNORM, GL_COMPRESSED_RED_RGTC1, 8));
    t.push_back(block(BC4_SNORM, GL_COMPRESSED_SIGNED_RED_RGTC1, 8));
    t.push_back(block(82, GL_COMPRESSED_RG_RGTC2, 16));
    t.push_back(block(BC5_UNORM, GL_COMPRESSED_RG_RGTC2, 16));
    t.push_back(block(BC5_SNORM, GL_COMPRESSED_SIGNED_RG_RGTC2, 16));
    t.push_back(attrib(color(B8G8R8A8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4), GL_BGRA, GL_UNSIGNED_BYTE, true));
    t.push_back(swizzled(color(B8G8R8X8_UNORM, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4), kNoAlpha));
    t.push_back(color(90, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, B8G8R8A8_UNORM));
    t.push_back(color(B8G8R8A8_UNORM_SRGB, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 4));
    t.push_back(swizzled(color(92, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, B8G8R8X8_UNORM), kNoAlpha));
    t.push_back(swizzled(color(B8G8R8X8_UNORM_SRGB, GL_SRGB8_ALPHA8, GL_BGRA, GL_UNSIGNED_BYTE, 4), kNoAlpha));
    t.push_back(block(94, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 16));
    t.push_back(block(BC6H_UF16, GL_COMPRESSED_RGB_BPTC_UNSIGNED_FLOAT, 16));
    t.push_back(block(BC6H_SF16, GL_COMPRESSED_RGB_BPTC_SIGNED_FLOAT, 16));
    t.push_back(block(97, GL_COMPRESSED_RGBA_BPTC_UNORM, 16));
    t.push_back(block(BC7_UNORM, GL_COMPRESSED_RGBA_BPTC_UNORM, 16));
    t.push_back(block(BC7_UNORM_SRGB, GL_COMPRESSED_SRGB_ALPHA_BPTC_UNORM, 16));
    // Depth read-back of the pure depth formats.
    for (auto& i : t) {
        // Matches only entries that have a depth format and still no pixel format, which are those
        // built by depth() without an R32F or R16 view.
        if (i.depthInternal && !i.pixelFormat) {
            i.pixelFormat = GL_DEPTH_COMPONENT;
            i.pixelType = GL_FLOAT;
        }
    }
    return t;
}

}  // namespace

// Searches linearly through a table that is built once, on the first call. It returns a pointer
// into that static table, which stays valid for the program's lifetime, or nullptr for a format
// with no row.
const FormatInfo* formatInfo(Format f) {
    static const std::vector<FormatInfo> table = buildTable();
    for (const auto& i : table)
        if (i.dxgi == f) return &i;
    return nullptr;
}

// With the DepthStencil flag it returns the depth format, which is 0 for color-only rows.
// Otherwise it prefers the color format and falls back to depth, so D32_FLOAT yields
// GL_DEPTH_COMPONENT32F. An unknown format gives 0.
GLenum textureInternalFormat(Format f, uint32_t bindFlags) {
    const FormatInfo* i = formatInfo(f);
    if (!i) return 0;
    if (bindFlags & bind::DepthStencil) return i->depthInternal;
    return i->colorInternal ? i->colorInternal : i->depthInternal;
}

// Also accepts GL_DEPTH_COMPONENT24, which no table row produces.
bool isDepthInternal(GLenum internal) {
    return internal == GL_DEPTH_COMPONENT32F || internal == GL_DEPTH_COMPONENT16 || internal == GL_DEPTH24_STENCIL8 ||
           internal == GL_DEPTH32F_STENCIL8 || internal == GL_DEPTH_COMPONENT24;
}

// Only the two packed depth-stencil formats count as having stencil.
bool hasStencil(GLenum internal) { return internal == GL_DEPTH24_STENCIL8 || internal == GL_DEPTH32F_STENCIL8; }

// Example: size 10 at mip 2 gives 2, and at mip 4 gives 0, which is clamped to 1. mip must stay
// below 32, since shifting a 32-bit value that far is undefined.
uint32_t mipExtent(uint32_t size, uint32_t mip) {
    uint32_t s = size >> mip;
    return s ? s : 1;
}

// Counts halvings of the larger side down to 1, plus one for the base level. Example: for 100x60,
// m goes 100, 50, 25, 12, 6, 3, 1, which is six halvings, so n is 7. A 0x0 size gives 1.
uint32_t fullMipCount(uint32_t width, uint32_t height) {
    uint32_t m = std::max(width, height), n = 1;
    while (m > 1) {
        m >>= 1;
        ++n;
    }
    return n;
}

}  // namespace gpu

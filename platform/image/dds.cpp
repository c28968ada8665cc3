// Our own DDS reader and writer: the legacy header and the DX10 extension, mip chains, arrays and
// cube maps, block-compressed formats kept as they are, legacy layouts converted to RGBA8.
#include <algorithm>

#include "platform/image/internal.h"

namespace img::detail {
namespace {

// The 124-byte header follows this four-byte magic, so every file starts with a fixed 128-byte
// prefix. A DX10 extension of kDx10Size bytes may follow it.
constexpr uint32_t kMagic = 0x20534444;  // "DDS "
constexpr uint32_t kHeaderSize = 124, kPixelFormatSize = 32, kDx10Size = 20;

// Packs the characters with the first one in the lowest byte. For example, 'D','X','1','0' gives
// 'D' in bits 0-7 and '0' in bits 24-31. This is how the fourCC field of the pixel format is
// compared.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

// Header flags (DDSD_*), pixel-format flags (DDPF_*), caps.
constexpr uint32_t DDSD_CAPS = 0x1, DDSD_HEIGHT = 0x2, DDSD_WIDTH = 0x4, DDSD_PITCH = 0x8,
                   DDSD_PIXELFORMAT = 0x1000, DDSD_MIPMAPCOUNT = 0x20000, DDSD_LINEARSIZE = 0x80000,
                   DDSD_DEPTH = 0x800000;
constexpr uint32_t DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_PALETTEINDEXED8 = 0x20,
                   DDPF_RGB = 0x40, DDPF_YUV = 0x200, DDPF_LUMINANCE = 0x20000, DDPF_BUMPDUDV = 0x80000;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8, DDSCAPS_TEXTURE = 0x1000, DDSCAPS_MIPMAP = 0x400000;
constexpr uint32_t DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_ALLFACES = 0xFC00, DDSCAPS2_VOLUME = 0x200000;
constexpr uint32_t kMiscTextureCube = 0x4;
// DX10 resource dimensions; writers that leave the field unknown (0) mean a 2-D texture.
constexpr uint32_t kDimensionUnknown = 0, kDimensionTexture1D = 2, kDimensionTexture2D = 3, kDimensionTexture3D = 4;
// An 8-bit palette image carries 256 four-byte entries (red, green, blue, alpha) after the header.
constexpr uint32_t kPaletteBytes = 256 * 4;

// A source layout converted pixel by pixel to RGBA8.
struct Conversion {
    // When this is set, the stored bytes are not kept. convertPixels expands them to four bytes
    // per pixel, and the decoder reports format 28. bytesPerPixel is the source stride, not the
    // output stride.
    bool active = false;
    uint32_t bytesPerPixel = 0;
    uint32_t mask[4] = {0, 0, 0, 0};  // r, g, b, a
    bool luminance = false;           // r mask is the grey level
    bool rgba16 = false;              // four 16-bit channels r, g, b, a
    bool indexed = false;             // 8-bit indices into a palette of kPaletteBytes RGBA entries
    uint32_t statedBits = 0;          // the header's bit count of an indexed image (may be wrong)
    // This points into the caller's input buffer, at the kPaletteBytes that decodeDds finds after
    // the header. It stays valid only while those bytes do.
    const uint8_t* palette = nullptr;
    bool paletteAlpha = false;        // the entries' fourth byte is alpha (else opaque)
};

// Always prints eight upper-case digits, so 0x1 becomes "0x00000001".
std::string hex(uint32_t v) {
    static const char* digits = "0123456789ABCDEF";
    std::string s = "0x";
    for (int i = 7; i >= 0; --i) s += digits[(v >> (4 * i)) & 0xF];
    return s;
}

// Bytes outside printable ASCII print as '?'. The decimal value follows, so numeric codes such as
// 113 stay readable.
std::string fourCCText(uint32_t f) {
    std::string s;
    for (int i = 0; i < 4; ++i) {
        const char c = char((f >> (8 * i)) & 0xFF);
        s += (c >= 32 && c < 127) ? c : '?';
    }
    return "'" + s + "' (" + std::to_string(f) + ")";
}

// After the trailing zeros are shifted out, a single run of ones plus one is a power of two, so m
// & (m + 1) is zero. For example, 0x0F00 becomes 0xF and passes, while 0x0F0F stays 0xF0F and
// 0xF0F & 0xF10 = 0xF00 fails. A zero mask counts as an absent channel and passes.
bool contiguousMask(uint32_t m) {
    if (m == 0) return true;
    while ((m & 1u) == 0) m >>= 1;
    return (m & (m + 1)) == 0;
}

// Scales the masked field to 0..255 with rounding, assuming a contiguous mask. For mask 0x07E0,
// shift is 5 and max is 63, so field 32 gives (32*255 + 31) / 63 = 130.
uint8_t extract(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const uint32_t max = mask >> shift;
    const uint32_t v = (pixel & mask) >> shift;
    return uint8_t((uint64_t(v) * 255 + max / 2) / max);
}

// The source stride is bits / 8. A 24-bit layout therefore reads three bytes per pixel.
Conversion masked(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a, bool luminance = false) {
    Conversion c;
    c.active = true;
    c.bytesPerPixel = bits / 8;
    c.mask[0] = r;
    c.mask[1] = g;
    c.mask[2] = b;
    c.mask[3] = a;
    c.luminance = luminance;
    return c;
}

// DXGI formats that are read but converted.
bool dxgiConversion(uint32_t f, Conversion& c) {
    // On a match, c describes the expansion and the caller replaces the format with 28. Any other
    // number falls through to formatInfo, which checks it as a format kept as it is.
    switch (f) {
        case 24: c = masked(32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000); return true;   // R10G10B10A2
        case 85: c = masked(16, 0xF800, 0x07E0, 0x001F, 0); return true;                // B5G6R5
        case 86: c = masked(16, 0x7C00, 0x03E0, 0x001F, 0x8000); return true;          // B5G5R5A1
        case 115: c = masked(16, 0x0F00, 0x00F0, 0x000F, 0xF000); return true;         // B4G4R4A4
        case 11: c.active = true; c.bytesPerPixel = 8; c.rgba16 = true; return true;  // R16G16B16A16_UNORM
        default: return false;
    }
}

// The legacy pixel format: a DXGI number to keep, or a conversion.
bool legacyFormat(const uint8_t* pf, uint32_t& format, Conversion& conv, std::string* error) {
    // pf points at the 32-byte pixel format: size at 0, flags at 4, fourCC at 8, bit count at 12,
    // then the red, green, blue and alpha masks at 16 to 28.
    const uint32_t flags = rd32(pf + 4), code = rd32(pf + 8), bits = rd32(pf + 12);
    uint32_t r = rd32(pf + 16), g = rd32(pf + 20), b = rd32(pf + 24);
    const uint32_t a = rd32(pf + 28);
    // A fourCC takes precedence over every other flag. The block-compressed codes map straight to
    // kept formats, with DXT2 sharing DXT3's number and DXT4 sharing DXT5's, and the data is not
    // touched.
    if (flags & DDPF_FOURCC) {
        switch (code) {
            case fourCC('D', 'X', 'T', '1'): format = 71; return true;
            case fourCC('D', 'X', 'T', '2'): case fourCC('D', 'X', 'T', '3'): format = 74; return true;
            case fourCC('D', 'X', 'T', '4'): case fourCC('D', 'X', 'T', '5'): format = 77; return true;
            case fourCC('A', 'T', 'I', '1'): case fourCC('B', 'C', '4', 'U'): format = 80; return true;
            case fourCC('B', 'C', '4', 'S'): format = 81; return true;
            case fourCC('A', 'T', 'I', '2'): case fourCC('B', 'C', '5', 'U'): format = 83; return true;
            case fourCC('B', 'C', '5', 'S'): format = 84; return true;
            // The codes from here on are plain numbers, not characters. The float layouts are kept
            // as they are.
            case 113: format = 10; return true;  // D3DFMT_A16B16G16R16F
            case 116: format = 2; return true;   // D3DFMT_A32B32G32R32F
            case 111: format = 54; return true;  // D3DFMT_R16F
            case 114: format = 41; return true;  // D3DFMT_R32F
            // Sixteen-bit unsigned channels are not kept: the conversion reduces each one to 8
            // bits and reports format 28.
            case 36:                             // D3DFMT_A16B16G16R16
                format = 28;
                conv.active = true;
                conv.bytesPerPixel = 8;
                conv.rgba16 = true;
                return true;
            default: return fail(error, "DDS: unsupported four-character code " + fourCCText(code));
        }
    }
    if (flags & (DDPF_YUV | DDPF_BUMPDUDV)) return fail(error, "DDS: YUV and bump-map pixel formats are not supported");
    const bool hasAlpha = (flags & (DDPF_ALPHAPIXELS | DDPF_ALPHA)) != 0;
    // The palette expands to RGBA8, so the result is format 28. The bit count is only recorded
    // here and checked later, once the data size is known.
    if (flags & DDPF_PALETTEINDEXED8) {
        format = 28;
        conv.active = true;
        conv.bytesPerPixel = 1;
        conv.indexed = true;  // the caller finds the palette after the header
        conv.statedBits = bits;  // and checks a count other than 8 against the data size
        conv.paletteAlpha = hasAlpha;
        return true;
    }
    if (!(flags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA)))
        return fail(error, "DDS: pixel format flags " + hex(flags) + " name no known layout");
    // Only whole bytes are allowed, because convertPixels assembles each pixel from bits / 8
    // bytes.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return fail(error, "DDS: unsupported bit count " + std::to_string(bits));
    // Only the masks of the channels the flags name count; writers leave others at any value
    // (luminance files often repeat the grey mask in green and blue).
    const bool rgb = (flags & DDPF_RGB) != 0, luminance = !rgb && (flags & DDPF_LUMINANCE);
    // An alpha mask counts only when an alpha flag is set. Otherwise it is treated as zero, and
    // the pixel becomes opaque in convertPixels.
    const uint32_t alphaMask = hasAlpha ? a : 0;
    if (!rgb) g = b = 0;
    if (!rgb && !luminance) r = 0;
    // Eight bits of luminance alone are the grey level whatever masks the writer left.
    if (luminance && bits == 8 && !hasAlpha) r = 0xFF;
    // The limit is the largest value that fits in the bit count. For 16 bits it is 0xFFFF, so a
    // mask of 0x10000 fails here.
    const uint64_t limit = bits == 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
    for (uint32_t m : {r, g, b, alphaMask})
        if (m > limit || !contiguousMask(m))
            return fail(error, "DDS: channel mask " + hex(m) + " does not fit " + std::to_string(bits) + " bits");
    // Any bit claimed by two channels is rejected. Each source bit must feed at most one output
    // channel.
    if ((r & g) | (r & b) | (r & alphaMask) | (g & b) | (g & alphaMask) | (b & alphaMask))
        return fail(error, "DDS: channel masks overlap");
    // Byte-aligned layouts matching a kept format skip conversion: RGBA byte order becomes 28, and
    // BGRA or BGRX becomes 87 or 88. Every other set of masks is converted.
    if (flags & DDPF_RGB) {
        if (bits == 32 && r == 0xFF && g == 0xFF00 && b == 0xFF0000 && alphaMask == 0xFF000000u) {
            format = 28;
            return true;
        }
        if (bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF) {
            if (alphaMask == 0xFF000000u) { format = 87; return true; }
            if (alphaMask == 0) { format = 88; return true; }
        }
        if (r == 0 && g == 0 && b == 0) return fail(error, "DDS: RGB pixel format without colour masks");
        format = 28;
        conv = masked(bits, r, g, b, alphaMask);
        return true;
    }
    if (flags & DDPF_LUMINANCE) {
        if (r == 0) return fail(error, "DDS: luminance pixel format without a grey mask");
        format = 28;
        conv = masked(bits, r, 0, 0, alphaMask, true);
        return true;
    }
    // DDPF_ALPHA only: A8 and the like
    if (alphaMask == 0) return fail(error, "DDS: alpha-only pixel format without an alpha mask");
    // A plain 8-bit alpha byte is kept as 65 (A8_UNORM in formatName). Wider or partial alpha
    // masks convert to RGBA8 with black colour.
    if (bits == 8 && alphaMask == 0xFF) {
        format = 65;
        return true;
    }
    format = 28;
    conv = masked(bits, 0, 0, 0, alphaMask);
    return true;
}

// Reads width*height tightly packed source pixels and writes four bytes for each. The cases are
// tried in order: 16-bit channels, then palette, then masks.
void convertPixels(const uint8_t* src, uint32_t width, uint32_t height, const Conversion& c, uint8_t* out) {
    const std::size_t count = std::size_t(width) * height;
    for (std::size_t i = 0; i < count; ++i, src += c.bytesPerPixel, out += 4) {
        if (c.rgba16) {
            // Rounds 16 bits down to 8 bits. For example, 65535 gives 255 and 32768 gives
            // (32768*255 + 32767) / 65535 = 128.
            for (int k = 0; k < 4; ++k) out[k] = uint8_t((uint32_t(rd16(src + 2 * k)) * 255 + 32767) / 65535);
            continue;
        }
        if (c.palette) {
            // Every 8-bit index times four lands inside the 1024-byte palette, so no index can
            // read past it.
            std::memcpy(out, c.palette + 4 * std::size_t(*src), 4);
            if (!c.paletteAlpha) out[3] = 255;
            continue;
        }
        uint32_t p = 0;
        // The pixel's bytes are assembled with the first byte lowest, matching the bit positions
        // of the header masks.
        for (uint32_t k = 0; k < c.bytesPerPixel; ++k) p |= uint32_t(src[k]) << (8 * k);
        if (c.luminance) {
            out[0] = out[1] = out[2] = extract(p, c.mask[0]);
        } else {
            out[0] = extract(p, c.mask[0]);
            out[1] = extract(p, c.mask[1]);
            out[2] = extract(p, c.mask[2]);
        }
        // Without an alpha mask the pixel is opaque.
        out[3] = c.mask[3] ? extract(p, c.mask[3]) : 255;
    }
}

}  // namespace

// Checks the header, takes the format from the DX10 extension or the legacy pixel format, and
// sizes every level against the file before allocating. It then copies or converts the
// subresources slice by slice. out is assigned only after all of this succeeds, so a failure
// leaves it unchanged. warning is written only when a palette chain was cut short.
bool decodeDds(const uint8_t* bytes, std::size_t size, Image& out, std::string* error, std::string* warning) {
    if (size < 4 + kHeaderSize) return fail(error, "DDS: file of " + std::to_string(size) + " bytes is shorter than its header (128)");
    if (rd32(bytes) != kMagic) return fail(error, "DDS: bad magic");
    const uint8_t* h = bytes + 4;
    if (rd32(h) != kHeaderSize) return fail(error, "DDS: header size " + std::to_string(rd32(h)) + ", expected 124");
    // The pixel format starts 72 bytes into the header. encodeDds writes seven words plus eleven
    // reserved words before it.
    const uint8_t* pf = h + 72;
    if (rd32(pf) != kPixelFormatSize)
        return fail(error, "DDS: pixel format size " + std::to_string(rd32(pf)) + ", expected 32");
    const uint32_t flags = rd32(h + 4);
    const uint32_t height = rd32(h + 8), width = rd32(h + 12), depth = rd32(h + 20);
    uint32_t mips = rd32(h + 24);
    const uint32_t caps2 = rd32(h + 108);
    if (width == 0 || height == 0)
        return fail(error, "DDS: zero size " + std::to_string(width) + "x" + std::to_string(height));
    if (width > kMaxDimension || height > kMaxDimension)
        return fail(error, "DDS: size " + std::to_string(width) + "x" + std::to_string(height) + " beyond " +
                               std::to_string(kMaxDimension));

    std::size_t offset = 4 + kHeaderSize;
    uint32_t format = 0, arraySize = 1;
    bool cube = false;
    Conversion conv;
    // DX10 is recognised only as a fourCC. The legacy path would reject it as an unknown code.
    const bool dx10 = (rd32(pf + 4) & DDPF_FOURCC) && rd32(pf + 8) == fourCC('D', 'X', '1', '0');
    if (dx10) {
        if (size < offset + kDx10Size) return fail(error, "DDS: file ends inside the DX10 header");
        const uint8_t* x = bytes + offset;
        offset += kDx10Size;
        format = rd32(x);
        uint32_t dimension = rd32(x + 4);
        const uint32_t misc = rd32(x + 8);
        arraySize = std::max(1u, rd32(x + 12));  // 0 from writers that mean a single texture
        // Volume files are refused either way, whether they are flagged in the extension's
        // dimension or in caps2.
        if (dimension == kDimensionTexture3D || (caps2 & DDSCAPS2_VOLUME))
            return fail(error, "DDS: volume textures are not supported");
        if (dimension == kDimensionUnknown) dimension = kDimensionTexture2D;
        if (dimension != kDimensionTexture1D && dimension != kDimensionTexture2D)
            return fail(error, "DDS: resource dimension " + std::to_string(dimension) + " is not a texture");
        if (dimension == kDimensionTexture1D && height != 1)
            return fail(error, "DDS: 1-D texture with a height of " + std::to_string(height));
        cube = (misc & kMiscTextureCube) != 0;
        if (cube) {
            if (dimension != kDimensionTexture2D) return fail(error, "DDS: cube flag on a 1-D texture");
            // arraySize still counts cubes at this point. Checking it against kMaxArraySize / 6
            // keeps the product times six within kMaxArraySize.
            if (arraySize > kMaxArraySize / 6)
                return fail(error, "DDS: " + std::to_string(arraySize) + " cubes, beyond " + std::to_string(kMaxArraySize / 6));
            arraySize *= 6;
        } else if (arraySize > kMaxArraySize) {
            return fail(error, "DDS: array size " + std::to_string(arraySize) + " beyond " + std::to_string(kMaxArraySize));
        }
        uint32_t unit;
        bool compressed;
        // Converted formats are tried first. formatInfo only vets the numbers kept as they are,
        // and unit and compressed are not used here.
        if (dxgiConversion(format, conv)) {
            format = 28;
        } else if (!formatInfo(format, unit, compressed)) {
            return fail(error, "DDS: DXGI format " + std::to_string(format) + " is not supported");
        }
    } else {
        if (!legacyFormat(pf, format, conv, error)) return false;
        if ((caps2 & DDSCAPS2_VOLUME) || ((flags & DDSD_DEPTH) && depth > 1))
            return fail(error, "DDS: volume textures are not supported");
        // A legacy cube must name all six faces, and it is read as six slices.
        if (caps2 & DDSCAPS2_CUBEMAP) {
            if ((caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES)
                return fail(error, "DDS: cube map without all six faces (caps2 " + hex(caps2) + ")");
            cube = true;
            arraySize = 6;
        }
        // The palette sits between the header and the first level, so offset moves past it before
        // any sizes are computed.
        if (conv.indexed) {
            if (size < offset + kPaletteBytes) return fail(error, "DDS: file ends inside the palette");
            conv.palette = bytes + offset;
            offset += kPaletteBytes;
        }
    }
    if (cube && width != height)
        return fail(error, "DDS: cube map faces of " + std::to_string(width) + "x" + std::to_string(height) + " are not square");
    // A mip count of zero means a single level.
    if (mips == 0) mips = 1;
    const uint32_t fullChain = fullMipCount(width, height);
    if (mips > fullChain)
        return fail(error, "DDS: " + std::to_string(mips) + " mips for " + std::to_string(width) + "x" +
                               std::to_string(height) + ", at most " + std::to_string(fullChain));

    // Every byte count first, against the bytes the file has; then allocate.
    const auto levelBytes = [&](uint32_t m) -> uint64_t {
        const uint32_t w = std::max(1u, width >> m), hgt = std::max(1u, height >> m);
        if (conv.active) return uint64_t(w) * hgt * conv.bytesPerPixel;
        uint32_t pitch, rows;
        uint64_t n;
        subresourceLayout(format, w, hgt, pitch, rows, n);
        return n;
    };
    uint64_t perSlice = 0;
    for (uint32_t m = 0; m < mips; ++m) perSlice += levelBytes(m);
    uint64_t total = perSlice * arraySize;
    // No underflow is possible here: every advance of offset was checked against size above.
    const uint64_t available = size - offset;
    // Some writers of palette images state a full chain but store fewer levels: the levels that
    // are there in full are the image (a single slice, or slices that hold exactly those levels).
    std::string cutShort;
    // For example, a 4x4 palette image stating 3 mips needs 16+4+1 = 21 bytes. With 20 available,
    // two levels fit exactly and are kept without a warning. With 18 available, one level is kept
    // and cutShort reports "level 1, 1 of 3".
    if (conv.indexed && total > available) {
        uint64_t fitting = 0;
        uint32_t levels = 0;
        while (levels < mips && (fitting + levelBytes(levels)) * arraySize <= available) fitting += levelBytes(levels++);
        // For arrays, the whole levels must account for every byte. Otherwise the stated chain
        // stands and fails the truncation check below.
        if (levels > 0 && (arraySize == 1 || fitting * arraySize == available)) {
            // Bytes beyond the whole levels are a level cut short, not a writer's habit: the file
            // was damaged, and the levels before the cut still make the image.
            if (fitting * arraySize != available)
                cutShort = "DDS: palette image cut inside mip level " + std::to_string(levels) + ", " +
                           std::to_string(levels) + " of " + std::to_string(mips) + " levels kept";
            mips = levels;
            perSlice = fitting;
            total = perSlice * arraySize;
        }
    }
    // Some writers leave a palette image's bit count wrong; data of exactly the size of 8-bit
    // indices shows what it holds.
    if (conv.indexed && conv.statedBits != 8 && total != available)
        return fail(error, "DDS: palette image of " + std::to_string(conv.statedBits) + " bits per pixel");
    if (total > available)
        return fail(error, "DDS: truncated: " + std::to_string(arraySize) + " slice(s) of " + std::to_string(mips) +
                               " mip(s) need " + std::to_string(total) + " bytes of data, the file has " +
                               std::to_string(available));

    Image img;
    img.dxgiFormat = format;
    img.width = width;
    img.height = height;
    img.mipLevels = mips;
    img.arraySize = arraySize;
    img.cubeMap = cube;
    img.kind = FileKind::DDS;
    img.subresources.resize(std::size_t(mips) * arraySize);
    const uint8_t* src = bytes + offset;
    for (uint32_t slice = 0; slice < arraySize; ++slice) {
        for (uint32_t m = 0; m < mips; ++m) {
            // Subresources are ordered slice by slice, with every mip of one slice before the next
            // slice. Index = slice * mips + m, which checkSubresource relies on.
            Subresource& s = img.subresources[std::size_t(slice) * mips + m];
            s.width = std::max(1u, width >> m);
            s.height = std::max(1u, height >> m);
            uint32_t pitch, rows;
            uint64_t n;
            // For converted images the format is 28, so n is width*height*4, the RGBA8 size that
            // convertPixels fills.
            subresourceLayout(format, s.width, s.height, pitch, rows, n);
            s.rowPitch = pitch;
            if (conv.active) {
                s.data.resize(std::size_t(n));
                convertPixels(src, s.width, s.height, conv, s.data.data());
                // The source advances by its own stride, which differs from the output size n.
                src += std::size_t(s.width) * s.height * conv.bytesPerPixel;
            } else {
                // Kept data is read as tightly packed rows of the computed pitch. The header's
                // pitch and linear-size fields are never read.
                s.data.assign(src, src + n);
                src += n;
            }
        }
    }
    out = std::move(img);
    if (warning && !cutShort.empty()) *warning = cutShort;
    return true;
}

// Validates every subresource, then chooses a legacy header or the DX10 extension. It writes the
// header and then each subresource in stored order, dropping any row padding. out is cleared
// first, so its earlier contents are lost.
bool encodeDds(const Image& image, std::vector<uint8_t>& out, std::string* error) {
    if (!checkImage(image, true, error)) return false;
    if (image.cubeMap && (image.arraySize % 6 != 0 || image.width != image.height))
        return fail(error, "DDS: a cube map needs square faces and a multiple of 6 slices");
    const uint32_t f = image.dxgiFormat;
    uint32_t unit;
    bool compressed;
    // The result is not checked, because checkImage has already rejected unknown formats.
    formatInfo(f, unit, compressed);
    uint32_t topPitch, topRows;
    uint64_t topBytes;
    subresourceLayout(f, image.width, image.height, topPitch, topRows, topBytes);

    // The legacy header where it says all there is to say; the DX10 extension otherwise.
    const bool single = image.arraySize == 1 || (image.cubeMap && image.arraySize == 6);
    uint32_t pfFlags = 0, code = 0, bits = 0, masks[4] = {0, 0, 0, 0};
    bool dx10 = false;
    // These masks and flags are what legacyFormat maps back to 28 without conversion. The same
    // holds for 87 and 88, and for DXT1/3/5 back to 71/74/77.
    if (single && f == 28) {
        pfFlags = DDPF_RGB | DDPF_ALPHAPIXELS, bits = 32;
        masks[0] = 0xFF, masks[1] = 0xFF00, masks[2] = 0xFF0000, masks[3] = 0xFF000000u;
    } else if (single && (f == 87 || f == 88)) {
        pfFlags = DDPF_RGB | (f == 87 ? DDPF_ALPHAPIXELS : 0), bits = 32;
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF, masks[3] = f == 87 ? 0xFF000000u : 0;
    } else if (single && (f == 71 || f == 74 || f == 77)) {
        pfFlags = DDPF_FOURCC;
        code = f == 71 ? fourCC('D', 'X', 'T', '1') : f == 74 ? fourCC('D', 'X', 'T', '3') : fourCC('D', 'X', 'T', '5');
    } else {
        pfFlags = DDPF_FOURCC;
        code = fourCC('D', 'X', '1', '0');
        dx10 = true;
    }

    out.clear();
    wr32(out, kMagic);
    wr32(out, kHeaderSize);
    uint32_t flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
    // Compressed files carry the top level's byte size; others carry its row pitch.
    flags |= compressed ? DDSD_LINEARSIZE : DDSD_PITCH;
    if (image.mipLevels > 1) flags |= DDSD_MIPMAPCOUNT;
    wr32(out, flags);
    wr32(out, image.height);
    wr32(out, image.width);
    // The linear size is clamped to fit the 32-bit field.
    wr32(out, compressed ? uint32_t(std::min<uint64_t>(topBytes, 0xFFFFFFFFu)) : topPitch);
    wr32(out, 0);  // depth
    wr32(out, image.mipLevels);
    // Size, flags, height, width, pitch, depth and mips take 28 bytes; these 44 reserved bytes
    // bring the pixel format to offset 72.
    for (int i = 0; i < 11; ++i) wr32(out, 0);
    wr32(out, kPixelFormatSize);
    wr32(out, pfFlags);
    wr32(out, code);
    wr32(out, bits);
    for (uint32_t m : masks) wr32(out, m);
    uint32_t caps = DDSCAPS_TEXTURE;
    if (image.mipLevels > 1) caps |= DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
    if (image.arraySize > 1) caps |= DDSCAPS_COMPLEX;
    wr32(out, caps);
    wr32(out, image.cubeMap ? DDSCAPS2_CUBEMAP | DDSCAPS2_ALLFACES : 0);
    // The remaining three words of the 124-byte header are written as zeros.
    wr32(out, 0);
    wr32(out, 0);
    wr32(out, 0);
    if (dx10) {
        wr32(out, f);
        // This is kDimensionTexture2D. The DX10 array size that follows counts cubes, not faces.
        wr32(out, 3);  // TEXTURE2D
        wr32(out, image.cubeMap ? kMiscTextureCube : 0);
        wr32(out, image.cubeMap ? image.arraySize / 6 : image.arraySize);
        wr32(out, 0);
    }
    for (const Subresource& s : image.subresources) {
        uint32_t pitch, rows;
        uint64_t n;
        subresourceLayout(f, s.width, s.height, pitch, rows, n);
        // Only pitch bytes of each row are written, so a larger rowPitch in memory leaves no
        // padding in the file.
        for (uint32_t y = 0; y < rows; ++y) {
            const uint8_t* row = s.data.data() + std::size_t(y) * s.rowPitch;
            out.insert(out.end(), row, row + pitch);
        }
    }
    return true;
}

}  // namespace img::detail

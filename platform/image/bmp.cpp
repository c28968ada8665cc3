// Our own BMP reader (1/4/8-bit palettes, also run-length encoded; 16-bit 555 and bit fields,
// 24-bit, 32-bit; bottom-up and top-down) to RGBA8, and a 24-bit writer.
#include <algorithm>

#include "platform/image/internal.h"

namespace img::detail {
namespace {

// Values of the info header's compression field.
constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// Scales a masked field to 0..255 with rounding: mask 0x7C00 gives shift 10 and max 31, so field
// value 16 becomes (16 x 255 + 15) / 31 = 132; a zero mask reads as 0.
uint8_t channel(uint32_t pixel, uint32_t mask) {
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const uint32_t max = mask >> shift;
    return uint8_t((uint64_t((pixel & mask) >> shift) * 255 + max / 2) / max);
}

// True when the set bits form one unbroken run or there are none: after the trailing zeros go, m +
// 1 is a power of two, so 0xF0 passes and 0x50 (0x5 after shifting) fails.
bool contiguous(uint32_t m) {
    if (m == 0) return true;
    while ((m & 1u) == 0) m >>= 1;
    return (m & (m + 1)) == 0;
}

// Decodes BI_RLE8 (bits 8) or BI_RLE4 (bits 4) codes into dst (width x height RGBA8, top row
// first, every pixel already palette entry 0, which is what the pixels the codes skip keep).
// Codes: a count and an index (RLE4: two indices taking turns) repeat; 0,0 ends the row; 0,1
// ends the bitmap; 0,2,dx,dy moves right and on by rows; 0,n (n >= 3) copies n indices, padded
// to an even byte count. Runs past the right edge are cut there, rows past the last one are
// dropped. Data that stops before the end-of-bitmap code is whole when its codes reached the
// last pixel (some writers leave the code out), cut short otherwise.
bool decodeRle(const uint8_t* data, std::size_t size, uint32_t bits, uint32_t width, uint32_t height, bool topDown,
               const std::vector<uint8_t>& palette, uint8_t* dst, std::string* error) {
    uint32_t x = 0, row = 0;  // row counts in file order: from the bottom unless top-down
    // Writes the palette entry only inside the image but always advances x, so pixels off the edge
    // still move the position.
    auto put = [&](uint32_t index) {
        if (x < width && row < height) {
            // Bottom-up files put file row 0 at the last output row.
            const uint32_t y = topDown ? row : height - 1 - row;
            std::memcpy(dst + (std::size_t(y) * width + x) * 4, &palette[4 * index], 4);
        }
        ++x;
    };
    // True once the position has passed the last pixel in file order.
    auto pastLastPixel = [&] { return row >= height || (row + 1 == height && x >= width); };
    std::size_t pos = 0;
    for (;;) {
        // With under two bytes left, data that already reached the last pixel counts as complete.
        if (size - pos < 2) {
            if (pastLastPixel()) return true;
            return fail(error, "BMP: run-length data ends before its end-of-bitmap code");
        }
        const uint32_t count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // Runs stop at the right edge and the rest of the count is dropped, not wrapped; in
            // RLE4 the high nibble comes first, so count 5 with 0x12 gives 1, 2, 1, 2, 1.
            for (uint32_t i = 0; i < count && x < width; ++i)
                put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0xF));
            continue;
        }
        if (value == 0) {  // end of row
            x = 0;
            ++row;
        } else if (value == 1) {  // end of bitmap
            return true;
        } else if (value == 2) {  // delta
            if (size - pos < 2) return fail(error, "BMP: run-length data ends inside a delta code");
            // A delta may move past the width or height; put then discards what lands there.
            x += data[pos];
            row += data[pos + 1];
            pos += 2;
        } else {  // absolute run of value indices
            // RLE4 packs two indices per byte, so 5 indices take 3 bytes padded to 4; in RLE8, 7
            // indices take 7 bytes padded to 8.
            const std::size_t bytes = bits == 8 ? value : (value + 1) / 2;
            const std::size_t padded = bytes + (bytes & 1);
            if (size - pos < padded) return fail(error, "BMP: run-length data ends inside an absolute run");
            for (uint32_t i = 0; i < value && x < width; ++i)
                put(bits == 8 ? data[pos + i] : (i % 2 == 0 ? data[pos + i / 2] >> 4 : data[pos + i / 2] & 0xF));
            pos += padded;
        }
    }
}

}  // namespace

bool decodeBmp(const uint8_t* bytes, std::size_t size, Image& out, std::string* error) {
    // The 14-byte file header plus the smallest, 12-byte core info header.
    if (size < 14 + 12) return fail(error, "BMP: file of " + std::to_string(size) + " bytes is shorter than its headers");
    if (bytes[0] != 'B' || bytes[1] != 'M') return fail(error, "BMP: bad magic");
    uint32_t dataOffset = rd32(bytes + 10);
    const uint32_t headerSize = rd32(bytes + 14);
    if (headerSize != 12 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 64 &&
        headerSize != 108 && headerSize != 124)
        return fail(error, "BMP: unknown info header size " + std::to_string(headerSize));
    if (size < 14 + std::size_t(headerSize)) return fail(error, "BMP: file ends inside the info header");
    const uint8_t* info = bytes + 14;
    int64_t width, height;
    uint32_t bits, compression = BI_RGB, colorsUsed = 0;
    uint32_t paletteEntrySize = 4;
    if (headerSize == 12) {  // BITMAPCOREHEADER
        width = rd16(info + 4);
        // The core header stores a 16-bit width and a 16-bit height read as signed, so a negative
        // height can mark top-down rows.
        height = int16_t(rd16(info + 6));
        if (rd16(info + 8) != 1) return fail(error, "BMP: plane count is not 1");
        bits = rd16(info + 10);
        paletteEntrySize = 3;
    } else {
        width = rds32(info + 4);
        height = rds32(info + 8);
        if (rd16(info + 12) != 1) return fail(error, "BMP: plane count is not 1");
        bits = rd16(info + 14);
        compression = rd32(info + 16);
        colorsUsed = rd32(info + 32);
    }
    // A negative height stores the top row first; its magnitude is the height.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0)
        return fail(error, "BMP: zero or negative size " + std::to_string(width) + "x" + std::to_string(height));
    if (width > kMaxDimension || height > kMaxDimension)
        return fail(error, "BMP: size " + std::to_string(width) + "x" + std::to_string(height) + " beyond " +
                               std::to_string(kMaxDimension));
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    if (rle && bits != (compression == BI_RLE8 ? 8u : 4u))
        return fail(error, "BMP: " + std::string(compression == BI_RLE8 ? "RLE8" : "RLE4") + " on a " +
                               std::to_string(bits) + "-bit bitmap");
    if (!rle && compression != BI_RGB && compression != BI_BITFIELDS && compression != BI_ALPHABITFIELDS)
        return fail(error, "BMP: compression " + std::to_string(compression) + " is not supported");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return fail(error, "BMP: bit count " + std::to_string(bits) + " is not supported");
    // Bit fields are accepted only on 16- and 32-bit bitmaps.
    if (!rle && compression != BI_RGB && bits != 16 && bits != 32)
        return fail(error, "BMP: bit fields on a " + std::to_string(bits) + "-bit bitmap");

    // Channel masks for 16 and 32 bits.
    uint32_t masks[4] = {0, 0, 0, 0};
    std::size_t headersEnd = 14 + std::size_t(headerSize);  // and the bit fields after a plain header
    if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        const int count = (compression == BI_ALPHABITFIELDS) ? 4 : 3;
        if (headerSize < 40) return fail(error, "BMP: bit fields with a core header");
        // The masks sit right after the 40-byte part: inside the larger headers, after the plain one.
        headersEnd = std::max(headersEnd, 14 + 40 + 4 * std::size_t(count));
        if (size < headersEnd) return fail(error, "BMP: file ends inside the bit fields");
        const uint8_t* m = info + 40;
        for (int i = 0; i < count; ++i) masks[i] = rd32(m + 4 * i);
        // Three masks with a header of 56 bytes or more also carry an alpha mask at info offset
        // 52.
        if (count == 3 && headerSize >= 56) masks[3] = rd32(info + 52);
        // Each mask must fit the pixel width, be one contiguous run and share no bit with another.
        const uint64_t limit = bits == 32 ? 0xFFFFFFFFull : 0xFFFFull;
        for (uint32_t mask : masks)
            if (mask > limit || !contiguous(mask)) return fail(error, "BMP: bad channel mask");
        if ((masks[0] & masks[1]) | (masks[0] & masks[2]) | (masks[0] & masks[3]) | (masks[1] & masks[2]) |
            (masks[1] & masks[3]) | (masks[2] & masks[3]))
            return fail(error, "BMP: channel masks overlap");
    } else if (bits == 16) {
        // Plain 16-bit pixels use these masks and no alpha mask, so alpha is 255.
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    }
    // Up to 8 bits the table has 2^bits entries; colorsUsed limits how many are read, so an 8-bit
    // file with colorsUsed 16 reads 16 entries and leaves 240 black.
    const uint32_t paletteSize = bits <= 8 ? 1u << bits : 0;
    const uint32_t paletteCount = colorsUsed == 0 ? paletteSize : std::min(colorsUsed, paletteSize);
    // Writers that leave the offset at 0 put the pixels right after the palette.
    if (dataOffset == 0) dataOffset = uint32_t(headersEnd + std::size_t(paletteCount) * paletteEntrySize);
    // Pixels read from inside the headers would be the headers' own bytes.
    if (dataOffset < headersEnd)
        return fail(error, "BMP: pixel data offset " + std::to_string(dataOffset) + " points into the headers, which end at " +
                               std::to_string(headersEnd));

    // The palette.
    std::vector<uint8_t> palette;  // RGBA entries
    if (bits <= 8) {
        if (headersEnd + std::size_t(paletteCount) * paletteEntrySize > size)
            return fail(error, "BMP: file ends inside the palette");
        // Sized for every index the pixel bits can hold, so no index in the data reads past the
        // table.
        palette.assign(std::size_t(paletteSize) * 4, 0);
        for (uint32_t i = 0; i < paletteCount; ++i) {
            const uint8_t* e = bytes + headersEnd + std::size_t(i) * paletteEntrySize;
            palette[4 * i] = e[2];
            palette[4 * i + 1] = e[1];
            palette[4 * i + 2] = e[0];
            palette[4 * i + 3] = 255;
        }
        for (uint32_t i = paletteCount; i < paletteSize; ++i) palette[4 * i + 3] = 255;  // missing entries: black
    }

    if (rle) {
        if (dataOffset > size) return fail(error, "BMP: pixel data offset " + std::to_string(dataOffset) + " beyond the file");
        if (!decodedSizeFits("BMP", uint32_t(width), uint32_t(height), size, error)) return false;
        Image img;
        makeRgba8(img, uint32_t(width), uint32_t(height), FileKind::BMP);
        uint8_t* dst = img.subresources[0].data.data();
        // Every pixel starts as palette entry 0 before the codes run.
        for (std::size_t i = 0; i < std::size_t(width) * std::size_t(height); ++i) std::memcpy(dst + 4 * i, &palette[0], 4);
        if (!decodeRle(bytes + dataOffset, size - dataOffset, bits, uint32_t(width), uint32_t(height), topDown, palette,
                       dst, error))
            return false;
        out = std::move(img);
        return true;
    }

    // Rows are padded to a multiple of 4 bytes: width 3 at 24 bits is 9 bytes, so ((3 x 24 + 31) /
    // 32) x 4 = 12.
    const uint64_t stride = ((uint64_t(width) * bits + 31) / 32) * 4;
    const uint64_t need = stride * uint64_t(height);
    // The offset is checked first so size - dataOffset cannot wrap.
    if (dataOffset > size || need > size - dataOffset)
        return fail(error, "BMP: truncated: " + std::to_string(width) + "x" + std::to_string(height) + "x" +
                               std::to_string(bits) + " needs " + std::to_string(need) + " bytes of pixels at offset " +
                               std::to_string(dataOffset) + ", the file has " + std::to_string(size));

    Image img;
    makeRgba8(img, uint32_t(width), uint32_t(height), FileKind::BMP);
    uint8_t* dst = img.subresources[0].data.data();
    const bool alphaMask = masks[3] != 0;
    for (int64_t y = 0; y < height; ++y) {
        // Bottom-up files give output row y from file row height - 1 - y.
        const int64_t fileRow = topDown ? y : height - 1 - y;
        const uint8_t* row = bytes + dataOffset + std::size_t(fileRow) * stride;
        uint8_t* o = dst + std::size_t(y) * std::size_t(width) * 4;
        for (int64_t x = 0; x < width; ++x, o += 4) {
            switch (bits) {
                case 1: case 4: case 8: {
                    const uint32_t perByte = 8 / bits;
                    const uint8_t byte = row[x / perByte];
                    // The leftmost pixel is in the high bits: 4-bit x = 0 uses shift 4 and x = 1
                    // shift 0; 1-bit x = 0 uses shift 7.
                    const uint32_t shift = 8 - bits * (uint32_t(x % perByte) + 1);
                    const uint32_t index = (byte >> shift) & ((1u << bits) - 1);
                    std::memcpy(o, &palette[4 * index], 4);
                    break;
                }
                case 16: case 32: {
                    const uint32_t p = bits == 16 ? rd16(row + 2 * x) : rd32(row + 4 * x);
                    // Plain 32-bit pixels are BGR plus an ignored fourth byte, so alpha is always
                    // 255.
                    if (bits == 32 && compression == BI_RGB) {
                        o[0] = row[4 * x + 2], o[1] = row[4 * x + 1], o[2] = row[4 * x], o[3] = 255;
                    } else {
                        o[0] = channel(p, masks[0]);
                        o[1] = channel(p, masks[1]);
                        o[2] = channel(p, masks[2]);
                        o[3] = alphaMask ? channel(p, masks[3]) : 255;
                    }
                    break;
                }
                case 24:
                    o[0] = row[3 * x + 2], o[1] = row[3 * x + 1], o[2] = row[3 * x], o[3] = 255;
                    break;
            }
        }
    }
    out = std::move(img);
    return true;
}

bool encodeBmp(const uint8_t* rgba, uint32_t width, uint32_t height, std::vector<uint8_t>& out, std::string* error) {
    // Same padding rule as the reader: width 5 gives 15 bytes of pixels per row, padded to 16.
    const uint64_t stride = ((uint64_t(width) * 24 + 31) / 32) * 4;
    const uint64_t pixels = stride * height;
    // 54 is the 14-byte file header plus the 40-byte info header; the whole file size must fit its
    // 32-bit field.
    if (pixels + 54 > 0xFFFFFFFFull) return fail(error, "BMP: image too large for a bitmap file");
    out.clear();
    out.reserve(std::size_t(pixels) + 54);
    out.push_back('B');
    out.push_back('M');
    // File size, then the reserved word, the pixel offset 54 and the info header size 40.
    wr32(out, uint32_t(pixels + 54));
    wr32(out, 0);
    wr32(out, 54);
    wr32(out, 40);
    wr32(out, width);
    wr32(out, height);  // bottom-up
    wr16(out, 1);
    wr16(out, 24);
    wr32(out, BI_RGB);
    wr32(out, uint32_t(pixels));
    wr32(out, 2835);  // 72 dpi
    wr32(out, 2835);
    // Zero colors used and important: no palette follows.
    wr32(out, 0);
    wr32(out, 0);
    // Last row first to match the positive height, each pixel written as BGR with alpha dropped.
    for (uint32_t y = height; y-- > 0;) {
        const uint8_t* row = rgba + std::size_t(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) {
            out.push_back(row[4 * x + 2]);
            out.push_back(row[4 * x + 1]);
            out.push_back(row[4 * x]);
        }
        // Pads each row from 3 x width bytes up to the stride.
        for (uint64_t pad = uint64_t(width) * 3; pad < stride; ++pad) out.push_back(0);
    }
    return true;
}

}  // namespace img::detail

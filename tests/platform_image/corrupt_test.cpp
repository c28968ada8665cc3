// Truncated, corrupt and absurd files give false with a reason: never a crash, a hang or a huge
// allocation. Run under the sanitizer build too.
#include <cstring>

#include "helpers.h"
#include "platform/image/internal.h"

using namespace imagetest;
using imagetools::DdsSpec;

namespace {

// Stores v little-endian, low byte first, as DDS and BMP header fields are laid out; b.at() throws
// std::out_of_range rather than writing past the end of a short fixture.
void put32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (8 * i));
}
// Stores v big-endian, high byte first, as PNG stores its IHDR width, height and chunk CRCs.
void putBE32(Bytes& b, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = uint8_t(v >> (8 * (3 - i)));
}

// Bitwise reflected CRC-32 with polynomial 0xEDB88320, starting from all ones and inverted at the
// end, as PNG chunk CRCs use. (0u - (c & 1u)) is all ones when the low bit is set and zero
// otherwise, so the polynomial is XORed in without a branch.
uint32_t crc32(const uint8_t* p, std::size_t n) {
    uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// Rewrites the PNG IHDR's size and fixes its CRC, so only the size is wrong.
Bytes pngWithSize(Bytes png, uint32_t w, uint32_t h) {
    // IHDR follows the 8-byte signature: length at 8, type at 12, width at 16, height at 20, five
    // one-byte fields at 24..28, CRC at 29. The CRC covers type plus data, 4 + 13 = 17 bytes from
    // offset 12.
    putBE32(png, 16, w);
    putBE32(png, 20, h);
    putBE32(png, 29, crc32(&png[12], 17));
    return png;
}

// Rewrites the SOF size of a baseline or progressive JPEG.
Bytes jpegWithSize(Bytes jpg, uint32_t w, uint32_t h) {
    // Starts at 2 to skip the SOI marker and stops while i + 8 is still in range. Only the first
    // FF C0 (baseline) or FF C2 (progressive) pair is rewritten. The SOF segment holds length (2),
    // precision (1), height (2) and width (2), so the height sits at i+5 and the width at i+7,
    // truncated to 16 bits each.
    for (std::size_t i = 2; i + 9 < jpg.size(); ++i)
        if (jpg[i] == 0xFF && (jpg[i + 1] == 0xC0 || jpg[i + 1] == 0xC2)) {
            jpg[i + 5] = uint8_t(h >> 8), jpg[i + 6] = uint8_t(h);
            jpg[i + 7] = uint8_t(w >> 8), jpg[i + 8] = uint8_t(w);
            return jpg;
        }
    // A non-fatal failure: the unchanged file is returned, so the caller's following expectation
    // also runs and reports.
    ADD_FAILURE() << "no SOF marker";
    return jpg;
}

// The valid fixtures that the corruptions start from. whole: the shortest prefix that still holds
// every pixel of the top level (0: the whole file); run-length bitmaps need neither their last
// end-of-row nor their end-of-bitmap code, and a palette image's levels below the top may be
// missing (as some writers store them).
struct Valid {
    std::string name;
    Bytes file;
    std::size_t whole = 0;
    // whole = 0 means any cut at all must be refused, so the shortest acceptable file is the full
    // file.
    std::size_t shortest() const { return whole ? whole : file.size(); }
};
// The last end-of-row code (0,0) and the end-of-bitmap code (0,1) take two bytes each.
constexpr std::size_t kRleEndCodes = 4;

std::vector<Valid> valids() {
    const Bytes px = imagetools::pattern(6, 5, 2);
    DdsSpec bc;
    // 10x6 with 4 levels is the full chain: 10x6, 5x3, 2x1, 1x1. Each level's size comes from
    // dxgiLevelBytes with the halved dimensions floored at 1.
    bc.width = 10, bc.height = 6, bc.mipLevels = 4, bc.dxgiFormat = 71;
    for (uint32_t m = 0; m < 4; ++m)
        bc.subresources.push_back(Bytes(imagetools::dxgiLevelBytes(71, std::max(1u, 10u >> m), std::max(1u, 6u >> m)), 0x5A));
    DdsSpec legacyConverted;
    legacyConverted.width = 3, legacyConverted.height = 3;
    legacyConverted.legacy = imagetools::legacy::r5g6b5();
    // r5g6b5 uses 2 bytes per pixel: 3 pixels x 2 bytes x 3 rows = 18 bytes.
    legacyConverted.subresources.push_back(Bytes(18, 0x33));
    DdsSpec paletted;
    paletted.width = 4, paletted.height = 2, paletted.mipLevels = 2;
    paletted.legacy = imagetools::legacy::p8();
    paletted.palette = Bytes(1024, 0x77);
    // Level 0 of 4x2 holds 8 one-byte indices and level 1 (2x1) holds 2. The 1024-byte palette is
    // 256 entries of 4 bytes each.
    paletted.subresources = {Bytes(8, 3), Bytes(2, 200)};
    Bytes runs(std::size_t(12) * 5 * 4);
    // The first channel changes every 3 pixels and the third every 7, so each 12-pixel row splits
    // into short runs that the run-length encoders can compress.
    for (std::size_t i = 0; i < runs.size() / 4; ++i) {
        const uint8_t c = uint8_t((i / 3) % 5 * 50);
        runs[4 * i] = c, runs[4 * i + 1] = uint8_t(255 - c), runs[4 * i + 2] = uint8_t((i / 7) % 2 * 90), runs[4 * i + 3] = 255;
    }
    const Bytes palettedFile = imagetools::ddsBytes(paletted);
    const Bytes rle8 = imagetools::bmpBytes(12, 5, runs, {8, false, false, true});
    const Bytes rle4 = imagetools::bmpBytes(12, 5, runs, {4, true, false, true});
    // The P8 fixture's whole is its size minus 2, the size of its last level. A file missing that
    // whole level must still load, so every cut from there on must keep the top level.
    return {
        {"png", imagetools::pngBytes(6, 5, px)},
        {"png_palette", imagetools::pngBytes(6, 5, px, {3, 8})},
        {"png_interlaced16", imagetools::pngBytes(6, 5, px, {6, 16, true})},
        {"jpeg", imagetools::jpegBytes(16, 16, gradient(16, 16))},
        {"jpeg_progressive", imagetools::jpegBytes(16, 16, gradient(16, 16), 90, false, true)},
        {"bmp24", imagetools::bmpBytes(6, 5, px)},
        {"bmp8", imagetools::bmpBytes(6, 5, px, {8})},
        {"bmp32v4", imagetools::bmpBytes(6, 5, px, {32, true, true})},
        {"bmp8_rle", rle8, rle8.size() - kRleEndCodes},
        {"bmp4_rle_top_down", rle4, rle4.size() - kRleEndCodes},
        {"dds_legacy", imagetools::ddsRgba8(6, 5, {px}, false)},
        {"dds_dx10_bc1_mips", imagetools::ddsBytes(bc)},
        {"dds_cube", imagetools::cubeDds(4, {}, 3, true)},
        {"dds_legacy_converted", imagetools::ddsBytes(legacyConverted)},
        {"dds_legacy_p8_mips", palettedFile, palettedFile.size() - 2},
    };
}

// Refused with a reason (that holds `reason` when given).
void expectRefused(const Bytes& file, const std::string& what, const std::string& reason = {}) {
    // The error must be non-empty. With the default empty reason, find returns 0, so that last
    // check always passes.
    img::Image im;
    std::string error;
    EXPECT_FALSE(img::loadImageMemory(file.data(), file.size(), im, true, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
    EXPECT_NE(error.find(reason), std::string::npos) << what << ": " << error;
}

// Loads; the result may be either, as long as it is consistent.
void loadAnyway(const Bytes& file) {
    // A helper for mutated input, where either outcome is acceptable. On success the image must
    // agree with itself: mipLevels x arraySize subresources, each of exactly the size
    // subresourceLayout gives for its format and dimensions. On failure a reason must be given. An
    // ASSERT here ends only this helper call.
    img::Image im;
    std::string error;
    if (img::loadImageMemory(file.data(), file.size(), im, true, &error)) {
        ASSERT_EQ(im.subresources.size(), std::size_t(im.mipLevels) * im.arraySize);
        for (const auto& s : im.subresources) {
            uint32_t pitch, rows;
            uint64_t bytes;
            ASSERT_TRUE(img::subresourceLayout(im.dxgiFormat, s.width, s.height, pitch, rows, bytes));
            ASSERT_EQ(s.data.size(), bytes);
        }
    } else {
        EXPECT_FALSE(error.empty());
    }
}

// Guards the corruption tests below: if a fixture did not load on its own, their refusals would
// prove nothing.
TEST(CorruptImage, TheValidFixturesLoad) {
    for (const Valid& v : valids()) {
        img::Image im;
        std::string error;
        EXPECT_TRUE(img::loadImageMemory(v.file.data(), v.file.size(), im, true, &error)) << v.name << ": " << error;
    }
}

// Every prefix shorter than shortest(), including the empty one, must be refused. Example:
// bmp8_rle cut 4, 3, 2 or 1 bytes short of its end loses only end codes and must still load.
TEST(CorruptImage, EveryTruncationIsRefused) {
    for (const Valid& v : valids()) {
        for (std::size_t n = 0; n < v.shortest(); ++n)
            expectRefused(Bytes(v.file.begin(), v.file.begin() + n), v.name + " cut to " + std::to_string(n));
        // Cut after its last pixel: the same image.
        img::Image full;
        // Reference top level for the cuts that are allowed to load.
        ASSERT_TRUE(img::loadImageMemory(v.file.data(), v.file.size(), full, false)) << v.name;
        for (std::size_t n = v.shortest(); n < v.file.size(); ++n) {
            const Bytes cut(v.file.begin(), v.file.begin() + n);
            img::Image im;
            std::string error;
            ASSERT_TRUE(img::loadImageMemory(cut.data(), cut.size(), im, false, &error)) << v.name << " cut to " << n << ": " << error;
            // Only subresource 0 is compared, since a P8 file cut inside its last level may load
            // with fewer levels.
            EXPECT_EQ(im.subresources[0].data, full.subresources[0].data) << v.name << " cut to " << n;
        }
    }
}

TEST(CorruptImage, TruncatedFilesOnDiskAreRefused) {
    TempFolder tmp;
    for (const Valid& v : valids())
        for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(3), v.file.size() / 2, v.shortest() - 1}) {
            const std::wstring path = tmp.wfile(v.name + "_" + std::to_string(n));
            ASSERT_TRUE(imagetools::writeFile(path, Bytes(v.file.begin(), v.file.begin() + n)));
            img::Image im;
            std::string error;
            EXPECT_FALSE(img::loadImageFile(path, im, false, &error)) << v.name << " " << n;
            EXPECT_FALSE(error.empty());
        }
}

TEST(CorruptImage, BadMagicIsRefused) {
    for (const Valid& v : valids()) {
        Bytes b = v.file;
        // Flipping bit 5 changes a magic letter's case, for example 'D' to 'd' or 'B' to 'b'. The
        // non-letter first bytes of PNG and JPEG change too.
        b[0] ^= 0x20;
        expectRefused(b, v.name + " magic byte 0");
        b = v.file;
        b[1] = 'x';
        expectRefused(b, v.name + " magic byte 1");
    }
}

// Every header byte changed in a few ways: false or a consistent image, never a crash.
TEST(CorruptImage, HeaderBytesChangedNeverCrash) {
    for (const Valid& v : valids())
        for (std::size_t i = 0; i < std::min<std::size_t>(v.file.size(), 200); ++i)
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(v.file[i] ^ 0x80), uint8_t(v.file[i] + 1)}) {
                Bytes b = v.file;
                b[i] = value;
                SCOPED_TRACE(v.name + " byte " + std::to_string(i));
                loadAnyway(b);
            }
}

// Every third byte of the whole file, pixel data included, is XORed with 0x55, one byte at a time.
TEST(CorruptImage, PayloadBytesChangedNeverCrash) {
    for (const Valid& v : valids())
        for (std::size_t i = 0; i < v.file.size(); i += 3) {
            Bytes b = v.file;
            b[i] ^= 0x55;
            SCOPED_TRACE(v.name + " byte " + std::to_string(i));
            loadAnyway(b);
        }
}

// ---- DDS fields ----

Bytes ddsLegacy(uint32_t w, uint32_t h, uint32_t mips = 1) {
    std::vector<Bytes> levels;
    // mips 0 still yields one level, and each level's dimensions are halved and floored at 1.
    for (uint32_t m = 0; m < std::max(1u, mips); ++m)
        levels.push_back(imagetools::pattern(std::max(1u, w >> m), std::max(1u, h >> m)));
    return imagetools::ddsRgba8(w, h, levels, false);
}

TEST(CorruptImage, DdsFields) {
    const Bytes base = ddsLegacy(4, 4, 3);
    // Copies the valid 4x4, 3-level file and overwrites one little-endian 32-bit field, so each
    // case has exactly one defect.
    auto with = [&](std::size_t at, uint32_t v) {
        Bytes b = base;
        put32(b, at, v);
        return b;
    };
    // offsets: 4 header size, 8 flags, 12 height, 16 width, 28 mips, 76 pf size, 80 pf flags,
    // 84 fourCC, 88 bit count, 92.. masks, 112 caps2
    expectRefused(with(4, 0), "header size 0");
    expectRefused(with(4, 1000), "header size 1000");
    expectRefused(with(76, 0), "pixel format size 0");
    expectRefused(with(12, 0), "height 0");
    expectRefused(with(16, 0), "width 0");
    expectRefused(with(12, 16385), "height beyond 16384");
    expectRefused(with(16, 0xFFFFFFFFu), "width 2^32-1");
    // A full chain for 4x4 is 3 levels (4, 2, 1), so 4 is one too many.
    expectRefused(with(28, 4), "4 mips for 4x4");
    expectRefused(with(28, 0xFFFFFFFFu), "mip count 2^32-1");
    expectRefused(with(16, 16384), "16384 wide but the data of 4");
    expectRefused(with(88, 12), "bit count 12");
    // A mask of 0x1FF shares bits with the next channel, while 0x101 sets bits 0 and 8 only, so
    // its run of bits is not contiguous.
    expectRefused(with(92, 0x1FF), "red mask overlapping green");
    expectRefused(with(92, 0x101), "red mask with a gap");
    expectRefused(with(80, 0), "no pixel format flags");
    expectRefused(with(80, 0x4), "four-character code 0");
    expectRefused(with(80, 0x200), "YUV");
    expectRefused(with(112, 0x200), "cube without faces");
    expectRefused(with(112, 0x200 | 0x400), "cube with one face");
    expectRefused(with(112, 0x200000), "volume");
    // Sets only the palette flag; the bit count is still the base's 32.
    expectRefused(with(80, 0x20), "palette indices of 32 bits");
    DdsSpec p8;
    p8.width = 4, p8.height = 4;
    p8.legacy = imagetools::legacy::p8();
    p8.palette = Bytes(1024, 1);
    p8.subresources = {Bytes(16, 2)};
    const Bytes paletted = imagetools::ddsBytes(p8);
    // 128 is the 4-byte magic plus the 124-byte header, so this cuts the 1024-byte palette at byte
    // 1000.
    expectRefused(Bytes(paletted.begin(), paletted.begin() + 128 + 1000), "cut inside the palette");
    // The single level loses its last index, so no whole level remains.
    expectRefused(Bytes(paletted.begin(), paletted.end() - 1), "palette present, indices cut");
    // A wrong bit count is read past only when the data has exactly the size of 8-bit indices.
    p8.legacy->bitCount = 16;
    // 4x4 at 16 bits per pixel is 32 bytes, which fits the stated bit count but not the 16 bytes
    // of 8-bit indices.
    p8.subresources = {Bytes(32, 2)};
    expectRefused(imagetools::ddsBytes(p8), "palette image of 16 bits, data of 16 bits", "palette image of 16 bits per pixel");
    // 15 bytes is one short of the 16 bytes that 8-bit indices of 4x4 need.
    p8.subresources = {Bytes(15, 2)};
    expectRefused(imagetools::ddsBytes(p8), "palette image of 16 bits, data short of 8 bits", "palette image of 16 bits per pixel");
}

// A palette image cut inside a level keeps the levels before the cut, and says so; one that
// stores fewer levels than it states, whole, is a writer's habit and loads without a word.
TEST(CorruptImage, PaletteDdsCutInsideALevelKeepsItsWholeLevelsWithAWarning) {
    DdsSpec p8;
    // The three levels are 8x4, 4x2 and 2x1: 32, 8 and 2 index bytes.
    p8.width = 8, p8.height = 4, p8.mipLevels = 3;
    p8.legacy = imagetools::legacy::p8();
    p8.palette = Bytes(1024, 9);
    p8.subresources = {Bytes(32, 1), Bytes(8, 2), Bytes(2, 3)};
    const Bytes full = imagetools::ddsBytes(p8);
    const std::size_t data = 128 + 1024;  // where the indices start
    p8.subresources.pop_back();
    const Bytes twoStored = imagetools::ddsBytes(p8);
    const struct {
        const char* what;
        Bytes file;
        uint32_t levels;  // 0: refused
        std::string warning;
    } cases[] = {
        {"whole", full, 3, ""},
        {"two of three levels stored", twoStored, 2, ""},
        {"cut inside level 2", Bytes(full.begin(), full.begin() + data + 32 + 8 + 1), 2,
         "DDS: palette image cut inside mip level 2, 2 of 3 levels kept"},
        {"cut inside level 1", Bytes(full.begin(), full.begin() + data + 32 + 3), 1,
         "DDS: palette image cut inside mip level 1, 1 of 3 levels kept"},
        {"cut inside level 0", Bytes(full.begin(), full.begin() + data + 31), 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        img::Image im;
        std::string error, warning;
        // This overload also takes a warning string, which stays empty for a full load and for
        // stored levels that end on a level boundary.
        const bool loaded = img::loadImageMemory(c.file.data(), c.file.size(), im, false, &error, &warning);
        EXPECT_EQ(loaded, c.levels > 0) << error;
        EXPECT_EQ(warning, c.warning);
        if (!loaded) continue;
        EXPECT_EQ(im.mipLevels, c.levels);
        ASSERT_EQ(im.subresources.size(), c.levels);
        // The last kept level decodes to RGBA8. Example, 2 levels: (8 >> 1) x (4 >> 1) x 4 = 32
        // bytes; 3 levels: 2 x 1 x 4 = 8.
        EXPECT_EQ(im.subresources.back().data.size(), std::size_t(8 >> (c.levels - 1)) * (4 >> (c.levels - 1)) * 4);
    }

    // From a file, the warning names it.
    TempFolder tmp;
    // The same cut as the "cut inside level 1" case, written to disk.
    const Bytes cut(full.begin(), full.begin() + data + 32 + 3);
    ASSERT_TRUE(imagetools::writeFile(tmp.wfile("cut.dds"), cut));
    img::Image im;
    std::string warning;
    // The error pointer may be null when only the warning is wanted.
    ASSERT_TRUE(img::loadImageFile(tmp.wfile("cut.dds"), im, true, nullptr, &warning));
    // From a file, the warning is prefixed with the narrow path and ": ".
    EXPECT_EQ(warning, tmp.file("cut.dds") + ": DDS: palette image cut inside mip level 1, 1 of 3 levels kept");
}

TEST(CorruptImage, DdsDx10Fields) {
    DdsSpec s;
    s.width = 8, s.height = 8, s.mipLevels = 2, s.dxgiFormat = 71;
    // 8x8 with 2 levels: the top level and one 4x4 level.
    s.subresources = {imagetools::bc1Solid(0x1234, 4), imagetools::bc1Solid(0x1234, 1)};
    const Bytes base = imagetools::ddsBytes(s);
    {
        img::Image im;
        // The unmodified DX10 file must load, so each refusal below comes from its single changed
        // field.
        ASSERT_TRUE(img::loadImageMemory(base.data(), base.size(), im, false));
    }
    auto with = [&](std::size_t at, uint32_t v) {
        Bytes b = base;
        put32(b, at, v);
        return b;
    };
    // DX10 header at 128: format, dimension, misc, array size, misc2
    expectRefused(with(128, 0), "format 0");
    expectRefused(with(128, 999), "format 999");
    expectRefused(with(128, 20), "format 20 (not supported)");
    expectRefused(with(132, 4), "3-D");
    expectRefused(with(132, 1), "buffer");
    expectRefused(with(132, 7), "dimension 7");
    // A 1-D resource cannot have a height of 8.
    expectRefused(with(132, 2), "1-D of height 8");
    expectRefused(with(140, 2), "array size 2, data of 1");
    expectRefused(with(140, 0xFFFFFFFFu), "array size 2^32-1");
    expectRefused(with(140, 2049), "array size beyond 2048");
    expectRefused(with(136, 4), "cube with the data of one face");
    Bytes cube = with(136, 4);
    // 2^30 cubes of 6 faces is 6 x 2^30 faces, more than 2^32, and far beyond the 2048 array
    // limit.
    put32(cube, 140, 0x40000000u);
    expectRefused(cube, "2^30 cubes");
    Bytes nonSquare = imagetools::cubeDds(4, {}, 1, true);
    // Offset 16 is the width; faces of 8x4 are not square.
    put32(nonSquare, 16, 8);
    expectRefused(nonSquare, "cube of 8x4 faces");
    // 140 stops 8 bytes into the 20-byte DX10 header, which spans 128..147.
    expectRefused(Bytes(base.begin(), base.begin() + 140), "cut inside the DX10 header");
}

TEST(CorruptImage, DdsHugeStatedSizeAllocatesNothing) {
    // A header claiming 16384 x 16384 RGBA32F with the full chain and 2048 slices: refused from the
    // byte count alone.
    DdsSpec s;
    // 15 levels is the full chain for 16384 (log2 16384 + 1). At 16 bytes per pixel the top level
    // alone is 16384 x 16384 x 16 = 4 GiB, times 2048 slices, against a file that holds 64 data
    // bytes.
    s.width = 16384, s.height = 16384, s.mipLevels = 15, s.arraySize = 2048, s.dxgiFormat = 2;
    s.subresources = {Bytes(64)};
    expectRefused(imagetools::ddsBytes(s), "huge dds");
}

// ---- BMP fields ----

TEST(CorruptImage, BmpFields) {
    // The BMP file header is 14 bytes and the 40-byte info header follows, so pixel data may start
    // no earlier than 54.
    const Bytes base = imagetools::bmpBytes(6, 5, imagetools::pattern(6, 5));
    auto with = [&](std::size_t at, uint32_t v) {
        Bytes b = base;
        put32(b, at, v);
        return b;
    };
    // offsets: 10 data offset, 14 info size, 18 width, 22 height, 26 planes (16-bit) + bits, 30 compression
    expectRefused(with(10, 0xFFFFFFF0u), "data offset beyond the file");
    expectRefused(with(10, uint32_t(base.size())), "data offset at the end");
    // Offsets 2, 14 and 53 each land inside the 54 bytes of headers.
    for (uint32_t inside : {2u, 14u, 14u + 40u - 1u})
        expectRefused(with(10, inside), "data offset " + std::to_string(inside), "points into the headers, which end at 54");
    Bytes fields = imagetools::bmpBytes(6, 5, imagetools::pattern(6, 5), {32, false, true});
    // Writing the 40-byte header size keeps the three 4-byte bit-field masks right after it, so
    // the headers end at 54 + 12 = 66 and offset 62 is inside them.
    put32(fields, 14, 40);  // the plain header, its three bit fields after it
    put32(fields, 10, 14 + 40 + 8);
    expectRefused(fields, "data offset inside the bit fields", "points into the headers, which end at 66");
    expectRefused(with(14, 7), "info header size 7");
    expectRefused(with(14, 0xFFFFFFFFu), "info header size 2^32-1");
    expectRefused(with(18, 0), "width 0");
    expectRefused(with(22, 0), "height 0");
    // A negative height means top-down rows, so -20000 is still checked against the size limit.
    // 0x80000000 is INT_MIN, whose magnitude does not fit in int32.
    expectRefused(with(18, uint32_t(-6)), "negative width");
    expectRefused(with(18, 20000), "width 20000");
    expectRefused(with(22, uint32_t(-20000)), "top-down height 20000");
    expectRefused(with(22, 0x80000000u), "height INT_MIN");
    expectRefused(with(18, 16384), "16384 wide, data of 6");
    // One write covers the 16-bit plane count at 26 and the 16-bit bit count at 28.
    expectRefused(with(26, 2 | (24 << 16)), "two planes");
    expectRefused(with(26, 1 | (7 << 16)), "bit count 7");
    expectRefused(with(26, 1 | (0 << 16)), "bit count 0");
    expectRefused(with(30, 1), "RLE8 on 24 bits");
    expectRefused(with(30, 2), "RLE4 on 24 bits");
    expectRefused(with(30, 4), "JPEG inside");
    expectRefused(with(30, 3), "bit fields on 24 bits");
    // 8-bit with a palette count beyond the file
    Bytes pal = imagetools::bmpBytes(6, 5, imagetools::pattern(6, 5), {8});
    // Offset 46 is the palette colour count. 256 entries of 4 bytes make 1024 palette bytes, and
    // the data offset is moved past them to match.
    put32(pal, 46, 256);
    put32(pal, 10, 14 + 40 + 1024);
    expectRefused(pal, "palette of 256 in a short file");
}

TEST(CorruptImage, BmpRunLengthCodes) {
    const std::vector<std::array<uint8_t, 3>> palette = {{1, 2, 3}, {4, 5, 6}};
    // A 4-pixel-wide, 8-bit RLE bitmap with a two-entry palette. Codes are (count, index) runs,
    // (0,0) end of row, (0,1) end of bitmap, (0,2,dx,dy) delta, and (0,n,...) absolute runs of n
    // indices.
    auto rle8 = [&](int32_t heightField, const Bytes& codes) { return imagetools::bmpRleBytes(4, heightField, 8, palette, codes); };
    // Row 0 gets four pixels of index 1 and ends, then the codes stop with row 1 still to fill.
    expectRefused(rle8(2, {4, 1, 0, 0}), "no end-of-bitmap code, a row missing");
    expectRefused(rle8(2, {4, 1, 0, 0, 3, 1}), "no end-of-bitmap code, a pixel missing");
    expectRefused(rle8(-2, {4, 1, 0, 0, 3, 1, 0}), "top-down, a pixel missing, then a cut code");
    expectRefused(rle8(2, {0, 2, 3, 0, 0, 0, 3, 1}), "a delta, then a pixel missing");
    expectRefused(rle8(2, {}), "no codes at all");
    expectRefused(rle8(2, {0, 2, 1}), "cut inside a delta");
    expectRefused(rle8(2, {0, 5, 1, 1, 1}), "cut inside an absolute run");
    // An absolute run of odd length is padded to an even byte count, so the 0 after the three
    // indices is read as the pad and leaves a lone 1.
    expectRefused(rle8(2, {0, 3, 1, 1, 1, 0, 1}), "absolute run without its pad byte, then a cut code");
    Bytes wrongBits = rle8(2, {0, 1});
    // Offset 30 is the compression field; 2 selects RLE4.
    put32(wrongBits, 30, 2);  // RLE4 on an 8-bit bitmap
    expectRefused(wrongBits, "RLE4 on 8 bits");
    // 16384 x 16384 from a few bytes: refused before a gigabyte is allocated.
    expectRefused(imagetools::bmpRleBytes(16384, 16384, 8, palette, {0, 1}), "huge from an end-of-bitmap code");
    Bytes offset = rle8(2, {0, 1});
    put32(offset, 10, 0xFFFFFF00u);
    expectRefused(offset, "data offset beyond the file");
}

TEST(CorruptImage, BmpPaletteIndexBeyondThePaletteIsBlack) {
    // Two palette entries, a pixel that names entry 200: black, no read beyond the palette.
    Bytes px = imagetools::solid(2, 1, {10, 20, 30, 255});
    // Pixel 1 gets its own colour, so the palette has exactly two entries.
    px[4] = 40, px[5] = 50, px[6] = 60;
    Bytes b = imagetools::bmpBytes(2, 1, px, {8});
    // 2 one-byte indices padded to the 4-byte row boundary: the single row is the file's last 4
    // bytes.
    const std::size_t data = b.size() - 4;
    b[data + 1] = 200;
    img::Image im;
    std::string error;
    ASSERT_TRUE(img::loadImageMemory(b.data(), b.size(), im, false, &error)) << error;
    // The out-of-range index decodes to black with alpha 255.
    EXPECT_EQ(im.subresources[0].data, (Bytes{10, 20, 30, 255, 0, 0, 0, 255}));
}

// ---- PNG and JPEG fields ----

TEST(CorruptImage, PngFields) {
    const Bytes base = imagetools::pngBytes(6, 5, imagetools::pattern(6, 5));
    expectRefused(pngWithSize(base, 0, 5), "width 0");
    expectRefused(pngWithSize(base, 6, 0), "height 0");
    expectRefused(pngWithSize(base, 100000, 5), "width 100000");
    expectRefused(pngWithSize(base, 6, 0x7FFFFFFFu), "height 2^31-1");
    expectRefused(pngWithSize(base, 16384, 16384), "16384 square in a tiny file");
    expectRefused(pngWithSize(base, 60, 50), "larger than its data");
    Bytes crc = base;
    // Byte 20 is the first height byte, changed while the CRC at 29 stays the same.
    crc[20] ^= 1;  // IHDR height changed without its CRC
    expectRefused(crc, "IHDR CRC");
    Bytes depth = base;
    depth[24] = 3;  // bit depth 3
    // The CRC is recomputed, so only the bit depth is wrong.
    putBE32(depth, 29, crc32(&depth[12], 17));
    expectRefused(depth, "bit depth 3");
    Bytes type = base;
    type[25] = 5;  // colour type 5
    putBE32(type, 29, crc32(&type[12], 17));
    expectRefused(type, "colour type 5");
    // an IDAT byte changed: its CRC no longer matches
    Bytes data = base;
    data[41 + 8 + 2] ^= 0x10;
    expectRefused(data, "IDAT CRC");
}

// Flat images pack thousands of RGBA8 bytes into each file byte (one-bit grey some 33,000): any
// size up to 8192 x 8192 loads whatever its file; beyond, a file far too small is refused before
// its pixels are allocated. Decoding 8192 x 8192 takes seconds here, so the rule is asked
// directly for the large sizes, with the sizes of real flat files.
TEST(CorruptImage, DecodedSizeRuleAllowsAnyFileUpTo8192Square) {
    struct Case {
        uint32_t width, height;
        std::size_t fileBytes;
        bool fits;
    };
    // Every size up to 8192 x 8192 fits, even with a 1-byte file, as does 4096 x 4097. Beyond that
    // the file size decides: 16384 x 16384 (1 GiB decoded) is refused in 33 KiB but allowed in 256
    // KiB.
    for (const Case& c : {Case{8192, 8192, 25 * 1024, true}, Case{8192, 8192, 45 * 1024, true}, Case{8192, 8192, 1, true},
                          Case{4096, 4097, 2116, true}, Case{8193, 8192, 45 * 1024, false},
                          Case{16384, 16384, 33 * 1024, false}, Case{16384, 16384, 256 * 1024, true},
                          Case{16384, 8192, 45 * 1024, false}}) {
        std::string error;
        EXPECT_EQ(img::detail::decodedSizeFits("PNG", c.width, c.height, c.fileBytes, &error), c.fits)
            << c.width << "x" << c.height << " in " << c.fileBytes << " bytes: " << error;
        // The error is filled exactly when the size is refused.
        EXPECT_EQ(error.empty(), c.fits) << c.width << "x" << c.height;
    }
}

TEST(CorruptImage, PngDecodedSizeIsBoundedByTheFileSize) {
    struct Case {
        uint32_t width, height;
        int colorType, bitDepth;
        bool loads;
    };
    // The cases pair width, height, colour type and bit depth. 16384 x 64 exceeds 8192 in width
    // but not in pixel count, so it must still load.
    for (const Case& c : {Case{2048, 2048, 0, 1, true}, Case{1024, 1024, 3, 4, true}, Case{16384, 64, 0, 1, true},
                          Case{16384, 16384, 0, 1, false}}) {
        const Bytes file = imagetools::pngBlack(c.width, c.height, c.colorType, c.bitDepth);
        ASSERT_FALSE(file.empty());
        img::Image im;
        std::string error;
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " type " +
                                 std::to_string(c.colorType) + " depth " + std::to_string(c.bitDepth) + " in " +
                                 std::to_string(file.size()) + " bytes";
        EXPECT_EQ(img::loadImageMemory(file.data(), file.size(), im, false, &error), c.loads) << what << ": " << error;
        if (c.loads) {
            EXPECT_EQ(im.width, c.width) << what;
            // The alpha of the last pixel, the last byte of the buffer: decoding must have filled
            // it.
            EXPECT_EQ(im.subresources[0].data[4 * (std::size_t(c.width) * c.height - 1) + 3], 255) << what;
        } else {
            // The refusal names the decoded byte count: for 16384 x 16384, 16384 x 16384 x 4 =
            // 1073741824.
            EXPECT_NE(error.find("PNG: " + std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 " decodes to " + std::to_string(uint64_t(c.width) * c.height * 4) +
                                 " bytes, too many for a file of " + std::to_string(file.size()) + " bytes"),
                      std::string::npos)
                << what << ": " << error;
        }
    }
}

TEST(CorruptImage, JpegFields) {
    const Bytes base = imagetools::jpegBytes(16, 16, gradient(16, 16));
    expectRefused(jpegWithSize(base, 0, 16), "width 0");
    expectRefused(jpegWithSize(base, 16, 0), "height 0");
    // 65000 still fits SOF's 16-bit field, so the width value itself is what gets refused.
    expectRefused(jpegWithSize(base, 65000, 16), "width 65000");
    expectRefused(jpegWithSize(base, 16000, 16000), "16000 square in a tiny file");
    expectRefused(jpegWithSize(base, 64, 64), "larger than its data");
    const Bytes progressive = imagetools::jpegBytes(16, 16, gradient(16, 16), 90, false, true);
    expectRefused(jpegWithSize(progressive, 16000, 16000), "progressive 16000 square");
    expectRefused(jpegWithSize(progressive, 32, 32), "progressive larger than its data");
    // the end marker missing
    expectRefused(Bytes(base.begin(), base.end() - 2), "no EOI");
    // garbage after the start marker
    Bytes junk = {0xFF, 0xD8, 0xFF, 0x00, 0x00, 0x12, 0x34};
    expectRefused(junk, "junk");
}

TEST(CorruptImage, OnlyMagicBytes) {
    // Each input is only its format's signature, with no header after it.
    expectRefused({'D', 'D', 'S', ' '}, "dds magic only");
    expectRefused({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, "png signature only");
    expectRefused({0xFF, 0xD8, 0xFF}, "jpeg start only");
    expectRefused({'B', 'M'}, "bmp magic only");
}

}  // namespace

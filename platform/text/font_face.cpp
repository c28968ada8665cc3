/*
 * Wraps one FreeType face opened from an in-memory copy of a font file. load checks the file size
 * when it can be read, reads the bytes, opens the face, rejects non-scalable faces and builds a
 * FontFaceInfo from the naming and OS/2 tables. The face owns the bytes FreeType reads in place
 * and a share of the library, and remembers the last size key set, so lineMetrics, renderGlyph and
 * kerning call FT_Set_Char_Size only when the requested size changes. Each face also takes an id
 * from a process-wide counter.
 */
#include "platform/text/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <utility>

#include "platform/os/files.h"
#include "platform/text/freetype_library.h"

namespace txt {
namespace {

// The largest collections of glyphs (CJK faces) stay well below this.
constexpr std::uintmax_t kMaxFontFileBytes = 128u << 20;
// Glyphs beyond this many pixels on a side are not rasterised (a broken outline can claim any
// size, and FreeType would allocate the whole bitmap).
constexpr long kMaxGlyphExtent = 4096;
// Light hinting snaps only vertically: the shapes keep their design widths while the baselines
// and x-height stay crisp.
constexpr FT_Int32 kLoadFlags = FT_LOAD_TARGET_LIGHT;

// Each face takes the next value, so ids are distinct within the process and 0 is never issued;
// relaxed ordering suffices since only uniqueness matters.
std::atomic<std::uint64_t> nextFaceId{1};

// 26.6 fixed point has 64 units per pixel, e.g. 832 gives 13.0.
float fromFixed26_6(FT_Pos value) { return static_cast<float>(value) / 64.0f; }

// Maps each byte to the code point of the same value, i.e. Latin-1 decoding; null gives an empty
// string.
std::wstring widen(const char* text) {
    std::wstring result;
    if (text)
        for (const char* c = text; *c; ++c) result += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    return result;
}

// An odd trailing byte is dropped, and a high surrogate without a following low one is kept as a
// single unit.
std::wstring decodeUtf16BigEndian(const FT_Byte* bytes, FT_UInt length) {
    std::wstring result;
    for (FT_UInt i = 0; i + 1 < length; i += 2) {
        char32_t unit = static_cast<char32_t>((bytes[i] << 8) | bytes[i + 1]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < length) {
            const char32_t low = static_cast<char32_t>((bytes[i + 2] << 8) | bytes[i + 3]);
            if (low >= 0xDC00 && low < 0xE000) {
                // For example D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        result += static_cast<wchar_t>(unit);
    }
    return result;
}

// A name of the naming table in one of its Unicode encodings, US English preferred; empty when the
// face has none.
std::wstring unicodeName(FT_Face face, FT_UShort nameId) {
    std::wstring fallback;
    const FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameId) continue;
        // Only these records are taken, because every record is decoded as UTF-16BE; names in
        // other encodings are skipped.
        const bool windowsUnicode = name.platform_id == TT_PLATFORM_MICROSOFT &&
                                    (name.encoding_id == TT_MS_ID_UNICODE_CS || name.encoding_id == TT_MS_ID_UCS_4);
        const bool unicode = windowsUnicode || name.platform_id == TT_PLATFORM_APPLE_UNICODE;
        if (!unicode) continue;
        // A US English Windows record wins at once; otherwise the first Unicode record met is kept
        // as the fallback.
        if (windowsUnicode && name.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES)
            return decodeUtf16BigEndian(name.string, name.string_len);
        if (fallback.empty()) fallback = decodeUtf16BigEndian(name.string, name.string_len);
    }
    return fallback;
}

// The first of the names that the face has, else FreeType's own (Latin-1) reading of it.
std::wstring firstName(FT_Face face, std::initializer_list<FT_UShort> nameIds, const char* lastResort) {
    // Ids are tried in the order given; an id with no usable record moves on to the next, and only
    // when all are empty does FreeType's own name apply.
    for (FT_UShort id : nameIds)
        if (std::wstring name = unicodeName(face, id); !name.empty()) return name;
    return widen(lastResort);
}

FontFaceInfo describeFace(FT_Face face, const std::wstring& path) {
    FontFaceInfo info;
    info.path = path;
    info.family = firstName(face, {TT_NAME_ID_TYPOGRAPHIC_FAMILY, TT_NAME_ID_FONT_FAMILY}, face->family_name);
    // Takes only the plain family record, so it differs from family when the face also has a
    // typographic family.
    info.legacyFamily = firstName(face, {TT_NAME_ID_FONT_FAMILY}, face->family_name);
    info.style = firstName(face, {TT_NAME_ID_TYPOGRAPHIC_SUBFAMILY, TT_NAME_ID_FONT_SUBFAMILY}, face->style_name);
    info.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    info.monospace = FT_IS_FIXED_WIDTH(face);
    // Weight starts from the bold flag and is replaced by the OS/2 weight class when it lies in
    // 1..1000; the width class is taken only within 1..9, otherwise stretch keeps its default.
    info.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) info.weight = os2->usWeightClass;
        if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) info.stretch = os2->usWidthClass;
    }
    return info;
}

// Copies a rendered bitmap as top-down 8-bit coverage; 1-bit bitmaps (embedded strikes) widen to
// 0 or 255. Other pixel modes are not coverage and give false.
bool copyCoverage(const FT_Bitmap& bitmap, GlyphBitmap& out) {
    const int width = static_cast<int>(bitmap.width), height = static_cast<int>(bitmap.rows);
    if (width == 0 || height == 0) return true;  // blank glyphs (spaces) have no pixels in any mode
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return false;
    out.width = width;
    out.height = height;
    out.coverage.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (int row = 0; row < height; ++row) {
        // The pitch always steps one row down; with an upward flow the buffer starts at the bottom row.
        const int sourceRow = bitmap.pitch >= 0 ? row : height - 1 - row;
        const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(sourceRow) * std::abs(bitmap.pitch);
        std::uint8_t* target = out.coverage.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width);
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(target, source, static_cast<std::size_t>(width));
        } else {
            // Mono rows pack eight pixels per byte, most significant bit first; e.g. x = 10 reads
            // byte 1 with mask 0x20.
            for (int x = 0; x < width; ++x) target[x] = (source[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return true;
}

}  // namespace

bool isUsablePixelSize(float pixelSize) { return pixelSize > 0.0f && pixelSize <= kMaxPixelSize; }

// Rounds to 26.6 units, e.g. 12.5 gives 800; the minimum of 1 keeps tiny usable sizes apart from
// 0, which marks an unusable size.
int pixelSizeKey(float pixelSize) {
    if (!isUsablePixelSize(pixelSize)) return 0;
    return std::max(1, static_cast<int>(std::lround(pixelSize * 64.0f)));
}

// result is set on every return path, and Ok only together with a face.
std::unique_ptr<FontFace> FontFace::load(std::shared_ptr<FreeTypeLibrary> library, const std::wstring& path,
                                         Result& result) {
    if (path.empty()) {
        result = Result::InvalidArgument;
        return nullptr;
    }
    if (!library) {
        result = Result::Failed;
        return nullptr;
    }
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(os::nativePath(path), error);
    // A size that cannot be read does not stop loading; readWholeFile then decides whether the
    // file is there.
    if (!error && size > kMaxFontFileBytes) {
        result = Result::FileTooLarge;
        return nullptr;
    }
    std::string bytes;
    if (!os::readWholeFile(path, bytes)) {
        result = Result::FileNotFound;
        return nullptr;
    }
    FT_Face face = nullptr;
    const auto* data = reinterpret_cast<const FT_Byte*>(bytes.data());
    if (FT_New_Memory_Face(library->handle(), data, static_cast<FT_Long>(bytes.size()), 0, &face) != 0) {
        result = Result::BadFormat;
        return nullptr;
    }
    // Faces without outlines are released and refused, so every face kept can be set to any usable
    // pixel size.
    if (!FT_IS_SCALABLE(face)) {
        FT_Done_Face(face);
        result = Result::BadFormat;
        return nullptr;
    }
    FontFaceInfo info = describeFace(face, path);
    result = Result::Ok;
    return std::unique_ptr<FontFace>(new FontFace(std::move(library), std::move(bytes), face, std::move(info)));
}

FontFace::FontFace(std::shared_ptr<FreeTypeLibrary> library, std::string bytes, FT_FaceRec_* face, FontFaceInfo info)
    : library_(std::move(library)),
      bytes_(std::move(bytes)),
      face_(face),
      info_(std::move(info)),
      id_(nextFaceId.fetch_add(1, std::memory_order_relaxed)) {}

// The destructor body runs before the members are destroyed, so the face is released while bytes_
// and library_ still exist.
FontFace::~FontFace() { FT_Done_Face(face_); }

bool FontFace::hasKerning() const { return FT_HAS_KERNING(face_); }

bool FontFace::selectSize(float pixelSize) {
    const int key = pixelSizeKey(pixelSize);
    if (key == 0) return false;
    if (key == selectedSize_) return true;
    // Cleared before the call so a failed FT_Set_Char_Size leaves no stale key and the next
    // request tries again.
    selectedSize_ = 0;
    if (FT_Set_Char_Size(face_, 0, key, 72, 72) != 0) return false;  // 72 dpi: one point is one pixel
    selectedSize_ = key;
    return true;
}

LineMetrics FontFace::lineMetrics(float pixelSize) {
    LineMetrics metrics;
    if (!selectSize(pixelSize)) return metrics;
    const FT_Size_Metrics& size = face_->size->metrics;
    metrics.ascender = fromFixed26_6(size.ascender);
    // FreeType gives the descender as a negative offset below the baseline; negating it makes it a
    // positive distance.
    metrics.descender = -fromFixed26_6(size.descender);
    metrics.lineHeight = fromFixed26_6(size.height);
    return metrics;
}

unsigned FontFace::glyphIndex(char32_t codePoint) const {
    // FreeType returns 0 when the face has no glyph for the code point.
    return FT_Get_Char_Index(face_, static_cast<FT_ULong>(codePoint));
}

// out is reset first; after a failure it still carries glyphIndex, and advance too when the glyph
// loaded.
bool FontFace::renderGlyph(unsigned glyphIndex, float pixelSize, GlyphBitmap& out) {
    out = GlyphBitmap{};
    out.glyphIndex = glyphIndex;
    if (!selectSize(pixelSize)) return false;
    if (FT_Load_Glyph(face_, glyphIndex, kLoadFlags) != 0) return false;
    FT_GlyphSlot slot = face_->glyph;
    out.advance = fromFixed26_6(slot->advance.x);
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_BBox box;
        FT_Outline_Get_CBox(&slot->outline, &box);
        // The box is in 26.6 units, divided by 64 to whole pixels; e.g. a width of 300000 units is
        // 4687 pixels and is refused.
        if ((box.xMax - box.xMin) / 64 > kMaxGlyphExtent || (box.yMax - box.yMin) / 64 > kMaxGlyphExtent)
            return false;
    }
    // Bitmap glyphs are already rendered; outlines are rasterised with 8-bit antialiasing, giving
    // the gray mode copyCoverage accepts.
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    return copyCoverage(slot->bitmap, out);
}

// Takes glyph indices from glyphIndex and returns only the horizontal adjustment in pixels; 0 when
// the face has no kerning, the size is unusable or the lookup fails.
float FontFace::kerning(unsigned leftGlyph, unsigned rightGlyph, float pixelSize) {
    if (!FT_HAS_KERNING(face_) || !selectSize(pixelSize)) return 0.0f;
    FT_Vector delta{};
    if (FT_Get_Kerning(face_, leftGlyph, rightGlyph, FT_KERNING_DEFAULT, &delta) != 0) return 0.0f;
    return fromFixed26_6(delta.x);
}

}  // namespace txt

#pragma once
// One scalable font face loaded from a font file: what it is (family, weight, style), its line
// metrics at a pixel size, and its glyphs rasterised as 8-bit coverage.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/result.h"

struct FT_FaceRec_;

namespace txt {

class FreeTypeLibrary;

// Pixel sizes outside (0, kMaxPixelSize] draw and measure nothing: a glyph bitmap grows with the
// square of the size, so the size is bounded before anything is rasterised.
inline constexpr float kMaxPixelSize = 1024.0f;
bool isUsablePixelSize(float pixelSize);
// The size in 1/64 pixel that FreeType works in; also the size part of glyph cache keys.
int pixelSizeKey(float pixelSize);

struct FontFaceInfo {
    std::wstring path;
    std::wstring family;        // typographic family ("DejaVu Sans" for every width and weight of it)
    std::wstring legacyFamily;  // the older, narrower family name ("DejaVu Sans Condensed")
    std::wstring style;   // "Bold", "Oblique", "Condensed Bold", ...
    int weight = 400;     // 100 (thin) .. 900 (black); 400 regular, 700 bold
    int stretch = 5;      // 1 (ultra-condensed) .. 9 (ultra-expanded); 5 normal
    bool italic = false;  // italic or oblique
    bool monospace = false;
};

// Vertical metrics at one pixel size, in pixels; both ascender and descender are distances
// from the baseline (>= 0 for ordinary fonts).
struct LineMetrics {
    float ascender = 0.0f;
    float descender = 0.0f;
    float lineHeight = 0.0f;  // baseline to baseline
};

struct GlyphBitmap {
    unsigned glyphIndex = 0;
    float advance = 0.0f;  // pen movement in pixels
    int left = 0;          // bitmap's left edge from the pen position
    int top = 0;           // bitmap's top edge above the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage;  // width x height, rows top-down
};

class FontFace {
public:
    // Reads the file through the OS layer. Null (and result telling why) when it is no usable font.
    static std::unique_ptr<FontFace> load(std::shared_ptr<FreeTypeLibrary> library, const std::wstring& path,
                                          Result& result);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontFaceInfo& info() const { return info_; }
    // Unique for the whole run (unlike an address), so caches keyed by it never mix faces up.
    std::uint64_t id() const { return id_; }
    bool hasKerning() const;

    // The calls below select the pixel size on the face; an unusable size gives empty results.
    LineMetrics lineMetrics(float pixelSize);
    // 0 (the missing-glyph box) when the face has no glyph for the code point.
    unsigned glyphIndex(char32_t codePoint) const;
    // False when the glyph cannot be loaded or is larger than any atlas could hold.
    bool renderGlyph(unsigned glyphIndex, float pixelSize, GlyphBitmap& out);
    // Pen adjustment between two glyphs in pixels (negative pulls them together).
    float kerning(unsigned leftGlyph, unsigned rightGlyph, float pixelSize);

private:
    FontFace(std::shared_ptr<FreeTypeLibrary> library, std::string bytes, FT_FaceRec_* face, FontFaceInfo info);
    bool selectSize(float pixelSize);

    std::shared_ptr<FreeTypeLibrary> library_;
    std::string bytes_;  // FreeType reads the face from this buffer for as long as the face lives
    FT_FaceRec_* face_;
    FontFaceInfo info_;
    std::uint64_t id_;
    int selectedSize_ = 0;
};

}  // namespace txt

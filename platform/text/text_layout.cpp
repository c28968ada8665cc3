/*
 * Turns a string into quads on atlas pages. paragraphs() splits at '\n' and fetches each glyph
 * from the atlas, which also fills the atlas. LineBuilder kerns each paragraph into lines: wrap()
 * picks the break points and build() records pen positions. layoutText() aligns the block and each
 * line in the box and emits screen and texture rectangles. measureText() runs the same layout at
 * the origin and reads its boxes.
 */
#include "platform/text/text_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/text/font_face.h"
#include "platform/text/glyph_atlas.h"

namespace txt {
namespace {

// Tolerance for "the word still fits": pen positions are sums of floats.
constexpr float kFitSlack = 1e-3f;

// The code point stays beside its glyph so wrapping can still test for spaces.
struct Item {
    char32_t codePoint;
    const AtlasGlyph* glyph;
};

struct PlacedGlyph {
    const AtlasGlyph* glyph;
    float x;  // pen position from the line's start
};

struct Line {
    std::vector<PlacedGlyph> glyphs;
    float width = 0.0f;
};

// The ideographic space and the no-break space count as break points too.
bool isSpace(char32_t c) { return c == U' ' || c == 0x3000 || c == 0xA0; }

// Control characters have no glyph to show; '\n' is handled by the caller.
bool isControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// Rounds half up to a whole pixel: 2.5 gives 3, -2.5 gives -2.
float snap(float value) { return std::floor(value + 0.5f); }

class LineBuilder {
public:
    // Whether the face kerns is read once, so faces without kerning skip the per-pair call.
    LineBuilder(FontFace& face, float pixelSize) : face_(face), pixelSize_(pixelSize), kerned_(face.hasKerning()) {}

    // Pen advance from item a to item b when b follows a on one line.
    float kerning(const Item& a, const Item& b) const {
        return kerned_ ? face_.kerning(a.glyph->glyphIndex, b.glyph->glyphIndex, pixelSize_) : 0.0f;
    }

    Line build(const std::vector<Item>& items, std::size_t begin, std::size_t end) const {
        Line line;
        float pen = 0.0f;
        for (std::size_t i = begin; i < end; ++i) {
            // The pair adjustment comes before the glyph it moves; the width ends after the last
            // advance.
            if (i > begin) pen += kerning(items[i - 1], items[i]);
            line.glyphs.push_back({items[i].glyph, pen});
            pen += items[i].glyph->advance;
        }
        line.width = pen;
        return line;
    }

    // Greedy word wrap: a line ends before the space run that precedes the first word reaching
    // past maxWidth; the spaces at a break are dropped. A word wider than the box stays whole.
    void wrap(const std::vector<Item>& items, float maxWidth, std::vector<Line>& lines) const {
        std::size_t start = 0;
        while (start < items.size()) {
            std::size_t breakAt = 0;  // start of the last space run inside the line; 0: none yet
            float pen = 0.0f;
            std::size_t i = start;
            for (; i < items.size(); ++i) {
                if (i > start) pen += kerning(items[i - 1], items[i]);
                pen += items[i].glyph->advance;
                if (isSpace(items[i].codePoint)) {
                    // Only the first space of a run is recorded, so the line ends before the whole
                    // run.
                    if (i > start && !isSpace(items[i - 1].codePoint)) breakAt = i;
                } else if (pen > maxWidth + kFitSlack && breakAt > start) {
                    break;
                }
            }
            // The rest fit, or had no break point, so it becomes the last line.
            if (i == items.size()) {
                lines.push_back(build(items, start, items.size()));
                return;
            }
            // With maxWidth 50 and advances of 10, "ab cde" reaches 60 at 'e', so the line is "ab"
            // (width 20) and the next starts at 'c'.
            lines.push_back(build(items, start, breakAt));
            start = breakAt;
            while (start < items.size() && isSpace(items[start].codePoint)) ++start;
        }
    }

private:
    FontFace& face_;
    float pixelSize_;
    bool kerned_;
};

std::vector<std::vector<Item>> paragraphs(const std::wstring& text, FontFace& face, float pixelSize,
                                          GlyphAtlas& atlas) {
    std::vector<std::vector<Item>> result(1);
    for (wchar_t unit : text) {
        // The unsigned cast keeps a signed wchar_t from sign-extending.
        const char32_t c = static_cast<char32_t>(static_cast<std::uint32_t>(unit));
        if (c == U'\n') {
            result.emplace_back();
        } else if (!isControl(c)) {
            // Glyphs the atlas cannot give are dropped and take no advance.
            if (const AtlasGlyph* glyph = atlas.glyph(face, pixelSize, c)) result.back().push_back({c, glyph});
        }
    }
    return result;
}

// The far bit wins over centre. With zero room, centred text is centred on origin and far-aligned
// text ends there.
float alignedStart(float origin, float room, float extent, unsigned flags, unsigned centre, unsigned far) {
    if (flags & far) return origin + room - extent;
    if (flags & centre) return origin + (room - extent) * 0.5f;
    return origin;
}

}  // namespace

void TextRect::include(const TextRect& other) {
    if (other.empty()) return;
    if (empty()) {
        *this = other;
        return;
    }
    x0 = std::min(x0, other.x0);
    y0 = std::min(y0, other.y0);
    x1 = std::max(x1, other.x1);
    y1 = std::max(y1, other.y1);
}

TextLayout layoutText(const std::wstring& text, FontFace* face, float pixelSize, const LayoutBox& box,
                      unsigned flags, GlyphAtlas& atlas) {
    TextLayout layout;
    // Each of these returns an empty layout with zero line count.
    if (!face || text.empty() || !isUsablePixelSize(pixelSize)) return layout;

    const LineBuilder builder(*face, pixelSize);
    const bool wrapping = !(flags & kNoWordWrap) && box.w > 0.0f;
    std::vector<Line> lines;
    for (const std::vector<Item>& items : paragraphs(text, *face, pixelSize, atlas)) {
        // An empty paragraph becomes one empty line, so blank lines keep their height.
        if (wrapping && !items.empty())
            builder.wrap(items, box.w, lines);
        else
            lines.push_back(builder.build(items, 0, items.size()));
    }

    const LineMetrics metrics = face->lineMetrics(pixelSize);
    layout.lineCount = static_cast<int>(lines.size());
    layout.lineHeight = metrics.lineHeight;
    const float blockHeight = metrics.lineHeight * static_cast<float>(lines.size());
    // The block is aligned once as a whole; each line then sits one line height below the last.
    const float top = snap(alignedStart(box.y, box.h, blockHeight, flags, kAlignVCenter, kAlignBottom));
    const float pageSize = static_cast<float>(atlas.pageSize());

    float left = 0.0f, right = 0.0f;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const Line& line = lines[n];
        const float lineTop = top + metrics.lineHeight * static_cast<float>(n);
        // Centring a 40-pixel line in x=10, w=101 gives 10 + 30.5 = 40.5, snapped to 41.
        const float start = snap(alignedStart(box.x, box.w, line.width, flags, kAlignCenter, kAlignRight));
        const float baseline = snap(lineTop + metrics.ascender);
        // left and right follow pen advances, not ink, across all lines.
        left = n == 0 ? start : std::min(left, start);
        right = n == 0 ? start + line.width : std::max(right, start + line.width);
        for (const PlacedGlyph& placed : line.glyphs) {
            const AtlasGlyph& glyph = *placed.glyph;
            // Its advance is already in the line width; only the quad is skipped.
            if (glyph.page < 0) continue;
            GlyphQuad quad;
            // The pen is snapped before the bearing is added, so glyph edges land on whole pixels.
            quad.x0 = snap(start + placed.x) + static_cast<float>(glyph.left);
            quad.y0 = baseline - static_cast<float>(glyph.top);
            quad.x1 = quad.x0 + static_cast<float>(glyph.width);
            quad.y1 = quad.y0 + static_cast<float>(glyph.height);
            // Texture coordinates cover the bitmap only, not the padding beside it.
            quad.u0 = static_cast<float>(glyph.x) / pageSize;
            quad.v0 = static_cast<float>(glyph.y) / pageSize;
            quad.u1 = static_cast<float>(glyph.x + glyph.width) / pageSize;
            quad.v1 = static_cast<float>(glyph.y + glyph.height) / pageSize;
            quad.page = glyph.page;
            layout.quads.push_back(quad);
            layout.inkBox.include({quad.x0, quad.y0, quad.x1, quad.y1});
        }
    }
    // Height is line count times line height, whatever the ink.
    layout.advanceBox = {left, top, right, top + blockHeight};
    return layout;
}

TextMetrics measureText(const std::wstring& text, FontFace* face, float pixelSize, GlyphAtlas& atlas,
                        float wrapWidth) {
    // A zero-width box with left and top alignment anchors the text at the origin.
    const unsigned flags = wrapWidth > 0.0f ? 0u : static_cast<unsigned>(kNoWordWrap);
    const TextLayout layout = layoutText(text, face, pixelSize, {0.0f, 0.0f, wrapWidth, 0.0f}, flags, atlas);
    TextMetrics metrics;
    metrics.lineCount = layout.lineCount;
    // The top is 0 here, so the height is line count times line height.
    metrics.height = layout.advanceBox.height();
    metrics.ink = layout.inkBox;
    metrics.width = layout.advanceBox.width();
    return metrics;
}

}  // namespace txt

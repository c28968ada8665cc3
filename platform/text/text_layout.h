#pragma once
// Lays a string out in a box: lines broken at '\n' (and at spaces when wrapping), aligned
// horizontally and vertically, each visible glyph turned into a quad on an atlas page. Pixel
// coordinates, origin at the top left, y growing downwards.
#include <string>
#include <vector>

namespace txt {

class FontFace;
class GlyphAtlas;

// Flag bits with the values the drawing calls pass. Left and top are the zero defaults.
enum TextFlags : unsigned {
    kAlignLeft = 0x0,
    kAlignCenter = 0x1,
    kAlignRight = 0x2,
    kAlignTop = 0x0,
    kAlignVCenter = 0x4,
    kAlignBottom = 0x8,
    kNoWordWrap = 0x10,
    kRestoreState = 0x800,  // for the drawing side (leave the pipeline as found); layout ignores it
};

// Where the text goes. A zero width or height makes that side an anchor point: centred text is
// centred on x, right-aligned text ends at x. Wrapping needs a width.
struct LayoutBox {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

struct TextRect {
    float x0 = 0.0f;
    float y0 = 0.0f;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    void include(const TextRect& other);
};

// One glyph to draw: screen rectangle, texture rectangle (0..1 over the page) and the atlas page.
struct GlyphQuad {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
    int page = 0;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    TextRect advanceBox;  // the lines' pen advances by their line heights
    TextRect inkBox;      // the union of the quads: where pixels are drawn
    int lineCount = 0;
    float lineHeight = 0.0f;
};

// Nothing is laid out for a null face (an empty collection), an empty string or a pixel size
// outside (0, kMaxPixelSize]. Glyphs are kerned where the face has kerning; every line starts on
// a whole pixel, so glyphs land on the atlas's pixel grid.
TextLayout layoutText(const std::wstring& text, FontFace* face, float pixelSize, const LayoutBox& box,
                      unsigned flags, GlyphAtlas& atlas);

struct TextMetrics {
    float width = 0.0f;   // the widest line's advance
    float height = 0.0f;  // lines times the line height
    TextRect ink;         // drawn pixels, relative to the top-left of the text
    int lineCount = 0;
};

// The size of the text laid out at the origin, left and top aligned; wrapped at wrapWidth when
// that is positive.
TextMetrics measureText(const std::wstring& text, FontFace* face, float pixelSize, GlyphAtlas& atlas,
                        float wrapWidth = 0.0f);

}  // namespace txt

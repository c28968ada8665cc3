/*
 * Tests layoutText and measureText, which turn a wide string into glyph quads placed inside a
 * LayoutBox from a face, a pixel size, alignment flags and a GlyphAtlas. A layout gives its quads
 * (screen rectangle, atlas coordinates and page), a line count, an advance box and an ink box, and
 * measurement gives width, height, line count and ink. Glyphs are drawn from the shared atlas, so
 * layouts of the same text differ only by where they are placed. Most checks compare a layout with
 * a reference layout shifted by a known offset.
 */
#include "platform/text/text_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/text/font_collection.h"
#include "platform/text/glyph_atlas.h"
#include "tests/platform_text/font_folder.h"

using text_test::FontFolder;
using text_test::kFontsFolder;

namespace {

constexpr float kSize = 20.0f;
// The box is x 100, y 50, width 200, height 80, used by the alignment and wrapping checks.
constexpr txt::LayoutBox kBox{100.0f, 50.0f, 200.0f, 80.0f};

class TextLayoutTest : public testing::Test {
protected:
    // Loads DejaVu Sans and DejaVu Sans Mono and requires both to match exactly, so no fallback
    // face hides a failure.
    void SetUp() override {
        folder_.copy("DejaVuSans.ttf");
        folder_.copy("DejaVuSansMono.ttf");
        fonts_.addFolder(kFontsFolder);
        sans_ = fonts_.find({L"DejaVu Sans"});
        mono_ = fonts_.find({L"DejaVu Sans Mono"});
        ASSERT_TRUE(fonts_.match({L"DejaVu Sans"}).exact);
        ASSERT_TRUE(fonts_.match({L"DejaVu Sans Mono"}).exact);
    }

    // A null face means the proportional DejaVu Sans face.
    txt::TextLayout layout(const std::wstring& text, const txt::LayoutBox& box, unsigned flags,
                           txt::FontFace* face = nullptr) {
        return txt::layoutText(text, face ? face : sans_, kSize, box, flags, atlas_);
    }
    txt::TextMetrics measure(const std::wstring& text, txt::FontFace* face = nullptr, float size = kSize) {
        return txt::measureText(text, face ? face : sans_, size, atlas_);
    }

    FontFolder folder_;
    txt::FontCollection fonts_;
    txt::FontFace* sans_ = nullptr;
    txt::FontFace* mono_ = nullptr;
    txt::GlyphAtlas atlas_;
};

// Same glyphs in the same order, every one moved by (dx, dy).
void expectShifted(const std::vector<txt::GlyphQuad>& moved, const std::vector<txt::GlyphQuad>& base, float dx,
                   float dy) {
    // Only u0 and v1 are compared among the atlas coordinates; matching the page and those corners
    // ties each quad to the same atlas cell.
    ASSERT_EQ(moved.size(), base.size());
    for (std::size_t i = 0; i < base.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(moved[i].x0, base[i].x0 + dx);
        EXPECT_FLOAT_EQ(moved[i].y0, base[i].y0 + dy);
        EXPECT_FLOAT_EQ(moved[i].x1, base[i].x1 + dx);
        EXPECT_FLOAT_EQ(moved[i].y1, base[i].y1 + dy);
        EXPECT_EQ(moved[i].u0, base[i].u0);
        EXPECT_EQ(moved[i].v1, base[i].v1);
        EXPECT_EQ(moved[i].page, base[i].page);
    }
}

}  // namespace

TEST_F(TextLayoutTest, EachAlignmentFlagPlacesTheTextBox) {
    const txt::TextMetrics size = measure(L"Hello");
    const float w = size.width, h = size.height;
    ASSERT_GT(w, 0.0f);
    ASSERT_GT(h, 0.0f);

    struct Case {
        unsigned flags;
        txt::LayoutBox box;
        float x0, y0;  // expected top-left of the advance box, within half a pixel
    };
    // With width w, centring puts the left edge at 100 + (200 - w) / 2 and right alignment at 300
    // - w; the vertical values follow the same pattern with the height 80.
    const float cx = kBox.x + (kBox.w - w) / 2, right = kBox.x + kBox.w - w;
    const float cy = kBox.y + (kBox.h - h) / 2, bottom = kBox.y + kBox.h - h;
    const Case cases[] = {
        {txt::kAlignLeft | txt::kAlignTop, kBox, kBox.x, kBox.y},
        {txt::kAlignCenter, kBox, cx, kBox.y},
        {txt::kAlignRight, kBox, right, kBox.y},
        {txt::kAlignVCenter, kBox, kBox.x, cy},
        {txt::kAlignBottom, kBox, kBox.x, bottom},
        {txt::kAlignCenter | txt::kAlignVCenter, kBox, cx, cy},
        {txt::kAlignRight | txt::kAlignBottom | txt::kNoWordWrap, kBox, right, bottom},
        // What the drawing calls pass: a point, no wrapping, restore state, plus centre or right.
        {0x810, {10, 20, 0, 0}, 10, 20},
        {0x810 | 1, {10, 20, 0, 0}, 10 - w / 2, 20},
        {0x810 | 2, {10, 20, 0, 0}, 10 - w, 20},
    };
    // The reference is laid out at the origin with no flags, so its quads are the unplaced shape
    // every case is compared against.
    const txt::TextLayout reference = layout(L"Hello", {0, 0, 0, 0}, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        const txt::TextLayout placed = layout(L"Hello", c.box, c.flags);
        EXPECT_NEAR(placed.advanceBox.x0, c.x0, 0.5f);
        EXPECT_NEAR(placed.advanceBox.y0, c.y0, 0.5f);
        EXPECT_FLOAT_EQ(placed.advanceBox.width(), w);
        EXPECT_FLOAT_EQ(placed.advanceBox.height(), h);
        // The left edge is rounded to a whole pixel, which is why the expected positions are only
        // checked to half a pixel.
        EXPECT_EQ(placed.advanceBox.x0, std::floor(placed.advanceBox.x0));  // lines start on whole pixels
        // After rounding, every quad is exactly the reference quad moved by the advance box
        // origin.
        expectShifted(placed.quads, reference.quads, placed.advanceBox.x0, placed.advanceBox.y0);
    }

    // 'H' stands on the baseline, one ascender below the top; the quads sample their own atlas cells.
    const float ascender = sans_->lineMetrics(kSize).ascender;
    ASSERT_EQ(reference.quads.size(), 5u);
    EXPECT_FLOAT_EQ(reference.quads[0].y1, ascender);
    for (const txt::GlyphQuad& quad : reference.quads) {
        // One atlas texel per screen pixel: the quad's u and v span times the page size equals its
        // width and height.
        EXPECT_FLOAT_EQ((quad.u1 - quad.u0) * static_cast<float>(atlas_.pageSize()), quad.x1 - quad.x0);
        EXPECT_FLOAT_EQ((quad.v1 - quad.v0) * static_cast<float>(atlas_.pageSize()), quad.y1 - quad.y0);
    }
    // The ink box lies inside the advance box for this text.
    EXPECT_GE(reference.inkBox.x0, reference.advanceBox.x0);
    EXPECT_LE(reference.inkBox.x1, reference.advanceBox.x1);
    EXPECT_GE(reference.inkBox.y0, reference.advanceBox.y0);
    EXPECT_LE(reference.inkBox.y1, reference.advanceBox.y1);
}

TEST_F(TextLayoutTest, MeasurementGrowsWithTheStringAndTheSize) {
    // An empty string measures zero in every field, with no lines at all.
    const txt::TextMetrics empty = measure(L"");
    EXPECT_EQ(empty.width, 0.0f);
    EXPECT_EQ(empty.height, 0.0f);
    EXPECT_EQ(empty.lineCount, 0);
    EXPECT_TRUE(empty.ink.empty());

    const float lineHeight = sans_->lineMetrics(kSize).lineHeight;
    float previous = 0.0f;
    // Each string adds one character, so width must rise strictly, and the trailing space in "ink
    // " counts its advance.
    for (const wchar_t* text : {L"i", L"in", L"ink", L"ink ", L"ink w", L"ink well"}) {
        SCOPED_TRACE(std::filesystem::path(text).string());
        const txt::TextMetrics metrics = measure(text);
        EXPECT_GT(metrics.width, previous);
        EXPECT_FLOAT_EQ(metrics.height, lineHeight);
        EXPECT_EQ(metrics.lineCount, 1);
        EXPECT_GE(metrics.ink.x0, 0.0f);
        // Ink may reach one pixel past the advance width.
        EXPECT_LE(metrics.ink.x1, metrics.width + 1.0f);
        previous = metrics.width;
    }
    // The ink of "ink" rises above the x-height and the ink of "g" drops below the baseline.
    const float ascender = sans_->lineMetrics(kSize).ascender;
    // The ink of "ink" ends at the baseline, one ascender below the top, and "g" goes below it.
    EXPECT_LT(measure(L"ink").ink.y1, ascender + 0.5f);
    EXPECT_GT(measure(L"g").ink.y1, ascender);

    const txt::TextMetrics small = measure(L"Sized", nullptr, 12.0f), large = measure(L"Sized", nullptr, 36.0f);
    // At three times the size both dimensions exceed 2.5 times, leaving room for hinting and
    // rounding.
    EXPECT_GT(large.width, small.width * 2.5f);
    EXPECT_GT(large.height, small.height * 2.5f);
}

TEST_F(TextLayoutTest, KernsWhereTheFaceHasKerning) {
    ASSERT_TRUE(sans_->hasKerning());
    // A kerned pair is narrower than its two letters measured apart, and the face reports a
    // negative adjustment for A then V.
    EXPECT_LT(measure(L"AV").width, measure(L"A").width + measure(L"V").width);
    EXPECT_LT(sans_->kerning(sans_->glyphIndex(U'A'), sans_->glyphIndex(U'V'), kSize), 0.0f);

    EXPECT_FALSE(mono_->hasKerning());
    // Without kerning in the monospace face, the pair equals the sum exactly.
    EXPECT_FLOAT_EQ(measure(L"AV", mono_).width, measure(L"A", mono_).width + measure(L"V", mono_).width);
}

TEST_F(TextLayoutTest, BreaksLinesAtNewlines) {
    const float lineHeight = sans_->lineMetrics(kSize).lineHeight;
    const std::vector<std::wstring> lines = {L"one", L"two", L"three"};
    for (unsigned align : {txt::kAlignLeft, txt::kAlignCenter, txt::kAlignRight}) {
        SCOPED_TRACE(align);
        const txt::TextLayout block = layout(L"one\ntwo\nthree", kBox, align);
        EXPECT_EQ(block.lineCount, 3);
        EXPECT_FLOAT_EQ(block.advanceBox.height(), 3 * lineHeight);
        // The block is as wide as its widest line, "three".
        EXPECT_FLOAT_EQ(block.advanceBox.width(), measure(L"three").width);
        // Each line sits where it would sit alone, one line height further down.
        std::vector<txt::GlyphQuad> expected;
        // Builds the expected quads by laying each line alone in a box moved down by n line
        // heights, so alignment works per line.
        for (std::size_t n = 0; n < lines.size(); ++n) {
            txt::LayoutBox box = kBox;
            box.y += lineHeight * static_cast<float>(n);
            const txt::TextLayout alone = layout(lines[n], box, align);
            expected.insert(expected.end(), alone.quads.begin(), alone.quads.end());
        }
        expectShifted(block.quads, expected, 0, 0);
    }

    // Vertical centring takes the whole block.
    const txt::TextLayout centred = layout(L"one\ntwo\nthree", kBox, txt::kAlignVCenter);
    // Centring uses the full three-line height: y0 = 50 + (80 - 3 * lineHeight) / 2.
    EXPECT_NEAR(centred.advanceBox.y0, kBox.y + (kBox.h - 3 * lineHeight) / 2, 0.5f);

    // A carriage return before a newline adds nothing, so "\r\n" lays out the same as "\n".
    expectShifted(layout(L"one\r\ntwo", kBox, 0).quads, layout(L"one\ntwo", kBox, 0).quads, 0, 0);
    // A trailing newline opens an empty last line, and two newlines give three empty lines with no
    // quads.
    EXPECT_EQ(layout(L"one\n", kBox, 0).lineCount, 2);
    EXPECT_EQ(layout(L"\n\n", kBox, 0).lineCount, 3);
    EXPECT_TRUE(layout(L"\n\n", kBox, 0).quads.empty());
    // Control characters take no room and draw nothing.
    expectShifted(layout(L"\tA\x7f", kBox, 0).quads, layout(L"A", kBox, 0).quads, 0, 0);
}

TEST_F(TextLayoutTest, WrapsAtSpacesUnlessTold) {
    const float twoWords = measure(L"aaa aaa").width;
    txt::LayoutBox box = kBox;
    // The box is just wider than "aaa aaa", so two words fit on a line and three do not.
    box.w = twoWords + 0.5f;

    // The spaces at a break are dropped, so the wrapped block is the same as explicit lines.
    const txt::TextLayout wrapped = layout(L"aaa aaa   aaa aaa aaa", box, txt::kAlignLeft);
    // The explicit lines use kNoWordWrap so only the newlines break them.
    const txt::TextLayout explicitLines = layout(L"aaa aaa\naaa aaa\naaa", box, txt::kNoWordWrap);
    EXPECT_EQ(wrapped.lineCount, 3);
    expectShifted(wrapped.quads, explicitLines.quads, 0, 0);
    EXPECT_LE(wrapped.advanceBox.width(), box.w);

    // Centring uses each wrapped line's own width.
    const txt::TextLayout centred = layout(L"aaa aaa aaa", box, txt::kAlignCenter);
    ASSERT_EQ(centred.lineCount, 2);
    // Nine quads for "aaa aaa aaa" show the spaces draw nothing; quads[6] is the first 'a' of the
    // second line.
    ASSERT_EQ(centred.quads.size(), 9u);
    EXPECT_NEAR(centred.quads[6].x0 - centred.quads[0].x0,
                std::round((box.w - measure(L"aaa").width) / 2) - std::round((box.w - twoWords) / 2), 1.0f);

    // With kNoWordWrap the runs of spaces do not break the text.
    EXPECT_EQ(layout(L"aaa aaa aaa   aaa aaa", box, txt::kNoWordWrap).lineCount, 1);
    // A word wider than the box stays whole; with no width there is nothing to wrap against.
    EXPECT_EQ(layout(L"aaaaaaaaaaaaaaaaaaaaaaaa", box, 0).lineCount, 1);
    EXPECT_EQ(layout(L"aaa aaa aaa", {10, 10, 0, 0}, 0).lineCount, 1);
    // measureText wraps when given a width, splitting the three words into two lines as layoutText
    // does.
    EXPECT_EQ(txt::measureText(L"aaa aaa aaa", sans_, kSize, atlas_, box.w).lineCount, 2);
}

TEST_F(TextLayoutTest, UnusableInputLaysOutNothing) {
    // 5000 pixels is treated as unusable like zero, negative and NaN sizes, giving no quads and no
    // lines.
    for (float size : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 5000.0f}) {
        const txt::TextLayout nothing = txt::layoutText(L"Hello", sans_, size, kBox, 0, atlas_);
        EXPECT_TRUE(nothing.quads.empty()) << size;
        EXPECT_EQ(nothing.lineCount, 0);
    }
    EXPECT_TRUE(txt::layoutText(L"Hello", nullptr, kSize, kBox, 0, atlas_).quads.empty());
    EXPECT_TRUE(layout(L"", kBox, 0).quads.empty());
    // No glyph was cached, so the refused and empty inputs reached the atlas for nothing.
    EXPECT_EQ(atlas_.cachedGlyphCount(), 0);

    // A code point the face lacks draws its missing-glyph box rather than vanishing.
    const txt::TextLayout missing = layout(std::wstring(1, static_cast<wchar_t>(0x10FFFD)), kBox, 0);
    EXPECT_EQ(missing.quads.size(), 1u);
}

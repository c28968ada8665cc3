/*
 * Tests ShelfPacker, which places rectangles on a fixed page, and GlyphAtlas, which rasterizes
 * glyphs from a FontCollection face onto such pages and caches each one by face, size and code
 * point. Each placed glyph records its page, position, size, advance and glyph index. Each page
 * keeps its pixels and a dirty rectangle that grows with each new glyph written to it, and
 * markUploaded clears it. A glyph with no ink or no room keeps its advance but is given page -1.
 */
#include "platform/text/glyph_atlas.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text/font_collection.h"
#include "platform/text/shelf_packer.h"
#include "tests/platform_text/font_folder.h"

using text_test::FontFolder;
using text_test::kFontsFolder;

namespace {

// Half-open rectangle: x1 and y1 lie one past the last covered pixel.
struct Placed {
    int x0, y0, x1, y1;
};

// Half-open rectangles that only share an edge do not count as overlapping.
bool overlap(const Placed& a, const Placed& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

void expectNoOverlap(const std::vector<Placed>& rects) {
    for (std::size_t i = 0; i < rects.size(); ++i)
        for (std::size_t j = i + 1; j < rects.size(); ++j)
            ASSERT_FALSE(overlap(rects[i], rects[j])) << "rectangles " << i << " and " << j << " overlap";
}

// Loads the regular and bold DejaVu Sans faces from a fresh temporary fonts folder.
class GlyphAtlasTest : public testing::Test {
protected:
    void SetUp() override {
        folder_.copy("DejaVuSans.ttf");
        folder_.copy("DejaVuSans-Bold.ttf");
        fonts_.addFolder(kFontsFolder);
        // The collection orders the files ignoring case, so "DejaVuSans-Bold.ttf" is face 0 and
        // "DejaVuSans.ttf" is face 1.
        ASSERT_EQ(fonts_.count(), 2);
        bold_ = fonts_.face(0);
        regular_ = fonts_.face(1);
    }

    FontFolder folder_;
    txt::FontCollection fonts_;
    txt::FontFace* bold_ = nullptr;
    txt::FontFace* regular_ = nullptr;
};

}  // namespace

// A fixed seed makes the sequence of sizes the same on every run.
TEST(ShelfPacker, PlacesRectanglesInsideThePageWithoutOverlap) {
    txt::ShelfPacker packer(256, 256);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(1, 40);
    std::vector<Placed> placed;
    int refused = 0;
    // The loop stops only after 50 refusals, so the page is filled until small rectangles also
    // stop fitting.
    while (refused < 50) {
        const int w = side(random), h = side(random);
        if (auto position = packer.insert(w, h)) {
            placed.push_back({position->x, position->y, position->x + w, position->y + h});
            EXPECT_GE(position->x, 0);
            EXPECT_GE(position->y, 0);
            EXPECT_LE(position->x + w, 256);
            EXPECT_LE(position->y + h, 256);
        } else {
            ++refused;
        }
    }
    // A 256 by 256 page holding more than 40 rectangles of up to 40 by 40 shows the shelves reuse
    // their space.
    EXPECT_GT(placed.size(), 40u);
    expectNoOverlap(placed);

    txt::ShelfPacker small(16, 16);
    EXPECT_FALSE(small.insert(17, 1));
    EXPECT_FALSE(small.insert(1, 17));
    // A zero-width rectangle is refused even though it would fit.
    EXPECT_FALSE(small.insert(0, 4));
    // A rectangle exactly the page size fits and leaves no room for anything else, even 1 by 1.
    EXPECT_TRUE(small.insert(16, 16));
    EXPECT_FALSE(small.insert(1, 1));
}

TEST_F(GlyphAtlasTest, PacksGlyphsOverPagesWithoutOverlapAndKeepsTheirPixels) {
    // 128-pixel pages are small enough that 94 printable characters at three sizes need more than
    // one page.
    txt::GlyphAtlas atlas(128);
    std::vector<const txt::AtlasGlyph*> glyphs;
    for (float size : {12.0f, 24.0f, 40.0f})
        for (char32_t c = U'!'; c <= U'~'; ++c) {
            const txt::AtlasGlyph* glyph = atlas.glyph(*regular_, size, c);
            ASSERT_NE(glyph, nullptr);
            glyphs.push_back(glyph);
        }
    ASSERT_GT(atlas.pageCount(), 1);

    for (int page = 0; page < atlas.pageCount(); ++page) {
        SCOPED_TRACE(page);
        std::vector<Placed> rects;
        // Collects the union of the glyph cells placed on this page, to compare with the page's
        // dirty rectangle.
        txt::PixelRect written;
        for (const txt::AtlasGlyph* glyph : glyphs)
            if (glyph->page == page) {
                // One pixel of padding belongs to each glyph, so neighbours never touch.
                rects.push_back({glyph->x, glyph->y, glyph->x + glyph->width + 1, glyph->y + glyph->height + 1});
                // The dirty rectangle covers the glyph pixels only, without the padding column and
                // row.
                written.include({glyph->x, glyph->y, glyph->x + glyph->width, glyph->y + glyph->height});
                EXPECT_LE(glyph->x + glyph->width, 128);
                EXPECT_LE(glyph->y + glyph->height, 128);
            }
        expectNoOverlap(rects);
        const txt::PixelRect& dirty = atlas.page(page).dirty;
        EXPECT_EQ(dirty.x0, written.x0);
        EXPECT_EQ(dirty.y0, written.y0);
        EXPECT_EQ(dirty.x1, written.x1);
        EXPECT_EQ(dirty.y1, written.y1);
    }

    // The page holds exactly the coverage the face renders.
    for (char32_t c : {U'@', U'g', U'W'}) {
        const txt::AtlasGlyph* glyph = atlas.glyph(*regular_, 40.0f, c);
        txt::GlyphBitmap bitmap;
        // Renders the glyph again straight from the face to compare its coverage byte for byte
        // with the copy held in the page.
        ASSERT_TRUE(regular_->renderGlyph(glyph->glyphIndex, 40.0f, bitmap));
        ASSERT_EQ(bitmap.width, glyph->width);
        ASSERT_EQ(bitmap.height, glyph->height);
        const txt::AtlasPage& page = atlas.page(glyph->page);
        for (int y = 0; y < bitmap.height; ++y)
            for (int x = 0; x < bitmap.width; ++x)
                ASSERT_EQ(page.pixels[static_cast<std::size_t>((glyph->y + y) * page.width + glyph->x + x)],
                          bitmap.coverage[static_cast<std::size_t>(y * bitmap.width + x)]);
    }
}

TEST_F(GlyphAtlasTest, ReusesCachedGlyphsPerFaceSizeAndCodePoint) {
    // The default-constructed atlas is used for the size and cache checks.
    txt::GlyphAtlas atlas;
    const txt::AtlasGlyph* a = atlas.glyph(*regular_, 16.0f, U'A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(atlas.rasterizedCount(), 1);
    // Clears the dirty rectangles so the next check can show that a cache hit writes nothing.
    atlas.markUploaded();

    EXPECT_EQ(atlas.glyph(*regular_, 16.0f, U'A'), a);
    // Sizes are keyed at 1/64 pixel: 16 * 64 = 1024 and 16.004 * 64 = 1024.256, which rounds to
    // the same 1024.
    EXPECT_EQ(atlas.glyph(*regular_, 16.004f, U'A'), a);  // the same size at 1/64 pixel
    EXPECT_EQ(atlas.rasterizedCount(), 1);
    EXPECT_TRUE(atlas.page(0).dirty.empty());  // nothing new to upload

    // Changing any one of size, face or code point makes a new entry, so these three lookups add
    // three rasterizations.
    const txt::AtlasGlyph* bigger = atlas.glyph(*regular_, 17.0f, U'A');
    const txt::AtlasGlyph* bold = atlas.glyph(*bold_, 16.0f, U'A');
    const txt::AtlasGlyph* other = atlas.glyph(*regular_, 16.0f, U'B');
    for (const txt::AtlasGlyph* glyph : {bigger, bold, other}) {
        ASSERT_NE(glyph, nullptr);
        EXPECT_NE(glyph, a);
    }
    EXPECT_EQ(atlas.rasterizedCount(), 4);
    EXPECT_EQ(atlas.cachedGlyphCount(), 4);
    EXPECT_GT(bigger->height, a->height);
    EXPECT_GT(bold->advance, a->advance);

    // After clearing, the dirty rectangle of the page that takes 'C' is exactly that glyph's cell.
    atlas.markUploaded();
    const txt::AtlasGlyph* c = atlas.glyph(*regular_, 16.0f, U'C');
    const txt::PixelRect& dirty = atlas.page(c->page).dirty;
    EXPECT_EQ(dirty.x0, c->x);
    EXPECT_EQ(dirty.y0, c->y);
    EXPECT_EQ(dirty.x1, c->x + c->width);
    EXPECT_EQ(dirty.y1, c->y + c->height);

    // clear drops both the cached glyphs and the pages.
    atlas.clear();
    EXPECT_EQ(atlas.pageCount(), 0);
    EXPECT_EQ(atlas.cachedGlyphCount(), 0);
}

TEST_F(GlyphAtlasTest, GlyphsWithoutRoomKeepTheirAdvanceButTakeNoPage) {
    // Pages of 64 pixels, with the second argument holding the atlas to a single page, as the
    // later count of 1 shows.
    txt::GlyphAtlas atlas(64, 1);
    // A space has no ink, so it is cached with its advance and no page is made for it.
    const txt::AtlasGlyph* space = atlas.glyph(*regular_, 16.0f, U' ');
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->page, -1);
    EXPECT_GT(space->advance, 0.0f);

    // At 200 pixels the glyph cannot fit a 64-pixel page, so it too stays off the pages while its
    // advance is kept.
    const txt::AtlasGlyph* huge = atlas.glyph(*regular_, 200.0f, U'M');  // larger than any page
    ASSERT_NE(huge, nullptr);
    EXPECT_EQ(huge->page, -1);
    EXPECT_GT(huge->advance, 100.0f);
    EXPECT_EQ(atlas.pageCount(), 0);

    // Captures stdout to check that filling the only page prints the error line once and not once
    // per glyph that does not fit.
    testing::internal::CaptureStdout();
    int undrawn = 0;
    for (char32_t c = U'A'; c <= U'Z'; ++c)
        if (atlas.glyph(*regular_, 30.0f, c)->page < 0) ++undrawn;
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_GT(undrawn, 0);
    EXPECT_EQ(atlas.pageCount(), 1);
    EXPECT_EQ(output, "ERROR: glyph atlas is full; glyphs left undrawn\n");
}

TEST_F(GlyphAtlasTest, RefusesUnusableSizes) {
    txt::GlyphAtlas atlas;
    // Zero, negative, NaN, above kMaxPixelSize and infinite sizes all return null and rasterize
    // nothing.
    for (float size : {0.0f, -4.0f, std::numeric_limits<float>::quiet_NaN(), txt::kMaxPixelSize * 2.0f,
                       std::numeric_limits<float>::infinity()})
        EXPECT_EQ(atlas.glyph(*regular_, size, U'A'), nullptr) << size;
    EXPECT_EQ(atlas.rasterizedCount(), 0);
}

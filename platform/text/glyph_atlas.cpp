/*
 * Caches rasterised glyphs by face id, 1/64-pixel size and code point. glyph() looks the key up
 * and, on a miss, rasterises through FontFace and calls place(). place() tries each page's shelf
 * packer in order and opens a new page only up to the page limit. The coverage is then copied in
 * and the page's dirty rectangle grows. pages_ and packers_ always grow and clear together, so one
 * index serves both.
 */
#include "platform/text/glyph_atlas.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "platform/os/print.h"
#include "platform/text/font_face.h"

namespace txt {
namespace {
// An empty row and column after each glyph, so bilinear sampling never picks up a neighbour.
constexpr int kPadding = 1;
}  // namespace

// Grows to the bounding box of both; an empty rectangle adds nothing and is replaced outright, so
// the zero default never drags the box to the origin.
void PixelRect::include(const PixelRect& other) {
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

std::size_t GlyphAtlas::KeyHash::operator()(const Key& key) const {
    std::size_t hash = std::hash<std::uint64_t>()(key.face);
    hash = hash * 31 + std::hash<int>()(key.size);
    hash = hash * 31 + std::hash<char32_t>()(key.codePoint);
    return hash;
}

// Non-positive arguments fall back to the default page size and to one page.
GlyphAtlas::GlyphAtlas(int pageSize, int maxPages)
    : pageSize_(pageSize > 0 ? pageSize : kDefaultPageSize), maxPages_(maxPages > 0 ? maxPages : 1) {}

const AtlasGlyph* GlyphAtlas::glyph(FontFace& face, float pixelSize, char32_t codePoint) {
    const int size = pixelSizeKey(pixelSize);
    // A zero key is taken as an unusable size, and nothing is cached for it.
    if (size == 0) return nullptr;
    const Key key{face.id(), size, codePoint};
    if (auto found = glyphs_.find(key); found != glyphs_.end())
        return found->second.loaded ? &found->second.glyph : nullptr;

    // The entry exists before rasterising, so a glyph the face fails on stays cached as not
    // loaded. unordered_map keeps element addresses across later inserts, which keeps returned
    // pointers valid until clear().
    Entry& entry = glyphs_[key];
    GlyphBitmap bitmap;
    if (!face.renderGlyph(face.glyphIndex(codePoint), pixelSize, bitmap)) return nullptr;
    ++rasterized_;
    entry.loaded = true;
    AtlasGlyph& glyph = entry.glyph;
    glyph.glyphIndex = bitmap.glyphIndex;
    glyph.advance = bitmap.advance;
    glyph.left = bitmap.left;
    glyph.top = bitmap.top;
    glyph.width = bitmap.width;
    glyph.height = bitmap.height;
    // A blank glyph or one without room is still returned with page -1, so layout keeps its
    // advance but draws nothing.
    if (bitmap.width == 0 || bitmap.height == 0 || !place(bitmap.width, bitmap.height, glyph)) return &glyph;

    AtlasPage& page = pages_[static_cast<std::size_t>(glyph.page)];
    // Row by row because the page is wider than the glyph; the padding pixels stay zero from page
    // creation.
    for (int row = 0; row < bitmap.height; ++row)
        std::memcpy(&page.pixels[static_cast<std::size_t>(glyph.y + row) * static_cast<std::size_t>(page.width) +
                                 static_cast<std::size_t>(glyph.x)],
                    &bitmap.coverage[static_cast<std::size_t>(row) * static_cast<std::size_t>(bitmap.width)],
                    static_cast<std::size_t>(bitmap.width));
    page.dirty.include({glyph.x, glyph.y, glyph.x + glyph.width, glyph.y + glyph.height});
    return &glyph;
}

bool GlyphAtlas::place(int width, int height, AtlasGlyph& glyph) {
    // The packer reserves one extra pixel right and below: a 10x12 bitmap takes 11x13.
    const int paddedWidth = width + kPadding, paddedHeight = height + kPadding;
    if (paddedWidth > pageSize_ || paddedHeight > pageSize_) return false;  // no page could ever hold it
    for (std::size_t i = 0; i < packers_.size(); ++i) {
        if (auto position = packers_[i].insert(paddedWidth, paddedHeight)) {
            glyph.page = static_cast<int>(i);
            glyph.x = position->x;
            glyph.y = position->y;
            return true;
        }
    }
    if (pageCount() >= maxPages_) {
        // Printed once until clear() resets the flag.
        if (!reportedFull_) os::print("ERROR: glyph atlas is full; glyphs left undrawn\n");
        reportedFull_ = true;
        return false;
    }
    AtlasPage page;
    page.width = page.height = pageSize_;
    page.pixels.assign(static_cast<std::size_t>(pageSize_) * static_cast<std::size_t>(pageSize_), 0);
    pages_.push_back(std::move(page));
    packers_.emplace_back(pageSize_, pageSize_);
    // An empty page holds any padded size that passed the check above, so the position is present.
    const auto position = packers_.back().insert(paddedWidth, paddedHeight);
    glyph.page = pageCount() - 1;
    glyph.x = position->x;
    glyph.y = position->y;
    return true;
}

void GlyphAtlas::markUploaded() {
    for (AtlasPage& page : pages_) page.dirty = PixelRect{};
}

void GlyphAtlas::clear() {
    pages_.clear();
    packers_.clear();
    glyphs_.clear();
    reportedFull_ = false;
}

}  // namespace txt

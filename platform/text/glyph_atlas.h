#pragma once
// Rasterised glyphs packed into pages of 8-bit coverage (one R8 texture each). Glyphs are keyed by
// face, pixel size and code point and rasterised once; a page that is full is followed by a new
// one. Each page keeps the rectangle written since its last upload, so only that part has to go
// to the GPU.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/text/shelf_packer.h"

namespace txt {

class FontFace;

struct PixelRect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;  // exclusive
    int y1 = 0;  // exclusive
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    void include(const PixelRect& other);
};

struct AtlasPage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width x height coverage, rows top-down
    PixelRect dirty;                   // written since the last markUploaded()
};

struct AtlasGlyph {
    unsigned glyphIndex = 0;
    float advance = 0.0f;  // pen movement in pixels
    int left = 0;          // bitmap's left edge from the pen position
    int top = 0;           // bitmap's top edge above the baseline
    int width = 0;
    int height = 0;
    int page = -1;  // -1: nothing to draw (a blank glyph, or one that found no room)
    int x = 0;      // top-left corner in the page
    int y = 0;
};

class GlyphAtlas {
public:
    static constexpr int kDefaultPageSize = 1024;
    static constexpr int kDefaultMaxPages = 8;

    explicit GlyphAtlas(int pageSize = kDefaultPageSize, int maxPages = kDefaultMaxPages);

    // The glyph for the code point, rasterised and packed on first use. Null when the size is
    // unusable or the face cannot load the glyph. The pointer stays valid until clear().
    const AtlasGlyph* glyph(FontFace& face, float pixelSize, char32_t codePoint);

    int pageSize() const { return pageSize_; }
    int pageCount() const { return static_cast<int>(pages_.size()); }
    const AtlasPage& page(int index) const { return pages_[static_cast<std::size_t>(index)]; }
    // Every page's pixels are on the GPU now.
    void markUploaded();

    // Drops every glyph and page (quads made before refer to pages that no longer hold them).
    void clear();

    int cachedGlyphCount() const { return static_cast<int>(glyphs_.size()); }
    // How many glyphs were rasterised so far; a cache hit does not count.
    int rasterizedCount() const { return rasterized_; }

private:
    struct Key {
        std::uint64_t face;
        int size;  // 1/64 pixel
        char32_t codePoint;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Entry {
        bool loaded = false;  // false: the face could not load it; asked again, it is not retried
        AtlasGlyph glyph;
    };

    // Finds room for a width x height bitmap, opening a page when the others are full.
    bool place(int width, int height, AtlasGlyph& glyph);

    int pageSize_;
    int maxPages_;
    std::vector<AtlasPage> pages_;
    std::vector<ShelfPacker> packers_;  // packers_[i] fills pages_[i]
    std::unordered_map<Key, Entry, KeyHash> glyphs_;
    int rasterized_ = 0;
    bool reportedFull_ = false;
};

}  // namespace txt

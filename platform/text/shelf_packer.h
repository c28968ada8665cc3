#pragma once
// Packs rectangles into one fixed-size page in horizontal shelves: each shelf is as tall as the
// first rectangle that opened it and is filled left to right. Glyphs of one size have similar
// heights, so little space is lost, and packing never moves what is already placed.
#include <optional>
#include <vector>

namespace txt {

struct PackedPosition {
    int x = 0;
    int y = 0;
};

class ShelfPacker {
public:
    ShelfPacker(int width, int height);

    // The top-left corner of a free width x height area, or nothing when the page has no room.
    std::optional<PackedPosition> insert(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Shelf {
        int y;
        int height;
        int used;  // width taken from the left
    };

    int width_;
    int height_;
    int nextShelfY_ = 0;
    std::vector<Shelf> shelves_;
};

}  // namespace txt

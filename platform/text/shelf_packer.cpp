#include "platform/text/shelf_packer.h"

namespace txt {

ShelfPacker::ShelfPacker(int width, int height) : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0) {}

std::optional<PackedPosition> ShelfPacker::insert(int width, int height) {
    if (width <= 0 || height <= 0 || width > width_ || height > height_) return std::nullopt;

    // Of the shelves with room, the shortest one that is tall enough wastes the least height.
    Shelf* best = nullptr;
    for (Shelf& shelf : shelves_)
        if (shelf.height >= height && width_ - shelf.used >= width && (!best || shelf.height < best->height))
            best = &shelf;
    if (!best) {
        if (height_ - nextShelfY_ < height) return std::nullopt;
        shelves_.push_back({nextShelfY_, height, 0});
        nextShelfY_ += height;
        best = &shelves_.back();
    }
    const PackedPosition position{best->used, best->y};
    best->used += width;
    return position;
}

}  // namespace txt

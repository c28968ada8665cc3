#pragma once
// A rectangle in pixels, y growing downward. Nothing keeps right above left or bottom above top.

namespace tzgui {

struct Rect {
    float left = 0, right = 0, top = 0, bottom = 0;

    float getWidth() const { return right - left; }
    float getHeight() const { return bottom - top; }
    // Inside and not on an edge: a point on the border belongs to neither neighbour.
    bool strictlyContains(float x, float y) const { return x > left && x < right && y > top && y < bottom; }
};

}  // namespace tzgui

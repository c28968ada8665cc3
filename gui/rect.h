#pragma once
// A rectangle in pixels, y growing downward. Nothing keeps right above left or bottom above top.

namespace tzgui {

struct Rect {
    float left = 0, right = 0, top = 0, bottom = 0;

    float getWidth() const { return right - left; }
    float getHeight() const { return bottom - top; }
};

}  // namespace tzgui

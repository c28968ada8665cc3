#pragma once
// The sample car's default paint in a picture: clearly red, in light and in shade.
#include <cstdint>

namespace sample {

inline bool isPaintPixel(const uint8_t* rgba) {
    const int r = rgba[0], g = rgba[1], b = rgba[2];
    return r > 30 && r > 2 * g && r > 2 * b;
}

}  // namespace sample

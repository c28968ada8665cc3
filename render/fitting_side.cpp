#include "render/fitting_side.h"

#include <algorithm>

#include "render/device/vrx_texture.h"

int32_t largestFittingSide(int32_t wanted, int32_t smallest, const std::function<bool(int32_t side)>& fits) {
    int32_t side = std::min(wanted, vrxMaxTextureSize());
    while (side > smallest && !fits(side)) side /= 2;
    return std::max(side, smallest);
}

/*
 * Picks a texture side by capping the wanted size at the device limit and halving it until the
 * caller's test passes, then stores the result through the settings clamp.
 */
#include "render/fitting_side.h"

#include <algorithm>

#include "core/setting_clamp.h"
#include "render/device/vrx_texture.h"

int32_t largestFittingSide(int32_t wanted, int32_t smallest, const std::function<bool(int32_t side)>& fits) {
    int32_t side = std::min(wanted, vrxMaxTextureSize());
    while (side > smallest && !fits(side)) side /= 2;
    return std::max(side, smallest);
}

int32_t fittingSideSetting(const std::wstring& file, const wchar_t* section, const wchar_t* key, int32_t wanted,
                           int32_t smallest, const std::function<bool(int32_t side)>& fits, int32_t useful) {
    const int32_t largest = largestFittingSide(std::min(wanted, useful), smallest, fits);
    return clampSetting(file, section, key, wanted, smallest, largest);
}

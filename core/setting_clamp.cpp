#include "core/setting_clamp.h"

#include <algorithm>
#include <cmath>

#include "platform/os/print.h"

int32_t clampSetting(const wchar_t* section, const wchar_t* key, int32_t value, int32_t lo, int32_t hi) {
    const int32_t used = std::clamp(value, lo, hi);
    if (used != value) os::print("WARNING: [%S] %S=%d is out of range, using %d\n", section, key, value, used);
    return used;
}

float clampSetting(const wchar_t* section, const wchar_t* key, float value, float lo, float hi) {
    const float used = std::clamp(std::isnan(value) ? 0.0f : value, lo, hi);
    if (!(used == value))
        os::print("WARNING: [%S] %S=%g is out of range, using %g\n", section, key, static_cast<double>(value),
                  static_cast<double>(used));
    return used;
}

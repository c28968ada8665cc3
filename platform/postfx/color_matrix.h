#pragma once
// The colour adjustments folded into one affine colour transform, applied to the tone-mapped
// linear colour: out = rows[i].xyz . colour + rows[i].w.
#include <array>

#include "platform/postfx/effect_settings.h"

namespace pfx {

struct ColorMatrix {
    // Three rows of (r, g, b, offset).
    std::array<std::array<float, 4>, 3> rows{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};

    static ColorMatrix identity() { return {}; }
    // White balance and colour temperature first, then hue, saturation, contrast, brightness and
    // sepia. Temperatures of 0 or less count as neutral (6500 K).
    static ColorMatrix fromAdjustments(const ColorAdjustments& adjustments);

    std::array<float, 3> apply(const std::array<float, 3>& colour) const;
};

// The colour of a black body at this temperature, each channel 0 .. 1 (the brightest at 1);
// kelvin clamped to 1000 .. 40000.
std::array<float, 3> blackBodyColour(float kelvin);

}  // namespace pfx

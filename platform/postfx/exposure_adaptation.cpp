/*
 * Turns a measured scene luminance into the exposure that would reach the target, and eases the
 * held exposure towards it frame by frame; reset returns to the unmeasured state, so the next
 * update snaps straight to its wanted value.
 */
#include "platform/postfx/exposure_adaptation.h"

#include <algorithm>
#include <cmath>

namespace pfx {

float ExposureAdaptation::wantedExposure(float luminance, const AutoExposureSettings& s) {
    const float low = std::min(s.minExposure, s.maxExposure), high = std::max(s.minExposure, s.maxExposure);
    // The negated test also catches NaN, which fails every comparison; infinity passes it and is
    // caught by isfinite.
    if (!(luminance > 1e-6f) || !std::isfinite(luminance)) return high;
    return std::clamp(s.target / luminance, low, high);
}

float ExposureAdaptation::update(float luminance, float dt, const AutoExposureSettings& s) {
    const float wanted = wantedExposure(luminance, s);
    if (!measured_) {
        exposure_ = wanted;
        measured_ = true;
        return exposure_;
    }
    // For dt 0.016 and delay 0.5, step = 1 - exp(-0.032) ≈ 0.031, so about 3% of the gap closes; a
    // negative dt gives step 0.
    const float step = s.delay > 0 ? 1 - std::exp(-std::max(dt, 0.0f) / s.delay) : 1;
    exposure_ += (wanted - exposure_) * step;
    return exposure_;
}

void ExposureAdaptation::reset() {
    exposure_ = 1;
    measured_ = false;
}

}  // namespace pfx

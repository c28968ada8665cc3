#pragma once
// Auto exposure on the processor side: the measured average luminance of the unexposed scene
// gives the exposure that would bring it to the target, and the adapted exposure follows that
// with the set's delay.
#include "platform/postfx/effect_settings.h"

namespace pfx {

class ExposureAdaptation {
public:
    // target / luminance within the range (the bounds in either order); the range's upper end for
    // a black or unusable measurement.
    static float wantedExposure(float averageLuminance, const AutoExposureSettings& settings);

    // One frame of adaptation. The first measurement is taken as it is; later ones move the
    // exposure by 1 - exp(-dt / delay) of the way (all of it for a delay of 0 or less).
    float update(float averageLuminance, float dt, const AutoExposureSettings& settings);

    // 1 before the first measurement.
    float exposure() const { return exposure_; }
    bool measured() const { return measured_; }
    void reset();

private:
    float exposure_ = 1;
    bool measured_ = false;
};

}  // namespace pfx

#pragma once
// The turntable orbit around the car's origin: how far its pose may go, and where a pose puts the
// camera. The content generator builds its showroom around these limits, so they live here alone.
#include <cmath>
#include <numbers>

#include "core/vectors.h"

namespace orbit {

// Pitch in degrees from +Y, as the arrow keys and the right-mouse drag clamp it.
constexpr float kPitchMin = 10;
constexpr float kPitchMax = 85;
// Distance from the car's origin in metres, as the mouse wheel clamps it.
constexpr float kDistanceMin = 3;
constexpr float kDistanceMax = 10;

// The camera point of a pose; yaw -90 puts it on the +Z side.
inline vec3f point(float pitchDegrees, float yawDegrees, float distance) {
    constexpr float kDegrees = std::numbers::pi_v<float> / 180;
    const float theta = pitchDegrees * kDegrees;
    const float phi = yawDegrees * kDegrees;
    return {distance * std::sin(theta) * std::cos(phi), distance * std::cos(theta),
            -distance * std::sin(theta) * std::sin(phi)};
}

}  // namespace orbit

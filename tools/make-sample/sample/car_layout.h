#pragma once
// Where the parts of the sample coupe sit, in model space: metres, Y up, the nose towards +Z and
// the car's left side towards +X. The driver sits on the left.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/vectors.h"

namespace sample::car {

constexpr float kHalfLength = 2.26f;
constexpr float kFrontAxleZ = 1.36f;
constexpr float kRearAxleZ = -1.34f;
constexpr float kTrackX = 0.82f;  // wheel centres
constexpr float kTyreRadius = 0.345f;
constexpr float kRimRadius = 0.255f;
constexpr float kArchRadius = 0.40f;

// Door hinges at the front edge of each door, and the doors' length.
constexpr float kDoorFrontZ = 0.88f;
constexpr float kDoorRearZ = -0.42f;
// How far the doors swing open about their hinges.
constexpr float kDoorOpenDegrees = 62;

// Corners in the order of the node names' suffixes.
enum class Corner { LF, RF, LR, RR };
constexpr Corner kCorners[4] = {Corner::LF, Corner::RF, Corner::LR, Corner::RR};

inline bool isLeft(Corner c) { return c == Corner::LF || c == Corner::LR; }
inline bool isFront(Corner c) { return c == Corner::LF || c == Corner::RF; }
inline std::string suffix(Corner c) {
    switch (c) {
        case Corner::LF: return "LF";
        case Corner::RF: return "RF";
        case Corner::LR: return "LR";
        case Corner::RR: return "RR";
    }
    return "";
}
inline float tyreWidth(Corner c) { return isFront(c) ? 0.255f : 0.295f; }
inline vec3f wheelCentre(Corner c) {
    return {isLeft(c) ? kTrackX : -kTrackX, kTyreRadius, isFront(c) ? kFrontAxleZ : kRearAxleZ};
}

// The driver's eye and the steering wheel, for the cockpit camera and the interior.
inline vec3f driverEye() { return {0.37f, 1.10f, -0.16f}; }
inline vec3f steeringWheelCentre() { return {0.37f, 0.86f, 0.36f}; }

// Level of detail: a factor on every tessellation count.
struct Detail {
    float scale = 1;
    int steps(int base) const { return std::max(3, int(std::lround(float(base) * scale))); }
};

}  // namespace sample::car

#include "tools/make-sample/sample/orbit_reach.h"

#include <algorithm>
#include <cmath>

#include "showroom/camera/orbit_pose.h"
#include "tools/make-sample/sample/settings_files.h"

namespace sample::orbit_reach {

float farthestDistance() {
    return std::max(orbit::kDistanceMax, std::hypot(kStartCameraDistance, kStartCameraHeight));
}

vec3f highestPoint(float yawDegrees) { return orbit::point(orbit::kPitchMin, yawDegrees, farthestDistance()); }

}  // namespace sample::orbit_reach

/*
 * Gives the orbit camera's farthest distance from the origin, and the point it reaches at that
 * distance and the minimum pitch.
 */
#include "tools/make-sample/sample/orbit_reach.h"

#include <algorithm>
#include <cmath>

#include "showroom/camera/orbit_pose.h"
#include "showroom/camera/start_view.h"

namespace sample::orbit_reach {

float farthestDistance() {
    return std::max(orbit::kDistanceMax, std::hypot(StartView{}.cameraDistance, StartView{}.cameraHeight));
}

vec3f highestPoint(float yawDegrees) { return orbit::point(orbit::kPitchMin, yawDegrees, farthestDistance()); }

}  // namespace sample::orbit_reach

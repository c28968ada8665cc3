#pragma once
// Where the viewer's orbit can take the camera in the sample showroom: the studio is built to
// hold every such point, and the preview looks from the highest.
#include "core/vectors.h"

namespace sample::orbit_reach {

// The farthest the camera gets from the car's origin: the wheel's limit, or the start distance
// of the sample's settings when that lies beyond it (the wheel only clamps once turned).
float farthestDistance();
// The highest camera point, at the given yaw in degrees.
vec3f highestPoint(float yawDegrees);

}  // namespace sample::orbit_reach

#pragma once
// One cloud billboard of the sky: where it hangs around the camera and what it shows.
#include "core/mat44f.h"
#include "core/vectors.h"
#include "render/texture_ref.h"

struct Cloud {
    float polarAngle = 0;  // radians from straight up
    float azimuth = 0;     // radians
    float distance = 0;
    float speed = 0;       // kept with the weather; the clouds do not move
    TextureRef texture;

    // The centre of the cloud for a camera at `eye`.
    vec3f position(const vec3f& eye) const;
    // The billboard at position(eye), its local -Z axis pointing away from the eye.
    mat44f worldMatrix(const vec3f& eye) const;
};

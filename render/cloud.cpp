/*
 * Places a cloud on a sphere around the eye from its polar angle, azimuth and distance, and builds
 * the billboard matrix for it at that point.
 */
#include "render/cloud.h"

#include <cmath>

vec3f Cloud::position(const vec3f& eye) const {
    const float s = std::sin(polarAngle);
    // Polar angle 0 gives (0, distance, 0) straight above the eye; azimuth π/2 at polar angle π/2
    // gives (0, 0, -distance).
    return eye + vec3f(distance * s * std::cos(azimuth), distance * std::cos(polarAngle), -distance * s * std::sin(azimuth));
}

mat44f Cloud::worldMatrix(const vec3f& eye) const {
    const vec3f p = position(eye);
    const vec3f n = normalizeSafe(p - eye);
    vec3f r = cross(n, {0, -1, 0});
    // Straight up or down the down vector gives no right vector.
    if (r == vec3f(0, 0, 0)) r = cross(n, {0, 0, 1});
    r = normalizeSafe(r);
    const vec3f v = normalizeSafe(cross(n, r));
    // With r perpendicular to n, n × (n × r) is -r, so the first row is the right vector flipped.
    const vec3f w = normalizeSafe(cross(n, v));
    mat44f m;
    const vec3f rows[4] = {w, v, -n, p};
    for (int i = 0; i < 4; ++i) {
        m(i, 0) = rows[i].x;
        m(i, 1) = rows[i].y;
        m(i, 2) = rows[i].z;
    }
    m(3, 3) = 1;
    return m;
}

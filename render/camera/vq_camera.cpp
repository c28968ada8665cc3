/*
 * Checks which track span a fixed camera covers, and builds camera matrices from a position and
 * two directions, re-orthogonalising the axes so each row is perpendicular to forward.
 */
#include "render/camera/vq_camera.h"

#include <algorithm>

VQCamera::VQCamera() { matrix.loadIdentity(); }

// The ends may come in either order; with both left at -1 the camera covers only position -1.
bool VQCamera::covers(float position) const {
    return std::min(inPoint, outPoint) <= position && position <= std::max(inPoint, outPoint);
}

mat44f cameraMatrixFromAxes(const vec3f& position, const vec3f& forward, const vec3f& up) {
    const vec3f f = normalizeSafe(forward);
    const vec3f u = normalizeSafe(up);
    // A forward parallel to up makes this cross product zero, which zeroes the rows derived from
    // it.
    const vec3f r = normalizeSafe(cross(f, u));
    // Re-orthogonalise: the stored up and right are exactly perpendicular to forward.
    const vec3f trueUp = normalizeSafe(cross(r, f));
    const vec3f trueRight = normalizeSafe(cross(f, trueUp));
    const vec3f rows[4] = {trueRight, trueUp, -f, position};
    mat44f m;
    for (int row = 0; row < 4; ++row) {
        m(row, 0) = rows[row].x;
        m(row, 1) = rows[row].y;
        m(row, 2) = rows[row].z;
    }
    m(3, 3) = 1;
    return m;
}

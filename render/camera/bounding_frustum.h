#pragma once
// The six planes of a view-projection volume, normals pointing out, for sphere culling, and
// its eight world-space corners.
#include <vector>

#include "core/mat44f.h"
#include "core/vectors.h"

class BoundingFrustum {
public:
    BoundingFrustum() : BoundingFrustum(mat44f()) {}
    explicit BoundingFrustum(const mat44f& viewProjection);
    virtual ~BoundingFrustum() = default;

    void update(const mat44f& viewProjection);
    // False when the sphere lies entirely outside one plane.
    bool intersects(const vec3f& centre, float radius) const;
    // Appends the near corners, then the far ones.
    void getCorners(std::vector<vec3f>& out) const;

    mat44f matrix;
    float planes[6][4] = {};  // near, far, left, right, top, bottom: a, b, c, d
    mat44f inverse;
};

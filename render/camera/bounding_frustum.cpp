/*
 * Builds culling planes from a view-projection matrix and maps clip-space corners back to world
 * space. update keeps the matrix and its inverse and derives normalised planes, intersects
 * compares signed distances with a radius, and getCorners reads the stored inverse.
 */
#include "render/camera/bounding_frustum.h"

#include <cmath>

namespace {

struct Column {
    float v[4];
};

Column column(const mat44f& m, int j) { return {{m(0, j), m(1, j), m(2, j), m(3, j)}}; }

// a x ca + b x cb, componentwise.
void combine(float out[4], float a, const Column& ca, float b, const Column& cb) {
    for (int i = 0; i < 4; ++i) out[i] = a * ca.v[i] + b * cb.v[i];
}

}  // namespace

BoundingFrustum::BoundingFrustum(const mat44f& viewProjection) { update(viewProjection); }

void BoundingFrustum::update(const mat44f& m) {
    matrix = m;
    inverse = ::inverse(m);
    const Column c0 = column(m, 0), c1 = column(m, 1), c2 = column(m, 2), c3 = column(m, 3);
    // Points are row vectors times m, so clip component j is the dot with column j; with clip
    // depth 0..w, each plane is written so that it is positive outside.
    combine(planes[0], -1, c2, 0, c3);
    combine(planes[1], 1, c2, -1, c3);
    combine(planes[2], -1, c3, -1, c0);
    combine(planes[3], 1, c0, -1, c3);
    combine(planes[4], 1, c1, -1, c3);
    combine(planes[5], -1, c3, -1, c1);
    for (float* p : planes) {
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        // A plane with no normal becomes y = 0, facing +y.
        if (length == 0) {
            p[0] = 0, p[1] = 1, p[2] = 0, p[3] = 0;
            continue;
        }
        for (int i = 0; i < 4; ++i) p[i] /= length;
    }
}

bool BoundingFrustum::intersects(const vec3f& c, float radius) const {
    // For the plane (1, 0, 0, -10) and a centre at x = 12 with radius 1, the distance is 2 > 1, so
    // the sphere is outside.
    for (const float* p : planes)
        if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] > radius) return false;
    return true;
}

void BoundingFrustum::getCorners(std::vector<vec3f>& out) const {
    static const float kClip[8][3] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0},
                                      {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
    for (const auto& q : kClip) {
        float p[4];
        for (int c = 0; c < 4; ++c) p[c] = q[0] * inverse(0, c) + q[1] * inverse(1, c) + q[2] * inverse(2, c) + inverse(3, c);
        // Divides by w; the corners are appended to whatever out already holds.
        out.push_back({p[0] / p[3], p[1] / p[3], p[2] / p[3]});
    }
}

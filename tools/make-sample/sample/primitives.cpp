/*
 * Builds the basic shapes by sampling parametric surfaces over a (u, v) grid with MeshBuilder. It
 * then decides which way the triangles face. Convex shapes use orientAwayFrom the origin, and the
 * bowl also flips to face inward. Lathed outlines use a summed vote, the torus tests one triangle,
 * and the plate uses a z-sum.
 */
#include "tools/make-sample/sample/primitives.h"

#include <algorithm>
#include <cmath>

#include "tools/make-sample/sample/frame.h"

namespace sample {
namespace {

// Raises the magnitude and keeps the sign, so powers of cos and sin stay in their quadrant. For
// example, signedPow(-0.25, 0.5) is -0.5, where pow alone would give NaN.
float signedPow(float x, float e) { return std::copysign(std::pow(std::fabs(x), e), x); }

// Linear walk along a polyline by a parameter in [0, 1] spread evenly over its points.
vec2f alongPolyline(const std::vector<vec2f>& points, float t) {
    // f runs from 0 to size-1, and clamping i to size-2 keeps t = 1 on the last segment. With 5
    // points and t = 1, f = 4, i = 3 and w = 1, giving points[4]. Needs at least two points.
    const float f = t * float(points.size() - 1);
    const size_t i = std::min(size_t(f), points.size() - 2);
    const float w = f - float(i);
    return {mix(points[i].x, points[i + 1].x, w), mix(points[i].y, points[i + 1].y, w)};
}

}  // namespace

namespace {

Surface superellipsoid(const vec3f& h, float roundness) {
    // The clamp keeps the exponent in [0.05, 1], and roundness 1 leaves the plain ellipsoid. lon
    // spans -pi..pi around Y, and lat spans -pi/2..pi/2 from bottom to top.
    const float e = std::clamp(roundness, 0.05f, 1.0f);
    return [=](float u, float v) {
        const float lon = (u * 2 - 1) * kPi, lat = (v - 0.5f) * kPi;
        const float cl = signedPow(std::cos(lat), e);
        return vec3f(h.x * cl * signedPow(std::cos(lon), e), h.y * signedPow(std::sin(lat), e),
                     h.z * cl * signedPow(std::sin(lon), e));
    };
}

}  // namespace

MeshBuilder roundedBox(const vec3f& h, float roundness, Steps steps) {
    MeshBuilder mesh;
    mesh.addGrid(superellipsoid(h, roundness), steps.u, steps.v);
    mesh.orientAwayFrom({});
    return mesh;
}

MeshBuilder bowl(const vec3f& h, float roundness, float fill, Steps steps) {
    const Surface surface = superellipsoid(h, roundness);
    MeshBuilder inner, rest;
    addGridSplit({&inner, &rest}, surface, steps.u, steps.v, {4, 4}, [&](float u, float v) -> size_t {
        // A (u, v) goes to bucket 0, inner, when the surface height there lies below h.y * (2 *
        // fill - 1). For example, fill 0.5 gives threshold 0, the lower half. The rest mesh is
        // built and dropped.
        return surface(u, v).y < h.y * (2 * fill - 1) ? 0 : 1;
    });
    inner.orientAwayFrom({});
    // orientAwayFrom first makes the lining face out from the origin, so this flip turns it to
    // face inwards.
    inner.flip();
    return inner;
}

MeshBuilder lathe(const std::vector<vec2f>& profile, int segments, vec2f uvScale) {
    MeshBuilder mesh;
    mesh.addGrid(
        [&](float u, float v) {
            // v walks the outline and u turns it about X, so the profile's radius becomes the y
            // and z of the ring.
            const vec2f p = alongPolyline(profile, v);
            const float a = u * 2 * kPi;
            return vec3f(p.x, p.y * std::cos(a), p.y * std::sin(a));
        },
        segments, int(profile.size()) - 1, uvScale);
    // The outline may be walked either way: vote against the ring through the outline's centroid,
    // which lies inside the solid.
    vec2f mid(0, 0);
    for (const vec2f& p : profile) mid = vec2f(mid.x + p.x / float(profile.size()), mid.y + p.y / float(profile.size()));
    double vote = 0;
    const auto& vs = mesh.vertices();
    const auto& is = mesh.indices();
    for (size_t t = 0; t + 2 < is.size(); t += 3) {
        const vec3f& a = vs[is[t]].position;
        const vec3f& b = vs[is[t + 1]].position;
        const vec3f& c = vs[is[t + 2]].position;
        const vec3f centre = (a + b + c) / 3.0f;
        const float r = std::sqrt(centre.y * centre.y + centre.z * centre.z);
        const vec3f radial = r > 0 ? vec3f(0, centre.y / r, centre.z / r) : vec3f(0, 1, 0);
        const vec3f inside = vec3f(mid.x, 0, 0) + radial * mid.y;
        // The cross product is not normalised, so larger triangles weigh more. A negative sum
        // means most of the area faces the inside point, and the whole mesh is flipped.
        vote += dot(cross(b - a, c - a), centre - inside);
    }
    if (vote < 0) mesh.flip();
    return mesh;
}

MeshBuilder rod(float radius, float length, int segments) {
    // Both ends come down to radius 0, so the lathe closes them as flat caps.
    return lathe({{0, 0}, {0, radius}, {length, radius}, {length, 0}}, segments);
}

MeshBuilder rodBetween(const vec3f& a, const vec3f& b, float radius, int segments) {
    MeshBuilder mesh;
    // The rod is built along +X with length |b - a|. It is appended through the frame frameFromX
    // makes from direction b - a, up hint +Y and origin a.
    mesh.append(rod(radius, (b - a).length(), segments), frameFromX(b - a, {0, 1, 0}, a));
    return mesh;
}

MeshBuilder torus(float majorRadius, float minorRadius, Steps steps) {
    MeshBuilder mesh;
    mesh.addGrid(
        [&](float u, float v) {
            const float a = u * 2 * kPi, b = v * 2 * kPi;
            const float r = majorRadius + minorRadius * std::cos(b);
            return vec3f(minorRadius * std::sin(b), r * std::cos(a), r * std::sin(a));
        },
        steps.u, steps.v);
    // Away from the ring's core circle: orient one face by hand.
    const auto& vs = mesh.vertices();
    const auto& is = mesh.indices();
    const vec3f& p = vs[is[0]].position;
    const vec3f n = cross(vs[is[1]].position - p, vs[is[2]].position - p);
    const float r = std::sqrt(p.y * p.y + p.z * p.z);
    // core is the point of the major circle nearest p. Only the first triangle is tested, and the
    // flip applies to the whole mesh.
    const vec3f core(0, p.y / r * majorRadius, p.z / r * majorRadius);
    if (dot(n, p - core) < 0) mesh.flip();
    return mesh;
}

MeshBuilder plate(float halfWidth, float halfHeight, float roundness, Steps steps) {
    const float e = std::clamp(roundness, 0.05f, 1.0f);
    MeshBuilder grid;
    grid.addGrid(
        [&](float u, float v) {
            const float a = u * 2 * kPi;
            return vec3f(halfWidth * v * signedPow(std::cos(a), e), halfHeight * v * signedPow(std::sin(a), e), 0);
        },
        steps.u, steps.v);
    const auto& vs = grid.vertices();
    const auto& is = grid.indices();
    double facing = 0;
    // Sums the z of every triangle's unnormalised normal; its sign shows which way the polar grid
    // winds, seen from +Z.
    for (size_t t = 0; t + 2 < is.size(); t += 3)
        facing += cross(vs[is[t + 1]].position - vs[is[t]].position, vs[is[t + 2]].position - vs[is[t]].position).z;
    // Same points, planar UVs and a flat normal, wound to face +Z.
    MeshBuilder mesh;
    for (const dw5::MeshVertex& v : vs) {
        // x = -halfWidth maps to u 0 and +halfWidth to u 1. y = +halfHeight maps to v 0, so v runs
        // downwards.
        mesh.addVertex(v.position, {0, 0, 1},
                       {0.5f + v.position.x / (2 * halfWidth), 0.5f - v.position.y / (2 * halfHeight)});
    }
    for (size_t t = 0; t + 2 < is.size(); t += 3) {
        if (facing >= 0) mesh.addTriangle(is[t], is[t + 1], is[t + 2]);
        else mesh.addTriangle(is[t], is[t + 2], is[t + 1]);
    }
    return mesh;
}

MeshBuilder mirrorGlass(float halfWidth, float halfHeight, float roundness, Steps steps) {
    const MeshBuilder glass = plate(halfWidth, halfHeight, roundness, steps);
    MeshBuilder mesh;
    for (const dw5::MeshVertex& v : glass.vertices()) mesh.addVertex(v.position, v.normal, {1 - v.uv.x, v.uv.y});
    const auto& is = glass.indices();
    for (size_t t = 0; t + 2 < is.size(); t += 3) mesh.addTriangle(is[t], is[t + 1], is[t + 2]);
    return mesh;
}

std::vector<vec2f> roundedProfile(float x0, float x1, float r0, float r1, float corner, int cornerSteps) {
    // Counter-clockwise in (x, r): inner edge, outer-left corner ... as four rounded corners.
    const float c = std::min({corner, (x1 - x0) * 0.5f, (r1 - r0) * 0.5f});
    const vec2f centres[4] = {{x1 - c, r0 + c}, {x1 - c, r1 - c}, {x0 + c, r1 - c}, {x0 + c, r0 + c}};
    const float starts[4] = {-kPi / 2, 0, kPi / 2, kPi};
    std::vector<vec2f> points;
    for (int k = 0; k < 4; ++k) {
        for (int s = 0; s <= cornerSteps; ++s) {
            const float a = starts[k] + (kPi / 2) * float(s) / float(cornerSteps);
            points.push_back({centres[k].x + c * std::cos(a), centres[k].y + c * std::sin(a)});
        }
    }
    // Repeating the first point closes the outline for lathe.
    points.push_back(points.front());
    return points;
}

}  // namespace sample

/*
 * Builds a latitude-longitude sphere as separate quads: each cell between two azimuths and two
 * elevations gets four corner vertices and six 16-bit indices. Each corner's normal is the
 * quantised direction, its position is that normal times the radius, and its UV is a spherical
 * mapping. Rows start one step below the horizon and, for an even segment count, end at 90
 * degrees.
 */
#include "render/scene/sphere_mesh.h"

#include <cmath>

#include "platform/os/print.h"
#include "render/scene/mesh.h"

namespace {

constexpr float kInvPi = 0.31830984f;

// Floors to the multiple of 0.001 at or below, so 0.70719 becomes 0.707 and -0.0004 becomes
// -0.001.
float quantise(float c) { return std::floor(1000 * c) * 0.001f; }

MeshVertex corner(float azimuth, float elevation, float radius) {
    MeshVertex v;
    v.normal = sphericalToCartesian(azimuth, elevation);
    v.position = v.normal * radius;
    // uv.x follows elevation and reaches 1 at the zenith, where y is 1; uv.y follows the angle
    // around Y and runs from 0 to 1.
    v.uv = {std::asin(v.normal.y) * kInvPi + 0.5f, (std::atan2(v.normal.z, v.normal.x) * kInvPi + 1) * 0.5f};
    return v;
}

}  // namespace

vec3f sphericalToCartesian(float azimuth, float elevation) {
    const float a = azimuth * kDegToRad, e = elevation * kDegToRad;
    // Azimuth 0 and elevation 0 give (0, 0, -1); azimuth 90 gives (-1, 0, 0).
    const vec3f v = normalizeSafe({-std::sin(a) * std::cos(e), std::sin(e), -std::cos(a) * std::cos(e)});
    return {quantise(v.x), quantise(v.y), quantise(v.z)};
}

Mesh* createSphereMesh(float radius, int32_t segments, const std::wstring&) {
    auto* mesh = new Mesh(L"HemiSphere");
    if (segments <= 0) return mesh;
    // Four corners per quad, all reachable by 16-bit indices.
    const int64_t quads = (int64_t{segments} + 1) * (segments / 2 + 1);
    if (quads * 4 > 65536) {
        os::print("ERROR: createSphereMesh: %d segments need more than 65536 vertices, sphere left empty\n", segments);
        return mesh;
    }
    const float column = 360.0f / static_cast<float>(segments), row = 180.0f / static_cast<float>(segments);
    for (int32_t i = -1; i < segments; ++i) {
        for (int32_t j = -1; j < segments / 2; ++j) {
            const float a0 = static_cast<float>(i) * column, a1 = static_cast<float>(i + 1) * column;
            const float e0 = static_cast<float>(j) * row, e1 = static_cast<float>(j + 1) * row;
            MeshVertex q[4] = {corner(a0, e0, radius), corner(a1, e0, radius), corner(a1, e1, radius),
                               corner(a0, e1, radius)};
            // Across the atan2 wrap the quad would stretch over the whole texture.
            if (std::fabs(q[1].uv.y - q[0].uv.y) > 0.1f || std::fabs(q[3].uv.y - q[2].uv.y) > 0.1f) {
                q[1].uv.y -= 1;
                q[2].uv.y -= 1;
            }
            // At the zenith the azimuth means nothing: take the middle of the lower edge.
            if (std::fabs(q[3].uv.x - 1) < 0.001f && std::fabs(q[2].uv.x - 1) < 0.001f)
                q[3].uv.y = q[2].uv.y = (q[0].uv.y + q[1].uv.y) * 0.5f;

            const auto b = static_cast<uint16_t>(mesh->vertices.size());
            for (const MeshVertex& v : q) mesh->vertices.push_back(v);
            // The corners run a0e0, a1e0, a1e1, a0e1, and this list splits them into the triangles
            // 0-2-1 and 0-3-2.
            for (int k : {0, 2, 1, 0, 3, 2}) mesh->indices.push_back(static_cast<uint16_t>(b + k));
        }
    }
    return mesh;
}

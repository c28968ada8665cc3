/*
 * Samples parametric surfaces into grids of shared vertices, then edits and combines the vertex
 * and index lists. sampleGrid evaluates a position and a normal once per grid point. addGridSplit
 * turns each quad into two triangles in the mesh chosen for it, and creates a vertex in a part
 * only the first time that part uses it. append, flip, orientAwayFrom, addReverseSide and planarUv
 * rewrite the lists in place. computeTangents reads the final positions, normals and UVs, so a
 * later planarUv leaves its tangents stale.
 */
#include "tools/make-sample/sample/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "tools/make-sample/sample/frame.h"

namespace sample {
namespace {

struct GridPoint {
    vec3f position;
    vec3f normal;
};

// The normal from central differences, stepped inwards where the surface pinches to a point
// (poles of a sphere, the tip of a lofted nose).
vec3f surfaceNormal(const Surface& surface, float u, float v) {
    // h is the half-width of the central difference in parameter space.
    const float h = 1e-3f;
    // Where du or dv vanishes, as at a pole where every u gives the same point, the sample moves
    // inwards from the edges by growing insets until the two derivatives span a plane. If none
    // does, the normal falls back to +Y.
    for (float inset : {0.0f, 0.002f, 0.01f, 0.03f}) {
        const float uc = std::clamp(u, inset, 1 - inset), vc = std::clamp(v, inset, 1 - inset);
        // The clamping to [0, 1] makes the difference one-sided at an edge: at u = 0 it spans only
        // u 0 to 0.001.
        const float u0 = std::max(0.0f, uc - h), u1 = std::min(1.0f, uc + h);
        const float v0 = std::max(0.0f, vc - h), v1 = std::min(1.0f, vc + h);
        const vec3f du = surface(u1, vc) - surface(u0, vc);
        const vec3f dv = surface(uc, v1) - surface(uc, v0);
        // The sign follows the parameterisation, u across v, so a surface can come out facing
        // inwards; orientAwayFrom corrects that afterwards.
        const vec3f n = cross(du, dv);
        if (n.length() > 1e-12f) return normalizeSafe(n);
    }
    return {0, 1, 0};
}

std::vector<GridPoint> sampleGrid(const Surface& surface, int uSteps, int vSteps) {
    std::vector<GridPoint> points;
    // Points are stored row by row, v outer, at index j * (uSteps + 1) + i, and addGridSplit
    // relies on that layout. With uSteps 2 and vSteps 1 there are 6 points, and (i 1, j 1) is
    // index 4.
    points.reserve(size_t(uSteps + 1) * size_t(vSteps + 1));
    for (int j = 0; j <= vSteps; ++j) {
        const float v = float(j) / float(vSteps);
        for (int i = 0; i <= uSteps; ++i) {
            const float u = float(i) / float(uSteps);
            points.push_back({surface(u, v), surfaceNormal(surface, u, v)});
        }
    }
    return points;
}

// Not normalised: its length is twice the triangle's area, so the votes in orientAwayFrom weigh
// each triangle by its area.
vec3f faceNormal(const vec3f& a, const vec3f& b, const vec3f& c) { return cross(b - a, c - a); }

}  // namespace

// Returns the new vertex's index. The tangent keeps its default until computeTangents runs.
uint32_t MeshBuilder::addVertex(const vec3f& position, const vec3f& normal, const vec2f& uv) {
    dw5::MeshVertex v;
    v.position = position;
    v.normal = normal;
    v.uv = uv;
    vertices_.push_back(v);
    return uint32_t(vertices_.size() - 1);
}

void MeshBuilder::addTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices_.insert(indices_.end(), {a, b, c});
}

void MeshBuilder::addGrid(const Surface& surface, int uSteps, int vSteps, vec2f uvScale) {
    // A single part that receives every quad.
    addGridSplit({this}, surface, uSteps, vSteps, uvScale, [](float, float) { return size_t(0); });
}

void addGridSplit(const std::vector<MeshBuilder*>& parts, const Surface& surface, int uSteps, int vSteps,
                  vec2f uvScale, const std::function<size_t(float u, float v)>& partOf) {
    const std::vector<GridPoint> points = sampleGrid(surface, uSteps, vSteps);
    constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    // For each part, this maps a grid index to that part's vertex index. kNone marks a point the
    // part has not used yet, so a shared point is added once per part.
    std::vector<std::vector<uint32_t>> remap(parts.size(), std::vector<uint32_t>(points.size(), kNone));
    auto vertexIn = [&](size_t part, int i, int j) {
        const size_t index = size_t(j) * size_t(uSteps + 1) + size_t(i);
        uint32_t& slot = remap[part][index];
        if (slot == kNone) {
            // UVs come from the grid position and not from the surface, scaled by uvScale.
            const vec2f uv(float(i) / float(uSteps) * uvScale.x, float(j) / float(vSteps) * uvScale.y);
            slot = parts[part]->addVertex(points[index].position, points[index].normal, uv);
        }
        return slot;
    };
    for (int j = 0; j < vSteps; ++j) {
        for (int i = 0; i < uSteps; ++i) {
            // The part is chosen at the quad's centre. With uSteps 4, the quad at i 1 is asked at
            // u = 0.375.
            const size_t part = partOf((float(i) + 0.5f) / float(uSteps), (float(j) + 0.5f) / float(vSteps));
            if (part >= parts.size()) continue;  // a hole in the surface
            const uint32_t a = vertexIn(part, i, j), b = vertexIn(part, i + 1, j);
            const uint32_t c = vertexIn(part, i + 1, j + 1), d = vertexIn(part, i, j + 1);
            // The quad is split along its a–c diagonal. Both triangles keep the winding (i, j),
            // (i+1, j), (i+1, j+1).
            parts[part]->addTriangle(a, b, c);
            parts[part]->addTriangle(a, c, d);
        }
    }
}

void MeshBuilder::append(const MeshBuilder& other) { append(other, identity()); }

void MeshBuilder::append(const MeshBuilder& other, const mat44f& placement) {
    // Indices from other are shifted past this mesh's existing vertices. If this mesh already has
    // 10 vertices, other's index 3 becomes 13.
    const uint32_t base = uint32_t(vertices_.size());
    for (dw5::MeshVertex v : other.vertices_) {
        v.position = transformPoint(v.position, placement);
        // Directions are renormalised after the transform.
        v.normal = normalizeSafe(transformDirection(v.normal, placement));
        v.tangent = normalizeSafe(transformDirection(v.tangent, placement));
        vertices_.push_back(v);
    }
    for (uint32_t index : other.indices_) indices_.push_back(base + index);
}

void MeshBuilder::orientAwayFrom(const vec3f& inside) {
    double vote = 0;
    // Each triangle votes with its area-weighted normal dotted against the direction from inside
    // to its centre. A negative total means most of the area faces the point.
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        const vec3f& a = vertices_[indices_[t]].position;
        const vec3f& b = vertices_[indices_[t + 1]].position;
        const vec3f& c = vertices_[indices_[t + 2]].position;
        const vec3f centre = (a + b + c) / 3.0f;
        vote += dot(faceNormal(a, b, c), centre - inside);
    }
    if (vote < 0) flip();
}

void MeshBuilder::flip() {
    // Swapping the second and third index reverses the winding, and the normals are negated to
    // match.
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) std::swap(indices_[t + 1], indices_[t + 2]);
    for (dw5::MeshVertex& v : vertices_) v.normal = -v.normal;
}

void MeshBuilder::planarUv(const vec3f& uAxis, const vec3f& vAxis, float size) {
    for (dw5::MeshVertex& v : vertices_) v.uv = {dot(v.position, uAxis) / size, dot(v.position, vAxis) / size};
}

void MeshBuilder::addReverseSide(float thickness) {
    const uint32_t base = uint32_t(vertices_.size());
    // The index count is taken before anything is appended, so only the original triangles are
    // copied.
    const size_t count = indices_.size();
    for (uint32_t i = 0; i < base; ++i) {
        dw5::MeshVertex v = vertices_[i];
        // Each copy is set back along its own normal, so curved panels keep an even thickness.
        v.position -= v.normal * thickness;
        v.normal = -v.normal;
        vertices_.push_back(v);
    }
    for (size_t t = 0; t + 2 < count; t += 3) {
        // Swapping the last two indices reverses the copy's winding. With base 3, triangle (0, 1,
        // 2) becomes (3, 5, 4).
        indices_.insert(indices_.end(), {base + indices_[t], base + indices_[t + 2], base + indices_[t + 1]});
    }
}

void MeshBuilder::computeTangents() {
    std::vector<vec3f> sums(vertices_.size());
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        const dw5::MeshVertex& a = vertices_[indices_[t]];
        const dw5::MeshVertex& b = vertices_[indices_[t + 1]];
        const dw5::MeshVertex& c = vertices_[indices_[t + 2]];
        const vec3f e1 = b.position - a.position, e2 = c.position - a.position;
        const float du1 = b.uv.x - a.uv.x, dv1 = b.uv.y - a.uv.y;
        const float du2 = c.uv.x - a.uv.x, dv2 = c.uv.y - a.uv.y;
        // This is the determinant of the two UV edges. When it is zero, the UVs of the triangle
        // are degenerate and it adds nothing.
        const float det = du1 * dv2 - du2 * dv1;
        if (std::fabs(det) < 1e-12f) continue;
        // This solves e1 = T du1 + B dv1 and e2 = T du2 + B dv2 for T, the direction in space in
        // which u grows.
        const vec3f tangent = (e1 * dv2 - e2 * dv1) / det;
        for (int k = 0; k < 3; ++k) sums[indices_[t + k]] += tangent;
    }
    for (size_t i = 0; i < vertices_.size(); ++i) {
        const vec3f& n = vertices_[i].normal;
        // Removes the part along the normal, so the tangent lies in the surface.
        vec3f t = sums[i] - n * dot(n, sums[i]);
        if (t.length() < 1e-8f) {  // no UV gradient here: any direction across the normal
            // The reference axis is Y unless the normal is close to Y, so the cross product never
            // collapses.
            t = cross(n, std::fabs(n.y) < 0.9f ? vec3f(0, 1, 0) : vec3f(1, 0, 0));
        }
        vertices_[i].tangent = normalizeSafe(t);
    }
}

std::vector<uint16_t> MeshBuilder::indices16() const {
    // 16-bit indices reach vertices 0 to 65535, so at most 65536 vertices fit.
    if (vertices_.size() > 65536) throw std::length_error("mesh has more vertices than 16-bit indices reach");
    return std::vector<uint16_t>(indices_.begin(), indices_.end());
}

void MeshBuilder::boundingSphere(vec3f& centre, float& radius) const {
    centre = {};
    radius = 0;
    if (vertices_.empty()) return;
    vec3f lo = vertices_[0].position, hi = lo;
    for (const dw5::MeshVertex& v : vertices_) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), std::min(lo.z, v.position.z)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), std::max(hi.z, v.position.z)};
    }
    // The sphere is centred on the bounding box, not fitted tightly. The radius is the largest
    // vertex distance, so every vertex lies inside. An empty mesh gives a zero centre and radius.
    centre = (lo + hi) * 0.5f;
    for (const dw5::MeshVertex& v : vertices_) radius = std::max(radius, (v.position - centre).length());
}

}  // namespace sample

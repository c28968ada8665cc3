#pragma once
// Indexed triangle meshes built from parametric surfaces: positions, smooth normals, UVs and
// tangents, in the vertex layout of the model files.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/mat44f.h"
#include "core/vectors.h"
#include "tools/dw5/dw5_model.h"

namespace sample {

// A surface point for u, v in [0, 1].
using Surface = std::function<vec3f(float u, float v)>;

class MeshBuilder {
public:
    uint32_t addVertex(const vec3f& position, const vec3f& normal, const vec2f& uv);
    void addTriangle(uint32_t a, uint32_t b, uint32_t c);

    // uSteps x vSteps quads over the surface; UVs are (u, v) times uvScale. Normals come from the
    // surface's derivatives, so closed surfaces have no shading seam where u or v wraps.
    void addGrid(const Surface& surface, int uSteps, int vSteps, vec2f uvScale = {1, 1});
    // Appends other, moved by placement (a rigid transform).
    void append(const MeshBuilder& other, const mat44f& placement);
    void append(const MeshBuilder& other);

    // Makes the triangles face away from a point inside the shape: the whole mesh is flipped when
    // most of its area faces the point. Primitives are oriented this way before they are combined.
    void orientAwayFrom(const vec3f& inside);
    void flip();
    // Adds the reverse side of a thin panel: a flipped copy set back by thickness along the
    // normals, so that an opened door or lid is not see-through from behind.
    void addReverseSide(float thickness);
    // Replaces the UVs by a projection onto two axes: u = p . uAxis / size, v = p . vAxis / size.
    void planarUv(const vec3f& uAxis, const vec3f& vAxis, float size);
    // Per-vertex tangents along the U direction of the texture, orthogonal to the normal.
    void computeTangents();

    size_t vertexCount() const { return vertices_.size(); }
    size_t triangleCount() const { return indices_.size() / 3; }
    bool empty() const { return indices_.empty(); }
    const std::vector<dw5::MeshVertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    // The indices in the 16-bit form of the model files; throws when a vertex lies beyond it.
    std::vector<uint16_t> indices16() const;
    // Centre of the bounding box and the largest distance from it.
    void boundingSphere(vec3f& centre, float& radius) const;

private:
    std::vector<dw5::MeshVertex> vertices_;
    std::vector<uint32_t> indices_;
};

// One grid whose quads go to different meshes: partOf(u, v) at each quad's centre gives the index
// into parts. A vertex is shared within a part and repeated on the borders between parts.
void addGridSplit(const std::vector<MeshBuilder*>& parts, const Surface& surface, int uSteps, int vSteps,
                  vec2f uvScale, const std::function<size_t(float u, float v)>& partOf);

}  // namespace sample

#pragma once
// What every pass filter reads of a drawable: shadow, visibility and transparency flags, a
// bounding sphere, a layer and a level-of-detail distance range.
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/vectors.h"
#include "render/scene/node.h"

class Material;

class Renderable : public Node {
public:
    explicit Renderable(const std::wstring& name) : Node(name) {}
    ~Renderable() override = default;

    // The material render would draw with in the context's pass; null when it would draw nothing
    // there (or without a material).
    virtual Material* passMaterial(RenderContext&) { return nullptr; }

    // Centre: the mean of the positions; radius: the farthest position from it. An empty list
    // gives a zero sphere.
    template <typename Vertex>
    void computeBoundingSphere(const std::vector<Vertex>& vertices);

    bool castShadows = true;
    bool isVisible = true;
    bool isTransparent = false;
    bool skipCulling = false;
    vec3f sphereCenter;
    float sphereRadius = 0;  // 0: not computed yet
    int32_t layer = 0;
    float lodIn = 0;
    float lodOut = 0;  // lodIn and lodOut both 0: no distance test
};


template <typename Vertex>
void Renderable::computeBoundingSphere(const std::vector<Vertex>& vertices) {
    if (vertices.empty()) {
        sphereCenter = {};
        sphereRadius = 0;
        return;
    }
    vec3f sum;
    for (const Vertex& v : vertices) sum += v.position;
    const float inv = 1.0f / static_cast<float>(vertices.size());
    sphereCenter = sum * inv;
    float radius = 0;
    for (const Vertex& v : vertices) {
        const vec3f d = v.position - sphereCenter;
        const float sq = dot(d, d);
        if (sq != 0 && sq > radius * radius) radius = std::sqrt(sq);
    }
    sphereRadius = radius;
}

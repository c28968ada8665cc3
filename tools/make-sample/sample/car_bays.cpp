/*
 * Builds the mesh nodes that the opened bonnet and boot lid reveal. Each part is made about the
 * origin by a primitive, then moved to its place in model space. Tessellation counts go through
 * Detail::steps, so they follow the chosen level of detail.
 */
#include "tools/make-sample/sample/car_bays.h"

#include "tools/make-sample/sample/frame.h"
#include "tools/make-sample/sample/primitives.h"

namespace sample::car {
namespace {

// Appends a translated copy into a fresh builder, which leaves the shared input part unchanged.
MeshBuilder placed(const MeshBuilder& part, const vec3f& at) {
    MeshBuilder mesh;
    mesh.append(part, translation(at));
    return mesh;
}

}  // namespace

std::vector<dw5::Node> buildBays(const ModelBuilder& model, const Detail& d) {
    std::vector<dw5::Node> nodes;
    nodes.push_back(meshNode("ENGINE_BAY", placed(bowl({0.72f, 0.3f, 0.46f}, 0.3f, 0.75f, {d.steps(32), d.steps(16)}), {0, 0.5f, 1.58f}),
                             model, model.material("trim_black")));
    // A long engine: block, two cam covers and the intake between them.
    MeshBuilder engine = placed(roundedBox({0.28f, 0.15f, 0.36f}, 0.3f, {d.steps(24), d.steps(12)}), {0, 0.5f, 1.5f});
    // Two cam covers at x = ±0.14, raised to 0.69 above the block's centre height of 0.5.
    for (float x : {-0.14f, 0.14f})
        engine.append(placed(roundedBox({0.07f, 0.04f, 0.32f}, 0.4f, {d.steps(16), d.steps(8)}), {x, 0.69f, 1.5f}));
    nodes.push_back(meshNode("ENGINE", std::move(engine), model, model.material("suspension")));
    // The intake sits at x = 0 between the covers and is its own node so that it can take the
    // paint material.
    MeshBuilder intake = placed(roundedBox({0.05f, 0.05f, 0.26f}, 0.5f, {d.steps(16), d.steps(8)}), {0, 0.7f, 1.5f});
    nodes.push_back(meshNode("ENGINE_INTAKE", std::move(intake), model, model.material("paint")));
    nodes.push_back(meshNode("LUGGAGE_BAY", placed(bowl({0.62f, 0.26f, 0.26f}, 0.3f, 0.85f, {d.steps(24), d.steps(12)}), {0, 0.78f, -1.9f}),
                             model, model.material("interior")));
    return nodes;
}

}  // namespace sample::car

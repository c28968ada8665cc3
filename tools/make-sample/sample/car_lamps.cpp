/*
 * Builds the two front lamp units as placed nodes and the rear lamps as one node holding both
 * sides. Each part is a small rounded box made by the local helper. Front parts are given in their
 * unit's own frame and rear parts directly in model space, with s = ±1 mirroring left to right.
 */
#include "tools/make-sample/sample/car_lamps.h"

#include "tools/make-sample/sample/frame.h"
#include "tools/make-sample/sample/primitives.h"

namespace sample::car {
namespace {

MeshBuilder box(const vec3f& half, const vec3f& at, const Detail& d, float roundness = 0.35f) {
    MeshBuilder mesh;
    mesh.append(roundedBox(half, roundness, {d.steps(20), d.steps(10)}), translation(at));
    return mesh;
}

}  // namespace

vec3f headlampPosition(bool left) { return {left ? 0.63f : -0.63f, 0.655f, 2.03f}; }

std::vector<dw5::Node> buildLamps(const ModelBuilder& model, const Detail& d) {
    std::vector<dw5::Node> lamps;
    for (bool left : {true, false}) {
        const float s = left ? 1.0f : -1.0f;
        // Swept back along the wing line; the node's frame is the lamp's own.
        dw5::Node unit = transformNode(left ? "HEADLAMP_L" : "HEADLAMP_R",
                                       rotation({0, 1, 0}, radians(s * 14)) * translation(headlampPosition(left)));
        unit.children.push_back(meshNode("LIGHT_HEAD", box({0.11f, 0.028f, 0.05f}, {0, 0, 0}, d), model, model.material("lamp_white")));
        unit.children.push_back(meshNode("LIGHT_DRL", box({0.15f, 0.007f, 0.03f}, {0, -0.04f, 0.02f}, d, 0.5f), model, model.material("lamp_white")));
        // The indicator sits at the outer end, and its edge at 0.15 + 0.03 = 0.18 stays inside the
        // lens's 0.19 half-width.
        unit.children.push_back(meshNode("LIGHT_INDICATOR", box({0.03f, 0.015f, 0.03f}, {s * 0.15f, 0, -0.01f}, d), model, model.material("lamp_amber")));
        unit.children.push_back(meshNode(left ? "HEADLAMP_LENS_L" : "HEADLAMP_LENS_R", box({0.19f, 0.05f, 0.08f}, {0, -0.01f, 0.01f}, d, 0.5f), model, model.material("lamp_lens")));
        lamps.push_back(std::move(unit));
    }
    dw5::Node rear = transformNode("TAILLAMPS", identity());
    for (bool left : {true, false}) {
        const float s = left ? 1.0f : -1.0f;
        // With no per-side node, each rear name appears twice under TAILLAMPS, once at x = +0.56
        // and once at −0.56.
        rear.children.push_back(meshNode("LIGHT_TAIL", box({0.2f, 0.012f, 0.03f}, {s * 0.56f, 0.9f, -2.19f}, d, 0.4f), model, model.material("lamp_red")));
        rear.children.push_back(meshNode("LIGHT_BRAKE", box({0.17f, 0.022f, 0.03f}, {s * 0.56f, 0.86f, -2.2f}, d), model, model.material("lamp_red")));
        rear.children.push_back(meshNode(left ? "TAILLAMP_LENS_L" : "TAILLAMP_LENS_R", box({0.23f, 0.05f, 0.05f}, {s * 0.56f, 0.875f, -2.19f}, d, 0.5f), model, model.material("lamp_lens")));
    }
    lamps.push_back(std::move(rear));
    return lamps;
}

}  // namespace sample::car

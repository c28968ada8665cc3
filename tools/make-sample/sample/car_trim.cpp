/*
 * Builds the trim nodes. Fixed parts are meshes placed in model space. The wing and wiper meshes
 * are built around their node's origin, so a transform on the node turns the part about that
 * point. The pivot functions return the very points these nodes are placed at.
 */
#include "tools/make-sample/sample/car_trim.h"

#include "tools/make-sample/sample/car_body.h"
#include "tools/make-sample/sample/frame.h"
#include "tools/make-sample/sample/primitives.h"

namespace sample::car {
namespace {

MeshBuilder boxAt(const vec3f& half, const vec3f& at, float roundness, const Detail& d) {
    MeshBuilder mesh;
    mesh.append(roundedBox(half, roundness, {d.steps(24), d.steps(12)}), translation(at));
    return mesh;
}

}  // namespace

vec3f wiperPivot(bool left) { return {left ? 0.32f : -0.18f, 0.955f, 1.0f}; }
// (0, 0.85, 0.52) scales to unit length as about (0, 0.853, 0.522).
vec3f wiperAxis() { return normalizeSafe({0, 0.85f, 0.52f}); }
vec3f wingPosition() { return {0, deckHeight(-1.96f) + 0.02f, -1.96f}; }
vec3f wingBladePivot() { return {0, 0.1f, 0}; }

std::vector<dw5::Node> buildTrim(const ModelBuilder& model, const Detail& d) {
    std::vector<dw5::Node> nodes;
    const int black = model.material("trim_black");
    nodes.push_back(meshNode("GRILLE", boxAt({0.5f, 0.08f, 0.06f}, {0, 0.36f, 2.19f}, 0.3f, d), model, black));
    nodes.push_back(meshNode("SPLITTER", boxAt({0.86f, 0.014f, 0.16f}, {0, 0.15f, 2.08f}, 0.2f, d), model, black));
    nodes.push_back(meshNode("DIFFUSER", boxAt({0.72f, 0.07f, 0.14f}, {0, 0.22f, -2.12f}, 0.25f, d), model, black));
    // The tips end flush with the tail, so the car's box stays centred on the model's origin.
    MeshBuilder exhaust;
    // Four tips at x ±0.3 and ±0.42, each rod running 0.2 from z −2.06 back to −kHalfLength
    // (−2.26).
    for (float x : {-0.42f, -0.3f, 0.3f, 0.42f})
        exhaust.append(rodBetween({x, 0.27f, -2.06f}, {x, 0.27f, -kHalfLength}, 0.042f, d.steps(20)));
    nodes.push_back(meshNode("EXHAUST", std::move(exhaust), model, model.material("chrome")));

    // Rear wing: struts and a blade that tilts about its leading edge.
    dw5::Node wing = transformNode("WING", translation(wingPosition()));
    MeshBuilder struts;
    // The struts run from 0.16 below the wing node up to y 0.1, the blade pivot's height.
    for (float x : {-0.42f, 0.42f}) struts.append(rodBetween({x, -0.16f, 0}, {x, 0.1f, 0}, 0.016f, d.steps(12)));
    wing.children.push_back(meshNode("WING_STRUTS", std::move(struts), model, black));
    dw5::Node blade = transformNode("WING_BLADE", translation(wingBladePivot()));
    // The blade is centred 0.06 behind its pivot, so most of it trails rearward of the tilt point.
    // The end plates at x ±0.66 match its half-span.
    MeshBuilder aerofoil = boxAt({0.66f, 0.013f, 0.12f}, {0, 0.01f, -0.06f}, 0.3f, d);
    for (float x : {-0.66f, 0.66f}) aerofoil.append(boxAt({0.006f, 0.05f, 0.13f}, {x, 0.01f, -0.06f}, 0.3f, d));
    blade.children.push_back(meshNode("WING_BLADE_MESH", std::move(aerofoil), model, model.material("paint")));
    wing.children.push_back(std::move(blade));
    nodes.push_back(std::move(wing));

    // Wipers lie along the scuttle, arms towards the right, in the node's frame at the pivot.
    for (bool left : {true, false}) {
        const std::string name = left ? "WIPER_L" : "WIPER_R";
        const float length = left ? 0.5f : 0.46f;
        dw5::Node wiper = transformNode(name, translation(wiperPivot(left)));
        // The arm reaches from the pivot towards −X. The blade box is centred at 0.55·length with
        // a half-span of 0.45·length, so it covers 0.1·length to length, which is 0.05 to 0.5 for
        // the left wiper.
        MeshBuilder arm = rodBetween({0, 0.01f, 0}, {-length, 0.015f, 0.02f}, 0.008f, d.steps(8));
        arm.append(boxAt({length * 0.45f, 0.006f, 0.01f}, {-length * 0.55f, 0.025f, 0.03f}, 0.4f, d));
        wiper.children.push_back(meshNode(name + "_MESH", std::move(arm), model, black));
        nodes.push_back(std::move(wiper));
    }
    return nodes;
}

}  // namespace sample::car

/*
 * Builds the cabin as one "INTERIOR" node holding mesh nodes for the tub, dashboard and seats, the
 * steering wheel subtree, the belts and the mirror. Each helper appends rounded primitives to a
 * MeshBuilder through placement matrices. These act on row vectors, so in A * B the transform A
 * applies first, and a rotation written before a translation turns a part about its own centre.
 * Tessellation counts go through Detail::steps, except for the paddle and the mirror, whose counts
 * are fixed.
 */
#include "tools/make-sample/sample/car_interior.h"

#include <cmath>

#include "tools/make-sample/sample/frame.h"
#include "tools/make-sample/sample/primitives.h"

namespace sample::car {
namespace {

// A flat strap between two points: a thin rounded box along the line, its broad side facing up.
MeshBuilder strap(const vec3f& a, const vec3f& b, float width, const Detail& d) {
    const vec3f dir = b - a;
    MeshBuilder mesh;
    // The half-length is |dir|/2 and frameFromX centres the box on the midpoint, so its ends reach
    // a and b. At scale 0.4 both counts drop to the minimum of 3.
    mesh.append(roundedBox({dir.length() * 0.5f, 0.003f, width * 0.5f}, 0.2f, {d.steps(8), d.steps(4)}),
                frameFromX(dir, {0, 1, 0}, (a + b) * 0.5f));
    return mesh;
}

MeshBuilder tub(const Detail& d) {
    // Just inside the body, up to below the belt line.
    MeshBuilder mesh;
    mesh.append(bowl({0.75f, 0.52f, 1.1f}, 0.3f, 0.66f, {d.steps(40), d.steps(24)}), translation({0, 0.7f, -0.15f}));
    return mesh;
}

MeshBuilder seat(float x, const Detail& d) {
    MeshBuilder mesh;
    const Steps steps{d.steps(20), d.steps(12)};
    mesh.append(roundedBox({0.24f, 0.07f, 0.26f}, 0.35f, steps), translation({x, 0.34f, -0.14f}));
    // At −14° about X a piece's +Y turns towards −Z, which leans its top rearward.
    const mat44f recline = rotation({1, 0, 0}, radians(-14));
    mesh.append(roundedBox({0.24f, 0.33f, 0.08f}, 0.35f, steps), recline * translation({x, 0.72f, -0.46f}));
    mesh.append(roundedBox({0.13f, 0.09f, 0.06f}, 0.5f, steps), recline * translation({x, 1.12f, -0.55f}));
    for (float side : {-1.0f, 1.0f}) {  // bolsters
        mesh.append(roundedBox({0.04f, 0.28f, 0.09f}, 0.5f, steps), recline * translation({x + side * 0.22f, 0.72f, -0.43f}));
    }
    return mesh;
}

MeshBuilder dashboard(const Detail& d) {
    MeshBuilder mesh;
    const Steps steps{d.steps(28), d.steps(14)};
    // The main panel is tilted 8° before it is placed. The second block follows the wheel's x, and
    // the low, long box at x = 0 is the console.
    mesh.append(roundedBox({0.8f, 0.1f, 0.22f}, 0.3f, steps), rotation({1, 0, 0}, radians(8)) * translation({0, 0.84f, 0.7f}));
    mesh.append(roundedBox({0.17f, 0.06f, 0.1f}, 0.4f, steps), translation({steeringWheelCentre().x, 0.96f, 0.56f}));
    mesh.append(roundedBox({0.11f, 0.15f, 0.5f}, 0.3f, steps), translation({0, 0.46f, 0.08f}));
    return mesh;
}

MeshBuilder steeringWheel(const Detail& d) {
    // In the wheel's own frame: X points along the column towards the driver.
    MeshBuilder mesh;
    mesh.append(torus(0.175f, 0.017f, {d.steps(48), d.steps(10)}));
    mesh.append(lathe(roundedProfile(-0.03f, 0.02f, 0.0f, 0.055f, 0.012f, d.steps(3)), d.steps(24)));
    // Each spoke is lifted 0.1 along Y and then swung about the column (X). At 90° that lift ends
    // up along +Z, and the three spokes sit 120° apart.
    for (float angle : {90.0f, 210.0f, 330.0f}) {
        const mat44f place = translation({0, 0.1f, 0}) * rotation({1, 0, 0}, radians(angle));
        mesh.append(roundedBox({0.012f, 0.065f, 0.02f}, 0.4f, {d.steps(10), d.steps(6)}), place);
    }
    return mesh;
}

// A skinned strap hanging on a pillar: two bones, the weights fading from one to the other.
dw5::Node looseBelt(bool left, const ModelBuilder& model, const Detail& d, dw5::Node& boneParent) {
    const float x = left ? 0.74f : -0.74f;
    const vec3f top(x, 1.04f, -0.56f), bottom(x * 1.02f, 0.42f, -0.6f);
    const std::string side = left ? "L" : "R";
    const std::string topName = "BELT_BONE_TOP_" + side, lowName = "BELT_BONE_LOW_" + side;
    // The bone nodes go into boneParent, not into the returned node, so the caller attaches
    // boneParent after both belts are built.
    boneParent.children.push_back(transformNode(topName, translation(top)));
    boneParent.children.push_back(transformNode(lowName, translation(bottom)));

    MeshBuilder mesh = strap(top, bottom, 0.05f, d);
    std::vector<BoneWeights> weights;
    const float length = (bottom - top).length();
    for (const dw5::MeshVertex& v : mesh.vertices()) {
        // t is the distance from top along the strap as a fraction of its length (about 0.62 m),
        // clamped to 0..1. Weights (1 − t, t) go to bones 0 and 1, top then low, so a vertex
        // halfway down gets 0.5 on each.
        const float t = clamp01(dot(v.position - top, (bottom - top) / length) / length);
        weights.push_back({{1 - t, t, 0, 0}, {0, 1, 0, 0}});
    }
    std::vector<dw5::Bone> bones = {{topName, translation(-top)}, {lowName, translation(-bottom)}};
    return skinnedMeshNode("BELT_OFF_" + side, std::move(mesh), model, model.material("belt"), std::move(bones), weights);
}

}  // namespace

// In the wheel's frame, X runs up the column towards the eye, and Z = cross(X, up) points to the
// car's left (+X). So −0.05 puts the paddle behind the rim and −0.14 moves it towards the car's
// right.
vec3f shiftPaddlePivot() { return {-0.05f, 0.05f, -0.14f}; }

dw5::Node buildInterior(const ModelBuilder& model, const Detail& detail) {
    dw5::Node interior = transformNode("INTERIOR", identity());
    const int trim = model.material("interior");
    interior.children.push_back(meshNode("CABIN_TUB", tub(detail), model, trim));
    interior.children.push_back(meshNode("DASHBOARD", dashboard(detail), model, model.material("interior_dark")));
    interior.children.push_back(meshNode("SEAT_L", seat(0.37f, detail), model, trim));
    interior.children.push_back(meshNode("SEAT_R", seat(-0.37f, detail), model, trim));

    // The steering wheel faces the driver: its frame's X axis runs up the column to the eye.
    const vec3f wheel = steeringWheelCentre();
    // Here the column direction is (0, 0.24, −0.52), so the frame's X leans up and rearward.
    dw5::Node steer = transformNode("STEER_HR", frameFromX(driverEye() - wheel, {0, 1, 0}, wheel));
    steer.children.push_back(meshNode("STEERING_WHEEL", steeringWheel(detail), model, model.material("interior_dark")));
    dw5::Node paddle = transformNode("SHIFT_PADDLE", translation(shiftPaddlePivot()));
    paddle.children.push_back(meshNode("SHIFT_PADDLE_MESH", roundedBox({0.006f, 0.04f, 0.03f}, 0.4f, {8, 6}),
                                       model, model.material("chrome")));
    steer.children.push_back(std::move(paddle));
    interior.children.push_back(std::move(steer));

    // Worn belts, hidden by the showroom; the loose ones stay on the pillars.
    dw5::Node beltsOn = plainNode("CINTURE_ON");
    // Both straps end near (0.17, 0.44, −0.2) and are merged into the one left-side mesh.
    MeshBuilder worn = strap({0.7f, 1.02f, -0.5f}, {0.18f, 0.44f, -0.2f}, 0.05f, detail);
    worn.append(strap({0.62f, 0.42f, -0.28f}, {0.16f, 0.44f, -0.2f}, 0.05f, detail));
    beltsOn.children.push_back(meshNode("BELT_ON_L", std::move(worn), model, model.material("belt")));
    interior.children.push_back(std::move(beltsOn));
    dw5::Node bones = transformNode("BELT_BONES", identity());
    interior.children.push_back(looseBelt(true, model, detail, bones));
    interior.children.push_back(looseBelt(false, model, detail, bones));
    // This node is added after both looseBelt calls because they push bone nodes into it. Added
    // any earlier, the tree's copy would miss the bones.
    interior.children.push_back(std::move(bones));

    // The interior mirror, its glass facing the driver.
    const vec3f mirror(0.0f, 1.2f, 0.5f);
    MeshBuilder housing;
    housing.append(roundedBox({0.12f, 0.035f, 0.02f}, 0.4f, {16, 8}), translation(mirror + vec3f(0, 0, 0.012f)));
    interior.children.push_back(meshNode("MIRROR_C_HOUSING", std::move(housing), model, model.material("interior_dark")));
    MeshBuilder glass;
    // The glass sits 0.01 behind the mirror point and the housing 0.012 ahead of it, on the −Z
    // side where the eye is. The half turn about Y, applied first, flips the glass's X and Z.
    glass.append(mirrorGlass(0.11f, 0.028f, 0.3f, {24, 2}), rotation({0, 1, 0}, kPi) * translation(mirror - vec3f(0, 0, 0.01f)));
    interior.children.push_back(meshNode("MIRROR_C", std::move(glass), model, model.material("mirror_glass")));
    return interior;
}

}  // namespace sample::car

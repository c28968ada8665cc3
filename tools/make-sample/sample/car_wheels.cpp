/*
 * Builds each wheel corner and the suspension links. Every wheel part is modelled for a left wheel
 * around the wheel centre. The placed lambda then runs it through sideTurn, so right wheels use
 * the same meshes turned half round about Y. Each link node is framed so its rod runs from an
 * inboard pivot to a target point, with a DIR_ marker at that target.
 */
#include "tools/make-sample/sample/car_wheels.h"

#include "tools/make-sample/sample/frame.h"
#include "tools/make-sample/sample/primitives.h"

namespace sample::car {
namespace {

// Parts of a wheel are built for a left wheel (outer face towards +X) and turned round for the right.
mat44f sideTurn(Corner corner) { return isLeft(corner) ? identity() : rotation({0, 1, 0}, kPi); }

MeshBuilder tyre(float width, const Detail& d) {
    return lathe(roundedProfile(-width / 2, width / 2, kRimRadius - 0.012f, kTyreRadius, 0.055f, d.steps(5)),
                 d.steps(64), {8, 1});
}

MeshBuilder rim(float width, const Detail& d) {
    MeshBuilder mesh;
    // Barrel and lip: the lip rolls over the tyre's bead on the outer face.
    mesh.append(lathe(roundedProfile(-width / 2 + 0.012f, width / 2 - 0.012f, kRimRadius - 0.02f, kRimRadius - 0.004f,
                                     0.006f, d.steps(2)),
                      d.steps(56)));
    // The lip ring sits 0.014 inside the outer edge, at x = 0.1135 for a front wheel of width
    // 0.255.
    mesh.append(torus(kRimRadius - 0.006f, 0.009f, {d.steps(56), d.steps(8)}), translation({width / 2 - 0.014f, 0, 0}));
    // Hub with a centre cap.
    const float face = width / 2 - 0.04f;
    // face is 0.0875 for the front width of 0.255 and 0.1075 for the rear width of 0.295.
    mesh.append(lathe(roundedProfile(face - 0.03f, face + 0.012f, 0.0f, 0.075f, 0.012f, d.steps(3)), d.steps(32)));
    // Ten twin spokes from the hub to the barrel.
    const int spokes = 10;
    for (int k = 0; k < spokes; ++k) {
        const float angle = 2 * kPi * float(k) / float(spokes);
        // Each spoke is moved 0.16 out along Y and then swung about the axle (X) by k·36°, so the
        // ten spokes fan round the hub.
        const mat44f place = translation({face - 0.006f, 0.16f, 0}) * rotation({1, 0, 0}, angle);
        mesh.append(roundedBox({0.014f, 0.095f, 0.017f}, 0.35f, {d.steps(8), d.steps(5)}), place);
    }
    return mesh;
}

MeshBuilder brakeDisc(float width, const Detail& d) {
    const float x = width / 2 - 0.1f;
    return lathe(roundedProfile(x - 0.016f, x + 0.016f, 0.09f, 0.19f, 0.004f, d.steps(2)), d.steps(48), {4, 1});
}

MeshBuilder caliper(float width, const Detail& d) {
    MeshBuilder mesh;
    const float x = width / 2 - 0.1f;
    // Behind the axle and up, where it is seen through the spokes.
    const mat44f place = rotation({1, 0, 0}, radians(-35)) * translation({x, 0, 0});
    // The point (0, 0.17, 0) turned −35° about X lands near (0, 0.139, −0.098), rearward and up,
    // and is then moved out along X to the disc's offset.
    mesh.append(roundedBox({0.035f, 0.05f, 0.1f}, 0.3f, {d.steps(12), d.steps(8)}),
                translation({0, 0.17f, 0}) * place);
    return mesh;
}

std::string named(const char* prefix, Corner corner) { return std::string(prefix) + suffix(corner); }

}  // namespace

dw5::Node buildCorner(Corner corner, const ModelBuilder& model, const Detail& detail) {
    const float width = tyreWidth(corner);
    const mat44f turn = sideTurn(corner);
    // Copies a part through sideTurn. For right corners the half turn maps (x, y, z) to (−x, y,
    // −z), putting the outer face at −X.
    auto placed = [&](const MeshBuilder& part) {
        MeshBuilder mesh;
        mesh.append(part, turn);
        return mesh;
    };

    // The wheel node is an identity under the upright, so wheel parts keep wheel-centred
    // coordinates. The caliper is the wheel's sibling, so a transform on WHEEL_ leaves it in
    // place.
    dw5::Node wheel = transformNode(named("WHEEL_", corner), identity());
    wheel.children.push_back(meshNode(named("TYRE_", corner), placed(tyre(width, detail)), model, model.material("tyre")));
    wheel.children.push_back(meshNode(named("RIM_", corner), placed(rim(width, detail)), model, model.material("rim")));
    wheel.children.push_back(
        meshNode(named("DISC_", corner), placed(brakeDisc(width, detail)), model, model.material("brake_disc")));

    dw5::Node upright = transformNode(named("SUSP_", corner), translation(wheelCentre(corner)));
    upright.children.push_back(std::move(wheel));
    upright.children.push_back(
        meshNode(named("CALIPER_", corner), placed(caliper(width, detail)), model, model.material("caliper")));
    return upright;
}

dw5::Node buildSuspensionLinks(const ModelBuilder& model, const Detail& detail) {
    dw5::Node links = transformNode("SUSPENSION", identity());
    for (Corner corner : kCorners) {
        const vec3f wheel = wheelCentre(corner);
        const float side = isLeft(corner) ? 1.0f : -1.0f;
        // Each link: a rod along its local +X from its inboard pivot, aimed at a marker on the upright.
        struct Link {
            const char* name;
            vec3f pivot, target;
            float radius;
        };
        // For LF, the arm runs from (0.3, 0.2, 1.36) to (0.69, 0.22, 1.36), about 0.39 long. The
        // damper runs from (0.5, 0.62, 1.31) to (0.66, 0.3, 1.36), about 0.36 long.
        const Link parts[2] = {
            {"ARM_", {side * 0.3f, 0.2f, wheel.z}, {wheel.x - side * 0.13f, 0.22f, wheel.z}, 0.018f},
            {"DAMPER_", {side * 0.5f, 0.62f, wheel.z - 0.05f}, {wheel.x - side * 0.16f, 0.3f, wheel.z}, 0.028f},
        };
        for (const Link& link : parts) {
            const vec3f dir = link.target - link.pivot;
            // The node's X points from pivot to target, so a rod of length |dir| ends exactly at
            // the marker.
            dw5::Node node = transformNode(named(link.name, corner), frameFromX(dir, {0, 1, 0}, link.pivot));
            node.children.push_back(meshNode(named(link.name, corner) + "_MESH", rod(link.radius, dir.length(), detail.steps(12)),
                                             model, model.material("suspension")));
            links.children.push_back(std::move(node));
            links.children.push_back(transformNode(std::string("DIR_") + named(link.name, corner), translation(link.target)));
        }
    }
    return links;
}

}  // namespace sample::car

/*
 * Builds one door as a transform node placed at its hinge. The skin and the window are moved out
 * of BodyMeshes, where they were already built relative to the hinge. The card, the handle and the
 * mirror are built in model space and then shifted by minus the hinge, so the node's translation
 * puts them back where they belong. When the door animation rotates that node about the hinge, all
 * the parts swing together.
 */
#include "tools/make-sample/sample/car_doors.h"

#include "tools/make-sample/sample/frame.h"
#include "tools/make-sample/sample/primitives.h"

namespace sample::car {

// body is taken non-const because its door meshes are moved out, so each side is built only once.
dw5::Node buildDoor(bool left, BodyMeshes& body, const ModelBuilder& model, const Detail& d) {
    const std::string side = left ? "L" : "R";
    // s mirrors x. Left parts sit at +x, matching doorHinge(true) at x = 0.93.
    const float s = left ? 1.0f : -1.0f;
    const vec3f hinge = doorHinge(left);
    // Parts below are placed in model space and moved into the hinge's frame.
    auto atHinge = [&](const MeshBuilder& part, const mat44f& place) {
        MeshBuilder mesh;
        // For a pure translation this gives the part's position minus the hinge. For example, the
        // left handle at (0.95, 0.86, -0.22) ends up at (0.02, 0.24, -0.22 - kDoorFrontZ) in the
        // door frame.
        mesh.append(part, place * translation(-hinge));
        return mesh;
    };

    dw5::Node door = transformNode("DOOR_" + side, translation(hinge));
    door.children.push_back(meshNode("DOOR_" + side + "_SKIN", std::move(left ? body.doorLeft : body.doorRight), model,
                                     model.material("paint")));
    door.children.push_back(meshNode("DOOR_" + side + "_GLASS", std::move(left ? body.doorGlassLeft : body.doorGlassRight),
                                     model, model.material("glass")));
    MeshBuilder card = roundedBox({0.03f, 0.22f, 0.58f}, 0.3f, {d.steps(20), d.steps(12)});
    door.children.push_back(meshNode("DOOR_" + side + "_CARD", atHinge(card, translation({s * 0.77f, 0.6f, 0.22f})),
                                     model, model.material("interior")));
    door.children.push_back(meshNode("DOOR_HANDLE_" + side,
                                     atHinge(roundedBox({0.012f, 0.018f, 0.1f}, 0.4f, {12, 6}),
                                             translation({s * 0.95f, 0.86f, -0.22f})),
                                     model, model.material("chrome")));

    // Side mirror on a stalk at the front of the door, its glass facing back.
    const vec3f mirror(s * 1.04f, 1.0f, 0.74f);
    MeshBuilder housing = roundedBox({0.1f, 0.055f, 0.05f}, 0.45f, {d.steps(24), d.steps(12)});
    // The stalk runs from the housing's inner side towards the body, from -s·0.1 to -s·0.16 in x.
    housing.append(rodBetween({-s * 0.1f, -0.03f, 0.0f}, {-s * 0.16f, -0.06f, 0.02f}, 0.015f, d.steps(10)));
    door.children.push_back(meshNode("MIRROR_" + side + "_HOUSING", atHinge(housing, translation(mirror)), model,
                                     model.material("paint")));
    // A half turn about y makes the glass face -z, towards the rear. It sits 0.052 behind the
    // housing's centre.
    door.children.push_back(meshNode("MIRROR_" + side,
                                     atHinge(mirrorGlass(0.085f, 0.045f, 0.35f, {d.steps(24), 2}),
                                             rotation({0, 1, 0}, kPi) * translation(mirror - vec3f(0, 0, 0.052f))),
                                     model, model.material("mirror_glass")));
    return door;
}

}  // namespace sample::car

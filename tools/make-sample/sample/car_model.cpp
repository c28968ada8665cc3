/*
 * Assembles the whole car. It adds the materials first and builds the body meshes once, then hangs
 * everything under one root: shell, doors, bonnet, boot, the four corners, suspension links,
 * interior, lamps, trim, bays and the cockpit camera markers. meshNode calls look materials up on
 * the ModelBuilder by name, and at the end the builder's model is moved out and given the root.
 * levelsOfDetail pairs each file with the Detail scale it is built at.
 */
#include "tools/make-sample/sample/car_model.h"

#include "tools/make-sample/sample/car_bays.h"
#include "tools/make-sample/sample/car_body.h"
#include "tools/make-sample/sample/car_doors.h"
#include "tools/make-sample/sample/car_interior.h"
#include "tools/make-sample/sample/car_lamps.h"
#include "tools/make-sample/sample/car_materials.h"
#include "tools/make-sample/sample/car_trim.h"
#include "tools/make-sample/sample/car_wheels.h"
#include "tools/make-sample/sample/frame.h"

namespace sample::car {

std::vector<vec3f> cockpitPath(bool left) {
    // From beside the car, above the roof line and behind the open door, in through the door
    // opening just above the belt line (the door glass swings away with the door), to the eye.
    // The right path then crosses the cabin in front of the passenger's head rest.
    const float s = left ? 1.0f : -1.0f;
    // The points run from outside inward, and s mirrors x, so the left path starts at x = 2.5 and
    // the right at −2.5.
    std::vector<vec3f> path = {{s * 2.5f, 1.85f, -0.45f}, {s * 1.6f, 1.3f, -0.4f}, {s * 1.05f, 1.08f, -0.25f},
                               {s * 0.66f, 1.08f, -0.19f}};
    // Only the right path gets this extra point near the centre line. It therefore has six points
    // (FLYCAM_R_0 to _5), against five on the left.
    if (!left) path.push_back({-0.1f, 1.1f, -0.17f});
    path.push_back(driverEye());
    return path;
}

std::vector<LevelOfDetail> levelsOfDetail() {
    // At scale 0.4 a base of 64 becomes lround(25.6) = 26, and any base of 8 or less falls to the
    // minimum of 3.
    return {{kCarName + ".dw5", {1.0f}}, {kCarName + "_lod1.dw5", {0.4f}}};
}

dw5::Model buildCarModel(const Detail& detail) {
    ModelBuilder model;
    // Materials are registered before any meshNode call looks one up.
    addCarMaterials(model);
    BodyMeshes body = buildBody(detail);

    dw5::Node root = transformNode("VANTOR_GT", identity());
    dw5::Node shell = transformNode("BODY", identity());
    shell.children.push_back(meshNode("BODY_SHELL", std::move(body.shell), model, model.material("paint")));
    shell.children.push_back(meshNode("BODY_CANOPY", std::move(body.canopy), model, model.material("paint")));
    shell.children.push_back(meshNode("GLASS_WINDSCREEN", std::move(body.windscreen), model, model.material("glass")));
    shell.children.push_back(meshNode("GLASS_REAR", std::move(body.rearGlass), model, model.material("glass")));
    shell.children.push_back(meshNode("GLASS_QUARTER", std::move(body.quarterGlass), model, model.material("glass")));
    shell.children.push_back(meshNode("HEADLINER", std::move(body.headliner), model, model.material("interior")));
    root.children.push_back(std::move(shell));

    root.children.push_back(buildDoor(true, body, model, detail));
    root.children.push_back(buildDoor(false, body, model, detail));
    dw5::Node bonnet = transformNode("BONNET", translation(bonnetHinge()));
    bonnet.children.push_back(meshNode("BONNET_SKIN", std::move(body.bonnet), model, model.material("paint")));
    root.children.push_back(std::move(bonnet));
    dw5::Node boot = transformNode("BOOT", translation(bootHinge()));
    boot.children.push_back(meshNode("BOOT_SKIN", std::move(body.boot), model, model.material("paint")));
    root.children.push_back(std::move(boot));

    // The kCorners order LF, RF, LR, RR fixes the order of the four SUSP_ nodes.
    for (Corner c : kCorners) root.children.push_back(buildCorner(c, model, detail));
    root.children.push_back(buildSuspensionLinks(model, detail));
    root.children.push_back(buildInterior(model, detail));
    for (dw5::Node& lamp : buildLamps(model, detail)) root.children.push_back(std::move(lamp));
    for (dw5::Node& part : buildTrim(model, detail)) root.children.push_back(std::move(part));
    for (dw5::Node& bay : buildBays(model, detail)) root.children.push_back(std::move(bay));

    // Cockpit paths: the viewer takes each node's local translation as a point in car space.
    for (bool left : {true, false}) {
        const std::vector<vec3f> path = cockpitPath(left);
        // k numbers the points in path order. For example, FLYCAM_L_0 sits at (2.5, 1.85, −0.45),
        // and the last point is driverEye().
        for (size_t k = 0; k < path.size(); ++k)
            root.children.push_back(transformNode((left ? "FLYCAM_L_" : "FLYCAM_R_") + std::to_string(k), translation(path[k])));
    }

    // This step comes last because the builder's model is moved out here. root replaces whatever
    // root that model held.
    dw5::Model result = std::move(model.model());
    result.root = std::move(root);
    return result;
}

}  // namespace sample::car

#include "tools/make-sample/sample/showroom_studio.h"

#include <cmath>

#include "tools/make-sample/sample/frame.h"
#include "tools/make-sample/sample/model_builder.h"
#include "tools/make-sample/sample/orbit_reach.h"
#include "tools/make-sample/sample/primitives.h"
#include "tools/make-sample/sample/texture_painter.h"

namespace sample::studio {
namespace {

constexpr float kCove = 1.6f;    // radius of the curve from floor to wall
constexpr float kClearance = 1;  // metres between the orbit's reach and the studio
// Above the highest point where the top of an orbit frame at the sample's field of view meets
// the wall (7.9 m, looking up across the studio from the lowest, nearest pose). A camera above it
// looks down on the floor.
constexpr float kWallHeight = 8.5f;

// The studio holds every point the viewer's orbit can take the camera to: the backdrop stands
// beyond the farthest and the light panels hang above the highest, clear of every view of the car.
struct StudioSize {
    float floorRadius;  // where the cove starts
    float panelHeight;  // the panels' underside
    float wallHeight;
};

StudioSize studioSize() {
    StudioSize size;
    size.floorRadius = orbit_reach::farthestDistance() + kClearance - kCove;
    size.panelHeight = orbit_reach::highestPoint(0).y + kClearance;
    size.wallHeight = kWallHeight;
    return size;
}

MeshBuilder floorDisc(const StudioSize& size) {
    MeshBuilder mesh;
    mesh.addGrid(
        [&](float u, float v) {
            const float a = u * 2 * kPi;
            return vec3f(size.floorRadius * v * std::cos(a), 0, size.floorRadius * v * std::sin(a));
        },
        96, 24);
    mesh.orientAwayFrom({0, -1, 0});
    mesh.planarUv({1, 0, 0}, {0, 0, 1}, 3);
    return mesh;
}

// The wall: floor level at the cove's start, a quarter circle up to the vertical, then straight.
// It goes all the way round, as the turntable does.
MeshBuilder backdrop(const StudioSize& size) {
    const float coveLength = kCove * kPi / 2, straight = size.wallHeight - kCove;
    MeshBuilder mesh;
    mesh.addGrid(
        [=](float u, float v) {
            // The seam lies on the default camera's side (+Z), behind it; its two edges share
            // their positions exactly, so no crack shows between them.
            const float a = radians(90 + (u < 1 ? u : 0) * 360);
            const float s = v * (coveLength + straight);
            float r, y;
            if (s < coveLength) {
                const float t = s / kCove;
                r = size.floorRadius + kCove * std::sin(t);
                y = kCove * (1 - std::cos(t));
            } else {
                r = size.floorRadius + kCove;
                y = kCove + (s - coveLength);
            }
            return vec3f(r * std::cos(a), y, r * std::sin(a));
        },
        172, 32, {9, 1});
    mesh.orientAwayFrom({0, size.wallHeight * 0.5f, 0});
    mesh.flip();  // seen from inside
    return mesh;
}

// Three panels in a row above the car; they grow with their height, so that they fill the same
// part of the car's reflections however high they hang.
MeshBuilder ceilingPanels(const StudioSize& size) {
    const float h = size.panelHeight;
    const vec3f halfExtents(0.3f * h, 0.05f, 0.13f * h);
    MeshBuilder mesh;
    for (float row : {-1.0f, 0.0f, 1.0f})
        mesh.append(roundedBox(halfExtents, 0.2f, {24, 8}), translation({0, h + halfExtents.y, row * 0.41f * h}));
    return mesh;
}

MeshBuilder markerArrow() {
    MeshBuilder mesh;
    mesh.append(plate(0.6f, 0.25f, 0.4f, {24, 2}), rotation({1, 0, 0}, -kPi / 2) * translation({0, 0.01f, 0}));
    return mesh;
}

}  // namespace

dw5::Model buildStudioModel() {
    ModelBuilder model;
    model.addTexture("studio_floor.png", floorTexture());
    model.addTexture("studio_backdrop.png", backdropTexture());
    model.addTexture("studio_panel.png", panelTexture());
    const int floor = model.addMaterial({"studio_floor", "tzPerPixel", "studio_floor.png", 0.8f, 0.6f, 0.35f, 40, {}, false});
    const int wall = model.addMaterial({"studio_backdrop", "tzPerPixel", "studio_backdrop.png", 0.9f, 0.8f, 0.0f, 1, {}, false});
    const int panel = model.addMaterial({"studio_panel", "tzPerPixel", "studio_panel.png", 0.5f, 0.5f, 0.0f, 1, {4, 4, 4}, false});
    const int marker = model.addMaterial({"studio_marker", "tzPerPixel", "studio_panel.png", 0.5f, 0.5f, 0.0f, 1, {1, 0.4f, 0}, false});

    dw5::Node root = transformNode("WHITE_STUDIO", identity());
    const StudioSize size = studioSize();
    root.children.push_back(meshNode("STUDIO_FLOOR", floorDisc(size), model, floor));
    // The wall stands between the car and the sun whichever way the light is turned: it casts no
    // shadow, as a studio's own lights would not.
    dw5::Node backdropNode = meshNode("STUDIO_BACKDROP", backdrop(size), model, wall);
    backdropNode.castShadows = false;
    root.children.push_back(std::move(backdropNode));
    dw5::Node panels = meshNode("STUDIO_LIGHT_PANELS", ceilingPanels(size), model, panel);
    panels.castShadows = false;
    root.children.push_back(std::move(panels));

    // Markers in a group, so a viewer that finds them recursively has to look below the root.
    dw5::Node markers = transformNode("STUDIO_MARKERS", identity());
    for (int k = 0; k < kMarkers; ++k) {
        const std::string pit = "VQ_PIT_" + std::to_string(k), start = "VQ_START_" + std::to_string(k);
        dw5::Node pitNode = transformNode(pit, translation({-4.0f + 2.5f * float(k), 0, -3.5f}));
        pitNode.children.push_back(meshNode(pit + "_MARK", markerArrow(), model, marker));
        dw5::Node startNode = transformNode(start, translation({-1.5f + 3.0f * float(k), 0, 3.5f}));
        startNode.children.push_back(meshNode(start + "_MARK", markerArrow(), model, marker));
        markers.children.push_back(std::move(pitNode));
        markers.children.push_back(std::move(startNode));
    }
    root.children.push_back(std::move(markers));

    dw5::Model result = std::move(model.model());
    result.root = std::move(root);
    return result;
}

TextFile settingsFile() {
    IniText ini;
    ini.section("LIGHT", "the sun stays free; SUN_DIRECTION is used when LOCK_SUN is set").key("LOCK_SUN", 0).key("SUN_DIRECTION", vec3f(0.3f, 1.0f, 0.2f));
    return {"settings.ini", ini.text()};
}

}  // namespace sample::studio

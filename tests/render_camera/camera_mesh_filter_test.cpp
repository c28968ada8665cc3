// Which drawables a camera pass accepts: pass and flags, layers, level-of-detail distances and
// the frustum, as a table of cases. No device: the frustum comes from the camera's matrices.
#include <gtest/gtest.h>

#include <string>

#include "render/camera/camera.h"
#include "render/camera/camera_mesh_filter.h"
#include "render/scene/renderable.h"

namespace {

// One table row; the defaults describe an opaque, visible, shadow-casting drawable of radius 1 on
// layer 0, ten units ahead of a 90-degree camera in pass 0, which is accepted, and each case
// changes only the fields it names. Because that default case passes with lodOut 0, a lodOut of 0
// sets no far limit.
struct Case {
    std::string name;
    int32_t pass = 0;
    int32_t maxLayer = 5;
    bool transparent = false, visible = true, castShadows = true, skipCulling = false;
    int32_t layer = 0;
    float fov = 90;
    float lodScale = 1;
    float lodIn = 0, lodOut = 0;
    float radius = 1;
    float distance = 10;       // along the view direction from the camera at the origin
    // Scale of the parent transform, which also scales the sphere's radius in the frustum test.
    float parentScale[3] = {1, 1, 1};
    bool noCamera = false;
    bool expected = true;
};

// Puts the scale on the diagonal and the translation in row 3; with the sphere's centre at the
// origin, the scale never moves it.
mat44f scaled(const float scale[3], const vec3f& translation) {
    mat44f m;
    m(0, 0) = scale[0];
    m(1, 1) = scale[1];
    m(2, 2) = scale[2];
    m(3, 3) = 1;
    m.setTranslation(translation);
    return m;
}

bool accepted(const Case& c) {
    Camera camera(L"c", nullptr);
    // fov and aspect must be set before getProjectionMatrix is called below, and aspect 1 makes
    // the horizontal and vertical fields equal.
    camera.aspect = 1;
    camera.fov = c.fov;
    camera.lodScale = c.lodScale;
    camera.frustum.update(camera.getViewMatrix() * camera.getProjectionMatrix());

    Renderable r(L"r");
    r.isTransparent = c.transparent;
    r.isVisible = c.visible;
    r.castShadows = c.castShadows;
    r.skipCulling = c.skipCulling;
    r.layer = c.layer;
    r.lodIn = c.lodIn;
    r.lodOut = c.lodOut;
    r.sphereRadius = c.radius;
    // The parent carries the sphere to its place; its scale leaves the centre at the origin.
    const mat44f parent = scaled(c.parentScale, {0, 0, -c.distance});
    // A null camera turns off the distance and frustum tests, as the no-camera cases show.
    CameraMeshFilter filter(c.noCamera ? nullptr : &camera, c.pass, c.maxLayer);
    return filter.accept(&r, parent);
}

Case make(std::string name, bool expected) {
    Case c;
    c.name = std::move(name);
    c.expected = expected;
    return c;
}

// Worked boundaries: at fov 60 a distance of 133.3 counts as 99.975 and passes lodOut 100, while
// 133.4 counts as 100.05 and fails, and lodScale 0.5 turns 199 into 99.5. With lodOut 3 and radius
// 5 the cut falls at 5 rather than 3, so the radius widens the reach. Behind the camera, radius 1
// misses the 1.6 gap to the near plane, radius 2 covers it, and scaling only y and z leaves the
// radius at 1.
std::vector<Case> cases() {
    std::vector<Case> all;
    auto add = [&](Case c) { all.push_back(std::move(c)); };
    // Pass and flags.
    { Case c = make("opaque in the main pass", true); add(c); }
    { Case c = make("opaque not in the transparent pass", false); c.pass = 1; add(c); }
    { Case c = make("opaque in the shadow pass", true); c.pass = 2; add(c); }
    { Case c = make("transparent not in the main pass", false); c.transparent = true; add(c); }
    { Case c = make("transparent in the transparent pass", true); c.transparent = true; c.pass = 1; add(c); }
    { Case c = make("transparent in the shadow pass", true); c.transparent = true; c.pass = 2; add(c); }
    { Case c = make("hidden not in the main pass", false); c.visible = false; add(c); }
    { Case c = make("hidden still casts shadows", true); c.visible = false; c.pass = 2; add(c); }
    { Case c = make("no shadow caster in the shadow pass", false); c.castShadows = false; c.pass = 2; add(c); }
    { Case c = make("no shadow caster in the main pass", true); c.castShadows = false; add(c); }
    // Layers.
    { Case c = make("layer 5 by a default camera", true); c.layer = 5; add(c); }
    { Case c = make("layer 5 not under max layer 0", false); c.layer = 5; c.maxLayer = 0; add(c); }
    { Case c = make("layer 0 under max layer 0", true); c.maxLayer = 0; add(c); }
    // Level of detail: fov 60 counts distances at 0.75.
    { Case c = make("lodOut 100 at 133 with fov 60", true); c.fov = 60; c.lodOut = 100; c.distance = 133.3f; add(c); }
    { Case c = make("lodOut 100 not at 133.4 with fov 60", false); c.fov = 60; c.lodOut = 100; c.distance = 133.4f; add(c); }
    { Case c = make("lodOut 100 at 100 with fov 90", true); c.lodOut = 100; c.distance = 100; add(c); }
    { Case c = make("lodOut 100 not at 100.1 with fov 90", false); c.lodOut = 100; c.distance = 100.1f; add(c); }
    { Case c = make("lodOut 100 not at 100.1 with fov 120", false); c.fov = 120; c.lodOut = 100; c.distance = 100.1f; add(c); }
    { Case c = make("lodScale 0.5 doubles the reach", true); c.lodScale = 0.5f; c.lodOut = 100; c.distance = 199; add(c); }
    { Case c = make("lodOut 3 radius 5 at 5", true); c.lodOut = 3; c.radius = 5; c.distance = 5; add(c); }
    { Case c = make("lodOut 3 radius 5 not at 5.1", false); c.lodOut = 3; c.radius = 5; c.distance = 5.1f; add(c); }
    { Case c = make("lodIn 10 hides at 9", false); c.lodIn = 10; c.lodOut = 1000; c.distance = 9; add(c); }
    { Case c = make("lodIn 10 shows at 11", true); c.lodIn = 10; c.lodOut = 1000; c.distance = 11; add(c); }
    { Case c = make("skip culling ignores the distance", true); c.skipCulling = true; c.lodOut = 1; c.distance = 500; add(c); }
    { Case c = make("no camera ignores the distance", true); c.noCamera = true; c.lodOut = 1; c.distance = 500; add(c); }
    // Frustum, with the parent's scale on the radius: 1.5 behind the camera is 1.6 outside the
    // near plane.
    { Case c = make("behind the camera", false); c.distance = -1.5f; add(c); }
    { Case c = make("behind, radius doubled by the parent", true); c.distance = -1.5f; c.parentScale[0] = c.parentScale[1] = c.parentScale[2] = 2; add(c); }
    { Case c = make("behind, a unit row keeps the radius", false); c.distance = -1.5f; c.parentScale[1] = c.parentScale[2] = 2; add(c); }
    { Case c = make("behind, skip culling", true); c.distance = -1.5f; c.skipCulling = true; add(c); }
    { Case c = make("behind, no camera", true); c.distance = -1.5f; c.noCamera = true; add(c); }
    { Case c = make("beyond the far plane", false); c.distance = 5002; add(c); }
    // In the last case, 5002 less the radius of 1 puts the sphere's nearest point at 5001, past
    // the far plane at 5000.
    return all;
}

TEST(CameraMeshFilter, AcceptCases) {
    // Each case builds its own camera and drawable, and a failure is reported under the case's
    // name.
    for (const Case& c : cases()) EXPECT_EQ(accepted(c), c.expected) << c.name;
}

TEST(CameraMeshFilter, ReportsItsPass) {
    // pass() returns the value given to the constructor and needs no camera.
    for (int32_t pass : {0, 1, 2}) EXPECT_EQ(CameraMeshFilter(nullptr, pass, 5).pass(), pass);
}

TEST(CameraMeshFilter, TheCentreMovesWithTheParent) {
    Camera camera(L"c", nullptr);
    camera.aspect = 1;
    camera.frustum.update(camera.getViewMatrix() * camera.getProjectionMatrix());
    Renderable r(L"r");
    r.sphereRadius = 0.5f;
    // Under the identity parent the centre sits at z 10, behind a camera that looks along minus z,
    // so the sphere of radius 0.5 falls outside the frustum.
    r.sphereCenter = {0, 0, 10};  // behind the camera on its own
    CameraMeshFilter filter(&camera, 0, 5);
    mat44f identity;
    identity.loadIdentity();
    EXPECT_FALSE(filter.accept(&r, identity));
    mat44f moved = identity;
    // A parent translation of -20 carries the local centre to z -10, ahead of the camera, so the
    // centre is moved by the parent before the frustum test.
    moved.setTranslation({0, 0, -20});
    EXPECT_TRUE(filter.accept(&r, moved));
}

}  // namespace

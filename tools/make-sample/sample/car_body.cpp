#include "tools/make-sample/sample/car_body.h"

#include <cmath>

#include "tools/make-sample/sample/frame.h"
#include "tools/make-sample/sample/profile_curve.h"

namespace sample::car {
namespace {

const ProfileCurve kDeck({{-2.26f, 0.84f}, {-2.05f, 0.97f}, {-1.6f, 1.01f}, {-1.0f, 0.99f}, {0.0f, 0.97f},
                          {0.9f, 0.94f}, {1.35f, 0.85f}, {1.8f, 0.74f}, {2.1f, 0.66f}, {2.26f, 0.6f}});
const ProfileCurve kBottom({{-2.26f, 0.34f}, {-2.1f, 0.22f}, {-1.8f, 0.15f}, {0.0f, 0.13f}, {1.9f, 0.14f},
                            {2.15f, 0.19f}, {2.26f, 0.27f}});
const ProfileCurve kHalfWidth({{-2.26f, 0.8f}, {-2.1f, 0.92f}, {-1.4f, 0.975f}, {-0.5f, 0.955f}, {0.4f, 0.95f},
                               {1.3f, 0.96f}, {1.9f, 0.93f}, {2.15f, 0.86f}, {2.26f, 0.74f}});
// The canopy: roof line and half width at the belt line.
const ProfileCurve kRoof({{-1.62f, 1.0f}, {-1.2f, 1.1f}, {-0.6f, 1.23f}, {-0.1f, 1.29f}, {0.3f, 1.28f},
                          {0.65f, 1.19f}, {1.06f, 0.94f}});
const ProfileCurve kCanopyWidth({{-1.62f, 0.6f}, {-1.0f, 0.8f}, {0.0f, 0.81f}, {0.6f, 0.8f}, {1.06f, 0.72f}});

constexpr float kCanopyRear = -1.62f, kCanopyFront = 1.06f;

float signedPow(float x, float e) { return std::copysign(std::pow(std::fabs(x), e), x); }

// The ends close the shell: sections shrink over the last few centimetres like a rounded cap.
float endCap(float z) {
    const float d = std::min(kHalfLength - z, z + kHalfLength);
    const float t = clamp01(d / 0.12f);
    return std::sqrt(1 - (1 - t) * (1 - t));
}

vec3f shellPoint(float u, float v) {
    const float z = mix(-kHalfLength, kHalfLength, u);
    const float cap = endCap(z);
    const float top = kDeck(z), bottom = kBottom(z);
    const float yc = (top + bottom) * 0.5f, hh = (top - bottom) * 0.5f * std::max(cap, 0.02f);
    const float a = v * 2 * kPi - kPi / 2;  // v = 0 at the bottom centre, then up the left side
    const float s = std::sin(a);
    float x = halfWidth(z) * cap * signedPow(std::cos(a), 0.45f);
    x *= 1 - 0.1f * std::max(0.0f, s) * std::max(0.0f, s) - 0.05f * std::max(0.0f, -s) * std::max(0.0f, -s);
    const float y = yc + hh * signedPow(s, 0.45f);
    // Wheel arches: inside the arch circle the side is pressed in to the inner face of the tyre.
    for (float axle : {kFrontAxleZ, kRearAxleZ}) {
        const float d = std::sqrt((z - axle) * (z - axle) + (y - kTyreRadius) * (y - kTyreRadius));
        const float k = 1 - smoothstep(kArchRadius - 0.03f, kArchRadius + 0.03f, d);
        const float inner = kTrackX - 0.2f;
        if (std::fabs(x) > inner) x = std::copysign(mix(std::fabs(x), inner, k), x);
    }
    return {x, y, z};
}

vec3f canopyPoint(float u, float v, float inset) {
    const float z = mix(kCanopyRear, kCanopyFront, u);
    const float base = kDeck(z) - 0.02f;
    const float height = std::max(0.0f, kRoof(z) - base);
    const float a = v * kPi;  // v = 0 on the left belt line, over the roof to the right
    const float s = std::sin(a);
    const float x = (kCanopyWidth(z) - inset) * signedPow(std::cos(a), 0.6f) * (1 - 0.22f * s * s);
    const float y = base + std::max(0.0f, height - inset) * signedPow(s, 0.75f);
    return {x, y, z};
}

float canopyZ(float u) { return mix(kCanopyRear, kCanopyFront, u); }

// A moving panel: oriented away from `inside`, given a reverse side, and moved so that `origin`
// becomes its local origin.
MeshBuilder panel(MeshBuilder part, const vec3f& inside, const vec3f& origin) {
    part.orientAwayFrom(inside);
    part.addReverseSide(0.012f);
    MeshBuilder moved;
    moved.append(part, translation(-origin));
    return moved;
}

}  // namespace

float deckHeight(float z) { return kDeck(z); }
float bottomHeight(float z) { return kBottom(z); }
float halfWidth(float z) { return kHalfWidth(z); }
float roofHeight(float z) { return kRoof(z); }
float canopyHalfWidth(float z) { return kCanopyWidth(z); }

vec3f doorHinge(bool left) { return {left ? 0.93f : -0.93f, 0.62f, kDoorFrontZ}; }
vec3f bonnetHinge() { return {0, kDeck(1.04f), 1.04f}; }
vec3f bootHinge() { return {0, kDeck(-1.66f), -1.66f}; }

BodyMeshes buildBody(const Detail& detail) {
    BodyMeshes b;
    const vec3f inside(0, 0.6f, 0);

    // Lower shell: 0 shell, 1 left door, 2 right door, 3 bonnet, 4 boot lid; 5 is left open.
    MeshBuilder shell, doorL, doorR, bonnet, boot;
    addGridSplit({&shell, &doorL, &doorR, &bonnet, &boot}, shellPoint, detail.steps(176), detail.steps(104), {6, 4},
                 [](float u, float v) -> size_t {
                     const vec3f p = shellPoint(u, v);
                     const float w = halfWidth(p.z);
                     const bool side = std::fabs(p.x) > 0.8f * w;
                     if (side && p.z < kDoorFrontZ && p.z > kDoorRearZ && p.y > 0.24f && p.y < kDeck(p.z) - 0.01f)
                         return p.x > 0 ? 1 : 2;
                     const bool top = p.y > kDeck(p.z) - 0.06f;
                     // The cabin opening, covered by the canopy from outside.
                     if (top && p.z > -1.2f && p.z < 0.95f && std::fabs(p.x) < kCanopyWidth(p.z) - 0.04f) return 5;
                     if (top && std::fabs(p.x) < 0.7f && p.z > 1.04f && p.z < 2.1f) return 3;
                     if (top && std::fabs(p.x) < 0.72f && p.z < -1.66f && p.z > -2.14f) return 4;
                     return 0;
                 });
    shell.orientAwayFrom(inside);
    b.shell = std::move(shell);
    b.doorLeft = panel(doorL, inside, doorHinge(true));
    b.doorRight = panel(doorR, inside, doorHinge(false));
    b.bonnet = panel(bonnet, inside, bonnetHinge());
    b.boot = panel(boot, inside, bootHinge());

    // Canopy: 0 paint, 1 windscreen, 2 rear glass, 3 left door glass, 4 right door glass, 5 quarter glass.
    MeshBuilder canopy, windscreen, rearGlass, glassL, glassR, quarter;
    const auto canopySurface = [](float u, float v) { return canopyPoint(u, v, 0); };
    addGridSplit({&canopy, &windscreen, &rearGlass, &glassL, &glassR, &quarter}, canopySurface, detail.steps(100),
                 detail.steps(56), {3, 2}, [](float u, float v) -> size_t {
                     const float z = canopyZ(u);
                     const bool side = v < 0.3f || v > 0.7f;
                     const bool sill = v < 0.04f || v > 0.96f;  // the strip along the belt line stays painted
                     if (side && !sill) {
                         if (z > kDoorRearZ + 0.06f && z < kDoorFrontZ - 0.12f) return v < 0.5f ? 3 : 4;
                         if (z > -1.15f && z < kDoorRearZ - 0.06f) return 5;
                         return 0;
                     }
                     if (!side && v > 0.33f && v < 0.67f) {
                         if (z > 0.48f && z < 1.0f) return 1;
                         if (z < -0.7f && z > -1.55f) return 2;
                     }
                     return 0;
                 });
    const vec3f cabin(0, 0.85f, -0.2f);
    canopy.orientAwayFrom(cabin);
    windscreen.orientAwayFrom(cabin);
    rearGlass.orientAwayFrom(cabin);
    quarter.orientAwayFrom(cabin);
    b.canopy = std::move(canopy);
    b.windscreen = std::move(windscreen);
    b.rearGlass = std::move(rearGlass);
    b.quarterGlass = std::move(quarter);
    b.doorGlassLeft = panel(glassL, cabin, doorHinge(true));
    b.doorGlassRight = panel(glassR, cabin, doorHinge(false));

    // The roof lining: the canopy's roof a little further in, facing the cabin.
    MeshBuilder lining, unused;
    addGridSplit({&lining, &unused}, [](float u, float v) { return canopyPoint(u, v, 0.025f); }, detail.steps(60),
                 detail.steps(24), {2, 2}, [](float u, float v) -> size_t {
                     const float z = canopyZ(u);
                     return (v > 0.3f && v < 0.7f && z > -0.75f && z < 0.5f) ? 0 : 1;
                 });
    lining.orientAwayFrom(cabin);
    lining.flip();
    b.headliner = std::move(lining);
    return b;
}

}  // namespace sample::car

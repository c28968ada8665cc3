#pragma once
// The basic shapes the car and the studio are made of. Each is centred on (or starts at) its local
// origin and faces outwards; parts are placed with MeshBuilder::append and a frame.
#include <vector>

#include "core/vectors.h"
#include "tools/make-sample/sample/mesh_builder.h"

namespace sample {

// Tessellation of a shape: steps around (u) and across (v).
struct Steps {
    int u = 16;
    int v = 8;
};

// A rounded box: a superellipsoid with the given half extents. roundness 1 is an ellipsoid, values
// towards 0 square the edges off.
MeshBuilder roundedBox(const vec3f& halfExtents, float roundness, Steps steps);
// The lower part of a rounded box, up to the height fraction `fill` (0 bottom, 1 top), facing
// inwards: the lining of a cabin or a bay, seen from within.
MeshBuilder bowl(const vec3f& halfExtents, float roundness, float fill, Steps steps);
// A solid of revolution about the X axis. profile holds (x, radius) points of a closed outline
// walked counter-clockwise in the (x, radius) plane; UV u runs around, v along the outline.
MeshBuilder lathe(const std::vector<vec2f>& profile, int segments, vec2f uvScale = {1, 1});
// A capped cylinder along +X from 0 to length.
MeshBuilder rod(float radius, float length, int segments);
// A torus about the X axis.
MeshBuilder torus(float majorRadius, float minorRadius, Steps steps);
// A flat rounded rectangle in the XY plane facing +Z, with UVs mapped across it (u along +X,
// v down from +Y).
MeshBuilder plate(float halfWidth, float halfHeight, float roundness, Steps steps);
// A plate whose u runs along -X instead: the glass of a rear-view mirror. The picture it shows is
// the plain view backwards, so the glass reads it right to left, as a mirror shows the world.
MeshBuilder mirrorGlass(float halfWidth, float halfHeight, float roundness, Steps steps);
// A rod from a to b (rounded at neither end).
MeshBuilder rodBetween(const vec3f& a, const vec3f& b, float radius, int segments);

// A closed (x, radius) outline of a rounded rectangle, for lathed tyres and discs.
std::vector<vec2f> roundedProfile(float x0, float x1, float r0, float r1, float corner, int cornerSteps);

}  // namespace sample

#pragma once
// The body of the coupe: a shell lofted through rounded sections along the length, with wheel
// arches pressed in, and a cabin canopy lofted on top of it. Both are cut into the panels that move
// or take their own material: doors, bonnet, boot lid and the glass.
#include "core/vectors.h"
#include "tools/make-sample/sample/car_layout.h"
#include "tools/make-sample/sample/mesh_builder.h"

namespace sample::car {

// Side and top views of the shell, by position along the length.
float deckHeight(float z);
float bottomHeight(float z);
float halfWidth(float z);
// The cabin canopy: its roof line and its half width at the belt line.
float roofHeight(float z);
float canopyHalfWidth(float z);

// Hinges in model space: the door hinge on each side, the bonnet's (rear edge) and the boot
// lid's (front edge). Panels are built relative to them.
vec3f doorHinge(bool left);
vec3f bonnetHinge();
vec3f bootHinge();

struct BodyMeshes {
    MeshBuilder shell;        // painted, fixed
    MeshBuilder canopy;       // painted pillars and roof
    MeshBuilder doorLeft, doorRight;  // painted door skins, relative to their hinges
    MeshBuilder doorGlassLeft, doorGlassRight;  // relative to the hinges
    MeshBuilder bonnet;       // relative to bonnetHinge
    MeshBuilder boot;         // relative to bootHinge
    MeshBuilder windscreen, rearGlass, quarterGlass;
    MeshBuilder headliner;    // the roof lining, seen from inside
};

BodyMeshes buildBody(const Detail& detail);

}  // namespace sample::car

#version 450 core
#include "common.glsl"
#include "material_diffuse.glsl"

layout(location = 0) in vec2 vUv;

// Depth only; where the surface is below half opaque, as the main pass sees it, it leaves none.
void main() {
    if (diffuseTexel(vUv).a * tzDiffuse.a < 0.5) discard;
}

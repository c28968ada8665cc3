#version 450 core
#include "common.glsl"

layout(binding = 0) uniform sampler2D txDiffuse;

layout(location = 0) in vec2 vUv;

// Depth only; texels below half opacity leave no depth.
void main() {
    if (texture(txDiffuse, vUv).a < 0.5) discard;
}

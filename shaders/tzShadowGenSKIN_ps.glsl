#version 450 core
#include "common.glsl"

layout(location = 0) in vec2 vUv;

// Depth only.
void main() {}

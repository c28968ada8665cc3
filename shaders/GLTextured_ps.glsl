#version 450 core
#include "common.glsl"

layout(binding = 0) uniform sampler2D txDiffuse;

layout(location = 0) in vec4 vColor;
layout(location = 1) in vec2 vUv;
layout(location = 0) out vec4 outColor;

void main() { outColor = vColor * texture(txDiffuse, vUv); }

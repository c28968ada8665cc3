#version 450 core
#include "common.glsl"
#include "sky_colour.glsl"

layout(location = 0) in vec3 vDirection;
layout(location = 0) out vec4 outColor;

// No sun disc: a cube-map texel is far wider than the disc, and the paint would sparkle with it.
void main() { outColor = vec4(skyColour(normalize(vDirection), 0.0), 1.0); }

#version 450 core
#include "common.glsl"
#include "sky_colour.glsl"

layout(location = 0) in vec3 vDirection;
layout(location = 0) out vec4 outColor;

void main() { outColor = vec4(skyColour(normalize(vDirection), 1.0), 1.0); }

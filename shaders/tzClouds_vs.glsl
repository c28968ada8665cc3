#version 450 core
#include "common.glsl"
#include "sky_colour.glsl"

// Immediate-mode vertices in layout 0; the colour slot (NORMAL) carries the cloud's lighting normal.
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec3 NORMAL;
layout(location = 2) in vec2 TEXCOORD0;

out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec3 vNormal;
layout(location = 1) out vec2 vUv;

void main() {
    gl_Position = atFarPlane(vec4(POSITION, 1.0) * world * view * projection);
    vNormal = NORMAL;
    vUv = TEXCOORD0;
}

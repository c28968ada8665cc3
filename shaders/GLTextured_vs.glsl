#version 450 core
#include "common.glsl"

// Immediate-mode vertices in layout 0: colour rgb in NORMAL, alpha in TANGENT.x.
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec3 NORMAL;
layout(location = 2) in vec2 TEXCOORD0;
layout(location = 3) in vec3 TANGENT;

out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec4 vColor;
layout(location = 1) out vec2 vUv;

void main() {
    gl_Position = vec4(POSITION, 1.0) * world * view * projection;
    vColor = vec4(NORMAL, TANGENT.x);
    vUv = TEXCOORD0;
}

#version 450 core
#include "common.glsl"

layout(location = 0) in vec3 POSITION;
layout(location = 2) in vec2 TEXCOORD0;

out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec2 vUv;

void main() {
    vUv = TEXCOORD0;
    gl_Position = vec4(POSITION, 1.0) * world * view * projection;
}

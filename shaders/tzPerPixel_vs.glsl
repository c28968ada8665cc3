#version 450 core
#include "common.glsl"

layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec3 NORMAL;
layout(location = 2) in vec2 TEXCOORD0;
layout(location = 3) in vec3 TANGENT;

out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec3 vWorldPos;
layout(location = 1) out vec3 vNormal;
layout(location = 2) out vec2 vUv;

void main() {
    vec4 worldPos = vec4(POSITION, 1.0) * world;
    vWorldPos = worldPos.xyz;
    vNormal = (vec4(NORMAL, 0.0) * world).xyz;
    vUv = TEXCOORD0;
    gl_Position = worldPos * view * projection;
}

#version 450 core
#include "common.glsl"

// The bone palette of skinned meshes, slot 13. The engine stores each bone matrix row by row
// without transposing, so a column-major mat4 here holds the transpose: it multiplies on the left.
layout(std140, binding = 13) uniform cbBones {
    mat4 bones[64];
};

mat4 skinMatrix(vec4 weights, vec4 indices) {
    return bones[int(indices.x)] * weights.x + bones[int(indices.y)] * weights.y +
           bones[int(indices.z)] * weights.z + bones[int(indices.w)] * weights.w;
}

layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec3 NORMAL;
layout(location = 2) in vec2 TEXCOORD0;
layout(location = 3) in vec3 TANGENT;
layout(location = 4) in vec4 TEXCOORD1;
layout(location = 5) in vec4 TEXCOORD2;

out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec3 vWorldPos;
layout(location = 1) out vec3 vNormal;
layout(location = 2) out vec2 vUv;

void main() {
    mat4 skin = skinMatrix(TEXCOORD1, TEXCOORD2);
    vec4 worldPos = skin * vec4(POSITION, 1.0);
    vWorldPos = worldPos.xyz;
    vNormal = (skin * vec4(NORMAL, 0.0)).xyz;
    vUv = TEXCOORD0;
    gl_Position = worldPos * view * projection;
}

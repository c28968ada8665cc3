#version 450 core
// Vertex stage of the full-screen passes: the immediate-mode renderer's quad (layout 0) holds
// clip-space corners in POSITION and texture coordinates in TEXCOORD0 (v = 0 on the top row).
layout(location = 0) in vec3 POSITION;
layout(location = 2) in vec2 TEXCOORD0;

out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec2 vUv;

void main() {
    gl_Position = vec4(POSITION.xy, 0.0, 1.0);
    vUv = TEXCOORD0;
}

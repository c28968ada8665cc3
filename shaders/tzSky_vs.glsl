#version 450 core
#include "common.glsl"
#include "sky_colour.glsl"

// The dome follows the camera; its normals are the view directions.
layout(location = 0) in vec3 POSITION;
layout(location = 1) in vec3 NORMAL;

out gl_PerVertex { vec4 gl_Position; };
layout(location = 0) out vec3 vDirection;

void main() {
    vDirection = NORMAL;
    gl_Position = atFarPlane(vec4(POSITION + cameraPosition, 1.0) * view * projection);
}

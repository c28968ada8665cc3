#version 450 core
#include "per_pixel_surface.glsl"

void main() {
    Surface s = shadeSurface();
    fragColor = vec4(s.lit + s.specular, s.albedo.a);
}

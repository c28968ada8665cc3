#version 450 core
#include "reflective_surface.glsl"

// Alpha-blended: the material and texture give the coverage, a faint reflection and the highlight
// sit on top.
void main() {
    Surface s = shadeSurface();
    vec3 reflection = environment(s) * fresnel(s, 0.04) * 0.5;
    fragColor = vec4(s.lit + reflection + s.specular, s.albedo.a);
}

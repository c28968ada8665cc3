#version 450 core
#include "reflective_surface.glsl"

// Mostly the environment tinted by the metal's texture; the remaining lit share keeps it readable
// when no cube map is bound.
void main() {
    Surface s = shadeSurface();
    float mirror = fresnel(s, 0.6) * 0.9;
    vec3 reflection = environment(s) * mix(vec3(1.0), s.albedo.rgb, 0.5);
    fragColor = vec4(mix(s.lit, reflection, mirror) + s.specular, s.albedo.a);
}

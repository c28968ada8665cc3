#version 450 core
#include "reflective_surface.glsl"

// The lit base coat under a clear coat that mirrors the environment, strongest at grazing angles.
void main() {
    Surface s = shadeSurface();
    float coat = fresnel(s, 0.04) * clamp(tzSpecular, 0.0, 1.0);
    fragColor = vec4(mix(s.lit, environment(s), coat) + s.specular, s.albedo.a);
}

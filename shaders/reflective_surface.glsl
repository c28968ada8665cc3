// The reflective surfaces (car paint, chrome, glass): the lit surface plus the environment cube map
// (slot 10, black when none is bound).
#include "per_pixel_surface.glsl"

layout(binding = 10) uniform samplerCube txEnvironment;

// The faces are drawn by right-handed cameras, so the cube holds the world mirrored in x; the
// lookup mirrors the direction back.
vec3 environment(Surface s) {
    vec3 r = reflect(-s.toEye, s.n);
    return texture(txEnvironment, vec3(-r.x, r.y, r.z)).rgb;
}

// Schlick's approximation: surfaces mirror more at grazing angles.
float fresnel(Surface s, float facing) {
    float c = 1.0 - clamp(dot(s.n, s.toEye), 0.0, 1.0);
    return facing + (1.0 - facing) * c * c * c * c * c;
}

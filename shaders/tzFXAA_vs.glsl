// Full-screen pass.
#include "post_quad.glsl"

// Skinning changes only the vertex stage.
#include "tzPerPixel_ps.glsl"

#include "tzPerPixel_ps.glsl"
// Rubber is the plain lit surface; its low, broad highlight comes from the material's
// tzSpecular and tzSpecularEXP.

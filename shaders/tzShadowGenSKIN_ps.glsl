// Skinning changes only the vertex stage.
#include "tzShadowGen_ps.glsl"

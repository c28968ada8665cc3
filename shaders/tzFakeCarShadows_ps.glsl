// The shadow picture darkens the floor through its alpha, tinted by the vertex colour.
#include "GLTextured_ps.glsl"

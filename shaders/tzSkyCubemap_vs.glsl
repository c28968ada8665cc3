// The cube-map dome is placed like the main one.
#include "tzSky_vs.glsl"

#include "tzPerPixel_vs.glsl"

// The contact shadows under the car: immediate-mode quads on the floor.
#include "GL_vs.glsl"

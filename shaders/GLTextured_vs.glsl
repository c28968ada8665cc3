// The immediate-mode vertex stage is shared with "GL".
#include "GL_vs.glsl"

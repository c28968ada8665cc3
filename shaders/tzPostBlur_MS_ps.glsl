#version 450 core
#define BLUR_MULTISAMPLED 1
#include "post_motion_blur.glsl"

#version 450 core
#include "post_motion_blur.glsl"

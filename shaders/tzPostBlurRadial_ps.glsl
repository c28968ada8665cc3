#version 450 core
#include "post_radial_blur.glsl"

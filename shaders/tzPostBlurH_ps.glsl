#version 450 core

const ivec2 kBlurStep = ivec2(1, 0);
#include "post_blur.glsl"

#version 450 core

const ivec2 kBlurStep = ivec2(0, 1);
#include "post_blur.glsl"

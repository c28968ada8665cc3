#version 450 core

// Log luminance of the scene into the luminance target; the target's mip chain then averages it
// into a geometric mean, which keeps a few bright pixels from dominating the exposure.
layout(binding = 0) uniform sampler2D txScene;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outLuminance;

const vec3 kLumaWeights = vec3(0.2126, 0.7152, 0.0722);
const float kBlackLevel = 1e-4;   // log of 0 is not a number

void main() {
    float luminance = dot(texture(txScene, vUv).rgb, kLumaWeights);
    outLuminance = vec4(log(luminance + kBlackLevel));
}

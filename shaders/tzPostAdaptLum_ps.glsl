#version 450 core

layout(std140, binding = 4) uniform cbAdaptLum {
    float deltaT;   // seconds since the last adaptation
};

layout(binding = 0) uniform sampler2D txLuminance;   // log luminance with its full mip chain
layout(binding = 1) uniform sampler2D txAdapted;     // last frame's adapted luminance, 1 x 1

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outLuminance;

// The eye closes about 63 % of the gap to the new luminance in 1 / kAdaptRate seconds, whatever
// the frame rate.
const float kAdaptRate = 2.0;

void main() {
    int lastMip = textureQueryLevels(txLuminance) - 1;
    float current = exp(texelFetch(txLuminance, ivec2(0), lastMip).r);
    float previous = texelFetch(txAdapted, ivec2(0), 0).r;
    float blend = 1.0 - exp(-max(deltaT, 0.0) * kAdaptRate);
    outLuminance = vec4(previous + (current - previous) * blend);
}

#version 450 core

layout(std140, binding = 4) uniform cbHighPass {
    float threshold;   // colour below this level does not bloom
};

// The scene copy, read at the mip that fits the bloom target.
layout(binding = 0) uniform sampler2D txScene;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

void main() {
    vec3 color = texture(txScene, vUv).rgb;
    outColor = vec4(max(color - vec3(threshold), vec3(0.0)), 1.0);
}

#version 450 core

// Sampled with the mip that fits the output, so a copy into a smaller target also downsamples.
layout(binding = 0) uniform sampler2D txScene;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

void main() { outColor = texture(txScene, vUv); }

#version 450 core

// The multisampled scene depth, resolved to the nearest of its samples: an edge pixel keeps the
// depth of the surface in front rather than a mean that lies between two surfaces.
layout(binding = 1) uniform sampler2DMS txDepth;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int samples = max(textureSamples(txDepth), 1);
    float nearest = 1.0;
    for (int s = 0; s < samples; ++s) nearest = min(nearest, texelFetch(txDepth, p, s).r);
    outColor = vec4(nearest, 0.0, 0.0, 1.0);
}

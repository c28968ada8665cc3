#version 450 core
#include "common.glsl"
#include "post_fog.glsl"

// The multisampled scene: fogged per sample, then averaged, so the pass resolves it too.
layout(binding = 0) uniform sampler2DMS txScene;
layout(binding = 1) uniform sampler2DMS txDepth;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    int samples = textureSamples(txScene);
    vec4 sum = vec4(0.0);
    for (int s = 0; s < samples; ++s) {
        vec4 scene = texelFetch(txScene, p, s);
        sum += vec4(applyFog(scene.rgb, texelFetch(txDepth, p, s).r, vUv), scene.a);
    }
    outColor = sum / float(max(samples, 1));
}

#version 450 core
#include "common.glsl"
#include "post_fog.glsl"

layout(binding = 0) uniform sampler2D txScene;
layout(binding = 1) uniform sampler2D txDepth;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 scene = texelFetch(txScene, p, 0);
    outColor = vec4(applyFog(scene.rgb, texelFetch(txDepth, p, 0).r, vUv), scene.a);
}

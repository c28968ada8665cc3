#version 450 core
#include "common.glsl"

layout(binding = 0) uniform sampler2D txDiffuse;

layout(location = 0) in vec3 vNormal;
layout(location = 1) in vec2 vUv;
layout(location = 0) out vec4 outColor;

// Lit by the ambient and sky light around it and by the sun shining through from above its normal.
void main() {
    vec4 texel = texture(txDiffuse, vUv);
    vec3 normal = dot(vNormal, vNormal) > 0.0 ? normalize(vNormal) : vec3(0.0, -1.0, 0.0);
    float through = 0.5 + 0.5 * max(dot(-normal, -lightDirection.xyz), 0.0);
    vec3 light = 0.5 * ambientColor + 0.5 * mix(horizonColor, skyColor, 0.5) + 0.5 * through * sunColor.rgb;
    outColor = vec4(texel.rgb * light, texel.a);
}

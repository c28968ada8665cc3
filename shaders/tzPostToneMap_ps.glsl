#version 450 core

layout(std140, binding = 4) uniform cbToneMap {
    float bloomLevel;   // weight of the blurred bloom
    float baseLevel;    // weight of the scene itself
};

layout(binding = 0) uniform sampler2D txScene;
layout(binding = 1) uniform sampler2D txBloom;     // an eighth of the scene size, filtered up
layout(binding = 2) uniform sampler2D txAdapted;   // adapted luminance, 1 x 1

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

const float kMiddleGrey = 0.18;
const float kDarkest = 1e-4;   // keeps a black adaptation from dividing by zero

// Interleaved gradient noise: 0 .. 1, evenly spread over every small block of pixels.
float ditherNoise(vec2 p) { return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715)))); }

void main() {
    vec3 scene = texture(txScene, vUv).rgb;
    vec3 bloom = texture(txBloom, vUv).rgb;
    float adapted = max(texelFetch(txAdapted, ivec2(0), 0).r, kDarkest);
    vec3 color = (scene * baseLevel + bloom * bloomLevel) * (kMiddleGrey / adapted);
    // Reinhard, dithered by less than half a step of the 8-bit back buffer: exact levels stay,
    // smooth gradients become a fine mix of neighbouring levels instead of flat bands.
    vec3 mapped = color / (1.0 + color) + (ditherNoise(gl_FragCoord.xy) - 0.5) * (0.998 / 255.0);
    outColor = vec4(clamp(mapped, 0.0, 1.0), 1.0);
}

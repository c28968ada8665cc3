// One direction of a separable 9-tap Gaussian blur of a target of the output's size; the stage
// defines kBlurStep before including this. Taps beyond the edge repeat the edge texel.
layout(binding = 0) uniform sampler2D txSource;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

const float kWeights[5] = float[](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162);

void main() {
    ivec2 last = textureSize(txSource, 0) - 1;
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 sum = texelFetch(txSource, clamp(p, ivec2(0), last), 0) * kWeights[0];
    for (int i = 1; i < 5; ++i) {
        sum += texelFetch(txSource, clamp(p + kBlurStep * i, ivec2(0), last), 0) * kWeights[i];
        sum += texelFetch(txSource, clamp(p - kBlurStep * i, ivec2(0), last), 0) * kWeights[i];
    }
    outColor = sum;
}

#version 450 core

// Fast approximate anti-aliasing of the post-processed image: where the luma contrast of a
// pixel's neighbourhood is high, blend along the edge direction.
layout(binding = 5) uniform sampler2D txInput;

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

const float kReduceMin = 1.0 / 128.0;
const float kReduceMul = 1.0 / 8.0;
const float kSpanMax = 8.0;

float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main() {
    vec2 texel = 1.0 / vec2(textureSize(txInput, 0));
    vec2 uv = gl_FragCoord.xy * texel;
    float nw = luma(texture(txInput, uv + vec2(-1.0, -1.0) * texel).rgb);
    float ne = luma(texture(txInput, uv + vec2(1.0, -1.0) * texel).rgb);
    float sw = luma(texture(txInput, uv + vec2(-1.0, 1.0) * texel).rgb);
    float se = luma(texture(txInput, uv + vec2(1.0, 1.0) * texel).rgb);
    vec4 centre = texture(txInput, uv);
    float m = luma(centre.rgb);
    float lo = min(m, min(min(nw, ne), min(sw, se)));
    float hi = max(m, max(max(nw, ne), max(sw, se)));

    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.25 * kReduceMul, kReduceMin);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-kSpanMax), vec2(kSpanMax)) * texel;

    vec3 a = 0.5 * (texture(txInput, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(txInput, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(txInput, uv - dir * 0.5).rgb + texture(txInput, uv + dir * 0.5).rgb);
    float lb = luma(b);
    outColor = vec4(lb < lo || lb > hi ? a : b, centre.a);
}

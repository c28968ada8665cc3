#include "platform/postfx/effect_shaders.h"

#include <array>
#include <string>

namespace pfx {
namespace {

const char kVertex[] = R"(#version 450 core
out gl_PerVertex { vec4 gl_Position; };
void main() {
    // One triangle that covers the viewport: (-1, -1), (3, -1), (-1, 3).
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char kCommon[] = R"(#version 450 core
layout(std140, binding = 0) uniform pfxFrame {
    vec4 tone;
    vec4 sourceArea;
    vec4 colourR;
    vec4 colourG;
    vec4 colourB;
    vec4 vignette;
    vec4 lens;
    vec4 chroma;
    vec4 chromaSpread;
    vec4 bloom;
    vec4 bright;
    vec4 rays;
    vec4 raysColour;
    vec4 raysSun;
    vec4 ring;
    vec4 ringColour;
    vec4 depthInfo;
    vec4 camera;
    vec4 dof;
    vec4 feedback;
};
layout(std140, binding = 1) uniform pfxPass {
    vec4 target;
    vec4 passStep;
};
layout(location = 0) out vec4 outColor;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

vec2 screenUv() { return gl_FragCoord.xy * target.xy; }
vec2 sourceUv(vec2 uv) { return uv * sourceArea.xy + sourceArea.zw; }
// Texture 0 is either the kit's source (its area applies) or a buffer of the kit's own.
vec2 inputUv(vec2 uv) { return passStep.z > 0.5 ? sourceUv(uv) : uv; }
)";

const char kDepth[] = R"(
layout(binding = 1) uniform sampler2D depthMap;
float rawDepth(vec2 uv) { return texture(depthMap, sourceUv(uv)).r * depthInfo.y + depthInfo.z; }
// Distance along the view axis from a 0..1 depth of the camera's projection.
float viewDepth(float d) {
    float n = camera.x, f = camera.y;
    return n * f / max(f - clamp(d, 0.0, 1.0) * (f - n), 1e-6);
}
)";

const char kFeedback[] = R"(
layout(binding = 0) uniform sampler2D scene;
layout(binding = 2) uniform sampler2D history;
void main() {
    vec2 uv = screenUv();
    vec4 current = texture(scene, inputUv(uv));
    vec2 stretched = 0.5 + (uv - 0.5) * vec2(1.0 / max(feedback.y, 1e-3), 1.0);
    vec4 previous = texture(history, stretched);
    float wp = feedback.x, wc = feedback.z;
    outColor = wp + wc > 1e-6 ? (previous * wp + current * wc) / (wp + wc) : current;
}
)";

const char kDepthOfField[] = R"(
layout(binding = 0) uniform sampler2D scene;
// Blur radius in pixels of the thin-lens circle of confusion.
float blurRadius(vec2 uv) {
    float z = viewDepth(rawDepth(uv));
    return min(dof.z, dof.y * abs(z - dof.x) / max(z, 1e-4));
}
void main() {
    vec2 uv = screenUv();
    vec4 centre = texture(scene, inputUv(uv));
    float radius = blurRadius(uv);
    if (radius < 0.5) {
        outColor = centre;
        return;
    }
    vec3 sum = centre.rgb;
    float weight = 1.0;
    int taps = int(dof.w);
    for (int i = 0; i < taps; ++i) {
        float angle = float(i) * 2.39996323;
        float r = sqrt((float(i) + 0.5) / float(taps)) * radius;
        vec2 tap = uv + vec2(cos(angle), sin(angle)) * r * target.xy;
        // A sharp neighbour does not smear into a blurred pixel: a tap counts as far as its own
        // blur reaches this pixel.
        float w = clamp(blurRadius(tap) - r + 1.0, 0.0, 1.0);
        sum += texture(scene, inputUv(tap)).rgb * w;
        weight += w;
    }
    outColor = vec4(sum / weight, centre.a);
}
)";

const char kLuminance[] = R"(
layout(binding = 0) uniform sampler2D scene;
void main() {
    // Geometric mean of the luminance over a 16 x 16 grid of the whole image.
    float sum = 0.0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            vec2 uv = (vec2(x, y) + 0.5) / 16.0;
            sum += log(max(dot(texture(scene, inputUv(uv)).rgb, kLuma), 1e-4));
        }
    outColor = vec4(exp(sum / 256.0), 0.0, 0.0, 1.0);
}
)";

const char kBrightPass[] = R"(
layout(binding = 0) uniform sampler2D scene;
void main() {
    vec2 uv = screenUv();
    // Four bilinear taps average the 4 x 4 source texels under a quarter-size pixel.
    vec2 half_ = 0.25 * target.xy;
    vec3 c = (texture(scene, inputUv(uv + vec2(-half_.x, -half_.y))).rgb +
              texture(scene, inputUv(uv + vec2(half_.x, -half_.y))).rgb +
              texture(scene, inputUv(uv + vec2(-half_.x, half_.y))).rgb +
              texture(scene, inputUv(uv + vec2(half_.x, half_.y))).rgb) * 0.25;
    c = max(c * tone.x, vec3(0.0));
    if (bright.y > 0.5) {
        float l = dot(c, kLuma);
        c *= max(l - bright.x, 0.0) / max(l, 1e-4);
    } else {
        c = max(c - vec3(bright.x), vec3(0.0));
    }
    if (bright.z > 0.0 && bright.z != 1.0) c = pow(c, vec3(bright.z));
    outColor = vec4(min(c * bright.w, vec3(65000.0)), 1.0);
}
)";

const char kBlur[] = R"(
layout(binding = 0) uniform sampler2D image;
void main() {
    vec2 uv = screenUv();
    const float w[5] = float[](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162);
    vec3 sum = texture(image, uv).rgb * w[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(image, uv + passStep.xy * float(i)).rgb * w[i];
        sum += texture(image, uv - passStep.xy * float(i)).rgb * w[i];
    }
    outColor = vec4(sum, 1.0);
}
)";

const char kGodRays[] = R"(
layout(binding = 0) uniform sampler2D scene;
float sky(vec2 uv) { return depthInfo.x > 0.5 ? step(rays.w, rawDepth(uv)) : 1.0; }
void main() {
    vec2 uv = screenUv();
    vec2 toSun = raysSun.xy - uv;
    const int samples = 24;
    vec2 stepUv = toSun * rays.y / float(samples);
    float light = 0.0;
    for (int i = 0; i < samples; ++i) {
        vec2 p = uv + stepUv * (float(i) + 0.5);
        if (any(lessThan(p, vec2(0.0))) || any(greaterThan(p, vec2(1.0)))) break;
        float l = min(dot(texture(scene, inputUv(p)).rgb * tone.x, kLuma), 4.0);
        light += l * sky(p) * (1.0 - float(i) / float(samples));
    }
    light /= float(samples);
    vec2 d = (uv - raysSun.xy) * vec2(vignette.w, 1.0);
    float dist = length(d);
    float falloff = clamp(1.0 - dist * rays.z, 0.0, 1.0);
    float angle = atan(d.y, d.x);
    float noise = 1.0 - raysSun.z * (0.5 + 0.5 * sin(angle * raysSun.w * 8.0));
    vec3 result = raysColour.rgb * light * falloff * noise;
    // The ring is the lens's, seen only while the sun itself is not hidden.
    float width = max(ring.z, 0.01) * 0.1;
    float x = (dist - ring.y * 0.25) / width;
    result += ring.x * exp(-x * x) * ringColour.rgb * ringColour.a * sky(raysSun.xy);
    outColor = vec4(result, 1.0);
}
)";

const char kComposite[] = R"(
layout(binding = 0) uniform sampler2D scene;
layout(binding = 2) uniform sampler2D bloomMap;
layout(binding = 3) uniform sampler2D raysMap;

vec3 sampleScene(vec2 uv) { return texture(scene, inputUv(uv)).rgb; }

vec3 dispersed(vec2 uv) {
    if (chroma.x < 0.5) return sampleScene(uv);
    int n = int(chroma.y);
    vec3 sum = vec3(0.0), weight = vec3(0.0);
    for (int i = 0; i < n; ++i) {
        float t = -1.0 + 2.0 * float(i) / float(n - 1);   // red end -1, blue end +1
        vec3 w = vec3(max(-t, 0.0), 1.0 - abs(t), max(t, 0.0));
        vec2 p = 0.5 + (uv - 0.5) * (1.0 + t * chromaSpread.xy) + t * chromaSpread.zw;
        sum += sampleScene(p) * w;
        weight += w;
    }
    return sum / max(weight, vec3(1e-4));
}

vec3 toneCurve(vec3 x) {
    if (tone.z < 0.5) return clamp(x, 0.0, 1.0);
    if (tone.z < 1.5) return x / (1.0 + x);
    return 1.0 - exp(-x);
}

void main() {
    vec2 uv = screenUv();
    vec2 d = uv - 0.5;
    vec2 aspectD = d * vec2(vignette.w, 1.0);
    // 0 at the centre, 1 in the corners.
    float r2 = dot(aspectD, aspectD) / (0.25 * vignette.w * vignette.w + 0.25);

    vec2 p = uv;
    float edge = 1.0;
    if (lens.x > 0.5) {
        p = 0.5 + d * (1.0 + lens.y * r2) / (1.0 + max(lens.y, 0.0));
        vec2 inside = min(p, 1.0 - p);
        edge = smoothstep(0.0, max(lens.z * 0.1, 1e-4), min(inside.x, inside.y));
    }

    vec3 c = max(dispersed(p) * tone.x, vec3(tone.w));
    if (bloom.x > 0.5) {
        c += texture(bloomMap, p).rgb * bloom.y;
        if (bloom.z > 0.5) c += texture(bloomMap, 0.5 - (p - 0.5) * (1.0 + bloom.w)).rgb * bloom.y * 0.25;
    }
    if (rays.x > 0.5) c += texture(raysMap, p).rgb;

    c = toneCurve(max(c, vec3(0.0)));
    c = clamp(vec3(dot(colourR.xyz, c) + colourR.w, dot(colourG.xyz, c) + colourG.w, dot(colourB.xyz, c) + colourB.w),
              0.0, 1.0);

    float x2 = r2 * vignette.z * vignette.z;
    float natural = 1.0 / ((1.0 + x2) * (1.0 + x2));
    c *= clamp(1.0 - vignette.x * r2, 0.0, 1.0) * mix(1.0, natural, vignette.y) * edge;

    if (tone.y > 0.0) c = pow(c, vec3(tone.y));
    outColor = vec4(c, 1.0);
}
)";

std::string join(const char* body, bool depth) { return std::string(kCommon) + (depth ? kDepth : "") + body; }

const std::array<std::string, static_cast<size_t>(Pass::Count)>& sources() {
    static const std::array<std::string, static_cast<size_t>(Pass::Count)> all = {
        join(kFeedback, false), join(kDepthOfField, true), join(kLuminance, false), join(kBrightPass, false),
        join(kBlur, false),     join(kGodRays, true),      join(kComposite, false)};
    return all;
}

}  // namespace

const char* fullScreenVertexSource() { return kVertex; }

const char* pixelSource(Pass pass) { return sources()[static_cast<size_t>(pass)].c_str(); }

const char* passName(Pass pass) {
    static const char* const names[] = {"feedback", "depth of field", "luminance", "bright pass",
                                        "blur",     "god rays",       "composite"};
    return names[static_cast<size_t>(pass)];
}

}  // namespace pfx

#include "platform/postfx/effect_shaders.h"

#include <iterator>
#include <span>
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

const char kCommon[] = R"(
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
    vec4 bokeh;
    vec4 dofEdge;
    vec4 feedback;
    vec4 airy;
    vec4 dofTaps[80];
};
layout(std140, binding = 1) uniform pfxPass {
    vec4 target;
    vec4 passStep;
    vec4 passParams;
    vec4 passExtra;
    vec4 blurTaps[8];
};
layout(location = 0) out vec4 outColor;

const vec3 kLuma = vec3(0.2126, 0.7152, 0.0722);

vec2 screenUv() { return gl_FragCoord.xy * target.xy; }
vec2 sourceUv(vec2 uv) { return uv * sourceArea.xy + sourceArea.zw; }
// Texture 0 is either the kit's source (its area applies) or a buffer of the kit's own.
vec2 inputUv(vec2 uv) { return passStep.z > 0.5 ? sourceUv(uv) : uv; }
// Keeps the part of a colour whose luminance lies above a threshold.
vec3 aboveLuminance(vec3 c, float threshold) {
    if (threshold <= 0.0) return c;
    float l = dot(c, kLuma);
    return c * (max(l - threshold, 0.0) / max(l, 1e-4));
}
// 1 inside the unit square, fading to 0 over its last few percent.
float insideFrame(vec2 p) {
    vec2 edge = min(p, 1.0 - p);
    return smoothstep(0.0, 0.05, min(edge.x, edge.y));
}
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

// Air shimmering over hot spots: around each particle (its screen centre, radius and
// intensity) the scene is seen through a drifting fractal noise, tinted by the shimmer colour.
const char kHeatShimmer[] = R"(
layout(binding = 0) uniform sampler2D scene;
layout(binding = 2) uniform sampler2D particles;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float valueNoise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), f.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
vec2 fractalOffset(vec2 p, int octaves) {
    vec2 sum = vec2(0.0);
    float amplitude = 0.5;
    for (int o = 0; o < octaves; ++o) {
        sum += amplitude * (vec2(valueNoise(p), valueNoise(p + 17.3)) - 0.5);
        p *= 2.0;
        amplitude *= 0.5;
    }
    return sum;
}
void main() {
    vec2 uv = screenUv();
    float cover = 0.0;
    int count = int(passParams.x);
    for (int i = 0; i < count; ++i) {
        vec4 q = texelFetch(particles, ivec2(i, 0), 0);
        if (q.z <= 0.0) continue;
        float w = clamp(1.0 - length((uv - q.xy) * vec2(vignette.w, 1.0)) / q.z, 0.0, 1.0);
        cover += w * w * q.w;
    }
    cover = min(cover, 1.0);
    vec2 offset = fractalOffset(uv * passParams.z * 16.0 + vec2(0.0, passExtra.w), int(passParams.w)) * cover * passParams.y;
    vec3 c = texture(scene, inputUv(uv + offset)).rgb * mix(vec3(1.0), passExtra.rgb, cover);
    outColor = vec4(c, 1.0);
}
)";

const char kDepthOfField[] = R"(
layout(binding = 0) uniform sampler2D scene;
// Radius in output pixels of the thin-lens circle of confusion, limited in front of and behind
// the focus by their own largest radius.
float blurRadius(vec2 uv) {
    float z = viewDepth(rawDepth(uv));
    float r = dof.y * abs(z - dof.x) / max(z, 1e-4);
    return min(r, z < dof.x ? dofEdge.x : dofEdge.y);
}
bool background(vec2 uv) { return bokeh.w > 0.0 && bokeh.w < 1.0 && rawDepth(uv) >= bokeh.w; }
)";

// Half size: the scene and the signed circle of confusion of each pixel, so the gather reads one
// texture per tap. A background pixel (behind the mask threshold) is stored as -(radius + 1).
const char kDofPrepare[] = R"(
void main() {
    vec2 uv = screenUv();
    float radius = blurRadius(uv);
    outColor = vec4(texture(scene, inputUv(uv)).rgb, background(uv) ? -radius - 1.0 : radius);
}
)";

// Gathers the blur at a quarter of the size (half on small outputs): rings of taps on the aperture's outline (a table the frame
// block holds), each tap counting as far as its own blur reaches back to this pixel.
const char kDofBlur[] = R"(
layout(binding = 0) uniform sampler2D prepared;
float radiusOf(float a) { return a < 0.0 ? -a - 1.0 : a; }
void main() {
    vec2 uv = screenUv();
    vec2 pixel = passParams.xy;   // one output pixel in uv
    // The colour filtered; the radius and the mask of the nearest texel as they are.
    vec2 preparedSize = vec2(textureSize(prepared, 0));
    vec3 centre = texture(prepared, uv).rgb;
    float centreA = texelFetch(prepared, ivec2(uv * preparedSize), 0).a;
    float radius = radiusOf(centreA);
    // Every tap within half a pixel of the centre: the centre is the blur.
    if (radius < 0.5) {
        outColor = vec4(centre, radius);
        return;
    }
    bool back = centreA < 0.0;
    vec3 sum = centre;
    float weight = 1.0;
    int taps = int(dof.w);
    vec2 reachUv = radius * pixel;
    for (int i = 0; i < taps; ++i) {
        vec4 t = dofTaps[i];
        vec2 tap = uv + t.xy * reachUv;
        float a = texelFetch(prepared, ivec2(tap * preparedSize), 0).a;
        float w = clamp(radiusOf(a) * t.w - t.z * radius + 1.0, 0.0, 1.0) * insideFrame(tap);
        if (!back && a < 0.0) w = 0.0;
        sum += texture(prepared, tap).rgb * w;
        weight += w;
    }
    outColor = vec4(sum / weight, radius);
}
)";

// Full size: sharp where the circle of confusion is below half a pixel, the gathered blur where
// it is large, and a ramp between them whose width the edge quality narrows.
const char kDofCombine[] = R"(
layout(binding = 2) uniform sampler2D blurred;
void main() {
    vec2 uv = screenUv();
    vec4 sharp = texture(scene, inputUv(uv));
    float radius = blurRadius(uv);
    float ramp = 4.0 / (1.0 + max(dofEdge.z, 0.0));
    float t = radius < 0.5 ? 0.0 : smoothstep(0.5, 0.5 + ramp, radius);
    outColor = vec4(mix(sharp.rgb, texture(blurred, uv).rgb, t), sharp.a);
}
)";

const char kLuminance[] = R"(
layout(binding = 0) uniform sampler2D scene;
layout(binding = 2) uniform sampler2D glare;
void main() {
    // Geometric mean of the luminance over a 16 x 16 grid of the whole image; the glare (in
    // exposed units) counts with its influence, taken back to scene units.
    float sum = 0.0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            vec2 uv = (vec2(x, y) + 0.5) / 16.0;
            vec3 c = texture(scene, inputUv(uv)).rgb + texture(glare, uv).rgb * passParams.x;
            sum += log(max(dot(c, kLuma), 1e-4));
        }
    outColor = vec4(exp(sum / 256.0), 0.0, 0.0, 1.0);
}
)";

const char kBrightPass[] = R"(
layout(binding = 0) uniform sampler2D scene;
void main() {
    vec2 uv = screenUv();
    // Four bilinear taps average the source texels under a glare pixel.
    vec2 half_ = 0.25 * target.xy;
    vec3 c = (texture(scene, inputUv(uv + vec2(-half_.x, -half_.y))).rgb +
              texture(scene, inputUv(uv + vec2(half_.x, -half_.y))).rgb +
              texture(scene, inputUv(uv + vec2(-half_.x, half_.y))).rgb +
              texture(scene, inputUv(uv + vec2(half_.x, half_.y))).rgb) * 0.25;
    c = max(c * tone.x, vec3(0.0));
    if (bright.y > 0.5) {
        c = aboveLuminance(c, max(bright.x, 1e-6));
    } else {
        c = max(c - vec3(bright.x), vec3(0.0));
    }
    if (bright.z > 0.0 && bright.z != 1.0) c = pow(c, vec3(bright.z));
    outColor = vec4(min(c * bright.w, vec3(65000.0)), 1.0);
}
)";

// Box average of the 2 x 2 texels under a pixel, keeping what lies above a luminance threshold.
const char kDownsample[] = R"(
layout(binding = 0) uniform sampler2D image;
void main() {
    vec2 uv = screenUv();
    vec2 h = 0.25 * target.xy;
    vec3 c = (texture(image, uv + vec2(-h.x, -h.y)).rgb + texture(image, uv + vec2(h.x, -h.y)).rgb +
              texture(image, uv + vec2(-h.x, h.y)).rgb + texture(image, uv + vec2(h.x, h.y)).rgb) * 0.25;
    outColor = vec4(aboveLuminance(c, passParams.x), 1.0);
}
)";

// A Gaussian over passParams.y pairs of steps on each side: each pair is one bilinear read
// between its two taps, placed by their weights (blurTaps, made with the weights summing to 1).
const char kBlur[] = R"(
layout(binding = 0) uniform sampler2D image;
void main() {
    vec2 uv = screenUv();
    vec3 sum = texture(image, uv).rgb * passParams.x;
    int pairs = int(passParams.y);
    for (int i = 0; i < pairs; ++i) {
        vec2 offset = passStep.xy * blurTaps[i].x;
        sum += (texture(image, uv + offset).rgb + texture(image, uv - offset).rgb) * blurTaps[i].y;
    }
    outColor = vec4(sum, 1.0);
}
)";

// a x wa + b x wb, b read with its own bilinear filter (a smaller level is scaled up).
const char kAccumulate[] = R"(
layout(binding = 0) uniform sampler2D a;
layout(binding = 2) uniform sampler2D b;
void main() {
    vec2 uv = screenUv();
    outColor = vec4(texture(a, uv).rgb * passParams.x + texture(b, uv).rgb * passParams.y, 1.0);
}
)";

// One pass of a star streak: a one-sided directional blur whose taps fall off geometrically.
// Repeated with a step that grows by the tap count, a few passes reach far at little cost.
const char kStarStreak[] = R"(
layout(binding = 0) uniform sampler2D image;
layout(binding = 2) uniform sampler2D streaksSoFar;
// A tint along the streak: white at its root, the spectrum further out.
vec3 spectrum(float t) {
    return vec3(1.0) + 0.8 * cos(6.28318531 * (t + vec3(0.5, 0.83, 0.17)));
}
vec3 tap(vec2 p) {
    vec3 c = texture(image, p).rgb * insideFrame(p);
    if (SOFT) {
        vec2 across = vec2(-passParams.y, passParams.x) / max(length(passParams.xy), 1e-6) * target.xy;
        c = mix(c, 0.5 * (texture(image, p + across).rgb + texture(image, p - across).rgb), passExtra.w * 0.5);
    }
    return c;
}
void main() {
    vec2 uv = screenUv();
    int taps = int(passParams.w);
    vec3 sum = vec3(0.0);
    float weightSum = 0.0;
    float w = 1.0;
    for (int i = 0; i < taps; ++i) {
        vec3 c = tap(uv - passParams.xy * float(i));
        if (THRESHOLD) c = aboveLuminance(c, passExtra.x);
        if (DISPERSION) c *= mix(vec3(1.0), spectrum(float(i) * passStep.x), passExtra.z);
        sum += c * w;
        weightSum += w;
        w *= passParams.z;
    }
    sum /= max(weightSum, 1e-6);
    // The last pass adds the finished streak to those before it.
    if (SUM) sum = texture(streaksSoFar, uv).rgb + sum * passExtra.y;
    outColor = vec4(sum, 1.0);
}
)";

// The diffraction pattern of the aperture around bright points: the central disc and the first
// bright ring of the Airy pattern, each colour at the radius its wavelength gives.
const char kAiryDisc[] = R"(
layout(binding = 0) uniform sampler2D image;
layout(binding = 2) uniform sampler2D streaksSoFar;
vec3 ringAt(vec2 uv, float radius) {
    vec3 sum = vec3(0.0);
    for (int i = 0; i < 16; ++i) {
        float a = float(i) * 0.39269908;
        sum += texture(image, uv + vec2(cos(a), sin(a)) * radius * passParams.xy).rgb;
    }
    return sum / 16.0;
}
void main() {
    vec2 uv = screenUv();
    // Radii in output pixels of the first bright ring for red, green and blue.
    vec3 ring;
    if (airy.z > 0.5) {
        vec3 radius = airy.y * vec3(1.16, 1.0, 0.85) * 1.64;
        ring = vec3(ringAt(uv, radius.r).r, ringAt(uv, radius.g).g, ringAt(uv, radius.b).b);
    } else {
        ring = ringAt(uv, airy.y * 1.64);
    }
    outColor = vec4(texture(streaksSoFar, uv).rgb + ring * passParams.z, 1.0);
}
)";

// Ghosts: the bright image seen again through the lens, mirrored and scaled about the centre,
// each with its own tint and a colour fringe, plus a halo ring around the centre.
const char kGhosts[] = R"(
layout(binding = 0) uniform sampler2D image;
const float kScale[8] = float[](-1.0, -0.55, -1.7, 0.45, -0.3, -2.4, 0.7, -0.8);
const vec3 kTint[8] = vec3[](vec3(1.0, 0.8, 0.6), vec3(0.6, 0.8, 1.0), vec3(0.8, 1.0, 0.7), vec3(1.0, 0.7, 0.9),
                             vec3(0.7, 0.9, 1.0), vec3(1.0, 0.9, 0.6), vec3(0.8, 0.7, 1.0), vec3(0.9, 1.0, 0.9));
vec3 fringed(vec2 d, float scale) {
    float spread = passParams.w * 0.03;
    vec2 pr = 0.5 + d * scale * (1.0 + spread), pg = 0.5 + d * scale, pb = 0.5 + d * scale * (1.0 - spread);
    return vec3(texture(image, pr).r * insideFrame(pr), texture(image, pg).g * insideFrame(pg),
                texture(image, pb).b * insideFrame(pb));
}
void main() {
    vec2 uv = screenUv();
    vec2 d = uv - 0.5;
    // The concentric distortion pushes ghosts outwards the further they are from the centre.
    d *= 1.0 + passExtra.x * dot(d, d) * 4.0;
    vec3 sum = vec3(0.0);
    int count = int(passParams.x);
    for (int k = 0; k < count; ++k) sum += fringed(d, kScale[k]) * kTint[k];
    sum *= passParams.y / float(count);
    if (passParams.z > 0.0) {
        vec2 towardsCentre = length(d) > 1e-4 ? -normalize(d) : vec2(0.0);
        vec2 p = uv + towardsCentre * 0.35;
        float fade = pow(clamp(1.0 - length(p - 0.5) / 0.75, 0.0, 1.0), 4.0);
        sum += texture(image, p).rgb * insideFrame(p) * fade * passParams.z;
    }
    outColor = vec4(sum, 1.0);
}
)";

// The finished glare: bloom, stars and ghosts with their strengths, and the trail the after-image
// leaves where something glowed before and glows less now.
const char kGlareCombine[] = R"(
layout(binding = 0) uniform sampler2D bloomImage;
layout(binding = 1) uniform sampler2D afterImage;
layout(binding = 2) uniform sampler2D starImage;
layout(binding = 3) uniform sampler2D ghostImage;
void main() {
    vec2 uv = screenUv();
    vec3 glare = texture(bloomImage, uv).rgb * passParams.x + texture(starImage, uv).rgb * passParams.y +
                 texture(ghostImage, uv).rgb * passParams.z;
    vec3 trail = max(texture(afterImage, uv).rgb * passExtra.x - glare, vec3(0.0));
    outColor = vec4(glare + trail * passParams.w, 1.0);
}
)";

// What the after-image remembers: the brighter of this frame's glare and the faded memory.
const char kAfterImage[] = R"(
layout(binding = 0) uniform sampler2D glare;
layout(binding = 2) uniform sampler2D before;
void main() {
    vec2 uv = screenUv();
    outColor = vec4(max(texture(glare, uv).rgb, texture(before, uv).rgb * passParams.x), 1.0);
}
)";

// God rays, first pass: light gathered on the way to the sun from the sky (and, by the glare
// ratio, from the glare), `samples` taps over the whole length.
const char kGodRays[] = R"(
layout(binding = 0) uniform sampler2D scene;
layout(binding = 2) uniform sampler2D glare;
float sky(vec2 uv) { return depthInfo.x > 0.5 ? step(rays.w, rawDepth(uv)) : 1.0; }
void main() {
    vec2 uv = screenUv();
    int samples = int(passParams.x);
    vec2 stepUv = (raysSun.xy - uv) * rays.y / float(samples);
    float light = 0.0;
    for (int i = 0; i < samples; ++i) {
        vec2 p = uv + stepUv * float(i);
        if (any(lessThan(p, vec2(0.0))) || any(greaterThan(p, vec2(1.0)))) break;
        float l = min(dot(texture(scene, inputUv(p)).rgb * tone.x, kLuma), 4.0) * sky(p);
        l += passParams.y * min(dot(texture(glare, p).rgb, kLuma), 4.0);
        light += l * (1.0 - float(i) / float(samples));
    }
    outColor = vec4(light / float(samples) * 2.0, 0.0, 0.0, 1.0);
}
)";

// God rays, second pass: the same number of taps again over the gap between two taps of the
// first, so the steps between its copies blend into a smooth ray; then the fall-off, the noise,
// the colour and the diffraction ring.
const char kGodRaysRefine[] = R"(
layout(binding = 0) uniform sampler2D first;
float sky(vec2 uv) { return depthInfo.x > 0.5 ? step(rays.w, rawDepth(uv)) : 1.0; }
void main() {
    vec2 uv = screenUv();
    int samples = int(passParams.x);
    vec2 stepUv = (raysSun.xy - uv) * rays.y / float(samples * samples);
    float light = 0.0;
    for (int i = 0; i < samples; ++i) light += texture(first, uv + stepUv * float(i)).r;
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
layout(binding = 2) uniform sampler2D glareMap;
layout(binding = 3) uniform sampler2D raysMap;

vec3 sampleScene(vec2 uv) { return texture(scene, inputUv(uv)).rgb; }

vec3 dispersed(vec2 uv) {
    if (!CHROMA) return sampleScene(uv);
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
    if (REINHARD) return x / (1.0 + x);
    if (EXPONENTIAL) return 1.0 - exp(-x);
    return clamp(x, 0.0, 1.0);
}

// Interleaved gradient noise: 0 .. 1, evenly spread over every small block of pixels.
float ditherNoise(vec2 p) { return fract(52.9829189 * fract(dot(p, vec2(0.06711056, 0.00583715)))); }

void main() {
    vec2 uv = screenUv();
    vec2 d = uv - 0.5;
    vec2 aspectD = d * vec2(vignette.w, 1.0);
    // 0 at the centre, 1 in the corners.
    float r2 = dot(aspectD, aspectD) / (0.25 * vignette.w * vignette.w + 0.25);

    vec2 p = uv;
    float edge = 1.0;
    if (LENS) {
        p = 0.5 + d * (1.0 + lens.y * r2) / (1.0 + max(lens.y, 0.0));
        vec2 inside = min(p, 1.0 - p);
        edge = smoothstep(0.0, max(lens.z * 0.1, 1e-4), min(inside.x, inside.y));
    }

    vec3 c = max(dispersed(p) * tone.x, vec3(tone.w));
    if (BLOOM) c += texture(glareMap, p).rgb;
    if (RAYS) c += texture(raysMap, p).rgb;

    c = toneCurve(max(c, vec3(0.0)));
    c = clamp(vec3(dot(colourR.xyz, c) + colourR.w, dot(colourG.xyz, c) + colourG.w, dot(colourB.xyz, c) + colourB.w),
              0.0, 1.0);

    float x2 = r2 * vignette.z * vignette.z;
    float natural = 1.0 / ((1.0 + x2) * (1.0 + x2));
    c *= clamp(1.0 - vignette.x * r2, 0.0, 1.0) * mix(1.0, natural, vignette.y) * edge;

    if (GAMMA) c = pow(c, vec3(tone.y));
    // Below half a step of an 8-bit target, so exact levels stay as they are and a smooth
    // gradient becomes a fine mix of its two neighbouring levels instead of flat bands.
    if (DITHER) c = clamp(c + (ditherNoise(gl_FragCoord.xy) - 0.5) * (0.998 / 255.0), 0.0, 1.0);
    outColor = vec4(c, 1.0);
}
)";

// A switch of a pass: the name its source tests, and the test of the constants that decides it
// in the general program.
struct Switch {
    const char* name;
    const char* general;
};
// In the order of their bits (effect_shaders.h).
constexpr Switch kCompositeSwitches[] = {{"LENS", "(lens.x > 0.5)"},
                                         {"CHROMA", "(chroma.x > 0.5)"},
                                         {"BLOOM", "(bloom.x > 0.5)"},
                                         {"RAYS", "(rays.x > 0.5)"},
                                         {"DITHER", "(lens.w > 0.5)"},
                                         {"GAMMA", "(tone.y > 0.0)"},
                                         {"REINHARD", "(tone.z >= 0.5 && tone.z < 1.5)"},
                                         {"EXPONENTIAL", "(tone.z >= 1.5)"}};
constexpr Switch kStreakSwitches[] = {{"THRESHOLD", "(passExtra.x > 0.0)"},
                                      {"SUM", "(passExtra.y > 0.0)"},
                                      {"DISPERSION", "(passExtra.z > 0.0)"},
                                      {"SOFT", "(passExtra.w > 0.0)"}};
static_assert(compositeSwitch::Exponential == 1u << (std::size(kCompositeSwitches) - 1));
static_assert(streakSwitch::Soft == 1u << (std::size(kStreakSwitches) - 1));
static_assert(kMaxBlurPairs == 8, "the pass block of kCommon holds blurTaps[8]");

std::span<const Switch> switchesOf(Pass pass) {
    if (pass == Pass::Composite) return kCompositeSwitches;
    if (pass == Pass::StarStreak) return kStreakSwitches;
    return {};
}

const char* bodyOf(Pass pass) {
    static const std::string dofPrepare = std::string(kDepthOfField) + kDofPrepare;
    static const std::string dofCombine = std::string(kDepthOfField) + kDofCombine;
    static const char* const bodies[] = {kFeedback,   kHeatShimmer,  dofPrepare.c_str(), kDofBlur,       dofCombine.c_str(),
                                         kLuminance,  kBrightPass,   kDownsample,        kBlur,          kAccumulate,
                                         kStarStreak, kAiryDisc,     kGhosts,            kGlareCombine,  kAfterImage,
                                         kGodRays,    kGodRaysRefine, kComposite};
    static_assert(std::size(bodies) == static_cast<size_t>(Pass::Count));
    return bodies[static_cast<size_t>(pass)];
}

bool readsDepth(Pass pass) {
    return pass == Pass::DofPrepare || pass == Pass::DofCombine || pass == Pass::GodRays || pass == Pass::GodRaysRefine;
}

uint32_t bit(uint32_t flag, bool on) { return on ? flag : 0; }

}  // namespace

const char* fullScreenVertexSource() { return kVertex; }

std::string pixelSource(Pass pass, uint32_t switches) {
    std::string source = "#version 450 core\n";
    const std::span<const Switch> all = switchesOf(pass);
    for (size_t i = 0; i < all.size(); ++i) {
        const char* value = switches == kGeneral ? all[i].general : (switches >> i) & 1 ? "true" : "false";
        source += std::string("#define ") + all[i].name + " " + value + "\n";
    }
    return source + kCommon + (readsDepth(pass) ? kDepth : "") + bodyOf(pass);
}

uint32_t switchesFor(Pass pass, const FrameConstants& f, const PassConstants& p) {
    using namespace compositeSwitch;
    switch (pass) {
        case Pass::Composite:
            return bit(Lens, f.lens[0] > 0.5f) | bit(Chroma, f.chroma[0] > 0.5f) | bit(Bloom, f.bloom[0] > 0.5f) |
                   bit(Rays, f.rays[0] > 0.5f) | bit(Dither, f.lens[3] > 0.5f) |
                   // A gamma of 1 leaves the colour as it is.
                   bit(Gamma, f.tone[1] > 0 && f.tone[1] != 1) | bit(Reinhard, f.tone[2] >= 0.5f && f.tone[2] < 1.5f) |
                   bit(Exponential, f.tone[2] >= 1.5f);
        case Pass::StarStreak:
            return bit(streakSwitch::Threshold, p.extra[0] > 0) | bit(streakSwitch::Sum, p.extra[1] > 0) |
                   bit(streakSwitch::Dispersion, p.extra[2] > 0) | bit(streakSwitch::Soft, p.extra[3] > 0);
        default: return kGeneral;
    }
}

const char* passName(Pass pass) {
    static const char* const names[] = {"feedback",    "heat shimmer", "depth of field prepare", "depth of field blur", "depth of field combine", "luminance",
                                        "bright pass", "downsample",          "blur",                   "accumulate",
                                        "star streak", "airy disc",           "ghosts",                 "glare combine",
                                        "after image", "god rays",            "god rays refine",        "composite"};
    static_assert(std::size(names) == static_cast<size_t>(Pass::Count));
    return names[static_cast<size_t>(pass)];
}

}  // namespace pfx

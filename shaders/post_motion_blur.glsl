// Camera motion blur of the blurred part of the scene: every pixel is smeared along the path its
// point took on screen while the camera moved and turned, and keeps its own depth so the sharp
// part drawn afterwards is depth-tested against it. The multisampled stage defines
// BLUR_MULTISAMPLED before including this.
layout(std140, binding = 4) uniform cbMotionBlur {
    mat4 matProjectionInv;    // 0
    mat4 matProjection;       // 64
    mat4 matAngularVelocity;  // 128: view space now -> view space a blur length ago (rotation)
    vec3 cameraVelocity;      // 192: the same for the travel, already scaled to a blur length
    float quality;            // 204: samples along the path
    float fpsCorrection;      // 208
};

#ifdef BLUR_MULTISAMPLED
layout(binding = 2) uniform sampler2DMS txScene;
layout(binding = 1) uniform sampler2DMS txDepth;

ivec2 sceneSize() { return textureSize(txScene); }

vec4 sceneAt(ivec2 p) {
    int samples = max(textureSamples(txScene), 1);
    vec4 sum = vec4(0.0);
    for (int s = 0; s < samples; ++s) sum += texelFetch(txScene, p, s);
    return sum / float(samples);
}

// The nearest sample, so the sharp part never shows through the edge of a blurred surface.
float depthAt(ivec2 p) {
    int samples = max(textureSamples(txDepth), 1);
    float nearest = 1.0;
    for (int s = 0; s < samples; ++s) nearest = min(nearest, texelFetch(txDepth, p, s).r);
    return nearest;
}
#else
layout(binding = 2) uniform sampler2D txScene;
layout(binding = 1) uniform sampler2D txDepth;

ivec2 sceneSize() { return textureSize(txScene, 0); }
vec4 sceneAt(ivec2 p) { return texelFetch(txScene, p, 0); }
float depthAt(ivec2 p) { return texelFetch(txDepth, p, 0).r; }
#endif

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

const int kMaxSamples = 32;
const float kMaxSmear = 0.1;  // of the screen: a turn of the whole view is not one smear

void main() {
    ivec2 size = sceneSize();
    ivec2 last = size - 1;
    ivec2 p = ivec2(gl_FragCoord.xy);
    float depth = depthAt(p);

    // Row 0 is the top of the image, clip y points up.
    vec4 view = vec4(vUv.x * 2.0 - 1.0, 1.0 - vUv.y * 2.0, depth, 1.0) * matProjectionInv;
    view /= view.w;
    vec4 earlier = vec4(view.xyz * mat3(matAngularVelocity) + cameraVelocity, 1.0) * matProjection;

    vec2 smear = vec2(0.0);
    if (earlier.w > 1e-6) {
        vec2 uv = vec2(earlier.x / earlier.w + 1.0, 1.0 - earlier.y / earlier.w) * 0.5;
        smear = uv - vUv;
        float smearLength = length(smear);
        if (smearLength > kMaxSmear) smear *= kMaxSmear / smearLength;
    }

    int samples = clamp(int(quality), 1, kMaxSamples);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < samples; ++i) {
        float t = samples > 1 ? float(i) / float(samples - 1) : 0.0;
        ivec2 q = ivec2((vUv + smear * t) * vec2(size));
        sum += sceneAt(clamp(q, ivec2(0), last));
    }
    outColor = sum / float(samples);
    gl_FragDepth = depth;
}

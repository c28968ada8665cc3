// A radial blur towards the centre of the screen, its length set by "speed". The multisampled
// stage defines BLUR_MULTISAMPLED before including this.
layout(std140, binding = 4) uniform cbRadialBlur {
    float speed;  // 0: no blur
};

#ifdef BLUR_MULTISAMPLED
layout(binding = 2) uniform sampler2DMS txScene;

ivec2 sceneSize() { return textureSize(txScene); }

vec4 sceneAt(ivec2 p) {
    int samples = max(textureSamples(txScene), 1);
    vec4 sum = vec4(0.0);
    for (int s = 0; s < samples; ++s) sum += texelFetch(txScene, p, s);
    return sum / float(samples);
}
#else
layout(binding = 2) uniform sampler2D txScene;

ivec2 sceneSize() { return textureSize(txScene, 0); }
vec4 sceneAt(ivec2 p) { return texelFetch(txScene, p, 0); }
#endif

layout(location = 0) in vec2 vUv;
layout(location = 0) out vec4 outColor;

const int kSamples = 8;

void main() {
    ivec2 size = sceneSize();
    vec2 toCentre = (vec2(0.5) - vUv) * clamp(speed, 0.0, 1.0);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < kSamples; ++i) {
        ivec2 q = ivec2((vUv + toCentre * (float(i) / float(kSamples))) * vec2(size));
        sum += sceneAt(clamp(q, ivec2(0), size - 1));
    }
    outColor = sum / float(kSamples);
}

// The lit surface of the per-pixel mesh shaders: diffuse texture and colour, ambient, emissive and
// a specular highlight, lit by the sun and ambient of cbLighting.
#include "common.glsl"

layout(std140, binding = 4) uniform cbMaterial {
    vec4 tzDiffuse;       // 0
    vec4 tzAmbient;       // 16
    vec3 tzEmissive;      // 32
    float tzSpecular;     // 44
    float tzSpecularEXP;  // 48
};

layout(binding = 0) uniform sampler2D txDiffuse;

layout(location = 0) in vec3 vWorldPos;
layout(location = 1) in vec3 vNormal;
layout(location = 2) in vec2 vUv;

layout(location = 0) out vec4 fragColor;

struct Surface {
    vec4 albedo;
    vec3 n;
    vec3 toEye;
    vec3 lit;       // diffuse, ambient and emissive
    vec3 specular;  // the sun's highlight
};

Surface shadeSurface() {
    Surface s;
    s.albedo = texture(txDiffuse, vUv) * tzDiffuse;
    s.n = normalize(vNormal);
    s.toEye = normalize(cameraPosition - vWorldPos);
    vec3 toLight = -normalize(lightDirection.xyz);
    float diffuse = max(dot(s.n, toLight), 0.0);
    vec3 halfway = normalize(toLight + s.toEye);
    float highlight = diffuse > 0.0 ? pow(max(dot(s.n, halfway), 0.0), max(tzSpecularEXP, 1.0)) * tzSpecular : 0.0;
    s.lit = s.albedo.rgb * (ambientColor * tzAmbient.rgb + sunColor.rgb * diffuse) + tzEmissive;
    s.specular = sunColor.rgb * highlight;
    return s;
}

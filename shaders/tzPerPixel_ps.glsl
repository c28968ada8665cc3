#version 450 core
#include "common.glsl"

// The lit surface of the per-pixel mesh shaders: diffuse texture and colour, ambient, emissive and
// a specular highlight, lit by the sun and ambient of cbLighting.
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

void main() {
    vec4 albedo = texture(txDiffuse, vUv) * tzDiffuse;
    vec3 n = normalize(vNormal);
    vec3 toLight = -normalize(lightDirection.xyz);
    float diffuse = max(dot(n, toLight), 0.0);
    vec3 toEye = normalize(cameraPosition - vWorldPos);
    vec3 halfway = normalize(toLight + toEye);
    float specular = diffuse > 0.0 ? pow(max(dot(n, halfway), 0.0), max(tzSpecularEXP, 1.0)) * tzSpecular : 0.0;
    vec3 lit = albedo.rgb * (ambientColor * tzAmbient.rgb + sunColor.rgb * diffuse) + sunColor.rgb * specular + tzEmissive;
    fragColor = vec4(lit, albedo.a);
}

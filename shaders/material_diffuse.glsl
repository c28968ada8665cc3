// The material of the mesh shaders and its diffuse texture. An empty slot samples (0,0,0,0), which
// would leave a blended or alpha-tested surface without texture invisible: it counts as white, so
// colour and alpha come from the material alone. The shadow pass's alpha test reads the same.
layout(std140, binding = 4) uniform cbMaterial {
    vec4 tzDiffuse;       // 0
    vec4 tzAmbient;       // 16
    vec3 tzEmissive;      // 32
    float tzSpecular;     // 44
    float tzSpecularEXP;  // 48
};

layout(binding = 0) uniform sampler2D txDiffuse;
// Bit n: texture slot n holds a texture (set by the device at each draw).
uniform uint boundTextureSlots;

vec4 diffuseTexel(vec2 uv) { return (boundTextureSlots & 1u) != 0u ? texture(txDiffuse, uv) : vec4(1.0); }

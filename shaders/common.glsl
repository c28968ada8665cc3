// Shared constant buffers of every shader (std140, fixed slots 0-3). Matrices arrive transposed,
// so vectors multiply on the left: v * M.
layout(std140, binding = 0) uniform cbCamera {
    mat4 view;                  // 0
    mat4 projection;            // 64
    mat4 inverseViewProjection; // 128
    vec3 cameraPosition;        // 192
    float cameraPad;            // 204
    float cameraNear;           // 208
    float cameraFar;            // 212
    float cameraFov;            // 216
};

layout(std140, binding = 1) uniform cbPerObject {
    mat4 world;                 // 0
};

layout(std140, binding = 2) uniform cbLighting {
    vec4 lightDirection;        // 0x00
    vec3 ambientColor;          // 0x10
    float ambientW;             // 0x1C
    vec4 sunColor;              // 0x20
    vec3 horizonColor;          // 0x30
    float horizonW;             // 0x3C
    vec3 skyColor;              // 0x40
    float skyW;                 // 0x4C
    float lightingScale;        // 0x50
    float invViewportWidth;     // 0x54
    float invViewportHeight;    // 0x58
    float lightingValueA;       // 0x5C
    float lightingValueB;       // 0x60
    float lightingColorR;       // 0x64
    float lightingColorG;       // 0x68
    float lightingColorB;       // 0x6C
    vec4 lightingVector;        // 0x70
    float fogStart;             // 0x80
    float fogEnd;               // 0x84
    float fogNear;              // 0x88
    float fogFar;               // 0x8C
    float lightingValueC;       // 0x90
    float lightingValueD;       // 0x94
    float lightingPad0;         // 0x98
    float lightingPad1;         // 0x9C
};

layout(std140, binding = 3) uniform cbShadowMaps {
    mat4 shadowMatrix[3];       // 0, 64, 128
    vec3 shadowBias;            // 192
    float invShadowMapSize;     // 204
};

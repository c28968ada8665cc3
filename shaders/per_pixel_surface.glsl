// The lit surface of the per-pixel mesh shaders: diffuse texture and colour, ambient, emission
// (coloured by the diffuse texture) and a specular highlight, lit by the sun and ambient of
// cbLighting, the sun shadowed by the cascades. Without a diffuse texture the surface takes colour
// and alpha from its material alone.
#include "common.glsl"
#include "material_diffuse.glsl"

// The cascades' depth-only maps, cascade i in layer i of one array, compared by its sampler (the
// shadow-comparison one: LESS, bilinear, clamped; see [SAMPLERS]): one lookup gives the lit share
// of the 2 x 2 texels round the point. Slots 7 and 8 hold the same array for the other cascades.
layout(binding = 6) uniform sampler2DArrayShadow txShadowMaps;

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

// The share of the sun that reaches the point, from the first cascade whose map holds it: one
// filtered compare with the cascade's bias. A wider kernel would reach further across a sloped
// surface than the bias covers and shadow the surface itself (acne). A cascade without a shadow
// pass has a zero matrix (w = 0) and is skipped, so without any the surface is fully lit; so is a
// point outside every map.
float sunVisibility(vec3 worldPos) {
    int cascade = -1;
    vec3 coord = vec3(0.0);
    for (int i = 2; i >= 0; --i) {
        vec4 p = vec4(worldPos, 1.0) * shadowMatrix[i];
        if (p.w <= 0.0) continue;
        vec3 ndc = p.xyz / p.w;
        vec3 c = vec3(ndc.x * 0.5 + 0.5, 0.5 - ndc.y * 0.5, ndc.z);
        if (all(greaterThanEqual(c, vec3(0.0))) && all(lessThanEqual(c, vec3(1.0)))) {
            cascade = i;
            coord = vec3(c.xy, c.z - shadowBias[i]);
        }
    }
    // One lookup whatever the cascade: the renderer runs both sides of a branch, so a lookup per
    // cascade would cost three. The maps have one level, so the implicit level is level 0.
    float lit = texture(txShadowMaps, vec4(coord.xy, float(max(cascade, 0)), coord.z));
    return cascade < 0 ? 1.0 : lit;
}

Surface shadeSurface() {
    Surface s;
    vec4 texel = diffuseTexel(vUv);
    s.albedo = texel * tzDiffuse;
    s.n = normalize(vNormal);
    s.toEye = normalize(cameraPosition - vWorldPos);
    vec3 toLight = -normalize(lightDirection.xyz);
    float diffuse = max(dot(s.n, toLight), 0.0);
    vec3 halfway = normalize(toLight + s.toEye);
    float highlight = diffuse > 0.0 ? pow(max(dot(s.n, halfway), 0.0), max(tzSpecularEXP, 1.0)) * tzSpecular : 0.0;
    // Shadow takes only the sun; ambient and emissive stay.
    vec3 sun = sunColor.rgb * (diffuse > 0.0 ? sunVisibility(vWorldPos) : 0.0);
    // Emission shows the texture's colour, so a surface can glow with a picture (a mirror's image);
    // without a texture it glows in its plain colour.
    s.lit = s.albedo.rgb * (ambientColor * tzAmbient.rgb + sun * diffuse) + tzEmissive * texel.rgb;
    s.specular = sun * highlight;
    return s;
}

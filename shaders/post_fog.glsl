// Distance fog of the scene colour towards the horizon colour, from fogStart to fogEnd, measured
// from the camera to the point the depth buffer holds. The sky (depth 1) is left as it is.
vec3 applyFog(vec3 color, float depth, vec2 uv) {
    if (depth >= 1.0) return color;
    // v = 0 is the top row, which is clip-space y = +1.
    vec4 world = vec4(uv.x * 2.0 - 1.0, 1.0 - uv.y * 2.0, depth, 1.0) * inverseViewProjection;
    float dist = length(world.xyz / world.w - cameraPosition);
    float amount = clamp((dist - fogStart) / max(fogEnd - fogStart, 1e-4), 0.0, 1.0);
    return mix(color, horizonColor, amount);
}

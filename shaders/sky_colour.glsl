// The sky along a unit view direction, from the lighting buffer: the horizon colour rising into
// the sky colour, a broad glow around the sun and, scaled by `discStrength`, a sharp sun disc.
vec3 skyColour(vec3 direction, float discStrength) {
    float height = clamp(direction.y, 0.0, 1.0);
    vec3 colour = mix(horizonColor, skyColor, sqrt(height));
    float toSun = max(dot(direction, -lightDirection.xyz), 0.0);
    colour += sunColor.rgb * (0.25 * pow(toSun, 8.0) + discStrength * 4.0 * pow(toSun, 1024.0));
    return colour;
}

// The sky never depends on the camera's depth range: it lies on the far plane, at depth 1, the
// value depth is cleared to. A less-or-equal test then passes exactly where nothing nearer was
// drawn, so the sky can go after the scene, where early depth rejection skips what is hidden.
vec4 atFarPlane(vec4 clip) { return vec4(clip.xy, clip.w, clip.w); }

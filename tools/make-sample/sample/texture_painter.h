#pragma once
// The small pictures of the sample content, painted by formula and encoded as PNG. Noise comes
// from a hash of the pixel position, so every run paints the same bytes.
#include <array>
#include <cstdint>
#include <vector>

#include "core/vectors.h"

namespace sample {

using Png = std::vector<uint8_t>;

// Car textures.
Png paintTexture(const vec3f& colour);  // metallic paint with a faint flake
Png tyreTexture();                      // tread blocks across the middle, plain sidewalls
Png rimTexture(const vec3f& tint);      // brushed metal
Png interiorTexture();                  // leather grain
Png trimTexture();                      // textured black plastic
Png glassTexture();                     // tinted, mostly transparent
Png lampTexture();                      // plain white

// Car folder pictures.
Png bodyShadowTexture();                // soft contact shadow under the body
Png tyreShadowTexture();                // soft blob under one tyre
Png logoTexture();                      // the make's badge

// Studio textures.
Png floorTexture();
Png backdropTexture();
Png panelTexture();

// Deterministic noise in [0, 1) for integer coordinates and a seed.
float hashNoise(int x, int y, uint32_t seed);

}  // namespace sample

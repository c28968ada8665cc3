#pragma once
// A sphere (from 15 degrees below the horizon up to the zenith for the sky dome's segment count)
// built of quads with positions, normals and spherical texture coordinates.
#include <cstdint>
#include <string>

#include "core/vectors.h"

class Mesh;

// The direction (0, 0, -1) turned by `azimuth` about +Y and raised by `elevation` (degrees),
// each component floored to a multiple of 0.001.
vec3f sphericalToCartesian(float azimuth, float elevation);

// A new mesh on the heap, owned by the caller. It is always named "HemiSphere"; `name` is kept
// for the callers that pass one.
Mesh* createSphereMesh(float radius, int32_t segments, const std::wstring& name);

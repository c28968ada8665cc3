#pragma once
// The vertex records of static and skinned meshes (vertex layouts 0 and 1).
#include "core/vectors.h"

struct MeshVertex {
    vec3f position;
    vec3f normal;
    vec2f uv;
    vec3f tangent;
};
static_assert(sizeof(MeshVertex) == 44);

struct SkinnedMeshVertex : MeshVertex {
    vec4f boneWeights;
    vec4f boneIndices;   // palette indices stored as floats
};
static_assert(sizeof(SkinnedMeshVertex) == 76);

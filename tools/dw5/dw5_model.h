#pragma once
// A DW5 model file in memory, as plain values. It holds every field of every version; the writer
// leaves out what the version it is asked for does not have.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/mat44f.h"
#include "core/vectors.h"

namespace dw5 {

inline mat44f identityMatrix() {
    mat44f m;
    m.m[0] = m.m[5] = m.m[10] = m.m[15] = 1.0f;
    return m;
}

struct Texture {
    int32_t type = 1;            // 0: an empty record, of which only the type is written
    std::string name;            // as the materials refer to it
    std::vector<uint8_t> image;  // the embedded image file; may be empty (byteSize 0)
};

// A shader variable's value in every width; the file always carries all four.
struct MaterialProperty {
    std::string name;
    float valueFloat = 0;
    vec2f valueFloat2;
    vec3f valueFloat3;
    vec4f valueFloat4;
};

struct TextureMapping {
    std::string resourceName;  // the shader's texture resource
    int32_t slotIndex = 0;     // written, but readers ignore it
    std::string textureName;   // "NULL" asks for no texture
};

struct Material {
    std::string name;
    std::string shaderName;
    bool alphaBlend = false;
    bool alphaTested = false;
    int32_t depthMode = 0;  // version 5 and later
    std::vector<MaterialProperty> properties;
    std::vector<TextureMapping> mappings;
};

// Values other than these four can be cast in to write an unknown class.
enum class NodeClass : int32_t { Plain = 0, Transform = 1, Mesh = 2, SkinnedMesh = 3 };

struct MeshVertex {  // 44 bytes in the file
    vec3f position;
    vec3f normal;
    vec2f uv;
    vec3f tangent;
};

struct SkinnedMeshVertex {  // 76 bytes in the file
    MeshVertex base;
    vec4f boneWeights;
    vec4f boneIndices;  // palette indices stored as floats
};

struct Bone {
    std::string name;  // the node that moves the bone
    mat44f bindMatrix = identityMatrix();
};

// One node record and its subtree. Which fields are written depends on nodeClass: the matrix for
// Transform; the renderable part for Mesh (vertices) and SkinnedMesh (bones, skinnedVertices).
struct Node {
    NodeClass nodeClass = NodeClass::Plain;
    std::string name;
    bool active = true;
    mat44f matrix = identityMatrix();

    bool castShadows = true;
    bool isVisible = true;
    bool isTransparent = false;
    std::vector<Bone> bones;
    std::vector<MeshVertex> vertices;
    std::vector<SkinnedMeshVertex> skinnedVertices;
    std::vector<uint16_t> indices;
    int32_t materialIndex = 0;
    int32_t layer = 0;  // layer and LOD: version 3 and later
    float lodIn = 0;
    float lodOut = 0;
    vec3f sphereCenter;  // sphere and isRenderable: Mesh only, version 4 and later
    float sphereRadius = 0;
    bool isRenderable = true;

    std::vector<Node> children;
};

struct Model {
    std::array<uint8_t, 6> magic = {'D', 'W', '5', 'M', 'D', 'L'};  // readers do not check it
    uint32_t idWord = 0;  // version 6 and later
    std::vector<Texture> textures;
    std::vector<Material> materials;
    Node root;  // the file holds exactly one top-level record
};

}  // namespace dw5

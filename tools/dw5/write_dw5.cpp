/*
 * Serialises a dw5::Model through Dw5Writer in file order: the header, the texture count and
 * textures, the material count and materials, then the root node. Each node record is followed
 * depth-first by its descendants. The version number is passed down to each piece. It decides
 * which optional fields appear and, for version 1, how indices are stored and which node classes
 * exist.
 */
#include "tools/dw5/write_dw5.h"

namespace dw5 {
namespace {

// Narrows a container size to the file's int32 count field.
int32_t count(size_t n) { return static_cast<int32_t>(n); }

void writeVertex(Dw5Writer& out, const MeshVertex& v) {
    out.vec3(v.position);
    out.vec3(v.normal);
    out.vec2(v.uv);
    out.vec3(v.tangent);
}

void writeVertex(Dw5Writer& out, const SkinnedMeshVertex& v) {
    writeVertex(out, v.base);
    out.vec4(v.boneWeights);
    out.vec4(v.boneIndices);
}

// Known classes are defined in every version except SkinnedMesh in version 1; a value cast in from
// outside the enum falls out of the switch and reports false.
bool definedIn(NodeClass nodeClass, int version) {
    switch (nodeClass) {
        case NodeClass::Plain:
        case NodeClass::Transform:
        case NodeClass::Mesh: return true;
        case NodeClass::SkinnedMesh: return version != 1;
    }
    return false;
}

// Flags, [bones], vertices, indices, material index and the fields later versions added.
void writeRenderable(Dw5Writer& out, const Node& node, int version) {
    const bool skinned = node.nodeClass == NodeClass::SkinnedMesh;
    out.byte(node.castShadows);
    out.byte(node.isVisible);
    out.byte(node.isTransparent);
    if (skinned) {
        out.int32(count(node.bones.size()));
        for (const Bone& bone : node.bones) {
            out.string(bone.name);
            out.matrix(bone.bindMatrix);
        }
        out.int32(count(node.skinnedVertices.size()));
        for (const SkinnedMeshVertex& v : node.skinnedVertices) writeVertex(out, v);
    } else {
        out.int32(count(node.vertices.size()));
        for (const MeshVertex& v : node.vertices) writeVertex(out, v);
    }
    out.int32(count(node.indices.size()));
    for (uint16_t index : node.indices) {
        // Version 1 stores each index as an int32 and later versions as a uint16: three indices
        // take 12 bytes in version 1 and 6 otherwise.
        if (version == 1)
            out.int32(index);
        else
            out.uint16(index);
    }
    out.int32(node.materialIndex);
    // Version-1 records end at the material index.
    if (version == 1) return;
    if (version >= 3) {
        out.int32(node.layer);
        out.f32(node.lodIn);
        out.f32(node.lodOut);
    }
    // Skinned meshes never get the bounding sphere or isRenderable, in any version.
    if (version >= 4 && !skinned) {
        out.vec3(node.sphereCenter);
        out.f32(node.sphereRadius);
        out.byte(node.isRenderable);
    }
}

}  // namespace

void writeHeader(Dw5Writer& out, const Model& model, int version) {
    out.raw(model.magic);
    out.int32(version);
    // The unsigned id word is written as its int32 bit pattern.
    if (version >= 6) out.int32(static_cast<int32_t>(model.idWord));
}

void writeTexture(Dw5Writer& out, const Texture& texture) {
    out.int32(texture.type);
    // A type-0 texture is only its type word: no name, size or image.
    if (texture.type == 0) return;
    out.string(texture.name);
    out.int32(count(texture.image.size()));
    out.raw(texture.image);
}

void writeMaterial(Dw5Writer& out, const Material& material, int version) {
    out.string(material.name);
    out.string(material.shaderName);
    out.byte(material.alphaBlend);
    out.byte(material.alphaTested);
    if (version >= 5) out.int32(material.depthMode);
    out.int32(count(material.properties.size()));
    for (const MaterialProperty& p : material.properties) {
        out.string(p.name);
        out.f32(p.valueFloat);
        out.vec2(p.valueFloat2);
        out.vec3(p.valueFloat3);
        out.vec4(p.valueFloat4);
    }
    out.int32(count(material.mappings.size()));
    for (const TextureMapping& m : material.mappings) {
        out.string(m.resourceName);
        out.int32(m.slotIndex);
        out.string(m.textureName);
    }
}

void writeNode(Dw5Writer& out, const Node& node, int version) {
    out.int32(static_cast<int32_t>(node.nodeClass));
    out.string(node.name);
    out.int32(count(node.children.size()));
    out.byte(node.active);
    // An undefined class stops here, so neither class-specific fields nor child records follow.
    if (!definedIn(node.nodeClass, version)) return;
    if (node.nodeClass == NodeClass::Transform) out.matrix(node.matrix);
    if (node.nodeClass == NodeClass::Mesh || node.nodeClass == NodeClass::SkinnedMesh)
        writeRenderable(out, node, version);
    // Children come after the parent's complete record, after any matrix or renderable data, which
    // makes the order depth-first.
    for (const Node& child : node.children) writeNode(out, child, version);
}

std::vector<uint8_t> writeDW5(const Model& model, int version) {
    Dw5Writer out;
    writeHeader(out, model, version);
    out.int32(count(model.textures.size()));
    for (const Texture& texture : model.textures) writeTexture(out, texture);
    out.int32(count(model.materials.size()));
    for (const Material& material : model.materials) writeMaterial(out, material, version);
    writeNode(out, model.root, version);
    return out.take();
}

bool writeDW5File(const std::filesystem::path& path, const Model& model, int version) {
    return writeBytesToFile(path, writeDW5(model, version));
}

}  // namespace dw5

/*
 * Fills a dw5 model. ModelBuilder appends textures and materials to the model it holds and keeps a
 * map from material name to index. The free functions turn MeshBuilder results into nodes and walk
 * node trees. Mesh nodes take a material index from addMaterial or material() and ask the builder
 * whether that material blends alpha.
 */
#include "tools/make-sample/sample/model_builder.h"

#include <stdexcept>
#include <utility>

namespace sample {
namespace {

// The same value fills every width of the property, so reading any of its fields gives the value.
dw5::MaterialProperty scalar(const std::string& name, float value) {
    dw5::MaterialProperty p;
    p.name = name;
    p.valueFloat = value;
    p.valueFloat2 = {value, value};
    p.valueFloat3 = {value, value, value};
    p.valueFloat4 = {value, value, value, value};
    return p;
}

// The one-wide field takes red, the two-wide field takes red and green, and the four-wide field
// gets alpha 1.
dw5::MaterialProperty colour(const std::string& name, const vec3f& value) {
    dw5::MaterialProperty p;
    p.name = name;
    p.valueFloat = value.x;
    p.valueFloat2 = {value.x, value.y};
    p.valueFloat3 = value;
    p.valueFloat4 = {value.x, value.y, value.z, 1};
    return p;
}

}  // namespace

void ModelBuilder::addTexture(const std::string& fileName, std::vector<uint8_t> image) {
    dw5::Texture texture;
    texture.name = fileName;
    texture.image = std::move(image);
    model_.textures.push_back(std::move(texture));
}

int ModelBuilder::addMaterial(const MaterialSpec& look) {
    dw5::Material m;
    m.name = look.name;
    m.shaderName = look.shader;
    m.alphaBlend = look.alphaBlend;
    m.properties = {scalar("tzDiffuse", look.diffuse), scalar("tzAmbient", look.ambient),
                    colour("tzEmissive", look.emissive), scalar("tzSpecular", look.specular),
                    scalar("tzSpecularEXP", look.specularExp)};
    // The diffuse mapping is added only when the spec names a texture file.
    if (!look.texture.empty()) m.mappings.push_back({"txDiffuse", 0, look.texture});
    model_.materials.push_back(std::move(m));
    const int index = int(model_.materials.size() - 1);
    // A repeated name keeps both materials in the list, but lookups by that name then find only
    // the later one.
    materialIndex_[look.name] = index;
    return index;
}

int ModelBuilder::material(const std::string& name) const {
    const auto found = materialIndex_.find(name);
    if (found == materialIndex_.end()) throw std::invalid_argument("unknown material " + name);
    return found->second;
}

// at() throws for an index outside the material list.
bool ModelBuilder::isTransparent(int material) const { return model_.materials.at(size_t(material)).alphaBlend; }

dw5::Node plainNode(const std::string& name) {
    dw5::Node node;
    node.nodeClass = dw5::NodeClass::Plain;
    node.name = name;
    return node;
}

dw5::Node transformNode(const std::string& name, const mat44f& matrix) {
    dw5::Node node;
    node.nodeClass = dw5::NodeClass::Transform;
    node.name = name;
    node.matrix = matrix;
    return node;
}

// The mesh is taken by value, so computeTangents changes only this copy. indices16 throws when the
// mesh has more than 65536 vertices.
dw5::Node meshNode(const std::string& name, MeshBuilder mesh, const ModelBuilder& model, int material) {
    mesh.computeTangents();
    dw5::Node node;
    node.nodeClass = dw5::NodeClass::Mesh;
    node.name = name;
    node.vertices = mesh.vertices();
    node.indices = mesh.indices16();
    node.materialIndex = material;
    node.isTransparent = model.isTransparent(material);
    // Transparent meshes are kept out of the shadow pass.
    node.castShadows = !node.isTransparent;
    mesh.boundingSphere(node.sphereCenter, node.sphereRadius);
    return node;
}

dw5::Node skinnedMeshNode(const std::string& name, MeshBuilder mesh, const ModelBuilder& model, int material,
                          std::vector<dw5::Bone> bones, const std::vector<BoneWeights>& weights) {
    mesh.computeTangents();
    // Vertex i is paired with weights[i], so the counts must match exactly.
    if (weights.size() != mesh.vertexCount()) throw std::invalid_argument("one bone weighting per vertex");
    dw5::Node node;
    node.nodeClass = dw5::NodeClass::SkinnedMesh;
    node.name = name;
    node.bones = std::move(bones);
    for (size_t i = 0; i < mesh.vertexCount(); ++i)
        node.skinnedVertices.push_back({mesh.vertices()[i], weights[i].weights, weights[i].indices});
    node.indices = mesh.indices16();
    node.materialIndex = material;
    node.isTransparent = model.isTransparent(material);
    return node;
}

// Counts this node and every descendant, depth first.
size_t countTriangles(const dw5::Node& node) {
    size_t n = node.indices.size() / 3;
    for (const dw5::Node& child : node.children) n += countTriangles(child);
    return n;
}

// Names are listed in pre-order: each parent comes before its children.
void collectNames(const dw5::Node& node, std::vector<std::string>& names) {
    names.push_back(node.name);
    for (const dw5::Node& child : node.children) collectNames(child, names);
}

// Returns the first match in a depth-first search, or nullptr. The pointer points into the tree
// and stays valid only while that tree's child lists are left unchanged.
const dw5::Node* findNode(const dw5::Node& node, const std::string& name) {
    if (node.name == name) return &node;
    for (const dw5::Node& child : node.children)
        if (const dw5::Node* found = findNode(child, name)) return found;
    return nullptr;
}

}  // namespace sample

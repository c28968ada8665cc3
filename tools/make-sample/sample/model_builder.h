#pragma once
// Puts a model file together: embedded textures, materials named by their shader's variables,
// and node records made from meshes.
#include <map>
#include <string>
#include <vector>

#include "core/mat44f.h"
#include "core/vectors.h"
#include "tools/dw5/dw5_model.h"
#include "tools/make-sample/sample/mesh_builder.h"

namespace sample {

// The variables every sample shader declares, and the one texture it samples.
struct MaterialSpec {
    std::string name;
    std::string shader;
    std::string texture;  // file name of an embedded texture for "txDiffuse"; empty: none
    float diffuse = 0.8f;
    float ambient = 0.5f;
    float specular = 0.3f;
    float specularExp = 20;
    vec3f emissive;
    bool alphaBlend = false;
};

class ModelBuilder {
public:
    void addTexture(const std::string& fileName, std::vector<uint8_t> image);
    int addMaterial(const MaterialSpec& look);
    // Index of a material added before; throws for an unknown name (a typo in a part).
    int material(const std::string& name) const;
    bool isTransparent(int material) const;

    dw5::Model& model() { return model_; }

private:
    dw5::Model model_;
    std::map<std::string, int> materialIndex_;
};

dw5::Node plainNode(const std::string& name);
dw5::Node transformNode(const std::string& name, const mat44f& matrix);
// A mesh record with tangents and its bounding sphere; transparent materials mark it transparent
// and keep it out of the shadow pass.
dw5::Node meshNode(const std::string& name, MeshBuilder mesh, const ModelBuilder& model, int material);
// A skinned mesh record: vertices in model space, each with up to four (bone, weight) pairs taken
// from the bone list in palette order.
struct BoneWeights {
    vec4f weights;
    vec4f indices;
};
dw5::Node skinnedMeshNode(const std::string& name, MeshBuilder mesh, const ModelBuilder& model, int material,
                          std::vector<dw5::Bone> bones, const std::vector<BoneWeights>& weights);
// The number of triangles of a node tree.
size_t countTriangles(const dw5::Node& node);
// Every node name of a tree, depth-first.
void collectNames(const dw5::Node& node, std::vector<std::string>& names);
// The first node of this name in the tree, or null.
const dw5::Node* findNode(const dw5::Node& node, const std::string& name);

}  // namespace sample

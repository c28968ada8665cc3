#pragma once
// Reads a DW5 model file into a tree of nodes, meshes and skinned meshes with shared materials
// and the textures the file embeds. Reading creates textures but builds no mesh buffers: the
// caller compiles the tree. One reader per file: construct, load, destroy.
//
// Every count and length is checked against the bytes left before anything is sized from it; a
// record that does not fit ends the read with an "ERROR:" line and keeps the tree read so far.
#include <cstdint>
#include <string>
#include <vector>

#include "core/mat44f.h"
#include "render/scene/byte_stream.h"
#include "render/scene/material_list.h"
#include "render/scene/model_importer.h"

class GraphicsManager;
class Material;
class Mesh;
class Renderable;
class SkinnedMesh;

class DW5IO : public IModelImporter {
public:
    // Node records may nest this deep; deeper files are cut there.
    static constexpr int kMaxDepth = 256;

    explicit DW5IO(GraphicsManager* graphics);
    ~DW5IO() override = default;

    void addTextureOverrideFolder(const std::wstring& folder) override;
    Node* load(const std::wstring& path) override;

    struct PendingBone {
        SkinnedMesh* mesh = nullptr;
        std::wstring boneName;
        mat44f bindMatrix;
    };

    MaterialList materialList;
    std::vector<std::wstring> overrideFolders;
    GraphicsManager* graphics = nullptr;
    int32_t version = 1;
    int32_t maxVersion = 6;
    Node* root = nullptr;
    std::wstring modelPath;
    std::vector<PendingBone> pendingBones;
    // Why the last load stopped before the end of its file ("vertex count 900 does not fit the
    // file"); empty when it read the whole file.
    std::string firstError;

private:
    void readTextures();
    void readMaterials();
    void readMaterial();
    void readProperty(Material& material);
    void readMapping(Material& material);
    // One record and its children under parent; false once the read has failed.
    bool readNode(Node* parent, int depth);
    Node* readNodeBody(int32_t nodeClass, const std::wstring& name);
    bool readMesh(Mesh& mesh);
    bool readSkinnedMesh(SkinnedMesh& mesh);
    template <typename Vertex>
    bool readVertices(std::vector<Vertex>& vertices);
    bool readIndices(std::vector<uint16_t>& indices);
    bool readMaterialIndex(std::shared_ptr<Material>& material);
    // The shadow, visibility and transparency bytes every drawable record starts with.
    bool readRenderableFlags(Renderable& renderable);
    // What both mesh kinds share after their head: vertices, indices, material and (from version 3)
    // the layer and the level-of-detail range.
    template <typename MeshKind>
    bool readGeometry(MeshKind& mesh);
    bool readMatrix(mat44f& m);
    void resolvePendingBones();
    // Drops the temporary root; the inactive, nameless node of an unreadable file.
    Node* emptyModel();

    std::wstring textureKey(const std::wstring& name) const;
    std::wstring findOverride(const std::wstring& name) const;
    // Override of the name's file part, else of the file part after its last ':'.
    std::wstring findOverrideOfFileName(const std::wstring& name) const;

    // Checked reads: a short read reports what was being read and stops the load.
    bool read(int32_t& value, const char* what);
    bool read(float& value, const char* what);
    bool read(uint8_t& value, const char* what);
    bool read(std::wstring& text, const char* what);
    bool readCount(int32_t& count, size_t minRecordSize, const char* what);
    bool fail(const char* what);
    // Ends the read: the first reason is printed ("ERROR: DW5IO file: reason, reading stops") and kept.
    bool stop(const std::string& reason);

    ByteStream in;
    bool failed = false;
};

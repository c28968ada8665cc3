/*
 * Loads a DW5 model by walking the file once in a fixed order: header, texture table, material
 * table, then a recursive node tree under a temporary root. Every read goes through the checked
 * helpers, which on the first short read record a reason through stop and set failed. Each later
 * stage and loop checks failed and returns, so the tree read so far is kept. Skinned-mesh bones
 * that name nodes not yet read are queued and resolved once the tree is complete. Textures reach
 * material mappings, and materials reach meshes, through materialList, so the tables must be read
 * before the nodes.
 */
#include "render/scene/dw5_io.h"

#include <memory>

#include "core/path.h"
#include "platform/os/message_box.h"
#include "platform/os/print.h"
#include "platform/os/utf8.h"
#include "render/graphics_manager.h"
#include "render/resource_store.h"
#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "render/scene/skinned_mesh.h"

namespace {

// Classes 0 to 2 are known in version 1 files; version 2 and later also know the skinned mesh.
enum NodeClass : int32_t { kPlain = 0, kTransform = 1, kMesh = 2, kSkinnedMesh = 3 };

// Smallest sizes of the records a count announces, so a count the file cannot hold is caught
// before it sizes anything.
constexpr size_t kTextureRecordMin = 4;       // type
constexpr size_t kMaterialRecordMin = 18;     // two empty strings, two flags, two counts
constexpr size_t kPropertyRecordMin = 4 + 40; // empty name, ten floats
constexpr size_t kMappingRecordMin = 12;      // two empty strings, a slot index
// That is 4 for the class, 4 for the length of an empty name, 4 for the child count and 1 active
// byte: 13.
constexpr size_t kNodeRecordMin = 13;         // class, empty name, child count, active
constexpr size_t kBoneRecordMin = 4 + 64;     // empty name, a matrix
constexpr size_t kMatrixBytes = 64;

// Text after the last ':', or the whole name when it has none: "a:b:tex.dds" gives "tex.dds".
std::wstring afterLastColon(const std::wstring& name) {
    const size_t colon = name.rfind(L':');
    return colon == std::wstring::npos ? name : name.substr(colon + 1);
}

}  // namespace

DW5IO::DW5IO(GraphicsManager* graphics_) : graphics(graphics_) {}

void DW5IO::addTextureOverrideFolder(const std::wstring& folder) { overrideFolders.push_back(folder); }

// Only the first reason is kept and printed; later calls just keep failed set. Returning false
// lets callers write return stop(...).
bool DW5IO::stop(const std::string& reason) {
    if (!failed) {
        firstError = reason;
        os::print("ERROR: DW5IO %S: %s, reading stops\n", modelPath.c_str(), reason.c_str());
    }
    failed = true;
    return false;
}

bool DW5IO::fail(const char* what) { return stop(std::string(what) + " does not fit the file"); }

// The || reaches fail only when the stream read came up short; fail then stops the load and yields
// false.
bool DW5IO::read(int32_t& value, const char* what) { return in.readInt32(value) || fail(what); }
bool DW5IO::read(float& value, const char* what) { return in.readFloat(value) || fail(what); }
bool DW5IO::read(uint8_t& value, const char* what) { return in.readByte(value) || fail(what); }
bool DW5IO::read(std::wstring& text, const char* what) { return in.readString(text) || fail(what); }

// A count the file cannot hold stops the load before anything is sized from it: 900 records of 44
// bytes need 39,600 bytes left. A negative count never fits.
bool DW5IO::readCount(int32_t& count, size_t minRecordSize, const char* what) {
    if (!read(count, what)) return false;
    if (!in.fits(count, minRecordSize)) return stop(std::string(what) + " " + std::to_string(count) + " does not fit the file");
    return true;
}

// The 64 raw bytes are copied straight into the matrix's floats.
bool DW5IO::readMatrix(mat44f& m) { return in.readBytes(m.m, kMatrixBytes) || fail("matrix"); }

// What a file without a readable node record gives: an inactive node with an empty name.
Node* DW5IO::emptyModel() {
    delete root;
    root = nullptr;
    Node* empty = new Node(L"");
    empty->active = false;
    return empty;
}

// Resets what a load accumulates, so the stages start from empty tables, version 1 and no failure.
Node* DW5IO::load(const std::wstring& path) {
    materialList = MaterialList();
    pendingBones.clear();
    failed = false;
    firstError.clear();
    version = 1;
    modelPath = path;
    os::print("LOADING MODEL %S\n", path.c_str());
    // The temporary root gives readNode a parent for the file's top record and gives findChild a
    // tree to search for bones.
    root = new Node(L"DW5: " + Path::getFileName(path));

    if (!in.open(path)) {
        os::print("VERSION=%d\n", version);
        os::print("ERROR: DW5IO cannot open %S\n", path.c_str());
        firstError = "the file cannot be opened";
        return emptyModel();
    }

    // The six leading bytes are read unchecked. When they or the version cannot be read, version
    // stays 1 and the next checked read stops the load.
    uint8_t magic[6];
    if (in.readBytes(magic, sizeof magic)) in.readInt32(version);
    os::print("VERSION=%d\n", version);
    // A newer version is only reported; reading goes on with the layouts known here.
    if (version > maxVersion)
        os::print("ERROR: DW5IO trying to load version v%d on DW5 v%d system\n", version, maxVersion);
    // From version 6 a header word follows; it is read and discarded.
    if (version >= 6) {
        int32_t idWord;
        read(idWord, "id word");
    }
    if (!failed) readTextures();
    if (!failed) readMaterials();
    if (!failed) readNode(root, 0);
    // Runs even after a failure, so bones that name nodes read before the stop still bind.
    resolvePendingBones();
    in = ByteStream();

    // A file cut before its node record reads like one that cannot be opened.
    if (failed && root->children.empty()) return emptyModel();
    // The file's top record is the first child of the temporary root; it is detached and returned,
    // and the temporary root is deleted. When the top record had an unknown class and nothing was
    // hung, the temporary root itself is returned.
    Node* result = root;
    if (!root->children.empty()) {
        result = root->children.front();
        root->removeChild(result);
        delete root;
    }
    // Cleared so the reader no longer refers to a tree the caller now owns.
    root = nullptr;
    return result;
}

// Keys embedded textures by the model's folder plus name, so models of one folder find each
// other's textures in the store.
std::wstring DW5IO::textureKey(const std::wstring& name) const { return Path::getDirectory(modelPath) + L"::" + name; }

// The first folder, in the order folders were added, that holds the name wins; the result is empty
// when none does.
std::wstring DW5IO::findOverride(const std::wstring& name) const {
    for (const std::wstring& folder : overrideFolders) {
        const std::wstring candidate = folder + L"/" + name;
        if (Path::fileExists(candidate)) {
            os::print("SKINNED TEXTURE %S FOUND, OVERRIDING\n", candidate.c_str());
            return candidate;
        }
    }
    return L"";
}

std::wstring DW5IO::findOverrideOfFileName(const std::wstring& name) const {
    std::wstring found = findOverride(Path::getFileName(name));
    if (found.empty()) found = findOverride(Path::getFileName(afterLastColon(name)));
    return found;
}

// Each record is a type; a nonzero type adds a name, a byte count and that many bytes of image
// data. Textures are pushed in file order into materialList.textures, where readMapping looks them
// up by key.
void DW5IO::readTextures() {
    int32_t count = 0;
    if (!readCount(count, kTextureRecordMin, "texture count")) return;
    os::print("Loading %d textures\n", count);
    for (int32_t i = 0; i < count; ++i) {
        int32_t type = 0;
        if (!read(type, "texture type")) return;
        // A type 0 record ends after its type and adds no texture.
        if (type == 0) continue;
        std::wstring name;
        int32_t byteSize = 0;
        if (!read(name, "texture name")) return;
        // The byte count is checked at one byte per unit, so the skip and copy below always have
        // byteSize bytes left.
        if (!readCount(byteSize, 1, "texture byte size")) return;
        const std::wstring override = findOverrideOfFileName(name);
        if (byteSize == 0) continue;
        const std::wstring key = textureKey(name);
        ResourceStore* store = graphics->textures;
        if (!override.empty()) {
            // The override is loaded from disk but renamed to this model's key, so mappings that
            // name the embedded texture find it; the embedded bytes are skipped.
            TextureRef texture = store->getTexture(override, false);
            texture.name = key;
            materialList.textures.push_back(texture);
            in.skip(static_cast<size_t>(byteSize));
        } else if (store->hasTexture(key)) {
            // Models of one folder share their textures; this file's copy is skipped.
            materialList.textures.push_back(store->getTextureFromMemory(key, nullptr, 0));
            in.skip(static_cast<size_t>(byteSize));
        } else {
            // Only a texture new to the store costs a copy of its bytes, which the store builds
            // the texture from under the key.
            std::vector<uint8_t> bytes(static_cast<size_t>(byteSize));
            in.readBytes(bytes.data(), bytes.size());
            materialList.textures.push_back(
                store->getTextureFromMemory(key, bytes.data(), byteSize, L"texture " + name + L" of model " + modelPath));
        }
    }
}

void DW5IO::readMaterials() {
    int32_t count = 0;
    if (!readCount(count, kMaterialRecordMin, "material count")) return;
    // A failed material ends the loop; the materials read so far stay in the list.
    for (int32_t i = 0; i < count && !failed; ++i) readMaterial();
}

void DW5IO::readMaterial() {
    std::wstring name, shaderName;
    if (!read(name, "material name") || !read(shaderName, "shader name")) return;
    auto material = std::make_shared<Material>(L"", graphics);
    material->name = name;
    // The shader is set before properties and mappings because those look up the variables and
    // texture slots it creates; the model path names the requester.
    material->setShader(shaderName, modelPath);
    // Appended before its records are read, so a material cut short still holds its index.
    materialList.materials.push_back(material);

    uint8_t alphaBlend = 0, alphaTested = 0;
    if (!read(alphaBlend, "alpha blend flag") || !read(alphaTested, "alpha test flag")) return;
    // When both flags are set, the alpha test wins and gives blend mode 2.
    if (alphaBlend) material->blendMode = 1;
    if (alphaTested) material->blendMode = 2;
    if (version >= 5) {
        int32_t depthMode = 0;
        if (!read(depthMode, "depth mode")) return;
        // A mode outside 0 to 2 falls back to 0: a stored 5 gives 0.
        material->depthMode = depthMode >= 0 && depthMode <= 2 ? depthMode : 0;
    }

    int32_t propertyCount = 0;
    if (!readCount(propertyCount, kPropertyRecordMin, "property count")) return;
    for (int32_t i = 0; i < propertyCount && !failed; ++i) readProperty(*material);
    if (failed) return;

    int32_t mappingCount = 0;
    if (!readCount(mappingCount, kMappingRecordMin, "mapping count")) return;
    for (int32_t i = 0; i < mappingCount && !failed; ++i) readMapping(*material);
}

// Each property is a name and ten floats that fill every width at once. Float 0 is the scalar, 1
// to 2 the pair, 3 to 5 the triple and 6 to 9 the quadruple; apply then writes only the width that
// matches the variable's type.
void DW5IO::readProperty(Material& material) {
    std::wstring name;
    float values[10];
    if (!read(name, "property name")) return;
    if (!in.readBytes(values, sizeof values)) {
        fail("property values");
        return;
    }
    MaterialVar* var = material.getVar(name);
    // A name the shader lacks is skipped, but its floats are already consumed, so the stream stays
    // aligned.
    if (!var) return;
    var->valueFloat = values[0];
    var->valueFloat2 = {values[1], values[2]};
    var->valueFloat3 = {values[3], values[4], values[5]};
    var->valueFloat4 = {values[6], values[7], values[8], values[9]};
    var->apply();
    // This exponent is held at no less than 1: a stored 0.5 is raised to 1 and written again.
    if (name == L"tzSpecularEXP" && var->valueFloat < 1) {
        var->valueFloat = 1;
        var->apply();
    }
}

// A mapping names a texture resource of the material's shader and the texture to bind there. An
// override folder wins over the embedded texture; otherwise this model's key is looked up in
// materialList, then in the store.
void DW5IO::readMapping(Material& material) {
    std::wstring resourceName, textureName;
    int32_t slotIndex = 0;
    if (!read(resourceName, "mapping resource name") || !read(slotIndex, "mapping slot") ||
        !read(textureName, "mapping texture name"))
        return;
    const int32_t index = material.getTextureSlotIndex(resourceName);
    // A resource the shader lacks is skipped after its record has been consumed.
    if (index < 0) return;
    TextureSlot& slot = material.textureSlots[static_cast<size_t>(index)];
    // The name NULL leaves the slot with whatever texture it already holds.
    if (textureName != L"NULL") {
        std::wstring override = findOverride(textureName);
        // The full name is tried first, then only the file part after its last ':'.
        if (override.empty()) override = findOverride(Path::getFileName(afterLastColon(textureName)));
        if (!override.empty()) {
            os::print("Assign texture override for textureless dw5. RES: %S  FILENAME:%S\n", slot.resourceName.c_str(),
                      override.c_str());
            slot.texture = graphics->textures->getTexture(override);
        } else {
            const std::wstring key = textureKey(textureName);
            slot.texture = materialList.findTexture(key);
            if (!slot.texture.texture) slot.texture = graphics->textures->getTexture(key);
        }
    }
    // A slot left without a texture is reported on the console and in a message box, but the load
    // continues.
    if (!slot.texture.texture) {
        os::print("ERROR [%S] couldn't set texture %S for mat: %S res:%S\n", modelPath.c_str(), textureName.c_str(),
                  material.name.c_str(), slot.resourceName.c_str());
        os::messageBox(L"OK", L"ERROR [" + modelPath + L"]  couldn't set texture : " + textureName +
                                  L"  for material : " + material.name + L" for slot :  " + slot.resourceName);
    }
}

// Reads the record head (class, name, child count, active flag), then the class's body, then the
// children depth-first under the new node. The top record has depth 0, so a chain of nested
// records stops at its 257th.
bool DW5IO::readNode(Node* parent, int depth) {
    if (depth >= kMaxDepth) {
        return stop("nodes nest deeper than " + std::to_string(kMaxDepth));
    }
    int32_t nodeClass = 0, childCount = 0;
    std::wstring name;
    uint8_t active = 0;
    if (!read(nodeClass, "node class") || !read(name, "node name") ||
        !read(childCount, "child count") || !read(active, "node active flag"))
        return false;

    const bool known = version == 1 ? nodeClass >= kPlain && nodeClass <= kMesh
                                    : nodeClass >= kPlain && nodeClass <= kSkinnedMesh;
    if (!known) {
        // No layout is defined for the rest of such a record, nor for its children.
        if (version != 1) os::print("ERROR newNode IS NULL\n");
        return true;
    }
    Node* node = readNodeBody(nodeClass, name);
    // The active byte is read before the body but applied after it, once the node exists.
    node->active = active != 0;
    // Hung in even when cut short, so the tree read so far is kept and owned.
    parent->addChild(node);
    if (failed) return false;
    if (nodeClass == kMesh && childCount > 0) {
        // A mesh cannot hold children, so the records after it have no place in the tree.
        return stop("mesh " + os::toUtf8(name) + " has " + std::to_string(childCount) + " children, a mesh has none");
    }
    // Each child needs at least 13 bytes, so with 100 bytes left at most 7 children pass this
    // check.
    if (!in.fits(childCount, kNodeRecordMin))
        return stop("child count " + std::to_string(childCount) + " does not fit the file");
    for (int32_t i = 0; i < childCount; ++i)
        if (!readNode(node, depth + 1)) return false;
    return true;
}

// Returns a new node even when its body read came up short, so readNode can hang it in the tree
// and keep ownership. A plain class has no body and becomes a bare node.
Node* DW5IO::readNodeBody(int32_t nodeClass, const std::wstring& name) {
    switch (nodeClass) {
        case kTransform: {
            auto* node = new Node(name);
            // Version 1 files also print the transform: each line takes the c-th float of each of
            // the four 4-float groups.
            if (readMatrix(node->matrix) && version == 1) {
                const float* m = node->matrix.m;
                for (int c = 0; c < 4; ++c) os::print("|%f %f %f %f|\n", m[c], m[4 + c], m[8 + c], m[12 + c]);
            }
            return node;
        }
        case kMesh: {
            auto* mesh = new Mesh(name);
            readMesh(*mesh);
            return mesh;
        }
        case kSkinnedMesh: {
            auto* mesh = new SkinnedMesh(name);
            readSkinnedMesh(*mesh);
            return mesh;
        }
        default: return new Node(name);
    }
}

// Vertices are copied as raw bytes straight into the vertex structs, so each struct must match the
// record size: 76 bytes for skinned vertices, 44 otherwise. The static_assert enforces this at
// compile time.
template <typename Vertex>
bool DW5IO::readVertices(std::vector<Vertex>& vertices) {
    constexpr size_t kSize = sizeof(Vertex) == sizeof(SkinnedMeshVertex) ? 76 : 44;
    static_assert(sizeof(Vertex) == kSize);
    int32_t count = 0;
    if (!readCount(count, kSize, "vertex count")) return false;
    vertices.resize(static_cast<size_t>(count));
    // The count was checked at kSize bytes each, so this read has all its bytes.
    return in.readBytes(vertices.data(), vertices.size() * kSize);
}

// Version 1 stores 32-bit indices, truncated here to 16 bits (70000 becomes 4464); later versions
// store two little-endian bytes, so 0x34 0x12 gives 0x1234. The count was checked at the stored
// index size, so the unchecked reads below always have their bytes.
bool DW5IO::readIndices(std::vector<uint16_t>& indices) {
    const size_t indexSize = version == 1 ? 4 : 2;
    int32_t count = 0;
    if (!readCount(count, indexSize, "index count")) return false;
    indices.resize(static_cast<size_t>(count));
    for (uint16_t& index : indices) {
        if (version == 1) {
            int32_t wide = 0;
            in.readInt32(wide);
            index = static_cast<uint16_t>(wide);
        } else {
            uint8_t b[2];
            in.readBytes(b, 2);
            index = static_cast<uint16_t>(b[0] | b[1] << 8);
        }
    }
    return true;
}

// An index outside the material table leaves the mesh's material as it was and does not fail the
// load; versions after 1 print it.
bool DW5IO::readMaterialIndex(std::shared_ptr<Material>& material) {
    int32_t index = 0;
    if (!read(index, "material index")) return false;
    if (index >= 0 && static_cast<size_t>(index) < materialList.materials.size())
        material = materialList.materials[static_cast<size_t>(index)];
    else if (version != 1)
        os::print("ERROR: matid=%d\n", index);
    return true;
}

bool DW5IO::readRenderableFlags(Renderable& renderable) {
    uint8_t flags[3];
    if (!in.readBytes(flags, 3)) return fail("renderable flags");
    renderable.castShadows = flags[0] != 0;
    renderable.isVisible = flags[1] != 0;
    renderable.isTransparent = flags[2] != 0;
    return true;
}

template <typename MeshKind>
bool DW5IO::readGeometry(MeshKind& mesh) {
    // Both mesh kinds store vertices, indices and the material index in this order.
    if (!readVertices(mesh.vertices) || !readIndices(mesh.indices) || !readMaterialIndex(mesh.material)) return false;
    // The layer and both LOD values are read with the overloads their member types select.
    if (version >= 3 && (!read(mesh.layer, "layer") || !read(mesh.lodIn, "LOD") || !read(mesh.lodOut, "LOD")))
        return false;
    return true;
}

bool DW5IO::readMesh(Mesh& mesh) {
    if (!readRenderableFlags(mesh) || !readGeometry(mesh)) return false;
    // From version 4 a mesh carries a bounding sphere, centre then radius, followed by a
    // renderable byte.
    if (version >= 4) {
        float sphere[4];
        uint8_t renderable = 0;
        if (!in.readBytes(sphere, sizeof sphere)) return fail("bounding sphere");
        if (!read(renderable, "renderable flag")) return false;
        mesh.sphereCenter = {sphere[0], sphere[1], sphere[2]};
        mesh.sphereRadius = sphere[3];
        mesh.isRenderable = renderable != 0;
    }
    return true;
}

// The bone table sits between the renderable flags and the geometry. Each bone is a name and its
// bind matrix; a name that findChild already finds under the temporary root binds now, and any
// other is queued.
bool DW5IO::readSkinnedMesh(SkinnedMesh& mesh) {
    if (!readRenderableFlags(mesh)) return false;

    int32_t boneCount = 0;
    if (!readCount(boneCount, kBoneRecordMin, "bone count")) return false;
    for (int32_t i = 0; i < boneCount; ++i) {
        std::wstring boneName;
        mat44f bind;
        if (!read(boneName, "bone name") || !readMatrix(bind)) return false;
        if (Node* bone = root->findChild(boneName, true))
            mesh.addBone(bone, bind);
        else
            pendingBones.push_back({&mesh, boneName, bind});
    }
    return readGeometry(mesh);
}

// Retries each queued name against the full tree; names still missing are printed and dropped. The
// queue is emptied so nothing refers into the tree after load returns.
void DW5IO::resolvePendingBones() {
    for (const PendingBone& pending : pendingBones) {
        if (Node* bone = root->findChild(pending.boneName, true))
            pending.mesh->addBone(bone, pending.bindMatrix);
        else
            os::print("ERROR LATE SOLVING BONE: %S\n", pending.boneName.c_str());
    }
    pendingBones.clear();
}

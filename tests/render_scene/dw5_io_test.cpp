/*
 * Tests how DW5IO reads model files made by the dw5 writer tool or assembled byte by byte,
 * checking the node tree, materials, textures and the log text captured during each load. The
 * Dw5Read fixture builds a fresh DW5IO for every load, hands it the override folders the test has
 * pushed so far, and returns the node with its captured log. showcase builds one model that
 * touches every version-dependent field. Other tests cut, patch or nest the bytes and expect an
 * "ERROR: DW5IO" report with whatever was read kept. Tests that check buffers or bounding spheres
 * call graphics->compile on the loaded tree.
 */
#include "render/scene/dw5_io.h"

#include <gtest/gtest.h>

#include "render/resource_store.h"
#include "render/shader.h"
#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "render/scene/skinned_mesh.h"
#include "tests/render_scene/scene_fixture.h"
#include "tools/dw5/write_dw5.h"
#include "tools/image/image_fixtures.h"

namespace {

using scenetest::captured;
using scenetest::meshRecord;
using scenetest::perPixelMaterial;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A 2 x 2 solid red BMP, used both as the embedded image and as the override file.
std::vector<uint8_t> redImage() { return imagetools::bmpBytes(2, 2, imagetools::solid(2, 2, {255, 0, 0, 255})); }

// Fills both the float and the float3 value, so one helper serves scalar and vector properties;
// the float3 is zero unless given.
dw5::MaterialProperty property(const std::string& name, float f, vec3f f3 = {}) {
    dw5::MaterialProperty p;
    p.name = name;
    p.valueFloat = f;
    p.valueFloat3 = f3;
    return p;
}

// car (transform) ─ shell (mesh, given sphere) ─ hidden (mesh, not renderable)
//                └ skin (skinned, bones "late" and "nowhere", v2+) ─ late
dw5::Model showcase() {
    dw5::Model model;
    model.idWord = 0xDEADBEEF;
    // An empty entry with id 0 and no bytes beside the real one; the log still reports "Loading 2
    // textures".
    model.textures.push_back({0, "", {}});
    model.textures.push_back({1, "body.bmp", redImage()});
    dw5::Material paint = perPixelMaterial("paint", "body.bmp");
    // Paint's depth mode 2 is read only from version 5 (see MaterialValuesAndDepthModes).
    paint.depthMode = 2;
    // An exponent below 1 is raised to 1 by the reader, so paint ends up with 1.
    paint.properties.push_back(property("tzSpecularEXP", 0.5f));
    paint.properties.push_back(property("tzEmissive", 0, {1, 2, 3}));
    dw5::Material glass = perPixelMaterial("glass", "body.bmp");
    // Out of range: glass, and so the shell, reads back with depth mode 0 in every version.
    glass.depthMode = 7;
    glass.properties.push_back(property("tzSpecularEXP", 3));
    model.materials = {paint, glass};

    model.root.nodeClass = dw5::NodeClass::Transform;
    model.root.name = "car";
    // Translation of 4; a version-1 read logs it as the last entry of the matrix's first row.
    model.root.matrix.m[12] = 4;
    dw5::Node shell = meshRecord("shell", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // The given sphere is used from version 4; earlier, compile derives one from the vertices
    // instead, giving radius sqrt(5)/3.
    shell.sphereCenter = {7, 7, 7};
    shell.sphereRadius = 3;
    // Layer and lodOut are read only from version 3; earlier versions leave them at 0.
    shell.layer = 2;
    shell.lodOut = 50;
    // Index 1 is glass, so the shell's material is "glass".
    shell.materialIndex = 1;
    dw5::Node hidden = meshRecord("hidden", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // Honoured from version 4: the node then gets no index buffer on compile.
    hidden.isRenderable = false;
    // No material has index 9: the reader logs "matid=9" (except in version 1) and leaves the
    // material null.
    hidden.materialIndex = 9;
    dw5::Node skin;
    skin.nodeClass = dw5::NodeClass::SkinnedMesh;
    skin.name = "skin";
    // Three bones: "car" is the root and resolves at once, "late" is the skin's own child and
    // resolves only after the whole file, and "nowhere" matches no node and is dropped.
    skin.bones = {{"late", dw5::identityMatrix()}, {"nowhere", dw5::identityMatrix()}, {"car", dw5::identityMatrix()}};
    // Three vertices along the x axis, each fully weighted on bone 0.
    for (int i = 0; i < 3; ++i) skin.skinnedVertices.push_back({{{float(i), 0, 0}, {}, {}, {}}, {1, 0, 0, 0}, {}});
    skin.indices = {0, 1, 2};
    dw5::Node late;
    late.name = "late";
    // The skinned mesh holds a child, which a plain mesh may not (see
    // MeshRecordWithChildrenStopsTheRead).
    skin.children.push_back(late);
    // Version 1 has no skinned mesh record, so the skin and its child are absent there.
    model.root.children = {shell, hidden, skin};
    return model;
}

class Dw5Read : public scenetest::SceneTest {
protected:
    // The caller owns the returned node; overrides are applied before the load, and the log of the
    // load alone goes to out when it is given.
    Node* load(const std::wstring& path, std::string* out = nullptr) {
        Node* node = nullptr;
        DW5IO reader(graphics);
        for (const std::wstring& f : overrides) reader.addTextureOverrideFolder(f);
        const std::string text = captured([&] { node = reader.load(path); });
        if (out) *out = text;
        return node;
    }
    // Override folders pushed by a test apply to every later load in that test.
    std::vector<std::wstring> overrides;
};

TEST_F(Dw5Read, EveryVersionReadsItsFields) {
    // Version 7 is above what the reader supports, yet it is still read in full after the logged
    // error.
    for (int version = 1; version <= 7; ++version) {
        SCOPED_TRACE(version);
        std::string text;
        std::unique_ptr<Node> car(load(writeModel("v" + std::to_string(version) + ".dw5", showcase(), version), &text));
        ASSERT_TRUE(car);
        EXPECT_TRUE(contains(text, "VERSION=" + std::to_string(version) + "\n"));
        EXPECT_EQ(contains(text, "ERROR: DW5IO trying to load version v7 on DW5 v6 system\n"), version == 7);
        EXPECT_TRUE(contains(text, "Loading 2 textures\n"));
        // No field may be reported as overrunning its record in any version.
        EXPECT_FALSE(contains(text, "does not fit")) << text;
        EXPECT_EQ(car->name, L"car");
        EXPECT_EQ(car->matrix.m[12], 4);
        // Only a version-1 read logs the root matrix.
        EXPECT_EQ(contains(text, "|1.000000 0.000000 0.000000 4.000000|\n"), version == 1);

        Mesh* shell = car->findMesh(L"shell", false);
        Mesh* hidden = car->findMesh(L"hidden", false);
        ASSERT_TRUE(shell && hidden);
        ASSERT_TRUE(shell->material);
        EXPECT_EQ(shell->material->name, L"glass");
        EXPECT_EQ(shell->indices, (std::vector<uint16_t>{0, 1, 2}));
        EXPECT_EQ(shell->layer, version >= 3 ? 2 : 0);
        EXPECT_EQ(shell->lodOut, version >= 3 ? 50 : 0);
        EXPECT_EQ(hidden->isRenderable, version < 4);
        EXPECT_EQ(hidden->material, nullptr);
        // Version 1 reads no material index, so it has nothing out of range to report.
        EXPECT_EQ(contains(text, "ERROR: matid=9\n"), version != 1);

        // Materials: depth modes from version 5, clamped; the specular exponent at least 1.
        MaterialList list(car.get());
        ASSERT_EQ(list.materials.size(), version == 1 ? 1u : 2u);  // "paint" only through the skinned mesh
        EXPECT_EQ(shell->material->depthMode, 0);
        // Glass's exponent of 3 is already at least 1 and is kept.
        EXPECT_EQ(shell->material->getVar(L"tzSpecularEXP")->valueFloat, 3);
        ASSERT_EQ(shell->material->textureSlots.size(), 1u);
        EXPECT_NE(shell->material->textureSlots[0].texture.texture, nullptr);
        // Both materials map the same "body.bmp", so the list holds one texture.
        EXPECT_EQ(list.textures.size(), 1u);

        graphics->compile(car.get());
        // Before version 4 the sphere comes from the triangle (0,0,0), (1,0,0), (0,1,0): centre
        // (1/3, 1/3, 0), farthest vertex (1,0,0) at sqrt(4/9 + 1/9) = sqrt(5)/3.
        EXPECT_FLOAT_EQ(shell->sphereRadius, version >= 4 ? 3.0f : std::sqrt(5.0f) / 3.0f);
        // A node read as not renderable gets no index buffer.
        EXPECT_EQ(hidden->indexBuffer != nullptr, version < 4);

        auto* skin = dynamic_cast<SkinnedMesh*>(car->findChild(L"skin", false));
        if (version == 1) {
            EXPECT_EQ(skin, nullptr);
            continue;
        }
        ASSERT_TRUE(skin);
        // "car" is found at once, "late" after the whole file, "nowhere" never.
        ASSERT_EQ(skin->bones.size(), 2u);
        // Bones resolved at once come first; late-resolved ones follow, and unresolved ones are
        // removed.
        EXPECT_EQ(skin->bones[0].name, L"car");
        EXPECT_EQ(skin->bones[1].name, L"late");
        // The late bone points at the very child node that was read under the skin.
        EXPECT_EQ(skin->bones[1].node, skin->children.at(0));
        // The unresolved bone is named in the log, not silently dropped.
        EXPECT_TRUE(contains(text, "ERROR LATE SOLVING BONE: nowhere\n"));
        // Compile gives every skinned mesh with bones here a palette buffer in slot 13.
        ASSERT_TRUE(skin->paletteBuffer);
        EXPECT_EQ(skin->paletteBuffer->slot, 13);
        EXPECT_EQ(skin->paletteBuffer->size, 128);
    }
}

TEST_F(Dw5Read, MaterialValuesAndDepthModes) {
    for (int version : {4, 5, 6}) {
        SCOPED_TRACE(version);
        std::string text;
        dw5::Model model = showcase();
        // Keeps only the shell and points it at paint, so paint's read values can be checked.
        model.root.children.resize(1);
        model.root.children[0].materialIndex = 0;
        std::unique_ptr<Node> car(load(writeModel("m.dw5", model, version), &text));
        Material& paint = *car->findMesh(L"shell", false)->material;
        // Before version 5 the depth mode is not read and stays 0; from version 5 paint's 2
        // survives.
        EXPECT_EQ(paint.depthMode, version >= 5 ? 2 : 0);
        // The written 0.5 comes back raised to 1.
        EXPECT_EQ(paint.getVar(L"tzSpecularEXP")->valueFloat, 1);
        EXPECT_EQ(paint.getVar(L"tzEmissive")->valueFloat3, vec3f(1, 2, 3));
    }
}

TEST_F(Dw5Read, TextureMessagesAndOverrides) {
    dw5::Model model = showcase();
    model.root.children.resize(1);
    model.root.children[0].materialIndex = 0;
    // Only paint is kept, plus the texture-less "none" material added below.
    model.materials.resize(1);
    // A mapping for a slot the shader lacks leaves no trace in the log.
    model.materials[0].mappings.push_back({"txUnknown", 3, "body.bmp"});  // ignored silently
    // An unknown property is logged with the shader it was looked up in.
    model.materials[0].properties.push_back(property("tzNoSuchVar", 1));
    // A texture named "NULL" cannot be set and is reported under the material and slot names.
    dw5::Material none = perPixelMaterial("none", "NULL");
    model.materials.push_back(none);
    std::string text;
    std::unique_ptr<Node> car(load(writeModel("t.dw5", model, 6), &text));
    EXPECT_TRUE(contains(text, "ERROR: Material::getVar CANT FIND VAR tzNoSuchVar for shader tzPerPixel\n"));
    EXPECT_TRUE(contains(text, "couldn't set texture NULL for mat: none res:txDiffuse\n"));
    EXPECT_FALSE(contains(text, "txUnknown"));

    // An override folder holding a file of the texture's name wins over the embedded image.
    dw5::writeBytesToFile(folder / "skin" / "body.bmp", redImage());
    overrides.push_back(scenetest::wide(folder / "skin"));
    // The second load picks up the override folder from the fixture.
    car.reset(load(writeModel("t.dw5", model, 6), &text));
    EXPECT_TRUE(contains(text, "SKINNED TEXTURE " + (folder / "skin" / "body.bmp").string() + " FOUND, OVERRIDING\n"));
    // The override is also applied to a material whose mapping gave it no texture.
    EXPECT_TRUE(contains(text, "Assign texture override for textureless dw5. RES: txDiffuse  FILENAME:"));
    EXPECT_NE(car->findMesh(L"shell", false)->material->textureSlots[0].texture.texture, nullptr);
}

// An embedded image that cannot be decoded names itself, the model that holds it and the reason,
// in the log and on standard error: the user sees the model drawn without it.
TEST_F(Dw5Read, AnUndecodableTextureSaysWhichAndWhy) {
    dw5::Model model = showcase();
    // 64 bytes that match no image format, under a .dds name.
    model.textures[1] = {1, "body.dds", std::vector<uint8_t>(64, 0x5A)};
    // Every material now maps the undecodable image, so each mapping runs into the failure.
    for (dw5::Material& material : model.materials) material.mappings[0].textureName = "body.dds";
    std::string text;
    const std::wstring path = writeModel("garbage.dw5", model, 6);
    // Standard error is captured around the load alone, so the comparison below is exact.
    testing::internal::CaptureStderr();
    std::unique_ptr<Node> car(load(path, &text));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string line = "ERROR: D3DX11CreateShaderResourceViewFromMemory failed: texture body.dds of model " +
                             (folder / "garbage.dw5").string() + ": not a DDS, PNG, JPEG or BMP image\n";
    EXPECT_TRUE(contains(text, line)) << text;
    // The log line and standard error are identical: nothing else reaches standard error.
    EXPECT_EQ(err, line);
}

TEST_F(Dw5Read, EmbeddedTexturesAreSharedPerFolder) {
    dw5::Model first = showcase();
    dw5::Model second = showcase();
    // Same folder and texture name as the first model, so these bytes must be skipped, not
    // decoded.
    second.textures[1].image.assign(200, 0xAB);  // never decoded: the folder's copy is used
    second.root.name = "second";
    std::unique_ptr<Node> a(load(writeModel("a.dw5", first, 6)));
    // Number of stored textures after the first load; the second load must add none.
    const size_t stored = graphics->textures->entries.size();
    std::string text;
    std::unique_ptr<Node> b(load(writeModel("b.dw5", second, 6), &text));
    EXPECT_EQ(graphics->textures->entries.size(), stored);
    EXPECT_EQ(b->name, L"second");  // the stream stayed in step past the skipped bytes
    // Both models point at the one texture decoded for the folder.
    EXPECT_EQ(a->findMesh(L"shell", false)->material->textureSlots[0].texture.texture,
              b->findMesh(L"shell", false)->material->textureSlots[0].texture.texture);
    EXPECT_FALSE(contains(text, "ERROR: DW5IO")) << text;
    EXPECT_FALSE(contains(text, "couldn't set texture")) << text;
}

TEST_F(Dw5Read, UnreadableFileGivesAnInactiveEmptyNode) {
    std::string text;
    // Loading a missing file still returns a node the caller must delete.
    std::unique_ptr<Node> node(load(scenetest::wide(folder / "missing.dw5"), &text));
    ASSERT_TRUE(node);
    EXPECT_EQ(node->name, L"");
    EXPECT_FALSE(node->active);
    EXPECT_TRUE(contains(text, "ERROR: DW5IO cannot open " + (folder / "missing.dw5").string() + "\n"));
}

// A file that opens but ends before its node record gives what an unreadable file gives, not the
// reader's temporary root.
TEST_F(Dw5Read, FileWithoutANodeRecordGivesAnInactiveEmptyNode) {
    // Textures and materials in full, then a nameless plain node of 13 bytes that is cut off.
    dw5::Model sectionsOnly = showcase();
    // A default node with its name cleared; written in version 6 it takes the last 13 bytes.
    sectionsOnly.root = dw5::Node{};
    sectionsOnly.root.name.clear();
    const std::vector<uint8_t> bare = dw5::writeDW5(sectionsOnly, 6);
    // Drops exactly the node record, keeping the texture and material sections whole.
    const std::vector<uint8_t> noNode(bare.begin(), bare.end() - 13);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"magic only", {bare.begin(), bare.begin() + 6}},
        {"header only", {bare.begin(), bare.begin() + 14}},
        {"no node record", noNode},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text;
        std::unique_ptr<Node> node(load(writeBytes("empty.dw5", c.bytes), &text));
        ASSERT_TRUE(node);
        EXPECT_EQ(node->name, L"");
        EXPECT_FALSE(node->active);
        // Not the reader's temporary root holding a partial tree: nothing at all.
        EXPECT_TRUE(node->children.empty());
        EXPECT_TRUE(contains(text, "ERROR: DW5IO")) << text;
    }
}

// A mesh record may announce children, but a mesh holds none: the read stops there with a report
// and keeps the tree up to and with the mesh.
TEST_F(Dw5Read, MeshRecordWithChildrenStopsTheRead) {
    // The same bad mesh either under a transform or as the file's top record.
    for (bool nested : {false, true}) {
        SCOPED_TRACE(nested ? "the mesh under a transform" : "the mesh as the top record");
        dw5::Model model;
        model.materials.push_back(perPixelMaterial("m", "NULL"));
        dw5::Node shell = meshRecord("shell", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
        dw5::Node inner;
        inner.name = "inner";
        shell.children.push_back(inner);
        dw5::Node after;
        after.name = "after";
        if (nested) {
            model.root.nodeClass = dw5::NodeClass::Transform;
            model.root.name = "car";
            model.root.children = {shell, after};
        } else {
            // The mesh itself is the top record.
            model.root = shell;
        }
        std::string text;
        std::unique_ptr<Node> node(load(writeModel("parent.dw5", model, 6), &text));
        ASSERT_TRUE(node);
        EXPECT_TRUE(contains(text, "ERROR: DW5IO " + (folder / "parent.dw5").string() +
                                       ": mesh shell has 1 children, a mesh has none, reading stops\n"))
            << text;
        // Nested, the mesh is the root's child; otherwise the returned root is the mesh.
        Mesh* mesh = nested ? node->findMesh(L"shell", false) : dynamic_cast<Mesh*>(node.get());
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->indices, (std::vector<uint16_t>{0, 1, 2}));
        EXPECT_TRUE(mesh->children.empty());
        EXPECT_EQ(node->findChild(L"inner", true), nullptr);
        EXPECT_EQ(node->findChild(L"after", true), nullptr);
        // Nested, "after" is never read, so the root keeps only the mesh.
        EXPECT_EQ(node->children.size(), nested ? 1u : 0u);
    }
}

TEST_F(Dw5Read, IndexPastTheVerticesIsNotDrawn) {
    dw5::Model model;
    model.materials.push_back(perPixelMaterial("m", "NULL"));
    model.root.name = "root";
    // Index 3 addresses a fourth vertex that three vertices do not have.
    model.root.children.push_back(meshRecord("bad", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 3}));
    std::unique_ptr<Node> root(load(writeModel("i.dw5", model, 6)));
    const std::string text = captured([&] { graphics->compile(root.get()); });
    EXPECT_TRUE(contains(text, "ERROR: MESH bad index 3 is past its 3 vertices, not drawn\n"));
    // The bad mesh is kept in the tree but given no index buffer, so it is not drawn.
    EXPECT_EQ(root->findMesh(L"bad", false)->indexBuffer, nullptr);
}

// The node records of a tree in file order (depth first), with the sizes of their mesh data.
struct NodeRecord {
    std::wstring name;
    size_t vertices = 0, indices = 0;
    // Compares name and both sizes; kept records are checked against the full read with it.
    bool operator==(const NodeRecord&) const = default;
};

// Pre-order, depth first, which is the order of the records in the file.
void appendRecords(const Node* node, std::vector<NodeRecord>& out) {
    NodeRecord r{node->name};
    if (auto* mesh = dynamic_cast<const Mesh*>(node)) r = {node->name, mesh->vertices.size(), mesh->indices.size()};
    // A skinned mesh records the sizes of its own vertex and index arrays.
    if (auto* skin = dynamic_cast<const SkinnedMesh*>(node)) r = {node->name, skin->vertices.size(), skin->indices.size()};
    out.push_back(r);
    for (const Node* child : node->children) appendRecords(child, out);
}

std::vector<NodeRecord> records(const Node* root) {
    std::vector<NodeRecord> out;
    // The nameless, inactive node stands for "nothing read".
    if (!root->name.empty() || root->active) appendRecords(root, out);
    return out;
}

TEST_F(Dw5Read, TruncatedFilesKeepWhatWasRead) {
    for (int version : {1, 6}) {
        SCOPED_TRACE(version);
        const std::vector<uint8_t> whole = dw5::writeDW5(showcase(), version);
        std::unique_ptr<Node> complete(load(writeBytes("whole.dw5", whole)));
        const std::vector<NodeRecord> full = records(complete.get());
        // Version 1 holds car, shell and hidden; version 6 adds skin and late.
        ASSERT_EQ(full.size(), version == 1 ? 3u : 5u);
        // Every cut from inside the header to the last byte: the records read are the file's first
        // ones, each in full but the last, and a longer file never keeps fewer.
        std::vector<size_t> cuts;
        // Every byte offset up to 400, then every seventh; cut 7 falls inside the version word
        // after the 6-byte magic.
        for (size_t cut = 7; cut < whole.size(); cut += (cut < 400 ? 1 : 7)) cuts.push_back(cut);
        // The cut one byte short of the end is always tried.
        if (cuts.back() != whole.size() - 1) cuts.push_back(whole.size() - 1);
        size_t keptBefore = 0;
        for (size_t cut : cuts) {
            SCOPED_TRACE(cut);
            std::string text;
            std::unique_ptr<Node> node(load(writeBytes("cut.dw5", {whole.begin(), whole.begin() + cut}), &text));
            ASSERT_TRUE(node);
            EXPECT_TRUE(contains(text, "ERROR: DW5IO")) << text;
            const std::vector<NodeRecord> kept = records(node.get());
            ASSERT_LE(kept.size(), full.size());
            // A longer prefix never yields fewer records than a shorter one.
            EXPECT_GE(kept.size(), keptBefore);
            keptBefore = kept.size();
            for (size_t i = 0; i < kept.size(); ++i) {
                EXPECT_EQ(kept[i].name, full[i].name);
                if (i + 1 < kept.size()) {
                    // Only the last kept record may be partial; it must still carry its name.
                    EXPECT_EQ(kept[i], full[i]) << "record " << i << " is not the last read";
                }
            }
            // A partial tree must also get through compile; its log is discarded.
            captured([&] { graphics->compile(node.get()); });
        }
        // The last cut loses at most the last record (its active flag is the file's last byte).
        EXPECT_GE(keptBefore + 1, full.size());
    }
}

// A version-6 file with one texture, one material and a skinned mesh under a mesh, written by
// hand so that the offset of every count is known.
struct HandFile {
    std::vector<uint8_t> bytes;
    // Each count's label with the byte offset where it was written, for patching.
    std::vector<std::pair<const char*, size_t>> counts;
};

HandFile handFile() {
    dw5::Dw5Writer out;
    HandFile file;
    // Records the offset before writing, so the patch lands on the count itself.
    auto count = [&](const char* what, int32_t value) {
        file.counts.push_back({what, out.size()});
        out.int32(value);
    };
    // Magic, version 6 and a zero word: the same 14 bytes as "header only".
    out.raw(std::vector<uint8_t>{'D', 'W', '5', 'M', 'D', 'L'});
    out.int32(6);
    out.int32(0);
    // One texture with id 1, a one-byte name "t" and 4 image bytes written as one zero word.
    count("textures", 1);
    out.int32(1);
    count("name length", 1);
    out.raw(std::vector<uint8_t>{'t'});
    count("byte size", 4);
    out.int32(0);
    count("materials", 1);
    // Material name and shader, then fields left at zero.
    out.string("m");
    out.string("tzPerPixel");
    out.byte(0);
    out.byte(0);
    out.int32(0);
    // No properties and no mappings.
    count("properties", 0);
    count("mappings", 0);
    out.int32(3);  // skinned mesh
    out.string("s");
    // No children, then four byte flags.
    count("children", 0);
    out.byte(1);
    out.byte(1);
    out.byte(1);
    out.byte(0);
    // One bone, naming the skinned mesh itself, with an identity matrix.
    count("bones", 1);
    out.string("s");
    out.matrix(dw5::identityMatrix());
    // Three vertices of 19 floats each, all zero.
    count("vertices", 3);
    for (int i = 0; i < 3 * 19; ++i) out.f32(0);
    count("indices", 3);
    for (uint16_t i : {0, 1, 2}) out.uint16(i);
    // Trailing words and floats, all zero.
    out.int32(0);
    out.int32(0);
    out.f32(0);
    out.f32(0);
    file.bytes = out.take();
    return file;
}

TEST_F(Dw5Read, HostileCountsStopTheRead) {
    const HandFile base = handFile();
    {
        std::string text;
        // The unpatched file reads without any error, so each failure below is caused by the
        // patch.
        std::unique_ptr<Node> node(load(writeBytes("sound.dw5", base.bytes), &text));
        EXPECT_FALSE(contains(text, "ERROR: DW5IO")) << text;
    }
    for (const auto& [what, offset] : base.counts) {
        // Negative, the two extremes, one large power of two and 65536, tried on every count in
        // turn.
        for (int32_t value : {-1, -0x7FFFFFFF, 0x7FFFFFFF, 0x40000000, 0x10000}) {
            SCOPED_TRACE(std::string(what) + " " + std::to_string(value));
            dw5::Dw5Writer out;
            out.raw(base.bytes);
            out.patchInt32(offset, value);
            std::string text;
            std::unique_ptr<Node> node(load(writeBytes("hostile.dw5", out.bytes()), &text));
            ASSERT_TRUE(node);
            // Each bad count must end the read with a report and still return a node.
            EXPECT_TRUE(contains(text, "ERROR: DW5IO")) << text;
        }
    }
}

TEST_F(Dw5Read, DeepNestingIsCut) {
    dw5::Dw5Writer out;
    out.raw(std::vector<uint8_t>{'D', 'W', '5', 'M', 'D', 'L'});
    out.int32(2);
    out.int32(0);
    out.int32(0);
    // Each record announces one child, so the file nests 20000 deep.
    for (int i = 0; i < 20000; ++i) {
        out.int32(0);
        out.string("n");
        out.int32(1);
        out.byte(1);
    }
    std::string text;
    std::unique_ptr<Node> node(load(writeBytes("deep.dw5", out.bytes()), &text));
    ASSERT_TRUE(node);
    EXPECT_TRUE(contains(text, "ERROR: DW5IO")) << text;
    int depth = 0;
    for (Node* n = node.get(); !n->children.empty(); n = n->children[0]) ++depth;
    // The reader cuts the chain at kMaxDepth levels, which is kMaxDepth - 1 parent-to-child steps
    // from the root.
    EXPECT_EQ(depth, DW5IO::kMaxDepth - 1);
}

// The program ends (status 1) on a shader it lacks; the user, who sees no log, learns on standard
// error which shader and which model file named it.
TEST_F(Dw5Read, AMissingShaderEndsWithTheReasonOnStandardError) {
    // Thrown in place of exiting, so the test survives the missing shader.
    struct Ended {
        int code;
    };
    ::setenv("SHOWROOM_NO_DIALOGS", "1", 1);
    // The exit hook throws, which unwinds out of load before it returns.
    GraphicsManager::missingShaderExit = [](int code) { throw Ended{code}; };
    dw5::Model model = showcase();
    model.materials[1].shaderName = "tzNoSuchShader";
    const std::wstring path = writeModel("unknown_shader.dw5", model, 6);
    DW5IO reader(graphics);
    int code = 0;
    testing::internal::CaptureStderr();
    captured([&] {
        try {
            delete reader.load(path);
        } catch (const Ended& ended) {
            code = ended.code;
            // load never returned, so the partial tree is reached through the reader and freed
            // here.
            delete reader.root;  // the tree read so far
        }
    });
    const std::string err = testing::internal::GetCapturedStderr();
    // Puts back the real exit for all later code.
    GraphicsManager::missingShaderExit = std::exit;
    // The status handed to the hook is 1.
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(contains(err, "tzNoSuchShader")) << err;
    EXPECT_TRUE(contains(err, (folder / "unknown_shader.dw5").string())) << err;
}

}  // namespace

#include "tools/dw5/write_dw5.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/temp_folder.h"
#include "tests/tools_dw5/byte_cursor.h"

namespace {

using dw5::NodeClass;

std::vector<float> series(float first, int n) {
    std::vector<float> values;
    for (int i = 0; i < n; ++i) values.push_back(first + static_cast<float>(i));
    return values;
}

mat44f numberedMatrix(float first) {
    mat44f m;
    for (int i = 0; i < 16; ++i) m.m[i] = first + static_cast<float>(i);
    return m;
}

void expectMatrix(ByteCursor& in, float first) { EXPECT_EQ(in.floats(16), series(first, 16)); }

void expectPlainRecord(ByteCursor& in, int32_t nodeClass, const std::string& name, int32_t childCount) {
    EXPECT_EQ(in.i32(), nodeClass);
    EXPECT_EQ(in.str(), name);
    EXPECT_EQ(in.i32(), childCount);
    EXPECT_EQ(in.u8(), 1);  // active
}

dw5::MeshVertex numberedVertex(float first) {
    // position, normal, uv, tangent: eleven consecutive numbers, so a field out of place shows.
    return {{first, first + 1, first + 2},
            {first + 3, first + 4, first + 5},
            {first + 6, first + 7},
            {first + 8, first + 9, first + 10}};
}

TEST(Dw5Header, FieldsPerVersion) {
    dw5::Model model;
    model.idWord = 0xA1B2C3D4;
    model.root.name = "root";

    const struct {
        int version;
        bool idWord;
    } cases[] = {{1, false}, {2, false}, {5, false}, {6, true}, {9, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        std::vector<uint8_t> bytes = dw5::writeDW5(model, c.version);
        std::vector<uint8_t> head = {'D', 'W', '5', 'M', 'D', 'L', static_cast<uint8_t>(c.version), 0, 0, 0};
        if (c.idWord) head.insert(head.end(), {0xD4, 0xC3, 0xB2, 0xA1});
        ASSERT_GE(bytes.size(), head.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);

        ByteCursor in(bytes);
        in.raw(head.size());
        EXPECT_EQ(in.i32(), 0);  // textures
        EXPECT_EQ(in.i32(), 0);  // materials
        expectPlainRecord(in, 0, "root", 0);
        EXPECT_TRUE(in.atEnd());
    }
}

TEST(Dw5Texture, RecordWithImageEmptyRecordAndZeroSize) {
    dw5::Model model;
    model.textures = {{1, "car.dds", {0xDD, 0xEE, 0xFF}}, {0, "not written", {1, 2}}, {1, "a:b.png", {}}};
    std::vector<uint8_t> bytes = dw5::writeDW5(model, 2);

    ByteCursor in(bytes);
    in.raw(10);
    EXPECT_EQ(in.i32(), 3);
    EXPECT_EQ(in.i32(), 1);
    EXPECT_EQ(in.str(), "car.dds");
    EXPECT_EQ(in.i32(), 3);
    EXPECT_EQ(in.raw(3), (std::vector<uint8_t>{0xDD, 0xEE, 0xFF}));

    const size_t emptyRecord = in.offset();
    EXPECT_EQ(in.i32(), 0);
    EXPECT_EQ(in.offset() - emptyRecord, 4u);

    EXPECT_EQ(in.i32(), 1);
    EXPECT_EQ(in.str(), "a:b.png");
    EXPECT_EQ(in.i32(), 0);
    EXPECT_EQ(in.i32(), 0);  // the material count follows at once
}

TEST(Dw5Material, FieldsPerVersion) {
    dw5::Material material;
    material.name = "paint";
    material.shaderName = "tzCarPaint";
    material.alphaBlend = true;
    material.depthMode = 7;
    material.properties = {{"tzSpecularEXP", 1, {2, 3}, {4, 5, 6}, {7, 8, 9, 10}}};
    material.mappings = {{"txDiffuse", 3, "body.dds"}, {"txNormal", -1, "NULL"}};

    for (int version : {4, 5, 6}) {
        SCOPED_TRACE(version);
        dw5::Dw5Writer out;
        dw5::writeMaterial(out, material, version);
        ByteCursor in(out.bytes());
        EXPECT_EQ(in.str(), "paint");
        EXPECT_EQ(in.str(), "tzCarPaint");
        EXPECT_EQ(in.u8(), 1);
        EXPECT_EQ(in.u8(), 0);
        if (version >= 5) {
            EXPECT_EQ(in.i32(), 7);
        }
        EXPECT_EQ(in.i32(), 1);
        EXPECT_EQ(in.str(), "tzSpecularEXP");
        EXPECT_EQ(in.floats(10), series(1, 10));
        EXPECT_EQ(in.i32(), 2);
        EXPECT_EQ(in.str(), "txDiffuse");
        EXPECT_EQ(in.i32(), 3);
        EXPECT_EQ(in.str(), "body.dds");
        EXPECT_EQ(in.str(), "txNormal");
        EXPECT_EQ(in.i32(), -1);
        EXPECT_EQ(in.str(), "NULL");
        EXPECT_TRUE(in.atEnd());
    }
}

// A transform node holding a mesh, through every record layout.
TEST(Dw5Node, MeshRecordPerVersion) {
    dw5::Node mesh;
    mesh.nodeClass = NodeClass::Mesh;
    mesh.name = "body";
    mesh.castShadows = false;
    mesh.isTransparent = true;
    mesh.vertices = {numberedVertex(100), numberedVertex(200)};
    mesh.indices = {0, 1, 0xFFFF};
    mesh.materialIndex = 4;
    mesh.layer = 2;
    mesh.lodIn = 5;
    mesh.lodOut = 100;
    mesh.sphereCenter = {1, 2, 3};
    mesh.sphereRadius = 4;
    mesh.isRenderable = false;

    dw5::Node root;
    root.nodeClass = NodeClass::Transform;
    root.name = "car";
    root.matrix = numberedMatrix(0);
    root.children = {mesh};

    for (int version : {1, 2, 3, 4, 6}) {
        SCOPED_TRACE(version);
        dw5::Dw5Writer out;
        dw5::writeNode(out, root, version);
        ByteCursor in(out.bytes());

        expectPlainRecord(in, 1, "car", 1);
        expectMatrix(in, 0);

        expectPlainRecord(in, 2, "body", 0);
        EXPECT_EQ(in.u8(), 0);  // castShadows
        EXPECT_EQ(in.u8(), 1);  // isVisible
        EXPECT_EQ(in.u8(), 1);  // isTransparent
        EXPECT_EQ(in.i32(), 2);
        EXPECT_EQ(in.floats(11), series(100, 11));
        EXPECT_EQ(in.floats(11), series(200, 11));
        EXPECT_EQ(in.i32(), 3);
        if (version == 1) {
            EXPECT_EQ(in.i32(), 0);
            EXPECT_EQ(in.i32(), 1);
            EXPECT_EQ(in.i32(), 0xFFFF);
        } else {
            EXPECT_EQ(in.u16(), 0);
            EXPECT_EQ(in.u16(), 1);
            EXPECT_EQ(in.u16(), 0xFFFF);
        }
        EXPECT_EQ(in.i32(), 4);
        if (version >= 3) {
            EXPECT_EQ(in.i32(), 2);
            EXPECT_EQ(in.f32(), 5);
            EXPECT_EQ(in.f32(), 100);
        }
        if (version >= 4) {
            EXPECT_EQ(in.floats(4), (std::vector<float>{1, 2, 3, 4}));
            EXPECT_EQ(in.u8(), 0);  // isRenderable
        }
        EXPECT_TRUE(in.atEnd());
    }
}

// The bone list sits between the flags and the vertices; skinned meshes never carry a sphere.
TEST(Dw5Node, SkinnedMeshRecordPerVersion) {
    dw5::Node skin;
    skin.nodeClass = NodeClass::SkinnedMesh;
    skin.name = "driver";
    skin.bones = {{"arm", numberedMatrix(10)}, {"hand", numberedMatrix(30)}};
    skin.skinnedVertices = {{numberedVertex(100), {111, 112, 113, 114}, {115, 116, 117, 118}}};
    skin.indices = {0, 0, 0};
    skin.materialIndex = 1;
    skin.layer = 3;
    skin.lodIn = 1;
    skin.lodOut = 2;
    skin.sphereRadius = 9;  // not written for this class

    dw5::Node root;
    root.name = "root";
    root.children = {skin};

    for (int version : {2, 3, 4, 6}) {
        SCOPED_TRACE(version);
        dw5::Dw5Writer out;
        dw5::writeNode(out, root, version);
        ByteCursor in(out.bytes());

        expectPlainRecord(in, 0, "root", 1);
        expectPlainRecord(in, 3, "driver", 0);
        EXPECT_EQ(in.u8(), 1);
        EXPECT_EQ(in.u8(), 1);
        EXPECT_EQ(in.u8(), 0);
        EXPECT_EQ(in.i32(), 2);
        EXPECT_EQ(in.str(), "arm");
        expectMatrix(in, 10);
        EXPECT_EQ(in.str(), "hand");
        expectMatrix(in, 30);
        EXPECT_EQ(in.i32(), 1);
        EXPECT_EQ(in.floats(19), series(100, 19));  // 76 bytes: the static vertex, weights, indices
        EXPECT_EQ(in.i32(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(in.u16(), 0);
        EXPECT_EQ(in.i32(), 1);
        if (version >= 3) {
            EXPECT_EQ(in.i32(), 3);
            EXPECT_EQ(in.f32(), 1);
            EXPECT_EQ(in.f32(), 2);
        }
        EXPECT_TRUE(in.atEnd());
    }
}

// Readers stop after the common fields of a class they have no layout for, children included.
TEST(Dw5Node, UndefinedClassWritesOnlyCommonFields) {
    dw5::Node child;
    child.name = "lost";
    const struct {
        NodeClass nodeClass;
        int version;
    } cases[] = {{NodeClass::SkinnedMesh, 1}, {static_cast<NodeClass>(9), 1}, {static_cast<NodeClass>(9), 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        dw5::Node node;
        node.nodeClass = c.nodeClass;
        node.name = "odd";
        node.bones = {{"bone", {}}};
        node.children = {child};
        dw5::Dw5Writer out;
        dw5::writeNode(out, node, c.version);
        ByteCursor in(out.bytes());
        expectPlainRecord(in, static_cast<int32_t>(c.nodeClass), "odd", 1);
        EXPECT_TRUE(in.atEnd());
    }
}

TEST(Dw5Writer, PatchReplacesACountAndRefusesToWritePastTheEnd) {
    dw5::Model model;
    model.textures = {{1, "t", {7}}};
    dw5::Dw5Writer out;
    dw5::writeHeader(out, model, 2);
    const size_t countAt = out.size();
    out.int32(static_cast<int32_t>(model.textures.size()));
    dw5::writeTexture(out, model.textures[0]);

    out.patchInt32(countAt, -2);
    ByteCursor in(out.bytes());
    in.raw(countAt);
    EXPECT_EQ(in.i32(), -2);
    EXPECT_EQ(in.i32(), 1);  // the record itself is untouched

    EXPECT_THROW(out.patchInt32(out.size() - 3, 0), std::out_of_range);
}

TEST(Dw5Writer, FileHelperWritesTheSameBytesAndMakesFolders) {
    testing_support::TempFolder folder;
    dw5::Model model;
    model.root.name = "root";
    std::filesystem::path path = folder.path() / "content" / "cars" / "model.dw5";
    ASSERT_TRUE(dw5::writeDW5File(path, model, 6));

    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, dw5::writeDW5(model, 6));

    EXPECT_FALSE(dw5::writeDW5File(folder.path(), model, 6));  // a folder is no file
}

}  // namespace

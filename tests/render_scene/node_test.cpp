/*
 * Tests for the scene tree: name searches, moving and detaching children, world matrix updates,
 * the bounding box, pruned traversal, printing, and a mesh refusing children. Most tests build the
 * same small Tree, in which a mesh shares the name "b" with a plain node. The expected results
 * show the search order and which node types each search accepts.
 */
#include "render/scene/node.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "render/scene/mesh.h"
#include "render/scene/skinned_mesh.h"
#include "tests/render_scene/scene_fixture.h"

namespace {

// Identity plus a translation. The tests read x and y back from m[12] and m[13].
mat44f translation(float x, float y, float z) {
    mat44f m;
    m.loadIdentity();
    m.setTranslation({x, y, z});
    return m;
}

// The mesh gets one vertex per position. Normal, uv and tangent stay default.
Mesh* meshAt(const std::wstring& name, std::vector<vec3f> positions) {
    auto* mesh = new Mesh(name);
    for (const vec3f& p : positions) mesh->vertices.push_back({p, {}, {}, {}});
    return mesh;
}

// root ─ a ─ b
//      └ c (mesh "b")
struct Tree {
    Tree() {
        root.addChild(a);
        a->addChild(b);
        root.addChild(c);
    }
    Node root{L"root"};
    Node* a = new Node(L"a");
    Node* b = new Node(L"b");
    // The mesh c is named "b" like the node b, so each search shows by its result whether it
    // prefers depth-first order or the mesh type.
    Mesh* c = meshAt(L"b", {});
};

TEST(Node, SearchesFollowDepthFirstOrder) {
    Tree t;
    EXPECT_EQ(t.root.findChild(L"b", false), t.c);  // direct children only
    EXPECT_EQ(t.root.findChild(L"b", true), t.b);   // the first child's subtree wins
    EXPECT_EQ(t.root.find(L"b", true), t.b);
    EXPECT_EQ(t.root.findMesh(L"b", true), t.c);    // a plain node of that name is passed over
    // Names match case-sensitively, so "B" finds nothing.
    EXPECT_EQ(t.root.findChild(L"B", true), nullptr);

    std::vector<Node*> all;
    // findAll appends without clearing and checks the start node itself, so this call adds root.
    t.root.findAll(L"root", all);
    t.root.findAll(L"b", all);
    EXPECT_EQ(all, (std::vector<Node*>{&t.root, t.b, t.c}));
    std::vector<Node*> every;
    // An empty prefix matches all four nodes: root, a, b and c.
    t.root.findAllWithPrefix(L"", every);
    EXPECT_EQ(every.size(), 4u);
}

TEST(Node, AddChildMovesAndRemoveChildDetaches) {
    Tree t;
    // Adding a node that already has a parent takes it out of its old parent and appends it to the
    // new one.
    t.root.addChild(t.b);
    EXPECT_TRUE(t.a->children.empty());
    EXPECT_EQ(t.b->parent, &t.root);
    EXPECT_EQ(t.root.children.back(), t.b);
    t.root.removeChild(t.b);
    EXPECT_EQ(t.b->parent, nullptr);
    t.root.removeChild(t.b);  // not a child: nothing happens
    // Once detached, b is deleted by the test itself.
    delete t.b;
}

TEST(Node, WorldMatricesSkipInactiveSubtreesUnlessForced) {
    Tree t;
    t.a->matrix = translation(1, 0, 0);
    t.b->matrix = translation(0, 2, 0);
    t.a->active = false;
    // a is inactive, so the plain update leaves a's subtree alone and b keeps its zero
    // translation.
    Node::updateWorldMatrices(&t.root);
    EXPECT_EQ(t.b->worldMatrix.m[12], 0);
    // The forced update also visits inactive nodes. b's world matrix becomes a's x = 1 combined
    // with b's own y = 2.
    Node::updateWorldMatricesForced(&t.root);
    EXPECT_EQ(t.b->worldMatrix.m[12], 1);
    EXPECT_EQ(t.b->worldMatrix.m[13], 2);
    // getWorldMatrix walks the parent chain and gives the same x of 1.
    const mat44f chain = t.b->getWorldMatrix();
    EXPECT_EQ(chain.m[12], 1);

    // A mesh leaf keeps its old world matrix in the plain update.
    t.c->worldMatrix = translation(9, 9, 9);
    Node::updateWorldMatrices(&t.root);
    EXPECT_EQ(t.c->worldMatrix.m[12], 9);
}

TEST(Node, BoundingBoxCountsEveryVertexIncludingZeros) {
    Node empty(L"empty");
    // A tree with no mesh gives an all-zero box.
    const BoxExtents none = Node::computeBoundingBox(&empty);
    EXPECT_EQ(none.minX, 0);
    EXPECT_EQ(none.maxZ, 0);

    Node root(L"root");
    auto* holder = new Node(L"holder");
    root.addChild(holder);
    // The shift of 10 moves the vertex x values -10, -5 and -7 to 0, 5 and 3, so minX is 0 and
    // maxX is 5.
    holder->matrix = translation(10, 0, 0);
    // A vertex exactly on 0 must not be taken for "unset" and replaced by the next one.
    holder->addChild(meshAt(L"m", {{-10, 0, 0}, {-5, 3, -1}, {-7, -2, 4}}));
    auto* skinned = new SkinnedMesh(L"s");
    skinned->vertices.push_back({});
    skinned->vertices.back().position = {100, 100, 100};
    holder->addChild(skinned);  // skinned meshes do not count
    // The box is read from world matrices, so they must include holder's translation first.
    Node::updateWorldMatricesForced(&root);
    const BoxExtents box = Node::computeBoundingBox(&root);
    EXPECT_EQ(box.minX, 0);
    EXPECT_EQ(box.maxX, 5);
    EXPECT_EQ(box.minY, -2);
    EXPECT_EQ(box.maxY, 3);
    EXPECT_EQ(box.minZ, -1);
    EXPECT_EQ(box.maxZ, 4);
}

TEST(Node, TraverseIsPostOrderAndPrunes) {
    Tree t;
    std::vector<std::wstring> order;
    // The predicate rejects "a", which prunes a and b. Post-order then visits c (named "b") before
    // root.
    Node::traverse(
        &t.root, [](Node* n) { return n->name != L"a"; }, [&order](Node* n) { order.push_back(n->name); });
    EXPECT_EQ(order, (std::vector<std::wstring>{L"b", L"root"}));
}

TEST(Node, PrintIndentsByDepth) {
    Tree t;
    // Each node's name goes on its own line, with one tab per level of depth.
    EXPECT_EQ(scenetest::captured([&] { t.root.print(0); }), "root\n\ta\n\t\tb\n\tb\n");
}

TEST(NodeDeathTest, MeshRefusesChildren) {
    // EXPECT_EXIT matches its pattern against standard error, so the child process points standard
    // output at it.
    EXPECT_EXIT(
        {
            ::dup2(STDERR_FILENO, STDOUT_FILENO);  // the report goes to standard output
            Mesh mesh(L"m");
            mesh.addChild(new Node(L"x"));
        },
        ::testing::ExitedWithCode(154), "ERROR:  Mesh::addChild is not allowed\n");
}

}  // namespace

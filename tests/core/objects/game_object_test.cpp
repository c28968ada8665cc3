/*
 * Builds GameObject trees and checks their construction defaults, how addChild links a child to
 * its parent, that the base hooks change nothing, and the order in which deleting a parent deletes
 * its subtree. Two helper subclasses serve the checks: one logs its name into a shared list when
 * destroyed, the other sums the times passed to update.
 */
#include "core/game_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by every test in this file, so the deletion test clears it before building its tree.
std::vector<std::wstring> g_deleted;

class Recorder : public GameObject {
public:
    Recorder(const std::wstring& name, Game* game) : GameObject(name, game) {}
    // A derived destructor body runs before GameObject's own, so the name is logged before
    // anything the base destructor goes on to delete.
    ~Recorder() override { g_deleted.push_back(name); }
};

class Counting : public GameObject {
public:
    using GameObject::GameObject;
    void update(float dt) override { updated += dt; }
    float updated = 0;
};

}  // namespace

TEST(GameObject, StartsActiveWithoutParentOrChildren) {
    Game* game = reinterpret_cast<Game*>(0x1234);  // only carried, never used here
    GameObject o(L"ROOT", game);
    EXPECT_EQ(o.game, game);
    EXPECT_EQ(o.name, L"ROOT");
    EXPECT_TRUE(o.active);
    EXPECT_EQ(o.parent, nullptr);
    EXPECT_TRUE(o.children.empty());
}

TEST(GameObject, AddChildAppendsSetsTheParentAndReturnsTheChild) {
    GameObject root(L"ROOT", nullptr);
    // Neither child is deleted here; once added, root owns them, as the deletion test shows a
    // parent deleting its children.
    GameObject* a = new GameObject(L"A", nullptr);
    EXPECT_EQ(root.addChild(a), a);
    Counting* b = root.addChild(new Counting(L"B", nullptr));  // keeps its own type
    b->update(0.5f);
    EXPECT_EQ(b->updated, 0.5f);
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0], a);
    EXPECT_EQ(root.children[1], b);
    EXPECT_EQ(a->parent, &root);
    EXPECT_EQ(b->parent, &root);
}

TEST(GameObject, DefaultOperationsDoNothing) {
    GameObject o(L"X", nullptr);
    o.update(0.1f);
    o.render(0.1f);
    o.renderHUD(0.1f);
    o.renderAudio(0.1f);
    o.shutdown();
    EXPECT_TRUE(o.active);
    EXPECT_TRUE(o.children.empty());
}

TEST(GameObject, DeletionIsDepthFirstLastChildFirst) {
    g_deleted.clear();
    // Tree built below: ROOT holds A, B, C in that order; A holds A1 and A2; A2 holds A2x; B holds
    // B1 and B2.
    Recorder* root = new Recorder(L"ROOT", nullptr);
    Recorder* a = root->addChild(new Recorder(L"A", nullptr));
    a->addChild(new Recorder(L"A1", nullptr));
    Recorder* a2 = a->addChild(new Recorder(L"A2", nullptr));
    a2->addChild(new Recorder(L"A2x", nullptr));
    Recorder* b = root->addChild(new Recorder(L"B", nullptr));
    b->addChild(new Recorder(L"B1", nullptr));
    b->addChild(new Recorder(L"B2", nullptr));
    root->addChild(new Recorder(L"C", nullptr));
    delete root;
    // Each object is recorded as its deletion starts: the object, then its children from the
    // last, each child's subtree before the next sibling.
    EXPECT_EQ(g_deleted, (std::vector<std::wstring>{L"ROOT", L"C", L"B", L"B2", L"B1", L"A", L"A2", L"A2x", L"A1"}));
}

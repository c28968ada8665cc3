#pragma once
// The scene-graph node: a name, a local and a cached world transform, an active flag and owned
// children. Drawables derive from it; cameras draw a tree by calling render on its root.
#include <functional>
#include <string>
#include <vector>

#include "core/mat44f.h"
#include "render/scene/box_extents.h"
#include "render/scene/render_context.h"

class Mesh;

class Node {
public:
    explicit Node(const std::wstring& name);
    // Deletes the children; does not detach this node from its parent.
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Takes the node from its old parent, if any, and appends it.
    virtual void addChild(Node* node);
    virtual void compile(CompileContext& context);
    // Sets this node's world matrix, then draws every active child with it.
    virtual void render(RenderContext& context);
    // Detaches a child without deleting it; the caller owns it from then on. A node that is not a
    // child is left alone.
    virtual void removeChild(Node* node);
    // Depth-first: each child is tested, then searched before the next child.
    virtual Node* findChild(const std::wstring& name, bool recursive);
    // Pre-order, this node first.
    virtual void findAll(const std::wstring& name, std::vector<Node*>& out);
    virtual void findAllWithPrefix(const std::wstring& prefix, std::vector<Node*>& out);
    // The local matrices up the parent chain, computed on every call.
    virtual mat44f getWorldMatrix();
    virtual void print(int depth);

    Node* find(std::wstring name, bool recursive) { return findChild(name, recursive); }
    // As find, but only a Mesh of that name matches.
    Mesh* findMesh(const std::wstring& name, bool recursive);
    void setActive(bool value) { active = value; }

    // Refreshes the cached world matrices of a subtree; inactive subtrees and mesh leaves keep
    // theirs.
    static void updateWorldMatrices(Node* node);
    static void updateWorldMatricesForced(Node* node);
    // Over the vertices of every Mesh of the subtree, with current world matrices; all zeros when
    // there are none.
    static BoxExtents computeBoundingBox(Node* node);
    // Post-order walk: a false predicate prunes the node's subtree and its action.
    static void traverse(Node* node, const std::function<bool(Node*)>& predicate,
                         const std::function<void(Node*)>& action = {});

    mat44f matrix;
    mat44f worldMatrix;
    std::vector<Node*> children;
    Node* parent = nullptr;
    bool hasTransform = true;  // meshes draw with their parent's world matrix
    std::wstring name;
    bool active = true;
};

/*
 * Keeps a tree of named nodes that own their children. Each node caches its world matrix as its
 * local matrix times its parent's, and the tree is drawn, searched and printed by recursion. The
 * static helpers refresh those cached matrices top-down, so a parent's world matrix is current
 * before its children's. Drawables and the bounding box read their parent's cached matrix.
 */
#include "render/scene/node.h"

#include <algorithm>

#include "platform/os/print.h"
#include "render/graphics_manager.h"
#include "render/scene/mesh.h"

namespace {

// Tracks each side of the box on its own, so a coordinate of exactly 0 is a real value.
class BoxBuilder {
public:
    // The first point sets both bounds of every axis; later points only widen them.
    void add(const vec3f& p) {
        if (!set_) {
            box_ = {p.z, p.z, p.x, p.x, p.y, p.y};
            set_ = true;
            return;
        }
        box_.maxZ = std::max(box_.maxZ, p.z);
        box_.minZ = std::min(box_.minZ, p.z);
        box_.minX = std::min(box_.minX, p.x);
        box_.maxX = std::max(box_.maxX, p.x);
        box_.maxY = std::max(box_.maxY, p.y);
        box_.minY = std::min(box_.minY, p.y);
    }
    const BoxExtents& box() const { return box_; }

private:
    BoxExtents box_;
    bool set_ = false;
};

void updateWorld(Node* node) {
    // The parent's world matrix must already be current; the callers walk top-down.
    node->worldMatrix = node->parent ? node->matrix * node->parent->worldMatrix : node->matrix;
}

}  // namespace

Node::Node(const std::wstring& name_) : matrix(mat44f::identity()), worldMatrix(mat44f::identity()), name(name_) {}

Node::~Node() {
    // Each child's destructor deletes its own children, so one delete frees a whole subtree.
    for (Node* child : children) delete child;
}

void Node::addChild(Node* node) {
    // Detaching first keeps a node from being listed under two parents.
    if (node->parent) node->parent->removeChild(node);
    children.push_back(node);
    node->parent = this;
}

void Node::compile(CompileContext& context) {
    for (Node* child : children) child->compile(context);
}

void Node::render(RenderContext& context) {
    context.graphics->setWorld(worldMatrix);
    // The count is taken once, so a child appended while drawing is not visited in this pass.
    const size_t count = children.size();
    for (size_t i = 0; i < count; ++i) {
        Node* child = children[i];
        if (!child->active) continue;
        child->render(context);
        // A child may set its own world matrix; resetting it lets the next sibling start from this
        // node's.
        context.graphics->setWorld(worldMatrix);
    }
}

void Node::removeChild(Node* node) {
    auto it = std::find(children.begin(), children.end(), node);
    if (it == children.end()) return;
    children.erase(it);
    node->parent = nullptr;
}

Node* Node::findChild(const std::wstring& name_, bool recursive) {
    for (Node* child : children) {
        if (child->name == name_) return child;
        if (recursive)
            if (Node* found = child->findChild(name_, true)) return found;
    }
    return nullptr;
}

Mesh* Node::findMesh(const std::wstring& name_, bool recursive) {
    for (Node* child : children) {
        if (child->name == name_)
            if (Mesh* mesh = dynamic_cast<Mesh*>(child)) return mesh;
        if (recursive)
            if (Mesh* found = child->findMesh(name_, true)) return found;
    }
    return nullptr;
}

void Node::findAll(const std::wstring& name_, std::vector<Node*>& out) {
    if (name == name_) out.push_back(this);
    for (Node* child : children) child->findAll(name_, out);
}

void Node::findAllWithPrefix(const std::wstring& prefix, std::vector<Node*>& out) {
    if (name.starts_with(prefix)) out.push_back(this);
    for (Node* child : children) child->findAllWithPrefix(prefix, out);
}

mat44f Node::getWorldMatrix() { return parent ? matrix * parent->getWorldMatrix() : matrix; }

void Node::print(int depth) {
    const std::wstring line = std::wstring(static_cast<size_t>(std::max(depth, 0)), L'\t') + name;
    os::print("%S\n", line.c_str());
    for (Node* child : children) child->print(depth + 1);
}

void Node::updateWorldMatrices(Node* node) {
    if (!node->active) return;
    // A mesh leaf has no transform of its own and nothing below it, so its cached matrix is left
    // as it is.
    if (!node->hasTransform && node->children.empty()) return;
    updateWorld(node);
    for (Node* child : node->children) updateWorldMatrices(child);
}

void Node::updateWorldMatricesForced(Node* node) {
    updateWorld(node);
    for (Node* child : node->children) updateWorldMatricesForced(child);
}

BoxExtents Node::computeBoundingBox(Node* node) {
    BoxBuilder builder;
    traverse(node, [&builder](Node* n) {
        const Mesh* mesh = dynamic_cast<const Mesh*>(n);
        if (!mesh) return true;
        // Meshes have no transform, so their vertices are placed by the parent's cached matrix; a
        // parentless mesh is taken as is.
        const mat44f world = mesh->parent ? mesh->parent->worldMatrix : mat44f::identity();
        for (const MeshVertex& v : mesh->vertices) builder.add(transformPoint(v.position, world));
        return true;
    });
    return builder.box();
}

void Node::traverse(Node* node, const std::function<bool(Node*)>& predicate,
                    const std::function<void(Node*)>& action) {
    // The predicate runs in pre-order, and the action runs in post-order after all the children.
    if (!predicate(node)) return;
    for (Node* child : node->children) traverse(child, predicate, action);
    if (action) action(node);
}

/*
 * Depth-first search that returns on the first hit; an inactive child prunes its whole subtree,
 * while the root is checked whatever its active flag.
 */
#include "render/scene/backdrop_check.h"

#include "render/scene/material.h"
#include "render/scene/renderable.h"

bool passNeedsBackdrop(Node* root, RenderContext& pass) {
    if (!root) return false;
    if (auto* drawable = dynamic_cast<Renderable*>(root))
        if (const Material* material = drawable->passMaterial(pass); material && material->needsBackdrop())
            return true;
    for (Node* child : root->children)
        if (child->active && passNeedsBackdrop(child, pass)) return true;
    return false;
}

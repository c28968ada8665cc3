#pragma once
// Whether one pass over a tree would draw anything whose material needs what lies behind it drawn
// first, asked before the pass draws: a background that would rather go last can then go first.
#include "render/scene/render_context.h"

class Node;

// Walks what the pass would draw (the root, then active children) and asks each drawable for
// the material it would draw with there; stops at the first that needs a backdrop.
bool passNeedsBackdrop(Node* root, RenderContext& pass);

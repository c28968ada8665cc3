/*
 * Builds the tree node, gives it do-nothing frame-phase hooks and links children under it; the
 * destructor deletes the owned children from last to first.
 */
#include "core/game_object.h"

GameObject::GameObject(const std::wstring& name_, Game* game_) : game(game_), name(name_) {}

GameObject::~GameObject() {
    for (auto it = children.rbegin(); it != children.rend(); ++it) delete *it;
}

void GameObject::update(float) {}
void GameObject::render(float) {}
void GameObject::renderHUD(float) {}
void GameObject::renderAudio(float) {}
void GameObject::shutdown() {}

GameObject* GameObject::addChild(GameObject* child) {
    children.push_back(child);
    child->parent = this;
    return child;
}

#pragma once
// A named node of the tree of updated objects that the application object walks once per frame
// phase: update, render, renderHUD and renderAudio in pre-order on active objects (an inactive
// object's subtree is skipped whole), shutdown once on every object after the main loop, children
// before their parent. A node owns its children.
#include <string>
#include <vector>

class Game;

class GameObject {
public:
    GameObject(const std::wstring& name, Game* game);
    // Deletes the children, last child first, each with its subtree.
    virtual ~GameObject();

    // dt: the frame's time step in seconds. The default bodies do nothing.
    virtual void update(float dt);
    virtual void render(float dt);
    virtual void renderHUD(float dt);
    virtual void renderAudio(float dt);
    virtual void shutdown();

    // Appends the child and sets its parent; the tree now owns it. The child is not taken out of
    // a previous parent and duplicates are not detected.
    GameObject* addChild(GameObject* child);
    // The same, returning the child with its own type.
    template <typename Derived>
    Derived* addChild(Derived* child) {
        addChild(static_cast<GameObject*>(child));
        return child;
    }

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Game* game;                           // the application object, not owned
    std::wstring name;
    bool active = true;                   // false skips this object and its subtree in the walks
    GameObject* parent = nullptr;         // not owned
    std::vector<GameObject*> children;    // owned, walked in list order
};

#pragma once
// One animated part of the car (a door, the lamps, the gear paddle, a wing, ...): a node
// animation played between its first key (position 0: closed or off) and its last (position 1:
// open or on), one step per frame toward the commanded state.
#include <memory>
#include <string>
#include <vector>

#include "render/scene/animation.h"

class Node;

class CarAnimation {
public:
    // Reads the file (an unreadable one gives no tracks) and binds its animated tracks to the
    // nodes of root's tree.
    CarAnimation(const std::wstring& path, Node* root);

    // Exactly at 0 or at 1. A part that binds no node stays at -1 and is never at rest, so it
    // never takes a command.
    bool isAtRest() const;
    float getPosition() const { return animation->getPosition(); }
    void setPosition(float p) { animation->setPosition(p); }
    // One frame toward 1 (target true) or 0; the animation clamps, so a part lands on its ends.
    void step(bool target, float dt);

    bool active = false;  // commanded state: true moves toward 1
    std::vector<AnimationTrack> tracks;
    std::unique_ptr<Animation> animation;
    int next = -1;  // wings: index in the car's wing list of the part that follows
    int prev = -1;  // wings: index of the part that precedes
};

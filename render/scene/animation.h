#pragma once
// Keyframe animations of scene nodes: tracks read from ".tzanim" files, bound by name to the
// nodes of a model tree, and played by a normalised position between 0 and 1.
#include <string>
#include <vector>

#include "core/mat44f.h"
#include "core/vectors.h"

class Node;

struct AnimationKey {  // 40 bytes, the file's form from version 2
    vec4f rotation;  // unit quaternion x, y, z, w
    vec3f translation;
    vec3f scale;
};
static_assert(sizeof(AnimationKey) == 40);

struct AnimationTrack {
    std::wstring name;
    std::vector<AnimationKey> keys;
    bool animated = false;  // some key differs from the first one
};

// Appends the tracks of one file. A record that does not fit the file ends the read with an
// "ERROR:" line; the tracks read before it stay.
void loadAnimation(std::vector<AnimationTrack>& tracks, const std::wstring& path);

// The key of a version-1 file's matrix: translation, the row lengths as scale, and the unit
// quaternion of the upper 3x3 (scale included, then normalised).
AnimationKey keyFromMatrix(const mat44f& m);

struct AnimationBinding {
    Node* node = nullptr;  // borrowed: the tree outlives the animation
    std::vector<AnimationKey> keys;
    mat44f matrix;  // the last matrix computed
    bool enabled = true;
};

class Animation {
public:
    // One binding for every node of the tree named like a track (a track without keys binds
    // nothing); with onlyAnimated, tracks whose keys never change are left out.
    Animation(const std::vector<AnimationTrack>& tracks, Node* root, bool onlyAnimated);

    // Moves every enabled binding to position p (clamped to 0..1); nothing when p is the current
    // position, unless forced.
    void setPosition(float p, bool force = false);
    float getPosition() const { return position; }

    std::vector<AnimationBinding> bindings;
    float position = -1;
};

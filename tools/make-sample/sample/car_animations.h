#pragma once
// The car's node animations: each file moves named nodes from their rest pose (first key,
// position 0) to the moved pose (last key, position 1).
#include <string>
#include <vector>

#include "tools/tzanim/tzanim_model.h"

namespace sample::car {

struct AnimationFile {
    std::string fileName;  // under the car's "animations/" folder
    std::vector<tzanim::AnimationTrack> tracks;
};

// Doors, lights, shift and wiper (the fixed names), then the wing and the extra animations.
std::vector<AnimationFile> buildAnimations();

// The wing and extra files in the order their settings files list them.
std::vector<std::string> wingAnimationFiles();
std::vector<std::string> extraAnimationFiles();

}  // namespace sample::car

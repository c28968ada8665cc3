#pragma once
// Node-animation tracks in memory, as plain values.
#include <string>
#include <vector>

#include "core/vectors.h"

namespace tzanim {

struct AnimationKey {  // 40 bytes in the file, the same in every version from 2
    vec4f rotation{0, 0, 0, 1};  // unit quaternion x, y, z, w
    vec3f translation;
    vec3f scale{1, 1, 1};
};

struct AnimationTrack {
    std::string name;  // 8-bit characters: readers widen each byte to one character
    std::vector<AnimationKey> keys;
};

}  // namespace tzanim

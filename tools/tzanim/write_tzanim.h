#pragma once
// Writes node-animation files (".tzanim"). Version 1 stores every key as a 4x4 matrix, version 2
// and later store the keys as they are; any version below 2 is written the version-1 way.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/mat44f.h"
#include "tools/dw5/dw5_writer.h"
#include "tools/tzanim/tzanim_model.h"

namespace tzanim {

// The version-1 form of a key: the rotation matrix of the quaternion (row vectors), rows 0-2
// scaled by scale x, y, z, translation in elements 12-14.
mat44f keyToMatrix(const AnimationKey& key);

// One track record; the animation files share the model files' primitives (dw5::Dw5Writer),
// so a name is written like a model string: int32 length, then the bytes.
void writeTrack(dw5::Dw5Writer& out, const AnimationTrack& track, int version);

std::vector<uint8_t> writeTzanim(const std::vector<AnimationTrack>& tracks, int version);
bool writeTzanimFile(const std::filesystem::path& path, const std::vector<AnimationTrack>& tracks, int version);

}  // namespace tzanim

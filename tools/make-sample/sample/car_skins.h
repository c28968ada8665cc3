#pragma once
// The car's skins: folders of textures that replace the model's own by file name.
#include <string>
#include <vector>

#include "core/vectors.h"
#include <cstdint>

namespace sample::car {

struct Skin {
    std::string folder;  // under the car's "skins/"
    vec3f paint;
    bool ownRims = false;  // also replaces the rim texture
    vec3f rims;
};

// In the order the folder listing gives them; the first is the factory colour.
std::vector<Skin> skins();

// The picture files of one skin folder.
struct PictureFile {
    std::string name;
    std::vector<uint8_t> bytes;
};
std::vector<PictureFile> skinFiles(const Skin& skin);

}  // namespace sample::car

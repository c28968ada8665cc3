#pragma once
// The whole sample coupe as a model file, at one level of detail.
#include <string>
#include <vector>

#include "tools/dw5/dw5_model.h"
#include "tools/make-sample/sample/car_layout.h"

namespace sample::car {

inline const std::string kCarName = "vantor_gt";

dw5::Model buildCarModel(const Detail& detail);

// The model files of the levels of detail, finest first, as "lods.ini" lists them.
struct LevelOfDetail {
    std::string file;
    Detail detail;
};
std::vector<LevelOfDetail> levelsOfDetail();

// The cockpit camera paths, outside to the driver's eye: "FLYCAM_L_k" from the left,
// "FLYCAM_R_k" from the right.
std::vector<vec3f> cockpitPath(bool left);

}  // namespace sample::car

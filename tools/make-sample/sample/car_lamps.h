#pragma once
// Head and rear lamp units. The glowing parts are meshes named as the light settings name them:
// "LIGHT_HEAD", "LIGHT_DRL", "LIGHT_INDICATOR" at the front, "LIGHT_TAIL" and "LIGHT_BRAKE" at the
// back, one mesh per side under the same name.
#include <vector>

#include "tools/dw5/dw5_model.h"
#include "tools/make-sample/sample/car_layout.h"
#include "tools/make-sample/sample/model_builder.h"

namespace sample::car {

// "HEADLAMP_L" and "HEADLAMP_R" (the nodes the lights animation levels) and "TAILLAMPS".
std::vector<dw5::Node> buildLamps(const ModelBuilder& model, const Detail& detail);

// Where each headlamp unit sits.
vec3f headlampPosition(bool left);

}  // namespace sample::car

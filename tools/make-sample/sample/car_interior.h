#pragma once
// The cabin: tub, dashboard, console, two seats, the steering wheel on "STEER_HR" with its shift
// paddle, the belts (worn ones under "CINTURE_ON", which the showroom hides, and skinned loose
// ones on the pillars) and the interior mirror "MIRROR_C".
#include "tools/dw5/dw5_model.h"
#include "tools/make-sample/sample/car_layout.h"
#include "tools/make-sample/sample/model_builder.h"

namespace sample::car {

dw5::Node buildInterior(const ModelBuilder& model, const Detail& detail);

// The pivot of the shift paddle in the steering wheel's frame.
vec3f shiftPaddlePivot();

}  // namespace sample::car

#pragma once
// The small fixed and moving fittings: grille, splitter, diffuser, exhaust tips, the rear wing
// "WING" with its tilting blade "WING_BLADE", and the wipers "WIPER_L" and "WIPER_R".
#include <vector>

#include "tools/dw5/dw5_model.h"
#include "tools/make-sample/sample/car_layout.h"
#include "tools/make-sample/sample/model_builder.h"

namespace sample::car {

std::vector<dw5::Node> buildTrim(const ModelBuilder& model, const Detail& detail);

// The wiper pivots on the scuttle and the axis they sweep about (the windscreen's normal).
vec3f wiperPivot(bool left);
vec3f wiperAxis();
// The wing at rest, and its blade's pivot in the wing's frame.
vec3f wingPosition();
vec3f wingBladePivot();

}  // namespace sample::car

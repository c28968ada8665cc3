#pragma once
// Wheels and running gear: for each corner the suspension upright "SUSP_xx" at the wheel centre,
// the turning wheel "WHEEL_xx" below it with tyre, rim and brake disc, the caliper on the upright,
// and the suspension links that aim at their "DIR_" markers.
#include "tools/dw5/dw5_model.h"
#include "tools/make-sample/sample/car_layout.h"
#include "tools/make-sample/sample/model_builder.h"

namespace sample::car {

// One "SUSP_xx" subtree.
dw5::Node buildCorner(Corner corner, const ModelBuilder& model, const Detail& detail);
// The "SUSPENSION" subtree: per corner a wishbone "ARM_xx" and a damper "DAMPER_xx", each with
// the marker "DIR_ARM_xx" or "DIR_DAMPER_xx" it points at, all siblings under one parent.
dw5::Node buildSuspensionLinks(const ModelBuilder& model, const Detail& detail);

}  // namespace sample::car

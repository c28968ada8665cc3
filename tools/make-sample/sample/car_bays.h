#pragma once
// What the opened bonnet and boot lid show: the engine bay with the engine, and the luggage bay.
#include <vector>

#include "tools/dw5/dw5_model.h"
#include "tools/make-sample/sample/car_layout.h"
#include "tools/make-sample/sample/model_builder.h"

namespace sample::car {

std::vector<dw5::Node> buildBays(const ModelBuilder& model, const Detail& detail);

}  // namespace sample::car

#pragma once
// The car's materials and the textures embedded in its model file. Skins replace textures by
// file name, so the names here are what a skin folder holds.
#include <string>

#include "core/vectors.h"
#include "tools/make-sample/sample/model_builder.h"

namespace sample::car {

inline const std::string kPaintTexture = "car_paint.png";
inline const std::string kRimTexture = "car_rim.png";

// The factory colour of the paint and the rims.
vec3f factoryPaint();
vec3f factoryRim();

void addCarMaterials(ModelBuilder& model);

}  // namespace sample::car

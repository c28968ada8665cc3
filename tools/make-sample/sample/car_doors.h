#pragma once
// The doors "DOOR_L" and "DOOR_R": each a node at its hinge holding the door skin cut from the
// body, its window, the inner trim panel, the handle and the side mirror with its glass
// "MIRROR_L" or "MIRROR_R".
#include "tools/dw5/dw5_model.h"
#include "tools/make-sample/sample/car_body.h"
#include "tools/make-sample/sample/model_builder.h"

namespace sample::car {

dw5::Node buildDoor(bool left, BodyMeshes& body, const ModelBuilder& model, const Detail& detail);

}  // namespace sample::car

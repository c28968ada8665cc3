#include "render/saved_matrices.h"

#include "render/graphics_manager.h"

SavedMatrices::SavedMatrices(GraphicsManager* graphics_)
    : graphics(graphics_),
      projection(graphics_->getProjection()),
      view(graphics_->getView()),
      world(graphics_->world) {}

SavedMatrices::~SavedMatrices() {
    // The projection first: writing the view also writes the inverse of view x projection.
    graphics->setProjection(projection);
    graphics->setView(view);
    graphics->setWorld(world);
}

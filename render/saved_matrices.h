#pragma once
// Keeps the graphics manager's projection, view and world across a 2-D overlay drawn in the
// middle of a pass, and hands them back when it goes out of scope.
#include "core/mat44f.h"

class GraphicsManager;

class SavedMatrices {
public:
    explicit SavedMatrices(GraphicsManager* graphics);
    ~SavedMatrices();
    SavedMatrices(const SavedMatrices&) = delete;
    SavedMatrices& operator=(const SavedMatrices&) = delete;

private:
    GraphicsManager* graphics;
    mat44f projection;
    mat44f view;
    mat44f world;
};

#pragma once
// A named one-dimensional curve record. Nothing fills or evaluates one yet.
#include <string>
#include <vector>

#include "core/cubic_spline.h"

class Curve {
public:
    virtual ~Curve() = default;

    std::vector<float> xs;
    std::vector<float> ys;
    float first = 0;
    float second = 0;
    CubicSpline<float, float> spline;
    std::wstring name;
};

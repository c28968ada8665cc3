#pragma once
// A smooth 1-D curve through (position, value) points: Catmull-Rom between the points, held flat
// beyond the ends. The car's side and top views are drawn with these.
#include <vector>

#include "core/vectors.h"

namespace sample {

class ProfileCurve {
public:
    // Points in increasing x.
    explicit ProfileCurve(std::vector<vec2f> points);
    float operator()(float x) const;

private:
    std::vector<vec2f> points_;
};

}  // namespace sample

/*
 * Evaluates a Hermite cubic between the two points around x, with tangents from their neighbours,
 * and returns the end values outside the range.
 */
#include "tools/make-sample/sample/profile_curve.h"

#include <algorithm>
#include <utility>

namespace sample {

ProfileCurve::ProfileCurve(std::vector<vec2f> points) : points_(std::move(points)) {}

float ProfileCurve::operator()(float x) const {
    const size_t n = points_.size();
    if (x <= points_.front().x) return points_.front().y;
    if (x >= points_.back().x) return points_.back().y;
    // The search stops at the segment holding x; i never passes n-2, so i + 1 stays valid.
    size_t i = 0;
    while (i + 2 < n && x > points_[i + 1].x) ++i;
    const vec2f& p1 = points_[i];
    const vec2f& p2 = points_[i + 1];
    const vec2f& p0 = i > 0 ? points_[i - 1] : p1;
    const vec2f& p3 = i + 2 < n ? points_[i + 2] : p2;
    const float span = p2.x - p1.x;
    const float t = (x - p1.x) / span;
    // Tangents scaled to this span, so that uneven spacing does not overshoot.
    const float m1 = (p2.y - p0.y) / (p2.x - p0.x == 0 ? 1 : p2.x - p0.x) * span;
    const float m2 = (p3.y - p1.y) / (p3.x - p1.x == 0 ? 1 : p3.x - p1.x) * span;
    const float t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * p1.y + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2.y + (t3 - t2) * m2;
}

}  // namespace sample

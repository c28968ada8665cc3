#pragma once
// A path through 3-D points drawn as one of six kinds of curve, with running lengths measured on
// the Catmull-Rom curve through the points.
#include <vector>

#include "core/cubic_spline.h"
#include "core/spline.h"

class InterpolatingSpline : public Spline {
public:
    enum Type {
        eLinear = 0,
        eBezier = 1,        // Bezier curves by groups of four points
        eCatmulRom = 2,
        eBSpline = 3,       // uniform cubic B-spline, near the points
        eNThBezier = 4,     // one Bezier curve over all points, with the raw parameter
        eCubicSplines = 5,  // natural cubic spline over the running lengths
    };
    // The names of the types, by number.
    static const wchar_t* const typeNames[6];

    InterpolatingSpline() = default;
    ~InterpolatingSpline() override = default;

    // Spline::addPoint of each, with tag 0. Every change of the points (added, loaded, cleared,
    // transformed, lengths recomputed) drops the cached cubic spline.
    void addPoints(const std::vector<vec3f>& list);

    // Replaces the running lengths by arc lengths of the Catmull-Rom curve, sets `closed`, and
    // on a closed path adds the closing segment to the total length.
    void computeLengths();
    // The index i (0 <= i < n - 1) of the segment holding the arc length t * totalLength; n - 1 at
    // or beyond the last point's running length; 0 without points.
    int findSegment(float t) const;
    // The point of the selected kind at t in [0, 1].
    vec3f getPoint(float t);

    CubicSpline<float, vec3f> cubic;  // built on demand for eCubicSplines
    bool cubicBuilt = false;
    int type = eCatmulRom;

protected:
    void pointsChanged() override { cubicBuilt = false; }
};

// The Catmull-Rom segment from pi to pb at u, with the neighbours pa before and pc after.
vec3f catmullRom(const vec3f& pa, const vec3f& pi, const vec3f& pb, const vec3f& pc, float u);

#pragma once
// A polyline through 3-D points with the running length of its points, a loader for point lists
// in CSV files, a closedness test and a linear sampler.
#include <string>
#include <vector>

#include "core/mat44f.h"
#include "core/vectors.h"

struct SplinePoint {
    vec3f pos;
    float cumulativeLength = 0;  // path length from the first point to this one
    int tag = 0;
};

class Spline {
public:
    // First and last points at most this far apart make a closed path.
    static constexpr float kClosedDistance = 75.0f;

    Spline() = default;
    virtual ~Spline() = default;
    // Removes all points; the length becomes 0.
    virtual void clear();

    // Appends a point and extends the running length by its distance from the last point.
    void addPoint(const vec3f& p, int tag = 0);
    // Every point becomes (x, y, z, 1) x m; the lengths are left as they are.
    void transform(const mat44f& m);

    float getLength() const { return points.empty() ? 0.0f : totalLength; }
    int getPointCount() const { return int(points.size()); }
    // At least 2 points, the first and last at most 75 units apart.
    bool isClosed() const;
    // On a closed path indices beyond the ends wrap around; otherwise they are clamped.
    int wrapIndex(int k) const;
    int clampIndex(int k) const;
    // A point on the polyline: t in [0, 1] runs over every segment (on a closed path also the
    // closing one from the last point back to the first). (0, 0, 0) without points.
    vec3f getPointAt(float t) const;

    // Appends the points of a CSV file: "x,y,z" or "x y z" per line, the first line deciding which;
    // coordinates a line does not give keep the previous line's values (0 on the first line).
    void loadCSV(const std::wstring& path);

    std::vector<SplinePoint> points;
    float totalLength = 0;
    bool closed = false;  // set by InterpolatingSpline::computeLengths only

protected:
    // Called after every change of the points (added, cleared, transformed), for derived classes
    // that cache something built from them.
    virtual void pointsChanged() {}
};

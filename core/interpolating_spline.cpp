/*
 * Evaluates a path of points as one of six kinds of curve. computeLengths measures each segment
 * along the Catmull-Rom curve and stores running lengths and totalLength. getPoint turns t into a
 * fraction of that length, uses findSegment to pick the segment, and blends the neighbouring
 * points by the selected kind. The eCubicSplines curve is built on first use and kept until
 * pointsChanged clears cubicBuilt.
 */
#include "core/interpolating_spline.h"

#include <algorithm>
#include <cmath>

const wchar_t* const InterpolatingSpline::typeNames[6] = {L"eLinear",    L"eBezier",    L"eCatmulRom",
                                                           L"eBSpline",   L"eNThBezier", L"eCubicSplines"};

// The weights of pi are 1 and of the others 0 at u = 0, and pb's weight is 1 at u = 1, so the
// curve passes through pi and pb; pa and pc only set the tangents.
vec3f catmullRom(const vec3f& pa, const vec3f& pi, const vec3f& pb, const vec3f& pc, float u) {
    const float u2 = u * u, u3 = u2 * u;
    return (pa * (-u3 + 2 * u2 - u) + pi * (3 * u3 - 5 * u2 + 2) + pb * (-3 * u3 + 4 * u2 + u) +
            pc * (u3 - u2)) *
           0.5f;
}

namespace {
// The uniform B-spline weights add up to 6 before the scaling; at u = 0 they are (1, 4, 1, 0) / 6,
// so the curve passes near pi, not through it.
vec3f bspline(const vec3f& pa, const vec3f& pi, const vec3f& pb, const vec3f& pc, float u) {
    const float v = 1 - u;
    const float u2 = u * u, u3 = u2 * u;
    return (pa * (v * v * v) + pi * (3 * u3 - 6 * u2 + 4) + pb * (-3 * u3 + 3 * u2 + 3 * u + 1) + pc * u3) *
           (1.0f / 6.0f);
}

// Length of a Catmull-Rom segment, summed over straight steps between 1001 samples.
float segmentLength(const vec3f& pa, const vec3f& pi, const vec3f& pb, const vec3f& pc) {
    float sum = 0;
    // Starting from pi, which the curve reaches at u = 0, makes the first step measure zero, so
    // the sum covers the segment from pi onwards.
    vec3f prev = pi;
    for (float u = 0; u <= 1; u += 0.001f) {
        const vec3f p = catmullRom(pa, pi, pb, pc, u);
        sum += (p - prev).length();
        prev = p;
    }
    return sum;
}

// The factorial as a double, because int would overflow past 12!; 0 and 1 both give 1.
double factorial(int k) {
    double f = 1;
    for (int i = 2; i <= k; ++i) f *= i;
    return f;
}
}  // namespace

void InterpolatingSpline::addPoints(const std::vector<vec3f>& list) {
    for (const vec3f& p : list) addPoint(p, 0);
}

// Point 0's running length is not written here; point i gets the length from point 0 up to it, and
// segment i - 1 to i takes its outer neighbours through wrapIndex.
void InterpolatingSpline::computeLengths() {
    const int n = getPointCount();
    if (n == 0) return;
    float sum = 0;
    for (int i = 1; i < n; ++i) {
        sum += segmentLength(points[wrapIndex(i - 2)].pos, points[i - 1].pos, points[i].pos,
                             points[wrapIndex(i + 1)].pos);
        points[i].cumulativeLength = sum;
    }
    closed = isClosed();
    // The closing segment from the last point back to point 0 goes into totalLength only; no point
    // stores it, so findSegment answers n - 1 for any arc length along it.
    if (closed) sum += segmentLength(points[n - 2].pos, points[n - 1].pos, points[0].pos, points[1].pos);
    totalLength = sum;
    pointsChanged();
}

// Starts from a guess that treats the segments as equal, then walks down while segment i starts
// past c and up while the next one starts at or before c. Example: running lengths 0, 1, 2, 5, 8,
// total 8, t = 0.6: c = 4.8, guess floor(4 * 0.6) = 2; 2 <= 4.8 and 5 > 4.8, so the answer is 2.
int InterpolatingSpline::findSegment(float t) const {
    const int n = getPointCount();
    if (n == 0) return 0;
    const float c = t * totalLength;
    if (c >= points[n - 1].cumulativeLength) return n - 1;
    float guess = std::floor(float(n - 1) * t);
    int i = guess > 0 ? int(std::fmin(guess, float(n - 2))) : 0;
    while (i > 0 && points[i].cumulativeLength > c) --i;
    while (i < n - 2 && points[i + 1].cumulativeLength <= c) ++i;
    return i;
}

vec3f InterpolatingSpline::getPoint(float t) {
    const int n = getPointCount();
    if (n == 0) return vec3f();
    if (t > 1) t = 1;
    if (t <= 0) return points[0].pos;

    // The fraction of the total length at point k; every point gives 0 when totalLength is 0.
    auto param = [&](int k) { return totalLength != 0 ? points[k].cumulativeLength / totalLength : 0.0f; };
    const int i = findSegment(t);
    const int a = wrapIndex(i - 1), b = wrapIndex(i + 1), c = wrapIndex(i + 2);
    // When b's parameter lies below i's, as on a segment that wraps back to an earlier point,
    // adding 1 gives the gap across the end, e.g. from 0.8 to 0.1 a span of 0.3.
    float span = param(b) - param(i);
    if (span < 0) span += 1;
    // u is t's place inside the segment, 0 at point i and 1 at point b.
    const float u = span > 0 ? (t - param(i)) / span : 0.0f;

    switch (type) {
    case eLinear:
        if (!(span > 0)) return points[i].pos;
        return points[i].pos + (points[b].pos - points[i].pos) * u;

    case eBezier: {
        if (n < 4) return vec3f();
        // Segment i uses the group of four points starting at 4 * (i / 4), the indices clamped to
        // the last point; for example i = 5 gives points 4 to 7. Its parameter runs over the whole
        // group's span, not segment i's.
        const int g = i / 4;
        int q[4];
        for (int k = 0; k < 4; ++k) q[k] = std::min(4 * g + k, n - 1);
        float groupSpan = param(q[3]) - param(q[0]);
        if (groupSpan < 0) groupSpan += 1;
        if (!(groupSpan > 0)) return vec3f();
        const float v = (t - param(q[0])) / groupSpan;
        const float w = 1 - v;
        return points[q[0]].pos * (w * w * w) + points[q[1]].pos * (3 * w * w * v) +
               points[q[2]].pos * (3 * w * v * v) + points[q[3]].pos * (v * v * v);
    }

    case eCatmulRom:
        if (n < 4) return vec3f();
        // A segment of zero span answers the last point.
        if (!(span > 0)) return points[n - 1].pos;
        return catmullRom(points[a].pos, points[i].pos, points[b].pos, points[c].pos, u);

    case eBSpline:
        if (n < 4) return vec3f();
        if (!(span > 0)) return vec3f();
        return bspline(points[a].pos, points[i].pos, points[b].pos, points[c].pos, u);

    case eNThBezier: {
        // Weights each point by its Bernstein polynomial in the raw t, not the arc-length fraction
        // used by the other kinds.
        const int degree = n - 1;
        vec3f sum;
        if (degree <= 170) {
            // The binomial coefficients from factorials, exact enough in double up to 170!.
            const double top = factorial(degree);
            for (int k = 0; k <= degree; ++k) {
                const double w = top / (factorial(k) * factorial(degree - k)) * std::pow(1.0 - t, degree - k) *
                                 std::pow(double(t), k);
                sum += points[k].pos * float(w);
            }
        } else {
            // Beyond that the factorials leave double range: the same weights in logarithms.
            if (t >= 1) return points[n - 1].pos;
            const double lt = std::log(double(t)), l1t = std::log(1.0 - t);
            const double lgTop = std::lgamma(degree + 1.0);
            for (int k = 0; k <= degree; ++k) {
                const double lw =
                    lgTop - std::lgamma(k + 1.0) - std::lgamma(degree - k + 1.0) + k * lt + (degree - k) * l1t;
                sum += points[k].pos * float(std::exp(lw));
            }
        }
        return sum;
    }

    case eCubicSplines:
        // The knots are the arc-length fractions of the points and the values their positions; the
        // build runs once until a change of the points clears cubicBuilt.
        if (!cubicBuilt) {
            std::vector<float> xs;
            std::vector<vec3f> ys;
            xs.reserve(n);
            ys.reserve(n);
            for (int k = 0; k < n; ++k) {
                xs.push_back(param(k));
                ys.push_back(points[k].pos);
            }
            cubic.build(xs, ys);
            cubicBuilt = true;
        }
        return cubic.evaluate(t);

    default:
        return vec3f();
    }
}

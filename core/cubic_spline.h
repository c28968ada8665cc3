#pragma once
// A natural cubic spline (second derivative 0 at both ends) of one value type over a parameter.
// The value type needs +, -, * by a float and / by a float, and its value-initialised form is
// zero (float and vec3f both qualify). All arithmetic is per component, in single precision.
#include <cstddef>
#include <vector>

#include "platform/os/print.h"

template <typename X, typename Y>
class CubicSpline {
public:
    // On [x, next segment's x): a + b s + c s^2 + d s^3 with s = p - x.
    struct Segment {
        X x;
        Y a, b, c, d;
    };

    virtual ~CubicSpline() = default;

    // Fits the spline through (xs[k], ys[k]); the parameters must not decrease. The two errors
    // (lists of different lengths, fewer than three points) are printed and leave an empty spline.
    // A span of length zero is a point: of points with one parameter the first stands for all.
    bool build(const std::vector<X>& xs_, const std::vector<Y>& ys_) {
        segments.clear();
        if (xs_.size() != ys_.size()) {
            os::print("CubicSpline :: [ERROR] X and Y must be the same size\n");
            return false;
        }
        if (xs_.size() < 3) {
            os::print("CubicSpline :: [ERROR] Must have at least three points for interpolation\n");
            return false;
        }
        std::vector<X> xs;
        std::vector<Y> ys;
        for (std::size_t k = 0; k < xs_.size(); ++k)
            if (xs.empty() || xs_[k] != xs.back()) {
                xs.push_back(xs_[k]);
                ys.push_back(ys_[k]);
            }
        if (xs.size() == 1) {
            // Every parameter the same: a point, held on both sides.
            segments.push_back(Segment{xs[0], ys[0], Y{}, Y{}, Y{}});
            return true;
        }
        const std::size_t m = xs.size() - 1;
        std::vector<X> h(m), l(m + 1), mu(m + 1);
        std::vector<Y> alpha(m + 1), z(m + 1), c(m + 1);
        for (std::size_t k = 0; k < m; ++k) h[k] = xs[k + 1] - xs[k];
        for (std::size_t k = 1; k < m; ++k)
            alpha[k] = (ys[k + 1] - ys[k]) * (X(3) / h[k]) - (ys[k] - ys[k - 1]) * (X(3) / h[k - 1]);

        l[0] = 1;
        mu[0] = 0;
        z[0] = Y{};
        for (std::size_t k = 1; k < m; ++k) {
            l[k] = X(2) * (xs[k + 1] - xs[k - 1]) - h[k - 1] * mu[k - 1];
            mu[k] = h[k] / l[k];
            z[k] = (alpha[k] - z[k - 1] * h[k - 1]) / l[k];
        }
        z[m] = Y{};
        c[m] = Y{};

        std::vector<Y> b(m), d(m);
        for (std::size_t k = m; k-- > 0;) {
            c[k] = z[k] - c[k + 1] * mu[k];
            b[k] = (ys[k + 1] - ys[k]) / h[k] - (c[k + 1] + c[k] * X(2)) * h[k] / X(3);
            d[k] = (c[k + 1] - c[k]) / (X(3) * h[k]);
        }
        segments.reserve(m);
        for (std::size_t k = 0; k < m; ++k) segments.push_back(Segment{xs[k], ys[k], b[k], c[k], d[k]});
        return true;
    }

    // The value at p: the last segment whose x is below p (the first when p is at or below its x),
    // extended beyond the ends. Zero when the spline is empty.
    Y evaluate(X p) const {
        if (segments.empty()) return Y{};
        std::size_t lo = 0, hi = segments.size();  // first segment with x >= p, by bisection
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (segments[mid].x < p)
                lo = mid + 1;
            else
                hi = mid;
        }
        const Segment& s = segments[lo == 0 ? 0 : lo - 1];
        const X u = p - s.x;
        return s.a + s.b * u + s.c * (u * u) + s.d * (u * u * u);
    }

    std::vector<Segment> segments;
};

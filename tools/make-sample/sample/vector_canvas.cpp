/*
 * Shapes are filled into a float buffer that holds premultiplied RGBA, starting fully transparent,
 * and each fill is composited over what earlier fills left. png() divides the colour back by alpha
 * and writes straight 8-bit RGBA. Each shape function returns a signed pixel distance that is
 * negative inside, and fill turns it into coverage. The result depends on the order of fill calls.
 */
#include "tools/make-sample/sample/vector_canvas.h"

#include <algorithm>
#include <cmath>

#include "tools/image/image_fixtures.h"
#include "tools/make-sample/sample/frame.h"

namespace sample {
namespace {

float length(vec2f v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float dot2(vec2f a, vec2f b) { return a.x * b.x + a.y * b.y; }
vec2f sub(vec2f a, vec2f b) { return {a.x - b.x, a.y - b.y}; }
float cross2(vec2f a, vec2f b) { return a.x * b.y - a.y * b.x; }

}  // namespace

VectorCanvas::VectorCanvas(int width, int height)
    : width_(width), height_(height), premultiplied_(size_t(width) * size_t(height), Colour{0, 0, 0, 0}) {}

void VectorCanvas::fill(const Distance& distance, const Colour& colour) {
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Coverage ramps across one pixel: a distance of -0.5 or less covers fully, +0.5 or
            // more not at all, and a centre exactly on the edge gets 0.5. For example, a distance
            // of 0.2 gives 0.3.
            const float coverage = clamp01(0.5f - distance({float(x) + 0.5f, float(y) + 0.5f}));
            if (coverage <= 0) continue;
            const float a = colour[3] * coverage;
            Colour& dst = premultiplied_[size_t(y) * size_t(width_) + size_t(x)];
            // This is premultiplied "over": the source's straight colour is scaled by its
            // effective alpha, and what lies below is attenuated by the remaining transparency.
            for (int k = 0; k < 3; ++k) dst[size_t(k)] = colour[size_t(k)] * a + dst[size_t(k)] * (1 - a);
            dst[3] = a + dst[3] * (1 - a);
        }
    }
}

Png VectorCanvas::png() const {
    imagetools::Bytes rgba(premultiplied_.size() * 4);
    for (size_t i = 0; i < premultiplied_.size(); ++i) {
        const Colour& c = premultiplied_[i];
        for (int k = 0; k < 4; ++k) {
            // Colour is un-premultiplied for the PNG; a pixel that no fill touched has zero alpha
            // and is written as transparent black.
            const float value = k == 3 ? c[3] : (c[3] > 0 ? c[size_t(k)] / c[3] : 0.0f);
            rgba[i * 4 + size_t(k)] = uint8_t(std::lround(clamp01(value) * 255));
        }
    }
    return imagetools::pngBytes(uint32_t(width_), uint32_t(height_), rgba);
}

namespace shape {

float box(vec2f p, vec2f centre, vec2f halfSize, float corner) {
    const float qx = std::fabs(p.x - centre.x) - (halfSize.x - corner);
    const float qy = std::fabs(p.y - centre.y) - (halfSize.y - corner);
    // The length term measures outside distance past the rounded corners, and the min term is the
    // negative depth inside. For example, with centre (0,0), half size (4,2), corner 0 and
    // p=(5,0): qx=1, qy=-2, so the distance is 1+0=1.
    return length({std::max(qx, 0.0f), std::max(qy, 0.0f)}) + std::min(std::max(qx, qy), 0.0f) - corner;
}

float circle(vec2f p, vec2f centre, float radius) { return length(sub(p, centre)) - radius; }

float ring(vec2f p, vec2f centre, float radius, float halfWidth) {
    return std::fabs(length(sub(p, centre)) - radius) - halfWidth;
}

float segment(vec2f p, vec2f a, vec2f b, float halfWidth) {
    const vec2f pa = sub(p, a), ba = sub(b, a);
    // h is clamped to [0,1] so the nearest point stays between a and b rather than on the infinite
    // line.
    const float h = clamp01(dot2(pa, ba) / dot2(ba, ba));
    return length({pa.x - ba.x * h, pa.y - ba.y * h}) - halfWidth;
}

float triangle(vec2f p, vec2f a, vec2f b, vec2f c) {
    const vec2f corners[3] = {a, b, c};
    float nearest = 1e30f;
    int sides = 0;
    for (int i = 0; i < 3; ++i) {
        const vec2f from = corners[i], to = corners[(i + 1) % 3];
        nearest = std::min(nearest, segment(p, from, to, 0));
        // Counts the sides that have p on their left; p is inside when it lies on the same side of
        // all three edges.
        if (cross2(sub(to, from), sub(p, from)) > 0) ++sides;
    }
    const bool inside = sides == 0 || sides == 3;  // either winding
    return inside ? -nearest : nearest;
}

float arc(vec2f p, vec2f centre, float radius, float halfWidth, float from, float to) {
    const vec2f d = sub(p, centre);
    // y is negated because screen y grows downward, so angles run counter-clockwise with y up. The
    // loop below lifts the angle to at least from, and anything beyond to is measured to the round
    // caps at the two ends instead of the ring.
    float angle = std::atan2(-d.y, d.x);
    while (angle < from) angle += 2 * kPi;
    if (angle <= to) return ring(p, centre, radius, halfWidth);
    auto end = [&](float a) { return vec2f{centre.x + radius * std::cos(a), centre.y - radius * std::sin(a)}; };
    return std::min(circle(p, end(from), halfWidth), circle(p, end(to), halfWidth));
}

}  // namespace shape
}  // namespace sample

#pragma once
// A small rasteriser for flat GUI pictures: shapes given as signed distances (in pixels, negative
// inside) are filled with one colour each, anti-aliased over one pixel, and composited in order.
#include <array>
#include <functional>
#include <vector>

#include "core/vectors.h"
#include "tools/make-sample/sample/texture_painter.h"

namespace sample {

using Colour = std::array<float, 4>;  // straight RGBA, 0 .. 1
using Distance = std::function<float(vec2f p)>;  // p: pixel centre, (0, 0) the top-left corner

class VectorCanvas {
public:
    VectorCanvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    void fill(const Distance& shape, const Colour& colour);
    Png png() const;

private:
    int width_, height_;
    std::vector<Colour> premultiplied_;
};

// Distances of the shapes the pictures are made of.
namespace shape {
float box(vec2f p, vec2f centre, vec2f halfSize, float corner);
float circle(vec2f p, vec2f centre, float radius);
float ring(vec2f p, vec2f centre, float radius, float halfWidth);
float segment(vec2f p, vec2f a, vec2f b, float halfWidth);
float triangle(vec2f p, vec2f a, vec2f b, vec2f c);
// Part of a ring between two angles (radians, counter-clockwise from +x, y up on screen).
float arc(vec2f p, vec2f centre, float radius, float halfWidth, float from, float to);
}  // namespace shape

}  // namespace sample

// The rectangle's strict hit test: the hover and drop tests of forms, buttons, icons and spinner
// captions leave the border out.
#include <gtest/gtest.h>

#include "gui/rect.h"

namespace {

TEST(RectTest, StrictlyContainsLeavesEveryEdgeOut) {
    const tzgui::Rect r{10, 20, 30, 40};  // left, right, top, bottom
    struct Case {
        float x, y;
        bool inside;
    };
    const Case cases[] = {
        {15, 35, true},    {10.01f, 30.01f, true}, {19.99f, 39.99f, true},  // inside, also next to the corners
        {10, 35, false},   {20, 35, false},        {15, 30, false},    {15, 40, false},  // on an edge
        {10, 30, false},   {20, 40, false},                                              // on a corner
        {9, 35, false},    {21, 35, false},        {15, 29, false},    {15, 41, false},  // beyond
    };
    for (const Case& c : cases) EXPECT_EQ(r.strictlyContains(c.x, c.y), c.inside) << c.x << ", " << c.y;

    const tzgui::Rect empty{10, 10, 30, 30};  // no width, no height: nothing is inside
    EXPECT_FALSE(empty.strictlyContains(10, 30));
}

}  // namespace

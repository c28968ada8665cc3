// The sample car's cockpit paths run through open air: from beside the car, behind the open door,
// through the door opening above the belt line and under the roof to the driver's eye. The viewer
// flies them both ways (leaving, it takes the right-hand path in reverse), so a path that cut
// through a panel would fill frames with paint.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/make-sample/sample/car_body.h"
#include "tools/make-sample/sample/car_layout.h"
#include "tools/make-sample/sample/car_model.h"
#include "tools/make-sample/sample/frame.h"

namespace {

using namespace sample::car;

// Points every 2 cm along the straight pieces between the path's points.
std::vector<vec3f> samples(const std::vector<vec3f>& path) {
    std::vector<vec3f> out;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const vec3f a = path[i], b = path[i + 1];
        const vec3f d = b - a;
        const int steps = std::max(1, int(std::sqrt(dot(d, d)) / 0.02f));
        for (int k = 0; k < steps; ++k) out.push_back(a + d * (float(k) / float(steps)));
    }
    out.push_back(path.back());
    return out;
}

class CockpitPath : public testing::TestWithParam<bool> {};

TEST_P(CockpitPath, EndsAtTheEyeAndStartsOutsideTheCar) {
    const std::vector<vec3f> path = cockpitPath(GetParam());
    ASSERT_GE(path.size(), 3u);
    const vec3f end = path.back() - driverEye();
    EXPECT_LT(dot(end, end), 1e-6f);
    // The first point stands clear of the body and of the open door's tip.
    EXPECT_GT(std::fabs(path.front().x), halfWidth(path.front().z) + 1.2f);
}

TEST_P(CockpitPath, NeverEntersTheBodyOrTheRoof) {
    for (const vec3f& p : samples(cockpitPath(GetParam()))) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y << ", " << p.z);
        // Beside the body or above its deck.
        if (std::fabs(p.x) < halfWidth(p.z) + 0.03f) EXPECT_GT(p.y, deckHeight(p.z) + 0.05f);
        // Under the roof wherever the canopy covers the point.
        if (std::fabs(p.x) < canopyHalfWidth(p.z) && p.z > -1.6f && p.z < 1.05f) EXPECT_LT(p.y, roofHeight(p.z) - 0.1f);
    }
}

TEST_P(CockpitPath, CrossesTheSideThroughTheDoorOpeningBehindTheOpenDoor) {
    const float hingeX = std::fabs(doorHinge(true).x), hingeZ = doorHinge(true).z;
    const float open = sample::radians(kDoorOpenDegrees);
    const float doorTipX = hingeX + (kDoorFrontZ - kDoorRearZ) * std::sin(open);
    int crossings = 0;
    vec3f previous = cockpitPath(GetParam()).front();
    for (const vec3f& p : samples(cockpitPath(GetParam()))) {
        SCOPED_TRACE(testing::Message() << "at " << p.x << ", " << p.y << ", " << p.z);
        // Outside the body, beside the swung-out door, the path stays behind the door's panel.
        const float ax = std::fabs(p.x);
        if (ax > hingeX && ax < doorTipX) EXPECT_LT(p.z, hingeZ - (ax - hingeX) / std::tan(open) - 0.15f);
        // Where the path passes the canopy's side, it passes the door glass's opening (the glass
        // swings away with the door), clear of the pillars.
        const float side = canopyHalfWidth(p.z);
        if ((std::fabs(previous.x) >= side) != (ax >= side)) {
            ++crossings;
            EXPECT_GT(p.z, kDoorRearZ + 0.16f);
            EXPECT_LT(p.z, kDoorFrontZ - 0.22f);
        }
        previous = p;
    }
    EXPECT_EQ(crossings, 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, CockpitPath, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info) { return std::string(info.param ? "Left" : "Right"); });

}  // namespace

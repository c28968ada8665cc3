// The processor-side parts of the kit: colour matrix and exposure adaptation.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/postfx/color_matrix.h"
#include "platform/postfx/exposure_adaptation.h"

namespace {

using Colour = std::array<float, 3>;

// Compares channel by channel with an absolute tolerance and names the failing channel, so a
// mismatch points straight at red, green or blue.
void expectColour(const Colour& got, const Colour& want, float tolerance = 1e-4f) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "channel " << i;
}

TEST(ColorMatrix, NeutralAdjustmentsChangeNothing) {
    const pfx::ColorMatrix m = pfx::ColorMatrix::fromAdjustments(pfx::ColorAdjustments{});
    expectColour(m.apply({0.3f, 0.6f, 0.9f}), {0.3f, 0.6f, 0.9f});
}

TEST(ColorMatrix, EachAdjustmentDoesWhatItSays) {
    pfx::ColorAdjustments a;
    a.saturation = 0;
    Colour grey = pfx::ColorMatrix::fromAdjustments(a).apply({1, 0, 0});
    // With saturation 0 each channel becomes the luminance, so pure red keeps only its own weight,
    // 0.2126, in all three channels.
    expectColour(grey, {0.2126f, 0.2126f, 0.2126f});

    a = {};
    a.contrast = 2;
    // Contrast 2 doubles each channel's distance from 0.5: 0.25 goes to 0, 0.75 goes to 1, and 0.5
    // stays where it is.
    expectColour(pfx::ColorMatrix::fromAdjustments(a).apply({0.5f, 0.25f, 0.75f}), {0.5f, 0, 1});

    a = {};
    a.brightness = 0.5f;
    // Brightness 0.5 halves each channel here, so 1 becomes 0.5 and 0 stays 0.
    expectColour(pfx::ColorMatrix::fromAdjustments(a).apply({0.5f, 1, 0}), {0.25f, 0.5f, 0});

    a = {};
    // A full turn of hue, 2π, must give back the input colour unchanged.
    a.hue = 2 * 3.14159265f;
    expectColour(pfx::ColorMatrix::fromAdjustments(a).apply({0.2f, 0.4f, 0.8f}), {0.2f, 0.4f, 0.8f});
    a.hue = 2 * 3.14159265f / 3;   // a third of a turn: red becomes green
    expectColour(pfx::ColorMatrix::fromAdjustments(a).apply({1, 0, 0}), {0, 1, 0});

    a = {};
    a.sepia = 1;
    const Colour s = pfx::ColorMatrix::fromAdjustments(a).apply({1, 1, 1});
    // Sepia applied to white must order the channels as red above green above blue; only the order
    // is checked, not the values.
    EXPECT_GT(s[0], s[1]);
    EXPECT_GT(s[1], s[2]);
}

TEST(ColorMatrix, WarmLightIsRedderAndAWarmBalanceBluer) {
    pfx::ColorAdjustments a;
    a.colourTemperature = 3000;
    Colour c = pfx::ColorMatrix::fromAdjustments(a).apply({1, 1, 1});
    // A colour temperature of 3000 must push white towards red by a margin of more than 0.3; a
    // white balance of 3000 pushes it the other way, towards blue.
    EXPECT_GT(c[0], c[2] + 0.3f);
    a = {};
    a.whiteBalance = 3000;
    c = pfx::ColorMatrix::fromAdjustments(a).apply({1, 1, 1});
    EXPECT_GT(c[2], c[0]);
    // The blue channel must also be finite, not merely larger than red.
    EXPECT_TRUE(std::isfinite(c[2]));
    // Temperatures of 0 (a key a set left out) count as neutral.
    a.whiteBalance = 0;
    a.colourTemperature = 0;
    expectColour(pfx::ColorMatrix::fromAdjustments(a).apply({0.5f, 0.5f, 0.5f}), {0.5f, 0.5f, 0.5f});
}

TEST(ExposureAdaptation, WantedExposureStaysInTheRange) {
    pfx::AutoExposureSettings s;
    s.target = 0.5f;
    s.minExposure = 0.5f;
    s.maxExposure = 4;
    // The wanted exposure is target over luminance, clamped to the range: 0.5 / 0.25 = 2; 0.5 /
    // 0.01 = 50 clamps to 4; and 0.5 / 10 = 0.05 clamps to 0.5.
    EXPECT_FLOAT_EQ(pfx::ExposureAdaptation::wantedExposure(0.25f, s), 2);
    EXPECT_FLOAT_EQ(pfx::ExposureAdaptation::wantedExposure(0.01f, s), 4);
    EXPECT_FLOAT_EQ(pfx::ExposureAdaptation::wantedExposure(10, s), 0.5f);
    // Black and NaN luminance both give the maximum exposure rather than an infinite or NaN one.
    EXPECT_FLOAT_EQ(pfx::ExposureAdaptation::wantedExposure(0, s), 4) << "black";
    EXPECT_FLOAT_EQ(pfx::ExposureAdaptation::wantedExposure(NAN, s), 4);
    // With the bounds swapped to min 4 and max 0.5, the value 50 must still clamp to 4.
    std::swap(s.minExposure, s.maxExposure);
    EXPECT_FLOAT_EQ(pfx::ExposureAdaptation::wantedExposure(0.01f, s), 4) << "bounds in either order";
}

TEST(ExposureAdaptation, FollowsWithTheDelay) {
    pfx::AutoExposureSettings s;
    s.target = 1;
    s.maxExposure = 10;
    s.delay = 0;
    pfx::ExposureAdaptation a;
    EXPECT_FALSE(a.measured());
    // With no delay the exposure jumps straight to target over luminance: first 1 / 0.5 = 2, then
    // 1 / 0.25 = 4.
    EXPECT_FLOAT_EQ(a.update(0.5f, 0.1f, s), 2);
    EXPECT_FLOAT_EQ(a.update(0.25f, 0.1f, s), 4) << "no delay: at once";
    s.delay = 2;
    // With a delay of 2 and a step of 2 seconds, the exposure covers 1 - e^(-2/2) of the distance
    // of 3 between the current 4 and the wanted 1.
    EXPECT_NEAR(a.update(1, 2, s), 4 - 3 * (1 - std::exp(-1.0f)), 1e-5);
    const float before = a.exposure();
    // A negative frame time must leave the exposure exactly where it was.
    EXPECT_FLOAT_EQ(a.update(1, -1, s), before) << "time never runs backwards";
    // After reset the exposure reads 1 again.
    a.reset();
    EXPECT_FLOAT_EQ(a.exposure(), 1);
}

}  // namespace

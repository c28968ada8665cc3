// The kit on a real device: known inputs, pixels read back.
#include <cmath>

#include "tests/platform_postfx/postfx_fixture.h"

namespace postfxtest {
namespace {

using pfx::feature::Core;

// An opaque grey with the value v in each colour channel.
Rgba uniform(float v) { return {v, v, v, 1}; }

// A full-size colour image with the same value at every pixel.
FloatImage flat(float v) {
    return makeColourImage([v](uint32_t, uint32_t) { return uniform(v); });
}

// One tone-mapping case: the curve code, exposure and gamma, a flat HDR input, and the 8-bit value
// expected back.
struct ToneCase {
    const char* name;
    int32_t curve;
    float exposure, gamma, hdr;
    int expected;   // 8-bit output
};
// Lets a failing case print its name in gtest output instead of a byte dump of the struct.
void PrintTo(const ToneCase& c, std::ostream* out) { *out << c.name; }

class ToneMapping : public PostFxTest, public ::testing::WithParamInterface<ToneCase> {};

TEST_P(ToneMapping, MapsAKnownHdrValueToItsLdrValue) {
    const ToneCase& c = GetParam();
    const FloatImage source = flat(c.hdr);
    // The source is flat, so every output pixel should land on the same 8-bit value.
    makeContext(Core, &source);
    pfx::ToneMappingSettings t;
    t.curve = c.curve;
    t.exposure = c.exposure;
    t.gamma = c.gamma;
    kit_->setToneMapping(t);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    // Checked to within one 8-bit step, both at the centre and at a pixel near the left edge.
    EXPECT_NEAR(red(kSize / 2, kSize / 2), c.expected, 1);
    EXPECT_NEAR(pixel(3, 60).b, c.expected, 1) << "the whole image, not only the centre";
}

// Worked values: linear 0.25 gives 0.25 × 255 ≈ 64; linear 4 clamps to 255; with exposure 2 the
// exponential curve gives 1 - e^-2 ≈ 0.865, about 220; gamma 0 leaves linear 0.5 as 0.5, which is
// 128.
INSTANTIATE_TEST_SUITE_P(Curves, ToneMapping,
                         ::testing::Values(
                             // (1 - e^-1)^(1 / 2.2) = 0.8118
                             ToneCase{"exponential", pfx::toneCurve::Exponential, 1, 2.2f, 1, 207},
                             // 0.5^(1 / 2.2) = 0.7297
                             ToneCase{"reinhard", pfx::toneCurve::Reinhard, 1, 2.2f, 1, 186},
                             ToneCase{"linear", pfx::toneCurve::Linear, 1, 1, 0.25f, 64},
                             ToneCase{"linearClamps", pfx::toneCurve::Linear, 1, 1, 4, 255},
                             // An unknown code takes the exponential curve; exposure 2: 1 - e^-2.
                             ToneCase{"unknownCode", 7, 2, 1, 1, 220},
                             // Gamma 0 (a key a set left out) means no encoding, not a division by 0.
                             ToneCase{"gammaZero", pfx::toneCurve::Linear, 1, 0, 0.5f, 128}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostFxTest, HigherExposureIsBrighter) {
    const FloatImage source = flat(0.2f);
    makeContext(Core, &source);
    pfx::ToneMappingSettings t = plainToneMapping();
    t.curve = pfx::toneCurve::Exponential;
    // Starting at -1 lets the first exposure pass whatever it gives; each later exposure must then
    // be strictly brighter than the one before.
    int previous = -1;
    // Each doubling of exposure must raise the red value at the same pixel.
    for (float exposure : {0.5f, 1.0f, 2.0f, 4.0f}) {
        t.exposure = exposure;
        kit_->setToneMapping(t);
        ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
        const int now = red(20, 20);
        EXPECT_GT(now, previous) << "exposure " << exposure;
        previous = now;
    }
}

TEST_F(PostFxTest, VignettingDarkensTheCornersNotTheCentre) {
    const FloatImage source = flat(0.5f);
    makeContext(Core, &source);
    pfx::VignettingSettings v;
    v.strength = 0.8f;
    kit_->setVignetting(v);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    // The centre stays at the plain 0.5 level, which is 128, while each of the four corners must
    // drop below 40.
    EXPECT_NEAR(red(kSize / 2, kSize / 2), 128, 1);
    for (auto [x, y] : {std::pair{0u, 0u}, {kSize - 1, 0u}, {0u, kSize - 1}, {kSize - 1, kSize - 1}})
        EXPECT_LT(red(x, y), 40) << x << "," << y;
    // A pixel two rows from the top must be darker than one a quarter of the way down the same
    // column, so the darkening grows towards the edge.
    EXPECT_LT(red(kSize / 2, 2), red(kSize / 2, kSize / 4)) << "darker towards the edge";
}

TEST_F(PostFxTest, DepthOfFieldBlursOnlyWhatIsOutOfFocus) {
    // Columns alternate black and white; the left half lies at the focus distance, the right
    // half far behind it.
    const FloatImage source = makeColourImage([](uint32_t x, uint32_t) { return uniform(float((x / 2) % 2)); });
    // The near and far planes are shared by the depth image and the camera, so the projected
    // depths decode back to the same distances.
    const float n = 0.05f, f = 1000;
    const FloatImage depth = makeDepthImage([&](uint32_t x, uint32_t) {
        // The left half lies at 0.2, the same as the focus distance set below, and the right half
        // lies at 100.
        return projectedDepth(x < kSize / 2 ? 0.2f : 100.0f, n, f);
    });
    // DepthSource must be in the feature set for setDepthSource to be usable here.
    makeContext(Core | pfx::feature::DepthSource, &source);
    pfx::DepthSource d;
    d.view = depth.view.get();
    d.width = d.height = kSize;
    d.format = gpu::format::R32_FLOAT;
    ASSERT_EQ(kit_->setDepthSource(d), pfx::Result::Ok);
    pfx::CameraSettings camera;
    camera.nearPlane = n;
    camera.farPlane = f;
    camera.fieldOfView = 0.7854f;
    kit_->setCamera(camera);
    pfx::DepthOfFieldSettings dof;
    dof.enabled = true;
    dof.focusDistance = 0.2f;
    dof.fNumber = 1;
    dof.sensorHeight = 24;
    kit_->setDepthOfField(dof);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    // The depth-of-field blur pass must actually have run, beyond the output merely looking
    // blurred.
    EXPECT_TRUE(kit_->lastPasses()[size_t(pfx::Pass::DofBlur)]);

    // Every in-focus column must keep its exact 0 or 255, so any blur leaking into the left half
    // fails here.
    for (uint32_t x = 0; x < kSize / 2; ++x)
        ASSERT_EQ(red(x, 30), (x / 2) % 2 ? 255 : 0) << "in focus, column " << x;
    // Blurred columns must land strictly between the stripe extremes; columns within 14 of the
    // split and of the right edge are left unchecked.
    for (uint32_t x = kSize / 2 + 14; x < kSize - 14; ++x) {
        EXPECT_GT(red(x, 30), 60) << "blurred, column " << x;
        EXPECT_LT(red(x, 30), 195) << "blurred, column " << x;
    }
}

TEST_F(PostFxTest, DepthOfFieldNeedsADepthSource) {
    const FloatImage source = makeColourImage([](uint32_t x, uint32_t) { return uniform(float((x / 2) % 2)); });
    makeContext(Core | pfx::feature::DepthSource, &source);
    pfx::DepthOfFieldSettings dof;
    dof.enabled = true;
    dof.focusDistance = 0.2f;
    kit_->setDepthOfField(dof);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    // With depth of field enabled but no depth source set, the blur pass does not run and the
    // stripes come through sharp: column 50 is in stripe 25 (white) and column 49 in stripe 24
    // (black).
    EXPECT_FALSE(kit_->lastPasses()[size_t(pfx::Pass::DofBlur)]);
    EXPECT_EQ(red(50, 10), 255);
    EXPECT_EQ(red(49, 10), 0);
}

TEST_F(PostFxTest, ApplyWithoutASourceClearsToBlackAndSaysSo) {
    // No colour source is passed, so apply has nothing to draw from.
    makeContext(pfx::feature::Core | pfx::feature::AnyGlare | pfx::feature::DepthSource);
    EXPECT_EQ(kit_->apply(), pfx::Result::MissingSource);
    const gpu::test::Pixel p = pixel(10, 10);
    // The output is cleared to black rather than left holding its earlier content.
    EXPECT_EQ(p.r + p.g + p.b, 0);
    // A null view is refused, and after the refusal the context still has no source.
    EXPECT_EQ(kit_->setColorSource({nullptr, kSize, kSize, 0}), pfx::Result::InvalidArg);
    EXPECT_EQ(kit_->apply(), pfx::Result::MissingSource);
}

TEST_F(PostFxTest, ASourceReleasedByItsOwnerStaysUsable) {
    auto source = std::make_unique<FloatImage>(flat(0.5f));
    makeContext(Core, source.get());
    // The caller's image is destroyed before apply, yet apply must still draw from it at the
    // expected level.
    source.reset();
    EXPECT_EQ(kit_->apply(), pfx::Result::Ok);
    EXPECT_NEAR(red(5, 5), 128, 1);
}

TEST_F(PostFxTest, InitializeRefusesWhatItCannotDraw) {
    auto kit = pfx::EffectContext::create();
    // A context that has been created but never initialised refuses to apply.
    EXPECT_EQ(kit->apply(), pfx::Result::NotInitialized);
    pfx::ContextOptions options;
    options.context = context();
    options.output = output_.target.get();
    options.width = kSize;
    // Each bad option is refused in turn: a zero height, a height one above kMaxContextSize, and a
    // null output.
    options.height = 0;
    EXPECT_EQ(kit->initialize(options), pfx::Result::InvalidArg);
    options.height = pfx::kMaxContextSize + 1;
    EXPECT_EQ(kit->initialize(options), pfx::Result::InvalidArg);
    options.height = kSize;
    options.output = nullptr;
    EXPECT_EQ(kit->initialize(options), pfx::Result::InvalidArg);
    // After three refused calls the context still reports itself as uninitialised.
    EXPECT_FALSE(kit->initialized());
    EXPECT_EQ(kit->apply(), pfx::Result::NotInitialized);
}

TEST_F(PostFxTest, ApplyAfterUninitializeDrawsNothing) {
    const FloatImage source = flat(1);
    makeContext(Core, &source);
    kit_->uninitialize();
    kit_->releaseDeviceResources();
    EXPECT_EQ(kit_->apply(), pfx::Result::NotInitialized);
    // The output still reads 128 at this pixel, so apply drew nothing after uninitialize.
    EXPECT_EQ(red(5, 5), 128) << "the output keeps what it had";
}

TEST_F(PostFxTest, ApplyLeavesThePipelineAsItFoundIt) {
    const FloatImage source = flat(0.5f);
    makeContext(Core | pfx::feature::AnyGlare, &source);
    // The caller binds its own render target, viewport and a shader resource at slot 3 before
    // apply; each of these must be back in place afterwards.
    Output other = makeOutput();
    gpu::RenderTargetView* target = other.target.get();
    context()->setRenderTargets(1, &target, nullptr);
    const gpu::Viewport viewport{1, 2, 30, 40, 0, 1};
    context()->setViewports(1, &viewport);
    gpu::ShaderResourceView* input = source.view.get();
    context()->setPixelShaderResources(3, 1, &input);
    pfx::GlareSettings glare;
    // Shape 2 turns glare on, so the glare passes run as well as the core path.
    glare.shape = 2;
    kit_->setGlare(glare);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    EXPECT_EQ(context()->renderTarget(0), target);
    EXPECT_EQ(context()->viewport().width, 30);
    EXPECT_EQ(context()->viewport().y, 2);
    EXPECT_EQ(context()->pixelShaderResource(3), input);
    // No pixel shader and no constant buffer at slot 0 may be left bound by the kit.
    EXPECT_EQ(context()->pixelShader(), nullptr);
    EXPECT_EQ(context()->pixelConstantBuffer(0), nullptr);
    context()->clearState();
}

TEST_F(PostFxTest, DisabledCopiesTheSourceUntouched) {
    const FloatImage source = flat(0.25f);
    makeContext(Core, &source);
    pfx::ToneMappingSettings t;
    t.exposure = 8;
    kit_->setToneMapping(t);
    pfx::VignettingSettings v;
    v.strength = 1;
    kit_->setVignetting(v);
    // With the kit disabled, exposure 8 and full vignetting have no effect: 0.25 comes out as
    // about 64 at both the corner and the centre.
    kit_->setEnabled(false);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    EXPECT_NEAR(red(0, 0), 64, 1);
    EXPECT_NEAR(red(32, 32), 64, 1);
}

TEST_F(PostFxTest, AutoExposureAdaptsTowardsTheTarget) {
    const FloatImage source = flat(0.25f);
    makeContext(Core, &source);
    pfx::AutoExposureSettings a;
    a.enabled = true;
    a.target = 0.5f;
    a.minExposure = 0;
    a.maxExposure = 10;
    a.delay = 1;
    kit_->setAutoExposure(a);
    pfx::CameraSettings camera;
    camera.frameTime = 0.5f;
    kit_->setCamera(camera);
    // Before any apply, the adapted exposure starts at 1.
    EXPECT_EQ(kit_->adaptedExposure(), 1);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    // A flat 0.25 against a target of 0.5 wants exposure 2, and the first apply takes that value
    // at once without waiting out the delay.
    EXPECT_NEAR(kit_->adaptedExposure(), 2, 0.02) << "the first measurement is taken as is";

    const FloatImage brighter = flat(1);
    // Switching to a flat 1 makes the wanted exposure 0.5 / 1 = 0.5, which is a distance of 1.5
    // from the current 2.
    ASSERT_EQ(kit_->setColorSource({brighter.view.get(), kSize, kSize, 0}), pfx::Result::Ok);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    // Wanted 0.5; half a second of a one-second delay moves 1 - e^-0.5 of the way.
    EXPECT_NEAR(kit_->adaptedExposure(), 2 - 1.5f * (1 - std::exp(-0.5f)), 0.02);
}

TEST_F(PostFxTest, BloomSpreadsABrightSpotOnlyWhileGlareIsOn) {
    const FloatImage source = makeColourImage([](uint32_t x, uint32_t y) {
        // A 4×4 spot of value 50 covering columns and rows 30 to 33, with black everywhere else.
        return x >= 30 && x < 34 && y >= 30 && y < 34 ? uniform(50) : uniform(0);
    });
    makeContext(Core | pfx::feature::GlareLow, &source);
    pfx::GlareSettings glare;
    glare.shape = 0;
    glare.luminance = 1;
    glare.threshold = 1;
    glare.bloomRadiusScale = 1;
    kit_->setGlare(glare);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    // Pixel (40, 32) lies seven columns to the right of the spot; with shape 0 no light reaches
    // it.
    EXPECT_EQ(red(40, 32), 0) << "shape 0 is no glare";

    glare.shape = 2;
    kit_->setGlare(glare);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    EXPECT_GT(red(40, 32), 10);
    // The corner, far from the spot, stays black even with glare on.
    EXPECT_EQ(red(2, 2), 0) << "far away stays dark";
}

TEST_F(PostFxTest, ChromaticAberrationSplitsColoursAtTheEdgeNotTheCentre) {
    // A white frame, dark inside: near its inner edge red and blue land apart.
    const FloatImage source = makeColourImage([](uint32_t x, uint32_t) { return uniform(x < 8 ? 1.0f : 0.0f); });
    makeContext(Core | pfx::feature::LensEffects, &source);
    pfx::ChromaticAberrationSettings ca;
    ca.enabled = true;
    ca.samples = 5;
    ca.lateral[0] = ca.lateral[1] = 0.1f;
    kit_->setChromaticAberration(ca);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    bool split = false;
    // Across columns 4 to 11, around the white edge at x = 8, red and blue must differ by more
    // than 40 at some pixel.
    for (uint32_t x = 4; x < 12; ++x) split |= std::abs(int(pixel(x, 32).r) - int(pixel(x, 32).b)) > 40;
    EXPECT_TRUE(split);
    const gpu::test::Pixel centre = pixel(32, 32);
    // At the centre the shift is zero, so red and blue stay equal.
    EXPECT_EQ(centre.r, centre.b);
}

TEST_F(PostFxTest, LensEffectsNeedTheirFeature) {
    const FloatImage source = makeColourImage([](uint32_t x, uint32_t) { return uniform(x < 8 ? 1.0f : 0.0f); });
    // With Core only and no LensEffects, both lens settings are enabled, yet the edge stays
    // exactly between white column 7 and black column 8.
    makeContext(Core, &source);
    pfx::ChromaticAberrationSettings ca;
    ca.enabled = true;
    ca.lateral[0] = 0.1f;
    kit_->setChromaticAberration(ca);
    pfx::LensDistortionSettings lens;
    lens.enabled = true;
    lens.roundness = 0.5f;
    kit_->setLensDistortion(lens);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    EXPECT_EQ(red(7, 32), 255);
    EXPECT_EQ(red(8, 32), 0);
}

TEST_F(PostFxTest, LensDistortionBendsTheImageAroundAFixedCentre) {
    const FloatImage source = makeColourImage([](uint32_t x, uint32_t) { return uniform(x < 8 ? 1.0f : 0.0f); });
    makeContext(Core | pfx::feature::LensEffects, &source);
    pfx::LensDistortionSettings lens;
    lens.enabled = true;
    lens.roundness = 0.5f;
    kit_->setLensDistortion(lens);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    // Barrel: the white band is squeezed towards the edge.
    EXPECT_EQ(red(7, 32), 0);
    EXPECT_EQ(red(1, 32), 255);
    EXPECT_EQ(red(32, 32), 0);
}

TEST_F(PostFxTest, FeedbackBlendsInThePreviousFrame) {
    const FloatImage white = flat(1), black = flat(0);
    makeContext(Core | pfx::feature::Feedback, &white);
    pfx::FeedbackSettings fb;
    fb.enabled = true;
    fb.weight = 1;
    // With both weights at 1, the output below halves towards the black source each frame: 255,
    // then 128, then 64.
    fb.currentWeight = 1;
    kit_->setFeedback(fb);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    EXPECT_EQ(red(20, 20), 255) << "the first frame has nothing to blend with";
    ASSERT_EQ(kit_->setColorSource({black.view.get(), kSize, kSize, 0}), pfx::Result::Ok);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    // The black current frame mixed with the previous white output gives 128.
    EXPECT_NEAR(red(20, 20), 128, 2);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    // The previous output is now 128 and the source is still black, so the value halves again to
    // 64.
    EXPECT_NEAR(red(20, 20), 64, 2);
}

TEST_F(PostFxTest, GodRaysStreamFromTheSunOverTheSkyOnly) {
    // A bright upper half over a dark lower half (near depth), the sun in the bright part. Only a
    // bright part that is sky (depth 1) sends rays down over the dark part; a bright object at a
    // near depth sends none.
    const FloatImage source = makeColourImage([](uint32_t, uint32_t y) { return uniform(y < 16 ? 1.0f : 0.0f); });
    const struct {
        const char* what;
        float brightDepth;
        bool rays;
    } cases[] = {{"the bright part is sky", 1.0f, true}, {"the bright part is an object", 0.5f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float brightDepth = c.brightDepth;
        const FloatImage depth =
            makeDepthImage([brightDepth](uint32_t, uint32_t y) { return y < 16 ? brightDepth : 0.5f; });
        makeContext(Core | pfx::feature::GodRays | pfx::feature::DepthSource, &source);
        pfx::DepthSource d;
        d.view = depth.view.get();
        d.width = d.height = kSize;
        ASSERT_EQ(kit_->setDepthSource(d), pfx::Result::Ok);
        ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
        // Before setGodRays, pixel (32, 24), eight rows below the bright half, is black.
        EXPECT_EQ(red(32, 24), 0) << "no rays before they are enabled";
        pfx::GodRaySettings rays;
        rays.enabled = true;
        rays.sunX = 0.5f;
        // The sun sits near the top centre, inside the bright half.
        rays.sunY = 0.1f;
        rays.length = 1;
        rays.angleAttenuation = 0.5f;
        kit_->setGodRays(rays);
        ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
        if (c.rays) {
            EXPECT_GT(red(32, 24), 10) << "rays over the dark object below the sun";
        } else {
            EXPECT_EQ(red(32, 24), 0);
        }
        // Row 4 lies in the bright half and must stay above 200 in both cases.
        EXPECT_EQ(red(32, 4) > 200, true) << "the bright part itself stays bright";
    }
}

TEST_F(PostFxTest, ColourAdjustmentsReachThePicture) {
    // A flat reddish colour of 0.6, 0.2, 0.2.
    const FloatImage source = makeColourImage([](uint32_t, uint32_t) { return Rgba{0.6f, 0.2f, 0.2f, 1}; });
    makeContext(Core, &source);
    pfx::ColorAdjustments adjust;
    adjust.saturation = 0;
    kit_->setColorAdjustments(adjust);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    gpu::test::Pixel p = pixel(10, 10);
    // Saturation 0 makes all three channels equal.
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
    kit_->resetColorAdjustments();
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    p = pixel(10, 10);
    // After the reset the colour comes back unchanged: 0.6 × 255 = 153 and 0.2 × 255 = 51.
    EXPECT_NEAR(p.r, 153, 1);
    EXPECT_NEAR(p.g, 51, 1);
}

}  // namespace
}  // namespace postfxtest

namespace postfxtest {
namespace {

// The longest run of equal values in a row of the output.
int longestRun(const Image& im, uint32_t y) {
    // Starting at 1 counts the first pixel as a run; each equal neighbour extends the run and any
    // change restarts it at 1. Only channel 0 is compared.
    int longest = 1, run = 1;
    for (uint32_t x = 1; x < kSize; ++x) {
        run = im.at(x, y)[0] == im.at(x - 1, y)[0] ? run + 1 : 1;
        longest = std::max(longest, run);
    }
    return longest;
}

TEST_F(PostFxTest, AnEightBitOutputIsDitheredSoASmoothGradientShowsNoBands) {
    // Four 8-bit steps across the width: undithered, bands of 16 pixels. Dithered, only values
    // close to an exact level keep it over a run of pixels.
    const float from = 100.0f / 255, to = 104.0f / 255;
    // Each pixel samples at its centre, x + 0.5, so values run from just above 100/255 to just
    // below 104/255.
    const FloatImage source = makeColourImage([&](uint32_t x, uint32_t) {
        return uniform(from + (to - from) * (float(x) + 0.5f) / float(kSize));
    });
    makeContext(Core, &source);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    const Image im = image();
    // Every seventh row is checked: no run of equal values may exceed 12, which is shorter than
    // the 16-pixel bands an undithered output would show.
    for (uint32_t y = 0; y < kSize; y += 7) EXPECT_LE(longestRun(im, y), 12) << "row " << y;
    // Over a column the levels mix in the proportion of the true value.
    for (uint32_t x = 0; x < kSize; x += 5) {
        float mean = 0;
        for (uint32_t y = 0; y < kSize; ++y) mean += im.at(x, y)[0];
        mean /= kSize;
        // Column means must match the true value times 255 to within 0.2 of a level; for column 0
        // that is 100 + 4 × 0.5 / 64 ≈ 100.03.
        EXPECT_NEAR(mean, 255 * (from + (to - from) * (float(x) + 0.5f) / float(kSize)), 0.2f) << "column " << x;
    }
}

TEST_F(PostFxTest, DitherLeavesExactLevelsAsTheyAre) {
    // The left half is exactly 0 and the right half exactly 128/255, both exact 8-bit levels.
    const FloatImage source = makeColourImage([](uint32_t x, uint32_t) { return uniform(x < kSize / 2 ? 0.0f : 128.0f / 255); });
    makeContext(Core, &source);
    ASSERT_EQ(kit_->apply(), pfx::Result::Ok);
    const Image im = image();
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) ASSERT_EQ(im.at(x, y)[0], x < kSize / 2 ? 0 : 128) << x << "," << y;
}

}  // namespace
}  // namespace postfxtest

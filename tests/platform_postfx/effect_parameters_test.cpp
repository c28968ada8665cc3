// Each parameter of a post-processing set, rendered twice on a small fixed scene with two of its
// values: the second picture must differ from the first in the way the parameter means.
#include <cmath>
#include <functional>
#include <numeric>

#include "tests/platform_postfx/postfx_fixture.h"

namespace postfxtest {
namespace {

using namespace pfx::feature;
// Turns the measures' degree angles into radians and gives case angles such as π/4 and π/6.
constexpr float kPi = 3.14159265f;
// depthAt and lensCamera share this clip range, so the depth textures and the camera agree on what
// a distance means.
constexpr float kNear = 0.05f, kFar = 1000;
// Integer half of kSize: the default point that spots are centred on and that measures start from.
constexpr int kCentre = kSize / 2;

// Opaque grey with all three colour channels equal to v.
Rgba grey(float v) { return {v, v, v, 1}; }

// A bright square of `side` texels centred on (cx, cy), on black.
FloatImage spot(float value, int cx = kCentre, int cy = kCentre, int side = 2) {
    // Lit texels run from c - side/2 to c - side/2 + side - 1. For example, side 2 at kCentre
    // lights columns kCentre-1 and kCentre, because dx = x - cx + 1 must be 0 or 1.
    return makeColourImage([=](uint32_t x, uint32_t y) {
        const int dx = int(x) - cx + side / 2, dy = int(y) - cy + side / 2;
        return dx >= 0 && dx < side && dy >= 0 && dy < side ? grey(value) : grey(0);
    });
}
// Lets scenes be written in view distances; each distance is projected with kNear/kFar before it
// is stored.
FloatImage depthAt(const std::function<float(uint32_t, uint32_t)>& distance) {
    return makeDepthImage([=](uint32_t x, uint32_t y) { return projectedDepth(distance(x, y), kNear, kFar); });
}

// ---- measures on the output picture

// How far from (cx, cy) along an angle (screen degrees, y down) the picture stays above a level.
float extent(const Image& im, float degrees, float level = 12, int cx = kCentre, int cy = kCentre) {
    // Steps outward in half-texel steps and stops at the picture border. It keeps the last radius
    // above the level rather than the first below it, so a gap in a streak does not cut the result
    // short. The result is 0 when nothing is above the level; 0 degrees runs right along row cy
    // and 90 runs down.
    const float a = degrees * kPi / 180;
    float last = 0;
    for (float r = 1; r < kSize; r += 0.5f) {
        const int x = int(std::lround(cx + std::cos(a) * r)), y = int(std::lround(cy + std::sin(a) * r));
        if (x < 0 || y < 0 || x >= int(kSize) || y >= int(kSize)) break;
        if (im.grey(x, y) > level) last = r;
    }
    return last;
}
// Brightness summed along an angle between two radii.
float along(const Image& im, float degrees, float from, float to, int cx = kCentre, int cy = kCentre) {
    // Takes unit steps from `from` to `to` inclusive and skips samples outside the picture instead
    // of stopping. With from == to it reads a single point, which is how arms uses it.
    const float a = degrees * kPi / 180;
    float sum = 0;
    for (float r = from; r <= to; r += 1) {
        const int x = int(std::lround(cx + std::cos(a) * r)), y = int(std::lround(cy + std::sin(a) * r));
        if (x >= 0 && y >= 0 && x < int(kSize) && y < int(kSize)) sum += im.grey(x, y);
    }
    return sum;
}
// Streaks seen on a circle around the centre: peaks of the brightness over the angle.
float arms(const Image& im, float radius) {
    // Samples 96 directions, 3.75 degrees apart, on one circle.
    constexpr int n = 96;
    std::vector<float> v(n);
    for (int i = 0; i < n; ++i) v[i] = along(im, 360.0f * float(i) / n, radius, radius);
    // The dimmest direction stands for the glow between streaks.
    const float floor = *std::min_element(v.begin(), v.end());
    int peaks = 0;
    // A peak must be at least 10 above that floor, at least its left neighbour and strictly above
    // its right one, so a flat top counts once. It must also be 4 above the larger sample four
    // steps (15 degrees) to either side, so a broad glow counts as no streak. Indices wrap around
    // with modulo.
    for (int i = 0; i < n; ++i)
        if (v[i] > floor + 10 && v[i] >= v[(i + n - 1) % n] && v[i] > v[(i + 1) % n] &&
            v[i] > std::max(v[(i + n - 4) % n], v[(i + 4) % n]) + 4)
            ++peaks;
    return float(peaks);
}
// Brightness in a ring around a point.
float ring(const Image& im, float from, float to, int cx = kCentre, int cy = kCentre) {
    // Adds up every pixel whose distance from the point lies in [from, to], with both ends
    // included.
    float sum = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const float r = std::hypot(float(int(x) - cx), float(int(y) - cy));
            if (r >= from && r <= to) sum += im.grey(x, y);
        }
    return sum;
}
// The largest difference of red and blue in the picture.
float colourSplit(const Image& im) {
    // Compares the 8-bit red and blue of every pixel; an all-grey picture gives 0.
    float most = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) most = std::max(most, std::abs(float(im.at(x, y)[0]) - float(im.at(x, y)[2])));
    return most;
}
// The outline of a bright shape around the centre: its radius at 48 angles.
std::vector<float> outline(const Image& im) {
    // 48 steps of 7.5 degrees make a full turn. Level 128 is half of the 8-bit range, so this
    // traces the shape's half-brightness edge.
    std::vector<float> r;
    for (int i = 0; i < 48; ++i) r.push_back(extent(im, 7.5f * float(i), 128));
    return r;
}
// How strongly the outline repeats `order` times around: 0 for a circle.
float harmonic(const Image& im, int order) {
    // Takes the discrete Fourier component of radius against angle at `order`; a constant radius
    // makes the cosine and sine sums cancel.
    const std::vector<float> r = outline(im);
    float c = 0, s = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const float a = 2 * kPi * float(i) / float(r.size()) * float(order);
        c += r[i] * std::cos(a);
        s += r[i] * std::sin(a);
    }
    // Scaling by 2/N returns the ripple's amplitude: radii R + A·cos(6θ) give A for order 6.
    return std::hypot(c, s) / float(r.size()) * 2;
}
// Pixels of row y between dark and bright: the width of a blurred edge.
float edgeWidth(const Image& im, uint32_t y = kCentre) {
    // Counts pixels that are neither near-black (at most 25) nor near-white (at least 230). A hard
    // edge counts almost none, and a wider blur counts more.
    float n = 0;
    for (uint32_t x = 0; x < kSize; ++x) n += im.grey(x, y) > 25 && im.grey(x, y) < 230;
    return n;
}
// How unevenly a column changes from row to row, for the brightness it has.
float roughness(const Image& im, uint32_t x, uint32_t from, uint32_t to) {
    // Sums absolute second differences down the column. Dividing by the summed brightness keeps a
    // merely brighter ray from reading rougher, and max(sum, 1) guards a dark column.
    float bumps = 0, sum = 0;
    // The loop stops with y + 1 at `to`, so the texel below stays inside the band.
    for (uint32_t y = from + 1; y + 1 <= to; ++y) {
        bumps += std::abs(im.grey(x, y + 1) - 2 * im.grey(x, y) + im.grey(x, y - 1));
        sum += im.grey(x, y);
    }
    return bumps / std::max(sum, 1.0f);
}
// Contrast of 2-pixel stripes in a band of columns.
float stripeContrast(const Image& im, uint32_t from, uint32_t to) {
    // With 2-pixel stripes (a period of 4), columns x and x+2 are always in opposite phase. Sharp
    // stripes add 255 per column and blur adds less. Reads reach column to+1.
    float c = 0;
    for (uint32_t x = from; x < to; ++x) c += std::abs(im.grey(x, kCentre) - im.grey(x + 2, kCentre));
    return c;
}

// ---- settings the cases start from

pfx::GlareSettings glareOf(const pfx::GlareShape& shape) {
    // Shape 2 with customShape set makes `custom` the shape in use. Unit luminance, threshold and
    // radius scale and a single bloom level leave only the case's own change.
    pfx::GlareSettings g;
    g.shape = 2;
    g.customShape = true;
    g.custom = shape;
    g.luminance = 1;
    g.threshold = 1;
    g.bloomRadiusScale = 1;
    g.bloomLevels = 1;
    return g;
}
// A plain cross of four streaks along the axes, nothing else.
pfx::GlareShape starShape() {
    // Starts from preset 2 and switches off bloom, ghosts and the after-image, leaving four
    // unturned, undispersed streaks.
    pfx::GlareShape s = pfx::EffectContext::glarePreset(2);
    s.bloomLuminance = 0;
    s.ghostLuminance = s.ghostHaloLuminance = 0;
    s.afterImageLuminance = 0;
    s.starLuminance = 1;
    s.starInclinationAngle = 0;
    s.starDispersion = 0;
    s.streaks = 4;
    return s;
}
// The star with its streaks removed and bloom switched on.
pfx::GlareShape bloomShape() {
    pfx::GlareShape s = starShape();
    s.streaks = 0;
    s.bloomLuminance = 1;
    return s;
}
// Streaks and bloom are off and ghostLuminance is still 0, so ghost cases must set it themselves.
pfx::GlareShape ghostShape() {
    pfx::GlareShape s = starShape();
    s.streaks = 0;
    return s;
}

// A default-constructed depth has a null view, and render then skips setDepth.
struct Scene {
    FloatImage colour;
    FloatImage depth;   // no view: no depth source
};
// A far background out of focus (a lens focused at 0.2).
pfx::DepthOfFieldSettings outOfFocus() {
    // The focus at 0.2 lies far in front of the distance-100 backgrounds used below, and f-number
    // 1 gives a wide aperture.
    pfx::DepthOfFieldSettings d;
    d.enabled = true;
    d.focusDistance = 0.2f;
    d.fNumber = 1;
    d.sensorHeight = 24;
    d.frontLevels = d.backLevels = 3;
    return d;
}
// An identity transform; the narrow-lens case lowers fieldOfView from this value to 0.4.
pfx::CameraSettings lensCamera() {
    pfx::CameraSettings c;
    c.nearPlane = kNear;
    c.farPlane = kFar;
    c.fieldOfView = 0.7854f;
    c.frameTime = 0.1f;
    c.transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return c;
}

// The test compares the second render with the first according to this value.
enum class Expect { Larger, Smaller, Same };   // Same: within the margin

// One table row; render runs it twice, once with second = false and once with second = true.
struct ParameterCase {
    const char* name;
    // Called afresh for each render, so the two renders never share textures.
    std::function<Scene()> scene;
    // A mask of feature flags passed to defaultOptions.
    uint32_t features;
    // Context options, settings and (when there is one) the frames before the measured one, for
    // the first (false) or second (true) value of the parameter.
    std::function<void(pfx::ContextOptions&, bool second)> options;
    // Runs after the context is made and the depth is set, and before any frame is drawn.
    std::function<void(pfx::EffectContext&, bool second)> set;
    // Receives the context as well, so a case can check context state such as glareWidth or
    // adaptedExposure.
    std::function<float(const Image&, const pfx::EffectContext&)> measure;
    Expect expect;
    // For example, with a first value of 10, a Larger case needs a second value above 10 × 1.2 +
    // 0.5 = 12.5. A Smaller case needs second × 1.2 + 0.5 below 10.
    float factor = 1.2f;   // the second measure beyond the first by this ratio
    float margin = 0.5f;   // and by this much
    // Frames drawn before the measured one, with the scene they draw (for after-images).
    std::function<Scene()> earlierScene = nullptr;
};
// Lets googletest print a case by its name instead of its raw bytes.
void PrintTo(const ParameterCase& c, std::ostream* out) { *out << c.name; }

// A 2×2 spot at the centre with no depth.
Scene spotScene(float value) { return {spot(value), {}}; }
auto noOptions = [](pfx::ContextOptions&, bool) {};
// `change` receives glare.custom, the copy inside the settings, so its edits reach setGlare. The
// local shape only seeds it.
auto withGlare(std::function<void(pfx::GlareShape&, pfx::GlareSettings&, bool)> change, pfx::GlareShape (*base)() = starShape) {
    // Every glare case also sets lensCamera, so the field of view and transform are fixed.
    return [=](pfx::EffectContext& kit, bool second) {
        pfx::GlareShape shape = base();
        pfx::GlareSettings glare = glareOf(shape);
        change(glare.custom, glare, second);
        kit.setGlare(glare);
        kit.setCamera(lensCamera());
    };
}
// Wraps a measure that needs only the picture into the two-argument form.
template <class F>
std::function<float(const Image&, const pfx::EffectContext&)> onImage(F f) {
    return [f](const Image& im, const pfx::EffectContext&) { return f(im); };
}

class Parameter : public PostFxTest, public ::testing::WithParamInterface<ParameterCase> {
protected:
    // Each call builds a fresh context from default options plus the case's options, so the first
    // render leaves nothing behind for the second.
    float render(bool second) {
        const ParameterCase& c = GetParam();
        pfx::ContextOptions options = defaultOptions(c.features);
        c.options(options, second);
        const Scene scene = c.scene();
        makeContext(options, &scene.colour);
        if (scene.depth.view) setDepth(scene.depth);
        c.set(*kit_, second);
        // After-image cases first draw one frame of the earlier scene, then switch back to the
        // measured scene's colour before the measured apply.
        if (c.earlierScene) {
            const Scene before = c.earlierScene();
            EXPECT_EQ(kit_->setColorSource({before.colour.view.get(), kSize, kSize, 0}), pfx::Result::Ok);
            EXPECT_EQ(kit_->apply(), pfx::Result::Ok);
            EXPECT_EQ(kit_->setColorSource({scene.colour.view.get(), kSize, kSize, 0}), pfx::Result::Ok);
        }
        EXPECT_EQ(kit_->apply(), pfx::Result::Ok);
        const Image im = image();
        return c.measure(im, *kit_);
    }
};

// Renders the first and then the second value in the same test, and compares them by Expect,
// factor and margin.
TEST_P(Parameter, ChangesThePictureAsItMeans) {
    const ParameterCase& c = GetParam();
    const float first = render(false);
    const float second = render(true);
    if (c.expect == Expect::Same)
        EXPECT_NEAR(second, first, c.margin);
    else if (c.expect == Expect::Larger)
        EXPECT_GT(second, first * c.factor + c.margin) << "first " << first << ", second " << second;
    else
        EXPECT_LT(second * c.factor + c.margin, first) << "first " << first << ", second " << second;
}

// The glare measures start from a spot of brightness 50, well above the threshold of 1, so streaks
// are bright enough to measure.
const ParameterCase kGlareCases[] = {
    {"StreakCountGivesMoreStreaks", [] { return spotScene(50); }, Core | GlareHigh, noOptions,
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) { s.streaks = b ? 8 : 4; }),
     onImage([](const Image& im) { return arms(im, 14); }), Expect::Larger},
    {"PresetsHaveTheirStreaks", [] { return spotScene(40); }, Core | GlareHigh, noOptions,
     [](pfx::EffectContext& kit, bool b) {
         // customShape false makes the preset index pick the shape; presets 2 and 4 are compared
         // by their streak peaks.
         pfx::GlareSettings g = glareOf(starShape());
         g.customShape = false;
         g.shape = b ? 4 : 2;
         kit.setGlare(g);
     },
     onImage([](const Image& im) { return arms(im, 14); }), Expect::Larger},
    {"StarLengthGivesLongerStreaks", [] { return spotScene(50); }, Core | GlareHigh, noOptions,
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) { s.starLength = b ? 2.0f : 1.0f; }),
     onImage([](const Image& im) { return extent(im, 0); }), Expect::Larger},
    {"SecondaryLengthShortensEveryOtherStreak", [] { return spotScene(50); }, Core | GlareHigh, noOptions,
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) { s.starSecondaryLength = b ? 0.3f : 1.0f; }),
     onImage([](const Image& im) { return extent(im, 90) / std::max(extent(im, 0), 1.0f); }), Expect::Smaller},
    {"StarLuminanceBrightensTheStreaks", [] { return spotScene(50); }, Core | GlareHigh, noOptions,
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) { s.starLuminance = b ? 2.0f : 0.5f; }),
     onImage([](const Image& im) { return along(im, 0, 4, 24); }), Expect::Larger},
    {"InclinationTurnsTheStar", [] { return spotScene(50); }, Core | GlareHigh, noOptions,
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) { s.starInclinationAngle = b ? kPi / 4 : 0; }),
     onImage([](const Image& im) { return along(im, 45, 5, 14); }), Expect::Larger},
    {"RotationTurnsTheStarWithTheCamera", [] { return spotScene(50); }, Core | GlareHigh, noOptions,
     [](pfx::EffectContext& kit, bool b) {
         pfx::GlareSettings g = glareOf(starShape());
         // starRotation follows b. The camera is turned the same way in both renders, and light is
         // measured on the 45-degree diagonal.
         g.custom.starRotation = b;
         kit.setGlare(g);
         pfx::CameraSettings camera = lensCamera();
         const float c = std::cos(kPi / 4), s = std::sin(kPi / 4);   // turned 45 degrees about the up axis
         camera.transform = {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
         kit.setCamera(camera);
     },
     onImage([](const Image& im) { return along(im, 45, 5, 14); }), Expect::Larger},
    {"DispersionColoursTheStreaks", [] { return spotScene(50); }, Core | GlareHigh,
     [](pfx::ContextOptions& o, bool) { o.glareQuality = 4; },
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) { s.starDispersion = b ? 1.0f : 0.0f; }),
     onImage(colourSplit), Expect::Larger},
    {"ForcedDispersionAtLowQuality", [] { return spotScene(50); }, Core | GlareHigh,
     [](pfx::ContextOptions& o, bool) { o.glareQuality = 1; },
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) {
         // Dispersion is requested in both renders at quality 1; only the force flag differs.
         s.starDispersion = 1;
         s.forceStarDispersion = b;
     }),
     onImage(colourSplit), Expect::Larger},
    {"StarFilterThresholdKeepsDimSpotsPlain", [] { return spotScene(12); }, Core | GlareHigh, noOptions,
     withGlare([](pfx::GlareShape&, pfx::GlareSettings& g, bool b) { g.starFilterThreshold = b ? 6.0f : 0.0f; }),
     onImage([](const Image& im) { return along(im, 0, 4, 20); }), Expect::Smaller},
    {"StarSoftnessWidensTheStreaks", [] { return spotScene(50); }, Core | GlareHigh, noOptions,
     withGlare([](pfx::GlareShape&, pfx::GlareSettings& g, bool b) { g.starSoftness = b ? 1.0f : 0.0f; }),
     onImage([](const Image& im) {
         // Counts lit rows in the column 8 texels right of the spot, which is the thickness of the
         // horizontal streak there.
         float n = 0;
         for (uint32_t y = 0; y < kSize; ++y) n += im.grey(kCentre + 8, y) > 12;
         return n;
     }),
     Expect::Larger},
    {"FovDependenceLengthensTheStarOfANarrowLens", [] { return spotScene(50); }, Core | GlareHigh, noOptions,
     [](pfx::EffectContext& kit, bool b) {
         // The field of view is narrowed to 0.4 in both renders; only the FOV dependence changes.
         pfx::GlareSettings g = glareOf(starShape());
         g.starLengthFovDependence = b ? 1.0f : 0.0f;
         kit.setGlare(g);
         pfx::CameraSettings camera = lensCamera();
         camera.fieldOfView = 0.4f;
         kit.setCamera(camera);
     },
     onImage([](const Image& im) { return extent(im, 0); }), Expect::Larger},
    {"GenerationRangeWidensTheGlare", [] { return spotScene(50); }, Core | GlareHigh, noOptions,
     withGlare([](pfx::GlareShape&, pfx::GlareSettings& g, bool b) { g.generationRangeScale = b ? 2.0f : 1.0f; }),
     onImage([](const Image& im) { return extent(im, 0); }), Expect::Larger},
    {"BloomLevelsReachFurther", [] { return spotScene(50); }, Core | GlareHigh, noOptions,
     withGlare([](pfx::GlareShape&, pfx::GlareSettings& g, bool b) { g.bloomLevels = b ? 5 : 1; }, bloomShape),
     onImage([](const Image& im) { return ring(im, 10, 20); }), Expect::Larger},
    {"BloomFilterThresholdKeepsDimSpotsPlain", [] { return spotScene(12); }, Core | GlareHigh, noOptions,
     withGlare([](pfx::GlareShape&, pfx::GlareSettings& g, bool b) { g.bloomFilterThreshold = b ? 6.0f : 0.0f; },
               bloomShape),
     onImage([](const Image& im) { return ring(im, 3, 12); }), Expect::Smaller},
    {"PrecisionSharpensTheGlare", [] { return spotScene(50); }, Core,
     [](pfx::ContextOptions& o, bool b) { o.features |= b ? GlareMedium : GlareLow; },
     withGlare([](pfx::GlareShape&, pfx::GlareSettings&, bool) {}, bloomShape),
     [](const Image& im, const pfx::EffectContext& kit) {
         // Checks the glare buffer width: kSize/4 without GlareMedium and kSize/3 with it. The
         // returned value is inner-ring light over outer-ring light, so sharper glare gives more.
         EXPECT_EQ(kit.glareWidth(), kSize / 4 + (kSize / 3 - kSize / 4) * (kit.options().features & GlareMedium ? 1 : 0));
         return ring(im, 1.5f, 4) / std::max(ring(im, 6, 14), 1.0f);
     },
     Expect::Larger, 1.2f, 0},
    {"GhostLuminanceBrightensTheGhost", [] { return Scene{spot(50, 14, 14), {}}; }, Core | GlareHigh,
     [](pfx::ContextOptions& o, bool) { o.ghost = true; },
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) { s.ghostLuminance = b ? 2.0f : 0.5f; }, ghostShape),
     onImage([](const Image& im) { return ring(im, 0, 4, kSize - 14, kSize - 14); }), Expect::Larger},
    {"GhostDistortionFringesTheGhosts", [] { return Scene{spot(50, 14, 14), {}}; }, Core | GlareHigh,
     [](pfx::ContextOptions& o, bool) { o.ghost = true; },
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) {
         // The spot sits at (14, 14); ghost cases measure around (kSize-14, kSize-14), its mirror
         // through the centre.
         s.ghostLuminance = 1;
         s.ghostDistortion = b ? 2.0f : 0.0f;
     }, ghostShape),
     onImage(colourSplit), Expect::Larger},
    {"SharpGhostsKeepTheirEdge", [] { return Scene{spot(50, 14, 14), {}}; }, Core | GlareHigh,
     [](pfx::ContextOptions& o, bool) { o.ghost = true; },
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) {
         // Distortion is held at 0 so that only the sharpness flag differs.
         s.ghostLuminance = 1;
         s.ghostDistortion = 0;
         s.bloomLuminance = 0.01f;   // a bloom to soften from, too faint to see
         s.ghostSharpness = b;
     }, ghostShape),
     // The brightest point of the mirrored ghost against its surroundings.
     onImage([](const Image& im) { return ring(im, 0, 2, kSize - 14, kSize - 14) / std::max(ring(im, 4, 8, kSize - 14, kSize - 14), 1.0f); }),
     Expect::Larger, 1.2f, 0},
    {"BloomDispersionWeighsTheWideLevels", [] { return spotScene(50); }, Core | GlareHigh, noOptions,
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings& g, bool b) {
         // Both renders use four levels, so only the dispersion decides how light is spread among
         // them.
         g.bloomLevels = 4;
         s.bloomDispersion = b ? 2.0f : 0.5f;
     }, bloomShape),
     onImage([](const Image& im) { return ring(im, 10, 20) / std::max(ring(im, 0, 5), 1.0f); }), Expect::Larger, 1.2f, 0},
    {"GlareQualityDrawsMoreGhosts", [] { return Scene{spot(50, 14, 14), {}}; }, Core | GlareHigh,
     [](pfx::ContextOptions& o, bool b) {
         // The spot at (14, 14) lies on the diagonal x = y, which passes through the centre, so
         // the ghosts fall along that diagonal.
         o.ghost = true;
         o.glareQuality = b ? 5 : 0;
     },
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool) { s.ghostLuminance = 2; }, ghostShape),
     onImage([](const Image& im) {
         // Counts lit pixels on the main diagonal.
         float lit = 0;
         for (uint32_t i = 0; i < kSize; ++i) lit += im.grey(i, i) > 8;
         return lit;
     }),
     Expect::Larger},
    {"AfterImageLuminanceLeavesATrail", [] { return spotScene(0); }, Core | GlareHigh,
     [](pfx::ContextOptions& o, bool) { o.afterImage = true; },
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) {
         // The measured scene is black (spotScene(0)). Any light near the centre comes only from
         // the earlier frame's spot of 50.
         s.afterImageLuminance = b ? 1.0f : 0.0f;
         s.afterImageLength = 1;
     }, bloomShape),
     onImage([](const Image& im) { return ring(im, 0, 6); }), Expect::Larger, 1.2f, 0.5f, [] { return spotScene(50); }},
    {"AfterImageLengthKeepsTheTrailLonger", [] { return spotScene(0); }, Core | GlareHigh,
     [](pfx::ContextOptions& o, bool) { o.afterImage = true; },
     withGlare([](pfx::GlareShape& s, pfx::GlareSettings&, bool b) {
         // Luminance is held at 1 and the length goes from 0.05 to 1.
         s.afterImageLuminance = 1;
         s.afterImageLength = b ? 1.0f : 0.05f;
     }, bloomShape),
     onImage([](const Image& im) { return ring(im, 0, 6); }), Expect::Larger, 1.2f, 0.5f, [] { return spotScene(50); }},
};
// Test names come from the case names.
INSTANTIATE_TEST_SUITE_P(Glare, Parameter, ::testing::ValuesIn(kGlareCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A bright point on a far background, everything out of focus.
Scene bokehScene() { return {spot(200, kCentre, kCentre, 4), depthAt([](uint32_t, uint32_t) { return 100.0f; })}; }
// A sharp white-to-black edge, far behind the focus.
Scene edgeScene(float white = 1) {
    // Left of kCentre is `white` and the rest is black. Everything is at distance 100, far behind
    // the 0.2 focus.
    return {makeColourImage([=](uint32_t x, uint32_t) { return grey(x < kCentre ? white : 0.0f); }),
            depthAt([](uint32_t, uint32_t) { return 100.0f; })};
}
// Sets the lens camera before the depth-of-field settings; `change` may adjust the settings or the
// context itself.
auto withDof(std::function<void(pfx::DepthOfFieldSettings&, pfx::EffectContext&, bool)> change) {
    return [=](pfx::EffectContext& kit, bool second) {
        kit.setCamera(lensCamera());
        pfx::DepthOfFieldSettings d = outOfFocus();
        change(d, kit, second);
        kit.setDepthOfField(d);
    };
}
// Makes an options hook that picks `first` or `second` as the aperture shape for each render.
auto apertureShape(int32_t first, int32_t second) {
    return [=](pfx::ContextOptions& o, bool b) { o.apertureShape = b ? second : first; };
}
// Shape 2 in both renders, so these cases vary only their depth-of-field settings.
auto hexagon = apertureShape(2, 2);
// Every depth-of-field case needs a depth source next to the core feature.
constexpr uint32_t kDof = Core | DepthSource;

const ParameterCase kDepthOfFieldCases[] = {
    {"SixBladesGiveAHexagonalBokeh", bokehScene, kDof, apertureShape(0, 2),
     withDof([](pfx::DepthOfFieldSettings&, pfx::EffectContext&, bool) {}),
     onImage([](const Image& im) { return harmonic(im, 6); }), Expect::Larger, 2.0f},
    {"DiaphragmTurnsTheBlades", bokehScene, kDof, hexagon,
     withDof([](pfx::DepthOfFieldSettings&, pfx::EffectContext& kit, bool b) {
         // Only the middle value changes, from 0 to π/6 (30 degrees); the curved-blade case
         // changes the last one.
         kit.setDiaphragm({0, b ? kPi / 6 : 0, 0});
     }),
     // Straight blades: corners at 0 degrees, flat sides at 30; turned by 30 degrees, the other way.
     onImage([](const Image& im) { return extent(im, 0, 128) + extent(im, 180, 128) - extent(im, 30, 128) - extent(im, 210, 128); }),
     Expect::Smaller, 1.0f},
    {"CurvedBladesRoundTheBokeh", bokehScene, kDof, hexagon,
     withDof([](pfx::DepthOfFieldSettings&, pfx::EffectContext& kit, bool b) { kit.setDiaphragm({0, 0, b ? 1 : 0}); }),
     onImage([](const Image& im) { return harmonic(im, 6); }), Expect::Smaller, 1.5f, 0.1f},
    {"ApertureParameterReadsThePupilDiameter", [] { return edgeScene(); }, kDof, noOptions,
     withDof([](pfx::DepthOfFieldSettings& d, pfx::EffectContext&, bool b) {
         // The same f-number is used in both renders; only apertureParameter changes, and the edge
         // must get narrower.
         d.fNumber = 2;
         d.apertureParameter = b ? 1 : 0;
     }),
     onImage([](const Image& im) { return edgeWidth(im); }), Expect::Smaller},
    {"AdaptiveApertureOpensWithTheExposure", [] { return edgeScene(0.25f); }, kDof, noOptions,
     withDof([](pfx::DepthOfFieldSettings& d, pfx::EffectContext& kit, bool b) {
         // A quarter-bright edge at exposure 4. Only adaptiveApertureFactor differs, and the edge
         // must get wider.
         d.fNumber = 4;
         d.adaptiveApertureFactor = b ? 1.0f : 0.0f;
         pfx::ToneMappingSettings t = plainToneMapping();
         t.exposure = 4;
         kit.setToneMapping(t);
     }),
     onImage([](const Image& im) { return edgeWidth(im); }), Expect::Larger},
    {"EdgeQualitySharpensTheTurnIntoBlur",
     [] {
         // Stripes on a depth ramp that passes through the focus: the blur grows from 0 at the
         // left edge.
         return Scene{makeColourImage([](uint32_t x, uint32_t) { return grey(float((x / 2) % 2)); }),
                      depthAt([](uint32_t x, uint32_t) { return 0.2f + 0.004f * float(x); })};
     },
     kDof, noOptions,
     withDof([](pfx::DepthOfFieldSettings& d, pfx::EffectContext&, bool b) { d.edgeQuality = b ? 3 : 0; }),
     onImage([](const Image& im) { return stripeContrast(im, 4, 40); }), Expect::Smaller},
    {"BackgroundMaskKeepsTheBackgroundOutOfTheForeground",
     [] {
         // A dark, blurred foreground on the left; a bright far background on the right.
         return Scene{makeColourImage([](uint32_t x, uint32_t) { return grey(x < kCentre ? 0.0f : 1.0f); }),
                      depthAt([](uint32_t x, uint32_t) { return x < kCentre ? 0.06f : 100.0f; })};
     },
     kDof, noOptions,
     withDof([](pfx::DepthOfFieldSettings& d, pfx::EffectContext&, bool b) { d.backgroundMaskThreshold = b ? 0.99f : 0.0f; }),
     onImage([](const Image& im) {
         // Six pixels of the centre row just left of the boundary lie on the foreground side;
         // background light bleeding in raises them.
         float sum = 0;
         for (uint32_t x = kCentre - 6; x < kCentre; ++x) sum += im.grey(x, kCentre);
         return sum;
     }),
     Expect::Smaller},
};
// Test names come from the case names.
INSTANTIATE_TEST_SUITE_P(DepthOfField, Parameter, ::testing::ValuesIn(kDepthOfFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A small bright sky around the sun near the top; everything else is a dark object.
Scene sunScene() {
    // A disc of radius 3 and brightness 4 at (kCentre, 6). Depth is written directly, 1 in the
    // disc and 0.5 elsewhere, without depthAt.
    return {makeColourImage([](uint32_t x, uint32_t y) {
                return std::hypot(float(x) - kCentre, float(y) - 6) < 3 ? grey(4) : grey(0);
            }),
            makeDepthImage([](uint32_t x, uint32_t y) { return std::hypot(float(x) - kCentre, float(y) - 6) < 3 ? 1.0f : 0.5f; })};
}
// sunX 0.5 and sunY 6/kSize put the sun on the disc of sunScene in coordinates scaled by the
// picture size.
auto withRays(std::function<void(pfx::GodRaySettings&, pfx::EffectContext&, bool)> change) {
    return [=](pfx::EffectContext& kit, bool second) {
        kit.setCamera(lensCamera());
        pfx::GodRaySettings r;
        r.enabled = true;
        r.sunX = 0.5f;
        r.sunY = 6.0f / kSize;
        r.length = 1;
        r.angleAttenuation = 0.3f;
        r.colour[3] = 3;
        change(r, kit, second);
        kit.setGodRays(r);
    };
}

// Two-pixel stripes, and how far a picture strays from them within a distance range of the
// centre.
Scene stripes() { return {makeColourImage([](uint32_t x, uint32_t) { return grey(float((x / 2) % 2)); }), {}}; }
// Sums |grey − 255·stripe| for pixels whose distance from the centre lies in [from, to), a
// half-open range unlike ring. Untouched stripes give 0.
float stripeError(const Image& im, float from, float to) {
    float sum = 0;
    for (uint32_t y = 0; y < kSize; ++y)
        for (uint32_t x = 0; x < kSize; ++x) {
            const float r = std::hypot(float(int(x) - kCentre), float(int(y) - kCentre));
            if (r >= from && r < to) sum += std::abs(im.grey(x, y) - 255.0f * float((x / 2) % 2));
        }
    return sum;
}
// Every heat-shimmer case asks for room for exactly one particle.
auto oneParticle = [](pfx::ContextOptions& o, bool) { o.particleCount = 1; };
// One particle straight ahead of a camera at the origin, looking down -z.
auto withShimmer(std::function<void(pfx::HeatShimmerSettings&, bool)> change) {
    // Sets the view equal to the identity transform. The single 14-float record is passed with a
    // count of 1.
    return [=](pfx::EffectContext& kit, bool second) {
        pfx::CameraSettings camera = lensCamera();
        camera.view = camera.transform;
        kit.setCamera(camera);
        pfx::HeatShimmerSettings h;
        h.enabled = true;
        h.radius = 1;
        h.strength = 0.05f;
        h.coordScale = 1;
        h.octaves = 3;
        h.colour[0] = h.colour[1] = h.colour[2] = 1;
        change(h, second);
        kit.setHeatShimmer(h);
        const float record[14] = {0, 0, -5, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1};
        kit.setParticles(1, record);
    };
}

// Heat-shimmer cases compare strength 0 with 0.05. The "Same" case has margin 0, so EXPECT_NEAR
// demands equal errors far from the particle.
const ParameterCase kLightCases[] = {
    {"MoreGodRaySamplesGiveASmootherRay", sunScene, Core | GodRays | DepthSource, noOptions,
     withRays([](pfx::GodRaySettings& r, pfx::EffectContext&, bool b) { r.samples = b ? 12 : 3; }),
     onImage([](const Image& im) { return roughness(im, kCentre, 12, 60); }), Expect::Smaller, 1.5f, 0},
    {"GlareRatioStreamsTheGlareIntoTheRays",
     [] {
         // The sun itself hidden (no sky anywhere): only its glare can make rays.
         Scene s = sunScene();
         // Depth is 0.5 everywhere, so no pixel is sky.
         s.depth = makeDepthImage([](uint32_t, uint32_t) { return 0.5f; });
         return s;
     },
     Core | GodRays | DepthSource | GlareHigh, noOptions,
     withRays([](pfx::GodRaySettings& r, pfx::EffectContext& kit, bool b) {
         r.glareRatio = b ? 1.0f : 0.0f;
         // Both renders get the same bloom-only glare; only glareRatio differs.
         kit.setGlare(glareOf(bloomShape()));
     }),
     onImage([](const Image& im) {
         // Sums the centre column from row 24 to 55, below the sun at row 6.
         float sum = 0;
         for (uint32_t y = 24; y < 56; ++y) sum += im.grey(kCentre, y);
         return sum;
     }),
     Expect::Larger},
    {"GlareInfluencesTheAutoExposure",
     [] {
         // A disc of radius 4 at brightness 50 on a dim background of 0.05.
         return Scene{makeColourImage([](uint32_t x, uint32_t y) {
                          return std::hypot(float(x) - kCentre, float(y) - kCentre) < 4 ? grey(50) : grey(0.05f);
                      }),
                      {}};
     },
     Core | GlareHigh, noOptions,
     [](pfx::EffectContext& kit, bool b) {
         // The measure reads adaptedExposure, not the picture. Letting glare count toward the
         // exposure must lower it by at least the factor 1.1.
         kit.setGlare(glareOf(bloomShape()));
         pfx::AutoExposureSettings a;
         a.enabled = true;
         a.target = 0.5f;
         a.maxExposure = 100;
         a.glareInfluence = b ? 1.0f : 0.0f;
         kit.setAutoExposure(a);
     },
     [](const Image&, const pfx::EffectContext& kit) { return kit.adaptedExposure(); }, Expect::Smaller, 1.1f, 0},
    {"AiryDiscDrawsRingsAroundBrightPoints", [] { return spotScene(50); }, Core | LensEffects | GlareHigh, noOptions,
     [](pfx::EffectContext& kit, bool b) {
         // Only the first value changes, switching the disc on, at a wavelength of 550 nm with
         // dispersion off.
         kit.setAiryDisc({b, 550e-9f, false});
     },
     onImage([](const Image& im) { return ring(im, 4, 9); }), Expect::Larger},
    {"LongerWavelengthsWidenTheAiryRing", [] { return spotScene(50); }, Core | LensEffects | GlareHigh, noOptions,
     [](pfx::EffectContext& kit, bool b) {
         // 450 nm against 800 nm. The measure is outer-ring light (7–14) over inner-ring light
         // (2–6).
         kit.setAiryDisc({true, b ? 800e-9f : 450e-9f, false});
     },
     onImage([](const Image& im) { return ring(im, 7, 14) / std::max(ring(im, 2, 6), 1.0f); }), Expect::Larger, 1.2f, 0},
    {"AiryDispersionSplitsTheRingsColours", [] { return spotScene(50); }, Core | LensEffects | GlareHigh, noOptions,
     [](pfx::EffectContext& kit, bool b) {
         // The same wavelength in both renders; only the last flag changes.
         kit.setAiryDisc({true, 550e-9f, b});
     },
     onImage(colourSplit), Expect::Larger},
    {"HeatShimmerBendsTheSceneAroundAParticle", stripes, Core | LensEffects, oneParticle,
     withShimmer([](pfx::HeatShimmerSettings& h, bool b) { h.strength = b ? 0.05f : 0.0f; }),
     onImage([](const Image& im) { return stripeError(im, 0, 8); }), Expect::Larger, 2, 50},
    {"HeatShimmerStaysAroundItsParticle", stripes, Core | LensEffects, oneParticle,
     withShimmer([](pfx::HeatShimmerSettings& h, bool b) { h.strength = b ? 0.05f : 0.0f; }),
     // Far from the particle: as sharp as without shimmer.
     onImage([](const Image& im) { return stripeError(im, 20, 64); }), Expect::Same, 1, 0},
    {"HeatShimmerColourTintsTheAir", stripes, Core | LensEffects, oneParticle,
     withShimmer([](pfx::HeatShimmerSettings& h, bool b) {
         // Red stays at 1 while green and blue drop to 0.5, which opens a red–blue gap.
         h.colour[0] = 1;
         h.colour[1] = h.colour[2] = b ? 0.5f : 1.0f;
     }),
     onImage(colourSplit), Expect::Larger},
};
// Test names come from the case names.
INSTANTIATE_TEST_SUITE_P(Light, Parameter, ::testing::ValuesIn(kLightCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace postfxtest

// Reading post-processing sets into the parameter block, in a temporary working folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ini_reader.h"
#include "render/camera/post_process_set.h"
#include "tests/support/temp_folder.h"
#include "tools/make-sample/sample/post_filters.h"

namespace {

// The stored components of a key, whatever its type.
std::vector<float> components(int32_t v) { return {float(v)}; }
// Tests loadPostProcessSet, which reads a named .ini set into a PostProcessParams and can also
// hand back brightness and saturation. kKeyRules lists every key in the order the loader reads it,
// together with its bounds, the values its effect takes as "not set" and the switch that gates it.
// From that table, setText writes set files, usedValue and keepsToItsRule predict what the loader
// stores, and printed predicts what its warnings print. MissingKeys hooks the INI reader's static
// error listener to collect keys reported missing. Each test writes sets into the temporary
// folder, loads them and compares stored fields and captured standard output against the table.
std::vector<float> components(float v) { return {v}; }
std::vector<float> components(const vec2f& v) { return {v.x, v.y}; }
std::vector<float> components(const vec3f& v) { return {v.x, v.y, v.z}; }
std::vector<float> components(const vec4f& v) { return {v.x, v.y, v.z, v.w}; }

// Reads one member of a params block as a list of floats so keys of any type compare alike;
// integer makes the writer print with %d and the bounds use the int32 range.
struct Field {
    std::vector<float> (*stored)(const PostProcessParams&);
    bool integer;
};
// Builds a Field for a member path: the lambda reads the member, and integer comes from its
// declared type, so a vector member is never integral.
#define FIELD(f)                                                     \
    Field {                                                          \
        [](const PostProcessParams& p) { return components(p.f); }, \
            std::is_integral_v<decltype(PostProcessParams().f)>      \
    }

// Marks a side with no bound; the bounds then fall back to the type's own ends.
constexpr double kNone = INFINITY;
// Values a key keeps as written because its effect takes them as "not set".
enum class NotSet { Never, Zero, ZeroOrBelow };

// How every key of a set reads, in reading order. Without bounds a key reads as written (a
// float: any finite value). A value past a bound becomes the bound; gate names the switch of the
// same section that turns the key's effect on.
struct KeyRule {
    const char* section;
    const char* key;
    Field field;
    // Both sides are open by default.
    double lo = -kNone, hi = kNone;
    NotSet notSet = NotSet::Never;
    // Names the key of the same section whose 0 switches this key's effect off; ruleOf must be
    // able to find it.
    const char* gate = nullptr;
};

// A full turn in radians, rounded to float; rotation and angle keys are bounded at plus or minus
// this.
constexpr double kTurn = 6.2831853f;
// Sections must stay contiguous, because setText writes a header only when the section changes,
// and the reading-order test compares missing-key reports against this order row by row.
const std::vector<KeyRule> kKeyRules = {
    {"DEBUG", "DOF_FOCUS", FIELD(debug.dofFocus)},
    {"VARIOUS", "APERTURE_RESULT_BLUR_MOD", FIELD(various.apertureResultBlurMod)},
    {"TONEMAPPING", "HDR", FIELD(toneMapping.hdr)},
    {"TONEMAPPING", "EXPOSURE", FIELD(toneMapping.exposure), 0.125, 8},
    {"TONEMAPPING", "GAMMA", FIELD(toneMapping.gamma), 0.25, 4, NotSet::ZeroOrBelow},
    {"TONEMAPPING", "FUNCTION", FIELD(toneMapping.function)},
    {"TONEMAPPING", "SCALE_WIDTH", FIELD(toneMapping.scaleWidth), 1.0 / 16, 1, NotSet::Zero},
    {"TONEMAPPING", "SCALE_HEIGHT", FIELD(toneMapping.scaleHeight), 1.0 / 16, 1, NotSet::Zero},
    {"TONEMAPPING", "OFFSET_X", FIELD(toneMapping.offsetX), 0, 15.0 / 16},
    {"TONEMAPPING", "OFFSET_Y", FIELD(toneMapping.offsetY), 0, 15.0 / 16},
    {"TONEMAPPING", "MAPPING_FACTOR", FIELD(toneMapping.mappingFactor), 0.125, 8, NotSet::ZeroOrBelow},
    {"AUTO_EXPOSURE", "ENABLED", FIELD(autoExposure.enabled)},
    {"AUTO_EXPOSURE", "DELAY", FIELD(autoExposure.delay), 0, 60, NotSet::Never, "ENABLED"},
    {"AUTO_EXPOSURE", "MIN", FIELD(autoExposure.min), 0, 8, NotSet::Never, "ENABLED"},
    {"AUTO_EXPOSURE", "MAX", FIELD(autoExposure.max), 0.125, 8, NotSet::Never, "ENABLED"},
    {"AUTO_EXPOSURE", "TARGET", FIELD(autoExposure.target), 1.0 / 64, 4, NotSet::Never, "ENABLED"},
    {"AUTO_EXPOSURE", "INFLUENCED_BY_GLARE", FIELD(autoExposure.influencedByGlare), 0, 1, NotSet::Never, "ENABLED"},
    {"AIRYDISC", "ENABLED", FIELD(airyDisc.enabled)},
    {"AIRYDISC", "WAVELENGTH", FIELD(airyDisc.wavelength), 55, 2200, NotSet::Never, "ENABLED"},
    {"AIRYDISC", "AIRY_DISC_DISPERSION_ENABLED", FIELD(airyDisc.dispersionEnabled)},
    {"FEEDBACK", "ENABLED", FIELD(feedback.enabled)},
    {"FEEDBACK", "ASPECT_RATIO", FIELD(feedback.aspectRatio), 0.25, 4, NotSet::ZeroOrBelow, "ENABLED"},
    {"FEEDBACK", "WEIGHT", FIELD(feedback.weight), 0, 1, NotSet::Never, "ENABLED"},
    {"FEEDBACK", "CURRENT_WEIGHT", FIELD(feedback.currentWeight), 1.0 / 16, 1, NotSet::Never, "ENABLED"},
    {"FEEDBACK", "TIME", FIELD(feedback.time), 0, 60, NotSet::Never, "ENABLED"},
    {"VIGNETTING", "STRENGTH", FIELD(vignetting.strength), 0, 1},
    {"VIGNETTING", "FOV_DEPENDENCE", FIELD(vignetting.fovDependence), 0, 1},
    {"CHROMATIC_ABERRATION", "ENABLED", FIELD(chromaticAberration.enabled)},
    {"CHROMATIC_ABERRATION", "SAMPLES", FIELD(chromaticAberration.samples), 0, 16, NotSet::Never, "ENABLED"},
    {"CHROMATIC_ABERRATION", "LATERAL_DISPERSION", FIELD(chromaticAberration.lateralDispersion), -0.1, 0.1,
     NotSet::Never, "ENABLED"},
    {"CHROMATIC_ABERRATION", "UNIFORM_DISPERSION", FIELD(chromaticAberration.uniformDispersion), -0.05, 0.05,
     NotSet::Never, "ENABLED"},
    {"DIAPHRAGM", "ROTATE_SCALE", FIELD(diaphragm.rotateScale), -kTurn, kTurn},
    {"DIAPHRAGM", "ROTATE_OFFSET", FIELD(diaphragm.rotateOffset), -kTurn, kTurn},
    {"DIAPHRAGM", "TYPE", FIELD(diaphragm.type)},
    {"COLOR", "HUE", FIELD(color.hue), -360, 360},
    {"COLOR", "SATURATION", FIELD(color.saturation), 0, 4},
    {"COLOR", "BRIGHTNESS", FIELD(color.brightness), 0.25, 4},
    {"COLOR", "CONTRAST", FIELD(color.contrast), 0.25, 4},
    {"COLOR", "SEPIA", FIELD(color.sepia), 0, 1},
    {"COLOR", "COLOR_TEMP", FIELD(color.colorTemp), 2500, 10000, NotSet::ZeroOrBelow},
    {"COLOR", "WHITE_BALANCE", FIELD(color.whiteBalance), 2500, 10000, NotSet::ZeroOrBelow},
    {"GLARE", "SHAPE", FIELD(glare.shape)},
    {"GLARE", "GHOST", FIELD(glare.ghost)},
    {"GLARE", "GHOST_CONCENTRIC_DISTORTION", FIELD(glare.ghostConcentricDistortion), -0.25, 1, NotSet::Never, "GHOST"},
    {"GLARE", "AFTER_IMAGE", FIELD(glare.afterImage)},
    {"GLARE", "ANAMORPHIC", FIELD(glare.anamorphic)},
    {"GLARE", "LUMINANCE", FIELD(glare.luminance), 0, 4},
    {"GLARE", "PRECISION", FIELD(glare.precision)},
    {"GLARE", "BLUR", FIELD(glare.blur), 0, 16},
    {"GLARE", "BLOOM_FILTER_THRESHOLD", FIELD(glare.bloomFilterThreshold), 0, 16},
    {"GLARE", "BLOOM_GAUSSIAN_RADIUS_SCALE", FIELD(glare.bloomGaussianRadiusScale), 0, 16},
    {"GLARE", "BLOOM_LUMINANCE_GAMMA", FIELD(glare.bloomLuminanceGamma), 0.25, 4, NotSet::ZeroOrBelow},
    {"GLARE", "BLOOM_NUM_LEVELS", FIELD(glare.bloomNumLevels), 0, 6},
    {"GLARE", "GENERATION_RANGE_SCALE", FIELD(glare.generationRangeScale), 0, 16},
    {"GLARE", "THRESHOLD", FIELD(glare.threshold), 0, 16},
    {"GLARE", "BRIGHT_PASS", FIELD(glare.brightPass)},
    {"GLARE", "STAR_FILTER_THRESHOLD", FIELD(glare.starFilterThreshold), 0, 16},
    {"GLARE", "STAR_SOFTNESS", FIELD(glare.starSoftness), 0, 1},
    {"GLARE", "STAR_LENGTH_FOV_DEPENDENCE", FIELD(glare.starLengthFovDependence), 0, 1},
    {"GLARE", "USE_CUSTOM_SHAPE", FIELD(glare.useCustomShape)},
    {"GLARE", "SHAPE_LUMINANCE", FIELD(glare.shapeLuminance), 0, 4},
    {"GLARE", "SHAPE_BLOOM_LUMINANCE", FIELD(glare.shapeBloomLuminance), 0, 4},
    {"GLARE", "SHAPE_BLOOM_DISPERSION", FIELD(glare.shapeBloomDispersion), 0, 16},
    {"GLARE", "SHAPE_BLOOM_DISPERSION_BASE_LEVEL", FIELD(glare.shapeBloomDispersionBaseLevel), 0, 5},
    {"GLARE", "SHAPE_GHOST_LUMINANCE", FIELD(glare.shapeGhostLuminance), 0, 4, NotSet::Never, "GHOST"},
    {"GLARE", "SHAPE_GHOST_HALO_LUMINANCE", FIELD(glare.shapeGhostHaloLuminance), 0, 4, NotSet::Never, "GHOST"},
    {"GLARE", "SHAPE_GHOST_DISTORTION", FIELD(glare.shapeGhostDistortion), 0, 8, NotSet::Never, "GHOST"},
    {"GLARE", "SHAPE_GHOST_SHARPENESS", FIELD(glare.shapeGhostSharpeness), -kNone, kNone, NotSet::Never, "GHOST"},
    {"GLARE", "SHAPE_STAR_LUMINANCE", FIELD(glare.shapeStarLuminance), 0, 4},
    {"GLARE", "SHAPE_STAR_STREAKS_NUMBER", FIELD(glare.shapeStarStreaksNumber), 0, 16},
    {"GLARE", "SHAPE_STAR_LENGTH", FIELD(glare.shapeStarLength), 0, 16},
    {"GLARE", "SHAPE_STAR_SECONDARY_LENGTH", FIELD(glare.shapeStarSecondaryLength), 0, 16},
    {"GLARE", "SHAPE_STAR_ROTATION", FIELD(glare.shapeStarRotation)},
    {"GLARE", "SHAPE_STAR_INCLINATION_ANGLE", FIELD(glare.shapeStarInclinationAngle), -kTurn, kTurn},
    {"GLARE", "SHAPE_STAR_DISPERSION", FIELD(glare.shapeStarDispersion), 0, 2},
    {"GLARE", "SHAPE_STAR_FORCE_DISPERSION", FIELD(glare.shapeStarForceDispersion)},
    {"GLARE", "SHAPE_AFTERIMAGE_LUMINANCE", FIELD(glare.shapeAfterImageLuminance), 0, 4, NotSet::Never, "AFTER_IMAGE"},
    {"GLARE", "SHAPE_AFTERIMAGE_LENGTH", FIELD(glare.shapeAfterImageLength), 0, 60, NotSet::Never, "AFTER_IMAGE"},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_RADIUS", FIELD(heatShimmer.particleRadius), 0, 100},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_SHIMMER", FIELD(heatShimmer.particleShimmer), 0, 0.1f},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_COORD", FIELD(heatShimmer.particleCoord), 0, 16},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_FRACTAL_OCTAVES", FIELD(heatShimmer.particleFractalOctaves), 0, 8},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_COLOR", FIELD(heatShimmer.particleColor), 0, 4},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_MAX_NUMBER", FIELD(heatShimmer.particleMaxNumber), 0, 1024},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_LIFE_MULT", FIELD(heatShimmer.particleLifeMult), 0, 60},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_MIN_LIFE", FIELD(heatShimmer.particleMinLife), 0, 60},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_INTENSITY_MULT", FIELD(heatShimmer.particleIntensityMult), 0, 4},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_MIN_INTENSITY", FIELD(heatShimmer.particleMinIntensity), 0, 4},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_VELOCITY_MULT", FIELD(heatShimmer.particleVelocityMult), 0, 4},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_MIN_VELOCITY", FIELD(heatShimmer.particleMinVelocity), 0, 4},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_RADIUS_VELOCITY_MULT", FIELD(heatShimmer.particleRadiusVelocityMult), 0, 100},
    {"HEAT_SHIMMER", "HEAT_PARTICLE_POSITION_VELOCITY", FIELD(heatShimmer.particlePositionVelocity), -100, 100},
    {"GODRAYS", "USE_SUN_LIGHT", FIELD(godRays.useSunLight)},
    {"GODRAYS", "DIFFRACTION_RING", FIELD(godRays.diffractionRing), 0, 4},
    {"GODRAYS", "DIFFRACTION_RING_RADIUS", FIELD(godRays.diffractionRingRadius), 0, 4},
    {"GODRAYS", "DIFFRACTION_RING_ATTENUATION", FIELD(godRays.diffractionRingAttenuation), 0, 4},
    {"GODRAYS", "DIFFRACTION_RING_SPECTRUM_ORDER", FIELD(godRays.diffractionRingSpectrumOrder), 0, 4},
    {"GODRAYS", "DIFFRACTION_RING_OUTER_COLOR", FIELD(godRays.diffractionRingOuterColor), 0, 4},
    {"GODRAYS", "COLOR", FIELD(godRays.color), 0, 4},
    {"GODRAYS", "LENGTH", FIELD(godRays.length), 0, 1},
    {"GODRAYS", "GLARE_RATIO", FIELD(godRays.glareRatio), 0, 4},
    {"GODRAYS", "ANGLE_ATTENUATION", FIELD(godRays.angleAttenuation), 0, 16},
    {"GODRAYS", "NOISE_MASK", FIELD(godRays.noiseMask), 0, 1},
    {"GODRAYS", "NOISE_FREQUENCY", FIELD(godRays.noiseFrequency), 0, 64},
    {"GODRAYS", "DEPTH_MASK_THRESHOLD", FIELD(godRays.depthMaskThreshold), 0, 1},
    {"DOF", "APERTURE_PARAMETER", FIELD(dof.apertureParameter)},
    {"DOF", "APERTURE_F_NUMBER", FIELD(dof.apertureFNumber), 0, 64},
    {"DOF", "IMAGE_SENSOR_HEIGHT", FIELD(dof.imageSensorHeight), 0, 100},
    {"DOF", "BASE_FOV", FIELD(dof.baseFov), 0, 179},
    {"DOF", "ADAPTIVE_APERTURE_FACTOR", FIELD(dof.adaptiveApertureFactor), 0, 4},
    {"DOF", "APERTURE_FRONT_LEVELS_NUMBER", FIELD(dof.apertureFrontLevelsNumber), 0, 6},
    {"DOF", "APERTURE_BACK_LEVELS_NUMBER", FIELD(dof.apertureBackLevelsNumber), 0, 6},
    {"DOF", "EDGE_QUALITY", FIELD(dof.edgeQuality), 0, 64},
    {"DOF", "BACKGROUND_MASK_THRESHOLD", FIELD(dof.backgroundMaskThreshold), 0, 1},
    // Past the last shape: its own two-part warning (below).
    {"DOF", "APERTURE_SHAPE", FIELD(dof.apertureShape), -kNone, 5},
    {"LENSDISTORTION", "ENABLED", FIELD(lensDistortion.enabled)},
    {"LENSDISTORTION", "ROUNDNESS", FIELD(lensDistortion.roundness), -0.9f, 4, NotSet::Never, "ENABLED"},
    {"LENSDISTORTION", "SMOOTHNESS", FIELD(lensDistortion.smoothness), 0, 10, NotSet::Never, "ENABLED"},
};

using KeyValue = std::function<std::optional<double>(const KeyRule&)>;

// One number for every component of the key, comma-separated.
std::string everyComponent(const KeyRule& rule, const char* number) {
    std::string text;
    // The component count comes from the member read off a default params block, so a vec4f key
    // gets four copies of number.
    for (size_t i = 0; i < rule.field.stored(PostProcessParams()).size(); ++i)
        text += (i ? "," : "") + std::string(number);
    return text;
}

// A set of every section of the table, in order, with the keys `value` gives a value for: an
// integer, or a float for every component (an infinity as 1e39, which reads as one).
std::string setText(const KeyValue& value) {
    // Walks the table once, writing each key for which value returns a number and skipping the
    // rest.
    std::string text, section;
    for (const KeyRule& rule : kKeyRules) {
        // A header is written even when no key of the section has a value, so a set of empty
        // sections still names every section.
        if (rule.section != section) text += "[" + (section = rule.section) + "]\n";
        const std::optional<double> v = value(rule);
        if (!v) continue;
        char number[40];
        // Integers print truncated to int32; finite floats print with nine significant digits,
        // enough to read back the same float.
        if (rule.field.integer) std::snprintf(number, sizeof number, "%d", int32_t(*v));
        else if (std::isinf(*v)) std::snprintf(number, sizeof number, "%s", *v > 0 ? "1e39" : "-1e39");
        else std::snprintf(number, sizeof number, "%.9g", *v);
        text += std::string(rule.key) + "=" + everyComponent(rule, number) + "\n";
    }
    return text;
}

// A key's bounds as its type holds them: a float key's as floats, none as the type's ends.
std::pair<double, double> boundsOf(const KeyRule& rule) {
    // An integer key's bounds are clipped to the int32 range, so an open side becomes INT32_MIN or
    // INT32_MAX.
    if (rule.field.integer) return {std::max(rule.lo, double(INT32_MIN)), std::min(rule.hi, double(INT32_MAX))};
    // Float bounds are rounded to float, as the loader holds them, and open sides become ±FLT_MAX;
    // LATERAL_DISPERSION's 0.1 becomes the float nearest 0.1.
    return {std::max(double(float(rule.lo)), -double(FLT_MAX)), std::min(double(float(rule.hi)), double(FLT_MAX))};
}

// What a key keeps of the value it reads as.
double usedValue(const KeyRule& rule, double read) {
    // A NotSet::Zero key keeps a 0: SCALE_WIDTH=0 stays 0, while -1 is brought up to 1/16.
    if (rule.notSet == NotSet::Zero && read == 0) return 0;
    // A NotSet::ZeroOrBelow key keeps 0 and negatives, with -infinity held at -FLT_MAX: GAMMA=-1
    // stays -1, and GAMMA=-1e39 becomes -FLT_MAX.
    if (rule.notSet == NotSet::ZeroOrBelow && read <= 0) return std::max(read, -double(FLT_MAX));
    const auto [lo, hi] = boundsOf(rule);
    // Anything else is clamped: EXPOSURE read as infinity becomes 8, and as -infinity becomes
    // 0.125.
    return std::clamp(read, lo, hi);
}

// The value as the warnings print it, for every component of the key.
std::string printed(const KeyRule& rule, double v) {
    char number[40];
    if (rule.field.integer) std::snprintf(number, sizeof number, "%d", int32_t(v));
    else std::snprintf(number, sizeof number, "%g", double(float(v)));
    return everyComponent(rule, number);
}

// A switch that turns on the effect of other keys of its section.
bool isGate(const KeyRule& rule) {
    // A key is a switch only if another key of its section names it as gate; here that means the
    // ENABLED keys and GLARE's GHOST and AFTER_IMAGE.
    return std::any_of(kKeyRules.begin(), kKeyRules.end(), [&](const KeyRule& other) {
        return other.gate && std::string(other.section) == rule.section && std::string(other.gate) == rule.key;
    });
}

const KeyRule& ruleOf(const char* section, const char* key) {
    for (const KeyRule& rule : kKeyRules)
        if (std::string(rule.section) == section && std::string(rule.key) == key) return rule;
    // A gate that names no key in its section makes the test throw instead of reading the effect
    // as off.
    throw std::logic_error(key);
}

// Collects the reader's error messages ("... KEY_NOT_FOUND: [SECTION] KEY").
class MissingKeys : public INIErrorListener {
public:
    // The listener is a static of INIReader, so a second MissingKeys would take over, and
    // destroying either clears the hook.
    MissingKeys() { INIReader::errorListener = this; }
    ~MissingKeys() { INIReader::errorListener = nullptr; }
    void onError(const std::wstring& message) override {
        const std::wstring marker = L"KEY_NOT_FOUND: ";
        const auto at = message.find(marker);
        // Keeps the text after the marker, "[SECTION] KEY", and ignores every other error.
        if (at != std::wstring::npos) keys.emplace_back(message.begin() + long(at + marker.size()), message.end());
    }
    std::vector<std::wstring> keys;
};

// Widens byte by byte, which keeps ASCII unchanged; every section, key and set name here is ASCII.
std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class PostProcessSetTest : public ::testing::Test {
protected:
    void writeSet(const std::string& name, const std::string& text) {
        // Sets are found under system/cfg/ppfilters in the temporary working folder.
        temp.write("system/cfg/ppfilters/" + name + ".ini", text);
    }
    void writeSampleSets() {
        // Writes every sample set the build generates, default among them, each under its own file
        // name.
        for (const sample::TextFile& file : sample::postFilterSets())
            temp.write("system/cfg/ppfilters/" + file.name, file.text);
    }

    testing_support::TempFolder temp;
    PostProcessParams params;
};

TEST_F(PostProcessSetTest, ReadsEverySectionAndKeyInOrder) {
    // Every section present and empty: each key read reports itself missing, in reading order.
    writeSet("empty_sections", setText([](const KeyRule&) { return std::optional<double>(); }));
    MissingKeys missing;
    ASSERT_TRUE(loadPostProcessSet(L"empty_sections", params));
    std::vector<std::wstring> expected;
    // Each missing key is reported as "[SECTION] KEY", so the expected list follows the table row
    // by row.
    for (const KeyRule& rule : kKeyRules) expected.push_back(L"[" + wide(rule.section) + L"] " + wide(rule.key));
    EXPECT_EQ(missing.keys, expected);
}

TEST_F(PostProcessSetTest, TheSampleDefaultSetLoadsWithEveryKey) {
    writeSampleSets();
    MissingKeys missing;
    float brightness = -1, saturation = -1;
    // Starting brightness and saturation at -1 lets the checks below show that the COLOR section
    // wrote them.
    ASSERT_TRUE(loadPostProcessSet(L"default", params, &brightness, &saturation));
    // Any missing key fails here, naming the first one the reader reported.
    EXPECT_TRUE(missing.keys.empty()) << "first missing: " << std::string(missing.keys.front().begin(), missing.keys.front().end());
    EXPECT_FLOAT_EQ(params.debug.dofFocus, 10);
    EXPECT_EQ(params.toneMapping.hdr, 1);
    EXPECT_EQ(params.toneMapping.function, 0x30002);
    EXPECT_FLOAT_EQ(params.toneMapping.gamma, 1.0f);
    EXPECT_EQ(params.autoExposure.enabled, 1);
    EXPECT_FLOAT_EQ(params.autoExposure.max, 3);
    EXPECT_FLOAT_EQ(params.airyDisc.wavelength, 550);
    EXPECT_FLOAT_EQ(params.vignetting.strength, 0.3f);
    EXPECT_FLOAT_EQ(params.chromaticAberration.lateralDispersion.y, 0.002f);
    EXPECT_FLOAT_EQ(params.color.colorTemp, 6500);
    EXPECT_FLOAT_EQ(brightness, 1);
    EXPECT_FLOAT_EQ(saturation, 1);
    EXPECT_EQ(params.glare.shape, 2);
    EXPECT_FLOAT_EQ(params.glare.shapeAfterImageLength, 0.5f);
    EXPECT_TRUE(params.heatShimmerSection);
    EXPECT_FLOAT_EQ(params.heatShimmer.particlePositionVelocity.y, 0.5f);
    EXPECT_EQ(params.heatShimmer.particleMaxNumber, 64);
    EXPECT_FLOAT_EQ(params.godRays.color.w, 0.4f);
    EXPECT_FLOAT_EQ(params.godRays.diffractionRingOuterColor.z, 0.8f);
    EXPECT_EQ(params.dof.apertureShape, 1);
    EXPECT_FLOAT_EQ(params.lensDistortion.smoothness, 0.5f);
}

TEST_F(PostProcessSetTest, EverySampleSetCarriesEveryKey) {
    writeSampleSets();
    for (const sample::TextFile& file : sample::postFilterSets()) {
        MissingKeys missing;
        // Drops the four characters of ".ini" to get the set name.
        const std::string name = file.name.substr(0, file.name.size() - 4);
        ASSERT_TRUE(loadPostProcessSet(wide(name), params)) << name;
        EXPECT_TRUE(missing.keys.empty()) << name;
    }
}

TEST_F(PostProcessSetTest, AMissingSectionKeepsThePreviousSetsValues) {
    writeSampleSets();
    writeSet("bare", "[TONEMAPPING]\nEXPOSURE=3\n");
    ASSERT_TRUE(loadPostProcessSet(L"default", params));
    float brightness = 7, saturation = 7;
    // Only TONEMAPPING is present, so every section the file lacks keeps what the default set
    // stored, and brightness and saturation keep the values passed in.
    ASSERT_TRUE(loadPostProcessSet(L"bare", params, &brightness, &saturation));
    EXPECT_FLOAT_EQ(params.toneMapping.exposure, 3);
    EXPECT_FLOAT_EQ(params.glare.luminance, 1) << "GLARE kept";
    EXPECT_EQ(params.glare.shape, 2);
    EXPECT_FLOAT_EQ(params.godRays.length, 0.6f);
    EXPECT_TRUE(params.heatShimmerSection) << "the shimmer stays on";
    EXPECT_FLOAT_EQ(brightness, 7) << "no COLOR section: the camera's values stay";
    EXPECT_FLOAT_EQ(saturation, 7);
}

TEST_F(PostProcessSetTest, AMissingKeyReadsZero) {
    writeSampleSets();
    writeSet("partial", "[TONEMAPPING]\nEXPOSURE=3\n");
    ASSERT_TRUE(loadPostProcessSet(L"default", params));
    ASSERT_TRUE(loadPostProcessSet(L"partial", params));
    // Inside a present section a missing key reads as 0; for GAMMA and MAPPING_FACTOR 0 means "not
    // set", so it stays 0 instead of being clamped to 0.25 or 0.125.
    EXPECT_FLOAT_EQ(params.toneMapping.gamma, 0);
    EXPECT_EQ(params.toneMapping.hdr, 0);
    EXPECT_FLOAT_EQ(params.toneMapping.mappingFactor, 0);
}

TEST_F(PostProcessSetTest, AMissingFileChangesNothing) {
    params.toneMapping.exposure = 5;
    testing::internal::CaptureStdout();
    // The loader looks in system/cfg/ppfilters, then in the Documents folder, and returns false
    // with params untouched when neither holds the file.
    EXPECT_FALSE(loadPostProcessSet(L"nowhere", params));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("LOADING PP SET:nowhere\n"), std::string::npos);
    EXPECT_NE(out.find("PP SET ini system/cfg/ppfilters/nowhere.ini not found, looking in Documents\n"),
              std::string::npos);
    EXPECT_NE(out.find("/cfg/ppfilters/nowhere.ini not found in Documents, aborting\n"), std::string::npos);
    EXPECT_FLOAT_EQ(params.toneMapping.exposure, 5);
}

TEST_F(PostProcessSetTest, ASetOnlyInTheDocumentsFolderLoads) {
    // Only the Documents copy exists, so the first lookup fails and the second one succeeds
    // without aborting.
    temp.write("Documents/cfg/ppfilters/mine.ini", "[VIGNETTING]\nSTRENGTH=0.7\nFOV_DEPENDENCE=0.1\n");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadPostProcessSet(L"mine", params));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("not found, looking in Documents\n"), std::string::npos);
    EXPECT_EQ(out.find("aborting"), std::string::npos);
    EXPECT_FLOAT_EQ(params.vignetting.strength, 0.7f);
}

TEST_F(PostProcessSetTest, NoneLoadsTheDefaultSet) {
    writeSampleSets();
    testing::internal::CaptureStdout();
    // NONE is replaced by default before the lookup, and the sample default set supplies
    // STRENGTH=0.3.
    ASSERT_TRUE(loadPostProcessSet(L"NONE", params));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Changing set from: NONE to default\n"), std::string::npos);
    EXPECT_NE(out.find("Loading PP set from: system/cfg/ppfilters/default.ini\n"), std::string::npos);
    EXPECT_FLOAT_EQ(params.vignetting.strength, 0.3f);
}

TEST_F(PostProcessSetTest, ApertureShapesPastTheLastAreClamped) {
    struct Case {
        const char* value;
        int32_t stored;
        bool warned;
    };
    // APERTURE_SHAPE has no lower bound: 6 and 7 become 5 with the key's own warning, 5 is kept
    // quietly, and -1 is stored as read.
    for (const Case& c : {Case{"7", 5, true}, Case{"6", 5, true}, Case{"5", 5, false}, Case{"-1", -1, false}}) {
        // The minus sign is kept out of the file name, giving shapeminus1.
        const std::string name = std::string("shape") + (c.value[0] == '-' ? "minus1" : c.value);
        writeSet(name, std::string("[DOF]\nAPERTURE_SHAPE=") + c.value + "\n");
        testing::internal::CaptureStdout();
        ASSERT_TRUE(loadPostProcessSet(wide(name), params));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(params.dof.apertureShape, c.stored) << c.value;
        const std::string warning = std::string("WARNING: dofApertureType value ") + c.value + " is invalid changed to:5\n";
        EXPECT_EQ(out.find(warning) != std::string::npos, c.warned) << c.value;
    }
}

// Every key of a set against its rule in the table: past either end of its range (every
// component of a vector), at its ends, missing, and with its effect switched off. Switches and
// codes read as written. Only a value the file holds, of an effect that is on, gets a warning,
// one a key; a missing key and the keys of an effect that is off are brought inside quietly.
TEST_F(PostProcessSetTest, EveryKeyKeepsToItsRangeAndWarnsOnlyAboutWhatTheFileHolds) {
    // A bound, or for a key without one a value other than 0 and 1.
    const auto bound = [](double b, double none) { return std::optional<double>(std::isfinite(b) ? b : none); };
    struct SetCase {
        const char* name;
        KeyValue value;   // none: the key is missing
    };
    // past_the_top writes INT32_MAX or infinity and past_the_bottom INT32_MIN or -infinity;
    // effects_off sets every switch to 0 and puts every other key past its top.
    const std::vector<SetCase> cases = {
        {"past_the_top", [](const KeyRule& r) { return std::optional<double>(r.field.integer ? INT32_MAX : kNone); }},
        {"past_the_bottom",
         [](const KeyRule& r) {
             // 0 or below is "not set" for these: kept.
             if (r.notSet == NotSet::ZeroOrBelow) return std::optional<double>(-1);
             return std::optional<double>(r.field.integer ? INT32_MIN : -kNone);
         }},
        {"at_the_bottom", [&](const KeyRule& r) { return bound(r.lo, 2); }},
        {"at_the_top", [&](const KeyRule& r) { return bound(r.hi, -1); }},
        // Every effect on, every other key missing.
        {"missing", [](const KeyRule& r) { return isGate(r) ? std::optional<double>(1) : std::nullopt; }},
        {"effects_off",
         [](const KeyRule& r) { return std::optional<double>(isGate(r) ? 0 : r.field.integer ? INT32_MAX : kNone); }},
    };
    for (const SetCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case is written to its own file, so its warnings name that file.
        writeSet(c.name, setText(c.value));
        // A fresh params block per case means nothing left over from the previous case can satisfy
        // a check.
        PostProcessParams loaded;
        testing::internal::CaptureStdout();
        ASSERT_TRUE(loadPostProcessSet(wide(c.name), loaded));
        const std::string out = testing::internal::GetCapturedStdout();
        std::vector<std::string> warnings;
        // Each warning runs from WARNING to the end of its line, kept in output order, which must
        // match the table's order.
        for (size_t at = out.find("WARNING"); at != std::string::npos; at = out.find("WARNING", at + 1))
            warnings.push_back(out.substr(at, out.find('\n', at) + 1 - at));
        std::vector<std::string> expected;
        for (const KeyRule& rule : kKeyRules) {
            SCOPED_TRACE(rule.key);
            const std::optional<double> written = c.value(rule);
            // What the loader reads: an integer as written, a float rounded to float (1e39 becomes
            // infinity), and 0 for a missing key.
            const double read = written ? (rule.field.integer ? *written : double(float(*written))) : 0;
            const double used = usedValue(rule, read);
            // Every component of a vector key was written the same, so each must hold the same
            // used value.
            for (const float component : rule.field.stored(loaded)) EXPECT_EQ(component, float(used));
            // A missing gate counts as 0, which turns the effect off; a gate key has no gate of
            // its own and so always counts as on.
            const bool effectOn = !rule.gate || c.value(ruleOf(rule.section, rule.gate)).value_or(0) != 0;
            // EXPOSURE at_the_bottom reads 0.125 and keeps it, so no warning, but past_the_top
            // reads inf and becomes 8, warned as EXPOSURE=inf is out of range, using 8.
            if (!written || !effectOn || used == read) continue;
            // APERTURE_SHAPE has its own wording and always names 5, its only finite bound.
            if (std::string(rule.key) == "APERTURE_SHAPE")
                expected.push_back("WARNING: dofApertureType value " + printed(rule, read) +
                                   " is invalid changed to:5\n");
            else
                expected.push_back(std::string("WARNING: system/cfg/ppfilters/") + c.name + ".ini [" +
                                   rule.section + "] " + rule.key + "=" + printed(rule, read) +
                                   " is out of range, using " + printed(rule, used) + "\n");
        }
        EXPECT_EQ(warnings, expected);
    }
}

// Whether a stored component keeps to its key's rule: inside the bounds (a float: finite), or a
// value the effect takes as "not set".
bool keepsToItsRule(const KeyRule& rule, float c) {
    // 0 passes for a NotSet::Zero key and anything down to -FLT_MAX for NotSet::ZeroOrBelow; a NaN
    // fails every comparison and so never passes.
    if (rule.notSet == NotSet::Zero && c == 0) return true;
    if (rule.notSet == NotSet::ZeroOrBelow && c <= 0) return c >= -FLT_MAX;
    const auto [lo, hi] = boundsOf(rule);
    // Bounds are compared as floats, so an open side lets any finite float through and rejects
    // infinity.
    return c >= float(lo) && c <= float(hi);
}

// A set with every key past its range, cut short at every byte, with the tail of the file
// zero-filled, and in UTF-16: each still loads (or is refused as no text) over the default set
// with every value inside its rule and no key warned about twice; in UTF-16 it reads as in UTF-8.
TEST_F(PostProcessSetTest, ADamagedSetStillKeepsEveryValueInsideItsRule) {
    writeSampleSets();
    PostProcessParams base;
    // Loaded once, then copied into every damaged load as its starting values.
    ASSERT_TRUE(loadPostProcessSet(L"default", base));
    const std::string full =
        setText([](const KeyRule& r) { return std::optional<double>(r.field.integer ? INT32_MAX : kNone); });
    // Caching is off for this test so each load reads the bytes just written; it is turned back on
    // at the end.
    INIReader::setCacheEnabled(false);
    const auto load = [&](const std::string& bytes, PostProcessParams& loaded) {
        // Keys the damaged file lacks keep the default set's values, which are already inside
        // their rules.
        loaded = base;
        // A new file each time: rewriting one in place waits for the disk.
        std::filesystem::remove("system/cfg/ppfilters/damaged.ini");
        writeSet("damaged", bytes);
        // The rules are checked whether or not the load succeeded, so a refused file must leave
        // params valid too.
        const bool read = loadPostProcessSet(L"damaged", loaded);
        for (const KeyRule& rule : kKeyRules)
            for (const float c : rule.field.stored(loaded))
                EXPECT_TRUE(keepsToItsRule(rule, c)) << rule.key << "=" << c;
        return read;
    };
    PostProcessParams loaded;
    testing::internal::CaptureStdout();
    // Every prefix from empty to whole, full.size() + 1 of them, loads twice: cut short, which
    // must load, and zero-padded to full length, whose result is not required.
    for (size_t cut = 0; cut <= full.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_TRUE(load(full.substr(0, cut), loaded));
        load(full.substr(0, cut) + std::string(full.size() - cut, '\0'), loaded);
    }
    // A little-endian UTF-16 byte-order mark, then each ASCII byte followed by a zero byte.
    std::string utf16 = "\xFF\xFE";
    for (const char ch : full) utf16 += std::string{ch, '\0'};
    PostProcessParams fromUtf8, fromUtf16;
    ASSERT_TRUE(load(full, fromUtf8));
    ASSERT_TRUE(load(utf16, fromUtf16));
    // Both encodings must store identical values for every key.
    for (const KeyRule& rule : kKeyRules)
        EXPECT_EQ(rule.field.stored(fromUtf16), rule.field.stored(fromUtf8)) << rule.key;
    // Each load's output starts with its "LOADING PP SET:" line: within one, no key twice.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string loading = "LOADING PP SET:";
    int loads = 0;
    // Splits the output at each LOADING PP SET line; the last piece runs to the end because next
    // is npos.
    for (size_t at = out.find(loading); at != std::string::npos; ++loads) {
        const size_t next = out.find(loading, at + 1);
        const std::string one = out.substr(at, next - at);
        std::vector<std::string> warned;
        // Each "] " marks a section-and-key mention; the text from the preceding [ up to = is
        // recorded, and after sorting, any equal neighbours mean one key was warned about twice in
        // one load.
        for (size_t key = one.find("] "); key != std::string::npos; key = one.find("] ", key + 1)) {
            const size_t open = one.rfind('[', key);
            warned.push_back(one.substr(open, one.find('=', key) - open));
        }
        std::sort(warned.begin(), warned.end());
        EXPECT_EQ(std::adjacent_find(warned.begin(), warned.end()), warned.end()) << one;
        at = next;
    }
    // Two loads per prefix plus the UTF-8 and UTF-16 loads; a different count means the split
    // above did not see exactly one LOADING line per load.
    EXPECT_EQ(loads, 2 * int(full.size() + 1) + 2);
    INIReader::setCacheEnabled(true);
}

// A value its effect cannot use is brought to the nearest end of its range; the one warning names
// the set file, the section and the key. A 0 where the effect reads 0 as "not set" stays.
TEST_F(PostProcessSetTest, AValuePastItsRangeIsBroughtInWithAWarningNamingTheSetFile) {
    // EXPOSURE=-1e39 reads as -infinity and becomes 0.125; GAMMA=0 is "not set" and stays 0;
    // COLOR's second component reads as infinity and becomes 4, while the others stay 1.
    writeSet("wild", "[TONEMAPPING]\nEXPOSURE=-1e39\nGAMMA=0\n[GODRAYS]\nCOLOR=1,1e39,1,1\n");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadPostProcessSet(L"wild", params));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(params.toneMapping.exposure, 1.0f / 8);
    EXPECT_FLOAT_EQ(params.toneMapping.gamma, 0) << "no encoding";
    EXPECT_FLOAT_EQ(params.godRays.color.y, 4);
    EXPECT_FLOAT_EQ(params.godRays.color.z, 1);
    // The COLOR warning prints all four components, both as read and as used.
    for (const char* w : {"WARNING: system/cfg/ppfilters/wild.ini [TONEMAPPING] EXPOSURE=-inf is out of range, using 0.125\n",
                          "WARNING: system/cfg/ppfilters/wild.ini [GODRAYS] COLOR=1,inf,1,1 is out of range, "
                          "using 1,4,1,1\n"})
        EXPECT_NE(out.find(w), std::string::npos) << w << out;
    // A kept "not set" value raises no warning at all.
    EXPECT_EQ(out.find("GAMMA"), std::string::npos) << out;
}

// The sets the build ships are inside every range: loading them warns about nothing.
TEST_F(PostProcessSetTest, EveryShippedSetLoadsWithoutAWarning) {
    // SHOWROOM_RUN_DIR comes from the build; each shipped set is copied into the temporary folder
    // and loaded from there.
    const std::filesystem::path shipped = std::filesystem::path(SHOWROOM_RUN_DIR) / "system/cfg/ppfilters";
    int sets = 0;
    for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
        if (entry.path().extension() != ".ini") continue;
        ++sets;
        std::ifstream in(entry.path());
        writeSet(entry.path().stem().string(), std::string(std::istreambuf_iterator<char>(in), {}));
        testing::internal::CaptureStdout();
        EXPECT_TRUE(loadPostProcessSet(entry.path().stem().wstring(), params));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << entry.path() << "\n" << out;
    }
    // At least one set must be found, or the loop would pass without checking anything.
    EXPECT_GT(sets, 0) << shipped;
}

}  // namespace

// Reading post-processing sets into the parameter block, in a temporary working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ini_reader.h"
#include "render/camera/post_process_set.h"
#include "tests/support/temp_folder.h"
#include "tools/make-sample/sample/post_filters.h"

namespace {

// Every key a set is read for, in reading order.
const std::vector<std::pair<std::string, std::vector<std::string>>> kSetLayout = {
    {"DEBUG", {"DOF_FOCUS"}},
    {"VARIOUS", {"APERTURE_RESULT_BLUR_MOD"}},
    {"TONEMAPPING",
     {"HDR", "EXPOSURE", "GAMMA", "FUNCTION", "SCALE_WIDTH", "SCALE_HEIGHT", "OFFSET_X", "OFFSET_Y", "MAPPING_FACTOR"}},
    {"AUTO_EXPOSURE", {"ENABLED", "DELAY", "MIN", "MAX", "TARGET", "INFLUENCED_BY_GLARE"}},
    {"AIRYDISC", {"ENABLED", "WAVELENGTH", "AIRY_DISC_DISPERSION_ENABLED"}},
    {"FEEDBACK", {"ENABLED", "ASPECT_RATIO", "WEIGHT", "CURRENT_WEIGHT", "TIME"}},
    {"VIGNETTING", {"STRENGTH", "FOV_DEPENDENCE"}},
    {"CHROMATIC_ABERRATION", {"ENABLED", "SAMPLES", "LATERAL_DISPERSION", "UNIFORM_DISPERSION"}},
    {"DIAPHRAGM", {"ROTATE_SCALE", "ROTATE_OFFSET", "TYPE"}},
    {"COLOR", {"HUE", "SATURATION", "BRIGHTNESS", "CONTRAST", "SEPIA", "COLOR_TEMP", "WHITE_BALANCE"}},
    {"GLARE",
     {"SHAPE",
      "GHOST",
      "GHOST_CONCENTRIC_DISTORTION",
      "AFTER_IMAGE",
      "ANAMORPHIC",
      "LUMINANCE",
      "PRECISION",
      "BLUR",
      "BLOOM_FILTER_THRESHOLD",
      "BLOOM_GAUSSIAN_RADIUS_SCALE",
      "BLOOM_LUMINANCE_GAMMA",
      "BLOOM_NUM_LEVELS",
      "GENERATION_RANGE_SCALE",
      "THRESHOLD",
      "BRIGHT_PASS",
      "STAR_FILTER_THRESHOLD",
      "STAR_SOFTNESS",
      "STAR_LENGTH_FOV_DEPENDENCE",
      "USE_CUSTOM_SHAPE",
      "SHAPE_LUMINANCE",
      "SHAPE_BLOOM_LUMINANCE",
      "SHAPE_BLOOM_DISPERSION",
      "SHAPE_BLOOM_DISPERSION_BASE_LEVEL",
      "SHAPE_GHOST_LUMINANCE",
      "SHAPE_GHOST_HALO_LUMINANCE",
      "SHAPE_GHOST_DISTORTION",
      "SHAPE_GHOST_SHARPENESS",
      "SHAPE_STAR_LUMINANCE",
      "SHAPE_STAR_STREAKS_NUMBER",
      "SHAPE_STAR_LENGTH",
      "SHAPE_STAR_SECONDARY_LENGTH",
      "SHAPE_STAR_ROTATION",
      "SHAPE_STAR_INCLINATION_ANGLE",
      "SHAPE_STAR_DISPERSION",
      "SHAPE_STAR_FORCE_DISPERSION",
      "SHAPE_AFTERIMAGE_LUMINANCE",
      "SHAPE_AFTERIMAGE_LENGTH"}},
    {"HEAT_SHIMMER",
     {"HEAT_PARTICLE_RADIUS", "HEAT_PARTICLE_SHIMMER", "HEAT_PARTICLE_COORD", "HEAT_PARTICLE_FRACTAL_OCTAVES",
      "HEAT_PARTICLE_COLOR", "HEAT_PARTICLE_MAX_NUMBER", "HEAT_PARTICLE_LIFE_MULT", "HEAT_PARTICLE_MIN_LIFE",
      "HEAT_PARTICLE_INTENSITY_MULT", "HEAT_PARTICLE_MIN_INTENSITY", "HEAT_PARTICLE_VELOCITY_MULT",
      "HEAT_PARTICLE_MIN_VELOCITY", "HEAT_PARTICLE_RADIUS_VELOCITY_MULT", "HEAT_PARTICLE_POSITION_VELOCITY"}},
    {"GODRAYS",
     {"USE_SUN_LIGHT", "DIFFRACTION_RING", "DIFFRACTION_RING_RADIUS", "DIFFRACTION_RING_ATTENUATION",
      "DIFFRACTION_RING_SPECTRUM_ORDER", "DIFFRACTION_RING_OUTER_COLOR", "COLOR", "LENGTH", "GLARE_RATIO",
      "ANGLE_ATTENUATION", "NOISE_MASK", "NOISE_FREQUENCY", "DEPTH_MASK_THRESHOLD"}},
    {"DOF",
     {"APERTURE_PARAMETER", "APERTURE_F_NUMBER", "IMAGE_SENSOR_HEIGHT", "BASE_FOV", "ADAPTIVE_APERTURE_FACTOR",
      "APERTURE_FRONT_LEVELS_NUMBER", "APERTURE_BACK_LEVELS_NUMBER", "EDGE_QUALITY", "BACKGROUND_MASK_THRESHOLD",
      "APERTURE_SHAPE"}},
    {"LENSDISTORTION", {"ENABLED", "ROUNDNESS", "SMOOTHNESS"}},
};

// Collects the reader's error messages ("... KEY_NOT_FOUND: [SECTION] KEY").
class MissingKeys : public INIErrorListener {
public:
    MissingKeys() { INIReader::errorListener = this; }
    ~MissingKeys() { INIReader::errorListener = nullptr; }
    void onError(const std::wstring& message) override {
        const std::wstring marker = L"KEY_NOT_FOUND: ";
        const auto at = message.find(marker);
        if (at != std::wstring::npos) keys.emplace_back(message.begin() + long(at + marker.size()), message.end());
    }
    std::vector<std::wstring> keys;
};

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

class PostProcessSetTest : public ::testing::Test {
protected:
    void writeSet(const std::string& name, const std::string& text) {
        temp.write("system/cfg/ppfilters/" + name + ".ini", text);
    }
    void writeSampleSets() {
        for (const sample::TextFile& file : sample::postFilterSets())
            temp.write("system/cfg/ppfilters/" + file.name, file.text);
    }

    testing_support::TempFolder temp;
    PostProcessParams params;
};

TEST_F(PostProcessSetTest, ReadsEverySectionAndKeyInOrder) {
    // Every section present and empty: each key read reports itself missing, in reading order.
    std::string text;
    for (const auto& [section, keys] : kSetLayout) text += "[" + section + "]\n";
    writeSet("empty_sections", text);
    MissingKeys missing;
    ASSERT_TRUE(loadPostProcessSet(L"empty_sections", params));
    std::vector<std::wstring> expected;
    for (const auto& [section, keys] : kSetLayout)
        for (const std::string& key : keys) expected.push_back(L"[" + wide(section) + L"] " + wide(key));
    EXPECT_EQ(missing.keys, expected);
}

TEST_F(PostProcessSetTest, TheSampleDefaultSetLoadsWithEveryKey) {
    writeSampleSets();
    MissingKeys missing;
    float brightness = -1, saturation = -1;
    ASSERT_TRUE(loadPostProcessSet(L"default", params, &brightness, &saturation));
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
    EXPECT_FLOAT_EQ(params.toneMapping.gamma, 0);
    EXPECT_EQ(params.toneMapping.hdr, 0);
    EXPECT_FLOAT_EQ(params.toneMapping.mappingFactor, 0);
}

TEST_F(PostProcessSetTest, AMissingFileChangesNothing) {
    params.toneMapping.exposure = 5;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(loadPostProcessSet(L"nowhere", params));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("LOADING PP SET:nowhere\n"), std::string::npos);
    EXPECT_NE(out.find("PP SET ini system/cfg/ppfilters/nowhere.ini not found, looking in Documents\n"),
              std::string::npos);
    EXPECT_NE(out.find("/cfg/ppfilters/nowhere.ini not found in Documents, aborting\n"), std::string::npos);
    EXPECT_FLOAT_EQ(params.toneMapping.exposure, 5);
}

TEST_F(PostProcessSetTest, ASetOnlyInTheDocumentsFolderLoads) {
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
    for (const Case& c : {Case{"7", 5, true}, Case{"6", 5, true}, Case{"5", 5, false}, Case{"-1", -1, false}}) {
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

// A value its effect cannot use is brought to the nearest end of its range; the one warning names
// the set file, the section and the key. A 0 where the effect reads 0 as "not set" stays.
TEST_F(PostProcessSetTest, AValuePastItsRangeIsBroughtInWithAWarningNamingTheSetFile) {
    writeSet("wild", "[TONEMAPPING]\nEXPOSURE=-1e39\nGAMMA=0\n[GODRAYS]\nCOLOR=1,1e39,1,1\n");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(loadPostProcessSet(L"wild", params));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FLOAT_EQ(params.toneMapping.exposure, 1.0f / 8);
    EXPECT_FLOAT_EQ(params.toneMapping.gamma, 0) << "no encoding";
    EXPECT_FLOAT_EQ(params.godRays.color.y, 4);
    EXPECT_FLOAT_EQ(params.godRays.color.z, 1);
    for (const char* w : {"WARNING: system/cfg/ppfilters/wild.ini [TONEMAPPING] EXPOSURE=-inf is out of range, using 0.125\n",
                          "WARNING: system/cfg/ppfilters/wild.ini [GODRAYS] COLOR=inf is out of range, using 4\n"})
        EXPECT_NE(out.find(w), std::string::npos) << w << out;
    EXPECT_EQ(out.find("GAMMA"), std::string::npos) << out;
}

// The sets the build ships are inside every range: loading them warns about nothing.
TEST_F(PostProcessSetTest, EveryShippedSetLoadsWithoutAWarning) {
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
    EXPECT_GT(sets, 0) << shipped;
}

}  // namespace

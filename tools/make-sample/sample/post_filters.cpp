/*
 * Produces one post-processing INI text for each entry of kLooks. setText writes the same sections
 * and keys in the same order for every look. Only the fields of Look vary between sets; every
 * other key is one shared constant. postFilterSets names each text after its look with an ".ini"
 * suffix, in table order. The texts are returned in memory, and writeSample places them under
 * "system/cfg/ppfilters/".
 */
#include "tools/make-sample/sample/post_filters.h"

namespace sample {
namespace {

// What differs from one look to the next; everything else is shared.
struct Look {
    // kLooks fills these fields by position, so a new field must go in the same place in every row
    // of the table, or values shift into the wrong keys.
    std::string name;
    float exposure, gamma;
    // Written as AUTO_EXPOSURE ENABLED, so it is meant to be 0 or 1; warm_film is the one look
    // with it off.
    int autoExposure;
    // These go to the COLOR section; colourTemperature feeds COLOR_TEMP, while WHITE_BALANCE stays
    // at 6500 in every set, so only warm_film (5200) and cool_studio (7800) differ from it.
    float hue, saturation, brightness, contrast, sepia, colourTemperature;
    float vignetting;
    float glareLuminance, glareThreshold;
    int glareShape;
    // Becomes the fourth number of the GODRAYS COLOR string, after the fixed 1,0.95,0.85; for
    // default that is formatFloat of 0.4.
    float godRays;
    // Both are written as ENABLED flags, of CHROMATIC_ABERRATION and LENSDISTORTION; only
    // warm_film turns lens distortion on.
    int chromaticAberration, lensDistortion;
};

// The scene reaches the kit already in display colours, so a set's gamma is a change of look on
// top of it, not an encoding: 1 keeps the picture's own contrast (larger values lift the darks
// into a grey veil).
const Look kLooks[] = {
    {"default", 1.0f, 1.0f, 1, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 6500.0f, 0.3f, 1.0f, 0.9f, 2, 0.4f, 0, 0},
    {"vivid", 1.1f, 1.0f, 1, 0.0f, 1.35f, 1.05f, 1.12f, 0.0f, 6500.0f, 0.35f, 1.3f, 0.8f, 2, 0.5f, 1, 0},
    {"monochrome", 1.0f, 1.0f, 1, 0.0f, 0.0f, 1.0f, 1.2f, 0.0f, 6500.0f, 0.5f, 0.8f, 0.9f, 1, 0.3f, 0, 0},
    {"warm_film", 0.95f, 1.1f, 0, 4.0f, 0.9f, 1.02f, 1.05f, 0.25f, 5200.0f, 0.6f, 1.1f, 0.85f, 3, 0.6f, 1, 1},
    {"cool_studio", 1.05f, 1.0f, 1, -3.0f, 0.85f, 1.0f, 0.95f, 0.0f, 7800.0f, 0.2f, 0.7f, 0.95f, 0, 0.2f, 0, 0},
};

// Every key not read from look is a literal here, and that keeps each set complete: a key added
// for one look must be added here, for all of them.
std::string setText(const Look& look) {
    IniText ini;
    ini.section("DEBUG").key("DOF_FOCUS", 10.0f);
    ini.section("VARIOUS").key("APERTURE_RESULT_BLUR_MOD", 1);
    // EXPOSURE and GAMMA are the only per-look keys of TONEMAPPING; FUNCTION and the scale, offset
    // and mapping values are shared by every set.
    ini.section("TONEMAPPING")
        .key("HDR", 1)
        .key("EXPOSURE", look.exposure)
        .key("GAMMA", look.gamma)
        .key("FUNCTION", 0x30002)
        .key("SCALE_WIDTH", 1.0f)
        .key("SCALE_HEIGHT", 1.0f)
        .key("OFFSET_X", 0.0f)
        .key("OFFSET_Y", 0.0f)
        .key("MAPPING_FACTOR", 1.0f);
    ini.section("AUTO_EXPOSURE")
        .key("ENABLED", look.autoExposure)
        .key("DELAY", 0.6f)
        .key("MIN", 0.3f)
        .key("MAX", 3.0f)
        .key("TARGET", 0.5f)
        .key("INFLUENCED_BY_GLARE", 0.2f);
    ini.section("AIRYDISC").key("ENABLED", 0).key("WAVELENGTH", 550.0f).key("AIRY_DISC_DISPERSION_ENABLED", 0);
    ini.section("FEEDBACK")
        .key("ENABLED", 0)
        .key("ASPECT_RATIO", 1.0f)
        .key("WEIGHT", 0.2f)
        .key("CURRENT_WEIGHT", 0.8f)
        .key("TIME", 0.05f);
    ini.section("VIGNETTING").key("STRENGTH", look.vignetting).key("FOV_DEPENDENCE", 0.5f);
    // The dispersion pairs are written as literal comma-separated strings, not as numbers.
    ini.section("CHROMATIC_ABERRATION")
        .key("ENABLED", look.chromaticAberration)
        .key("SAMPLES", 5)
        .key("LATERAL_DISPERSION", "0.002,0.002")
        .key("UNIFORM_DISPERSION", "0.001,0.001");
    ini.section("DIAPHRAGM").key("ROTATE_SCALE", 0.0f).key("ROTATE_OFFSET", 0.0f).key("TYPE", 1);
    ini.section("COLOR")
        .key("HUE", look.hue)
        .key("SATURATION", look.saturation)
        .key("BRIGHTNESS", look.brightness)
        .key("CONTRAST", look.contrast)
        .key("SEPIA", look.sepia)
        .key("COLOR_TEMP", look.colourTemperature)
        .key("WHITE_BALANCE", 6500.0f);
    // Of the many GLARE keys only SHAPE, LUMINANCE and THRESHOLD vary by look; the rest are shared
    // constants.
    ini.section("GLARE")
        .key("SHAPE", look.glareShape)
        .key("GHOST", 1)
        .key("GHOST_CONCENTRIC_DISTORTION", 0.1f)
        .key("AFTER_IMAGE", 0)
        .key("ANAMORPHIC", 0)
        .key("LUMINANCE", look.glareLuminance)
        .key("PRECISION", 1)
        .key("BLUR", 1.0f)
        .key("BLOOM_FILTER_THRESHOLD", 0.8f)
        .key("BLOOM_GAUSSIAN_RADIUS_SCALE", 1.0f)
        .key("BLOOM_LUMINANCE_GAMMA", 1.0f)
        .key("BLOOM_NUM_LEVELS", 5)
        .key("GENERATION_RANGE_SCALE", 1.0f)
        .key("THRESHOLD", look.glareThreshold)
        .key("BRIGHT_PASS", 1)
        .key("STAR_FILTER_THRESHOLD", 0.9f)
        .key("STAR_SOFTNESS", 0.5f)
        .key("STAR_LENGTH_FOV_DEPENDENCE", 0.5f)
        .key("USE_CUSTOM_SHAPE", 0)
        .key("SHAPE_LUMINANCE", 1.0f)
        .key("SHAPE_BLOOM_LUMINANCE", 1.0f)
        .key("SHAPE_BLOOM_DISPERSION", 1.0f)
        .key("SHAPE_BLOOM_DISPERSION_BASE_LEVEL", 0)
        .key("SHAPE_GHOST_LUMINANCE", 1.0f)
        .key("SHAPE_GHOST_HALO_LUMINANCE", 1.0f)
        .key("SHAPE_GHOST_DISTORTION", 1.0f)
        .key("SHAPE_GHOST_SHARPENESS", 0.0f)
        .key("SHAPE_STAR_LUMINANCE", 1.0f)
        .key("SHAPE_STAR_STREAKS_NUMBER", 6)
        .key("SHAPE_STAR_LENGTH", 1.0f)
        .key("SHAPE_STAR_SECONDARY_LENGTH", 1.0f)
        .key("SHAPE_STAR_ROTATION", 0.0f)
        .key("SHAPE_STAR_INCLINATION_ANGLE", 1.0f)
        .key("SHAPE_STAR_DISPERSION", 1.0f)
        .key("SHAPE_STAR_FORCE_DISPERSION", 0)
        .key("SHAPE_AFTERIMAGE_LUMINANCE", 0.5f)
        .key("SHAPE_AFTERIMAGE_LENGTH", 0.5f);
    ini.section("HEAT_SHIMMER")
        .key("HEAT_PARTICLE_RADIUS", 0.5f)
        .key("HEAT_PARTICLE_SHIMMER", 0.02f)
        .key("HEAT_PARTICLE_COORD", 1.0f)
        .key("HEAT_PARTICLE_FRACTAL_OCTAVES", 3.0f)
        .key("HEAT_PARTICLE_COLOR", vec3f(1, 1, 1))
        .key("HEAT_PARTICLE_MAX_NUMBER", 64)
        .key("HEAT_PARTICLE_LIFE_MULT", 1.0f)
        .key("HEAT_PARTICLE_MIN_LIFE", 0.5f)
        .key("HEAT_PARTICLE_INTENSITY_MULT", 1.0f)
        .key("HEAT_PARTICLE_MIN_INTENSITY", 0.1f)
        .key("HEAT_PARTICLE_VELOCITY_MULT", 1.0f)
        .key("HEAT_PARTICLE_MIN_VELOCITY", 0.1f)
        .key("HEAT_PARTICLE_RADIUS_VELOCITY_MULT", 0.2f)
        .key("HEAT_PARTICLE_POSITION_VELOCITY", vec3f(0, 0.5f, 0));
    ini.section("GODRAYS")
        .key("USE_SUN_LIGHT", 1)
        .key("DIFFRACTION_RING", 0.2f)
        .key("DIFFRACTION_RING_RADIUS", 1.0f)
        .key("DIFFRACTION_RING_ATTENUATION", 0.5f)
        .key("DIFFRACTION_RING_SPECTRUM_ORDER", 1.0f)
        .key("DIFFRACTION_RING_OUTER_COLOR", "1,0.9,0.8,1")
        .key("COLOR", "1,0.95,0.85," + formatFloat(look.godRays))
        .key("LENGTH", 0.6f)
        .key("GLARE_RATIO", 0.3f)
        .key("ANGLE_ATTENUATION", 0.5f)
        .key("NOISE_MASK", 0.2f)
        .key("NOISE_FREQUENCY", 3.0f)
        .key("DEPTH_MASK_THRESHOLD", 0.99f);
    // DOF has no per-look key; the focus distance is set earlier, under DEBUG.
    ini.section("DOF")
        .key("APERTURE_PARAMETER", 0)
        .key("APERTURE_F_NUMBER", 2.8f)
        .key("IMAGE_SENSOR_HEIGHT", 24.0f)
        .key("BASE_FOV", 30.0f)
        .key("ADAPTIVE_APERTURE_FACTOR", 1.0f)
        .key("APERTURE_FRONT_LEVELS_NUMBER", 3)
        .key("APERTURE_BACK_LEVELS_NUMBER", 3)
        .key("EDGE_QUALITY", 1)
        .key("BACKGROUND_MASK_THRESHOLD", 0.5f)
        .key("APERTURE_SHAPE", 1);
    ini.section("LENSDISTORTION").key("ENABLED", look.lensDistortion).key("ROUNDNESS", 0.1f).key("SMOOTHNESS", 0.5f);
    return ini.text();
}

}  // namespace

// Returns one TextFile per look, in kLooks order, named look.name plus ".ini" (for example
// "warm_film.ini"). The list has five entries, one per table row.
std::vector<TextFile> postFilterSets() {
    std::vector<TextFile> sets;
    for (const Look& look : kLooks) sets.push_back({look.name + ".ini", setText(look)});
    return sets;
}

}  // namespace sample

#include "render/camera/post_process_set.h"

#include <cfloat>

#include "core/ini_reader.h"
#include "core/path.h"
#include "core/setting_clamp.h"
#include "platform/os/print.h"
#include "platform/postfx/context_options.h"
#include "platform/postfx/effect_settings.h"

namespace {

constexpr int32_t kLastApertureShape = 5;
// Star lengths and the generation range multiply into a streak's reach in texels, and the
// dispersion is raised to the power of each bloom level: beyond these they overflow to
// infinity and the glare is no longer a number.
constexpr float kMaxGlareReachFactor = 16;
constexpr float kMaxBloomDispersion = 16;

// The keys of one section, read in the order they are asked for. Every number comes out finite
// (a value too large for a float reads as infinity) and inside the range given for its key.
class SectionReader {
public:
    SectionReader(INIReader& ini, const wchar_t* section) : ini_(ini), section_(section) {}
    bool present() const { return ini_.hasSection(section_); }

    SectionReader& read(const wchar_t* key, int32_t& out, int32_t lo = INT32_MIN, int32_t hi = INT32_MAX) {
        out = clampSetting(section_.c_str(), key, ini_.getInt(section_, key), lo, hi);
        return *this;
    }
    SectionReader& read(const wchar_t* key, float& out, float lo = -FLT_MAX, float hi = FLT_MAX) {
        out = clamped(key, ini_.getFloat(section_, key), lo, hi);
        return *this;
    }
    SectionReader& read(const wchar_t* key, vec2f& out) {
        const vec2f v = ini_.getVec2f(section_, key);
        out = vec2f(clamped(key, v.x), clamped(key, v.y));
        return *this;
    }
    SectionReader& read(const wchar_t* key, vec3f& out) {
        const vec3f v = ini_.getVec3f(section_, key);
        out = vec3f(clamped(key, v.x), clamped(key, v.y), clamped(key, v.z));
        return *this;
    }
    SectionReader& read(const wchar_t* key, vec4f& out) {
        const vec4f v = ini_.getVec4f(section_, key);
        out = vec4f(clamped(key, v.x), clamped(key, v.y), clamped(key, v.z), clamped(key, v.w));
        return *this;
    }

private:
    float clamped(const wchar_t* key, float value, float lo = -FLT_MAX, float hi = FLT_MAX) const {
        return clampSetting(section_.c_str(), key, value, lo, hi);
    }

    INIReader& ini_;
    std::wstring section_;
};

void readToneMapping(SectionReader s, PostProcessParams::ToneMapping& t) {
    s.read(L"HDR", t.hdr)
        .read(L"EXPOSURE", t.exposure)
        .read(L"GAMMA", t.gamma)
        .read(L"FUNCTION", t.function)
        .read(L"SCALE_WIDTH", t.scaleWidth)
        .read(L"SCALE_HEIGHT", t.scaleHeight)
        .read(L"OFFSET_X", t.offsetX)
        .read(L"OFFSET_Y", t.offsetY)
        .read(L"MAPPING_FACTOR", t.mappingFactor);
}

void readAutoExposure(SectionReader s, PostProcessParams::AutoExposure& a) {
    s.read(L"ENABLED", a.enabled)
        .read(L"DELAY", a.delay)
        .read(L"MIN", a.min)
        .read(L"MAX", a.max)
        .read(L"TARGET", a.target)
        .read(L"INFLUENCED_BY_GLARE", a.influencedByGlare);
}

void readColor(SectionReader s, PostProcessParams::ColorAdjustments& c) {
    s.read(L"HUE", c.hue)
        .read(L"SATURATION", c.saturation)
        .read(L"BRIGHTNESS", c.brightness)
        .read(L"CONTRAST", c.contrast)
        .read(L"SEPIA", c.sepia)
        .read(L"COLOR_TEMP", c.colorTemp)
        .read(L"WHITE_BALANCE", c.whiteBalance);
}

void readGlare(SectionReader s, PostProcessParams::Glare& g) {
    s.read(L"SHAPE", g.shape)
        .read(L"GHOST", g.ghost)
        .read(L"GHOST_CONCENTRIC_DISTORTION", g.ghostConcentricDistortion)
        .read(L"AFTER_IMAGE", g.afterImage)
        .read(L"ANAMORPHIC", g.anamorphic)
        .read(L"LUMINANCE", g.luminance)
        .read(L"PRECISION", g.precision)
        .read(L"BLUR", g.blur)
        .read(L"BLOOM_FILTER_THRESHOLD", g.bloomFilterThreshold)
        .read(L"BLOOM_GAUSSIAN_RADIUS_SCALE", g.bloomGaussianRadiusScale)
        .read(L"BLOOM_LUMINANCE_GAMMA", g.bloomLuminanceGamma)
        .read(L"BLOOM_NUM_LEVELS", g.bloomNumLevels)
        .read(L"GENERATION_RANGE_SCALE", g.generationRangeScale, 0, kMaxGlareReachFactor)
        .read(L"THRESHOLD", g.threshold)
        .read(L"BRIGHT_PASS", g.brightPass)
        .read(L"STAR_FILTER_THRESHOLD", g.starFilterThreshold)
        .read(L"STAR_SOFTNESS", g.starSoftness)
        .read(L"STAR_LENGTH_FOV_DEPENDENCE", g.starLengthFovDependence)
        .read(L"USE_CUSTOM_SHAPE", g.useCustomShape)
        .read(L"SHAPE_LUMINANCE", g.shapeLuminance)
        .read(L"SHAPE_BLOOM_LUMINANCE", g.shapeBloomLuminance)
        .read(L"SHAPE_BLOOM_DISPERSION", g.shapeBloomDispersion, 0, kMaxBloomDispersion)
        .read(L"SHAPE_BLOOM_DISPERSION_BASE_LEVEL", g.shapeBloomDispersionBaseLevel)
        .read(L"SHAPE_GHOST_LUMINANCE", g.shapeGhostLuminance)
        .read(L"SHAPE_GHOST_HALO_LUMINANCE", g.shapeGhostHaloLuminance)
        .read(L"SHAPE_GHOST_DISTORTION", g.shapeGhostDistortion)
        .read(L"SHAPE_GHOST_SHARPENESS", g.shapeGhostSharpeness)
        .read(L"SHAPE_STAR_LUMINANCE", g.shapeStarLuminance)
        .read(L"SHAPE_STAR_STREAKS_NUMBER", g.shapeStarStreaksNumber)
        .read(L"SHAPE_STAR_LENGTH", g.shapeStarLength, 0, kMaxGlareReachFactor)
        .read(L"SHAPE_STAR_SECONDARY_LENGTH", g.shapeStarSecondaryLength, 0, kMaxGlareReachFactor)
        .read(L"SHAPE_STAR_ROTATION", g.shapeStarRotation)
        .read(L"SHAPE_STAR_INCLINATION_ANGLE", g.shapeStarInclinationAngle)
        .read(L"SHAPE_STAR_DISPERSION", g.shapeStarDispersion)
        .read(L"SHAPE_STAR_FORCE_DISPERSION", g.shapeStarForceDispersion)
        .read(L"SHAPE_AFTERIMAGE_LUMINANCE", g.shapeAfterImageLuminance)
        .read(L"SHAPE_AFTERIMAGE_LENGTH", g.shapeAfterImageLength);
}

void readHeatShimmer(SectionReader s, PostProcessParams::HeatShimmer& h) {
    s.read(L"HEAT_PARTICLE_RADIUS", h.particleRadius)
        .read(L"HEAT_PARTICLE_SHIMMER", h.particleShimmer)
        .read(L"HEAT_PARTICLE_COORD", h.particleCoord)
        .read(L"HEAT_PARTICLE_FRACTAL_OCTAVES", h.particleFractalOctaves, 0, float(pfx::kMaxHeatShimmerOctaves))
        .read(L"HEAT_PARTICLE_COLOR", h.particleColor)
        .read(L"HEAT_PARTICLE_MAX_NUMBER", h.particleMaxNumber, 0, pfx::kMaxParticles)
        .read(L"HEAT_PARTICLE_LIFE_MULT", h.particleLifeMult)
        .read(L"HEAT_PARTICLE_MIN_LIFE", h.particleMinLife)
        .read(L"HEAT_PARTICLE_INTENSITY_MULT", h.particleIntensityMult)
        .read(L"HEAT_PARTICLE_MIN_INTENSITY", h.particleMinIntensity)
        .read(L"HEAT_PARTICLE_VELOCITY_MULT", h.particleVelocityMult)
        .read(L"HEAT_PARTICLE_MIN_VELOCITY", h.particleMinVelocity)
        .read(L"HEAT_PARTICLE_RADIUS_VELOCITY_MULT", h.particleRadiusVelocityMult)
        .read(L"HEAT_PARTICLE_POSITION_VELOCITY", h.particlePositionVelocity);
}

void readGodRays(SectionReader s, PostProcessParams::GodRays& g) {
    s.read(L"USE_SUN_LIGHT", g.useSunLight)
        .read(L"DIFFRACTION_RING", g.diffractionRing)
        .read(L"DIFFRACTION_RING_RADIUS", g.diffractionRingRadius)
        .read(L"DIFFRACTION_RING_ATTENUATION", g.diffractionRingAttenuation)
        .read(L"DIFFRACTION_RING_SPECTRUM_ORDER", g.diffractionRingSpectrumOrder)
        .read(L"DIFFRACTION_RING_OUTER_COLOR", g.diffractionRingOuterColor)
        .read(L"COLOR", g.color)
        .read(L"LENGTH", g.length)
        .read(L"GLARE_RATIO", g.glareRatio)
        .read(L"ANGLE_ATTENUATION", g.angleAttenuation)
        .read(L"NOISE_MASK", g.noiseMask)
        .read(L"NOISE_FREQUENCY", g.noiseFrequency)
        .read(L"DEPTH_MASK_THRESHOLD", g.depthMaskThreshold);
}

void readDof(SectionReader s, PostProcessParams::Dof& d) {
    s.read(L"APERTURE_PARAMETER", d.apertureParameter)
        .read(L"APERTURE_F_NUMBER", d.apertureFNumber)
        .read(L"IMAGE_SENSOR_HEIGHT", d.imageSensorHeight)
        .read(L"BASE_FOV", d.baseFov)
        .read(L"ADAPTIVE_APERTURE_FACTOR", d.adaptiveApertureFactor)
        .read(L"APERTURE_FRONT_LEVELS_NUMBER", d.apertureFrontLevelsNumber)
        .read(L"APERTURE_BACK_LEVELS_NUMBER", d.apertureBackLevelsNumber)
        .read(L"EDGE_QUALITY", d.edgeQuality)
        .read(L"BACKGROUND_MASK_THRESHOLD", d.backgroundMaskThreshold)
        .read(L"APERTURE_SHAPE", d.apertureShape);
    if (d.apertureShape > kLastApertureShape) {
        os::print("WARNING: dofApertureType value %d is invalid ", d.apertureShape);
        d.apertureShape = kLastApertureShape;
        os::print("changed to:%d\n", d.apertureShape);
    }
}

}  // namespace

void readPostProcessSections(INIReader& ini, PostProcessParams& p) {
    // Each section only when the file has it: a missing one keeps the previous set's values.
    if (SectionReader s(ini, L"DEBUG"); s.present()) s.read(L"DOF_FOCUS", p.debug.dofFocus);
    if (SectionReader s(ini, L"VARIOUS"); s.present())
        s.read(L"APERTURE_RESULT_BLUR_MOD", p.various.apertureResultBlurMod);
    if (SectionReader s(ini, L"TONEMAPPING"); s.present()) readToneMapping(s, p.toneMapping);
    if (SectionReader s(ini, L"AUTO_EXPOSURE"); s.present()) readAutoExposure(s, p.autoExposure);
    if (SectionReader s(ini, L"AIRYDISC"); s.present())
        s.read(L"ENABLED", p.airyDisc.enabled)
            .read(L"WAVELENGTH", p.airyDisc.wavelength)
            .read(L"AIRY_DISC_DISPERSION_ENABLED", p.airyDisc.dispersionEnabled);
    if (SectionReader s(ini, L"FEEDBACK"); s.present())
        s.read(L"ENABLED", p.feedback.enabled)
            .read(L"ASPECT_RATIO", p.feedback.aspectRatio)
            .read(L"WEIGHT", p.feedback.weight)
            .read(L"CURRENT_WEIGHT", p.feedback.currentWeight)
            .read(L"TIME", p.feedback.time);
    if (SectionReader s(ini, L"VIGNETTING"); s.present())
        s.read(L"STRENGTH", p.vignetting.strength).read(L"FOV_DEPENDENCE", p.vignetting.fovDependence);
    if (SectionReader s(ini, L"CHROMATIC_ABERRATION"); s.present())
        s.read(L"ENABLED", p.chromaticAberration.enabled)
            .read(L"SAMPLES", p.chromaticAberration.samples)
            .read(L"LATERAL_DISPERSION", p.chromaticAberration.lateralDispersion)
            .read(L"UNIFORM_DISPERSION", p.chromaticAberration.uniformDispersion);
    if (SectionReader s(ini, L"DIAPHRAGM"); s.present())
        s.read(L"ROTATE_SCALE", p.diaphragm.rotateScale)
            .read(L"ROTATE_OFFSET", p.diaphragm.rotateOffset)
            .read(L"TYPE", p.diaphragm.type);
    if (SectionReader s(ini, L"COLOR"); s.present()) readColor(s, p.color);
    if (SectionReader s(ini, L"GLARE"); s.present()) readGlare(s, p.glare);
    if (SectionReader s(ini, L"HEAT_SHIMMER"); s.present()) {
        // Once a set has had the section the shimmer stays on.
        p.heatShimmerSection = true;
        readHeatShimmer(s, p.heatShimmer);
    }
    if (SectionReader s(ini, L"GODRAYS"); s.present()) readGodRays(s, p.godRays);
    if (SectionReader s(ini, L"DOF"); s.present()) readDof(s, p.dof);
    if (SectionReader s(ini, L"LENSDISTORTION"); s.present())
        s.read(L"ENABLED", p.lensDistortion.enabled)
            .read(L"ROUNDNESS", p.lensDistortion.roundness)
            .read(L"SMOOTHNESS", p.lensDistortion.smoothness);
}

std::wstring findPostProcessSet(const std::wstring& name) {
    std::wstring path = L"system/cfg/ppfilters/" + name + L".ini";
    if (Path::fileExists(path)) return path;
    os::print("PP SET ini %S not found, looking in Documents\n", path.c_str());
    path = Path::getDocumentsPath() + L"/cfg/ppfilters/" + name + L".ini";
    if (Path::fileExists(path)) return path;
    os::print("PP SET ini %S not found in Documents, aborting\n", path.c_str());
    return {};
}

bool loadPostProcessSet(const std::wstring& requested, PostProcessParams& params, float* brightness,
                        float* saturation) {
    os::print("LOADING PP SET:%S\n", requested.c_str());
    std::wstring name = requested;
    if (name == L"NONE") {
        os::print("Changing set from: %S to default\n", name.c_str());
        name = L"default";
    }
    const std::wstring path = findPostProcessSet(name);
    if (path.empty()) return false;
    INIReader ini(path);
    os::print("Loading PP set from: %S\n", path.c_str());
    if (!ini.ready) {
        os::print("ERROR: YEBIS :: COULDN'T FIND INI\n");
        return false;
    }
    readPostProcessSections(ini, params);
    if (ini.hasSection(L"COLOR")) {
        if (brightness) *brightness = params.color.brightness;
        if (saturation) *saturation = params.color.saturation;
    }
    return true;
}

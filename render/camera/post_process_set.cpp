#include "render/camera/post_process_set.h"

#include <algorithm>
#include <array>
#include <cfloat>

#include "core/ini_reader.h"
#include "core/path.h"
#include "core/setting_clamp.h"
#include "platform/os/print.h"
#include "platform/postfx/context_options.h"
#include "platform/postfx/effect_settings.h"
#include "platform/postfx/glare_generator.h"

namespace {

constexpr int32_t kLastApertureShape = 5;

// What a key's effect can use: a value outside [lo, hi] becomes the nearest end, except the
// values the effect takes as "not set", which stay as written.
struct Range {
    enum class Unset { None, Zero, ZeroOrBelow };
    float lo, hi;
    Unset unset = Unset::None;

    float used(float value) const {
        if (unset == Unset::Zero && value == 0) return 0;
        if (unset == Unset::ZeroOrBelow && value <= 0) return settingInRange(value, -FLT_MAX, 0);
        return settingInRange(value, lo, hi);
    }
};
using Unset = Range::Unset;

// Any finite value: keys that only switch something on (tested against 0), or that nothing
// draws with.
constexpr Range kAny{-FLT_MAX, FLT_MAX};
// Shares 0 .. 1 of something: weights, masks, strengths the kit stops at 1, raw depths.
constexpr Range kShare{0, 1};

// Exposures scale the scene before the tone curve, which shows exposed values from about 1/255
// to 5 (within a level of white). Three stops either way keep a scene in display colours (0.02 ..
// 1) clear of black (white at a tenth) and of white (its darks below a fifth).
constexpr Range kExposure{1.0f / 8, 8};
// Gains added or multiplied onto the picture after its exposure (glare, bloom, ghosts, rays,
// tints): past four the whole picture goes to white.
constexpr Range kGain{0, 4};
// Exposed luminances a glow starts from: above what the highest exposure makes of white nothing
// would glow.
constexpr Range kLuminanceThreshold{0, 16};
// Star lengths, the generation range and the blur radius multiply into a streak's or a bloom's
// reach in texels, and the dispersion is raised to the power of each bloom level: beyond these
// they pass the picture many times over (or overflow to infinity) and the glare is no longer a
// number.
constexpr Range kReachFactor{0, 16};
// Seconds an effect takes to follow the picture: past a minute it never seems to move.
constexpr Range kSeconds{0, 60};
// Encodings c^(1 / gamma) (0 or below: none): past a factor of four the picture is a grey veil
// or crushed to black.
constexpr Range kGamma{0.25f, 4, Unset::ZeroOrBelow};
// Colour temperatures (0 or below: neutral). The black-body fit gives blue no light below about
// 1900 K; between these no channel's gain passes about four.
constexpr Range kKelvin{2500, 10000, Unset::ZeroOrBelow};
// The picture's own colour adjustments: past a factor of four either way the picture is flat or
// burnt.
constexpr Range kColourFactor{0.25f, 4};
// Degrees of a hue turn: one turn either way is every hue there is.
constexpr Range kHueDegrees{-360, 360};
// Radians of a turn, of the bokeh or of a star: one turn either way is every angle there is.
constexpr Range kTurn{-6.2831853f, 6.2831853f};

// The keys of one section, read in the order they are asked for. Switches and codes read as
// written. Every number comes out finite (a value too large for a float reads as infinity) and
// inside the range given for its key. A value the file holds that had to be brought inside gets
// one warning naming the set file, the section and the key; a missing key (read as 0) and the
// keys of an effect that is off are brought inside without one.
class SectionReader {
public:
    SectionReader(INIReader& ini, const wchar_t* section) : ini_(ini), section_(section) {}
    bool present() const { return ini_.hasSection(section_); }

    // The same section for the keys of one effect, which warn only while it is on.
    SectionReader forEffect(bool on) const {
        SectionReader r = *this;
        r.effectOn_ = effectOn_ && on;
        return r;
    }

    SectionReader& read(const wchar_t* key, int32_t& out, int32_t lo = INT32_MIN, int32_t hi = INT32_MAX) {
        const int32_t value = ini_.getInt(section_, key);
        out = warns(key) ? clampSetting(ini_.fileName, section_, key, value, lo, hi) : std::clamp(value, lo, hi);
        return *this;
    }
    SectionReader& read(const wchar_t* key, float& out, Range range = kAny) {
        store<1>(key, range, {ini_.getFloat(section_, key)}, {&out});
        return *this;
    }
    SectionReader& read(const wchar_t* key, vec2f& out, Range range = kAny) {
        const vec2f v = ini_.getVec2f(section_, key);
        store<2>(key, range, {v.x, v.y}, {&out.x, &out.y});
        return *this;
    }
    SectionReader& read(const wchar_t* key, vec3f& out, Range range = kAny) {
        const vec3f v = ini_.getVec3f(section_, key);
        store<3>(key, range, {v.x, v.y, v.z}, {&out.x, &out.y, &out.z});
        return *this;
    }
    SectionReader& read(const wchar_t* key, vec4f& out, Range range = kAny) {
        const vec4f v = ini_.getVec4f(section_, key);
        store<4>(key, range, {v.x, v.y, v.z, v.w}, {&out.x, &out.y, &out.z, &out.w});
        return *this;
    }

private:
    bool warns(const wchar_t* key) const { return effectOn_ && ini_.hasKey(section_, key); }

    // Every component inside the key's range; one warning for the key when any had to move.
    template <size_t N>
    void store(const wchar_t* key, Range range, const std::array<float, N>& written,
               const std::array<float*, N>& out) const {
        std::array<float, N> used;
        for (size_t i = 0; i < N; ++i) used[i] = range.used(written[i]);
        if (used != written && warns(key)) warnSettingOutOfRange(ini_.fileName, section_, key, written, used);
        for (size_t i = 0; i < N; ++i) *out[i] = used[i];
    }

    INIReader& ini_;
    const wchar_t* section_;
    bool effectOn_ = true;
};

void readToneMapping(SectionReader s, PostProcessParams::ToneMapping& t) {
    // The source area: uv scale (0: the whole source) and offset. Past a sixteenth of the source,
    // or an offset that leaves less of it, the picture is a smear of a few texels.
    constexpr Range kSourceScale{1.0f / 16, 1, Unset::Zero};
    constexpr Range kSourceOffset{0, 15.0f / 16};
    s.read(L"HDR", t.hdr)   // 1: FUNCTION is the curve; any other value: the plain curve
        .read(L"EXPOSURE", t.exposure, kExposure)
        .read(L"GAMMA", t.gamma, kGamma)
        .read(L"FUNCTION", t.function)
        .read(L"SCALE_WIDTH", t.scaleWidth, kSourceScale)
        .read(L"SCALE_HEIGHT", t.scaleHeight, kSourceScale)
        .read(L"OFFSET_X", t.offsetX, kSourceOffset)
        .read(L"OFFSET_Y", t.offsetY, kSourceOffset)
        .read(L"MAPPING_FACTOR", t.mappingFactor, Range{kExposure.lo, kExposure.hi, Unset::ZeroOrBelow});
}

void readAutoExposure(SectionReader s, PostProcessParams::AutoExposure& a) {
    // The average exposed luminance aimed at: the tone curve shows it within a level of black
    // below 1/64 and within 2% of white above 4.
    constexpr Range kTarget{1.0f / 64, 4};
    s.read(L"ENABLED", a.enabled);
    s.forEffect(a.enabled != 0)
        .read(L"DELAY", a.delay, kSeconds)
        .read(L"MIN", a.min, Range{0, kExposure.hi})   // 0: no lower limit
        .read(L"MAX", a.max, kExposure)
        .read(L"TARGET", a.target, kTarget)
        .read(L"INFLUENCED_BY_GLARE", a.influencedByGlare, kShare);
}

void readColor(SectionReader s, PostProcessParams::ColorAdjustments& c) {
    s.read(L"HUE", c.hue, kHueDegrees)
        .read(L"SATURATION", c.saturation, Range{0, kColourFactor.hi})   // 0: grey
        .read(L"BRIGHTNESS", c.brightness, kColourFactor)
        .read(L"CONTRAST", c.contrast, kColourFactor)
        .read(L"SEPIA", c.sepia, kShare)
        .read(L"COLOR_TEMP", c.colorTemp, kKelvin)
        .read(L"WHITE_BALANCE", c.whiteBalance, kKelvin);
}

void readGlare(SectionReader s, PostProcessParams::Glare& g) {
    // Ghosts: the concentric distortion pushes them out by up to twice its value at the corners
    // (past 1 they leave the picture); the shape's distortion spreads their colour fringe by 3%
    // of the distance from the centre per unit.
    constexpr Range kConcentric{-0.25f, 1};
    constexpr Range kFringe{0, 8};
    // Bloom levels the glare buffers hold, and the level the dispersion weighs from.
    const int32_t kLevels = pfx::kMaxBloomLevels;
    // The ghost and after-image values warn only while those are on.
    s.read(L"SHAPE", g.shape).read(L"GHOST", g.ghost);
    SectionReader ghosts = s.forEffect(g.ghost != 0);
    ghosts.read(L"GHOST_CONCENTRIC_DISTORTION", g.ghostConcentricDistortion, kConcentric);
    s.read(L"AFTER_IMAGE", g.afterImage);
    SectionReader afterImages = s.forEffect(g.afterImage != 0);
    s.read(L"ANAMORPHIC", g.anamorphic)
        .read(L"LUMINANCE", g.luminance, kGain)
        .read(L"PRECISION", g.precision)
        .read(L"BLUR", g.blur, kReachFactor)
        .read(L"BLOOM_FILTER_THRESHOLD", g.bloomFilterThreshold, kLuminanceThreshold)
        .read(L"BLOOM_GAUSSIAN_RADIUS_SCALE", g.bloomGaussianRadiusScale, kReachFactor)
        .read(L"BLOOM_LUMINANCE_GAMMA", g.bloomLuminanceGamma, kGamma)
        .read(L"BLOOM_NUM_LEVELS", g.bloomNumLevels, 0, kLevels)
        .read(L"GENERATION_RANGE_SCALE", g.generationRangeScale, kReachFactor)
        .read(L"THRESHOLD", g.threshold, kLuminanceThreshold)
        .read(L"BRIGHT_PASS", g.brightPass)
        .read(L"STAR_FILTER_THRESHOLD", g.starFilterThreshold, kLuminanceThreshold)
        .read(L"STAR_SOFTNESS", g.starSoftness, kShare)
        .read(L"STAR_LENGTH_FOV_DEPENDENCE", g.starLengthFovDependence, kShare)
        .read(L"USE_CUSTOM_SHAPE", g.useCustomShape)
        .read(L"SHAPE_LUMINANCE", g.shapeLuminance, kGain)
        .read(L"SHAPE_BLOOM_LUMINANCE", g.shapeBloomLuminance, kGain)
        .read(L"SHAPE_BLOOM_DISPERSION", g.shapeBloomDispersion, kReachFactor)
        .read(L"SHAPE_BLOOM_DISPERSION_BASE_LEVEL", g.shapeBloomDispersionBaseLevel, 0, kLevels - 1);
    ghosts.read(L"SHAPE_GHOST_LUMINANCE", g.shapeGhostLuminance, kGain)
        .read(L"SHAPE_GHOST_HALO_LUMINANCE", g.shapeGhostHaloLuminance, kGain)
        .read(L"SHAPE_GHOST_DISTORTION", g.shapeGhostDistortion, kFringe)
        .read(L"SHAPE_GHOST_SHARPENESS", g.shapeGhostSharpeness);
    s.read(L"SHAPE_STAR_LUMINANCE", g.shapeStarLuminance, kGain)
        .read(L"SHAPE_STAR_STREAKS_NUMBER", g.shapeStarStreaksNumber, 0, pfx::kMaxStreaks)
        .read(L"SHAPE_STAR_LENGTH", g.shapeStarLength, kReachFactor)
        .read(L"SHAPE_STAR_SECONDARY_LENGTH", g.shapeStarSecondaryLength, kReachFactor)
        .read(L"SHAPE_STAR_ROTATION", g.shapeStarRotation)
        .read(L"SHAPE_STAR_INCLINATION_ANGLE", g.shapeStarInclinationAngle, kTurn)
        // Multiplies the preset's 0.5; the kit stops the product at 1.
        .read(L"SHAPE_STAR_DISPERSION", g.shapeStarDispersion, Range{0, 2})
        .read(L"SHAPE_STAR_FORCE_DISPERSION", g.shapeStarForceDispersion);
    afterImages.read(L"SHAPE_AFTERIMAGE_LUMINANCE", g.shapeAfterImageLuminance, kGain)
        .read(L"SHAPE_AFTERIMAGE_LENGTH", g.shapeAfterImageLength, kSeconds);
}

void readHeatShimmer(SectionReader s, PostProcessParams::HeatShimmer& h) {
    // The shimmer moves the picture by its strength in uv: past a tenth of the picture the view
    // is scrambled. The noise is 16 cells across the picture per unit of its coordinate scale:
    // past 16 units its cells are smaller than a pixel. Particle radii and speeds are in scene
    // units (a showroom is some tens of units across).
    constexpr Range kStrength{0, 0.1f};
    constexpr Range kNoiseScale{0, 16};
    constexpr Range kSceneUnits{0, 100};
    constexpr Range kVelocity{-100, 100};
    s.read(L"HEAT_PARTICLE_RADIUS", h.particleRadius, kSceneUnits)
        .read(L"HEAT_PARTICLE_SHIMMER", h.particleShimmer, kStrength)
        .read(L"HEAT_PARTICLE_COORD", h.particleCoord, kNoiseScale)
        .read(L"HEAT_PARTICLE_FRACTAL_OCTAVES", h.particleFractalOctaves, Range{0, float(pfx::kMaxHeatShimmerOctaves)})
        .read(L"HEAT_PARTICLE_COLOR", h.particleColor, kGain)
        .read(L"HEAT_PARTICLE_MAX_NUMBER", h.particleMaxNumber, 0, pfx::kMaxParticles)
        .read(L"HEAT_PARTICLE_LIFE_MULT", h.particleLifeMult, kSeconds)
        .read(L"HEAT_PARTICLE_MIN_LIFE", h.particleMinLife, kSeconds)
        .read(L"HEAT_PARTICLE_INTENSITY_MULT", h.particleIntensityMult, kGain)
        .read(L"HEAT_PARTICLE_MIN_INTENSITY", h.particleMinIntensity, kGain)
        .read(L"HEAT_PARTICLE_VELOCITY_MULT", h.particleVelocityMult, kGain)
        .read(L"HEAT_PARTICLE_MIN_VELOCITY", h.particleMinVelocity, kGain)
        .read(L"HEAT_PARTICLE_RADIUS_VELOCITY_MULT", h.particleRadiusVelocityMult, kSceneUnits)
        .read(L"HEAT_PARTICLE_POSITION_VELOCITY", h.particlePositionVelocity, kVelocity);
}

void readGodRays(SectionReader s, PostProcessParams::GodRays& g) {
    // The ring lies at a quarter of its radius from the sun, in picture heights, and is a tenth
    // of its attenuation wide: past 4 either lies outside the picture. The rays fade by their
    // angle attenuation per picture height from the sun: past 16 they end within a few pixels.
    // The noise makes 8 rays a unit of its frequency around the sun: past 64 they blur into one.
    constexpr Range kRingSize{0, 4};
    constexpr Range kFalloff{0, 16};
    constexpr Range kRayFrequency{0, 64};
    s.read(L"USE_SUN_LIGHT", g.useSunLight)
        .read(L"DIFFRACTION_RING", g.diffractionRing, kGain)
        .read(L"DIFFRACTION_RING_RADIUS", g.diffractionRingRadius, kRingSize)
        .read(L"DIFFRACTION_RING_ATTENUATION", g.diffractionRingAttenuation, kRingSize)
        .read(L"DIFFRACTION_RING_SPECTRUM_ORDER", g.diffractionRingSpectrumOrder, kRingSize)
        .read(L"DIFFRACTION_RING_OUTER_COLOR", g.diffractionRingOuterColor, kGain)
        .read(L"COLOR", g.color, kGain)
        .read(L"LENGTH", g.length, kShare)
        .read(L"GLARE_RATIO", g.glareRatio, kGain)
        .read(L"ANGLE_ATTENUATION", g.angleAttenuation, kFalloff)
        .read(L"NOISE_MASK", g.noiseMask, kShare)
        .read(L"NOISE_FREQUENCY", g.noiseFrequency, kRayFrequency)
        .read(L"DEPTH_MASK_THRESHOLD", g.depthMaskThreshold, kShare);
}

void readDof(SectionReader s, PostProcessParams::Dof& d) {
    // Lenses: f-numbers from the kit's 0.5 (below it raises them) to f/64, sensors up to 100 mm
    // high (0: the kit's 24 mm), fields of view short of a half turn. The kit gathers at most
    // 24 pixels of blur: 6 levels of 4; an edge ramp of 4 / (1 + quality) pixels is below a
    // pixel's width past 64.
    constexpr Range kFNumber{0, 64};
    constexpr Range kSensorMillimetres{0, 100};
    constexpr Range kFovDegrees{0, 179};
    s.read(L"APERTURE_PARAMETER", d.apertureParameter)
        .read(L"APERTURE_F_NUMBER", d.apertureFNumber, kFNumber)
        .read(L"IMAGE_SENSOR_HEIGHT", d.imageSensorHeight, kSensorMillimetres)
        .read(L"BASE_FOV", d.baseFov, kFovDegrees)
        .read(L"ADAPTIVE_APERTURE_FACTOR", d.adaptiveApertureFactor, kGain)
        .read(L"APERTURE_FRONT_LEVELS_NUMBER", d.apertureFrontLevelsNumber, 0, 6)
        .read(L"APERTURE_BACK_LEVELS_NUMBER", d.apertureBackLevelsNumber, 0, 6)
        .read(L"EDGE_QUALITY", d.edgeQuality, 0, 64)
        .read(L"BACKGROUND_MASK_THRESHOLD", d.backgroundMaskThreshold, kShare)
        .read(L"APERTURE_SHAPE", d.apertureShape);
    if (d.apertureShape > kLastApertureShape) {
        os::print("WARNING: dofApertureType value %d is invalid ", d.apertureShape);
        d.apertureShape = kLastApertureShape;
        os::print("changed to:%d\n", d.apertureShape);
    }
}

}  // namespace

void readPostProcessSections(INIReader& ini, PostProcessParams& p) {
    // Feedback: the new frame's weight below a sixteenth of the old one's leaves trails of more
    // frames than a second holds; a stretch past 4 either way leaves no part of the last frame
    // over itself. The Airy disc's wavelength in nanometres, within the kit's tenth to four
    // times that of green light (550 nm). Chromatic aberration: past a tenth of the picture the
    // colours no longer overlap. Lens distortion: the kit's barrel and pincushion range; the
    // fade at the image's end is a tenth of its smoothness wide.
    constexpr Range kStretch{0.25f, 4, Unset::ZeroOrBelow};
    constexpr Range kWavelength{55, 2200};
    constexpr Range kLateral{-0.1f, 0.1f};
    constexpr Range kUniform{-0.05f, 0.05f};
    constexpr Range kRoundness{-0.9f, 4};
    constexpr Range kSmoothness{0, 10};
    // Each section only when the file has it: a missing one keeps the previous set's values.
    if (SectionReader s(ini, L"DEBUG"); s.present()) s.read(L"DOF_FOCUS", p.debug.dofFocus);
    if (SectionReader s(ini, L"VARIOUS"); s.present())
        s.read(L"APERTURE_RESULT_BLUR_MOD", p.various.apertureResultBlurMod);
    if (SectionReader s(ini, L"TONEMAPPING"); s.present()) readToneMapping(s, p.toneMapping);
    if (SectionReader s(ini, L"AUTO_EXPOSURE"); s.present()) readAutoExposure(s, p.autoExposure);
    // The keys of an effect that the set turns off warn about nothing.
    if (SectionReader s(ini, L"AIRYDISC"); s.present()) {
        s.read(L"ENABLED", p.airyDisc.enabled);
        s.forEffect(p.airyDisc.enabled != 0)
            .read(L"WAVELENGTH", p.airyDisc.wavelength, kWavelength)
            .read(L"AIRY_DISC_DISPERSION_ENABLED", p.airyDisc.dispersionEnabled);
    }
    if (SectionReader s(ini, L"FEEDBACK"); s.present()) {
        s.read(L"ENABLED", p.feedback.enabled);
        s.forEffect(p.feedback.enabled != 0)
            .read(L"ASPECT_RATIO", p.feedback.aspectRatio, kStretch)
            .read(L"WEIGHT", p.feedback.weight, kShare)
            .read(L"CURRENT_WEIGHT", p.feedback.currentWeight, Range{1.0f / 16, 1})
            .read(L"TIME", p.feedback.time, kSeconds);
    }
    if (SectionReader s(ini, L"VIGNETTING"); s.present())
        s.read(L"STRENGTH", p.vignetting.strength, kShare).read(L"FOV_DEPENDENCE", p.vignetting.fovDependence, kShare);
    if (SectionReader s(ini, L"CHROMATIC_ABERRATION"); s.present()) {
        s.read(L"ENABLED", p.chromaticAberration.enabled);
        s.forEffect(p.chromaticAberration.enabled != 0)
            .read(L"SAMPLES", p.chromaticAberration.samples, 0, 16)   // the kit takes 3 .. 16
            .read(L"LATERAL_DISPERSION", p.chromaticAberration.lateralDispersion, kLateral)
            .read(L"UNIFORM_DISPERSION", p.chromaticAberration.uniformDispersion, kUniform);
    }
    if (SectionReader s(ini, L"DIAPHRAGM"); s.present())
        s.read(L"ROTATE_SCALE", p.diaphragm.rotateScale, kTurn)
            .read(L"ROTATE_OFFSET", p.diaphragm.rotateOffset, kTurn)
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
    if (SectionReader s(ini, L"LENSDISTORTION"); s.present()) {
        s.read(L"ENABLED", p.lensDistortion.enabled);
        s.forEffect(p.lensDistortion.enabled != 0)
            .read(L"ROUNDNESS", p.lensDistortion.roundness, kRoundness)
            .read(L"SMOOTHNESS", p.lensDistortion.smoothness, kSmoothness);
    }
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

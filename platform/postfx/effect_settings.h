#pragma once
// The parameters of each effect, as plain values. A context keeps one EffectSettings; the setters
// of EffectContext replace one group at a time, and apply draws with whatever is there.
#include <array>
#include <cstdint>

namespace pfx {

struct CameraSettings {
    float nearPlane = 0.1f, farPlane = 1000.0f;
    float fieldOfView = 0.7854f;   // vertical, radians
    float frameTime = 0;           // seconds since the last frame
    float timeScale = 1;
    std::array<float, 16> transform{};   // row-major world matrix of the camera
    std::array<float, 16> view{};        // row-major view matrix
};

struct AutoExposureSettings {
    bool enabled = false;
    float delay = 0;              // seconds to move about 63% of the way to the target
    float minExposure = 0, maxExposure = 10;
    float target = 0.5f;          // the exposed average luminance aimed at
    float glareInfluence = 0;     // how much of the glare the metering counts as light
};

// Tone curves by the codes the sets use.
namespace toneCurve {
constexpr int32_t Linear = 0x30000;        // clamp
constexpr int32_t Reinhard = 0x30001;      // x / (1 + x)
constexpr int32_t Exponential = 0x30002;   // 1 - exp(-x); also any unknown code
}  // namespace toneCurve

struct ToneMappingSettings {
    float exposure = 1;
    float gamma = 2.2f;          // output encoding 1 / gamma; 0 or less: none
    int32_t curve = toneCurve::Exponential;
    float mappingFactor = 1;     // scales the exposed colour before the curve; 0 or less: 1
    float lowerLimit = -3.402823e38f;   // exposed values below are raised to it
    float scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;   // source area: uv x scale + offset
};

// Noise octaves the shimmer adds up at most.
constexpr int32_t kMaxHeatShimmerOctaves = 8;

struct HeatShimmerSettings {
    bool enabled = false;
    float radius = 0, strength = 0, coordScale = 0;
    int32_t octaves = 0;
    float colour[3] = {0, 0, 0};
    int32_t particleCount = 0;   // records handed over by the last setParticles
};

struct DepthOfFieldSettings {
    bool enabled = false;            // the focus below is used (manual focus)
    float focusDistance = 500;       // scene units to the sharp plane
    float fNumber = 2.8f;
    int32_t apertureParameter = 0;
    float adaptiveApertureFactor = 0;
    float baseFieldOfView = 30;      // degrees; the lens when the camera hands no field of view
    float sensorHeight = 24;         // millimetres
    int32_t frontLevels = 3, backLevels = 3;
    float backgroundMaskThreshold = 0;
    int32_t edgeQuality = 0;
};

struct GodRaySettings {
    bool enabled = false;
    float sunX = 0.5f, sunY = 0.5f;      // 0 .. 1 from the top left
    float colour[4] = {1, 1, 1, 1};      // rgb tint, a strength
    float length = 0.5f;                 // fraction of the way to the sun that is sampled
    float glareRatio = 0;                // part of the bloom that also streams into the rays
    float depthMaskThreshold = 0.99f;    // raw depth at or above which a pixel is sky
    int32_t samples = 6;
    float angleAttenuation = 0.5f;
    float noiseMask = 0, noiseFrequency = 0;
    float ringStrength = 0, ringRadius = 1, ringAttenuation = 0.5f, ringSpectrumOrder = 1;
    float ringColour[4] = {1, 1, 1, 1};
};

struct ChromaticAberrationSettings {
    bool enabled = false;
    int32_t samples = 3;
    float lateral[2] = {0, 0};   // radial spread of the spectrum, per axis
    float uniform[2] = {0, 0};   // constant spread of the spectrum, in uv
};

struct DiaphragmSettings {
    float rotateScale = 0, rotateOffset = 0;
    int32_t type = 0;
};

struct FeedbackSettings {
    bool enabled = false;
    float aspectRatio = 1;       // stretch of the previous frame about the centre
    float weight = 0;            // of the previous frame
    float currentWeight = 1;     // of the new frame
    float time = 0;              // seconds; the previous frame's weight halves faster when short
};

// A glare shape built from a preset and the caller's factors.
struct GlareShape {
    float luminance = 1, bloomLuminance = 1, bloomDispersion = 1;
    int32_t bloomDispersionBaseLevel = 0;
    float ghostLuminance = 1, ghostHaloLuminance = 1, ghostDistortion = 1;
    bool ghostSharpness = false;
    float starLuminance = 1;
    int32_t streaks = 6;
    float starLength = 1, starSecondaryLength = 1;
    bool starRotation = false;
    float starInclinationAngle = 1, starDispersion = 1;
    bool forceStarDispersion = false;
    float afterImageLuminance = 0, afterImageLength = 0;
};

struct GlareSettings {
    int32_t shape = 0;          // 0: no glare; other: the preset the shape starts from
    bool customShape = false;
    GlareShape custom;
    float ghostConcentricDistortion = 0;
    float luminance = 1;        // strength of the bloom added to the image
    float threshold = 1;        // exposed luminance that starts to glow
    int32_t brightPass = 0;     // 0: per channel above the threshold; other: by luminance
    float brightPassScale = 1;
    float bloomFilterThreshold = 0;
    float bloomRadiusScale = 1;
    float bloomLuminanceGamma = 1;
    int32_t bloomLevels = 1;
    float generationRangeScale = 1;
    float starFilterThreshold = 0, starSoftness = 0, starLengthFovDependence = 0;
    float blur = 0;
    bool anamorphic = false;
};

struct LensDistortionSettings {
    bool enabled = false;
    float roundness = 0;    // barrel (> 0) or pincushion (< 0) strength
    float smoothness = 0;   // width of the fade where the image runs out
};

struct VignettingSettings {
    float strength = 0;         // darkening of the corners, 0 .. 1
    float fovDependence = 0;    // blend towards the natural cos^4 fall-off of the field of view
};

struct AiryDiscSettings {
    bool enabled = false;
    float wavelength = 550e-9f;   // metres
    bool dispersion = false;
};

struct ColorAdjustments {
    float hue = 0;               // rotation, radians
    float saturation = 1;
    float brightness = 1;
    float contrast = 1;
    float sepia = 0;
    float colourTemperature = 6500;   // kelvin of the light the scene is seen under
    float whiteBalance = 6500;        // kelvin the camera is balanced for
};

struct EffectSettings {
    CameraSettings camera;
    AutoExposureSettings autoExposure;
    ToneMappingSettings toneMapping;
    HeatShimmerSettings heatShimmer;
    DepthOfFieldSettings depthOfField;
    GodRaySettings godRays;
    ChromaticAberrationSettings chromaticAberration;
    DiaphragmSettings diaphragm;
    FeedbackSettings feedback;
    GlareSettings glare;
    LensDistortionSettings lensDistortion;
    VignettingSettings vignetting;
    AiryDiscSettings airyDisc;
    ColorAdjustments colour;
};

}  // namespace pfx

#pragma once
// Everything the post-processing camera hands to the post-effects kit: the sources and output,
// the frame's camera data, the video settings that switch effects on, and the values of the
// loaded post-processing set by section (sections a set lacks keep the previous set's values).
// All zero at construction.
#include <cstdint>

#include "core/mat44f.h"
#include "core/vectors.h"
#include "render/device/vrx_records.h"

struct PostProcessParams {
    // Room for heat-shimmer emitters; the camera never adds one.
    static constexpr int32_t kMaxHeatEmitters = 8;

    struct ColorAdjustments {
        float hue = 0;           // degrees
        float saturation = 0;    // the set's value x the manager's lightingValueC, each frame
        float brightness = 0;
        float contrast = 0;
        float sepia = 0;
        float colorTemp = 0;
        float whiteBalance = 0;
    };
    struct HeatShimmer {
        float particleRadius = 0;
        float particleShimmer = 0;
        float particleCoord = 0;
        float particleFractalOctaves = 0;
        vec3f particleColor;
        int32_t particleMaxNumber = 0;
        float particleLifeMult = 0;
        float particleMinLife = 0;
        float particleIntensityMult = 0;
        float particleMinIntensity = 0;
        float particleVelocityMult = 0;
        float particleMinVelocity = 0;
        float particleRadiusVelocityMult = 0;
        vec3f particlePositionVelocity;
    };
    struct HeatEmitter {
        int32_t active = 0;
        vec3f centre;
        vec3f extents;   // e0, e1, e2
    };
    struct Debug {
        float dofFocus = 0;
    };
    struct Various {
        int32_t apertureResultBlurMod = 0;
    };
    struct ToneMapping {
        int32_t hdr = 0;
        float exposure = 0;
        float gamma = 0;
        int32_t function = 0;
        float scaleWidth = 0, scaleHeight = 0;
        float offsetX = 0, offsetY = 0;
        float mappingFactor = 0;
    };
    struct AutoExposure {
        int32_t enabled = 0;
        float delay = 0;
        float min = 0, max = 0;
        float target = 0;
        float influencedByGlare = 0;
    };
    struct AiryDisc {
        int32_t enabled = 0;
        float wavelength = 0;   // nanometres
        int32_t dispersionEnabled = 0;
    };
    struct Feedback {
        int32_t enabled = 0;
        float aspectRatio = 0;
        float weight = 0;
        float currentWeight = 0;
        float time = 0;
    };
    struct Vignetting {
        float strength = 0;
        float fovDependence = 0;
    };
    struct ChromaticAberration {
        int32_t enabled = 0;
        int32_t samples = 0;
        vec2f lateralDispersion;
        vec2f uniformDispersion;
    };
    struct Diaphragm {
        float rotateScale = 0, rotateOffset = 0;
        int32_t type = 0;
    };
    struct Glare {
        int32_t shape = 0;
        int32_t ghost = 0;
        float ghostConcentricDistortion = 0;
        int32_t afterImage = 0;
        int32_t anamorphic = 0;
        float luminance = 0;
        int32_t precision = 0;
        float blur = 0;
        float bloomFilterThreshold = 0;
        float bloomGaussianRadiusScale = 0;
        float bloomLuminanceGamma = 0;
        int32_t bloomNumLevels = 0;
        float generationRangeScale = 0;
        float threshold = 0;
        int32_t brightPass = 0;
        float starFilterThreshold = 0;
        float starSoftness = 0;
        float starLengthFovDependence = 0;
        int32_t useCustomShape = 0;
        float shapeLuminance = 0;
        float shapeBloomLuminance = 0;
        float shapeBloomDispersion = 0;
        int32_t shapeBloomDispersionBaseLevel = 0;
        float shapeGhostLuminance = 0;
        float shapeGhostHaloLuminance = 0;
        float shapeGhostDistortion = 0;
        float shapeGhostSharpeness = 0;
        float shapeStarLuminance = 0;
        int32_t shapeStarStreaksNumber = 0;
        float shapeStarLength = 0;
        float shapeStarSecondaryLength = 0;
        float shapeStarRotation = 0;
        float shapeStarInclinationAngle = 0;
        float shapeStarDispersion = 0;
        int32_t shapeStarForceDispersion = 0;
        float shapeAfterImageLuminance = 0;
        float shapeAfterImageLength = 0;
    };
    struct GodRays {
        int32_t useSunLight = 0;
        float diffractionRing = 0;
        float diffractionRingRadius = 0;
        float diffractionRingAttenuation = 0;
        float diffractionRingSpectrumOrder = 0;
        vec4f diffractionRingOuterColor;
        vec4f color;            // replaced by the sun's colour each frame with useSunLight
        float length = 0;
        float glareRatio = 0;
        float angleAttenuation = 0;
        float noiseMask = 0;
        float noiseFrequency = 0;
        float depthMaskThreshold = 0;
    };
    struct Dof {
        int32_t apertureParameter = 0;
        float apertureFNumber = 0;
        float imageSensorHeight = 0;
        float baseFov = 0;
        float adaptiveApertureFactor = 0;
        int32_t apertureFrontLevelsNumber = 0;
        int32_t apertureBackLevelsNumber = 0;
        int32_t edgeQuality = 0;
        float backgroundMaskThreshold = 0;
        int32_t apertureShape = 0;   // 0 .. 5
    };
    struct LensDistortion {
        int32_t enabled = 0;
        float roundness = 0;
        float smoothness = 0;
    };

    // Sources and output of the kit.
    vrxTexture colorSource;                  // borrowed view of the resolve target's colour
    vrxTexture depthSource;                  // borrowed view; empty without a depth source
    vrxRenderTarget* outputTarget = nullptr;  // the FXAA target's colour or the back buffer

    float frameTime = 0;
    ColorAdjustments color;
    int32_t glareQualityWidth = 0;

    bool heatShimmerOn = false;        // video setting heatShimmer
    bool heatShimmerSection = false;   // a loaded set had a HEAT_SHIMMER section
    HeatShimmer heatShimmer;
    int32_t heatEmitterCount = 0;
    HeatEmitter heatEmitters[kMaxHeatEmitters];

    float nearPlane = 0;
    float farPlane = 0;    // clamped to 1 .. 1000
    float fov = 0;         // radians
    mat44f cameraTransform;
    mat44f viewMatrix;

    // Video settings.
    bool dofOn = false;
    int32_t dofLevel = 0;
    bool glareOn = false;
    int32_t glareLevel = 0;
    bool godRaysOn = false;

    // The set's sections, in the order a set file is read.
    Debug debug;
    Various various;
    ToneMapping toneMapping;
    AutoExposure autoExposure;
    AiryDisc airyDisc;
    Feedback feedback;
    Vignetting vignetting;
    ChromaticAberration chromaticAberration;
    Diaphragm diaphragm;
    // COLOR lands in `color` above.
    Glare glare;
    // HEAT_SHIMMER lands in `heatShimmer` above.
    GodRays godRays;
    Dof dof;
    LensDistortion lensDistortion;

    // Written by the camera every frame.
    bool dofEnabled = false;          // depth of field on (video setting)
    bool dofManual = false;           // the camera's dofFactor is not 0
    float focusDistance = 0;          // the camera's dofFocus
    bool chromaticAberrationOn = false;   // the camera's chromatic-aberration switch
    bool sunVisible = false;
    vec2f sunScreenPosition;          // 0 .. 1 from the top left
};

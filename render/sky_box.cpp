/*
 * Builds and draws the sky. The constructor makes a small sphere mesh with the sky material and
 * compiles it, lays out clouds from the weather named in cfg/race.ini, then fetches the cloud and
 * cube-map shaders and the reflection gain. render draws the dome, with scaled lighting and the
 * cube-map shader for a cube-map camera, then draws each cloud as a textured quad culled against
 * the camera frustum.
 */
#include "render/sky_box.h"

#include <algorithm>
#include <cmath>

#include "core/ini_reader.h"
#include "core/path.h"
#include "platform/os/print.h"
#include "platform/os/random.h"
#include "render/camera/camera.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"
#include "render/resource_store.h"
#include "render/scene/material.h"
#include "render/scene/material_filter.h"
#include "render/scene/mesh.h"
#include "render/scene/sphere_mesh.h"

namespace {

const std::wstring kCloudFolder = L"content/texture/clouds/";

float uniformRandom() { return static_cast<float>(os::rand()) / static_cast<float>(os::kRandMax); }

// The weather's cloud count scaled by the world detail, bounded so that a broken file can neither
// wrap a negative count into billions nor ask for unbounded clouds.
unsigned scaledCloudCount(float number, int32_t worldDetail, const std::wstring& file) {
    // World detail 5 keeps the count: 100 clouds give 100 at detail 5 and 60 at detail 3; the cast
    // then drops any fraction, so 12.7 becomes 12.
    const float scaled = number * (static_cast<float>(worldDetail) * 0.2f);
    // The test is negated so that NaN lands here as well as a negative product.
    if (!(scaled >= 0)) {
        os::print("ERROR: %S [CLOUDS] NUMBER %f at world detail %d gives no clouds\n", file.c_str(),
                  static_cast<double>(number), worldDetail);
        return 0;
    }
    if (scaled > static_cast<float>(SkyBox::kMaxClouds)) {
        os::print("ERROR: %S [CLOUDS] NUMBER %f is more than %u clouds, using %u\n", file.c_str(),
                  static_cast<double>(number), SkyBox::kMaxClouds, SkyBox::kMaxClouds);
        return SkyBox::kMaxClouds;
    }
    return static_cast<unsigned>(scaled);
}

void scaleColours(LightingParams& l, float gain) {
    for (vec3f* c : {&l.ambientLow, &l.ambientHigh, &l.horizonLow, &l.horizonHigh, &l.skyLow, &l.skyHigh, &l.baseSunColor})
        *c *= gain;
}

}  // namespace

SkyBox::SkyBox(GraphicsManager* graphics_) : graphics(graphics_) {
    // Radius 10 and 12 segments give 15-degree steps, so the dome runs from 15 degrees below the
    // horizon to the zenith.
    dome.reset(createSphereMesh(10, 12, L"SkyBox"));
    dome->material = std::make_shared<Material>(L"SKYBOX MATERIAL", graphics);
    dome->material->setShader(L"tzSky");
    dome->material->depthMode = 2;
    dome->material->blendMode = 0;
    dome->skipCulling = true;
    graphics->compile(dome.get());

    INIReaderDocuments race(L"cfg/race.ini");
    if (race.ready && race.hasSection(L"WEATHER")) generateClouds(race.getString(L"WEATHER", L"NAME"));

    cloudShader = graphics->getShader(L"tzClouds");
    skyCubeMapShader = graphics->getShader(L"tzSkyCubemap");

    INIReader settings(L"system/cfg/graphics.ini");
    if (settings.ready) reflectionGain = settings.getFloat(L"DX11", L"SKYBOX_REFLECTION_GAIN");
}

SkyBox::~SkyBox() = default;

void SkyBox::readCloudLayer(const std::wstring& weatherName) {
    const std::wstring file = L"content/weather/" + weatherName + L"/weather.ini";
    INIReader weather(file);
    // Both early returns leave the cloud fields as they were, which are either the class defaults
    // or the previous weather's values.
    if (!weather.ready) {
        os::print("WARNING: cannot read %S, default clouds\n", file.c_str());
        return;
    }
    if (!weather.hasSection(L"CLOUDS")) {
        os::print("WARNING: %S has no [CLOUDS] section, default clouds\n", file.c_str());
        return;
    }
    cloudHeight = weather.getFloat(L"CLOUDS", L"HEIGHT");
    cloudWidth = weather.getFloat(L"CLOUDS", L"WIDTH");
    cloudRadius = weather.getFloat(L"CLOUDS", L"RADIUS");
    cloudCount = scaledCloudCount(weather.getFloat(L"CLOUDS", L"NUMBER"), graphics->settings.worldDetail, file);
    baseSpeed = weather.getFloat(L"CLOUDS", L"BASE_SPEED_MULT");
}

void SkyBox::generateClouds(const std::wstring& weatherName) {
    os::print("Update Clouds Generation to %S \n", weatherName.c_str());
    // The old clouds and textures are dropped before the new layer is read, so a failed read still
    // rebuilds the clouds with the current values.
    clouds.clear();
    cloudTextures.clear();
    readCloudLayer(weatherName);

    for (const std::wstring& name : Path::getFiles(kCloudFolder + L"*.dds"))
        cloudTextures.push_back(graphics->textures->getTexture(kCloudFolder + name));
    const size_t n = cloudTextures.size();
    if (n == 0 && cloudCount > 0)
        os::print("WARNING: no cloud textures in %S, the sky has no clouds\n", kCloudFolder.c_str());

    // The draws share the program's one random stream, in this order: azimuth, polar angle (two),
    // speed (only with a base speed), texture.
    for (unsigned i = 0; n > 0 && i < cloudCount; ++i) {
        Cloud cloud;
        const float fi = static_cast<float>(i);
        // With 100 clouds and a middle draw of 0.5, cloud 10 sits at 10 × 3.6 = 36 degrees; the
        // jitter is multiplied by the index as well.
        cloud.azimuth = fi * (360.0f / static_cast<float>(cloudCount) + (uniformRandom() - 0.5f) * 10) * kDegToRad;
        // Cycles through 1, 2, 3, 4, 0, which places successive clouds in five bands of polar
        // angle.
        const float ring = static_cast<float>((i + 1) % 5);
        const float u2 = uniformRandom(), u3 = uniformRandom();
        // With both draws at 0.5 the angle is 15 × ring + 20 degrees, so band 0 is at 20 and band
        // 4 at 80. Distance then grows from cloudRadius as the angle rises; 20 degrees adds about
        // 0.24.
        cloud.polarAngle = (((u3 - 0.5f) * 5 + 15) * ring + (u2 - 0.5f) * 30 + 20) * kDegToRad;
        cloud.distance = (1 - std::cos(cloud.polarAngle)) * 4 + cloudRadius;
        // With a zero base speed no draw is made and the speed keeps the Cloud default.
        if (baseSpeed != 0) cloud.speed = std::clamp(baseSpeed * uniformRandom(), 0.0005f, 1.0f);
        const auto pick = static_cast<size_t>(std::floor(static_cast<float>(n) * uniformRandom()));
        // The min covers a draw of exactly 1, which would otherwise index one past the end.
        cloud.texture = cloudTextures[std::min(n - 1, pick)];
        clouds.push_back(cloud);
    }
    cloudSphere.radius = std::max(cloudWidth * 0.5f, cloudHeight * 0.5f);
}

void SkyBox::render(RenderContext& context) {
    // A sky made by the protected constructor has no dome and draws nothing here.
    if (!dome) return;
    // The dome and the clouds meet the depth buffer as the camera set it for the sky: untested
    // in front of the scene, or tested behind it.
    const int32_t depthMode = graphics->depthMode;
    dome->material->depthMode = depthMode;
    if (context.camera && context.camera->isCubeMapCamera)
        renderDomeForCubeMap(context);
    else
        dome->render(context);
    drawClouds(context, depthMode);
}

void SkyBox::renderDomeForCubeMap(RenderContext& context) {
    const LightingParams saved = graphics->lighting;
    scaleColours(graphics->lighting, reflectionGain);
    Material& material = *dome->material;
    Shader* domeShader = material.shader;
    // Both dome shaders read only the shared buffers, so the material's own copies still fit.
    material.shader = skyCubeMapShader;
    // The pass filter would skip the material it applied last, with the other shader.
    if (context.materialFilter) context.materialFilter->lastMaterial = nullptr;
    // The scaled lighting is uploaded for the dome alone, then restored and uploaded again before
    // any other geometry is drawn.
    graphics->updateLighting();
    dome->render(context);
    graphics->lighting = saved;
    graphics->updateLighting();
    material.shader = domeShader;
    // Cleared again so that the next draw of this material applies the restored shader.
    if (context.materialFilter) context.materialFilter->lastMaterial = nullptr;
}

void SkyBox::drawClouds(RenderContext& context, int32_t depthMode) {
    if (clouds.empty() || !context.camera) return;
    // This state is set once for all clouds; each cloud then sets its own world matrix and texture
    // and draws in a batch of its own.
    graphics->setRasterizerMode(0);
    graphics->setDepthMode(depthMode);
    graphics->setBlendMode(1);
    Camera* camera = context.camera;
    const vec3f eye = camera->matrix.getTranslation();
    const float w = cloudWidth * 0.5f, h = cloudHeight * 0.5f;
    GLRenderer* quads = graphics->renderer;
    for (const Cloud& cloud : clouds) {
        const mat44f world = cloud.worldMatrix(eye);
        cloudSphere.centre = world.getTranslation();
        if (!camera->frustum.intersects(cloudSphere.centre, cloudSphere.radius)) continue;
        graphics->setWorld(world);
        graphics->setTexture(0, cloud.texture);
        quads->begin(GLRenderer::Quads, cloudShader);
        // The colour is the cloud's lighting normal, facing down.
        quads->color4f(0, -1, 0, 0);
        // A w by h quad centred on the cloud origin, with v flipped so that v 0 is the top edge.
        quads->texCoord2f(0, 1);
        quads->vertex3f(-w, -h, 0);
        quads->texCoord2f(1, 1);
        quads->vertex3f(w, -h, 0);
        quads->texCoord2f(1, 0);
        quads->vertex3f(w, h, 0);
        quads->texCoord2f(0, 0);
        quads->vertex3f(-w, h, 0);
        quads->end();
    }
}

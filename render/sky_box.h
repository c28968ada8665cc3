#pragma once
// The sky behind the scene: a dome centred on the camera, shaded from the lighting model, and a
// field of cloud billboards laid out from the weather of the user's race settings. Cameras draw
// it behind the scene, first or after the opaque pass; they only point to it, never own it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/vectors.h"
#include "render/cloud.h"
#include "render/scene/render_context.h"
#include "render/texture_ref.h"

class GraphicsManager;
class Mesh;
class Shader;

class SkyBox {
public:
    // More clouds than this are not drawn, whatever the weather file asks for.
    static constexpr unsigned kMaxClouds = 4096;

    explicit SkyBox(GraphicsManager* graphics);
    virtual ~SkyBox();
    SkyBox(const SkyBox&) = delete;
    SkyBox& operator=(const SkyBox&) = delete;

    // The dome, then the clouds, under the depth mode set before the call; a cube-map camera
    // gets the dome in reflection colours.
    virtual void render(RenderContext& context);
    // Reads the weather's cloud layer and lays the clouds out again.
    void generateClouds(const std::wstring& weatherName);
    void drawClouds(RenderContext& context, int32_t depthMode);

    struct Sphere {
        vec3f centre;
        float radius = 0;
    };

    std::unique_ptr<Mesh> dome;
    GraphicsManager* graphics = nullptr;
    Sphere cloudSphere;  // culling volume of the cloud being drawn
    Shader* cloudShader = nullptr;
    Shader* skyCubeMapShader = nullptr;
    float reflectionGain = 1;
    float cloudWidth = 4;
    float cloudHeight = 2;
    float cloudRadius = 4;  // base distance of the clouds
    float baseSpeed = 0.01f;
    unsigned cloudCount = 100;
    std::vector<TextureRef> cloudTextures;
    std::vector<Cloud> clouds;

protected:
    // For skies that draw something of their own: no dome, no clouds, no manager.
    SkyBox() = default;

private:
    void renderDomeForCubeMap(RenderContext& context);
    void readCloudLayer(const std::wstring& weatherName);
};

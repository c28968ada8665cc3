/*
 * Gives the car's mirror meshes a material showing one shared render target and fills that target
 * each frame from a camera placed at the car's mirror position. The constructor reads the
 * position, then init builds the target and camera; only when that succeeds are the meshes
 * converted, since they need the target. render then hides the car, draws the scene and shows the
 * car again.
 */
#include "showroom/mirrors/showroom_mirrors.h"

#include <algorithm>
#include <memory>
#include <string>

#include "core/ini_reader.h"
#include "render/device/vrx_states.h"
#include "render/device/vrx_texture.h"
#include "render/fitting_side.h"
#include "render/graphics_manager.h"
#include "render/render_target.h"
#include "render/scene/material.h"
#include "render/scene/mesh.h"
#include "render/scene/node.h"
#include "showroom/app/game.h"
#include "showroom/car/car_model.h"

namespace {

// Indices into graphics->samplers: render binds index 5 to slot 0 for the mirror pass and restores
// index 0 afterwards.
constexpr int32_t kAnisotropicSampler = 0;
constexpr int32_t kSecondLinearWrapSampler = 5;
// The narrowest mirror target with a row of height.
constexpr int32_t kMinMirrorSize = 4;

GraphicsManager* graphicsOf(const CarModel* car) { return car->game->graphics; }

}  // namespace

ShowroomMirrors::ShowroomMirrors(CarModel* car_, SkyBox* skyBox, Node* sceneRoot_)
    : car(car_), sceneRoot(sceneRoot_) {
    const std::wstring carFolder = L"content/cars/" + car->getCarName();
    position = INIReader(carFolder + L"/data/car.ini").getVec3f(L"GRAPHICS", L"MIRROR_POSITION");
    enabled = init(skyBox);
    // convertMeshes dereferences the target, which does not exist when init returned false.
    if (enabled) convertMirrorMeshes();
}

ShowroomMirrors::~ShowroomMirrors() {
    // The references are records of their own that borrow the target's view.
    for (TextureRef& texture : mirrorTextures) vrxFreeTexture(texture.texture);
    camera.reset();
    target.reset();
}

bool ShowroomMirrors::init(SkyBox* skyBox) {
    GraphicsManager* graphics = graphicsOf(car);
    INIReaderDocuments video(L"cfg/video.ini");
    // SIZE 1024 asks for a 1024 x 256 target.
    const int32_t wanted = video.getInt(L"MIRROR", L"SIZE");
    // 0 turns the mirrors off, and so does a negative size or one without a row of height.
    if (wanted / 4 <= 0) return false;
    // A target the device cannot make would leave the mirrors black; one wider or taller than the
    // window shows no more detail in the picture.
    const GraphicsSettings& window = graphics->settings;
    // The target is four times wider than high: a 1920 x 1080 window caps the side at min(1920,
    // 4320) = 1920. The product is taken in 64 bits so it cannot overflow.
    const auto useful = static_cast<int32_t>(std::min<int64_t>(window.width, int64_t{window.height} * 4));
    const int32_t size = fittingSideSetting(
        video.fileName, L"MIRROR", L"SIZE", wanted, kMinMirrorSize,
        [graphics](int32_t side) {
            return RenderTarget::fits(graphics, RenderTarget::kRgba16F, side, side / 4, true, true, 1);
        },
        useful);
    // Same parameters as the fits test, so the device can make the target of the chosen side.
    target = std::make_unique<RenderTarget>(graphics, RenderTarget::kRgba16F, size, size / 4, true, true, 1);
    camera = std::make_unique<ShowroomMirrorCamera>(L"MIRROR_CAMERA", graphics);
    camera->target = target.get();
    camera->skyBox = skyBox;
    camera->maxLayer = 0;
    camera->fov = 30;
    camera->farPlane = 400;
    return true;
}

void ShowroomMirrors::convertMirrorMeshes() {
    if (car->carRoot)
        convertMeshes(L"content/cars/" + car->getCarName(), car->carRoot, *target, graphicsOf(car), mirrorTextures);
}

void ShowroomMirrors::convertMeshes(const std::wstring& carFolder, Node* carRoot, const RenderTarget& target,
                                    GraphicsManager* graphics, std::vector<TextureRef>& textures) {
    INIReader mirrors(carFolder + L"/data/mirrors.ini");
    if (!mirrors.ready || !carRoot) return;
    // Sections are read from MIRROR_0 up to the first missing one; with MIRROR_0 and MIRROR_2 only
    // MIRROR_0 is converted.
    for (int k = 0;; ++k) {
        const std::wstring section = L"MIRROR_" + std::to_wstring(k);
        if (!mirrors.hasSection(section)) break;
        Mesh* mesh = carRoot->findMesh(mirrors.getString(section, L"NAME"), true);
        // A skipped mesh adds no reference, so textures grows by one per converted mesh.
        if (!mesh || !mesh->material) continue;
        mesh->material = std::make_shared<Material>(L"MIRROR_IN", graphics);
        textures.push_back(TextureRef::fromRenderTarget(target));
        Material& material = *mesh->material;
        material.setShader(L"tzPerPixel");
        material.setTexture(L"txDiffuse", textures.back());
        // Diffuse, ambient and specular are zero and emissive is white, so only the emissive term
        // is non-zero.
        material.setVar(L"tzDiffuse", 0.0f);
        material.setVar(L"tzAmbient", 0.0f);
        material.setVar(L"tzEmissive", vec3f(1, 1, 1));
        material.setVar(L"tzSpecular", 0.0f);
        material.setVar(L"tzSpecularEXP", 1.0f);
    }
}

void ShowroomMirrors::render() {
    if (!enabled) return;
    GraphicsManager* graphics = graphicsOf(car);
    vrxSetSampler(graphics->samplers[kSecondLinearWrapSampler], 0);
    graphics->setRenderTarget(target.get());
    graphics->setViewport(0, 0, target->width, target->height);
    Node* carRoot = car->carRoot;
    // The car does not appear in its own mirrors.
    if (carRoot) carRoot->setActive(false);
    // With no converted mesh nothing shows the target, so the scene is not drawn.
    if (!mirrorTextures.empty()) {
        // The camera takes the car root's rotation but the setting's position.
        camera->matrix = carRoot->matrix;
        camera->matrix.setTranslation(position);
        camera->render(sceneRoot, 0);
    }
    if (carRoot) carRoot->setActive(true);
    vrxSetSampler(graphics->samplers[kAnisotropicSampler], 0);
}

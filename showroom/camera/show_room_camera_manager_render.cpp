// The manager's drawing phases: the frame through the main camera with the screenshots it takes,
// and the black fade and white flash drawn over the finished frame.
#include <algorithm>
#include <ctime>
#include <string>

#include "core/mat44f.h"
#include "core/path.h"
#include "platform/os/key_state.h"
#include "platform/window/messages.h"
#include "render/camera/camera_forward.h"
#include "render/device/vrx_screenshot.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"
#include "render/saved_matrices.h"
#include "render/scene/node.h"
#include "showroom/app/game.h"
#include "showroom/camera/show_room_camera_manager.h"
#include "showroom/car/car_model.h"

namespace {

constexpr int kVkF8 = wnd::kVkF1 + 7;
constexpr int32_t kJpeg = 0;

const wchar_t* extensionOf(int32_t format) {
    switch (format) {
    case 0: return L".jpg";
    case 2: return L".bmp";
    default: return L".png";
    }
}

bool controlBarVisible(const ShowRoomCameraManager::ScreenLinks& links) {
    return links.controlBarVisible && links.controlBarVisible();
}

void setControlBarVisible(const ShowRoomCameraManager::ScreenLinks& links, bool visible) {
    if (links.setControlBarVisible) links.setControlBarVisible(visible);
}

// An untextured rectangle over the whole window in this colour, alpha-blended.
void drawOverlay(GraphicsManager* graphics, float r, float g, float b, float a) {
    graphics->set2D();
    graphics->setBlendMode(1);
    GLRenderer* renderer = graphics->renderer;
    renderer->color4f(r, g, b, a);
    renderer->rect(0, 0, static_cast<float>(graphics->settings.width), static_cast<float>(graphics->settings.height));
}

}  // namespace

std::wstring ShowRoomCameraManager::screenshotFileName(const std::wstring& carName, const std::tm& t,
                                                       std::int32_t format) {
    const std::wstring stamp = std::to_wstring(t.tm_mday) + L"-" + std::to_wstring(t.tm_mon + 1) + L"-" +
                               std::to_wstring(t.tm_year + 1900) + L"-" + std::to_wstring(t.tm_hour) + L"-" +
                               std::to_wstring(t.tm_min) + L"-" + std::to_wstring(t.tm_sec);
    return L"Showroom_" + carName + L"_" + stamp + extensionOf(format);
}

std::wstring ShowRoomCameraManager::screenshotFolder() { return Path::getDocumentsPath() + L"\\Velquor\\screens\\"; }

void ShowRoomCameraManager::takeScreenshot() {
    flashTimer = 1.0f;
    if (!screenshotPath.empty()) {
        // The picture-mode preview is always a JPEG, whatever the screenshot format.
        if (vrxSaveScreenshot(screenshotPath, kJpeg)) screenshotPathSaved = true;
        return;
    }
    const std::wstring folder = screenshotFolder();
    Path::createFolder(folder);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // A failed save prints its own "ERROR:" line in the device layer.
    vrxSaveScreenshot(folder + screenshotFileName(car ? car->getCarName() : L"", local, screenshotFormat),
                      screenshotFormat);
}

void ShowRoomCameraManager::render(float dt) {
    if (links.rootNode) Node::updateWorldMatrices(links.rootNode);

    // The variant that captures the car alone: no sky, no environments, a chosen clear colour.
    const bool captureAlone = captureWithoutBackground && screenshotRequested;
    const vec4f clearColor = mainCamera->clearColor;
    SkyBox* sky = mainCamera->skyBox;
    if (captureAlone) {
        mainCamera->clearColor = captureClearColor;
        mainCamera->skyBox = nullptr;
        if (links.blurredNode) links.blurredNode->setActive(false);
    }

    if (links.renderMirrors) links.renderMirrors();
    mainCamera->renderFrame(links.blurredNode, links.unblurredNode, links.rootNode, dt);
    if (links.drawAppLogo) links.drawAppLogo();

    if (screenshotRequested) {
        takeScreenshot();
        screenshotRequested = false;
        if (!controlBarVisible(links)) setControlBarVisible(links, true);
        if (captureAlone) {
            mainCamera->skyBox = sky;
            mainCamera->clearColor = clearColor;
            if (links.blurredNode) links.blurredNode->setActive(true);
        }
    }

    // F8 hides the bar now, so this frame's HUD has none; the next render phase saves the image.
    if (f8Trigger.update(os::pressed(kVkF8)) && flashTimer <= 0) {
        if (controlBarVisible(links)) setControlBarVisible(links, false);
        screenshotRequested = true;
    }
}

void ShowRoomCameraManager::renderHUD(float dt) {
    GraphicsManager* graphics = game->graphics;
    const bool pictureMode = links.pictureMode && links.pictureMode();
    if (fadeTimer > 0 && !pictureMode) {
        SavedMatrices saved(graphics);
        const float a = std::clamp(fadeTimer / fadeLength, 0.0f, 1.0f);
        drawOverlay(graphics, 0, 0, 0, a);
        fadeTimer -= dt;
    }
    if (flashTimer > 0) {
        SavedMatrices saved(graphics);
        graphics->setDepthMode(2);
        drawOverlay(graphics, 3, 3, 3, std::max(flashTimer, 0.0f));
        flashTimer -= dt;
        graphics->setDepthMode(0);
    }
}

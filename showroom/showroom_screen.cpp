#include "showroom/showroom_screen.h"

#include <algorithm>
#include <memory>

#include "core/mat44f.h"
#include "core/path.h"
#include "gui/gui.h"
#include "gui/taskbar.h"
#include "platform/os/files.h"
#include "platform/window/messages.h"
#include "render/camera/camera_forward.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"
#include "render/saved_draw_states.h"
#include "render/saved_matrices.h"
#include "render/scene/node.h"
#include "render/scene/node_event.h"
#include "showroom/app/game.h"
#include "showroom/camera/camera_track_sr.h"
#include "showroom/camera/show_room_camera_manager.h"
#include "showroom/car/car_model.h"
#include "showroom/control_bar/showroom_gui.h"
#include "showroom/environment/showroom.h"
#include "showroom/mirrors/showroom_mirrors.h"

namespace {

constexpr float kFovNudge = 0.2f;

}  // namespace

ShowroomScreen::ShowroomScreen(Game* game_, bool pictureMode_)
    : GameObject(L"SHOWROOM_SCREEN", game_), pictureMode(pictureMode_) {
    rootNode = new Node(L"ROOT_NODE");
    blurredNode = new Node(L"BLURRED_NODE");
    unblurredNode = new Node(L"UNBLURRED_NODE");
    rootNode->addChild(blurredNode);
    rootNode->addChild(unblurredNode);

    showroom = new Showroom(game, blurredNode);

    nodeEvent = new NodeEvent(L"NODE_EVENT");
    unblurredNode->addChild(nodeEvent);

    car = addChild(new CarModel(this, game, pictureMode));
    placeCar();

    createCameraManager();

    gui = new ShowroomGUI(this, cameraManager, showroom);
    game->gui->addControl(std::unique_ptr<tzgui::Control>(gui));
    if (game->gui->taskbar) game->gui->taskbar->setVisible(false);

    game->keyboard.addListener(this);

    virtualMirror = new NodeEvent(L"VIRTUAL_MIRROR");
    rootNode->addChild(virtualMirror);
    virtualMirror->setActive(false);
    virtualMirror->onRender.addListener(this, [this](const OnNodeRenderEvent& event) { drawVirtualMirror(event); });

    mirrors = new ShowroomMirrors(car, cameraManager->skyBox.get(), rootNode);

    if (pictureMode) preparePictureMode();
}

ShowroomScreen::~ShowroomScreen() {
    // The keyboard manager outlives the screen in a normal teardown; it must never call a deleted
    // screen either way.
    game->keyboard.removeListener(this);
    // The tree's teardown has normally done this already; a screen deleted on its own must not
    // leave the camera manager or the car pointing into a deleted scene.
    for (auto it = children.rbegin(); it != children.rend(); ++it) delete *it;
    children.clear();
    delete showroom;
    delete rootNode;
    delete mirrors;
}

void ShowroomScreen::placeCar() {
    Node* carRoot = car->carRoot;
    if (!carRoot) return;
    Node::updateWorldMatricesForced(carRoot);
    carBox = Node::computeBoundingBox(carRoot);
    if (pictureMode) {
        carRoot->matrix.setTranslation({(carBox.minX + carBox.maxX) * -0.5f, -carBox.minY,
                                        (carBox.minZ + carBox.maxZ) * -0.5f});
    } else {
        carRoot->matrix.setTranslation({0, -carBox.minY, 0});
    }
    unblurredNode->addChild(carRoot);
}

void ShowroomScreen::createCameraManager() {
    ShowRoomCameraManager::ScreenLinks links;
    links.car = car;
    links.rootNode = rootNode;
    links.blurredNode = blurredNode;
    links.unblurredNode = unblurredNode;
    links.eventNode = nodeEvent;
    links.pictureMode = [this] { return pictureMode; };
    links.renderMirrors = [this] {
        if (mirrors && mirrors->enabled) mirrors->render();
    };
    links.drawAppLogo = [this] {
        if (gui) gui->drawAppLogo();
    };
    links.controlBarVisible = [this] { return gui && gui->visible; };
    links.setControlBarVisible = [this](bool visible) {
        if (gui) gui->setVisible(visible);
    };
    cameraManager = addChild(new ShowRoomCameraManager(this, game, std::move(links)));
}

void ShowroomScreen::preparePictureMode() {
    gui->setVisible(false);
    cameraManager->mode = ShowRoomCameraManager::kPictureMode;
    cameraManager->rotationSpeed = 0;

    // The pose's values were checked when the camera manager read them.
    const StartView& view = cameraManager->startView;
    if (view.useCustomCamera) {
        CameraForward* camera = cameraManager->mainCamera;
        if (camera) camera->matrix.setTranslation(view.customCameraPosition);
        cameraManager->customPose = true;
        cameraManager->roll = view.customCameraRoll;
        if (camera) camera->matrix = createLookAt(view.customCameraPosition, view.lookAt);
    } else if (cameraManager->trackCamera) {
        cameraManager->trackCamera->active = true;
    }
}

std::wstring ShowroomScreen::previewPath(const std::wstring& carName, const std::wstring& skinName) {
    if (!Path::isSingleFolderName(carName) || !Path::isSingleFolderName(skinName)) return {};
    return L"content\\cars\\" + carName + L"\\skins\\" + skinName + L"\\preview_original.jpg";
}

namespace {

// The folder the preview goes into, as the user would look for it.
std::wstring skinFolder(const std::wstring& carName, const std::wstring& skinName) {
    return L"content/cars/" + carName + L"/skins/" + skinName;
}

std::wstring withForwardSlashes(std::wstring path) {
    std::replace(path.begin(), path.end(), L'\\', L'/');
    return path;
}

}  // namespace

std::wstring ShowroomScreen::previewFailure() const {
    if (cameraManager->screenshotPathSaved) return {};
    if (!car->modelDamage.empty()) return car->modelDamage;
    if (!previewRequested) return L"the run ended before the preview was due";
    if (cameraManager->screenshotPath.empty()) {
        const std::wstring carName = car->getCarName(), skin = gui->getSelectedSkin();
        std::wstring why = L"car \"" + carName + L"\" has no usable skin (selected: \"" + skin + L"\"";
        if (!previewPath(carName, skin).empty()) why += L", no folder " + skinFolder(carName, skin);
        return why + L")";
    }
    return withForwardSlashes(cameraManager->screenshotPath) + L" could not be written";
}

void ShowroomScreen::render(float dt) {
    showroom->updateMusic();
    if (pictureMode) updatePictureMode(dt);

    if (exitRequested) {
        if (cameraManager->fadeTimer < cameraManager->fadeLength) {
            cameraManager->fadeTimer += 2 * dt;
        } else {
            game->requestQuit();
        }
    }
}

void ShowroomScreen::updatePictureMode(float dt) {
    // A picture of part of the car would pass for the car's preview: there is none to take.
    if (!car->modelDamage.empty()) {
        game->requestQuit();
        return;
    }
    previewClock += dt;
    if (previewClock <= kPreviewDelay) return;
    if (previewRequested) game->requestQuit();
    const std::wstring path = previewPath(car->getCarName(), gui->getSelectedSkin());
    // Without a skin folder to write into there is no preview; the run still ends on time.
    if (!path.empty() && os::isFolder(skinFolder(car->getCarName(), gui->getSelectedSkin()))) {
        cameraManager->screenshotRequested = true;
        cameraManager->screenshotPath = path;
    }
    previewRequested = true;
}

KeyHelpTable ShowroomScreen::keyHelp() {
    // Read from key messages; keypad plus and minus are the exposure keys' entry.
    static constexpr KeyHelp keys[] = {{"Escape", "quit", {wnd::kVkEscape}}};
    return keys;
}

void ShowroomScreen::onKeyEvent(const OnKeyEvent& event) {
    switch (event.code) {
    case wnd::kVkEscape:
        exitRequested = true;
        break;
    case wnd::kVkAdd:
        if (cameraManager->mainCamera) cameraManager->mainCamera->fov += kFovNudge;
        break;
    case wnd::kVkSubtract:
        if (cameraManager->mainCamera) cameraManager->mainCamera->fov -= kFovNudge;
        break;
    default:
        break;
    }
}

void ShowroomScreen::drawVirtualMirror(const OnNodeRenderEvent& event) {
    RenderContext* context = event.context;
    if (!context || !context->meshFilter || context->meshFilter->pass() != 1) return;
    if (!mirrors || !mirrors->target) return;
    GraphicsManager* graphics = game->graphics;
    const float W = static_cast<float>(graphics->settings.width);
    const float H = static_cast<float>(graphics->settings.height);

    // The pass goes on after the overlay with the states and matrices it had.
    const SavedMatrices savedMatrices(graphics);
    const SavedDrawStates savedStates(graphics, 0);
    // No depth test: the frame, drawn first at the same depth, and the scene would hide the picture.
    graphics->setDepthMode(2);
    graphics->set2D();
    graphics->setBlendMode(0);
    graphics->setRasterizerMode(2);

    const float h = H * 128.0f / 1080.0f;
    const float w = 4 * h;
    const float y = 0.05f * H;
    // Centred: nothing activates the overlay, so the anchor only has to keep it on screen.
    const float x = W * 0.5f - w / 2;

    GLRenderer* renderer = graphics->renderer;
    renderer->color3f(0.2f, 0.2f, 0.2f);
    renderer->rect(x - 5, y - 5, w + 10, h + 10);

    graphics->setTextureFromTarget(0, mirrors->target.get());
    renderer->color3f(1, 1, 1);
    renderer->begin(GLRenderer::Quads);
    renderer->texCoord2f(1, 0);
    renderer->vertex3f(x, y, 0);
    renderer->texCoord2f(1, 1);
    renderer->vertex3f(x, y + h, 0);
    renderer->texCoord2f(0, 1);
    renderer->vertex3f(x + w, y + h, 0);
    renderer->texCoord2f(0, 0);
    renderer->vertex3f(x + w, y, 0);
    renderer->end();
}

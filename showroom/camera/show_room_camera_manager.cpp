#include "showroom/camera/show_room_camera_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>

#include "core/ini_reader.h"
#include "core/mat44f.h"
#include "core/path.h"
#include "core/setting_clamp.h"
#include "core/user_settings.h"
#include "platform/os/cursor.h"
#include "platform/os/key_state.h"
#include "platform/os/print.h"
#include "platform/os/settings_text.h"
#include "platform/window/messages.h"
#include "platform/window/native_window.h"
#include "render/camera/camera_forward.h"
#include "render/camera/camera_forward_yebis.h"
#include "render/fitting_side.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"
#include "render/scene/node.h"
#include "render/scene/node_event.h"
#include "render/sky_box.h"
#include "showroom/app/game.h"
#include "showroom/camera/camera_mouse_control.h"
#include "showroom/camera/camera_track_sr.h"
#include "showroom/car/car_model.h"
#include "showroom/car/fake_shadow_sr.h"

namespace {

using os::pressed;

constexpr int kVkF7 = wnd::kVkF1 + 6;
constexpr int kVkF8 = wnd::kVkF1 + 7;  // read in show_room_camera_manager_render.cpp
constexpr int kVkF9 = wnd::kVkF1 + 8;
constexpr float kDegrees = std::numbers::pi_v<float> / 180;
constexpr int32_t kDefaultCubeSide = 1024;
constexpr int32_t kDefaultCubeFaces = 6;
constexpr const wchar_t* kCustomPoseFile = L"showroom_start.ini";
constexpr float kCubeNearPlane = 0.01f;
// The cube camera's far plane: a unit from its centre shows nothing of the room (and at the near
// plane the projection divides by zero); past near / epsilon every depth of the 32-bit depth
// buffer rounds to the far plane's, so a farther plane adds nothing it can keep apart.
constexpr float kCubeMinFarPlane = 1;
constexpr float kCubeMaxFarPlane = kCubeNearPlane / std::numeric_limits<float>::epsilon();
// How fast Q and E turn the light about the vertical.
constexpr float kLightTurnDegreesPerSecond = 45;

// Like a default wide text stream: six significant digits, the shorter of fixed and exponent.
std::wstring formatFloat(float value) {
    std::wostringstream out;
    out << value;
    return out.str();
}

}  // namespace

ShowRoomCameraManager::ShowRoomCameraManager(ShowroomScreen*, Game* game_, ScreenLinks links_)
    : GameObject(L"SHOWROOM_CAMERA_MANAGER", game_), links(std::move(links_)) {
    for (InterpolatingSpline* spline : {&cameraPath, &debugPathLeft, &debugPathRight})
        spline->type = InterpolatingSpline::eNThBezier;
    GraphicsManager* graphics = game->graphics;

    INIReader velquor(L"system/cfg/velquor.ini");
    if (velquor.ready) {
        const std::pair<const wchar_t*, int32_t> formats[] = {{L"PNG", 1}, {L"JPG", 0}, {L"BMP", 2}};
        for (const auto& [text, format] : formats)
            if (velquor.getString(L"SCREENSHOT", L"FORMAT") == text) screenshotFormat = format;
    }

    car = links.car;

    INIReaderDocuments video(L"cfg/video.ini");
    const bool motionBlur = video.ready && video.getInt(L"EFFECTS", L"MOTION_BLUR") > 0;
    mainCamera = createMainCamera(video, motionBlur);
    skyBox = std::make_unique<SkyBox>(graphics);
    mainCamera->skyBox = skyBox.get();

    trackCamera = new CameraTrackSR(game, mainCamera, L"");
    mouseControl = addChild(new CameraMouseControl(L"MOUSE", game, mainCamera));
    mouseControl->active = false;

    // The start settings are read once; a file that cannot be read keeps the defaults.
    {
        INIReaderDocuments start(L"cfg/showroom_start.ini");
        if (start.ready) startView = StartView::read(start);
    }
    mouseControl->control.setSpeeds(startView.moveSpeed, startView.minMult, startView.maxMult);
    mouseControl->control.mouseSensitivity = startView.mouseLookSpeed;

    trackCamera->target = {0, 1, 0};
    addChild(trackCamera);
    trackCamera->active = false;

    mainCamera->fov = 30;
    mainCamera->dofFactor = 0;
    mainCamera->blurQuality = 8;
    mainCamera->nearPlane = 0.01f;
    mainCamera->farPlane = 300;

    int32_t cubeSide = kDefaultCubeSide;
    int32_t cubeFaces = kDefaultCubeFaces;
    if (video.ready) {
        // A side the file does not give (or gives as 0) would make an empty cube map; one the
        // device cannot make leaves every face unmade and nothing reflected; a face larger than
        // the window's larger side shows no more detail in the reflections.
        if (const int32_t side = video.getInt(L"CUBEMAP", L"SIZE"); side > 0)
            cubeSide = fittingSideSetting(video.fileName, L"CUBEMAP", L"SIZE", side, 1, CameraForward::cubeMapFits,
                                          std::max(graphics->settings.width, graphics->settings.height));
        blurQuality = video.getFloat(L"EFFECTS", L"MOTION_BLUR") * 2;
        if (video.hasKey(L"CUBEMAP", L"FACES_PER_FRAME"))
            cubeFaces = clampSetting(video.fileName, L"CUBEMAP", L"FACES_PER_FRAME",
                                     video.getInt(L"CUBEMAP", L"FACES_PER_FRAME"), 0, CubeMapRenderer::kFaces);
        // Without the key the cube camera keeps its own far plane rather than one of 0.
        if (video.hasKey(L"CUBEMAP", L"FARPLANE"))
            mainCamera->cubeMapRenderer.setClipPlanes(
                kCubeNearPlane, clampSetting(video.fileName, L"CUBEMAP", L"FARPLANE", video.getFloat(L"CUBEMAP", L"FARPLANE"),
                                             kCubeMinFarPlane, kCubeMaxFarPlane));
    } else if (video.textFault == os::SettingsTextFault::NoText) {
        os::print("ERROR: VIDEO INI %S %s\n", video.fileName.c_str(), os::describeSettingsTextFault(video.textFault));
    } else {
        os::print("ERROR: VIDEO INI NOT FOUND\n");
    }
    mainCamera->cubeMapRenderer.facesPerFrame = cubeFaces;
    mainCamera->setCubeMapSize(cubeSide);

    applyStartView(startView);
    fadeTimer = fadeLength;
    graphics->updateLighting();

    mainCamera->matrix.setTranslation(startPosition);

    if (car && car->carRoot && links.eventNode)
        addChild(new CarFakeShadowSR(car->carRoot, links.eventNode, game, car->getCarName()));

    game->window.mouseWheelEvent.addListener(this, [this](const OnMouseWheelMovedEvent& e) { onMouseWheel(e); });

    placeOrbitCamera();
    cockpitFov = {mainCamera->fov, mainCamera->fov, 60};
    orbitDistance = mainCamera->matrix.getTranslation().length();
    orbitDistanceMin = orbit::kDistanceMin;
    orbitDistanceMax = orbit::kDistanceMax;

    if (car && car->steeringWheel) lookTarget = car->steeringWheel->getWorldMatrix().getTranslation();

    if (links.eventNode)
        links.eventNode->onRender.addListener(this, [this](const OnNodeRenderEvent&) {
            if (showDebugPaths) drawDebugSplines();
        });
}

ShowRoomCameraManager::~ShowRoomCameraManager() {
    // The window and the scene outlive the manager in a normal teardown, but a listener must never
    // call into a deleted manager.
    game->window.mouseWheelEvent.removeListener(this);
    if (links.eventNode) links.eventNode->onRender.removeListener(this);
    if (cursorHidden) os::showCursor(true);
    delete mainCamera;
}

void ShowRoomCameraManager::applyStartView(const StartView& view) {
    GraphicsManager* graphics = game->graphics;
    graphics->lighting.sunAngle = view.sunAngle;
    graphics->lighting.sunAngleX = 0;
    graphics->lighting.sunAngleY = 0;
    rotationSpeed = view.rotationSpeed;
    startPosition = {0, view.cameraHeight, view.cameraDistance};
    shadowSplits = {view.shadowSplits[0], view.shadowSplits[1], view.shadowSplits[2]};
    graphics->exposure = view.exposure * (1.0f / 30);
    cameraFov = view.fov;
    nearPlane = view.nearPlane;
    farPlane = view.farPlane;
    trackCamera->target = view.lookAt;
    fadeLength = view.enterExitMs * 0.001f;
}

CameraForward* ShowRoomCameraManager::createMainCamera(INIReader& video, bool motionBlur) {
    GraphicsManager* graphics = game->graphics;
    const bool blur = motionBlur && graphics->settings.postProcessEnabled;
    if (video.ready && video.getInt(L"POST_PROCESS", L"ENABLED") > 0)
        return new CameraForwardYebis(L"MAIN_CAMERA_YEBIS", graphics, blur);
    return new CameraForward(L"MAIN_CAMERA", graphics, blur);
}

void ShowRoomCameraManager::onMouseWheel(const OnMouseWheelMovedEvent& event) {
    if (mode == kEnteringCar || mode == kLeavingCar || mode == kInsideCar) return;
    orbitDistance = std::clamp(orbitDistance - event.delta * 0.002f, orbitDistanceMin, orbitDistanceMax);
}

void ShowRoomCameraManager::placeOrbitCamera() {
    mainCamera->matrix = createLookAt(mainCamera->matrix.getTranslation(), lookTarget);
    mainCamera->roll(roll);
}

vec3f ShowRoomCameraManager::orbitPosition() const { return orbit::point(pitch, yaw, orbitDistance); }

vec3f ShowRoomCameraManager::orbitInput(float dt) {
    const float step = dt * 20;
    if (pressed(wnd::kVkLeft)) yaw -= step;
    if (pressed(wnd::kVkRight)) yaw += step;
    if (pressed(wnd::kVkUp)) pitch = std::clamp(pitch - step, pitchMin, pitchMax);
    if (pressed(wnd::kVkDown)) pitch = std::clamp(pitch + step, pitchMin, pitchMax);

    int x = lastCursorX, y = lastCursorY;
    os::getCursorPos(x, y);
    const bool rightDown = pressed(wnd::kVkRButton);
    // The first frame of a drag only records where it starts.
    if (rightDown && rightButtonWasDown) {
        pitch = std::clamp(pitch - static_cast<float>(y - lastCursorY) * step * 0.3f, pitchMin, pitchMax);
        yaw -= static_cast<float>(x - lastCursorX) * step * 0.3f;
    }
    lastCursorX = x;
    lastCursorY = y;
    rightButtonWasDown = rightDown;
    return orbitPosition();
}

void ShowRoomCameraManager::mouseLook() {
    int x = lastCursorX, y = lastCursorY;
    os::getCursorPos(x, y);
    if (x == lastCursorX && y == lastCursorY) return;
    mainCamera->pitch(-static_cast<float>(y - lastCursorY) * 0.0001f);
    // Turn about the world's vertical, expressed in the camera's own frame.
    const mat44f toCamera = inverse(mainCamera->matrix);
    mainCamera->rotate({toCamera(1, 0), toCamera(1, 1), toCamera(1, 2)}, -static_cast<float>(x - lastCursorX) * 0.0001f);

    int centreX = game->graphics->settings.width / 2;
    int centreY = game->graphics->settings.height / 2;
    wnd::clientToScreen(game->window.handle, centreX, centreY);
    os::setCursorPos(centreX, centreY);
    lastCursorX = centreX;
    lastCursorY = centreY;
}

void ShowRoomCameraManager::toggleCockpit() {
    if (!car || !car->hasCockpit) return;
    switch (mode) {
    case kOrbit:
    case kFreeCamera:
    case kFixedHeight:
    case kPictureMode:
        mode = kEnteringCar;
        break;
    case kInsideCar:
        mode = kLeavingCar;
        break;
    default:
        return;  // a flight cannot be interrupted
    }
    // A flight stopped by the free camera leaves its path behind; the new one starts from here.
    cameraPath.clear();
    pathProgress = 0;
    showCursorForMode();
}

void ShowRoomCameraManager::showCursorForMode() {
    // Only the manager's own hide is undone, so the system's show counter stays balanced whatever
    // order the modes come in.
    const bool hide = mode == kEnteringCar || mode == kInsideCar;
    if (hide == cursorHidden) return;
    os::showCursor(!hide);
    cursorHidden = hide;
}

void ShowRoomCameraManager::turnLight(float dt) {
    const bool left = pressed('Q'), right = pressed('E');
    GraphicsManager* graphics = game->graphics;
    // The override is the showroom's locked sun: it stays where the showroom puts it.
    if ((!left && !right) || graphics->lightOverride) return;
    // The last of the sun's turns is about the world's vertical, so the keys turn the sun from
    // where it is and the bar's LIGHT control still raises and lowers it afterwards.
    const float turn = (left ? 1.0f : 0.0f) - (right ? 1.0f : 0.0f);
    graphics->lighting.sunAngleY += turn * kLightTurnDegreesPerSecond * dt;
}

void ShowRoomCameraManager::updateCameraPath(float dt) {
    if (!car || !car->hasCockpit) {
        mode = kOrbit;
        showCursorForMode();
        return;
    }
    const vec3f p = mainCamera->matrix.getTranslation();
    if (cameraPath.getPointCount() == 0) {
        if (!car->doorsOpen) car->toggleDoors();
        cameraPath.addPoint(p);
        const std::vector<vec3f>& left = car->cockpitPathLeft;
        const std::vector<vec3f>& right = car->cockpitPathRight;
        if (mode == kEnteringCar) {
            returnPosition = p;
            const bool takeLeft = distance(p, right.front()) > distance(p, left.front());
            cameraPath.addPoints(takeLeft ? left : right);
        } else {
            const bool takeLeft = distance(p, right.back()) > distance(p, left.back());
            const std::vector<vec3f>& chosen = takeLeft ? left : right;
            cameraPath.addPoints({chosen.rbegin(), chosen.rend()});
            cameraPath.addPoint(returnPosition);
        }
    }

    // A path of no length is flown at once rather than divided by zero.
    const float length = cameraPath.getLength();
    pathProgress = length > 0 ? pathProgress + dt / length : 1;

    const float outer = cockpitFov.y, inner = cockpitFov.z;
    if (mode == kEnteringCar)
        cockpitFov.x = std::clamp(outer + (inner - outer) * pathProgress, outer, inner);
    else
        cockpitFov.x = std::clamp(inner - (inner - outer) * pathProgress, outer, inner);

    const mat44f lookAt = createLookAt(p, lookTarget);
    if (mode == kEnteringCar) {
        mainCamera->matrix = lookAt;
    } else {
        const mat44f halfway = interpolateMatrix(mainCamera->matrix, lookAt, pathProgress);
        mainCamera->matrix = interpolateMatrix(mainCamera->matrix, halfway, pathProgress);
    }
    mainCamera->matrix.setTranslation(cameraPath.getPoint(std::clamp(pathProgress, 0.0f, 1.0f)));

    if (pathProgress >= 1) {
        mode = mode == kEnteringCar ? kInsideCar : kOrbit;
        cameraPath.clear();
        pathProgress = 0;
    }
}

void ShowRoomCameraManager::writeCustomPose() {
    const vec3f p = mainCamera->matrix.getTranslation();
    writeUserSetting(L"PREVIEW_MODE", L"CUSTOM_CAMERA_POSITION",
                     formatFloat(p.x) + L"," + formatFloat(p.y) + L"," + formatFloat(p.z), kCustomPoseFile);
    writeUserSetting(L"PREVIEW_MODE", L"CUSTOM_CAMERA_ROLL", formatFloat(roll), kCustomPoseFile);
}

std::wstring ShowRoomCameraManager::customPoseFile() { return userSettingsFile(kCustomPoseFile); }

KeyHelpTable ShowRoomCameraManager::keyHelp() {
    // The free camera (mouseControl) reads the arrows, the right button, Shift and Ctrl too.
    static constexpr KeyHelp keys[] = {
        {"Arrows", "orbit", {wnd::kVkLeft, wnd::kVkUp, wnd::kVkRight, wnd::kVkDown}},
        {"right drag", "orbit", {wnd::kVkRButton}},
        {"Mouse wheel", "zoom"},
        {"Shift / Tab", "slower/faster", {wnd::kVkShift, wnd::kVkTab}},
        {"F7", "free camera", {kVkF7}},
        {"arrows move", "free camera", {wnd::kVkLeft, wnd::kVkUp, wnd::kVkRight, wnd::kVkDown}},
        {"right drag", "looks around", {wnd::kVkRButton}},
        {"Shift / Ctrl", "slower/faster", {wnd::kVkShift, wnd::kVkControl}},
        {"Ctrl Numpad +/-", "field of view", {wnd::kVkControl, wnd::kVkAdd, wnd::kVkSubtract}},
        {"Q / E", "turn the sun", {'Q', 'E'}},
        {"F8", "screenshot", {kVkF8}},
        {"F9", "store camera", {kVkF9}},
    };
    return keys;
}

void ShowRoomCameraManager::update(float dt) {
    GraphicsManager* graphics = game->graphics;
    if (mode != kFreeCamera && showDebugPaths && car) {
        const vec3f p = mainCamera->matrix.getTranslation();
        for (auto [path, points] : {std::pair{&debugPathRight, &car->cockpitPathRight},
                                    std::pair{&debugPathLeft, &car->cockpitPathLeft}}) {
            path->clear();
            path->addPoint(p);
            path->addPoints(*points);
            path->computeLengths();
        }
    }
    turnLight(dt);
    if (f7Trigger.update(pressed(kVkF7))) mode = mode != kFreeCamera ? kFreeCamera : kOrbit;
    showCursorForMode();
    graphics->updateLighting();

    if (trackCamera->active) return;

    mainCamera->setSplits(shadowSplits.x, shadowSplits.y, shadowSplits.z, StartView::kShadowDistance);
    mainCamera->fov = cameraFov;
    mainCamera->nearPlane = nearPlane;
    mainCamera->farPlane = farPlane;
    mainCamera->blurQuality = blurQuality;
    mouseControl->active = false;

    switch (mode) {
    case kOrbit:
        if (!customPose) mainCamera->matrix.setTranslation(orbitInput(dt));
        break;
    case kEnteringCar:
    case kLeavingCar:
        updateCameraPath(dt);
        mainCamera->fov = cockpitFov.x;
        return;
    case kInsideCar:
        mainCamera->dofFactor = 0;
        cameraPath.clear();
        mouseLook();
        mainCamera->fov = cockpitFov.x;
        return;
    case kFreeCamera:
        mouseControl->active = true;
        break;
    case kFixedHeight: {
        vec3f p = mainCamera->matrix.getTranslation();
        p.y = 1.0f;
        mainCamera->matrix.setTranslation(p);
        return;
    }
    default:
        break;
    }

    float turn = rotationSpeed * dt;
    const bool slow = pressed(wnd::kVkShift), fast = pressed(wnd::kVkTab);
    if (slow && !fast) turn *= 0.5f;
    if (fast && !slow) turn *= 2;

    if (pressed(kVkF9)) writeCustomPose();

    if (pressed(wnd::kVkControl)) {
        // A degree a frame, but never out of the range the start settings accept.
        const float step = (pressed(wnd::kVkAdd) ? 1.0f : 0.0f) - (pressed(wnd::kVkSubtract) ? 1.0f : 0.0f);
        if (StartView::usableFov(cameraFov + step)) cameraFov += step;
    }

    if (mode == kFreeCamera || mode == kPictureMode) return;
    if (turn != 0) {
        yaw += turn;
        mainCamera->matrix.setTranslation(orbitPosition());
    }
    placeOrbitCamera();
}

void ShowRoomCameraManager::drawDebugSplines() {
    GraphicsManager* graphics = game->graphics;
    GLRenderer* renderer = graphics->renderer;
    if (!renderer) return;
    mat44f identity;
    identity.loadIdentity();
    graphics->setWorld(identity);
    struct DebugPath {
        InterpolatingSpline& path;
        float& marker;
        vec4f colour;
    };
    for (DebugPath d : {DebugPath{debugPathLeft, debugMarkerLeft, {0, 1, 1, 1}},
                        DebugPath{debugPathRight, debugMarkerRight, {1, 0, 1, 1}}}) {
        renderer->color4f(d.colour.x, d.colour.y, d.colour.z, d.colour.w);
        renderer->begin(GLRenderer::LineStrip);
        for (int i = 0; i < 100; ++i) renderer->vertex3fv(d.path.getPoint(i * 0.01f));
        renderer->end();
        const vec3f marker = d.path.getPoint(d.marker);
        renderer->begin(GLRenderer::Lines);
        renderer->vertex3f(marker.x, marker.y + 3, marker.z);
        renderer->vertex3f(marker.x, marker.y - 3, marker.z);
        renderer->end();
        // A fixed step per drawn frame; a path of no length keeps its marker at the start.
        const float length = d.path.getLength();
        if (length > 0) d.marker += 0.016f / length;
        if (d.marker >= 1) d.marker = 0;
    }
}

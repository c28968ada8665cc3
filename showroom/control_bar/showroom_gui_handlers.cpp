// What the bar's controls and keys do, and the filter and skin the bar writes when it goes.
#include <algorithm>
#include <cmath>

#include "core/user_settings.h"
#include "gui/active_button.h"
#include "gui/spinner.h"
#include "gui/text_box.h"
#include "platform/os/key_state.h"
#include "platform/window/messages.h"
#include "render/camera/camera_forward_yebis.h"
#include "render/graphics_manager.h"
#include "showroom/camera/show_room_camera_manager.h"
#include "showroom/car/car_model.h"
#include "showroom/car/showroom_skin_manager.h"
#include "showroom/control_bar/showroom_gui.h"

namespace {

// Seconds the exit hint shows after entering the car with the button.
constexpr float kExitHintTime = 5;

// Adds and then clamps, so any change pulls a value that is already out of range back into it.
void addClamped(float& value, float delta, float low, float high) { value = std::clamp(value + delta, low, high); }

}  // namespace

// Exposure stays within 0 to 10. A click or a held-key frame moves it by 0.005.
void ShowroomGUI::changeExposure(float delta) { addClamped(graphics()->exposure, delta, 0, 10); }

void ShowroomGUI::changeSunAngle(float delta) { addClamped(graphics()->lighting.sunAngle, delta, -90, 90); }

// Without a main camera the depth-of-field changes do nothing.
void ShowroomGUI::changeDofAmount(float delta) {
    if (cameraManager->mainCamera) addClamped(cameraManager->mainCamera->dofFactor, delta, 0, 1000);
}

void ShowroomGUI::changeDofFocus(float delta) {
    if (cameraManager->mainCamera) addClamped(cameraManager->mainCamera->dofFocus, delta, 0, 20);
}

void ShowroomGUI::changeRotationSpeed(float delta) {
    float& speed = cameraManager->rotationSpeed;
    addClamped(speed, delta, -9, 9);
    // After the clamp the speed lies within -9 to 9, and trunc keeps it whole, matching the number
    // drawLabels shows.
    speed = std::trunc(speed);
}

void ShowroomGUI::changeRoll(float delta) { cameraManager->roll += delta; }

void ShowroomGUI::onFilterChanged(const tzgui::OnSpinnerValueChanged&) {
    // Only a CameraForwardYebis camera takes the filter set; any other camera leaves the choice
    // unapplied.
    if (auto* camera = dynamic_cast<CameraForwardYebis*>(cameraManager->mainCamera))
        camera->setPPSet(filterSpinner->getSelectedItem());
}

void ShowroomGUI::onSkinChanged(const tzgui::OnSpinnerValueChanged&) {
    const std::wstring skin = skinSpinner->getSelectedItem();
    CarModel* car = cameraManager->car;
    // Without a car or skin manager only the set-skin button's state changes.
    if (car && car->skinManager) car->skinManager->setSkin(L"content/cars/" + car->getCarName() + L"/skins/" + skin);
    // setSkinButton always exists, shown or hidden. It lights only when the shown skin is the
    // remembered one.
    setSkinButton->selected = skin == rememberedSkin;
}

void ShowroomGUI::onEnterCarClicked(const tzgui::OnControlClicked&) {
    const int32_t mode = cameraManager->mode;
    // Only orbit mode and inside-car mode may toggle; any other mode ignores the click.
    if (mode != ShowRoomCameraManager::kOrbit && mode != ShowRoomCameraManager::kInsideCar) return;
    exitHintTimer = kExitHintTime;
    cameraManager->toggleCockpit();
}

void ShowroomGUI::onHelpClicked(const tzgui::OnControlClicked&) { helpBox->setVisible(!helpBox->visible); }

void ShowroomGUI::onSetSkinClicked(const tzgui::OnControlClicked&) {
    rememberedSkin = skinSpinner->getSelectedItem();
    setSkinButton->selected = true;
}

void ShowroomGUI::onScreenshotClicked(const tzgui::OnControlClicked&) {
    cameraManager->screenshotPath.clear();
    cameraManager->screenshotRequested = true;
    screenshotMessageActive = true;
}

KeyHelpTable ShowroomGUI::keyHelp() {
    static constexpr KeyHelp keys[] = {
        {"Enter", "in/out car", {wnd::kVkReturn}},
        {"Page Up/Down", "skin back / next", {wnd::kVkPrior, wnd::kVkNext}},
        {"F / G", "roll", {'F', 'G'}},
        {"Numpad + / -", "exposure", {wnd::kVkAdd, wnd::kVkSubtract, wnd::kVkControl}},
    };
    return keys;
}

void ShowroomGUI::handleKeys() {
    if (os::pressed(wnd::kVkReturn) && !blockEnterKey) cameraManager->toggleCockpit();
    // The edge triggers give one skin step per press, however long the key is held.
    if (pageUpTrigger.update(os::pressed(wnd::kVkPrior))) skinSpinner->setValue(skinSpinner->value - 1);
    if (pageDownTrigger.update(os::pressed(wnd::kVkNext))) skinSpinner->setValue(skinSpinner->value + 1);
    // Roll changes by 0.001 each frame while the key is held, the same step as a roll-button
    // click.
    if (os::pressed('F')) changeRoll(0.001f);
    if (os::pressed('G')) changeRoll(-0.001f);
    // With Ctrl the camera manager takes these keys for the field of view.
    if (!os::pressed(wnd::kVkControl)) {
        if (os::pressed(wnd::kVkAdd)) changeExposure(0.005f);
        if (os::pressed(wnd::kVkSubtract)) changeExposure(-0.005f);
    }
}

void ShowroomGUI::writeRememberedSettings() {
    // No skin named or set: the user never chose, so nothing of theirs is overwritten.
    if (rememberedSkin.empty() && !startNamedSkin) return;
    // Failures (no folder, read-only file) leave the files as they were and are reported.
    writeUserSetting(L"POST_PROCESS", L"FILTER", filterSpinner->getSelectedItem(), L"video.ini");
    // video.ini gets the filter even when the named skin was refused. race.ini is written only for
    // a kept skin.
    if (!rememberedSkin.empty()) writeUserSetting(L"CAR_0", L"SKIN", rememberedSkin, L"race.ini");
}

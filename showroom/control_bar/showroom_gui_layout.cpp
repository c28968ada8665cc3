// The controls of the bar: creation, wiring to the handlers, start values and the row layout.
#include <cmath>

#include "core/ini_reader.h"
#include "core/path.h"
#include "gui/active_button.h"
#include "gui/custom_spinner.h"
#include "gui/gui.h"
#include "gui/spinner.h"
#include "platform/os/files.h"
#include "render/camera/camera_forward.h"
#include "render/graphics_manager.h"
#include "render/resource_store.h"
#include "showroom/camera/show_room_camera_manager.h"
#include "showroom/car/car_model.h"
#include "showroom/control_bar/showroom_gui.h"
#include "showroom/environment/showroom.h"

namespace {

constexpr float kGap = 25;
constexpr float kButtonRise = 18;  // the big buttons sit this far above the row
constexpr float kAboveSkins = 33;  // set-skin and screenshot sit this far above the skin list

constexpr const wchar_t* kMinusPicture = L"content/gui/controls/spinner/leftMinus.png";
constexpr const wchar_t* kPlusPicture = L"content/gui/controls/spinner/rightPlus.png";

using Clicked = tzgui::OnControlClicked;

// Adds the spinner as a child of the bar and gives its arrow buttons pictures from the texture
// store. The caller wires the clicks.
tzgui::CustomSpinner* arrowSpinner(ShowroomGUI* bar, int32_t style, const wchar_t* name, const wchar_t* leftPicture,
                                   const wchar_t* rightPicture, float w, float h) {
    auto* spinner = bar->add(std::make_unique<tzgui::CustomSpinner>(bar->gui, style, name));
    spinner->setSize(w, h);
    ResourceStore* store = bar->gui->graphics->textures;
    spinner->leftButton->image = store->getTexture(leftPicture);
    spinner->rightButton->image = store->getTexture(rightPicture);
    return spinner;
}

// Left and right clicks change one value by -step and +step.
void wireArrows(tzgui::CustomSpinner* spinner, ShowroomGUI* bar, void (ShowroomGUI::*change)(float), float step) {
    // The member-function pointer lets one helper serve every change method.
    spinner->rightButton->onClicked.addListener(bar, [bar, change, step](const Clicked&) { (bar->*change)(step); });
    spinner->leftButton->onClicked.addListener(bar, [bar, change, step](const Clicked&) { (bar->*change)(-step); });
}

// The button is made but not added, so the caller decides whether the bar owns it.
std::unique_ptr<tzgui::ActiveButton> iconButton(tzgui::GUI* gui, const wchar_t* name, float w, float h,
                                                const wchar_t* icon) {
    auto button = std::make_unique<tzgui::ActiveButton>(gui, name);
    button->setSize(w, h);
    button->setIcon(icon);
    button->setText(L"");
    return button;
}

}  // namespace

void ShowroomGUI::buildControls() {
    // For a 105-high bar, rowY is 29.5, so 23-high controls span 29.5 to 52.5.
    rowY = rect.getHeight() * 0.5f - 23;

    exposureSpinner = arrowSpinner(this, tzgui::CustomSpinner::SideButtons, L"EXPOSURE", kMinusPicture, kPlusPicture, 49, 23);
    wireArrows(exposureSpinner, this, &ShowroomGUI::changeExposure, 0.005f);
    lightSpinner = arrowSpinner(this, tzgui::CustomSpinner::SideButtons, L"Light", kMinusPicture, kPlusPicture, 49, 23);
    wireArrows(lightSpinner, this, &ShowroomGUI::changeSunAngle, 0.05f);
    // Needs lightSpinner to exist, since it hides it when the showroom locks the sun.
    lockSunFromEnvironment();
    dofAmountSpinner = arrowSpinner(this, tzgui::CustomSpinner::SideButtons, L"DOF Factor", kMinusPicture, kPlusPicture, 49, 23);
    wireArrows(dofAmountSpinner, this, &ShowroomGUI::changeDofAmount, 0.05f);
    dofFocusSpinner = arrowSpinner(this, tzgui::CustomSpinner::SideButtons, L"DOF Factor", kMinusPicture, kPlusPicture, 49, 23);
    wireArrows(dofFocusSpinner, this, &ShowroomGUI::changeDofFocus, 0.05f);

    filterSpinner = add(std::make_unique<tzgui::Spinner>(L"Filters", gui));
    // The list is filled before the listener is attached, so adding items fires no filter change.
    fillFilterList();
    filterSpinner->onValueChanged.addListener(this, [this](const tzgui::OnSpinnerValueChanged& c) { onFilterChanged(c); });
    filterSpinner->setSize(160, 23);
    filterSpinner->showNameLabel = false;
    // Runs after the listener is attached, so selecting the saved filter also runs onFilterChanged
    // and applies it to the camera.
    selectSavedFilter();

    skinSpinner = add(std::make_unique<tzgui::Spinner>(L"Skin", gui));
    skinSpinner->setSize(235, 23);
    skinSpinner->showValueBox = true;
    skinSpinner->showBar = false;
    skinSpinner->showNameLabel = false;
    skinSpinner->useArrowImages();
    fillSkinList();
    skinSpinner->onValueChanged.addListener(this, [this](const tzgui::OnSpinnerValueChanged& c) { onSkinChanged(c); });

    enterCarButton = add(iconButton(gui, L"ENTER_CAR_BUTTON", 55, 55, L"content/gui/showroom/enterCar"));
    enterCarButton->onClicked.addListener(this, [this](const Clicked& c) { onEnterCarClicked(c); });

    rotationSpinner = arrowSpinner(this, tzgui::CustomSpinner::RoundCentre, L"Rotation Speed",
                                   L"content\\gui\\showroom\\rotateLeft.png", L"content\\gui\\showroom\\rotateRight.png", 55, 55);
    // One step per click, so the rotation speed moves in whole units.
    rotationSpinner->repeatWhileHeld = false;
    wireArrows(rotationSpinner, this, &ShowroomGUI::changeRotationSpeed, 1.0f);
    rollSpinner = arrowSpinner(this, tzgui::CustomSpinner::RoundCentre, L"Camera Roll",
                               L"content\\gui\\showroom\\rollLeft.png", L"content\\gui\\showroom\\rollRight.png", 55, 55);
    // The right arrow rolls the view clockwise: the roll angle goes down.
    wireArrows(rollSpinner, this, &ShowroomGUI::changeRoll, -0.001f);

    helpButton = add(iconButton(gui, L"HELP", 55, 55, L"content/gui/showroom/help"));
    helpButton->onClicked.addListener(this, [this](const Clicked& c) { onHelpClicked(c); });

    auto setSkin = iconButton(gui, L"SET_SKIN", 184, 23, L"content/gui/showroom/select_button");
    setSkin->hoverEnabled = false;
    setSkin->onClicked.addListener(this, [this](const Clicked& c) { onSetSkinClicked(c); });
    // Lit at start when the shown skin is the remembered one.
    if (skinSpinner->getSelectedItem() == rememberedSkin) setSkin->setSelected();
    // If not allowed, hiddenSetSkinButton owns the button and it is never added. setSkinButton
    // points at it either way, so layOut and the handlers can use it.
    if (allowSelectSkin) setSkinButton = add(std::move(setSkin));
    else hiddenSetSkinButton = std::move(setSkin), setSkinButton = hiddenSetSkinButton.get();

    screenshotButton = add(iconButton(gui, L"SCREENSHOT", 34, 22, L"content/gui/showroom/screenshot"));
    screenshotButton->onClicked.addListener(this, [this](const Clicked& c) { onScreenshotClicked(c); });

    if (CameraForward* camera = cameraManager->mainCamera) {
        const mat44f& m = camera->matrix;
        camera->dofFactor = 0;
        // Focus starts at the length of the matrix's translation entries 12 to 14. Example: a
        // camera at (3, 0, 4) starts focused at 5.
        camera->dofFocus = std::sqrt(m.m[12] * m.m[12] + m.m[13] * m.m[13] + m.m[14] * m.m[14]);
    }
    // Runs last, because it reads every control's size.
    layOut();
}

void ShowroomGUI::lockSunFromEnvironment() {
    // Without a showroom name nothing is locked, and the light spinner stays shown.
    if (!environments || environments->names.empty()) return;
    const std::wstring file = L"content//showroom//" + environments->getCurrentName() + L"//settings.ini";
    if (!Path::fileExists(file)) return;
    INIReader settings(file);
    if (!settings.ready || settings.getInt(L"LIGHT", L"LOCK_SUN") <= 0) return;
    // Hidden but still in the row, so layOut keeps its slot while reachRightOfCentre leaves it
    // out.
    lightSpinner->setVisible(false);
    vec3f d = settings.getVec3f(L"LIGHT", L"SUN_DIRECTION");
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Scaled to length 1; an all-zero direction is passed on unchanged.
    if (length != 0) d = vec3f(d.x / length, d.y / length, d.z / length);
    graphics()->lightOverride = true;
    graphics()->setLightDirectionOverride(vec3f(-d.x, -d.y, -d.z));
}

void ShowroomGUI::fillFilterList() {
    // The default set is always item 0.
    filterSpinner->addItem(defaultFilterName);
    // The built-in entry already stands for the default set's own file: one entry per set.
    for (const std::wstring& file : Path::getFiles(L"system/cfg/ppfilters/*.ini")) {
        const std::wstring name = Path::getFileNameWithoutExtension(file);
        // The comparison ignores case, so "Default.ini" is skipped as well.
        if (!os::namesEqualIgnoringCase(name, defaultFilterName)) filterSpinner->addItem(name);
    }
}

void ShowroomGUI::selectSavedFilter() {
    INIReaderDocuments video(L"cfg/video.ini");
    if (!video.ready || !video.hasSection(L"POST_PROCESS")) return;
    const std::wstring saved = video.getString(L"POST_PROCESS", L"FILTER");
    // Each match sets the value, so among duplicates the last one wins. No match leaves the
    // selection as it was.
    for (int32_t i = 0; i < static_cast<int32_t>(filterSpinner->items.size()); ++i)
        if (filterSpinner->items[i] == saved) filterSpinner->setValue(i);
}

void ShowroomGUI::fillSkinList() {
    if (!cameraManager->car) return;
    // Falls back to item 0 when the remembered skin is empty or not in the list.
    int32_t remembered = 0;
    const std::vector<std::wstring> skins = cameraManager->car->listSkins();
    for (int32_t i = 0; i < static_cast<int32_t>(skins.size()); ++i) {
        skinSpinner->addItem(skins[i]);
        if (skins[i] == rememberedSkin) remembered = i;
    }
    skinSpinner->setValue(remembered);  // no listener yet: filling fires no skin change
}

void ShowroomGUI::layOut() {
    tzgui::Control* row[] = {exposureSpinner, dofAmountSpinner, dofFocusSpinner, lightSpinner, skinSpinner,
                             filterSpinner,   rollSpinner,      rotationSpinner, enterCarButton, helpButton};
    // Nine gaps between ten controls. Example: four 49-wide spinners, 160, 235 and four 55-wide
    // buttons make 811, plus 225 of gaps: 1036.
    float rowWidth = kGap * 9;
    for (const tzgui::Control* c : row) rowWidth += c->getWidth();

    // Centres the row on the bar. On a 1660.8-wide bar the first spinner sits at floor(830.4 -
    // 518) = 312.
    exposureSpinner->setPosition(std::floor(rect.getWidth() * 0.5f - rowWidth * 0.5f), rowY);
    tzgui::Control* previous = exposureSpinner;
    for (tzgui::Control* c : {static_cast<tzgui::Control*>(lightSpinner), static_cast<tzgui::Control*>(dofAmountSpinner),
                              static_cast<tzgui::Control*>(dofFocusSpinner)}) {
        c->setPosition(previous->rect.right + kGap, rowY);
        previous = c;
    }
    filterSpinner->setPosition(previous->rect.right + kGap, rowY);
    // The skin list sits 18 pixels below rowY: the DOF-focus spinner's bottom (rowY + 23) minus 5.
    skinSpinner->setPosition(filterSpinner->rect.right + kGap, dofFocusSpinner->rect.bottom - 5);
    previous = skinSpinner;
    for (tzgui::Control* c : {static_cast<tzgui::Control*>(enterCarButton), static_cast<tzgui::Control*>(rotationSpinner),
                              static_cast<tzgui::Control*>(rollSpinner), static_cast<tzgui::Control*>(helpButton)}) {
        // The 55-high buttons rise 18 pixels above the row.
        c->setPosition(previous->rect.right + kGap, rowY - kButtonRise);
        previous = c;
    }
    // Set-skin sits at the list's left end and screenshot at its right end, both 33 pixels above
    // the list.
    setSkinButton->setPosition(skinSpinner->rect.left, skinSpinner->rect.top - kAboveSkins);
    screenshotButton->setPosition(skinSpinner->rect.right - screenshotButton->getWidth(), skinSpinner->rect.top - kAboveSkins);
}

#pragma once
// The showroom's control bar "SHOWROOM_GUI": a strip at the bottom of the window that slides up
// when the mouse nears the bottom edge. It holds exposure, sun angle, depth-of-field amount and
// focus, the post-processing filter list, the skin list (with set-skin and screenshot above it),
// enter-car, turntable rotation speed, camera roll and help; it also draws the car's logo, the
// application logo, a help box and two timed banners, polls its keys every frame and writes the
// chosen filter and skin when it goes.
#include <memory>
#include <string>

#include "core/edge_trigger.h"
#include "gui/control.h"
#include "render/texture_ref.h"
#include "showroom/app/key_help.h"

class DefaultSystemMessage;
class GraphicsManager;
class ShowRoomCameraManager;
class ShowroomScreen;
class Showroom;

namespace tzgui {
class ActiveButton;
class CustomSpinner;
class Spinner;
class TextBox;
struct OnControlClicked;
struct OnSpinnerValueChanged;
}  // namespace tzgui

// The first item of the filter list: the set the post-processing camera starts with.
extern const std::wstring defaultFilterName;

class ShowroomGUI : public tzgui::Control {
public:
    // The environments (not owned, may be null) give the name of the shown showroom, whose
    // settings may lock the sun.
    ShowroomGUI(ShowroomScreen* screen, ShowRoomCameraManager* cameraManager,
                const Showroom* environments = nullptr);
    // Writes the remembered filter and skin; the base class then deletes the children.
    ~ShowroomGUI() override;

    // Slide, polled keys, the controls with their captions (not while flying into, out of or
    // sitting in the car), the car logo.
    void render(float dt) override;
    // Every child first, then where the bar should slide to.
    void onMouseMove(const OnMouseMoveEvent& event) override;

    // Called by the camera manager in the render phase; leaves matrices and states as it found them.
    void drawAppLogo();
    // Where drawAppLogo puts the application logo: the window's bottom-right corner, beside the
    // bar and its controls. Where the room beside them is narrower than the picture, the logo
    // shrinks (keeping its shape); where there is none, the rectangle is empty.
    tzgui::Rect appLogoRect() const;
    std::wstring getSelectedSkin() const { return rememberedSkin; }

    void buildControls();
    void loadLogos(const std::wstring& carName);
    void drawLabels();
    void animate(float dt);
    void handleKeys();
    // The keys handleKeys answers.
    static KeyHelpTable keyHelp();

    // Handlers of the controls.
    void onFilterChanged(const tzgui::OnSpinnerValueChanged& change);
    void onSkinChanged(const tzgui::OnSpinnerValueChanged& change);
    void onEnterCarClicked(const tzgui::OnControlClicked& click);
    void onHelpClicked(const tzgui::OnControlClicked& click);
    void onSetSkinClicked(const tzgui::OnControlClicked& click);
    void onScreenshotClicked(const tzgui::OnControlClicked& click);
    void changeExposure(float delta);
    void changeSunAngle(float delta);
    void changeDofAmount(float delta);
    void changeDofFocus(float delta);
    void changeRotationSpeed(float delta);
    void changeRoll(float delta);

    // "system/locales/showroom/" + language + ".tag"; a language that is not a plain name
    // (a separator, "..", empty) reads as "en" so the settings file cannot point elsewhere.
    static std::wstring helpTextPath(const std::wstring& language);

    bool blockEnterKey = false;
    bool allowSelectSkin = false;
    tzgui::TextBox* helpBox = nullptr;
    tzgui::CustomSpinner* rotationSpinner = nullptr;
    tzgui::CustomSpinner* rollSpinner = nullptr;
    tzgui::ActiveButton* enterCarButton = nullptr;
    tzgui::ActiveButton* helpButton = nullptr;
    tzgui::ActiveButton* setSkinButton = nullptr;  // a child only when allowSelectSkin
    tzgui::ActiveButton* screenshotButton = nullptr;
    tzgui::CustomSpinner* dofFocusSpinner = nullptr;
    tzgui::CustomSpinner* dofAmountSpinner = nullptr;
    tzgui::CustomSpinner* lightSpinner = nullptr;
    tzgui::CustomSpinner* exposureSpinner = nullptr;
    EdgeTrigger pageUpTrigger;
    EdgeTrigger pageDownTrigger;
    tzgui::Spinner* filterSpinner = nullptr;
    tzgui::Spinner* skinSpinner = nullptr;
    ShowRoomCameraManager* cameraManager = nullptr;  // not owned
    TextureRef appLogo;
    TextureRef carLogo;
    std::unique_ptr<DefaultSystemMessage> screenshotMessage;  // drawn by the bar alone
    std::unique_ptr<DefaultSystemMessage> exitHintMessage;    // drawn by the bar alone
    bool screenshotMessageActive = false;
    float screenshotMessageTimer = 4.0f;
    float exitHintTimer = 5.0f;
    float rowY = 0;
    float targetY = 0;
    float slideHoldTimer = 3.0f;
    std::wstring rememberedSkin;
    // The start file named a skin, taken or refused: the exit stores the filter beside it.
    bool startNamedSkin = false;

private:
    void readStartSettings();
    void loadHelpText();
    void lockSunFromEnvironment();
    void fillFilterList();
    void selectSavedFilter();
    void fillSkinList();
    void layOut();
    void writeRememberedSettings();
    // How far right of the window's centre the bar (centred as animate places it) and its shown
    // controls reach; the controls stick out of a bar narrower than their row.
    float reachRightOfCentre() const;
    GraphicsManager* graphics() const;
    float screenWidth() const;
    float screenHeight() const;

    const Showroom* environments = nullptr;  // not owned
    // Kept while it lives: a set-skin button the bar does not show is not a child.
    std::unique_ptr<tzgui::ActiveButton> hiddenSetSkinButton;
};

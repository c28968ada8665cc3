/*
 * Builds, animates and draws the showroom's bottom control bar and the pictures and banners around
 * it. The constructor reads the start settings, sizes the bar, has buildControls make the
 * controls, and then adds the help box and two banners. Each frame, render calls animate, which
 * slides the bar and shows the timed banners, then handleKeys, then draws the children and their
 * captions unless the camera is in one of three car modes. onMouseMove only sets targetY, which
 * animate then follows. appLogoRect fits the application logo into the room the bar's shown
 * controls leave at the window's right.
 */
#include "showroom/control_bar/showroom_gui.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/ini_reader.h"
#include "core/path.h"
#include "core/tag_document_reader.h"
#include "core/text.h"
#include "gui/active_button.h"
#include "gui/custom_spinner.h"
#include "gui/default_system_message.h"
#include "gui/gui.h"
#include "gui/label.h"
#include "gui/spinner.h"
#include "gui/text_box.h"
#include "render/device/vrx_records.h"
#include "render/font.h"
#include "render/gl_renderer.h"
#include "render/graphics_manager.h"
#include "render/resource_store.h"
#include "render/saved_draw_states.h"
#include "render/saved_matrices.h"
#include "showroom/app/game.h"
#include "showroom/camera/show_room_camera_manager.h"
#include "showroom/car/car_model.h"

const std::wstring defaultFilterName = L"default";

namespace {

constexpr float kBarHeight = 105;
constexpr float kSlideUpSpeed = 500;    // pixels per second
constexpr float kSlideDownSpeed = 100;  // pixels per second; also the snap distance per second
constexpr float kSlideHold = 3;         // seconds the bar stays up after it arrived
// Seconds the screenshot banner stays after a click.
constexpr float kMessageTime = 4;
constexpr float kLogoGap = 8;  // pixels between the bar's right end and the application logo

// Used in the base-class initializer, before cameraManager is stored, so cameraManager and its
// game must not be null.
tzgui::GUI* guiOf(ShowRoomCameraManager* manager) { return manager->game->gui; }

// In these three modes render hides the controls and captions but still draws the car logo.
bool flyingOrInside(const ShowRoomCameraManager* manager) {
    const int32_t m = manager->mode;
    return m == ShowRoomCameraManager::kEnteringCar || m == ShowRoomCameraManager::kLeavingCar ||
           m == ShowRoomCameraManager::kInsideCar;
}

void drawTexture(GraphicsManager* graphics, GLRenderer* renderer, const TextureRef& picture, const tzgui::Rect& r) {
    graphics->setTexture(0, picture);
    renderer->color4f(1, 1, 1, 1);
    renderer->rect(r.left, r.top, r.getWidth(), r.getHeight(), true);
}

// The picture's rectangle at its own pixel size, top-left at (x, y). The picture must have a
// texture, and each caller checks that first.
tzgui::Rect ownSizeAt(const TextureRef& picture, float x, float y) {
    return {.left = x,
            .right = x + static_cast<float>(picture.texture->width),
            .top = y,
            .bottom = y + static_cast<float>(picture.texture->height)};
}

}  // namespace

ShowroomGUI::ShowroomGUI(ShowroomScreen*, ShowRoomCameraManager* cameraManager, const Showroom* environments)
    : tzgui::Control(L"SHOWROOM_GUI", guiOf(cameraManager)), environments(environments) {
    // Runs first because buildControls needs allowSelectSkin and rememberedSkin to place the
    // set-skin button and pick the shown skin.
    readStartSettings();
    font = std::make_shared<Font>(false, 16.0f, false, false);

    this->cameraManager = cameraManager;
    const float W = screenWidth(), H = screenHeight();
    setPosition(0, 0);
    // The bar is 86.5 percent of the window's width: at 1920 wide it is 1660.8 by 105. It is sized
    // before buildControls, whose row height and centring read rect.
    setSize(W - 0.135f * W, kBarHeight);

    visible = true;
    onVisibilityChanged(true);
    backColor = vec4f(0, 0, 0, 0.5f);
    borderColor = vec4f(0.25f, 0.25f, 0.25f, 0.5f);
    slideHoldTimer = kSlideHold;

    buildControls();
    // Equals the raised position while the bar is 105 high (H - 105 + 5), so the bar starts out
    // wanting to stay up.
    targetY = H - 100;
    loadLogos(cameraManager->car ? cameraManager->car->getCarName() : std::wstring());

    helpBox = add(std::make_unique<tzgui::TextBox>(gui, true, L"HELP_TB"));
    helpBox->setSize(350, 400);
    // Child positions are relative to the bar, whose top is 0 here. The box is centred on the bar,
    // and its bottom sits 15 pixels above the bar.
    helpBox->setPosition(rect.getWidth() * 0.5f - 175, rect.top - 400 - 15);
    helpBox->setVisible(false);
    loadHelpText();

    cameraManager->rotationSpeed = 1.0f;

    // The banners are not children, so only animate draws them, and only while their timers allow.
    screenshotMessage = std::make_unique<DefaultSystemMessage>(gui);
    screenshotMessage->setPosition(0, 0);
    screenshotMessage->setSize(W, 100);
    screenshotMessage->setMessage(translate(L"Screenshot captured"), L"");
    screenshotMessage->description->setVisible(false);

    exitHintMessage = std::make_unique<DefaultSystemMessage>(gui);
    exitHintMessage->setPosition(0, 0);
    exitHintMessage->setSize(W, 100);
    exitHintMessage->setMessage(translate(L"Help:"), translate(L"Press Enter to exit the vehicle"));
}

// Runs before the base destructor deletes the children, so filterSpinner is still alive here.
ShowroomGUI::~ShowroomGUI() { writeRememberedSettings(); }

GraphicsManager* ShowroomGUI::graphics() const { return gui->graphics; }
float ShowroomGUI::screenWidth() const { return static_cast<float>(graphics()->settings.width); }
float ShowroomGUI::screenHeight() const { return static_cast<float>(graphics()->settings.height); }

void ShowroomGUI::readStartSettings() {
    INIReaderDocuments start(L"cfg/showroom_start.ini");
    allowSelectSkin = start.getInt(L"SHOWROOM", L"ALLOW_SELECT_SKIN") > 0;
    if (start.hasKey(L"SHOWROOM", L"BLOCK_ENTER_KEY")) blockEnterKey = start.getInt(L"SHOWROOM", L"BLOCK_ENTER_KEY") != 0;
    INIReaderDocuments skin(L"cfg/showroom_start.ini");
    // A name the car refuses as a skin folder is no choice of the user's: the exit does not
    // store it over what race.ini holds, but still stores the filter.
    const std::wstring name = skin.getString(L"SHOWROOM", L"SKIN");
    startNamedSkin = !name.empty();
    // Only a single folder name is kept. A refused name leaves rememberedSkin empty while
    // startNamedSkin stays true.
    if (Path::isSingleFolderName(name)) rememberedSkin = name;
}

std::wstring ShowroomGUI::helpTextPath(const std::wstring& language) {
    // Example: "de" gives "system/locales/showroom/de.tag", while "../x" or "a/b" falls back to
    // the "en" file.
    const bool plainName = Path::isSingleFolderName(language) && language.find(L"..") == std::wstring::npos;
    return L"system/locales/showroom/" + (plainName ? language : std::wstring(L"en")) + L".tag";
}

void ShowroomGUI::loadHelpText() {
    std::wstring language = L"en";
    INIReaderDocuments launcher(L"cfg/launcher.ini");
    // A readable launcher.ini replaces the "en" default with its own value, even an empty one.
    if (launcher.ready) language = launcher.getString(L"WINDOW", L"LANGUAGE");
    // Only the key missing leaves the box empty, as a document named "" would.
    if (language.empty()) return;
    TagDocumentReader help(helpTextPath(language));
    helpBox->setLines(help.get(L"HELP").text);
}

void ShowroomGUI::loadLogos(const std::wstring& carName) {
    appLogo = graphics()->textures->getTexture(L"content/gui/logo_vq_app.png");
    const std::wstring carLogoFile = L"content/cars/" + carName + L"/logo.png";
    // Loaded only if the file exists; otherwise carLogo has no texture and render skips it.
    if (!carName.empty() && Path::fileExists(carLogoFile)) carLogo = graphics()->textures->getTexture(carLogoFile);
}

void ShowroomGUI::render(float dt) {
    // animate runs before the children draw, so they draw at this frame's bar position. The
    // banners it draws come first and sit beneath them.
    animate(dt);
    handleKeys();
    if (!flyingOrInside(cameraManager)) {
        tzgui::Control::render(dt);
        drawLabels();
    }
    if (carLogo.texture) drawTexture(graphics(), renderer, carLogo, ownSizeAt(carLogo, 20, 20));
}

void ShowroomGUI::onMouseMove(const OnMouseMoveEvent& event) {
    for (auto& child : children) child->onMouseMove(event);
    const float H = screenHeight(), h = rect.getHeight();
    // A pointer within the bar's height of the bottom edge raises the bar; anywhere else sends it
    // 10 pixels below the window. Example with H 1080 and h 105: y 976 gives 980, y 900 gives
    // 1090.
    targetY = static_cast<float>(event.y) > H - h ? H - h + 5 : H + 10;
}

void ShowroomGUI::animate(float dt) {
    const float W = screenWidth(), H = screenHeight();
    const float h = rect.getHeight(), shown = H - h + 5;
    float y = shown;
    // While the hold timer runs, the bar is pinned at shown. Only at exactly 0 does it follow
    // targetY.
    if (slideHoldTimer == 0) {
        tzgui::Rect screenRect = rect;
        getScreenRect(screenRect);
        const float top = screenRect.top;
        y = top;
        // Screen y grows downward, so rising subtracts. The bar rises five times faster than it
        // sinks.
        if (top > targetY) y = top - kSlideUpSpeed * dt;
        if (targetY > top) y = top + kSlideDownSpeed * dt;
        // Within one frame's sinking distance the bar snaps onto targetY. At dt 0.016 that
        // distance is 1.6 pixels.
        if (std::fabs(targetY - top) < kSlideDownSpeed * dt) y = targetY;
        // The exact comparison works because snapping copies targetY, which onMouseMove computes
        // with the same expression. Arriving at the top starts a new 3-second hold.
        if (y == shown) slideHoldTimer = kSlideHold;
    } else if (helpBox->visible) {
        // An open help box keeps the bar up.
        slideHoldTimer = kSlideHold;
    } else {
        slideHoldTimer -= dt;
        // Puts the timer on exactly 0, as the == 0 test needs. For example, 0.01 left with dt
        // 0.016 becomes 0.
        if (slideHoldTimer < dt) slideHoldTimer = 0;
    }
    setPosition(W * 0.5f - rect.getWidth() * 0.5f, y);

    if (cameraManager->mode == ShowRoomCameraManager::kInsideCar) {
        // The hint shows during the first 5 seconds inside the car after onEnterCarClicked sets
        // the timer.
        exitHintTimer -= dt;
        if (exitHintTimer >= 0) exitHintMessage->render(dt);
    }
    if (screenshotMessageActive) {
        screenshotMessageTimer -= dt;
        if (screenshotMessageTimer >= 0) {
            screenshotMessage->render(dt);
        } else {
            // Resets the timer to 4 seconds for the next click.
            screenshotMessageActive = false;
            screenshotMessageTimer = kMessageTime;
        }
    }
}

void ShowroomGUI::drawLabels() {
    struct Caption {
        tzgui::Control* control;
        const wchar_t* text;
        float offset;
    };
    const Caption captions[] = {
        {exposureSpinner, L"EXPOSURE", 10},       {lightSpinner, L"LIGHT", 10},
        {dofAmountSpinner, L"DOF FACTOR", 10},    {dofFocusSpinner, L"DOF FOCUS", 10},
        {filterSpinner, L"POST PROCESS FILTER", 10}, {skinSpinner, L"SKIN SELECTION", 5},
        {enterCarButton, L"IN/OUT CAR", 10},      {rollSpinner, L"ROLL", 10},
        {rotationSpinner, L"ROT SPEED", 10},      {helpButton, L"HELP", 10},
    };
    font->size = 10;
    font->setColor(1, 1, 1, 1);
    for (const Caption& c : captions) {
        tzgui::Rect r = c.control->rect;
        c.control->getScreenRect(r);
        // Control rects are local to the bar, so they are converted to screen space before each
        // caption is centred below its control.
        font->draw(r.left + r.getWidth() * 0.5f, r.bottom + c.offset, translate(c.text), 1.0f, tzgui::AlignCentre);
    }

    tzgui::Rect bar = rect;
    getScreenRect(bar);
    const auto centreOver = [&](const tzgui::Control* c) { return bar.left + c->rect.left + c->rect.getWidth() * 0.5f; };
    const int32_t speed = static_cast<int32_t>(cameraManager->rotationSpeed);
    font->draw(centreOver(rotationSpinner), bar.top + rotationSpinner->rect.top + 12, std::to_wstring(speed), 2.3f,
               tzgui::AlignCentre);
    // Converts roll from radians to degrees and drops the sign. Example: a roll of 0.5 shows 28.
    const int32_t degrees = std::abs(static_cast<int32_t>(-cameraManager->roll * 57.29578f));
    font->draw(centreOver(rollSpinner), bar.top + rollSpinner->rect.top + 15, std::to_wstring(degrees), 1.8f,
               tzgui::AlignCentre);
}

// Example: a 1660.8-wide bar gives half = 830.4. A shown child whose right edge is at 1700 in bar
// coordinates raises the reach to 869.6. Hidden children are skipped.
float ShowroomGUI::reachRightOfCentre() const {
    const float half = rect.getWidth() * 0.5f;
    float reach = half;
    for (const auto& child : children)
        if (child->visible) reach = std::max(reach, child->rect.right - half);
    return reach;
}

tzgui::Rect ShowroomGUI::appLogoRect() const {
    if (!appLogo.texture) return {};
    const float W = screenWidth(), H = screenHeight();
    const tzgui::Rect whole = ownSizeAt(appLogo, 0, 0);
    const float w = whole.getWidth(), h = whole.getHeight();
    // Whole pixels, so that a shrunk logo is not smeared across pixel edges.
    const float room = std::floor(W * 0.5f - reachRightOfCentre() - kLogoGap);
    // Negative room becomes 0, and the logo never grows beyond its own width.
    const float width = std::clamp(room, 0.0f, w);
    // Example: a 256x128 logo in 121 pixels gets height floor(60.5) = 60. At full width the full
    // height is kept exactly.
    const float height = width == w ? h : std::floor(h * width / w);
    return {.left = W - width, .right = W, .top = H - height, .bottom = H};
}

void ShowroomGUI::drawAppLogo() {
    GraphicsManager* g = graphics();
    const SavedMatrices savedMatrices(g);
    const SavedDrawStates savedStates(g, 0);
    g->set2D();
    g->setBlendMode(1);
    const tzgui::Rect place = appLogoRect();
    // A rectangle with no width or height (no picture, or no room) draws nothing.
    if (place.getWidth() > 0 && place.getHeight() > 0) drawTexture(g, renderer, appLogo, place);
}

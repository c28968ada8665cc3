/*
 * Builds a headless game with the sample car, a showroom camera manager and the control bar, and
 * drives it with made-up input. SetUp links the build's GUI content and locales into the test
 * folder and clears key and cursor state. build then writes start settings, loads the car if none
 * is loaded, adds the manager to the game's object tree, and hands the bar to the GUI root. Mouse
 * helpers fire the window's events, frames steps the GUI render, and destroyBar removes the bar so
 * that its exit-time writes land in the user settings folder under the test folder.
 */
#include "tests/showroom/control_bar_fixture.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui/gui.h"
#include "platform/os/cursor.h"
#include "platform/os/key_state.h"
#include "showroom/app/game.h"

namespace fs = std::filesystem;

namespace bartest {

void ControlBarTest::SetUp() {
    CarTest::SetUp();
    settings.width = kWidth;
    settings.height = kHeight;
    const fs::path run = SHOWROOM_RUN_DIR;
    fs::create_directory_symlink(run / "content/gui", folder.path() / "content/gui");
    fs::create_directories(folder.path() / "system");
    fs::create_directory_symlink(run / "system/locales", folder.path() / "system/locales");
    os::resetKeyStates();
    os::resetCursorState();
}

void ControlBarTest::TearDown() {
    os::resetKeyStates();
    CarTest::TearDown();
}

void ControlBarTest::build(const std::string& startKeys, const Showroom* environments) {
    // The sample car is copied only when it is absent, so a test may call useSampleCar beforehand,
    // and an already loaded car is reused.
    if (!fs::exists(folder.path() / "content/cars" / cartest::kSampleCar)) useSampleCar();
    writeStartSettings(cartest::kSampleCar, startKeys);
    if (!car) loadCar();
    ShowRoomCameraManager::ScreenLinks links;
    links.car = car.get();
    manager = game->root->addChild(new ShowRoomCameraManager(nullptr, game.get(), links));
    bar = game->gui->add(std::make_unique<ShowroomGUI>(nullptr, manager, environments));
}

void ControlBarTest::frames(int count, float dt) {
    for (int i = 0; i < count; ++i) game->gui->render(dt);
}

void ControlBarTest::mouseDown(const tzgui::Control* control) {
    // The press lands at the centre of the control's screen rectangle. For example, a rectangle
    // with left 100 and width 40 gives x = 120. getScreenRect is non-const, hence the cast.
    tzgui::Rect r = control->rect;
    const_cast<tzgui::Control*>(control)->getScreenRect(r);
    const int x = static_cast<int>(r.left + r.getWidth() * 0.5f), y = static_cast<int>(r.top + r.getHeight() * 0.5f);
    game->window.mouseDownEvent.trigger(OnMouseDownEvent{x, y, 0});
}

void ControlBarTest::mouseUp() { game->window.mouseUpEvent.trigger(OnMouseUpEvent{0, 0, 0}); }

void ControlBarTest::mouseMove(int x, int y) { game->window.mouseMoveEvent.trigger(OnMouseMoveEvent{x, y, -1}); }

void ControlBarTest::releaseKeys() { os::resetKeyStates(); }

void ControlBarTest::destroyBar() {
    auto& controls = game->gui->controls;
    // Erasing the owning pointer from the GUI's controls destroys the bar, which is when it writes
    // its exit settings. The raw `bar` pointer is cleared because it would dangle.
    std::erase_if(controls, [this](const auto& c) { return c.get() == bar; });
    bar = nullptr;
}

std::string ControlBarTest::userFile(const std::string& name) const {
    return (folder.path() / "Documents/Velquor/cfg" / name).string();
}

std::string ControlBarTest::readUserFile(const std::string& name) const {
    std::ifstream in(userFile(name), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace bartest

// The sample's help text says, for every key the viewer reads, what the key does; every key the
// viewer reads has an entry in a key table, and every entry is a key the viewer reads.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "platform/os/key_state.h"
#include "platform/window/messages.h"
#include "render/camera/camera_forward.h"
#include "showroom/camera/show_room_camera_manager.h"
#include "showroom/car/car_model.h"
#include "showroom/control_bar/showroom_gui.h"
#include "showroom/showroom_screen.h"
#include "tests/showroom/car_fixture.h"
#include "tools/make-sample/sample/help_text.h"

namespace {

std::vector<KeyHelpTable> tables() {
    return {ShowRoomCameraManager::keyHelp(), ShowroomGUI::keyHelp(), CarModel::keyHelp(), ShowroomScreen::keyHelp()};
}

std::set<int> entryCodes() {
    std::set<int> codes;
    for (KeyHelpTable table : tables())
        for (const KeyHelp& key : table)
            for (unsigned char code : key.codes)
                if (code != 0) codes.insert(code);
    return codes;
}

TEST(HelpTextKeys, EveryEntryIsNamedWithWhatItDoes) {
    const std::string text = sample::helpText().text;
    for (KeyHelpTable table : tables()) {
        for (const KeyHelp& key : table) {
            EXPECT_FALSE(key.keys.empty() || key.does.empty()) << "entry '" << key.keys << "': '" << key.does << "'";
            // One line names the keys and says what they do.
            bool named = false;
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line) && !named;)
                named = line.find(key.keys) != std::string::npos && line.find(key.does) != std::string::npos;
            EXPECT_TRUE(named) << key.keys << ": " << key.does << "\n" << text;
        }
    }
}

class KeyReadsTest : public cartest::CarTest {};

std::string hex(int code) {
    std::ostringstream out;
    out << "key 0x" << std::hex << code;
    return out.str();
}

// Frames of the real screen in every camera mode, with and without Ctrl (which decides what the
// keypad plus and minus do), record the codes the viewer polls; key messages the screen answers
// change whether it quits or its field of view.
TEST_F(KeyReadsTest, EveryKeyTheViewerReadsHasAnEntryAndEveryEntryIsRead) {
    useSampleContent();
    start();
    auto* screen = new ShowroomScreen(game.get(), false);
    game->root->addChild(screen);
    ShowRoomCameraManager* manager = screen->cameraManager;
    os::resetKeyStates();
    os::clearKeyReads();
    for (int mode : {ShowRoomCameraManager::kOrbit, ShowRoomCameraManager::kFreeCamera,
                     ShowRoomCameraManager::kInsideCar}) {
        for (bool ctrl : {false, true}) {
            os::injectKeyState(wnd::kVkControl, ctrl);
            for (int frame = 0; frame < 2; ++frame) {
                manager->mode = mode;
                game->onIdle();
            }
        }
    }
    os::resetKeyStates();
    std::set<int> read;
    for (int code = 0; code < 256; ++code)
        if (os::keyWasRead(code)) read.insert(code);
    CameraForward* camera = manager->mainCamera;
    for (int code = 1; code < 256; ++code) {
        screen->exitRequested = false;
        const float fov = camera->fov;
        screen->onKeyEvent({code});
        if (screen->exitRequested || camera->fov != fov) read.insert(code);
        camera->fov = fov;
    }
    screen->exitRequested = false;

    const std::set<int> entries = entryCodes();
    for (int code : read) EXPECT_TRUE(entries.count(code)) << hex(code) << " is read but has no entry";
    for (int code : entries) EXPECT_TRUE(read.count(code)) << hex(code) << " has an entry but is never read";
}

}  // namespace

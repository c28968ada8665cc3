// The sample's help text says, for every key the viewer answers, what the key does.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "showroom/camera/show_room_camera_manager.h"
#include "showroom/car/car_model.h"
#include "showroom/control_bar/showroom_gui.h"
#include "showroom/showroom_screen.h"
#include "tools/make-sample/sample/help_text.h"

namespace {

TEST(HelpTextKeys, EveryHandledKeyIsNamedWithWhatItDoes) {
    const std::string text = sample::helpText().text;
    for (KeyHelpTable table : {ShowRoomCameraManager::keyHelp(), ShowroomGUI::keyHelp(), CarModel::keyHelp(),
                               ShowroomScreen::keyHelp()}) {
        for (const KeyHelp& key : table) {
            // One line names the keys and says what they do.
            bool named = false;
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line) && !named;)
                named = line.find(key.keys) != std::string::npos && line.find(key.does) != std::string::npos;
            EXPECT_TRUE(named) << key.keys << ": " << key.does << "\n" << text;
        }
    }
}

}  // namespace

#pragma once
// The control bar on a real headless game at 1280 x 720 with the sample car, its camera manager
// in the object tree and the build's GUI pictures, post-processing sets and help text. Mouse
// events go through the window's event lists, keys through the injected key state, and frames
// are the GUI root's render with a chosen step.
#include <string>

#include "showroom/camera/show_room_camera_manager.h"
#include "showroom/control_bar/showroom_gui.h"
#include "tests/showroom/car_fixture.h"

namespace bartest {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class ControlBarTest : public cartest::CarTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Start settings [SHOWROOM] for the sample car (CAR is added), then the game, car, manager
    // and bar.
    void build(const std::string& startKeys = "", const Showroom* environments = nullptr);
    void frames(int count, float dt = 1.0f / 60);
    void mouseDown(const tzgui::Control* control);
    void mouseUp();
    void mouseMove(int x, int y);
    // Every held key goes up.
    void releaseKeys();
    // Drops the bar as the GUI root does at teardown.
    void destroyBar();
    std::string readUserFile(const std::string& name) const;
    std::string userFile(const std::string& name) const;

    ShowRoomCameraManager* manager = nullptr;
    ShowroomGUI* bar = nullptr;
};

}  // namespace bartest

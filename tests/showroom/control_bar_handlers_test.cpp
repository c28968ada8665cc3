// What the bar's controls and keys change, and the settings it writes when it goes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/text.h"
#include "gui/active_button.h"
#include "gui/custom_spinner.h"
#include "gui/spinner.h"
#include "gui/text_box.h"
#include "platform/os/key_state.h"
#include "render/camera/camera_forward.h"
#include "render/camera/camera_forward_yebis.h"
#include "render/graphics_manager.h"
#include "showroom/car/car_model.h"
#include "showroom/car/showroom_skin_manager.h"
#include "tests/showroom/control_bar_fixture.h"

namespace bartest {
namespace {

constexpr int kVkReturn = 0x0D, kVkControl = 0x11, kVkPageUp = 0x21, kVkPageDown = 0x22;
constexpr int kVkAdd = 0x6B, kVkSubtract = 0x6D;

class ControlBarHandlersTest : public ControlBarTest {
protected:
    // Press, hold for `heldFrames` frames, release.
    void hold(const tzgui::Control* button, int heldFrames) {
        mouseDown(button);
        frames(heldFrames);
        mouseUp();
    }
    void click(const tzgui::Control* button) { hold(button, 0); }
    float& exposure() { return game->graphics->exposure; }
};

TEST_F(ControlBarHandlersTest, HeldExposureArrowRaisesByAStepPerFrame) {
    build();
    frames(1);
    exposure() = 1;
    // Exposure moves by 0.005 per step: 60 steps take it from 1 to 1.3.
    hold(bar->exposureSpinner->rightButton, 59);  // the press and 59 frames: 60 steps
    EXPECT_NEAR(exposure(), 1.3f, 1e-4f);
    frames(5);  // released: no more steps
    EXPECT_NEAR(exposure(), 1.3f, 1e-4f);
    hold(bar->exposureSpinner->leftButton, 0);
    // A single press on the left arrow gives one step down: 1.3 − 0.005 = 1.295.
    EXPECT_NEAR(exposure(), 1.295f, 1e-4f);
}

TEST_F(ControlBarHandlersTest, ExposureClampsToZeroAndTen) {
    build();
    frames(1);
    exposure() = 9.998f;
    // 9.998 + 0.005 would pass 10, so the value is clamped to 10, and a further press leaves it
    // there.
    click(bar->exposureSpinner->rightButton);
    EXPECT_FLOAT_EQ(exposure(), 10);
    click(bar->exposureSpinner->rightButton);
    EXPECT_FLOAT_EQ(exposure(), 10);
    exposure() = 0.002f;
    // 0.002 − 0.005 would be negative, so the value is clamped to 0.
    click(bar->exposureSpinner->leftButton);
    EXPECT_FLOAT_EQ(exposure(), 0);
}

TEST_F(ControlBarHandlersTest, SunAngleStepsAndClamps) {
    build();
    frames(1);
    float& angle = game->graphics->lighting.sunAngle;
    angle = 10;
    click(bar->lightSpinner->rightButton);
    // The sun angle moves by 0.05 per press, and the low end below is clamped at −90.
    EXPECT_NEAR(angle, 10.05f, 1e-4f);
    angle = -89.98f;
    click(bar->lightSpinner->leftButton);
    EXPECT_FLOAT_EQ(angle, -90);
}

TEST_F(ControlBarHandlersTest, SunAngleStillMovesTheSunAfterTheLightKeys) {
    build();
    frames(1);
    LightingParams& lighting = game->graphics->lighting;
    // Holding Q through a one-second manager update turns the light direction by key. The spinner
    // must still act after that.
    os::injectKeyState('Q', true);
    manager->update(1.0f);
    releaseKeys();
    const vec3f turned = lighting.lightDirection;
    click(bar->lightSpinner->rightButton);
    click(bar->lightSpinner->rightButton);
    manager->update(0.016f);
    // Two angle steps plus a manager update must move the light direction measurably away from
    // where the key left it.
    EXPECT_GT(distance(lighting.lightDirection, turned), 1e-3f);
}

TEST_F(ControlBarHandlersTest, DepthOfFieldArrowsMoveTheMainCamera) {
    build();
    frames(1);
    CameraForward* camera = manager->mainCamera;
    // The depth-of-field amount starts at 0 here, so a left press stays clamped at 0.
    click(bar->dofAmountSpinner->leftButton);
    EXPECT_FLOAT_EQ(camera->dofFactor, 0);  // clamped at 0
    click(bar->dofAmountSpinner->rightButton);
    EXPECT_NEAR(camera->dofFactor, 0.05f, 1e-6f);
    camera->dofFocus = 19.98f;
    // Focus is clamped at 20 (19.98 + 0.05 would pass it) and steps down by 0.05.
    click(bar->dofFocusSpinner->rightButton);
    EXPECT_FLOAT_EQ(camera->dofFocus, 20);
    click(bar->dofFocusSpinner->leftButton);
    EXPECT_NEAR(camera->dofFocus, 19.95f, 1e-4f);
}

TEST_F(ControlBarHandlersTest, RotationStepsOncePerPressToWholeNumbersWithinNine) {
    build();
    frames(1);
    struct Case {
        float start;
        bool right;
        float expected;
    };
    // Each press moves the speed to the next whole number in its direction, within −9..9. For
    // example, 8.5 goes right to 9, −2.5 goes left to −3, and ±9 stays put. Holding for 10 frames
    // adds no further steps.
    const Case cases[] = {{1, true, 2}, {8.5f, true, 9}, {9, true, 9}, {-9, false, -9}, {-2.5f, false, -3}};
    for (const Case& c : cases) {
        manager->rotationSpeed = c.start;
        hold(c.right ? bar->rotationSpinner->rightButton : bar->rotationSpinner->leftButton, 10);
        EXPECT_FLOAT_EQ(manager->rotationSpeed, c.expected) << c.start;
    }
}

TEST_F(ControlBarHandlersTest, RollArrowsRepeatWhileHeld) {
    build();
    frames(1);
    manager->roll = 0;
    // The right arrow lowers roll by 0.001 per step. The press plus 9 held frames gives 10 steps:
    // 0 → −0.01.
    hold(bar->rollSpinner->rightButton, 9);
    EXPECT_NEAR(manager->roll, -0.01f, 1e-6f);
    click(bar->rollSpinner->leftButton);
    // One left step raises roll by 0.001: −0.01 → −0.009.
    EXPECT_NEAR(manager->roll, -0.009f, 1e-6f);
}

TEST_F(ControlBarHandlersTest, HelpButtonTogglesTheHelpBox) {
    build();
    frames(1);
    click(bar->helpButton);
    EXPECT_TRUE(bar->helpBox->visible);
    click(bar->helpButton);
    EXPECT_FALSE(bar->helpBox->visible);
}

TEST_F(ControlBarHandlersTest, ScreenshotButtonRequestsADefaultNamedShotAndShowsTheMessage) {
    build();
    frames(1);
    // A stale path is set first, so its clearing shows that the button asks for a shot with a
    // default name.
    manager->screenshotPath = L"x.png";
    click(bar->screenshotButton);
    EXPECT_TRUE(manager->screenshotRequested);
    EXPECT_EQ(manager->screenshotPath, L"");
    EXPECT_TRUE(bar->screenshotMessageActive);
    // 41 frames of 0.1 s is 4.1 s, past the message's time. The timer is left reading 4 once the
    // message is gone.
    frames(41, 0.1f);
    EXPECT_FALSE(bar->screenshotMessageActive);
    EXPECT_FLOAT_EQ(bar->screenshotMessageTimer, 4);
}

TEST_F(ControlBarHandlersTest, SkinListLoadsTheSkinAndTracksTheRememberedOne) {
    build("ALLOW_SELECT_SKIN=1\nSKIN=01_ember_red\n");
    frames(1);
    // The remembered skin is the one on show, so the set button starts selected.
    EXPECT_TRUE(bar->setSkinButton->selected);
    // Moving the list loads that skin at once, and the set button unselects because the shown skin
    // is no longer the remembered one.
    bar->skinSpinner->setValue(1);
    EXPECT_EQ(car->skinManager->skinPath, L"content/cars/vantor_gt/skins/02_glacier_white");
    EXPECT_FALSE(bar->setSkinButton->selected);
    // Clicking the set button remembers the shown skin. Going back to it later reselects the
    // button.
    click(bar->setSkinButton);
    EXPECT_EQ(bar->getSelectedSkin(), L"02_glacier_white");
    EXPECT_TRUE(bar->setSkinButton->selected);
    bar->skinSpinner->setValue(0);
    EXPECT_FALSE(bar->setSkinButton->selected);
    bar->skinSpinner->setValue(1);
    EXPECT_TRUE(bar->setSkinButton->selected);
}

TEST_F(ControlBarHandlersTest, PageKeysStepTheSkinOnTheirRisingEdge) {
    build();
    frames(1);
    // The skin path is cleared so that the check below can show the first skin being loaded again.
    car->skinManager->skinPath.clear();
    os::injectKeyState(kVkPageUp, true);
    // Page Up at the first skin stays at index 0 for all three held frames, yet still reloads that
    // skin.
    frames(3);
    EXPECT_EQ(bar->skinSpinner->value, 0);  // the first skin stays, and is loaded again
    EXPECT_EQ(car->skinManager->skinPath, L"content/cars/vantor_gt/skins/01_ember_red");
    releaseKeys();
    os::injectKeyState(kVkPageDown, true);
    // Holding Page Down for 5 frames steps only once, on the press.
    frames(5);
    EXPECT_EQ(bar->skinSpinner->value, 1);
    releaseKeys();
    // One frame with the key up lets the bar see it released, so the next press counts as a new
    // edge and steps to 2.
    frames(1);
    os::injectKeyState(kVkPageDown, true);
    frames(1);
    EXPECT_EQ(bar->skinSpinner->value, 2);
}

TEST_F(ControlBarHandlersTest, RollAndExposureKeysActEveryFrame) {
    build();
    frames(1);
    manager->roll = 0;
    exposure() = 1;
    os::injectKeyState('F', true);
    os::injectKeyState(kVkAdd, true);
    // F raises roll by 0.001 and keypad plus raises exposure by 0.005 on each of the 10 held
    // frames: 0.01 and 1.05.
    frames(10);
    EXPECT_NEAR(manager->roll, 0.01f, 1e-6f);
    EXPECT_NEAR(exposure(), 1.05f, 1e-4f);
    releaseKeys();
    os::injectKeyState('G', true);
    os::injectKeyState(kVkSubtract, true);
    // Four frames of G and keypad minus step both back down: 0.01 − 0.004 = 0.006 and 1.05 − 0.02
    // = 1.03.
    frames(4);
    EXPECT_NEAR(manager->roll, 0.006f, 1e-6f);
    EXPECT_NEAR(exposure(), 1.03f, 1e-4f);
}

TEST_F(ControlBarHandlersTest, CtrlLeavesTheExposureToTheFieldOfView) {
    build();
    frames(1);
    exposure() = 1;
    // With Ctrl held, keypad plus no longer changes exposure, even over five frames.
    os::injectKeyState(kVkControl, true);
    os::injectKeyState(kVkAdd, true);
    frames(5);
    EXPECT_FLOAT_EQ(exposure(), 1);
}

TEST_F(ControlBarHandlersTest, EnterKeyTogglesTheCockpitUnlessBlocked) {
    build();
    // Entering needs a cockpit, which the sample car has.
    ASSERT_TRUE(car->hasCockpit);
    frames(1);
    os::injectKeyState(kVkReturn, true);
    frames(1);
    EXPECT_EQ(manager->mode, ShowRoomCameraManager::kEnteringCar);
}

TEST_F(ControlBarHandlersTest, BlockedEnterKeyDoesNothingButTheButtonStillWorks) {
    build("BLOCK_ENTER_KEY=1\n");
    ASSERT_TRUE(bar->blockEnterKey);
    frames(1);
    os::injectKeyState(kVkReturn, true);
    // With the Enter key blocked, three held frames leave the camera in orbit.
    frames(3);
    EXPECT_EQ(manager->mode, ShowRoomCameraManager::kOrbit);
    releaseKeys();
    // The timer is set to −1 beforehand, so the 5 after the click proves the button started the
    // exit hint.
    bar->exitHintTimer = -1;
    click(bar->enterCarButton);
    EXPECT_EQ(manager->mode, ShowRoomCameraManager::kEnteringCar);
    EXPECT_FLOAT_EQ(bar->exitHintTimer, 5);
}

TEST_F(ControlBarHandlersTest, EnterCarButtonActsOnlyInOrbitAndInside) {
    build();
    frames(1);
    // In free camera the button neither changes mode nor starts the hint.
    manager->mode = ShowRoomCameraManager::kFreeCamera;
    bar->exitHintTimer = -1;
    click(bar->enterCarButton);
    EXPECT_EQ(manager->mode, ShowRoomCameraManager::kFreeCamera);
    EXPECT_FLOAT_EQ(bar->exitHintTimer, -1);
    manager->mode = ShowRoomCameraManager::kInsideCar;
    // The handler is called directly with an empty event, and from inside the car it starts
    // leaving.
    bar->onEnterCarClicked({});
    EXPECT_EQ(manager->mode, ShowRoomCameraManager::kLeavingCar);
}

TEST_F(ControlBarHandlersTest, FilterListLoadsTheSetOnThePostProcessingCamera) {
    // Post-processing is enabled both in video.ini and in the settings, so the main camera is the
    // post-processing kind.
    write("cfg/video.ini", "[POST_PROCESS]\nENABLED=1\n");
    settings.postProcessEnabled = true;
    build();
    auto* camera = dynamic_cast<CameraForwardYebis*>(manager->mainCamera);
    ASSERT_NE(camera, nullptr);
    ASSERT_GT(bar->filterSpinner->items.size(), 1u);
    bar->filterSpinner->setValue(1);
    // Choosing a list entry loads the set of that name on the camera. Entry 0 is the set named
    // "default".
    EXPECT_EQ(camera->setName, bar->filterSpinner->items[1]);
    bar->filterSpinner->setValue(0);
    EXPECT_EQ(camera->setName, L"default");
}

TEST_F(ControlBarHandlersTest, FilterListWithoutPostProcessingOnlyMoves) {
    build();
    ASSERT_EQ(dynamic_cast<CameraForwardYebis*>(manager->mainCamera), nullptr);
    // Without a post-processing camera the list still moves, and no set is loaded.
    bar->filterSpinner->setValue(1);
    EXPECT_EQ(bar->filterSpinner->value, 1);
}

TEST_F(ControlBarHandlersTest, ExitWritesFilterAndRememberedSkinKeepingOtherLines) {
    build("SKIN=03_midnight_blue\n");
    std::filesystem::create_directories(folder.path() / "Documents/Velquor/cfg");
    // The user's files already hold other sections and keys, and each must survive the exit write.
    folder.write("Documents/Velquor/cfg/video.ini", "[VIDEO]\nWIDTH=800\n[POST_PROCESS]\nENABLED=0\nFILTER=old\n");
    folder.write("Documents/Velquor/cfg/race.ini", "; mine\n[CAR_0]\nMODEL=x\n");
    destroyBar();
    // The existing FILTER value is replaced in place with the selected filter, "default" at index
    // 0. The remembered skin is appended as the last key of [CAR_0].
    EXPECT_EQ(readUserFile("video.ini"), "[VIDEO]\nWIDTH=800\n[POST_PROCESS]\nENABLED=0\nFILTER=default\n");
    EXPECT_EQ(readUserFile("race.ini"), "; mine\n[CAR_0]\nMODEL=x\nSKIN=03_midnight_blue\n");
}

TEST_F(ControlBarHandlersTest, ExitWritesTheSetSkinIntoNewFiles) {
    build("ALLOW_SELECT_SKIN=1\n");
    std::filesystem::create_directories(folder.path() / "Documents/Velquor/cfg");
    frames(1);
    bar->skinSpinner->setValue(1);
    click(bar->setSkinButton);
    destroyBar();
    // With no earlier files, each one is created holding only its section and the key written.
    EXPECT_EQ(readUserFile("video.ini"), "[POST_PROCESS]\nFILTER=default\n");
    EXPECT_EQ(readUserFile("race.ini"), "[CAR_0]\nSKIN=02_glacier_white\n");
}

TEST_F(ControlBarHandlersTest, ExitWithoutARememberedSkinWritesNothing) {
    build();
    std::filesystem::create_directories(folder.path() / "Documents/Velquor/cfg");
    destroyBar();
    // Without a remembered skin, neither file is written, not even the filter.
    EXPECT_FALSE(std::filesystem::exists(userFile("video.ini")));
    EXPECT_FALSE(std::filesystem::exists(userFile("race.ini")));
}

// The car ignores a skin name that would reach outside its skins folder; the exit keeps the
// user's own choice in race.ini rather than storing that name.
TEST_F(ControlBarHandlersTest, ExitDoesNotStoreARefusedSkinName) {
    build("SKIN=../../../cfg\n");
    std::filesystem::create_directories(folder.path() / "Documents/Velquor/cfg");
    folder.write("Documents/Velquor/cfg/race.ini", "[CAR_0]\nSKIN=01_ember_red\n");
    destroyBar();
    // race.ini still holds the user's own skin, not the refused name.
    EXPECT_EQ(readUserFile("race.ini"), "[CAR_0]\nSKIN=01_ember_red\n");
}

// A refused skin name still leaves the filter the user chose stored, as a remembered skin would.
TEST_F(ControlBarHandlersTest, ExitStoresTheFilterBesideARefusedSkinName) {
    build("SKIN=../../../cfg\n");
    std::filesystem::create_directories(folder.path() / "Documents/Velquor/cfg");
    folder.write("Documents/Velquor/cfg/video.ini", "[POST_PROCESS]\nFILTER=old\n");
    folder.write("Documents/Velquor/cfg/race.ini", "[CAR_0]\nSKIN=01_ember_red\n");
    ASSERT_GT(bar->filterSpinner->items.size(), 1u);
    bar->filterSpinner->setValue(1);
    // The chosen filter's name is read back from the list so that the expected file text can be
    // built from it.
    const std::string chosen = toString(bar->filterSpinner->getSelectedItem());
    const std::string out = gametest::captured([&] { destroyBar(); });
    EXPECT_EQ(readUserFile("video.ini"), "[POST_PROCESS]\nFILTER=" + chosen + "\n");
    EXPECT_EQ(readUserFile("race.ini"), "[CAR_0]\nSKIN=01_ember_red\n");
    // Storing the filter beside a refused skin name prints no warning.
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
}

TEST_F(ControlBarHandlersTest, ExitLeavesReadOnlySettingsAsTheyAre) {
    build("SKIN=03_midnight_blue\n");
    std::filesystem::create_directories(folder.path() / "Documents/Velquor/cfg");
    const std::string video = "[POST_PROCESS]\nFILTER=old\n";
    folder.write("Documents/Velquor/cfg/video.ini", video);
    folder.write("Documents/Velquor/cfg/race.ini", "[CAR_0]\nMODEL=x\n");
    ::chmod(userFile("video.ini").c_str(), 0444);
    const std::string out = gametest::captured([&] { destroyBar(); });
    EXPECT_EQ(readUserFile("video.ini"), video);
    // A read-only video.ini does not stop the writable race.ini from being updated.
    EXPECT_EQ(readUserFile("race.ini"), "[CAR_0]\nMODEL=x\nSKIN=03_midnight_blue\n");  // the writable one
    EXPECT_NE(out.find("WARNING: cannot save [POST_PROCESS] FILTER in " + userFile("video.ini")), std::string::npos)
        << out;
    // The warning names only video.ini. Nothing is printed about race.ini.
    EXPECT_EQ(out.find("race.ini"), std::string::npos) << out;
}

TEST_F(ControlBarHandlersTest, ExitWithoutTheSettingsFolderSaysWhatIsNotStored) {
    // The user settings folder is never made here, so neither file can be written.
    build("SKIN=01_ember_red\n");
    const std::string out = gametest::captured([&] { destroyBar(); });
    // The exit does not create the missing folder or its files.
    EXPECT_FALSE(std::filesystem::exists(userFile("video.ini")));
    EXPECT_NE(out.find("WARNING: cannot save [POST_PROCESS] FILTER in " + userFile("video.ini")), std::string::npos)
        << out;
    EXPECT_NE(out.find("WARNING: cannot save [CAR_0] SKIN in " + userFile("race.ini")), std::string::npos) << out;
}

}  // namespace
}  // namespace bartest

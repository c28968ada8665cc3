// The showroom camera manager's update: settings, the camera modes, the orbit by keys, drag and
// wheel, the turntable, the cockpit flights and the custom-pose key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/ini_reader.h"
#include "core/mat44f.h"
#include "platform/gpu/gpu_test.h"
#include "platform/os/cursor.h"
#include "platform/os/key_state.h"
#include "platform/window/messages.h"
#include "render/camera/camera_forward.h"
#include "render/camera/camera_forward_yebis.h"
#include "render/cube_map.h"
#include "render/device/vrx_records.h"
#include "render/graphics_manager.h"
#include "showroom/app/game.h"
#include "showroom/camera/camera_mouse_control.h"
#include "showroom/camera/camera_track_sr.h"
#include "tests/showroom/camera_manager_fixture.h"
#include "tools/make-sample/sample/settings_files.h"

namespace {

namespace fs = std::filesystem;
using cammgrtest::CameraManagerTest;
using cammgrtest::startSections;

constexpr int kF7 = wnd::kVkF1 + 6;
constexpr int kF9 = wnd::kVkF1 + 8;
constexpr float kEps = 1e-4f;

void expectNear(const vec3f& a, const vec3f& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

vec3f forwardOf(const mat44f& m) { return {-m(2, 0), -m(2, 1), -m(2, 2)}; }

class ShowRoomCameraManagerTest : public CameraManagerTest {
protected:
    vec3f position() const { return manager->mainCamera->matrix.getTranslation(); }
    // Updates until a flight into or out of the car has ended.
    void flyToTheEnd() {
        for (int frame = 0; frame < 1000 && (manager->mode == 2 || manager->mode == 3); ++frame) manager->update(0.1f);
    }
};

TEST_F(ShowRoomCameraManagerTest, ConstructionReadsTheStartSettings) {
    writeCockpitCar(startSections());
    makeManager();
    GraphicsManager* graphics = game->graphics;

    EXPECT_EQ(manager->name, L"SHOWROOM_CAMERA_MANAGER");
    EXPECT_EQ(manager->mainCamera->name, L"MAIN_CAMERA");
    EXPECT_EQ(manager->mainCamera->skyBox, manager->skyBox.get());
    ASSERT_EQ(manager->children.size(), 3u);
    EXPECT_EQ(manager->children[0], manager->mouseControl);
    EXPECT_EQ(manager->children[1], manager->trackCamera);
    EXPECT_FALSE(manager->mouseControl->active);
    EXPECT_FALSE(manager->trackCamera->active);

    EXPECT_EQ(manager->screenshotFormat, 1);
    EXPECT_FLOAT_EQ(manager->fadeLength, 1.5f);
    EXPECT_FLOAT_EQ(manager->fadeTimer, 1.5f);
    EXPECT_FLOAT_EQ(manager->cameraFov, 30);
    EXPECT_FLOAT_EQ(manager->nearPlane, 0.1f);
    EXPECT_FLOAT_EQ(manager->farPlane, 500);
    expectNear(manager->shadowSplits, {5, 15, 50});
    EXPECT_FLOAT_EQ(graphics->lighting.sunAngle, 40);
    EXPECT_FLOAT_EQ(graphics->exposure, 1);
    expectNear(manager->trackCamera->target, {0, 0.6f, 0});
    EXPECT_FLOAT_EQ(manager->mouseControl->control.moveSpeed, 2);
    EXPECT_FLOAT_EQ(manager->mouseControl->control.mouseSensitivity, 0.006f);
    EXPECT_EQ(manager->mainCamera->cubeMapRenderer.facesPerFrame, 1);
    EXPECT_FLOAT_EQ(manager->mainCamera->cubeMapRenderer.camera.farPlane, 300);

    expectNear(manager->startPosition, {0, 1.3f, 6});
    expectNear(position(), {0, 1.3f, 6});
    EXPECT_FLOAT_EQ(manager->orbitDistance, std::sqrt(1.3f * 1.3f + 36));
    expectNear(manager->cockpitFov, {30, 30, 60});
    expectNear(manager->lookTarget, {0.4f, 1.0f, 0.2f});  // the steering wheel, taken once
    // The first placement comes before the wheel is known: it looks at the default target.
    const vec3f toTarget = vec3f(0, 0.5f, 0) - position();
    expectNear(forwardOf(manager->mainCamera->matrix), toTarget * (1 / toTarget.length()));
}

TEST_F(ShowRoomCameraManagerTest, MissingFilesKeepTheDefaults) {
    // No start settings for the manager and no video file: a car still loads through a start
    // file of its own section only.
    writeCockpitCar("");
    fs::remove(folder.path() / "cfg/video.ini");
    const std::string out = gametest::captured([&] { makeManager(); });

    EXPECT_NE(out.find("ERROR: VIDEO INI NOT FOUND\n"), std::string::npos);
    EXPECT_EQ(manager->mainCamera->name, L"MAIN_CAMERA");
    EXPECT_EQ(manager->mainCamera->cubeMapRenderer.facesPerFrame, 6);
    EXPECT_FLOAT_EQ(manager->blurQuality, 0);
    // A readable start file without the keys takes the defaults, each with a warning.
    EXPECT_FLOAT_EQ(manager->fadeLength, 1.5f);
    EXPECT_FLOAT_EQ(manager->cameraFov, 30);
    EXPECT_FLOAT_EQ(game->graphics->lighting.sunAngle, 40);
    EXPECT_NE(out.find("[FADES] ENTER_EXIT_MS is missing, using 1500\n"), std::string::npos) << out;
}

// A video file that is there but holds no text is named as such, not as missing.
TEST_F(ShowRoomCameraManagerTest, AVideoFileThatIsNoTextIsNamed) {
    writeCockpitCar("");
    write("cfg/video.ini", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\x03\0\x3E", 13));
    const std::string out = gametest::captured([&] { makeManager(); });

    EXPECT_NE(out.find("ERROR: VIDEO INI cfg/video.ini is no text (binary data, or damaged UTF-16)\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("VIDEO INI NOT FOUND"), std::string::npos) << out;
    EXPECT_EQ(manager->mainCamera->cubeMapRenderer.facesPerFrame, 6);
}

TEST_F(ShowRoomCameraManagerTest, ALensThatCannotMakeAPictureTakesTheDefaults) {
    struct Case {
        const char* keys;  // of [SETTINGS]
        float fov, nearPlane, farPlane;
        std::vector<std::string> warnings;
    };
    const std::string missing = " is missing, using ";
    const Case cases[] = {
        {"SUN_ANGLE=40\nROTATION_SPEED=1\n",  // a file cut in half
         30, 0.1f, 500, {"CAMERA_FOV" + missing + "30", "NEAR_PLANE" + missing + "0.1", "FAR_PLANE" + missing + "500"}},
        {"CAMERA_FOV=0\nNEAR_PLANE=0\nFAR_PLANE=0\n", 30, 0.1f, 500,
         {"CAMERA_FOV=0 cannot make a picture, using 30", "NEAR_PLANE=0 cannot make a picture, using 0.1",
          "FAR_PLANE=0 cannot make a picture, using 500"}},
        {"CAMERA_FOV=180\nNEAR_PLANE=-1\nFAR_PLANE=0.05\n", 30, 0.1f, 500,
         {"CAMERA_FOV=180 ", "NEAR_PLANE=-1 ", "FAR_PLANE=0.05 "}},
        {"CAMERA_FOV=45\nNEAR_PLANE=2\nFAR_PLANE=2\n", 45, 2, 500, {"FAR_PLANE=2 "}},
        // A near plane beyond the default far one gives way too; an overflow is no far plane.
        {"CAMERA_FOV=nan\nNEAR_PLANE=1000\nFAR_PLANE=1e40\n", 30, 0.1f, 500,
         {"CAMERA_FOV=nan ", "FAR_PLANE=1e40 ", "NEAR_PLANE=1000 cannot make a picture, using 0.1"}},
        // The narrowest lens is kept for a camera inside it; the default place is far beyond it.
        {"CAMERA_FOV=179.5\nNEAR_PLANE=0.001\nFAR_PLANE=0.002\nCAMERA_DISTANCE=0.0015\nCAMERA_HEIGHT=0\n", 179.5f,
         0.001f, 0.002f, {}},
        {"CAMERA_FOV=179.5\nNEAR_PLANE=0.001\nFAR_PLANE=0.002\n", 179.5f, 0.001f, 500,
         {"FAR_PLANE=0.002 cannot make a picture, using 500"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        writeCockpitCar(std::string("[SETTINGS]\n") + c.keys);
        const std::string out = gametest::captured([&] { makeManager(); });
        EXPECT_FLOAT_EQ(manager->cameraFov, c.fov);
        EXPECT_FLOAT_EQ(manager->nearPlane, c.nearPlane);
        EXPECT_FLOAT_EQ(manager->farPlane, c.farPlane);
        std::size_t warnings = 0;
        for (std::size_t at = out.find("WARNING:"); at != std::string::npos; at = out.find("WARNING:", at + 1)) {
            const std::string line = out.substr(at, out.find('\n', at) - at);
            if (line.find("[SETTINGS] CAMERA_FOV") == std::string::npos &&
                line.find("[SETTINGS] NEAR_PLANE") == std::string::npos &&
                line.find("[SETTINGS] FAR_PLANE") == std::string::npos)
                continue;  // the other values of the cut file have their own test
            EXPECT_NE(line.find("showroom_start.ini [SETTINGS] "), std::string::npos) << line;
            ASSERT_LT(warnings, c.warnings.size()) << line;
            EXPECT_NE(line.find(c.warnings[warnings]), std::string::npos) << line;
            ++warnings;
        }
        EXPECT_EQ(warnings, c.warnings.size()) << out;
        manager->update(0.016f);  // the lens reaches the camera every frame
        EXPECT_FLOAT_EQ(manager->mainCamera->fov, c.fov);
        EXPECT_FLOAT_EQ(manager->mainCamera->nearPlane, c.nearPlane);
        EXPECT_FLOAT_EQ(manager->mainCamera->farPlane, c.farPlane);
        manager.reset();
    }
}

// Half the sample's start file: what is lost still lights, frames and fades the picture.
TEST_F(ShowRoomCameraManagerTest, AStartFileCutInHalfKeepsThePictureLit) {
    std::string full;
    for (const sample::TextFile& file : sample::userSettingsFiles())
        if (file.name == "showroom_start.ini") full = file.text;
    const std::string half = full.substr(0, full.size() / 2);
    ASSERT_EQ(half.find("CAMERA_EXPOSURE="), std::string::npos);
    writeCockpitCar(half.substr(half.find("[SETTINGS]")));
    const std::string out = gametest::captured([&] { makeManager(); });
    EXPECT_NE(out.find("showroom_start.ini [SETTINGS] CAMERA_EXPOSURE is missing, using 30\n"), std::string::npos)
        << out;
    EXPECT_FLOAT_EQ(game->graphics->exposure, 1);
    EXPECT_FLOAT_EQ(manager->fadeLength, 1.5f);
    EXPECT_FLOAT_EQ(manager->mouseControl->control.moveSpeed, 2);
    expectNear(manager->trackCamera->target, {0, 0.6f, 0});
    manager->update(0.016f);
    EXPECT_FLOAT_EQ(manager->mainCamera->farPlane, 500);
}

TEST_F(ShowRoomCameraManagerTest, PostProcessingChoosesThePostProcessingCamera) {
    write("cfg/video.ini", "[POST_PROCESS]\nENABLED=1\n[EFFECTS]\nMOTION_BLUR=1.5\n[CUBEMAP]\nSIZE=16\nFACES_PER_FRAME=2\n");
    makeManager(false);
    EXPECT_EQ(manager->mainCamera->name, L"MAIN_CAMERA_YEBIS");
    EXPECT_TRUE(dynamic_cast<CameraForwardYebis*>(manager->mainCamera));
    EXPECT_FLOAT_EQ(manager->blurQuality, 3);
    EXPECT_EQ(manager->mainCamera->cubeMapRenderer.facesPerFrame, 2);
    // A [CUBEMAP] section without FARPLANE keeps the cube camera's own far plane.
    EXPECT_FLOAT_EQ(manager->mainCamera->cubeMapRenderer.camera.farPlane, 350);
    EXPECT_FLOAT_EQ(manager->mainCamera->cubeMapRenderer.camera.nearPlane, 0.01f);
}

// A cube side larger than the window's larger side (it shows no more detail) or than the device
// makes comes down to the largest the picture can use and the device makes, a far plane the cube
// camera cannot draw with into what it can, and a face count past the six faces to six: each
// with one warning naming the per-user file and the key, and no failed cube map.
TEST_F(ShowRoomCameraManagerTest, ReflectionSettingsStayWithinWhatTheCubeCameraCanUse) {
    struct Case {
        const char* cube;   // [CUBEMAP] keys
        uint32_t widestTexture;
        int32_t side;
        float farPlane;
        int32_t faces;
        const char* warning;   // after "video.ini [CUBEMAP] "; null: none
    };
    const float deepest = 0.01f / std::numeric_limits<float>::epsilon();
    const Case cases[] = {
        {"SIZE=20000\nFARPLANE=300\n", 1024, 300, 300, 1, "SIZE=20000 is out of range, using 300\n"},
        {"SIZE=301\nFARPLANE=300\n", 1024, 300, 300, 1, "SIZE=301 is out of range, using 300\n"},
        {"SIZE=300\nFARPLANE=300\n", 1024, 300, 300, 1, nullptr},
        {"SIZE=64\nFARPLANE=0\n", 1024, 64, 1, 1, "FARPLANE=0 is out of range, using 1\n"},
        {"SIZE=64\nFARPLANE=-0.005\n", 1024, 64, 1, 1, "FARPLANE=-0.005 is out of range, using 1\n"},
        {"SIZE=64\nFARPLANE=1e39\n", 1024, 64, deepest, 1, "FARPLANE=inf is out of range, using 83886.1\n"},
        {"SIZE=64\nFARPLANE=350\nFACES_PER_FRAME=10\n", 1024, 64, 350, 6,
         "FACES_PER_FRAME=10 is out of range, using 6\n"},
        {"SIZE=64\nFARPLANE=350\n", 1024, 64, 350, 1, nullptr},
    };
    // A small window and device, so that the largest cube costs little.
    settings.width = 300;
    settings.height = 200;
    gpu::test::limitTextureSize(1024);
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cube);
        gpu::test::limitTextureSize(c.widestTexture);
        // The first of two keys counts: the case's face count wins over the default one.
        write("cfg/video.ini", std::string("[POST_PROCESS]\nENABLED=0\n[CUBEMAP]\n") + c.cube + "FACES_PER_FRAME=1\n");
        const std::string out = gametest::captured([&] { makeManager(false); });
        CubeMap* cube = manager->mainCamera->cubeMap.get();
        ASSERT_TRUE(cube && cube->target);
        EXPECT_TRUE(cube->target->cubeTexture && cube->target->depthView && cube->target->shaderView);
        const int32_t side = cube->target->size;
        EXPECT_EQ(side, c.side);
        EXPECT_FLOAT_EQ(manager->mainCamera->cubeMapRenderer.camera.farPlane, c.farPlane);
        EXPECT_EQ(manager->mainCamera->cubeMapRenderer.facesPerFrame, c.faces);
        EXPECT_EQ(out.find("ERROR: FAILED TO CREATE CUBE"), std::string::npos) << out;
        const size_t at = out.find("[CUBEMAP]");
        if (c.warning) {
            ASSERT_NE(at, std::string::npos) << out;
            const size_t start = out.rfind('\n', at) + 1;
            const std::string line = out.substr(start, out.find('\n', at) + 1 - start);
            EXPECT_EQ(line.rfind("WARNING: ", 0), 0u) << line;
            EXPECT_NE(line.find(std::string("cfg/video.ini [CUBEMAP] ") + c.warning), std::string::npos) << line;
            EXPECT_EQ(out.find("[CUBEMAP]", at + 1), std::string::npos) << "one warning\n" << out;
        } else {
            EXPECT_EQ(at, std::string::npos) << out;
        }
        manager.reset();
    }
}

// The program-wide settings are cached for the process, so each format runs in a test of its own.
class ScreenshotFormatTest : public CameraManagerTest,
                             public ::testing::WithParamInterface<std::pair<std::string, int>> {};

TEST_P(ScreenshotFormatTest, IsAnExactMatch) {
    const auto& [text, format] = GetParam();
    write("system/cfg/velquor.ini", "[SCREENSHOT]\nFORMAT=" + text + "\n");
    makeManager(false);
    EXPECT_EQ(manager->screenshotFormat, format) << text;
}

INSTANTIATE_TEST_SUITE_P(Formats, ScreenshotFormatTest,
                         ::testing::Values(std::pair{std::string("JPG"), 0}, std::pair{std::string("PNG"), 1},
                                           std::pair{std::string("BMP"), 2}, std::pair{std::string("bmp"), 1},
                                           std::pair{std::string("TGA"), 1}));

TEST_F(ShowRoomCameraManagerTest, UnreadableProgramSettingsLeavePng) {
    fs::remove(folder.path() / "system/cfg/velquor.ini");
    makeManager(false);
    EXPECT_EQ(manager->screenshotFormat, 1);
}

TEST_F(ShowRoomCameraManagerTest, ArrowKeysOrbitAndPitchStopsAtItsLimit) {
    writeCockpitCar(startSections());
    makeManager();
    manager->rotationSpeed = 0;
    for (int i = 0; i < 60; ++i) updateHolding({wnd::kVkLeft}, 1.0f / 60);
    EXPECT_NEAR(manager->yaw, -110, 1e-3);
    expectNear(position(), manager->orbitPosition());

    manager->pitch = 12;
    updateHolding({wnd::kVkUp}, 0.5f);
    EXPECT_FLOAT_EQ(manager->pitch, 10);
    updateHolding({wnd::kVkDown}, 0.5f);
    EXPECT_FLOAT_EQ(manager->pitch, 20);

    // The orbit position: yaw -90 at pitch 90 is straight out on +Z.
    manager->yaw = -90;
    manager->pitch = 90;
    manager->orbitDistance = 5;
    expectNear(manager->orbitPosition(), {0, 0, 5});
}

TEST_F(ShowRoomCameraManagerTest, RightDragTurnsFromTheSecondFrame) {
    writeCockpitCar(startSections());
    makeManager();
    manager->rotationSpeed = 0;
    os::setCursorPos(100, 100);
    updateHolding({wnd::kVkRButton}, 0.02f);
    EXPECT_FLOAT_EQ(manager->yaw, -90);  // the first frame of the drag only records
    EXPECT_TRUE(manager->rightButtonWasDown);

    os::setCursorPos(110, 95);
    updateHolding({wnd::kVkRButton}, 0.02f);
    EXPECT_NEAR(manager->yaw, -90 - 1.2f, 1e-4);
    EXPECT_NEAR(manager->pitch, 75 + 0.6f, 1e-4);

    // Moving without the button moves nothing.
    os::setCursorPos(200, 200);
    manager->update(0.02f);
    EXPECT_NEAR(manager->yaw, -91.2f, 1e-4);
    EXPECT_FALSE(manager->rightButtonWasDown);
}

TEST_F(ShowRoomCameraManagerTest, WheelZoomsOnlyOutsideTheCockpit) {
    writeCockpitCar(startSections());
    makeManager();
    const OnMouseWheelMovedEvent notch{0, 0, -1, 120};
    manager->orbitDistance = 5;
    game->window.mouseWheelEvent.trigger(notch);
    EXPECT_FLOAT_EQ(manager->orbitDistance, 4.76f);

    for (int mode : {2, 3, 4}) {
        manager->mode = mode;
        game->window.mouseWheelEvent.trigger(notch);
        EXPECT_FLOAT_EQ(manager->orbitDistance, 4.76f) << mode;
    }
    manager->mode = 1;
    manager->orbitDistance = 12;  // a start distance beyond the limit
    game->window.mouseWheelEvent.trigger(notch);
    EXPECT_FLOAT_EQ(manager->orbitDistance, 10);
    game->window.mouseWheelEvent.trigger({0, 0, -1, 120 * 40});
    EXPECT_FLOAT_EQ(manager->orbitDistance, 3);
}

TEST_F(ShowRoomCameraManagerTest, TurntableSpeedWithShiftAndTab) {
    writeCockpitCar(startSections());
    makeManager();
    manager->rotationSpeed = 3;
    struct Case {
        std::initializer_list<int> keys;
        float turn;
    };
    const Case cases[] = {{{}, 0.3f}, {{wnd::kVkShift}, 0.15f}, {{wnd::kVkTab}, 0.6f}, {{wnd::kVkShift, wnd::kVkTab}, 0.3f}};
    for (const Case& c : cases) {
        const float before = manager->yaw;
        updateHolding(c.keys, 0.1f);
        EXPECT_NEAR(manager->yaw - before, c.turn, 1e-4);
        expectNear(position(), manager->orbitPosition());
    }
}

TEST_F(ShowRoomCameraManagerTest, RollTurnsAboutTheViewAxis) {
    writeCockpitCar(startSections());
    makeManager();
    manager->rotationSpeed = 0;
    manager->roll = 0.5f;
    manager->update(0.016f);
    const mat44f& m = manager->mainCamera->matrix;
    const vec3f toTarget = manager->lookTarget - position();
    expectNear(forwardOf(m), toTarget * (1 / toTarget.length()));
    // The right axis turns by the roll away from the unrolled one.
    const mat44f unrolled = createLookAt(position(), manager->lookTarget);
    EXPECT_NEAR(m(0, 0) * unrolled(0, 0) + m(0, 1) * unrolled(0, 1) + m(0, 2) * unrolled(0, 2), std::cos(0.5f), 1e-4);
}

TEST_F(ShowRoomCameraManagerTest, F7SwitchesTheFreeCameraOnEdges) {
    writeCockpitCar(startSections());
    makeManager();
    updateHolding({kF7}, 0.016f);
    EXPECT_EQ(manager->mode, 5);
    EXPECT_TRUE(manager->mouseControl->active);
    os::injectKeyState(kF7, true);
    manager->update(0.016f);  // still held: no second switch
    EXPECT_EQ(manager->mode, 5);
    os::injectKeyState(kF7, false);
    manager->update(0.016f);
    updateHolding({kF7}, 0.016f);
    EXPECT_EQ(manager->mode, 1);
    EXPECT_FALSE(manager->mouseControl->active);
}

TEST_F(ShowRoomCameraManagerTest, FlightIntoAndOutOfTheCockpit) {
    writeCockpitCar(startSections());
    makeManager();
    manager->rotationSpeed = 0;
    const vec3f start = position();
    manager->toggleCockpit();
    EXPECT_EQ(manager->mode, 2);
    bool showing = true;
    ASSERT_TRUE(os::getCursorInfo(showing));
    EXPECT_FALSE(showing);

    manager->update(0.1f);
    EXPECT_TRUE(car->doorsOpen);
    expectNear(manager->returnPosition, start);
    // Both starts are equally far from a camera on the +Z axis: the right path.
    ASSERT_EQ(manager->cameraPath.getPointCount(), 4);
    expectNear(manager->cameraPath.points[1].pos, car->cockpitPathRight.front());
    EXPECT_GT(manager->cockpitFov.x, 30);
    manager->toggleCockpit();  // a flight cannot be interrupted
    EXPECT_EQ(manager->mode, 2);

    for (int i = 0; i < 1000 && manager->mode == 2; ++i) manager->update(0.1f);
    EXPECT_EQ(manager->mode, 4);
    EXPECT_EQ(manager->cameraPath.getPointCount(), 0);
    expectNear(position(), car->cockpitPathRight.back());
    EXPECT_FLOAT_EQ(manager->mainCamera->fov, 60);

    manager->toggleCockpit();
    EXPECT_EQ(manager->mode, 3);
    ASSERT_TRUE(os::getCursorInfo(showing));
    EXPECT_TRUE(showing);
    manager->update(0.1f);
    // Out again: the current place, the nearer car path reversed, then where the user entered.
    ASSERT_EQ(manager->cameraPath.getPointCount(), 5);
    expectNear(manager->cameraPath.points[1].pos, car->cockpitPathRight.back());
    expectNear(manager->cameraPath.points[3].pos, car->cockpitPathRight.front());
    expectNear(manager->cameraPath.points[4].pos, start);
    for (int i = 0; i < 1000 && manager->mode == 3; ++i) manager->update(0.1f);
    EXPECT_EQ(manager->mode, 1);
    expectNear(position(), start, 1e-3f);
}

TEST_F(ShowRoomCameraManagerTest, EntryTakesTheNearerPath) {
    writeCockpitCar(startSections());
    makeManager();
    manager->mainCamera->matrix.setTranslation({3, 1, 3});  // on the left path's side
    manager->mode = 2;
    manager->update(0.01f);
    ASSERT_GE(manager->cameraPath.getPointCount(), 2);
    expectNear(manager->cameraPath.points[1].pos, car->cockpitPathLeft.front());
}

TEST_F(ShowRoomCameraManagerTest, F7DuringAFlightStopsItAndKeepsThePath) {
    writeCockpitCar(startSections());
    makeManager();
    manager->toggleCockpit();
    manager->update(0.1f);
    const float progress = manager->pathProgress;
    updateHolding({kF7}, 0.1f);
    EXPECT_EQ(manager->mode, 5);
    EXPECT_EQ(manager->cameraPath.getPointCount(), 4);
    EXPECT_FLOAT_EQ(manager->pathProgress, progress);
}

// The system cursor's show count, left as it was.
int cursorCount() {
    const int count = os::showCursor(true) - 1;
    os::showCursor(false);
    return count;
}

TEST_F(ShowRoomCameraManagerTest, CursorHidesOnlyOnTheWayInAndInsideWhateverTheOrder) {
    writeCockpitCar(startSections());
    makeManager();
    manager->rotationSpeed = 0;
    enum Action { kToggle, kPressF7, kFly };
    struct Step {
        Action action;
        int mode;
    };
    const std::vector<Step> steps = {
        {kToggle, 2}, {kFly, 4}, {kPressF7, 5}, {kPressF7, 1},  // free camera from the cockpit and back
        {kToggle, 2}, {kPressF7, 5}, {kToggle, 2}, {kFly, 4},   // free camera during the entry, then in
        {kToggle, 3}, {kPressF7, 5}, {kPressF7, 1},             // free camera during the exit
        {kToggle, 2}, {kFly, 4}, {kToggle, 3}, {kFly, 1},
    };
    EXPECT_EQ(cursorCount(), 0);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("step " + std::to_string(i));
        switch (steps[i].action) {
        case kToggle:
            manager->toggleCockpit();
            break;
        case kPressF7:
            updateHolding({kF7}, 0.01f);
            manager->update(0.01f);  // released, so the next press is an edge again
            break;
        case kFly:
            flyToTheEnd();
            break;
        }
        ASSERT_EQ(manager->mode, steps[i].mode);
        const bool inside = steps[i].mode == 2 || steps[i].mode == 4;
        EXPECT_EQ(cursorCount(), inside ? -1 : 0);
    }
    manager->toggleCockpit();
    manager.reset();  // a manager that goes while the cursor is hidden gives it back
    EXPECT_EQ(cursorCount(), 0);
}

TEST_F(ShowRoomCameraManagerTest, AFlightStartsWhereTheCameraIsAfterAnInterruptedOne) {
    writeCockpitCar(startSections());
    makeManager();
    manager->rotationSpeed = 0;
    const vec3f outside = position();
    manager->toggleCockpit();
    flyToTheEnd();
    ASSERT_EQ(manager->mode, 4);
    manager->toggleCockpit();
    manager->update(0.1f);
    manager->update(0.1f);
    updateHolding({kF7}, 0.01f);  // the exit flight stops halfway out
    ASSERT_EQ(manager->mode, 5);
    const vec3f halfway = position();

    manager->toggleCockpit();
    manager->update(0.01f);
    ASSERT_EQ(manager->cameraPath.getPointCount(), 4);  // here, then one of the car's paths
    expectNear(manager->cameraPath.points[0].pos, halfway);
    expectNear(manager->returnPosition, halfway);
    flyToTheEnd();
    EXPECT_EQ(manager->mode, 4);
    const float toCockpit = std::min(distance(position(), car->cockpitPathLeft.back()),
                                     distance(position(), car->cockpitPathRight.back()));
    EXPECT_LT(toCockpit, 1e-3f);
    EXPECT_GT(distance(position(), outside), 1);
}

TEST_F(ShowRoomCameraManagerTest, LightKeysTurnTheSunFromWhereItIs) {
    writeCockpitCar(startSections());
    makeManager();
    GraphicsManager* graphics = game->graphics;
    const vec3f sun = graphics->lighting.lightDirection;
    ASSERT_GT(sun.length(), 0.5f);
    // Seen from above, Q turns the sun counter-clockwise.
    const auto turnedByQ = [](const vec3f& d, float degrees) {
        const float c = std::cos(degrees * std::numbers::pi_v<float> / 180);
        const float s = std::sin(degrees * std::numbers::pi_v<float> / 180);
        return vec3f{d.x * c + d.z * s, d.y, -d.x * s + d.z * c};
    };

    updateHolding({'Q'}, 1.0f);  // 45 degrees a second
    expectNear(graphics->lighting.lightDirection, turnedByQ(sun, 45));
    updateHolding({'Q', 'E'}, 1.0f);  // both: no turn
    expectNear(graphics->lighting.lightDirection, turnedByQ(sun, 45));
    updateHolding({'E'}, 1.0f);
    expectNear(graphics->lighting.lightDirection, sun);

    // The bar's LIGHT control raises the sun's angle; after the keys it still moves the sun, which
    // keeps its turn.
    float& angle = graphics->lighting.sunAngle;
    angle += 10;
    graphics->updateLighting();
    const vec3f raised = graphics->lighting.lightDirection;
    angle -= 10;
    updateHolding({'Q'}, 2.0f);
    angle += 10;
    manager->update(0.016f);
    expectNear(graphics->lighting.lightDirection, turnedByQ(raised, 90));

    // A locked sun stays where the showroom puts it, also when its settings give no direction
    // and the angles light it.
    graphics->lightOverride = true;
    for (const vec3f& locked : {vec3f{0.6f, -0.8f, 0}, vec3f{0, 0, 0}}) {
        graphics->setLightDirectionOverride(locked);
        manager->update(0.016f);
        const vec3f before = graphics->lighting.lightDirection;
        updateHolding({'Q'}, 1.0f);
        updateHolding({'E'}, 0.5f);
        expectNear(graphics->lighting.lightDirection, before);
    }
}

TEST_F(ShowRoomCameraManagerTest, WithoutACockpitTheCarCannotBeEntered) {
    makeManager(false);
    manager->toggleCockpit();
    EXPECT_EQ(manager->mode, 1);
    expectNear(manager->lookTarget, {0, 0.5f, 0});
    manager->mode = 2;
    manager->update(0.1f);
    EXPECT_EQ(manager->mode, 1);
}

TEST_F(ShowRoomCameraManagerTest, MouseLookInsideTurnsAndRecentresTheCursor) {
    writeCockpitCar(startSections());
    makeManager();
    manager->mode = 4;
    manager->mainCamera->dofFactor = 3;
    os::setCursorPos(0, 0);
    manager->lastCursorX = 0;
    manager->lastCursorY = 0;
    const mat44f before = manager->mainCamera->matrix;
    manager->update(0.016f);  // the cursor did not move
    EXPECT_EQ(manager->mainCamera->matrix.m[0], before.m[0]);
    EXPECT_FLOAT_EQ(manager->mainCamera->dofFactor, 0);

    os::setCursorPos(500, 0);  // sideways only
    manager->update(0.016f);
    EXPECT_NE(manager->mainCamera->matrix.m[0], before.m[0]);
    int x = 0, y = 0;
    os::getCursorPos(x, y);
    EXPECT_EQ(x, manager->lastCursorX);
    EXPECT_EQ(y, manager->lastCursorY);
    EXPECT_NE(x, 500);
}

TEST_F(ShowRoomCameraManagerTest, F9WritesTheCustomPoseIntoTheDocumentsFolder) {
    writeCockpitCar(startSections());
    makeManager();
    const fs::path cfg = folder.path() / "Documents/Velquor/cfg";
    fs::create_directories(cfg);
    manager->rotationSpeed = 0;
    manager->roll = 0.25f;
    for (int i = 0; i < 3; ++i) updateHolding({kF9}, 0.016f);
    const vec3f p = position();

    INIReader written((cfg / "showroom_start.ini").wstring());
    ASSERT_TRUE(written.ready);
    expectNear(written.getVec3f(L"PREVIEW_MODE", L"CUSTOM_CAMERA_POSITION"), p, 1e-4f);
    EXPECT_FLOAT_EQ(written.getFloat(L"PREVIEW_MODE", L"CUSTOM_CAMERA_ROLL"), 0.25f);
    EXPECT_EQ(ShowRoomCameraManager::customPoseFile(),
              (folder.path() / "Documents").wstring() + L"/Velquor/cfg/showroom_start.ini");
}

// F9 held on a read-only start file: the file stays, and the log names it once, not every frame.
TEST_F(ShowRoomCameraManagerTest, F9OnAReadOnlyStartFileSaysSoOnce) {
    writeCockpitCar(startSections());
    makeManager();
    const std::string kept = "[PREVIEW_MODE]\nCUSTOM_CAMERA_ROLL=1\n";
    folder.write("Documents/Velquor/cfg/showroom_start.ini", kept);
    const fs::path file = folder.path() / "Documents/Velquor/cfg/showroom_start.ini";
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string out = gametest::captured([&] {
        for (int i = 0; i < 3; ++i) updateHolding({kF9}, 0.016f);
    });
    EXPECT_EQ(folder.read("Documents/Velquor/cfg/showroom_start.ini"), kept);
    const std::string warning = "WARNING: cannot save [PREVIEW_MODE] CUSTOM_CAMERA_POSITION in " + file.string();
    const std::size_t first = out.find(warning);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find("WARNING: cannot save", first + 1), std::string::npos) << out;
}

TEST_F(ShowRoomCameraManagerTest, CtrlWithKeypadChangesTheFieldOfView) {
    writeCockpitCar(startSections());
    makeManager();
    updateHolding({wnd::kVkControl, wnd::kVkAdd}, 0.016f);
    updateHolding({wnd::kVkControl, wnd::kVkAdd}, 0.016f);
    EXPECT_FLOAT_EQ(manager->cameraFov, 32);
    updateHolding({wnd::kVkAdd}, 0.016f);  // without Ctrl the bar's exposure key
    updateHolding({wnd::kVkControl, wnd::kVkSubtract}, 0.016f);
    EXPECT_FLOAT_EQ(manager->cameraFov, 31);
}

// Held, the keys stop at the last field of view the start settings accept, at either end.
TEST_F(ShowRoomCameraManagerTest, TheFieldOfViewKeysStopAtTheEnds) {
    writeCockpitCar(startSections());
    makeManager();
    for (int frame = 0; frame < 200; ++frame) updateHolding({wnd::kVkControl, wnd::kVkSubtract}, 0.016f);
    EXPECT_FLOAT_EQ(manager->cameraFov, 1);
    EXPECT_FLOAT_EQ(manager->mainCamera->fov, 1);
    for (int frame = 0; frame < 300; ++frame) updateHolding({wnd::kVkControl, wnd::kVkAdd}, 0.016f);
    EXPECT_FLOAT_EQ(manager->cameraFov, 179);
    updateHolding({wnd::kVkControl, wnd::kVkSubtract}, 0.016f);
    EXPECT_FLOAT_EQ(manager->cameraFov, 178);
}

TEST_F(ShowRoomCameraManagerTest, FixedHeightPictureModeAndTrackCamera) {
    writeCockpitCar(startSections());
    makeManager();
    manager->mode = 6;
    manager->mainCamera->matrix.setTranslation({2, 5, 3});
    manager->update(0.1f);
    expectNear(position(), {2, 1, 3});

    manager->mode = 7;
    manager->update(0.1f);  // picture mode: no orbit step
    expectNear(position(), {2, 1, 3});

    manager->trackCamera->active = true;
    manager->cameraFov = 45;
    manager->mode = 1;
    manager->update(0.1f);  // the track camera drives: no camera parameters
    EXPECT_NE(manager->mainCamera->fov, 45);
}

TEST_F(ShowRoomCameraManagerTest, CustomPoseKeepsTheOrbitFromInput) {
    writeCockpitCar(startSections());
    makeManager();
    manager->customPose = true;
    manager->rotationSpeed = 0;
    manager->mainCamera->matrix.setTranslation({1, 2, 3});
    updateHolding({wnd::kVkLeft}, 0.5f);
    EXPECT_FLOAT_EQ(manager->yaw, -90);
    expectNear(position(), {1, 2, 3});
}

}  // namespace

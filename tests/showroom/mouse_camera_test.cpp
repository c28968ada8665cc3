// The mouse camera object on a real headless game: keys injected into the asynchronous key
// state, the listener read back from the sound engine.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "audio/audio_engine.h"
#include "platform/os/key_state.h"
#include "platform/sound/hooks.h"
#include "render/camera/camera.h"
#include "showroom/camera/camera_mouse_control.h"
#include "tests/showroom/game_fixture.h"

namespace {

constexpr int kUpArrow = 0x26;
constexpr int kRightArrow = 0x27;
// The call count of this hook shows whether the control set the listener.
const char* const kSetListener = "Studio::System::setListenerAttributes";

class MouseCameraTest : public gametest::GameTest {
protected:
    // Key states are cleared at both ends so that a key held in one test does not carry into the
    // next.
    void SetUp() override {
        gametest::GameTest::SetUp();
        os::resetKeyStates();
    }
    void TearDown() override {
        os::resetKeyStates();
        // The Camera is freed before the base TearDown destroys the game and the control that
        // holds its pointer.
        camera.reset();
        gametest::GameTest::TearDown();
    }

    // Starts the game only if the test has not, so a test can write settings and start first. The
    // fixture owns the Camera; the root owns the control.
    CameraMouseControl* create() {
        if (!game) start();
        camera = std::make_unique<Camera>(L"MAIN", game->graphics);
        return game->root->addChild(new CameraMouseControl(L"MOUSE", game.get(), camera.get()));
    }

    // A failed read is recorded as a failure, but the attributes are still returned.
    sound::Attributes3D listener() {
        sound::Attributes3D attributes;
        EXPECT_EQ(game->audio->studio.getListenerAttributes(0, &attributes), sound::Result::Ok);
        return attributes;
    }

    std::unique_ptr<Camera> camera;
};

void expectVector(const sound::Vector& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-4f);
    EXPECT_NEAR(v.y, y, 1e-4f);
    EXPECT_NEAR(v.z, z, 1e-4f);
}

TEST_F(MouseCameraTest, FliesAtItsOwnSpeedAndPutsTheListenerAtTheCamera) {
    CameraMouseControl* mouse = create();
    EXPECT_EQ(mouse->name, L"MOUSE");
    EXPECT_FLOAT_EQ(mouse->control.moveSpeed, 25);
    EXPECT_EQ(mouse->control.getCamera(), camera.get());

    os::injectKeyState(kUpArrow, true);
    // 25 units per second for 0.1 s gives 2.5 along the camera's forward, -z.
    mouse->update(0.1f);
    expectVector({camera->matrix.m[12], camera->matrix.m[13], camera->matrix.m[14]}, 0, 0, -2.5f);

    const sound::Attributes3D first = listener();
    expectVector(first.position, 0, 0, -2.5f);
    expectVector(first.velocity, 0, 0, 0);  // nothing to measure against yet
    expectVector(first.forward, 0, 0, -1);
    expectVector(first.up, 0, 1, 0);

    os::injectKeyState(kUpArrow, false);
    os::injectKeyState(kRightArrow, true);
    mouse->update(0.2f);
    const sound::Attributes3D second = listener();
    // The right arrow for 0.2 s moves 25 × 0.2 = 5 on x, so the velocity is 5 / 0.2 = 25.
    expectVector(second.position, 5, 0, -2.5f);
    expectVector(second.velocity, 25, 0, 0);
}

TEST_F(MouseCameraTest, FirstFrameBackReportsTheWholeJump) {
    CameraMouseControl* mouse = create();
    mouse->update(0.1f);

    // Another camera mode moves the camera while this object is inactive.
    camera->matrix.setTranslation({3, 0, 4});
    // The velocity is the jump over the step: (3,0,4) from the origin over 0.5 s gives (6,0,8).
    mouse->update(0.5f);
    expectVector(listener().velocity, 6, 0, 8);
    EXPECT_FLOAT_EQ(mouse->lastPosition.x, 3);
}

TEST_F(MouseCameraTest, ZeroStepReportsNoVelocity) {
    CameraMouseControl* mouse = create();
    mouse->update(0.1f);
    camera->matrix.setTranslation({1, 2, 3});
    // A zero step reports zero velocity instead of dividing by it, while the position still
    // follows the camera.
    mouse->update(0);

    expectVector(listener().velocity, 0, 0, 0);
    expectVector(listener().position, 1, 2, 3);
}

TEST_F(MouseCameraTest, DrivesTheCameraFromTheUpdateWalkOnlyWhileActive) {
    CameraMouseControl* mouse = create();
    os::injectKeyState(kUpArrow, true);
    // Each onIdle reaches the control through the root's update walk; moved is whatever those
    // steps produced.
    for (int i = 0; i < 3; ++i) game->onIdle();
    const float moved = camera->matrix.m[14];
    EXPECT_LT(moved, 0);
    expectVector(listener().position, 0, 0, moved);

    // Once inactive, the walk skips the control, so neither the camera nor the listener changes.
    mouse->active = false;
    const int calls = sound::hooks::callCount(kSetListener);
    for (int i = 0; i < 3; ++i) game->onIdle();
    EXPECT_FLOAT_EQ(camera->matrix.m[14], moved);
    EXPECT_EQ(sound::hooks::callCount(kSetListener), calls);
}

TEST_F(MouseCameraTest, WithoutAudioTheCameraStillMoves) {
    // Written before start, because create would otherwise start the game with audio on.
    write("system/cfg/audio_engine.ini", "[SETTINGS]\nENABLE_AUDIO=0\n");
    start();
    ASSERT_EQ(game->audio, nullptr);
    CameraMouseControl* mouse = create();

    os::injectKeyState(kUpArrow, true);
    mouse->update(0.1f);
    mouse->update(0.1f);
    // Two steps of 0.1 s at 25 units per second give -5.
    EXPECT_NEAR(camera->matrix.m[14], -5, 1e-4f);
    EXPECT_EQ(sound::hooks::callCount(kSetListener), 0);
    // The last position is tracked even though no listener is set.
    EXPECT_TRUE(mouse->hasLastPosition);
}

TEST_F(MouseCameraTest, DistanceScaleIsTheReciprocalOfTheCameraTrackSetting) {
    // 1 / 4 = 0.25.
    write("system/cfg/camera_track.ini", "[CAMERA_SETTINGS]\nDISTANCE_SCALE=4\n");
    EXPECT_FLOAT_EQ(create()->distanceScale, 0.25f);
}

TEST_F(MouseCameraTest, ZeroDistanceScaleKeepsTheDefault) {
    write("system/cfg/camera_track.ini", "[CAMERA_SETTINGS]\nDISTANCE_SCALE=0\n");
    // A zero setting is not inverted; the default 1 stays.
    EXPECT_FLOAT_EQ(create()->distanceScale, 1);
}

TEST_F(MouseCameraTest, MissingCameraTrackSettingsIsSilent) {
    // Removing the file makes it absent whether or not the run folder provided one to link.
    std::filesystem::remove(folder.path() / "system/cfg/camera_track.ini");
    start();
    CameraMouseControl* mouse = nullptr;
    // Only create is captured, since start already ran.
    const std::string output = gametest::captured([&] { mouse = create(); });
    EXPECT_EQ(output.find("camera_track"), std::string::npos) << output;
    EXPECT_FLOAT_EQ(mouse->distanceScale, 1);
}

}  // namespace

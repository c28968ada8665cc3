// The system's audio device through SDL2, with SDL's dummy driver (no sound card needed).
#include <cstdlib>

#include "sound_fixture.h"

namespace sound_test {
namespace {

using sound::Result;

// The driver is set to dummy and the system device is turned on before createSystem, so the driver
// list is built with the SDL device in it. That device makes the third entry beside the two
// built-in outputs the other tests count.
TEST_F(SoundTest, SdlDummyDeviceIsListedFirstAndFedByUpdate) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    sound::hooks::setSystemDeviceEnabled(true);
    sound::hooks::setClock(nullptr);  // the real clock: the device consumes in real time
    // Long enough to still play when a loaded machine stretches the five updates below.
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 30, 48000));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav")});
    createSystem();
    int count = 0;
    ASSERT_EQ(lowLevel.getNumDrivers(&count), Result::Ok);
    ASSERT_EQ(count, 3);
    char name[128];
    // The SDL device is listed at index 0, ahead of the null output at index 1.
    ASSERT_EQ(lowLevel.getDriverInfo(0, name, sizeof name, nullptr, nullptr, nullptr, nullptr), Result::Ok);
    EXPECT_STRNE(name, "Null output");
    ASSERT_EQ(lowLevel.getDriverInfo(1, name, sizeof name, nullptr, nullptr, nullptr, nullptr), Result::Ok);
    EXPECT_STREQ(name, "Null output");
    // No setDriver call is made, so initialize uses driver 0. That gives the Sdl output type, and
    // getDriver reports 0 afterwards.
    ASSERT_EQ(studio.initialize(64, 0, sound::INIT_3D_RIGHTHANDED, nullptr), Result::Ok);
    sound::OutputType type{};
    ASSERT_EQ(lowLevel.getOutput(&type), Result::Ok);
    EXPECT_EQ(type, sound::OutputType::Sdl);
    auto instance = instanceOf(bank, "event:/tone");
    ASSERT_EQ(instance.start(), Result::Ok);
    // Five real waits of 10 ms each, with an update after each, give the device about 50 ms of
    // real time to pull data while the event plays.
    for (int i = 0; i < 5; ++i) {
        ::usleep(10000);
        ASSERT_EQ(studio.update(), Result::Ok);
    }
    sound::studio::PlaybackState st{};
    ASSERT_EQ(instance.getPlaybackState(&st), Result::Ok);
    EXPECT_EQ(st, sound::studio::PlaybackState::Playing);
    int current = -1;
    ASSERT_EQ(lowLevel.getDriver(&current), Result::Ok);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(studio.release(), Result::Ok);
}

// SetUp left the system device off, so the bad driver name is never tried and only the two
// built-in outputs are listed.
TEST_F(SoundTest, NoSdlCallWhenTheSystemDeviceIsOff) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    createSystem();
    int count = 0;
    ASSERT_EQ(lowLevel.getNumDrivers(&count), Result::Ok);
    EXPECT_EQ(count, 2);
}

// The device is on, but SDL cannot start the named driver. The list stays at two entries, and
// initialize still succeeds, falling back to NoSound.
TEST_F(SoundTest, AnSdlDriverThatDoesNotStartLeavesTheNullOutput) {
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    sound::hooks::setSystemDeviceEnabled(true);
    createSystem();
    int count = 0;
    ASSERT_EQ(lowLevel.getNumDrivers(&count), Result::Ok);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(studio.initialize(64, 0, 0, nullptr), Result::Ok);
    sound::OutputType type{};
    ASSERT_EQ(lowLevel.getOutput(&type), Result::Ok);
    EXPECT_EQ(type, sound::OutputType::NoSound);
}

}  // namespace
}  // namespace sound_test

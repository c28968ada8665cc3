// The master fade, the listener, the per-frame update and its driver check, the
// device lost; heard through the WAV output on an injected clock.
#include <cmath>

#include "audio_fixture.h"

namespace audio_test {
namespace {

TEST_F(AudioTest, MasterVolumeFadesInOverNineTenthsOfASecond) {
    useWavOutput();
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    AudioEvent* tone = nullptr;
    const std::string out = printed([&] {
        tone = new AudioEvent(engine.get(), L"event:/ui/tone");
        tone->start();
        engine->setMasterVolume(0.8f);
    });
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    EXPECT_EQ(engine->masterCurrent, 0.0f);
    EXPECT_EQ(engine->masterTarget, 0.8f);
    sound::ChannelGroup master;
    ASSERT_EQ(engine->lowLevel.getMasterChannelGroup(&master), sound::Result::Ok);
    float volume = -1;
    ASSERT_EQ(master.getVolume(&volume), sound::Result::Ok);
    EXPECT_EQ(volume, 0.8f);  // at once, until the first update

    std::vector<float> steps;
    for (int i = 0; i < 14; ++i) {
        frame(*engine, 0.1f);
        steps.push_back(engine->masterCurrent);
    }
    EXPECT_EQ(steps[0], 0.0f);  // the first update drops to 0
    for (int i = 1; i <= 8; ++i) EXPECT_NEAR(steps[std::size_t(i)], 0.8f * float(i) / 9.0f, 1e-5f) << i;
    EXPECT_NEAR(steps[1] - steps[0], 0.0889f, 1e-4f);
    EXPECT_NEAR(steps[9], 0.8f, 1e-5f);
    for (std::size_t i = 10; i < steps.size(); ++i) EXPECT_EQ(steps[i], 0.8f) << i;

    // Each 0.1 s block of the output carries the volume set by the update that mixed it.
    const sound::PcmData pcm = output();
    for (int i = 0; i < 14; ++i)
        EXPECT_NEAR(at(pcm, 0.1 * i + 0.05), 0.5f * steps[std::size_t(i)], TOLERANCE) << "block " << i;
    EXPECT_EQ(at(pcm, 0.01), 0.0f);
    printed([&] {
        delete tone;
        engine.reset();
    });
}

TEST_F(AudioTest, MasterVolumeZeroRunsNoFade) {
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    engine->setMasterVolume(0);
    EXPECT_EQ(engine->masterCurrent, 0.0f);
    printed([&] { frame(*engine); });
    EXPECT_EQ(engine->fadeElapsed, 0.0f);  // updateMasterFade never ran
}

TEST_F(AudioTest, NoFadeDurationSetsTheVolumeAtOnce) {
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    engine->fadeDuration = 0;
    engine->setMasterVolume(0.6f);
    EXPECT_EQ(engine->masterCurrent, 0.6f);
}

TEST_F(AudioTest, SilenceStopsTheFadeAtZero) {
    useWavOutput();
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    engine->fadeDuration = 0;
    engine->setMasterVolume(1);
    AudioEvent* tone = nullptr;
    printed([&] {
        tone = new AudioEvent(engine.get(), L"event:/ui/tone");
        tone->start();
        frame(*engine);
        engine->silence();
        frame(*engine);
        frame(*engine);
    });
    EXPECT_FALSE(engine->fadeEnabled);
    const sound::PcmData pcm = output();
    EXPECT_NEAR(at(pcm, 0.05), 0.5f, TOLERANCE);
    EXPECT_EQ(at(pcm, 0.15), 0.0f);
    EXPECT_EQ(at(pcm, 0.25), 0.0f);
    printed([&] {
        delete tone;
        engine.reset();
    });
}

TEST_F(AudioTest, ListenerFromTheWorldMatrix) {
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    mat44f world;
    world.loadIdentity();
    // A camera turned 90 degrees about y, at (1, 2, 3).
    world(0, 0) = 0; world(0, 2) = -1;
    world(2, 0) = 1; world(2, 2) = 0;
    world.setTranslation({1, 2, 3});
    engine->setListener(world, vec3f(0.5f, 0, -0.5f));
    sound::Attributes3D a;
    ASSERT_EQ(engine->studio.getListenerAttributes(0, &a), sound::Result::Ok);
    EXPECT_EQ(a.position.x, 1.0f);
    EXPECT_EQ(a.position.y, 2.0f);
    EXPECT_EQ(a.position.z, 3.0f);
    EXPECT_EQ(a.velocity.x, 0.5f);
    EXPECT_EQ(a.velocity.z, -0.5f);
    EXPECT_EQ(a.forward.x, -1.0f);  // the negated third row
    EXPECT_EQ(a.forward.z, -0.0f);
    EXPECT_EQ(a.up.y, 1.0f);  // the second row
}

TEST_F(AudioTest, UpdateSetsEachEventsVolumeFromItsBaseVolume) {
    useWavOutput();
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    engine->fadeDuration = 0;
    engine->setMasterVolume(1);
    AudioEvent* tone = nullptr;
    printed([&] {
        tone = new AudioEvent(engine.get(), L"event:/ui/tone");
        tone->setBaseVolume(0.5f);
        tone->start();
        frame(*engine);
    });
    // Someone sets the instance volume behind the event's back: the next frame puts it back.
    ASSERT_EQ(tone->instance.setVolume(1.0f), sound::Result::Ok);
    printed([&] { frame(*engine); });
    float volume = 0;
    ASSERT_EQ(tone->instance.getVolume(&volume), sound::Result::Ok);
    EXPECT_EQ(volume, 0.5f);  // (1 - direct 0) x base volume
    const sound::PcmData pcm = output();
    EXPECT_NEAR(at(pcm, 0.05), 0.25f, TOLERANCE);
    EXPECT_NEAR(at(pcm, 0.15), 0.25f, TOLERANCE);
    printed([&] {
        delete tone;
        engine.reset();
    });
}

// The driver check runs in every frame but reports a state only when it begins or changes, so a
// machine without a sound device gets one line, not one per frame.
const char* const kNoSoundLine = R"(Audio error \(AudioEngine:\d+\): output != FMOD_OUTPUTTYPE_NOSOUND\. Currently active )"
                                 R"(FMOD backend is NOSOUND\n)";

TEST_F(AudioTest, CheckDriverReportsTheNullOutputOfAMachineWithoutSoundOnce) {
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    const std::string out = printed([&] {
        for (int i = 0; i < 100; ++i) frame(*engine);
    });
    EXPECT_EQ(count(out, kNoSoundLine), 1) << out;
    EXPECT_EQ(out.find("Currently selected audio driver is not valid"), std::string::npos) << out;
    EXPECT_EQ(lines(out).size(), 1u) << out;
}

TEST_F(AudioTest, CheckDriverIsQuietOnARealOutput) {
    useWavOutput();
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    const std::string out = printed([&] {
        frame(*engine);
        frame(*engine);
    });
    EXPECT_EQ(out, "");
}

TEST_F(AudioTest, CheckDriverReportsAnInvalidDriverWhenItBegins) {
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    const char* const invalid = R"(Audio error \(AudioEngine:\d+\): numDrivers > 0 && currentDriver >= 0 && currentDriver < )"
                                R"(numDrivers\. Currently selected audio driver is not valid: numdrivers 0, current 0\n)";
    sound::hooks::failCall("System::getNumDrivers", sound::Result::ErrOutputNoDrivers, 2);
    std::string out = printed([&] {
        engine->checkDriver(engine->lowLevel);
        engine->checkDriver(engine->lowLevel);
    });
    // The failing call is a per-frame call site: its first failure is reported.
    EXPECT_EQ(count(out, R"(Audio FMOD call error \(AudioEngine:\d+\): An API call returned FMOD_ERR_OUTPUT_NODRIVERS\n)"),
              1)
        << out;
    EXPECT_EQ(count(out, invalid), 1) << out;
    // The driver comes back, then goes again: that is a new state, reported again.
    out = printed([&] { engine->checkDriver(engine->lowLevel); });
    EXPECT_EQ(out.find("not valid"), std::string::npos) << out;
    sound::hooks::failCall("System::getNumDrivers", sound::Result::ErrOutputNoDrivers, 1);
    out = printed([&] { engine->checkDriver(engine->lowLevel); });
    EXPECT_EQ(count(out, invalid), 1) << out;
}

TEST_F(AudioTest, PerFrameFailuresAreReportedOncePerSite) {
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    sound::hooks::failCall("Studio::System::update", sound::Result::ErrInternal, 5);
    const std::string out = printed([&] {
        for (int i = 0; i < 5; ++i) frame(*engine);
    });
    EXPECT_EQ(count(out, R"(Audio FMOD call error \(AudioEngine:\d+\): An API call returned FMOD_ERR_INTERNAL\n)"), 1)
        << out;
}

TEST_F(AudioTest, OtherCallbackTypesAreIgnored) {
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    std::string out = printed([&] {
        EXPECT_EQ(AudioEngine::onDeviceLost(engine->lowLevel, sound::SYSTEM_CALLBACK_ERROR, nullptr, nullptr, nullptr),
                  sound::Result::Ok);
    });
    EXPECT_EQ(out, "");
}

using AudioDeathTest = AudioTest;

TEST_F(AudioDeathTest, DeviceLostEndsTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    useWavOutput();
    EXPECT_EXIT(
        {
            // What the engine prints goes where the death test reads.
            std::fflush(stdout);
            ::dup2(STDERR_FILENO, STDOUT_FILENO);
            AudioEngine engine;
            frame(engine);
            sound::hooks::simulateDeviceLost();
            frame(engine);
            std::fprintf(stderr, "still running\n");
            std::exit(0);
        },
        // The reason goes to the log (standard output, here joined to standard error) and then to
        // standard error as well.
        ::testing::ExitedWithCode(154),
        R"(Audio log \(AudioEngine:[0-9]+\): Device lost, current driver is 1
Brelvik: CRITICAL ERROR
Audio device lost
Brelvik: CRITICAL ERROR
Audio device lost
$)");
}

}  // namespace
}  // namespace audio_test

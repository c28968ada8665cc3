// Audio events, and the logging convention.
#include <cmath>

#include "audio_fixture.h"

namespace audio_test {
namespace {

// Every test gets an engine writing to the WAV file with no master fade and full master volume, so
// a sample equals event volume times the 0.5 tone.
class AudioEventTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        useWavOutput();
        // Construction and destruction print log lines; capturing them keeps them out of the
        // output the tests compare.
        printed([&] { engine = std::make_unique<AudioEngine>(); });
        // With no fade duration, setMasterVolume applies at once, so the output is not ramped.
        engine->fadeDuration = 0;
        engine->setMasterVolume(1);
    }
    void TearDown() override {
        printed([&] { engine.reset(); });
        AudioTest::TearDown();
    }
    std::unique_ptr<AudioEngine> engine;
};

// Events join liveEvents in creation order and leave it on destruction. The path lookup ignores
// case, but the event keeps the text it was given.
TEST_F(AudioEventTest, CreatedEventsJoinTheLiveListAndLeaveIt) {
    std::unique_ptr<AudioEvent> a, b;
    const std::string out = printed([&] {
        a = std::make_unique<AudioEvent>(engine.get(), L"event:/ui/tone");
        b = std::make_unique<AudioEvent>(engine.get(), L"event:/cars/dw5/DOOR");  // any case
    });
    EXPECT_EQ(out, "");
    ASSERT_EQ(engine->liveEvents.size(), 2u);
    EXPECT_EQ(engine->liveEvents[0], a.get());
    EXPECT_EQ(engine->liveEvents[1], b.get());
    EXPECT_EQ(b->path, L"event:/cars/dw5/DOOR");  // kept as given
    EXPECT_EQ(b->baseVolume, 1.0f);
    EXPECT_TRUE(a->instance.isValid());
    sound::studio::LoadingState state{};
    ASSERT_EQ(a->description.getSampleLoadingState(&state), sound::Result::Ok);
    EXPECT_EQ(state, sound::studio::LoadingState::Loaded);  // loaded with the event, not at first play
    a.reset();
    ASSERT_EQ(engine->liveEvents.size(), 1u);
    EXPECT_EQ(engine->liveEvents[0], b.get());
    printed([&] { b.reset(); });
    EXPECT_TRUE(engine->liveEvents.empty());
}

TEST_F(AudioEventTest, StartPausesResumesAndStopsWithFadeOut) {
    std::unique_ptr<AudioEvent> door;
    std::string out = printed([&] {
        door = std::make_unique<AudioEvent>(engine.get(), L"event:/cars/dw5/door");
        EXPECT_FALSE(door->isPlaying());
        door->start();
        EXPECT_TRUE(door->isPlaying());  // starting counts as playing
        frame(*engine);                  // 0.0 - 0.1 playing
        EXPECT_TRUE(door->isPlaying());
        // setActive(false) pauses without stopping, so isPlaying stays true while that frame's
        // output is silent.
        door->setActive(false);
        frame(*engine);  // 0.1 - 0.2 paused
        EXPECT_TRUE(door->isPlaying());
        door->setActive(true);
        frame(*engine);  // 0.2 - 0.3 resumed
        door->stop();
        EXPECT_FALSE(door->isPlaying());  // stopping does not count
        frame(*engine);                   // 0.3 - 0.4: 50 ms fade
        EXPECT_FALSE(door->isPlaying());
    });
    EXPECT_EQ(out, "");
    sound::studio::PlaybackState state{};
    ASSERT_EQ(door->instance.getPlaybackState(&state), sound::Result::Ok);
    EXPECT_EQ(state, sound::studio::PlaybackState::Stopped);
    const sound::PcmData pcm = output();
    EXPECT_NEAR(at(pcm, 0.05), 0.5f, TOLERANCE);
    EXPECT_EQ(at(pcm, 0.15), 0.0f);
    EXPECT_NEAR(at(pcm, 0.25), 0.5f, TOLERANCE);
    // The fade is linear: 25 ms into 50 ms leaves half of 0.5, which is 0.25. By 0.36 s the fade
    // has ended.
    EXPECT_NEAR(at(pcm, 0.325), 0.25f, TOLERANCE);  // half-way through the fade
    EXPECT_EQ(at(pcm, 0.36), 0.0f);
    // The door event lasts 1 s: playing again from the start, to its end.
    printed([&] {
        door->setParameter("state", 1);
        door->start();
        for (int i = 0; i < 9; ++i) frame(*engine);  // 0.9 of its 1 s
        EXPECT_TRUE(door->isPlaying());
        // The tenth frame reaches 1.0 s, the event's length, so the non-looping event has ended on
        // its own.
        frame(*engine);
        EXPECT_FALSE(door->isPlaying());
    });
}

// The ramp rises 0.5 per second, so it reads 0.075 at 0.15 s. The restart at 0.2 s brings it back
// to 0, and 0.05 s later it reads 0.025, which shows the second start rewound instead of
// continuing.
TEST_F(AudioEventTest, StartTwiceRestartsFromTheBeginning) {
    writeTone("content/sfx/ramp.wav", sound_bank::ramp(2, RATE));
    sound_bank::Bank b = bank("ramps", "event:/ramp");
    b.events[0].sample = "ramp.wav";
    ASSERT_TRUE(sound_bank::writeBank("content/sfx/ramps.bank", b));
    ASSERT_TRUE(sound_bank::writeGuidListing("content/sfx/ramps.txt", sound_bank::guidEntries(b)));
    std::unique_ptr<AudioEvent> ramp;
    printed([&] {
        // The ramp event is absent from the common listing, so its GUIDs are registered before its
        // bank is loaded.
        engine->loadGUIDs(L"content/sfx/ramps.txt");
        engine->loadBank(L"content/sfx/ramps.bank");
        ramp = std::make_unique<AudioEvent>(engine.get(), L"event:/ramp");
        ramp->start();
        frame(*engine);
        frame(*engine);
        ramp->start();
        frame(*engine);
    });
    const sound::PcmData pcm = output();
    EXPECT_NEAR(at(pcm, 0.15), 0.075f, TOLERANCE);
    EXPECT_NEAR(at(pcm, 0.2), 0.0f, TOLERANCE);
    EXPECT_NEAR(at(pcm, 0.25), 0.025f, TOLERANCE);
    printed([&] { ramp.reset(); });
}

TEST_F(AudioEventTest, DestroyingAPlayingEventLetsItFadeOut) {
    // A raw pointer lets the event be deleted inside the capture. The instance handle is copied
    // first so it can still be checked after the object is gone.
    auto* door = new AudioEvent(engine.get(), L"event:/cars/dw5/door");
    const sound::studio::EventInstance instance = door->instance;
    std::string out = printed([&] {
        door->start();
        frame(*engine);
        delete door;
        // Deleted at 0.1 s while playing. The 10 ms frame covers 0.1 to 0.11 s; at 0.105 the 50 ms
        // fade is 5 ms in, so the sample is 0.5 × 45/50 = 0.45.
        frame(*engine, 0.01f);
    });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(engine->liveEvents.empty());
    EXPECT_TRUE(instance.isValid());  // still fading
    printed([&] { frame(*engine); });
    // The next 0.1 s frame passes the end of the fade, and the instance is released.
    EXPECT_FALSE(instance.isValid());
    const sound::PcmData pcm = output();
    EXPECT_NEAR(at(pcm, 0.105), 0.45f, TOLERANCE);  // 5 of 50 ms faded
    EXPECT_EQ(at(pcm, 0.16), 0.0f);
}

// An unknown path logs the engine's check and the failed lookup, then two invalid-handle failures.
// The event still joins liveEvents, with an invalid instance.
TEST_F(AudioEventTest, AnUnregisteredPathGivesAHarmlessEvent) {
    std::unique_ptr<AudioEvent> ghost;
    std::string out = printed([&] { ghost = std::make_unique<AudioEvent>(engine.get(), L"event:/Showrooms/Nowhere"); });
    const std::vector<std::string> l = lines(out);
    ASSERT_EQ(l.size(), 4u) << out;
    EXPECT_TRUE(std::regex_match(l[0], std::regex(R"(Audio error \(AudioEngine:\d+\): engine->hasEvent\(path\)\. Trying )"
                                                  R"(to load an FMOD event that does not exist: event:/Showrooms/Nowhere)")))
        << l[0];
    EXPECT_TRUE(std::regex_match(l[1], std::regex(R"(Audio FMOD call error \(AudioEngine:\d+\): An API call returned )"
                                                  R"(FMOD_ERR_EVENT_NOTFOUND)")))
        << l[1];
    EXPECT_TRUE(std::regex_search(l[2], std::regex("FMOD_ERR_INVALID_HANDLE$"))) << l[2];
    EXPECT_TRUE(std::regex_search(l[3], std::regex("FMOD_ERR_INVALID_HANDLE$"))) << l[3];
    EXPECT_FALSE(engine->hasEvent(L"event:/Showrooms/Nowhere"));  // nothing entered
    ASSERT_EQ(engine->liveEvents.size(), 1u);
    EXPECT_FALSE(ghost->instance.isValid());

    // Every operation: a failure reported once per call site, and nothing else.
    out = printed([&] {
        // Three rounds show that each call site reports only its first failure: 9 lines, not 27.
        for (int i = 0; i < 3; ++i) {
            ghost->start();
            ghost->stop();
            EXPECT_FALSE(ghost->isPlaying());
            ghost->setActive(false);
            ghost->setBaseVolume(0.5f);
            ghost->setParameter("state", 1);
            frame(*engine);
        }
    });
    // start (2 sites), stop, isPlaying, setPaused, setVolume, setParameterValue, and the engine's
    // update: get3DAttributes and setVolume of the event.
    EXPECT_EQ(count(out, R"(An API call returned FMOD_ERR_INVALID_HANDLE\n)"), 9) << out;
    // The base volume is stored even though applying it to the invalid instance fails.
    EXPECT_EQ(ghost->baseVolume, 0.5f);
    out = printed([&] { ghost.reset(); });
    EXPECT_EQ(out, "");
    EXPECT_TRUE(engine->liveEvents.empty());
}

// NaN and the infinities are refused with one log line each. The stored base volume, the instance
// volume and the parameter all keep their earlier values, and a finite value still goes through
// afterwards.
TEST_F(AudioEventTest, NonFiniteVolumesAndParametersAreRefused) {
    std::unique_ptr<AudioEvent> door;
    printed([&] { door = std::make_unique<AudioEvent>(engine.get(), L"event:/cars/DW5/door"); });
    door->setBaseVolume(0.75f);
    std::string out = printed([&] {
        door->setBaseVolume(std::nanf(""));
        door->setBaseVolume(INFINITY);
        door->setParameter("state", -INFINITY);
    });
    const std::vector<std::string> l = lines(out);
    ASSERT_EQ(l.size(), 3u) << out;
    EXPECT_TRUE(std::regex_match(l[0], std::regex(R"(Audio error \(AudioEngine:\d+\): false\. AudioEvent::setBaseVolume )"
                                                  R"(called with parameter\(s\) -?nan, event: event:/cars/DW5/door)")))
        << l[0];
    EXPECT_TRUE(std::regex_search(l[1], std::regex(R"(called with parameter\(s\) inf, event: event:/cars/DW5/door$)")))
        << l[1];
    EXPECT_TRUE(std::regex_match(l[2], std::regex(R"(Audio error \(AudioEngine:\d+\): false\. AudioEvent::setParameter)"
                                                  R"(\(state\) called with parameter\(s\) -inf, event: event:/cars/DW5/door)")))
        << l[2];
    EXPECT_EQ(door->baseVolume, 0.75f);
    float volume = 0;
    ASSERT_EQ(door->instance.getVolume(&volume), sound::Result::Ok);
    EXPECT_EQ(volume, 0.75f);
    float state = -1;
    ASSERT_EQ(door->instance.getParameterValue("state", &state), sound::Result::Ok);
    // The parameter keeps the value it had before the refused -inf.
    EXPECT_EQ(state, 0.0f);
    door->setParameter("state", 1);
    ASSERT_EQ(door->instance.getParameterValue("state", &state), sound::Result::Ok);
    EXPECT_EQ(state, 1.0f);
    printed([&] { door.reset(); });
}

// An unknown parameter name logs its not-found result once, since the second call comes from the
// same call site.
TEST_F(AudioEventTest, AnUnknownParameterIsReportedOnce) {
    std::unique_ptr<AudioEvent> door;
    printed([&] { door = std::make_unique<AudioEvent>(engine.get(), L"event:/cars/dw5/door"); });
    const std::string out = printed([&] {
        door->setParameter("speed", 1);
        door->setParameter("speed", 2);
    });
    EXPECT_EQ(count(out, R"(Audio FMOD call error \(AudioEngine:\d+\): An API call returned FMOD_ERR_EVENT_NOTFOUND\n)"), 1)
        << out;
    printed([&] { door.reset(); });
}

// Without a count, failCall fails a single call. That one query makes isPlaying return false
// instead of a stale value, and the next query works again.
TEST_F(AudioEventTest, IsPlayingIsFalseWhenTheQueryFails) {
    std::unique_ptr<AudioEvent> tone;
    printed([&] {
        tone = std::make_unique<AudioEvent>(engine.get(), L"event:/ui/tone");
        tone->start();
        frame(*engine);
    });
    EXPECT_TRUE(tone->isPlaying());
    sound::hooks::failCall("Studio::EventInstance::getPlaybackState", sound::Result::ErrInternal);
    printed([&] { EXPECT_FALSE(tone->isPlaying()); });
    EXPECT_TRUE(tone->isPlaying());
    printed([&] { tone.reset(); });
}

// The music starts paused, so the first frame is silent. Resuming plays from the beginning, so at
// 0.1 s the output is 0.5 × 0.5 = 0.25.
TEST_F(AudioEventTest, PausedAtTheStartAsTheShowroomMusicIs) {
    std::unique_ptr<AudioEvent> music;
    printed([&] {
        music = std::make_unique<AudioEvent>(engine.get(), L"event:/ui/tone");
        music->setBaseVolume(0.5f);
        music->start();
        music->setPaused(true);
        frame(*engine);
        music->setActive(true);
        frame(*engine);
    });
    const sound::PcmData pcm = output();
    EXPECT_EQ(at(pcm, 0.05), 0.0f);
    EXPECT_NEAR(at(pcm, 0.1), 0.25f, TOLERANCE);  // from the beginning of the music
    printed([&] { music.reset(); });
}

// A log line reads "Audio <kind> (<source>:<line>): <message>", and a failed call prints the name
// of its result.
TEST(AudioLog, FormatOfTheLines) {
    std::string out = printed([] {
        audioLog("AudioEngine", 42, "log", "Loading bank %s", "content/sfx/common.bank");
        reportFmodResult("AudioEngine", 7, sound::Result::ErrFileNotFound);
    });
    EXPECT_EQ(out,
              "Audio log (AudioEngine:42): Loading bank content/sfx/common.bank\n"
              "Audio FMOD call error (AudioEngine:7): An API call returned FMOD_ERR_FILE_NOTFOUND\n");
}

// The 1000-character argument is cut so that the message after the prefix is exactly 255
// characters, followed by the line feed.
TEST(AudioLog, LongMessagesAreCutAt255Characters) {
    const std::string path(1000, 'x');
    std::string out = printed([&] { audioLog("AudioEngine", 1, "error", "Tried %s", path.c_str()); });
    const std::string prefix = "Audio error (AudioEngine:1): ";
    ASSERT_EQ(out.rfind(prefix, 0), 0u);
    EXPECT_EQ(out.size(), prefix.size() + 255 + 1);
    EXPECT_EQ(out.back(), '\n');
    EXPECT_EQ(out.substr(prefix.size(), 6), "Tried ");
}

// With a 400-character folder name, every logged line stays within a 255-character message plus
// room for the prefix, and the cut path still begins as given.
TEST_F(AudioEventTest, ALongBankPathIsLoggedCut) {
    const std::wstring longPath = L"content/" + std::wstring(400, L'd') + L"/x.bank";
    const std::string out = printed([&] { engine->loadBank(longPath); });
    for (const std::string& line : lines(out)) EXPECT_LE(line.size(), 255u + 40u) << line;
    EXPECT_EQ(count(out, "Loading bank content/ddd"), 1) << out;
}

}  // namespace
}  // namespace audio_test

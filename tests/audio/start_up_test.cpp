// Start-up steps, messages, driver choice, settings, version, teardown.
#include "audio_fixture.h"

namespace audio_test {
namespace {

TEST_F(AudioTest, StartUpMessagesOnTheNullOutput) {
    std::unique_ptr<AudioEngine> engine;
    // Construct the engine inside printed() so every start-up message is captured, and keep the
    // pointer outside the lambda so the later checks can query the engine.
    const std::string out = printed([&] { engine = std::make_unique<AudioEngine>(); });
    // Both settings readers are verbose.
    EXPECT_NE(out.find("[SETTINGS] LIVE_UPDATE: 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("[SETTINGS] MAX_CHANNELS: 64\n"), std::string::npos) << out;
    // With no driver switch, the running line prints 0 speakers even though driver 0 lists 2
    // speaker channels. DriverNameSelectsThatDriver prints 2 once a driver has been switched to.
    EXPECT_NE(out.find("FMOD running @48000 speaker mode:3 speakers: 0\n"), std::string::npos) << out;
    EXPECT_NE(out.find("----- Listing FMOD audio drivers -----\n"
                       "Id: 0\nName: Null output\nSystem Rate: 48000\nSpeaker Mode: STEREO\nSpeaker Channels: 2\n\n"
                       "Id: 1\nName: WAV file output\nSystem Rate: 48000\nSpeaker Mode: STEREO\nSpeaker Channels: 2\n\n"
                       "Currently selected driver: 0\n"),
              std::string::npos)
        << out;
    // The \d+ accepts any number inside the log tag, so the check does not depend on it. Counting
    // matches instead of searching for one also proves the buffer line is printed exactly once.
    EXPECT_EQ(count(out, R"(Audio log \(AudioEngine:\d+\): Audio DSP buffer size: bufferLength 1024, numBuffers 4\n)"), 1)
        << out;
    EXPECT_NE(out.find("Checking FMOD version 67602 required: 67602\n"), std::string::npos) << out;
    // Start-up loads exactly one bank, the common one. The banks checks below confirm it is the
    // only record.
    EXPECT_EQ(count(out, R"(Audio log \(AudioEngine:\d+\): Loading bank content/sfx/common.bank\n)"), 1) << out;
    // DRIVER_NAME absent: the default driver stays and no switch is printed; nothing failed.
    EXPECT_EQ(out.find("FMOD driver switched to"), std::string::npos) << out;
    EXPECT_EQ(out.find("Audio error"), std::string::npos) << out;
    EXPECT_EQ(out.find("FMOD call error"), std::string::npos) << out;
    // The common GUIDs and bank are in.
    EXPECT_TRUE(engine->hasEvent(L"event:/ui/tone"));
    ASSERT_EQ(engine->banks.size(), 1u);
    EXPECT_EQ(engine->banks[0].path, L"content/sfx/common.bank");
    EXPECT_TRUE(engine->banks[0].bank.isValid());
    // The master volume starts at 0 with a target of 1, so with fading enabled the output ramps up
    // over the fade duration instead of starting at full volume.
    EXPECT_EQ(engine->masterCurrent, 0.0f);
    EXPECT_EQ(engine->masterTarget, 1.0f);
    EXPECT_EQ(engine->fadeDuration, 0.9f);
    EXPECT_TRUE(engine->fadeEnabled);
    // The settings the audio engine reads.
    sound::studio::AdvancedSettings studioSettings;
    // Each getter must succeed before its value is compared; ASSERT stops the test so an unset
    // output variable is never checked.
    ASSERT_EQ(engine->studio.getAdvancedSettings(&studioSettings), sound::Result::Ok);
    EXPECT_EQ(studioSettings.commandQueueSize, 524288);
    sound::AdvancedSettings lowSettings;
    ASSERT_EQ(engine->lowLevel.getAdvancedSettings(&lowSettings), sound::Result::Ok);
    EXPECT_EQ(lowSettings.vol0VirtualVolume, 0.0005f);
    float world = 0;
    ASSERT_EQ(engine->lowLevel.getGeometrySettings(&world), sound::Result::Ok);
    EXPECT_EQ(world, 5000.0f);
    int channels = 0;
    ASSERT_EQ(engine->lowLevel.getSoftwareChannels(&channels), sound::Result::Ok);
    EXPECT_EQ(channels, 64);
    // hooks::callCount counts calls made through the sound library, so plugin registration happens
    // twice and initialization once per engine.
    EXPECT_EQ(sound::hooks::callCount("Studio::System::registerPlugin"), 2);
    EXPECT_EQ(sound::hooks::callCount("Studio::System::initialize"), 1);
}

TEST_F(AudioTest, DriverNameSelectsThatDriver) {
    useWavOutput();
    std::unique_ptr<AudioEngine> engine;
    const std::string out = printed([&] { engine = std::make_unique<AudioEngine>(); });
    // Each switch prints the chosen driver, then reads it back and prints it again after "Check:".
    // Both blocks must show id 1.
    EXPECT_NE(out.find("FMOD driver switched to:\n"
                       "Id: 1\nName: WAV file output\nSystem Rate: 48000\nSpeaker Mode: STEREO\nSpeaker Channels: 2\n\n"
                       "Check:\n"
                       "Id: 1\nName: WAV file output\nSystem Rate: 48000\nSpeaker Mode: STEREO\nSpeaker Channels: 2\n\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Currently selected driver: 1\n"), std::string::npos) << out;
    // The software format takes the driver's raw speaker count.
    EXPECT_NE(out.find("FMOD running @48000 speaker mode:3 speakers: 2\n"), std::string::npos) << out;
    sound::OutputType type{};
    ASSERT_EQ(engine->lowLevel.getOutput(&type), sound::Result::Ok);
    // The selected driver also sets the output type, not only the printed id.
    EXPECT_EQ(type, sound::OutputType::WavWriter);
}

TEST_F(AudioTest, TwoDriversWithTheNameTheSecondStays) {
    // Two of the three fake drivers share the name Twin, at ids 0 and 2, with different rates and
    // speaker setups, so the test can tell which one stays selected.
    sound::hooks::setFakeDrivers({{"Twin", 44100, sound::SpeakerMode::Stereo, 2},
                                  {"Other", 48000, sound::SpeakerMode::Stereo, 2},
                                  {"Twin", 96000, sound::SpeakerMode::FivePointOne, 6}});
    write("cfg/audio.ini", "[SETTINGS]\nDRIVER_NAME=Twin\n");
    std::unique_ptr<AudioEngine> engine;
    const std::string out = printed([&] { engine = std::make_unique<AudioEngine>(); });
    // Every driver whose name matches causes a switch, so two switch messages appear. The later
    // match, id 2, is the one left selected.
    EXPECT_EQ(count(out, "FMOD driver switched to:\n"), 2) << out;
    EXPECT_NE(out.find("FMOD driver switched to:\nId: 0\nName: Twin\nSystem Rate: 44100\n"), std::string::npos) << out;
    EXPECT_NE(out.find("FMOD driver switched to:\nId: 2\nName: Twin\nSystem Rate: 96000\nSpeaker Mode: 5POINT1\n"
                       "Speaker Channels: 6\n\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Currently selected driver: 2\n"), std::string::npos) << out;
    // The rate, speaker mode and speaker count all come from the last match (id 2), not from the
    // first Twin at 44100.
    EXPECT_NE(out.find("FMOD running @96000 speaker mode:6 speakers: 6\n"), std::string::npos) << out;
}

TEST_F(AudioTest, DriverNamesCompareExactly) {
    // The name differs from "WAV file output" only in case. Because the comparison is exact, no
    // switch happens and driver 0 stays.
    write("cfg/audio.ini", "[SETTINGS]\nDRIVER_NAME=wav file output\n");
    std::unique_ptr<AudioEngine> engine;
    const std::string out = printed([&] { engine = std::make_unique<AudioEngine>(); });
    EXPECT_EQ(out.find("FMOD driver switched to"), std::string::npos) << out;
    EXPECT_NE(out.find("Currently selected driver: 0\n"), std::string::npos) << out;
}

TEST_F(AudioTest, MissingMaxChannelsSkipsTheChannelCount) {
    // The settings file exists but has no MAX_CHANNELS key, so the channel setter is never called.
    write("system/cfg/audio_engine.ini", "[SETTINGS]\nENABLE_AUDIO=1\n");
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    EXPECT_EQ(sound::hooks::callCount("System::setSoftwareChannels"), 0);
    int channels = 0;
    ASSERT_EQ(engine->lowLevel.getSoftwareChannels(&channels), sound::Result::Ok);
    // EXPECT_GT rather than an exact value, because only the mixer's own default applies here.
    EXPECT_GT(channels, 0);  // the mixer keeps its voices
}

TEST_F(AudioTest, NegativeMaxChannelsSkipsTheChannelCount) {
    // A negative count is handled like a missing key: no setter call at all, rather than a call
    // with -4.
    write("system/cfg/audio_engine.ini", "[SETTINGS]\nMAX_CHANNELS=-4\n");
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    EXPECT_EQ(sound::hooks::callCount("System::setSoftwareChannels"), 0);
}

TEST_F(AudioTest, MaxChannelsIsGivenToTheMixer) {
    // LIVE_UPDATE is set alongside to show that it does not affect the channel count. One call is
    // made, and the mixer reports exactly 16.
    write("system/cfg/audio_engine.ini", "[SETTINGS]\nMAX_CHANNELS=16\nLIVE_UPDATE=1\n");
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    EXPECT_EQ(sound::hooks::callCount("System::setSoftwareChannels"), 1);
    int channels = 0;
    ASSERT_EQ(engine->lowLevel.getSoftwareChannels(&channels), sound::Result::Ok);
    EXPECT_EQ(channels, 16);
}

TEST_F(AudioTest, ADifferentVersionIsReportedAndStartUpGoesOn) {
    // The reported version is made to differ from the required one. The mismatch is printed once
    // as an audio error, and start-up still finishes, which the hasEvent check proves.
    sound::hooks::setReportedVersion(0x00010900);
    std::unique_ptr<AudioEngine> engine;
    const std::string out = printed([&] { engine = std::make_unique<AudioEngine>(); });
    EXPECT_NE(out.find("Checking FMOD version 67840 required: 67602\n"), std::string::npos) << out;
    EXPECT_EQ(count(out, R"(Audio error \(AudioEngine:\d+\): fmodVersion == REQUIRED_FMOD_VERSION\. A different version )"
                         R"(of FMOD is required in order to run the game\n)"),
              1)
        << out;
    EXPECT_TRUE(engine->hasEvent(L"event:/ui/tone"));
}

TEST_F(AudioTest, FailedCallsAreReportedAndStartUpGoesOn) {
    // The geometry setter fails with one error code and plugin registration with another. Each
    // failed call is expected to print one FMOD call error line, so the plugin error appears
    // twice, matching the two registerPlugin calls.
    sound::hooks::failCall("System::setGeometrySettings", sound::Result::ErrInternal);
    sound::hooks::failCall("Studio::System::registerPlugin", sound::Result::ErrPluginVersion, 2);
    std::unique_ptr<AudioEngine> engine;
    const std::string out = printed([&] { engine = std::make_unique<AudioEngine>(); });
    EXPECT_EQ(count(out, R"(Audio FMOD call error \(AudioEngine:\d+\): An API call returned FMOD_ERR_INTERNAL\n)"), 1)
        << out;
    EXPECT_EQ(count(out, R"(Audio FMOD call error \(AudioEngine:\d+\): An API call returned FMOD_ERR_PLUGIN_VERSION\n)"),
              2)
        << out;
    // at(0) throws rather than reading past the end if no bank record exists. The bank still loads
    // despite the failed calls.
    EXPECT_TRUE(engine->banks.at(0).bank.isValid());
}

TEST_F(AudioTest, NoSettingsFilesAtAll) {
    // With the settings, GUID file and bank all removed, three separate errors are expected: the
    // GUID lookup, the missing-file check, and the failed load call.
    std::filesystem::remove("system/cfg/audio_engine.ini");
    std::filesystem::remove("content/sfx/GUIDs.txt");
    std::filesystem::remove("content/sfx/common.bank");
    std::unique_ptr<AudioEngine> engine;
    const std::string out = printed([&] { engine = std::make_unique<AudioEngine>(); });
    EXPECT_EQ(count(out, R"(Audio error \(AudioEngine:\d+\): registeredGuids\.count\(guidPath\)\. The specified bank was )"
                         R"(not present in any registered GUID file\n)"),
              1)
        << out;
    EXPECT_EQ(count(out, R"(Audio error \(AudioEngine:\d+\): Path::fileExists\(path\.c_str\(\)\)\. Tried to add a )"
                         R"(reference to a bank file that does not exist: content/sfx/common\.bank\n)"),
              1)
        << out;
    EXPECT_EQ(count(out, R"(Audio FMOD call error \(AudioEngine:\d+\): An API call returned FMOD_ERR_FILE_NOTFOUND\n)"), 1)
        << out;
    // The failed load still leaves a bank record, with an invalid handle and a zero GUID.
    ASSERT_EQ(engine->banks.size(), 1u);  // the record is kept
    EXPECT_FALSE(engine->banks[0].bank.isValid());
    EXPECT_TRUE(engine->banks[0].guid.isZero());
    // Teardown also runs inside printed(), so destruction output is captured rather than printed
    // into the test log.
    printed([&] { engine.reset(); });
}

TEST_F(AudioTest, DestructorReleasesTheCommonBankAndTheSystem) {
    std::unique_ptr<AudioEngine> engine;
    printed([&] { engine = std::make_unique<AudioEngine>(); });
    // The second loadBank raises the common bank's reference count to 2. The checks below show the
    // destructor still releases the bank and the system despite that outstanding reference.
    engine->loadBank(L"content/sfx/common.bank");  // a second reference, held by someone else
    // These handle copies outlive the engine, so their validity can be checked after destruction.
    sound::studio::System studio = engine->studio;
    sound::studio::Bank bank = engine->banks.at(0).bank;
    EXPECT_EQ(engine->banks[0].refCount, 2);
    const std::string out = printed([&] { engine.reset(); });
    // No output line containing "error" may appear while tearing down.
    EXPECT_EQ(out.find("error"), std::string::npos) << out;
    EXPECT_FALSE(studio.isValid());
    EXPECT_FALSE(bank.isValid());
}

TEST_F(AudioTest, SpeakerModeAndReverbTables) {
    // Both name tables are indexed by enum value, so these entries pin the order at the start,
    // middle and end.
    EXPECT_STREQ(SPEAKER_MODE_NAMES[0], L"DEFAULT");
    EXPECT_STREQ(SPEAKER_MODE_NAMES[3], L"STEREO");
    EXPECT_STREQ(SPEAKER_MODE_NAMES[7], L"7POINT1");
    EXPECT_STREQ(REVERB_PRESET_NAMES[0], "OFF");
    EXPECT_STREQ(REVERB_PRESET_NAMES[12], "CARPETTEDHALLWAY");
    EXPECT_STREQ(REVERB_PRESET_NAMES[23], "UNDERWATER");
}

}  // namespace
}  // namespace audio_test

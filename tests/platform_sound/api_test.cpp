// Result names, GUIDs, handles, the order of calls around initialise, drivers and settings.
#include <cmath>
#include <cstdio>

#include "sound_fixture.h"

namespace sound_test {
namespace {

using sound::Result;

// Pins a sample of result names to their numeric values, so reordering the enumeration fails here.
// Any index outside 0 .. RESULT_COUNT - 1 gets the unknown name.
TEST(SoundResults, NamesFollowTheEnginesOrder) {
    EXPECT_STREQ(sound::resultName(Result::Ok), "FMOD_OK");
    EXPECT_STREQ(sound::resultName(Result::ErrFileBad), "FMOD_ERR_FILE_BAD");
    EXPECT_EQ(int(Result::ErrFileBad), 13);
    EXPECT_STREQ(sound::resultName(Result::ErrFileNotFound), "FMOD_ERR_FILE_NOTFOUND");
    EXPECT_EQ(int(Result::ErrFileNotFound), 18);
    EXPECT_STREQ(sound::resultName(Result::ErrFormat), "FMOD_ERR_FORMAT");
    EXPECT_EQ(int(Result::ErrFormat), 19);
    EXPECT_STREQ(sound::resultName(Result::ErrInvalidHandle), "FMOD_ERR_INVALID_HANDLE");
    EXPECT_EQ(int(Result::ErrInvalidHandle), 30);
    EXPECT_STREQ(sound::resultName(Result::ErrEventNotFound), "FMOD_ERR_EVENT_NOTFOUND");
    EXPECT_EQ(int(Result::ErrEventNotFound), 74);
    EXPECT_STREQ(sound::resultName(Result::ErrNotLocked), "FMOD_ERR_NOT_LOCKED");
    EXPECT_EQ(int(Result::ErrNotLocked), 79);
    // The count is one past the last result, ErrNotLocked at 79, so 80 is the first index past the
    // end and -1 the first below it.
    EXPECT_EQ(sound::RESULT_COUNT, 80);
    EXPECT_STREQ(sound::resultName(80), "FMOD_RESULT_UNKNOWN");
    EXPECT_STREQ(sound::resultName(-1), "FMOD_RESULT_UNKNOWN");
    // rfind(prefix, 0) only looks for a match starting at position 0, so this checks that every
    // known name begins with the same prefix.
    for (int i = 0; i < sound::RESULT_COUNT; ++i) EXPECT_EQ(std::string(sound::resultName(i)).rfind("FMOD_", 0), 0u);
}

TEST(SoundGuid, FormatsAndParsesBothCases) {
    sound::Guid g;
    // data1 is the first eight hex digits, data2 and data3 the next two groups of four, and the
    // last two groups fill the eight data4 bytes in order. Letter case is accepted either way.
    ASSERT_TRUE(sound::parseGuid("{0123abcd-45EF-6789-ABcd-0123456789ef}", &g));
    EXPECT_EQ(g.data1, 0x0123abcdu);
    EXPECT_EQ(g.data2, 0x45efu);
    EXPECT_EQ(g.data3, 0x6789u);
    EXPECT_EQ(g.data4[0], 0xab);
    EXPECT_EQ(g.data4[1], 0xcd);
    EXPECT_EQ(g.data4[7], 0xef);
    // 38 characters of braces, hex digits and dashes, plus the terminator.
    char text[39];
    sound::formatGuid(g, text);
    // Output is always lower case, whatever case the input had.
    EXPECT_STREQ(text, "{0123abcd-45ef-6789-abcd-0123456789ef}");
    EXPECT_FALSE(g.isZero());
    EXPECT_TRUE(sound::Guid{}.isZero());
    // Refused inputs: empty text, one digit short, braces missing with an extra character, a
    // non-hex digit, and an underscore where a dash belongs.
    for (const char* bad : {"", "{0123abcd-45ef-6789-abcd-0123456789e}", "0123abcd-45ef-6789-abcd-0123456789efx",
                            "{0123abcg-45ef-6789-abcd-0123456789ef}", "{0123abcd_45ef-6789-abcd-0123456789ef}"})
        EXPECT_FALSE(sound::parseGuid(bad, &g)) << bad;
}

TEST_F(SoundTest, NullUnknownAndStaleHandlesAreRefused) {
    // Default-constructed handles refer to nothing, and every call on them answers
    // ErrInvalidHandle rather than failing some other way.
    sound::studio::System nullStudio;
    sound::System nullLow;
    sound::ChannelGroup nullGroup;
    sound::studio::Bank nullBank;
    sound::studio::EventDescription nullDescription;
    sound::studio::EventInstance nullInstance;
    int n = 0;
    EXPECT_EQ(nullStudio.update(), Result::ErrInvalidHandle);
    EXPECT_EQ(nullStudio.release(), Result::ErrInvalidHandle);
    EXPECT_EQ(nullLow.getNumDrivers(&n), Result::ErrInvalidHandle);
    EXPECT_EQ(nullGroup.setVolume(1), Result::ErrInvalidHandle);
    EXPECT_EQ(nullBank.unload(), Result::ErrInvalidHandle);
    EXPECT_EQ(nullDescription.loadSampleData(), Result::ErrInvalidHandle);
    EXPECT_EQ(nullInstance.start(), Result::ErrInvalidHandle);
    EXPECT_EQ(nullInstance.stop(sound::studio::StopMode::AllowFadeOut), Result::ErrInvalidHandle);
    EXPECT_EQ(nullInstance.setParameterValue("x", 1), Result::ErrInvalidHandle);
    sound::studio::PlaybackState st;
    EXPECT_EQ(nullInstance.getPlaybackState(&st), Result::ErrInvalidHandle);

    sound::studio::EventInstance garbage;
    // A made-up handle value is refused the same way as a null one.
    garbage.handle = 0xDEADBEEF12345678ull;
    EXPECT_EQ(garbage.start(), Result::ErrInvalidHandle);

    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 1, 48000));
    const std::string bank = writeBank("b", {event("event:/tone", "tone.wav")});
    startSystem();
    sound::studio::EventInstance instance = instanceOf(bank, "event:/tone");
    EXPECT_TRUE(instance.isValid());
    // A handle of one kind is no handle of another.
    sound::studio::Bank wrongKind;
    // Handles carry their kind: an event instance's handle copied into a Bank is refused by Bank
    // calls.
    wrongKind.handle = instance.handle;
    EXPECT_EQ(wrongKind.unload(), Result::ErrInvalidHandle);

    // Releasing succeeds at once, but the handle still counts as valid until the system updates.
    EXPECT_EQ(instance.release(), Result::Ok);
    EXPECT_TRUE(instance.isValid());  // destroyed by the next update, once stopped
    step(0.01);
    EXPECT_FALSE(instance.isValid());
    EXPECT_EQ(instance.start(), Result::ErrInvalidHandle);

    // A new object in the freed slot does not answer to the old handle.
    sound::studio::EventInstance second = instanceOf(bank, "event:/tone");
    // An instance made in the freed slot gets a different handle value, so the stale handle stays
    // refused while the new one works.
    EXPECT_NE(second.handle, instance.handle);
    EXPECT_EQ(instance.start(), Result::ErrInvalidHandle);
    EXPECT_EQ(second.start(), Result::Ok);

    // Copies keep the handle values from before release, so the calls below test the old handles
    // after the system is gone.
    sound::studio::System oldStudio = studio;
    const sound::System oldLow = lowLevel;
    ASSERT_EQ(studio.release(), Result::Ok);
    EXPECT_EQ(oldStudio.update(), Result::ErrInvalidHandle);
    EXPECT_EQ(oldLow.getNumDrivers(&n), Result::ErrInvalidHandle);
    // Releasing the studio system also invalidates the low-level system handle and the instances
    // the studio system made.
    EXPECT_EQ(second.start(), Result::ErrInvalidHandle);
}

TEST_F(SoundTest, CreateChecksTheHeaderVersion) {
    sound::studio::System s;
    // An older header version is refused and leaves the output handle invalid.
    EXPECT_EQ(sound::studio::System::create(&s, 0x00010700), Result::ErrHeaderMismatch);
    EXPECT_FALSE(s.isValid());
    EXPECT_EQ(sound::studio::System::create(nullptr), Result::ErrInvalidParam);
    // This is the same version that getVersion reports by default in VersionAndPlugins.
    EXPECT_EQ(sound::studio::System::create(&s, 0x00010812), Result::Ok);
    EXPECT_TRUE(s.isValid());
    EXPECT_EQ(s.release(), Result::Ok);
}

// Checks three groups of calls: those refused until initialise, settings accepted only before it,
// and calls allowed at any time.
TEST_F(SoundTest, CallsBeforeAndAfterInitialize) {
    createSystem();
    sound::studio::Bank bank;
    sound::ChannelGroup group;
    sound::Vector a, b;
    float direct = -1, reverb = -1;
    sound::Attributes3D attributes;
    // Only after initialise.
    EXPECT_EQ(studio.update(), Result::ErrStudioUninitialized);
    EXPECT_EQ(studio.loadBankFile("x.bank", 0, &bank), Result::ErrStudioUninitialized);
    EXPECT_EQ(studio.setListenerAttributes(0, &attributes), Result::ErrStudioUninitialized);
    EXPECT_EQ(lowLevel.getMasterChannelGroup(&group), Result::ErrUninitialized);
    EXPECT_EQ(lowLevel.getGeometryOcclusion(&a, &b, &direct, &reverb), Result::ErrUninitialized);
    // Before initialise.
    sound::studio::AdvancedSettings studioSettings;
    studioSettings.commandQueueSize = 0x80000;
    EXPECT_EQ(studio.setAdvancedSettings(&studioSettings), Result::Ok);
    sound::AdvancedSettings settings;
    settings.vol0VirtualVolume = 0.0005f;
    EXPECT_EQ(lowLevel.setAdvancedSettings(&settings), Result::Ok);
    EXPECT_EQ(lowLevel.setSoftwareChannels(32), Result::Ok);
    EXPECT_EQ(lowLevel.setSoftwareFormat(44100, sound::SpeakerMode::Stereo, 2), Result::Ok);
    EXPECT_EQ(lowLevel.setDSPBufferSize(512, 4), Result::Ok);
    // A maximum channel count of 0 is refused and leaves the system uninitialised, since the next
    // initialise succeeds.
    EXPECT_EQ(studio.initialize(0, 0, 0, nullptr), Result::ErrInvalidParam);
    ASSERT_EQ(studio.initialize(2048, sound::studio::INIT_LIVEUPDATE, sound::INIT_3D_RIGHTHANDED, nullptr), Result::Ok);
    // A second initialise is refused, and so is every setting below that is fixed at initialise.
    EXPECT_EQ(studio.initialize(2048, 0, 0, nullptr), Result::ErrInitialized);
    EXPECT_EQ(studio.setAdvancedSettings(&studioSettings), Result::ErrInitialized);
    EXPECT_EQ(lowLevel.setAdvancedSettings(&settings), Result::ErrInitialized);
    EXPECT_EQ(lowLevel.setSoftwareChannels(16), Result::ErrInitialized);
    EXPECT_EQ(lowLevel.setSoftwareFormat(48000, sound::SpeakerMode::Stereo, 0), Result::ErrInitialized);
    EXPECT_EQ(lowLevel.setDSPBufferSize(1024, 4), Result::ErrInitialized);
    EXPECT_EQ(lowLevel.setOutput(sound::OutputType::NoSound), Result::ErrInitialized);
    // What was set stays.
    int rate = 0, raw = 0, channels = 0, count = 0;
    unsigned length = 0;
    sound::SpeakerMode mode{};
    EXPECT_EQ(lowLevel.getSoftwareFormat(&rate, &mode, &raw), Result::Ok);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(mode, sound::SpeakerMode::Stereo);
    EXPECT_EQ(raw, 2);
    EXPECT_EQ(lowLevel.getSoftwareChannels(&channels), Result::Ok);
    EXPECT_EQ(channels, 32);
    EXPECT_EQ(lowLevel.getDSPBufferSize(&length, &count), Result::Ok);
    EXPECT_EQ(length, 512u);
    EXPECT_EQ(count, 4);
    sound::studio::AdvancedSettings readBack;
    EXPECT_EQ(studio.getAdvancedSettings(&readBack), Result::Ok);
    EXPECT_EQ(readBack.commandQueueSize, 0x80000);
    // Anytime.
    EXPECT_EQ(lowLevel.setGeometrySettings(5000.0f), Result::Ok);
    float world = 0;
    EXPECT_EQ(lowLevel.getGeometrySettings(&world), Result::Ok);
    EXPECT_EQ(world, 5000.0f);
    EXPECT_EQ(lowLevel.setGeometrySettings(0), Result::ErrInvalidParam);
    // No geometry: nothing occludes.
    a = {0, 0, 0};
    b = {10, 0, 3};
    EXPECT_EQ(lowLevel.getGeometryOcclusion(&a, &b, &direct, &reverb), Result::Ok);
    EXPECT_EQ(direct, 0.0f);
    EXPECT_EQ(reverb, 0.0f);
    EXPECT_EQ(lowLevel.getMasterChannelGroup(&group), Result::Ok);
    EXPECT_TRUE(group.isValid());
    EXPECT_EQ(studio.update(), Result::Ok);
}

// Out-of-range values and null pointers are refused before anything changes. A speaker mode
// outside the enumeration gets its own error rather than ErrInvalidParam.
TEST_F(SoundTest, BadArgumentsAreRefused) {
    createSystem();
    EXPECT_EQ(lowLevel.setSoftwareChannels(-1), Result::ErrInvalidParam);
    EXPECT_EQ(lowLevel.setSoftwareFormat(100, sound::SpeakerMode::Stereo, 0), Result::ErrInvalidParam);
    EXPECT_EQ(lowLevel.setSoftwareFormat(48000, sound::SpeakerMode(12), 0), Result::ErrInvalidSpeaker);
    EXPECT_EQ(lowLevel.setDSPBufferSize(0, 4), Result::ErrInvalidParam);
    EXPECT_EQ(lowLevel.setAdvancedSettings(nullptr), Result::ErrInvalidParam);
    // With only the two built-in drivers present, index 99 is past the end and -1 is below the
    // start.
    EXPECT_EQ(lowLevel.setDriver(99), Result::ErrInvalidParam);
    EXPECT_EQ(lowLevel.setDriver(-1), Result::ErrInvalidParam);
    EXPECT_EQ(lowLevel.getDriverInfo(99, nullptr, 0, nullptr, nullptr, nullptr, nullptr), Result::ErrInvalidParam);
    EXPECT_EQ(lowLevel.getNumDrivers(nullptr), Result::ErrInvalidParam);
    EXPECT_EQ(studio.registerPlugin(nullptr), Result::ErrInvalidParam);
}

// Without fake drivers only two built-in drivers exist: the null output at index 0, which is also
// the default, and the WAV file writer at index 1.
TEST_F(SoundTest, DriversWithoutASystemDevice) {
    createSystem();
    int count = 0, current = -1;
    ASSERT_EQ(lowLevel.getNumDrivers(&count), Result::Ok);
    ASSERT_EQ(count, 2);
    char name[64];
    int rate = 0, channels = 0;
    sound::SpeakerMode mode{};
    sound::Guid guid;
    ASSERT_EQ(lowLevel.getDriverInfo(0, name, sizeof name, &guid, &rate, &mode, &channels), Result::Ok);
    EXPECT_STREQ(name, "Null output");
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(mode, sound::SpeakerMode::Stereo);
    EXPECT_EQ(channels, 2);
    EXPECT_FALSE(guid.isZero());
    ASSERT_EQ(lowLevel.getDriverInfo(1, name, sizeof name, nullptr, nullptr, nullptr, nullptr), Result::Ok);
    EXPECT_STREQ(name, "WAV file output");
    // A short buffer gets a cut, terminated name.
    char shortName[5];
    ASSERT_EQ(lowLevel.getDriverInfo(0, shortName, sizeof shortName, nullptr, nullptr, nullptr, nullptr), Result::Ok);
    EXPECT_STREQ(shortName, "Null");
    EXPECT_EQ(lowLevel.getDriver(&current), Result::Ok);
    EXPECT_EQ(current, 0);
    sound::OutputType type{};
    ASSERT_EQ(studio.initialize(64, 0, 0, nullptr), Result::Ok);
    EXPECT_EQ(lowLevel.getOutput(&type), Result::Ok);
    // Initialising on the default driver gives the no-sound output type.
    EXPECT_EQ(type, sound::OutputType::NoSound);
    EXPECT_EQ(studio.update(), Result::Ok);
}

TEST_F(SoundTest, FakeDriversAreListedBeforeTheNullOutput) {
    // Two fake drivers are listed ahead of the built-in ones, so the count becomes 2 + 2 = 4 and
    // the null output moves to index 2. The second fake gives only a name and a rate.
    sound::hooks::setFakeDrivers({{"Speakers", 44100, sound::SpeakerMode::FivePointOne, 6}, {"Speakers", 96000}});
    createSystem();
    int count = 0;
    ASSERT_EQ(lowLevel.getNumDrivers(&count), Result::Ok);
    ASSERT_EQ(count, 4);
    char name[64];
    int rate = 0, channels = 0;
    sound::SpeakerMode mode{};
    ASSERT_EQ(lowLevel.getDriverInfo(0, name, sizeof name, nullptr, &rate, &mode, &channels), Result::Ok);
    EXPECT_STREQ(name, "Speakers");
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(mode, sound::SpeakerMode::FivePointOne);
    EXPECT_EQ(channels, 6);
    ASSERT_EQ(lowLevel.getDriverInfo(2, name, sizeof name, nullptr, nullptr, nullptr, nullptr), Result::Ok);
    EXPECT_STREQ(name, "Null output");
    // Index 1 now selects the second fake driver, not the WAV writer.
    EXPECT_EQ(lowLevel.setDriver(1), Result::Ok);
    int current = -1;
    EXPECT_EQ(lowLevel.getDriver(&current), Result::Ok);
    EXPECT_EQ(current, 1);
}

TEST_F(SoundTest, SetOutputPicksTheFirstDriverOfThatType) {
    createSystem();
    // The WAV writer is the first driver of its type, index 1 here. A type with no driver gets
    // ErrOutputNoDrivers, and auto-detect goes back to index 0.
    EXPECT_EQ(lowLevel.setOutput(sound::OutputType::WavWriter), Result::Ok);
    int current = -1;
    EXPECT_EQ(lowLevel.getDriver(&current), Result::Ok);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(lowLevel.setOutput(sound::OutputType::Sdl), Result::ErrOutputNoDrivers);
    EXPECT_EQ(lowLevel.setOutput(sound::OutputType::AutoDetect), Result::Ok);
    EXPECT_EQ(lowLevel.getDriver(&current), Result::Ok);
    EXPECT_EQ(current, 0);
}

TEST_F(SoundTest, VersionAndPlugins) {
    createSystem();
    unsigned version = 0;
    ASSERT_EQ(lowLevel.getVersion(&version), Result::Ok);
    // The same version is checked as hex and as decimal.
    EXPECT_EQ(version, 0x00010812u);
    EXPECT_EQ(version, 67602u);
    // The hook replaces the version reported from then on.
    sound::hooks::setReportedVersion(0x00010900);
    ASSERT_EQ(lowLevel.getVersion(&version), Result::Ok);
    EXPECT_EQ(version, 0x00010900u);
    ASSERT_EQ(studio.initialize(64, 0, 0, nullptr), Result::Ok);
    sound::DspDescription gain;
    std::snprintf(gain.name, sizeof gain.name, "Gain");
    unsigned first = 0, second = 0;
    // Registering the same description twice gives two distinct plugin handles rather than one
    // shared handle.
    EXPECT_EQ(studio.registerPlugin(&gain, &first), Result::Ok);
    EXPECT_EQ(studio.registerPlugin(&gain, &second), Result::Ok);
    EXPECT_NE(first, second);
}

TEST_F(SoundTest, InjectedFailuresAndCallCounts) {
    createSystem();
    // The next two calls of this method fail with the given result and the third succeeds. The
    // call counter counts failed calls too, so it reads 3.
    sound::hooks::failCall("System::getNumDrivers", Result::ErrInternal, 2);
    int count = 0;
    EXPECT_EQ(lowLevel.getNumDrivers(&count), Result::ErrInternal);
    EXPECT_EQ(lowLevel.getNumDrivers(&count), Result::ErrInternal);
    EXPECT_EQ(lowLevel.getNumDrivers(&count), Result::Ok);
    EXPECT_EQ(sound::hooks::callCount("System::getNumDrivers"), 3);
    // Resetting clears the counters that callCount reads.
    sound::hooks::resetCounters();
    EXPECT_EQ(sound::hooks::callCount("System::getNumDrivers"), 0);
}

TEST_F(SoundTest, ListenerAttributes) {
    startSystem(false);
    sound::Attributes3D a;
    a.position = {1, 2, 3};
    a.forward = {0, 0, -1};
    EXPECT_EQ(studio.setListenerAttributes(0, &a), Result::Ok);
    // Only listener 0 is accepted here; index 1 is refused.
    EXPECT_EQ(studio.setListenerAttributes(1, &a), Result::ErrInvalidParam);
    sound::Attributes3D b;
    EXPECT_EQ(studio.getListenerAttributes(0, &b), Result::Ok);
    EXPECT_EQ(b.position.z, 3.0f);
    EXPECT_EQ(b.forward.z, -1.0f);
    // A NaN in any component is refused with ErrInvalidFloat.
    a.position.x = std::nanf("");
    EXPECT_EQ(studio.setListenerAttributes(0, &a), Result::ErrInvalidFloat);
}

}  // namespace
}  // namespace sound_test

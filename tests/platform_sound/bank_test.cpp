// Banks in the project's format, WAV sample files, sample data.
#include <cctype>
#include <cmath>

#include "platform/sound/bank_format.h"
#include "sound_fixture.h"

namespace sound_test {
namespace {

using sound::Result;

// A valid magic and version line followed by the bank line. Both the good and the bad cases build
// on this header by appending event lines.
const char* const GOOD_HEADER =
    "VQBANK 1\n"
    "bank {11111111-2222-3333-4444-555555555555} bank:/demo\n";

TEST(SoundBankFormat, ParsesEveryField) {
    // Starts with a UTF-8 byte-order mark. It also has a comment line, a blank line, one CRLF
    // ending, and file names containing spaces and a backslash, all of which must parse.
    const std::string text = std::string("\xEF\xBB\xBF") + GOOD_HEADER +
                             "# a comment\n"
                             "\n"
                             "event {aaaaaaaa-0000-0000-0000-000000000001} event:/cars/dw5/door\r\n"
                             "  parameter state 0 1 1\n"
                             "  sample sounds\\door close.wav\n"
                             "  sample_when state 0.5 1 door open.wav\n"
                             "  length 1.25\n"
                             "  loop 1\n"
                             "  fadeout 0.5\n"
                             "  3d 1\n"
                             "  distance 2 50\n"
                             "event {aaaaaaaa-0000-0000-0000-000000000002} event:/ui/click\n";
    sound::BankData bank;
    std::string error;
    // The parser's error text is printed when the result is not Ok.
    ASSERT_EQ(sound::parseBank(text, &bank, &error), Result::Ok) << error;
    EXPECT_EQ(bank.name, "bank:/demo");
    EXPECT_EQ(bank.guid.data1, 0x11111111u);
    ASSERT_EQ(bank.events.size(), 2u);
    const sound::BankEvent& door = bank.events[0];
    EXPECT_EQ(door.path, "event:/cars/dw5/door");
    ASSERT_EQ(door.samples.size(), 2u);
    // Everything after the keyword is the file name, kept verbatim with its backslash and space.
    EXPECT_EQ(door.samples[0].file, "sounds\\door close.wav");
    EXPECT_FALSE(door.samples[0].conditional);
    EXPECT_TRUE(door.samples[1].conditional);
    // sample_when gives the parameter, then the minimum and another number, and the rest of the
    // line is the file, here a name with a space.
    EXPECT_EQ(door.samples[1].parameter, "state");
    EXPECT_EQ(door.samples[1].minimum, 0.5f);
    EXPECT_EQ(door.samples[1].file, "door open.wav");
    EXPECT_EQ(door.length, 1.25f);
    EXPECT_TRUE(door.loop);
    EXPECT_EQ(door.fadeOut, 0.5f);
    EXPECT_TRUE(door.is3D);
    EXPECT_EQ(door.minDistance, 2.0f);
    EXPECT_EQ(door.maxDistance, 50.0f);
    ASSERT_EQ(door.parameters.size(), 1u);
    // The third number of a parameter line is its default, here 1 within the range 0..1.
    EXPECT_EQ(door.parameters[0].defaultValue, 1.0f);
    const sound::BankEvent& click = bank.events[1];
    // An event with no property lines has no samples, no loop and a length of 0.
    EXPECT_TRUE(click.samples.empty());
    EXPECT_FALSE(click.loop);
    EXPECT_EQ(click.length, 0.0f);
}

TEST(SoundBankFormat, WriterOutputParses) {
    sound_bank::Bank b;
    b.name = "Car";
    b.guid = sound_bank::Guid::fromName("bank:/Car");
    sound_bank::Event e;
    e.guid = sound_bank::Guid::fromName("event:/cars/car/door");
    e.path = "event:/cars/car/door";
    e.sample = "door.wav";
    // One conditional sample plus the main sample, which is why two samples are expected after
    // parsing.
    e.conditionalSamples.push_back({"state", 1, 1, "open.wav"});
    e.parameters.push_back({"state", 0, 1, 0});
    e.length = 0.75f;
    e.fadeOut = 0.1f;
    e.is3D = true;
    e.minDistance = 1.5f;
    e.maxDistance = 30;
    b.events.push_back(e);
    sound::BankData parsed;
    std::string error;
    ASSERT_EQ(sound::parseBank(sound_bank::formatBank(b), &parsed, &error), Result::Ok) << error;
    ASSERT_EQ(parsed.events.size(), 1u);
    EXPECT_EQ(parsed.name, "bank:/Car");
    EXPECT_EQ(parsed.events[0].length, 0.75f);
    EXPECT_EQ(parsed.events[0].fadeOut, 0.1f);
    EXPECT_EQ(parsed.events[0].minDistance, 1.5f);
    EXPECT_EQ(parsed.events[0].samples.size(), 2u);
    char text[39];
    sound::formatGuid(parsed.events[0].guid, text);
    // The engine's formatter and the writer's toString must spell the same GUID identically, or
    // banks written by the tool would not match lookups.
    EXPECT_EQ(std::string(text), e.guid.toString());
}

struct BadBank {
    const char* what;
    std::string text;
    Result expected;
};

class SoundBankFormatBad : public ::testing::TestWithParam<BadBank> {};

// A refused bank must also leave no events behind, so callers never see a partly parsed bank.
TEST_P(SoundBankFormatBad, IsRefused) {
    sound::BankData bank;
    EXPECT_EQ(sound::parseBank(GetParam().text, &bank), GetParam().expected) << GetParam().what;
    EXPECT_TRUE(bank.events.empty());
}

// Test names from the cases' descriptions.
template <class T>
std::string caseName(const ::testing::TestParamInfo<T>& info) {
    // Test names may hold only letters, digits and underscores, so every other character becomes
    // '_'. For example, "distance min > max" becomes "distance_min___max".
    std::string name;
    // The cast to unsigned char keeps isalnum defined for bytes above 127.
    for (const char* c = info.param.what; *c; ++c) name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// A complete event line with no properties, appended after GOOD_HEADER by the cases below.
const std::string EVENT = "event {aaaaaaaa-0000-0000-0000-000000000001} event:/x\n";

// Text that is not this format at all gets ErrFormat, a newer version gets ErrVersion, and
// anything wrong after a valid magic line gets ErrFileBad, including a magic line with no newline.
// Parameter names compare without regard to case: "p" then "P" is refused as a repeat.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundBankFormatBad,
    ::testing::Values(
        BadBank{"empty", "", Result::ErrFormat},
        BadBank{"binary bank of another format", std::string("RIFF\x10\0\0\0FEV FMT ", 16) + std::string(64, '\0'),
                Result::ErrFormat},
        BadBank{"wrong magic", "BANK 1\n", Result::ErrFormat},
        BadBank{"later version", "VQBANK 2\nbank {11111111-2222-3333-4444-555555555555}\n", Result::ErrVersion},
        BadBank{"magic only", "VQBANK 1", Result::ErrFileBad},
        BadBank{"no bank line", "VQBANK 1\n" + EVENT, Result::ErrFileBad},
        BadBank{"bad bank guid", "VQBANK 1\nbank {1111-2222}\n", Result::ErrFileBad},
        BadBank{"zero bank guid", "VQBANK 1\nbank {00000000-0000-0000-0000-000000000000}\n", Result::ErrFileBad},
        BadBank{"two bank lines", std::string(GOOD_HEADER) + GOOD_HEADER + "", Result::ErrFileBad},
        BadBank{"event without path", std::string(GOOD_HEADER) + "event {aaaaaaaa-0000-0000-0000-000000000001}\n",
                Result::ErrFileBad},
        BadBank{"duplicate event guid", GOOD_HEADER + EVENT + EVENT, Result::ErrFileBad},
        BadBank{"property before event", std::string(GOOD_HEADER) + "length 1\n", Result::ErrFileBad},
        BadBank{"unknown keyword", GOOD_HEADER + EVENT + "volume 1\n", Result::ErrFileBad},
        BadBank{"negative length", GOOD_HEADER + EVENT + "length -1\n", Result::ErrFileBad},
        BadBank{"non-number length", GOOD_HEADER + EVENT + "length 1,5\n", Result::ErrFileBad},
        BadBank{"infinite fade", GOOD_HEADER + EVENT + "fadeout inf\n", Result::ErrFileBad},
        BadBank{"loop flag 2", GOOD_HEADER + EVENT + "loop 2\n", Result::ErrFileBad},
        BadBank{"distance min > max", GOOD_HEADER + EVENT + "distance 5 1\n", Result::ErrFileBad},
        BadBank{"parameter range reversed", GOOD_HEADER + EVENT + "parameter p 1 0\n", Result::ErrFileBad},
        BadBank{"parameter default out of range", GOOD_HEADER + EVENT + "parameter p 0 1 2\n", Result::ErrFileBad},
        BadBank{"parameter twice", GOOD_HEADER + EVENT + "parameter p 0 1\nparameter P 0 2\n", Result::ErrFileBad},
        BadBank{"sample without file", GOOD_HEADER + EVENT + "sample\n", Result::ErrFileBad},
        BadBank{"condition on a missing parameter", GOOD_HEADER + EVENT + "sample_when q 0 1 a.wav\n",
                Result::ErrFileBad}),
    caseName<BadBank>);

// A hundred distinct, well-formed parameter lines on one event are still refused, so parameters
// per event are capped below 100.
TEST(SoundBankFormat, TooManyParametersIsRefusedWithoutGrowing) {
    std::string text = GOOD_HEADER + EVENT;
    for (int i = 0; i < 100; ++i) text += "parameter p" + std::to_string(i) + " 0 1\n";
    sound::BankData bank;
    EXPECT_EQ(sound::parseBank(text, &bank), Result::ErrFileBad);
}

// --- WAV decoding ---------------------------------------------------------------------------

struct WavCase {
    const char* what;
    sound_bank::SampleFormat format;
    int channels;
    int bits;
    // The largest error allowed per sample after encoding and decoding: coarse for 8-bit, tighter
    // for 16- and 24-bit, and none for float.
    float tolerance;
};

class SoundWavFormats : public ::testing::TestWithParam<WavCase> {};

TEST_P(SoundWavFormats, DecodeToTheWrittenValues) {
    const WavCase& c = GetParam();
    sound_bank::Wav wav;
    wav.sampleRate = 22050;
    wav.channels = c.channels;
    wav.format = c.format;
    // Samples run from -50/64 = -0.78125 to 49/64 = 0.765625, all inside -1..1 so none clip; the
    // same list is interleaved as pairs for stereo.
    for (int i = 0; i < 100; ++i) wav.samples.push_back(float(i - 50) / 64.0f);
    sound::PcmData pcm;
    ASSERT_EQ(sound::decodeWav(sound_bank::encodeWav(wav), &pcm), Result::Ok);
    EXPECT_EQ(pcm.sampleRate, 22050);
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.bitsPerSample, c.bits);
    EXPECT_EQ(pcm.isFloat, c.format == sound_bank::SampleFormat::Float32);
    ASSERT_EQ(pcm.samples.size(), 100u);
    // 100 samples make 100 frames in mono and 50 in stereo.
    EXPECT_EQ(pcm.frames(), std::size_t(100 / c.channels));
    for (int i = 0; i < 100; ++i) EXPECT_NEAR(pcm.samples[std::size_t(i)], wav.samples[std::size_t(i)], c.tolerance) << i;
}

// Each case's text becomes its test name through caseName.
INSTANTIATE_TEST_SUITE_P(Formats, SoundWavFormats,
                         ::testing::Values(WavCase{"pcm8_mono", sound_bank::SampleFormat::Pcm8, 1, 8, 1.0f / 100},
                                           WavCase{"pcm16_mono", sound_bank::SampleFormat::Pcm16, 1, 16, 1.0f / 30000},
                                           WavCase{"pcm16_stereo", sound_bank::SampleFormat::Pcm16, 2, 16, 1.0f / 30000},
                                           WavCase{"pcm24_mono", sound_bank::SampleFormat::Pcm24, 1, 24, 1e-6f},
                                           WavCase{"pcm24_stereo", sound_bank::SampleFormat::Pcm24, 2, 24, 1e-6f},
                                           WavCase{"float_mono", sound_bank::SampleFormat::Float32, 1, 32, 0},
                                           WavCase{"float_stereo", sound_bank::SampleFormat::Float32, 2, 32, 0}),
                         caseName<WavCase>);

// Little-endian, lowest byte first, so 16 becomes the bytes 10 00 00 00.
std::string put32(std::uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
    return s;
}

// Builds a 16-byte format chunk: tag, channels, rate, byte rate, block align and bits. Channels,
// block and bits are written as one byte plus a zero high byte, which is enough for the small
// values used here.
std::string fmtChunk(int tag, int channels, int rate, int block, int bits) {
    std::string f = "fmt " + put32(16);
    f += char(tag & 0xFF); f += char(tag >> 8);
    f += char(channels); f += '\0';
    // The byte rate is rate times block align, for example 48000 * 2 = 96000.
    f += put32(std::uint32_t(rate)) + put32(std::uint32_t(rate * block));
    f += char(block); f += '\0';
    f += char(bits); f += '\0';
    return f;
}

// The RIFF size counts "WAVE" and the body, which is the whole file minus the first eight bytes.
std::string riff(const std::string& body) { return "RIFF" + put32(std::uint32_t(4 + body.size())) + "WAVE" + body; }

struct BadWav {
    const char* what;
    std::string bytes;
    Result expected;
};

class SoundWavBad : public ::testing::TestWithParam<BadWav> {};

TEST_P(SoundWavBad, IsRefused) {
    sound::PcmData pcm;
    EXPECT_EQ(sound::decodeWav(GetParam().bytes, &pcm), GetParam().expected) << GetParam().what;
    // A refused file must leave no decoded samples behind.
    EXPECT_TRUE(pcm.samples.empty());
}

// Not RIFF/WAVE gives ErrFormat, broken structure gives ErrFileBad, and a readable but unsupported
// encoding (tag 2, three channels, 12-bit) gives ErrFormat. Block align must be channels * bits /
// 8: 2 * 16 / 8 = 4, not 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoundWavBad,
    ::testing::Values(
        BadWav{"empty", "", Result::ErrFormat},
        BadWav{"not RIFF", "OggS" + std::string(40, '\0'), Result::ErrFormat},
        BadWav{"RIFF but not WAVE", "RIFF" + put32(4) + "AVI ", Result::ErrFormat},
        BadWav{"no chunks", riff(""), Result::ErrFileBad},
        BadWav{"no data chunk", riff(fmtChunk(1, 1, 48000, 2, 16)), Result::ErrFileBad},
        BadWav{"no fmt chunk", riff("data" + put32(4) + "abcd"), Result::ErrFileBad},
        BadWav{"data runs past the end (no huge allocation)",
               riff(fmtChunk(1, 1, 48000, 2, 16) + "data" + put32(0xFFFFFFF0u) + "abcd"), Result::ErrFileBad},
        BadWav{"short fmt", riff("fmt " + put32(4) + "abcd" + "data" + put32(0)), Result::ErrFileBad},
        BadWav{"ADPCM", riff(fmtChunk(2, 1, 48000, 2, 16) + "data" + put32(2) + "ab"), Result::ErrFormat},
        BadWav{"three channels", riff(fmtChunk(1, 3, 48000, 6, 16) + "data" + put32(6) + "abcdef"), Result::ErrFormat},
        BadWav{"12-bit", riff(fmtChunk(1, 1, 48000, 2, 12) + "data" + put32(2) + "ab"), Result::ErrFormat},
        BadWav{"block align wrong", riff(fmtChunk(1, 2, 48000, 2, 16) + "data" + put32(4) + "abcd"), Result::ErrFileBad},
        BadWav{"rate 0", riff(fmtChunk(1, 1, 0, 2, 16) + "data" + put32(2) + "ab"), Result::ErrFileBad}),
    caseName<BadWav>);

TEST_F(SoundTest, WavFilesOnDisk) {
    sound::PcmData pcm;
    // Both a missing file and a path naming a folder report ErrFileNotFound.
    EXPECT_EQ(sound::readWavFile(path("missing.wav"), &pcm), Result::ErrFileNotFound);
    EXPECT_EQ(sound::readWavFile(path(""), &pcm), Result::ErrFileNotFound);  // a folder
    writeSamples("a.wav", {0.25f, -0.25f}, 44100, 2);
    ASSERT_EQ(sound::readWavFile(path("a.wav"), &pcm), Result::Ok);
    // Two samples across two channels make one frame, and samples[1] is its second channel.
    EXPECT_EQ(pcm.frames(), 1u);
    EXPECT_NEAR(pcm.samples[1], -0.25f, 1e-4f);
}

// --- Banks in the engine ----------------------------------------------------------------------

TEST_F(SoundTest, LoadsBanksAndFindsEvents) {
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 0.5f, 48000));
    const std::string file = writeBank("Music", {event("event:/showrooms/Hall", "tone.wav", 2, true),
                                                 event("event:/ui/click", "tone.wav")});
    startSystem(false);
    sound::studio::Bank bank;
    ASSERT_EQ(studio.loadBankFile(file.c_str(), sound::studio::LOAD_BANK_NORMAL, &bank), Result::Ok);
    // The load counter shows below that the repeated load is refused before the file is read
    // again.
    EXPECT_EQ(sound::hooks::bankFileLoads(), 1);
    int count = 0;
    EXPECT_EQ(bank.getEventCount(&count), Result::Ok);
    EXPECT_EQ(count, 2);
    sound::Guid id;
    EXPECT_EQ(bank.getID(&id), Result::Ok);
    EXPECT_EQ(id, toGuid(sound_bank::Guid::fromName("bank:/Music")));

    sound::studio::EventDescription byId, byPath;
    const sound::Guid hall = toGuid(sound_bank::Guid::fromName("event:/showrooms/Hall"));
    ASSERT_EQ(studio.getEventByID(&hall, &byId), Result::Ok);
    // Lookup by path ignores case, and both lookups yield the same description handle.
    ASSERT_EQ(studio.getEvent("EVENT:/showrooms/hall", &byPath), Result::Ok);  // case ignored
    EXPECT_EQ(byId.handle, byPath.handle);
    char name[64];
    int retrieved = 0;
    EXPECT_EQ(byId.getPath(name, sizeof name, &retrieved), Result::Ok);
    EXPECT_STREQ(name, "event:/showrooms/Hall");
    // 21 characters of "event:/showrooms/Hall" plus the terminator make 22.
    EXPECT_EQ(retrieved, 22);
    char cut[6];
    // Six bytes hold "event" and the terminator; the cut is reported as ErrTruncated, not Ok.
    EXPECT_EQ(byId.getPath(cut, sizeof cut, nullptr), Result::ErrTruncated);
    EXPECT_STREQ(cut, "event");
    int length = 0;
    EXPECT_EQ(byId.getLength(&length), Result::Ok);
    // The hall event reports a length before any sample data is loaded, unlike the tone event in
    // SampleDataLoadsOnceAndIsReferenceCounted.
    EXPECT_EQ(length, 2000);
    bool oneshot = true, is3D = true;
    EXPECT_EQ(byId.isOneshot(&oneshot), Result::Ok);
    EXPECT_FALSE(oneshot);
    EXPECT_EQ(byId.is3D(&is3D), Result::Ok);
    EXPECT_FALSE(is3D);

    const sound::Guid unknown = toGuid(sound_bank::Guid::fromName("event:/nothing"));
    sound::studio::EventDescription none;
    // Neither an unknown GUID nor the zero GUID finds an event, and the output description is left
    // invalid.
    EXPECT_EQ(studio.getEventByID(&unknown, &none), Result::ErrEventNotFound);
    const sound::Guid zero;
    EXPECT_EQ(studio.getEventByID(&zero, &none), Result::ErrEventNotFound);
    EXPECT_FALSE(none.isValid());

    // The same bank again: refused, nothing parsed into a second copy.
    sound::studio::Bank again;
    // Loading a bank already loaded is refused, leaves the output invalid and does not count as a
    // file load.
    EXPECT_EQ(studio.loadBankFile(file.c_str(), 0, &again), Result::ErrEventAlreadyLoaded);
    EXPECT_FALSE(again.isValid());
    EXPECT_EQ(sound::hooks::bankFileLoads(), 1);

    // Unloading frees the descriptions and their instances.
    sound::studio::EventInstance instance;
    ASSERT_EQ(byId.createInstance(&instance), Result::Ok);
    // Unloading invalidates the bank, the descriptions it held and their instances at once,
    // without waiting for an update.
    EXPECT_EQ(bank.unload(), Result::Ok);
    EXPECT_FALSE(bank.isValid());
    EXPECT_FALSE(byId.isValid());
    EXPECT_FALSE(instance.isValid());
    EXPECT_EQ(instance.start(), Result::ErrInvalidHandle);
    EXPECT_EQ(studio.getEventByID(&hall, &byId), Result::ErrEventNotFound);
    EXPECT_EQ(studio.update(), Result::Ok);
    // And it loads again.
    ASSERT_EQ(studio.loadBankFile(file.c_str(), 0, &bank), Result::Ok);
    EXPECT_EQ(studio.getEventByID(&hall, &byId), Result::Ok);
}

TEST_F(SoundTest, BankFilesThatFailToLoad) {
    startSystem(false);
    sound::studio::Bank bank;
    EXPECT_EQ(studio.loadBankFile(path("missing.bank").c_str(), 0, &bank), Result::ErrFileNotFound);
    // An empty path and a null path are both bad parameters, not missing files.
    EXPECT_EQ(studio.loadBankFile("", 0, &bank), Result::ErrInvalidParam);
    EXPECT_EQ(studio.loadBankFile(nullptr, 0, &bank), Result::ErrInvalidParam);
    // A binary bank of another format.
    ASSERT_TRUE(sound_bank::writeTextFile(path("foreign.bank"), std::string("RIFF\x20\0\0\0FEV FMT \x01\x02", 18)));
    EXPECT_EQ(studio.loadBankFile(path("foreign.bank").c_str(), 0, &bank), Result::ErrFormat);
    ASSERT_TRUE(sound_bank::writeTextFile(path("bad.bank"), "VQBANK 1\nbank {nope}\n"));
    EXPECT_EQ(studio.loadBankFile(path("bad.bank").c_str(), 0, &bank), Result::ErrFileBad);
    // Too large to be one of ours, whatever it holds.
    {
        std::FILE* f = std::fopen(path("huge.bank").c_str(), "wb");
        ASSERT_TRUE(f);
        // Seeking past the end and writing one byte makes the file MAX_BANK_FILE_BYTES + 11 bytes
        // long.
        std::fseek(f, long(sound::MAX_BANK_FILE_BYTES) + 10, SEEK_SET);
        std::fputc(0, f);
        std::fclose(f);
    }
    EXPECT_EQ(studio.loadBankFile(path("huge.bank").c_str(), 0, &bank), Result::ErrFormat);
    EXPECT_FALSE(bank.isValid());
    int count = -1;
    // None of the failed loads left a bank registered or counted as a file load.
    EXPECT_EQ(studio.getBankCount(&count), Result::Ok);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(sound::hooks::bankFileLoads(), 0);
}

// Loads of sample data are counted per description: two loads read the file once, and two unloads
// are needed before a third is refused.
TEST_F(SoundTest, SampleDataLoadsOnceAndIsReferenceCounted) {
    writeSamples("tone.wav", sound_bank::constantTone(0.5f, 0.25f, 48000));
    const std::string file = writeBank("b", {event("event:/tone", "tone.wav"), event("event:/broken", "missing.wav"),
                                             event("event:/silent", "")});
    startSystem(false);
    sound::studio::Bank bank;
    ASSERT_EQ(studio.loadBankFile(file.c_str(), 0, &bank), Result::Ok);
    sound::studio::EventDescription tone, broken, silent;
    ASSERT_EQ(studio.getEvent("event:/tone", &tone), Result::Ok);
    ASSERT_EQ(studio.getEvent("event:/broken", &broken), Result::Ok);
    ASSERT_EQ(studio.getEvent("event:/silent", &silent), Result::Ok);
    sound::studio::LoadingState st{};
    EXPECT_EQ(tone.getSampleLoadingState(&st), Result::Ok);
    EXPECT_EQ(st, sound::studio::LoadingState::Unloaded);
    int length = -1;
    EXPECT_EQ(tone.getLength(&length), Result::Ok);
    EXPECT_EQ(length, 0);  // not known before the samples are loaded
    EXPECT_EQ(tone.loadSampleData(), Result::Ok);
    EXPECT_EQ(tone.loadSampleData(), Result::Ok);
    EXPECT_EQ(sound::hooks::sampleDataLoads(), 1);
    EXPECT_EQ(tone.getLength(&length), Result::Ok);
    // After loading, the length becomes known from the samples.
    EXPECT_EQ(length, 250);
    EXPECT_EQ(tone.getSampleLoadingState(&st), Result::Ok);
    EXPECT_EQ(st, sound::studio::LoadingState::Loaded);
    EXPECT_EQ(tone.unloadSampleData(), Result::Ok);
    EXPECT_EQ(tone.unloadSampleData(), Result::Ok);
    // A third unload after two loads is refused.
    EXPECT_EQ(tone.unloadSampleData(), Result::ErrStudioNotLoaded);
    EXPECT_EQ(tone.getSampleLoadingState(&st), Result::Ok);
    EXPECT_EQ(st, sound::studio::LoadingState::Unloaded);

    // A missing sample file fails the load, leaves the state at Error, and gives nothing to
    // unload.
    EXPECT_EQ(broken.loadSampleData(), Result::ErrFileNotFound);
    EXPECT_EQ(broken.getSampleLoadingState(&st), Result::Ok);
    EXPECT_EQ(st, sound::studio::LoadingState::Error);
    EXPECT_EQ(broken.unloadSampleData(), Result::ErrStudioNotLoaded);
    // An event whose samples do not load still runs its timeline, silently.
    sound::studio::EventInstance instance;
    ASSERT_EQ(broken.createInstance(&instance), Result::Ok);
    EXPECT_EQ(instance.start(), Result::Ok);
    step(0.1);
    EXPECT_EQ(state(instance), sound::studio::PlaybackState::Stopped);  // no length: nothing to play

    // An event with an empty sample name has nothing to read, and loading succeeds.
    EXPECT_EQ(silent.loadSampleData(), Result::Ok);
    int count = 0;
    // Only instances of the tone event count here, and none were made from it.
    EXPECT_EQ(tone.getInstanceCount(&count), Result::Ok);
    EXPECT_EQ(count, 0);
}

// Sample names are resolved from the bank file's folder, with backslashes accepted as separators.
// sfx/sub.bank plus "sounds\tone.wav" finds sfx/sounds/tone.wav.
TEST_F(SoundTest, SamplesRelativeToTheBankFolder) {
    std::filesystem::create_directories(path("sfx/sounds"));
    writeSamples("sfx/sounds/tone.wav", sound_bank::constantTone(0.5f, 0.25f, 48000));
    sound_bank::Bank b;
    b.name = "sub";
    b.guid = sound_bank::Guid::fromName("bank:/sub");
    b.events.push_back(event("event:/tone", "sounds\\tone.wav"));  // written on Windows
    ASSERT_TRUE(sound_bank::writeBank(path("sfx/sub.bank"), b));
    startSystem(false);
    sound::studio::Bank bank;
    ASSERT_EQ(studio.loadBankFile(path("sfx/sub.bank").c_str(), 0, &bank), Result::Ok);
    sound::studio::EventDescription d;
    ASSERT_EQ(studio.getEvent("event:/tone", &d), Result::Ok);
    EXPECT_EQ(d.loadSampleData(), Result::Ok);
}

}  // namespace
}  // namespace sound_test

namespace sound_test {
namespace {

// Damaged copies of good files: every answer is a result, never a crash or an overrun (the
// sanitizer build checks the memory side).
TEST(SoundMalformedInput, DamagedWavAndBankFilesGiveResults) {
    // Starts from a valid 24-bit stereo WAV and a valid bank whose event has a parameter and a
    // conditional sample, so damage can hit every part of both formats.
    sound_bank::Wav wav;
    wav.channels = 2;
    wav.format = sound_bank::SampleFormat::Pcm24;
    wav.samples = sound_bank::sineTone(440, 0.5f, 0.01f, 48000);
    const std::string goodWav = sound_bank::encodeWav(wav);
    sound_bank::Bank bank;
    bank.name = "b";
    bank.guid = sound_bank::Guid::fromName("bank:/b");
    sound_bank::Event e;
    e.guid = sound_bank::Guid::fromName("event:/e");
    e.path = "event:/e";
    e.sample = "e.wav";
    e.parameters.push_back({"p", 0, 1, 0});
    e.conditionalSamples.push_back({"p", 0.5f, 1, "f.wav"});
    e.is3D = true;
    bank.events.push_back(e);
    const std::string goodBank = sound_bank::formatBank(bank);

    // A fixed seed makes every run apply the same damage, so a failing round can be repeated.
    std::uint32_t state = 12345;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        // The low bits of this kind of generator repeat with short periods, so only the higher
        // bits are returned.
        return state >> 8;
    };
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string w = goodWav, b = goodBank;
        // Between one and four bytes are changed in each file every round.
        const int edits = 1 + int(next() % 4);
        for (int i = 0; i < edits; ++i) {
            // WAV bytes may become any value. Bank bytes are drawn only from the 24 characters the
            // text format uses, so the damaged text stays close to plausible input.
            w[next() % w.size()] = char(next());
            b[next() % b.size()] = char(" 0123456789.-{}abcdefx\n#"[next() % 24]);
        }
        // One round in five truncates each file. next() % size is always below the size and can be
        // 0, which leaves an empty file.
        if (next() % 5 == 0) w.resize(next() % w.size());
        if (next() % 5 == 0) b.resize(next() % b.size());
        sound::PcmData pcm;
        const sound::Result wr = sound::decodeWav(w, &pcm);
        if (wr == sound::Result::Ok) {
            ++accepted;
            // Any WAV that is accepted must still be mono or stereo, with whole frames only.
            EXPECT_TRUE(pcm.channels == 1 || pcm.channels == 2);
            EXPECT_EQ(pcm.samples.size() % std::size_t(pcm.channels), 0u);
            // Decoded samples may not outnumber what the file's bytes could hold. The bound of
            // four samples per three bytes is above the one sample per byte of the narrowest
            // format.
            EXPECT_LE(pcm.samples.size() * 3, w.size() * 4);
        } else {
            EXPECT_TRUE(pcm.samples.empty());
        }
        sound::BankData data;
        const sound::Result br = sound::parseBank(b, &data);
        // A refused bank leaves no events, the same rule the table-driven cases check.
        if (br != sound::Result::Ok) {
            EXPECT_TRUE(data.events.empty());
        }
    }
    EXPECT_GT(accepted, 0);  // damage in the sample bytes is still a valid file
}

}  // namespace
}  // namespace sound_test

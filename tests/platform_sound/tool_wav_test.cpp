// WAV files written by the Debian sox and ffmpeg tools, in every integer and float layout the
// reader takes, mono and stereo, plain and WAVE_FORMAT_EXTENSIBLE, with other chunks around
// "data" and odd-sized chunks with their pad byte: decoded and played back sample for sample.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "sound_fixture.h"

namespace sound_test {
namespace {

using sound::Result;

constexpr int RATE = 48000;      // the engine's rate: playback copies the samples unchanged
constexpr std::size_t FRAMES = 1001;  // odd: 8-bit mono data gets a pad byte

// What the tool's file must show, so that each case covers the layout it names.
enum Layout : unsigned {
    Plain = 0,
    Extensible = 1,       // format tag 0xFFFE
    ChunkBeforeData = 2,  // a chunk other than "fmt " before "data"
    ChunkAfterData = 4,
    OddChunk = 8,         // a chunk of odd size, followed by its pad byte
};

struct ToolCase {
    const char* name;
    const char* tool;     // "sox" or "ffmpeg"
    const char* encoding; // sox: "-e <encoding> -b <bits>"; ffmpeg: "-c:a <codec>" and options
    int channels;
    int bits;
    bool isFloat;
    unsigned layout;
};
void PrintTo(const ToolCase& c, std::ostream* os) { *os << c.name; }

const ToolCase kCases[] = {
    {"sox_u8_mono", "sox", "-e unsigned-integer -b 8", 1, 8, false, OddChunk},
    {"sox_s16_stereo", "sox", "-e signed-integer -b 16", 2, 16, false, Plain},
    {"sox_s24_mono", "sox", "-e signed-integer -b 24", 1, 24, false, Extensible | ChunkBeforeData},
    {"sox_s32_stereo", "sox", "-e signed-integer -b 32", 2, 32, false, Extensible | ChunkBeforeData},
    {"sox_f32_mono", "sox", "-e floating-point -b 32", 1, 32, true, ChunkBeforeData},
    {"sox_f64_stereo", "sox", "-e floating-point -b 64", 2, 64, true, ChunkBeforeData},
    {"ffmpeg_u8_mono_info_and_peak", "ffmpeg", "-c:a pcm_u8 -metadata title=odd -write_peak on -peak_format 1", 1, 8, false,
     ChunkBeforeData | ChunkAfterData | OddChunk},
    {"ffmpeg_s16_stereo_bext", "ffmpeg", "-c:a pcm_s16le -write_bext 1 -metadata title=x", 2, 16, false,
     ChunkBeforeData},
    {"ffmpeg_s24_stereo", "ffmpeg", "-c:a pcm_s24le", 2, 24, false, Extensible | ChunkBeforeData},
    {"ffmpeg_s32_mono", "ffmpeg", "-c:a pcm_s32le", 1, 32, false, Extensible | ChunkBeforeData},
    {"ffmpeg_f32_stereo", "ffmpeg", "-c:a pcm_f32le", 2, 32, true, Extensible | ChunkBeforeData},
    {"ffmpeg_f64_mono", "ffmpeg", "-c:a pcm_f64le", 1, 64, true, Extensible | ChunkBeforeData},
    {"ffmpeg_s16_mono_peak", "ffmpeg", "-c:a pcm_s16le -write_peak on", 1, 16, false, ChunkBeforeData | ChunkAfterData},
};

// The source signal: distinct values over most of -1 .. 1, the two channels apart.
float source(std::size_t frame, int channel) {
    return float(int((frame * 37 + std::size_t(channel) * 101) % 191) - 95) / 100.0f;
}

// Largest error a correct reader may show: one step of the stored integer; for float, what the
// tools' own conversions lose (sox goes through 32-bit integers).
float stepOf(const ToolCase& c) {
    if (c.isFloat) return 1e-7f;
    return 1.0f / float(1u << (c.bits - 1)) + 1e-7f;
}

// The layout properties of a RIFF/WAVE file, from walking its chunks.
unsigned layoutOf(const std::string& bytes) {
    unsigned found = Plain;
    bool seenData = false;
    for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
        const std::string id(bytes, pos, 4);
        const std::size_t size = std::size_t(p[4]) | std::size_t(p[5]) << 8 | std::size_t(p[6]) << 16 |
                                 std::size_t(p[7]) << 24;
        if (id == "fmt " && size >= 2 && p[8] == 0xFE && p[9] == 0xFF) found |= Extensible;
        if (id == "data") seenData = true;
        else if (id != "fmt ") found |= seenData ? ChunkAfterData : ChunkBeforeData;
        if (size % 2 == 1 && pos + 8 + size < bytes.size()) found |= OddChunk;
        pos += 8 + size + size % 2;
    }
    return found;
}

class ToolWav : public SoundTest, public ::testing::WithParamInterface<ToolCase> {
protected:
    // The tool's WAV file made from the source signal.
    std::string makeFile() {
        const ToolCase& c = GetParam();
        const std::string raw = path("source.f32"), wav = path(std::string(c.name) + ".wav");
        {
            std::ofstream out(raw, std::ios::binary);
            for (std::size_t i = 0; i < FRAMES; ++i)
                for (int ch = 0; ch < c.channels; ++ch) {
                    const float v = source(i, ch);
                    out.write(reinterpret_cast<const char*>(&v), sizeof v);
                }
        }
        const std::string format = " -r " + std::to_string(RATE) + " -c " + std::to_string(c.channels);
        std::string command;
        if (std::string(c.tool) == "sox")  // -D: no dither, so the values stay exact
            command = "sox -D -t raw -e floating-point -b 32" + format + " '" + raw + "' " + c.encoding + " '" + wav + "'";
        else
            command = "ffmpeg -nostdin -v error -y -f f32le -ar " + std::to_string(RATE) + " -ac " +
                      std::to_string(c.channels) + " -i '" + raw + "' " + c.encoding + " '" + wav + "'";
        EXPECT_EQ(std::system(command.c_str()), 0) << command << " (scripts/setup installs sox and ffmpeg)";
        return wav;
    }
};

TEST_P(ToolWav, DecodesEverySample) {
    const ToolCase& c = GetParam();
    const std::string wav = makeFile();
    std::string bytes;
    ASSERT_EQ(sound::readFileLimited(wav, sound::MAX_SAMPLE_FILE_BYTES, &bytes), Result::Ok);
    EXPECT_EQ(layoutOf(bytes) & c.layout, c.layout) << "the tool's file lacks the layout this case is about";

    sound::PcmData pcm;
    ASSERT_EQ(sound::readWavFile(wav, &pcm), Result::Ok);
    EXPECT_EQ(pcm.sampleRate, RATE);
    EXPECT_EQ(pcm.channels, c.channels);
    EXPECT_EQ(pcm.bitsPerSample, c.bits);
    EXPECT_EQ(pcm.isFloat, c.isFloat);
    ASSERT_EQ(pcm.frames(), FRAMES);
    float worst = 0;
    for (std::size_t i = 0; i < FRAMES; ++i)
        for (int ch = 0; ch < c.channels; ++ch)
            worst = std::max(worst, std::fabs(pcm.samples[i * std::size_t(c.channels) + std::size_t(ch)] - source(i, ch)));
    EXPECT_LE(worst, stepOf(c));
}

TEST_P(ToolWav, PlaysEverySample) {
    const ToolCase& c = GetParam();
    const std::string wav = makeFile();
    sound_bank::Event e = event("event:/tool", wav.substr(wav.rfind('/') + 1));
    const std::string bank = writeBank("tool", {e});
    startSystem();
    auto instance = instanceOf(bank, "event:/tool");
    ASSERT_EQ(instance.start(), Result::Ok);
    step(0.05);  // beyond the 21 ms of the sample

    const sound::PcmData out = output();
    ASSERT_EQ(out.channels, 2);
    ASSERT_GE(out.frames(), FRAMES + 10);
    float worst = 0;
    for (std::size_t i = 0; i < FRAMES; ++i)
        for (int side = 0; side < 2; ++side) {
            const float expected = source(i, c.channels == 2 ? side : 0);  // mono plays on both sides
            worst = std::max(worst, std::fabs(out.samples[2 * i + std::size_t(side)] - expected));
        }
    EXPECT_LE(worst, stepOf(c) + TOLERANCE);
    EXPECT_EQ(out.samples[2 * (FRAMES + 5)], 0.0f);  // and then silence
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolWav, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ToolCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sound_test

/*
 * Gives each audio test a fresh working folder named by process id, suite and test, so repeated
 * and concurrent runs do not share files. SetUp changes into that folder and writes the engine
 * settings, a tone sample, and a common bank with its GUID listing. TearDown changes back before
 * deleting the folder. The engine's clock is the global g_clockNs, which only frame advances, so
 * playback position follows the dt values each test passes. Tests read results from the WAV file
 * the output hooks write, through at, and from captured standard output, through printed, count
 * and lines.
 */
#pragma once
// A working folder in a temporary directory with the files the audio engine reads, the sound
// engine on an injected clock, and helpers to read what was printed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/audio_event.h"
#include "platform/sound/hooks.h"
#include "platform/sound/wav.h"
#include "tools/sound_bank/sound_bank_writer.h"

namespace audio_test {

// Nanoseconds returned by the injected clock. SetUp resets it to 5 s, so every test starts from
// the same nonzero time.
inline std::uint64_t g_clockNs = 0;
constexpr int RATE = 48000;
// Two steps on a 1/32767 scale: the allowed difference when comparing samples read back from the
// WAV file.
constexpr float TOLERANCE = 2.0f / 32767.0f;

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Hooks set by an earlier test are cleared first. With the system device disabled, a test
        // that does not select the WAV output runs the engine without a sound device.
        sound::hooks::resetAll();
        sound::hooks::setSystemDeviceEnabled(false);
        g_clockNs = 5000000000ull;
        sound::hooks::setClock([] { return g_clockNs; });
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("audio_test_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        // Removes a folder left by an earlier run of the same test.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "system/cfg");
        std::filesystem::create_directories(dir_ / "content/sfx");
        std::filesystem::create_directories(dir_ / "cfg");
        previous_ = std::filesystem::current_path();
        // From here on, relative paths used by the engine and by these helpers resolve inside the
        // test folder. TearDown restores the previous folder before removing this one.
        std::filesystem::current_path(dir_);
        // Per-user files are read from the working folder's cfg/.
        write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\nBYPASS_DOCUMENT_FOLDER=1\n");
        write("system/cfg/audio_engine.ini", "[SETTINGS]\nENABLE_AUDIO=1\nLIVE_UPDATE=0\nMAX_CHANNELS=64\n");
        wavPath = (dir_ / "out.wav").string();
        sound::hooks::setWavOutputPath(wavPath);
        // The common bank: a steady tone, a ramp, a door with a fade.
        writeTone("content/sfx/tone.wav", sound_bank::constantTone(0.5f, 4, RATE));
        common.name = "common";
        common.guid = sound_bank::Guid::fromName("bank:/common");
        common.events.push_back(event("event:/ui/tone", "tone.wav"));
        // Lasts 1 s, does not loop, and fades over 0.05 s when stopped. The event tests rely on
        // these three values.
        sound_bank::Event door = event("event:/cars/DW5/door", "tone.wav", 1.0f, false, 0.05f);
        door.parameters.push_back({"state", 0, 1, 0});
        common.events.push_back(door);
        // A fatal failure in SetUp makes gtest skip the test body.
        ASSERT_TRUE(sound_bank::writeBank("content/sfx/common.bank", common));
        ASSERT_TRUE(sound_bank::writeGuidListing("content/sfx/GUIDs.txt", sound_bank::guidEntries(common)));
    }

    void TearDown() override {
        std::filesystem::current_path(previous_);
        sound::hooks::resetAll();
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing during teardown.
        std::filesystem::remove_all(dir_, ec);
    }

    static void write(const std::string& name, const std::string& text) {
        ASSERT_TRUE(sound_bank::writeTextFile(name, text)) << name;
    }

    static void writeTone(const std::string& name, const std::vector<float>& samples) {
        sound_bank::Wav wav;
        wav.sampleRate = RATE;
        wav.samples = samples;
        ASSERT_TRUE(sound_bank::writeWav(name, wav));
    }

    static sound_bank::Event event(const std::string& path, const std::string& sample, float length = 0,
                                   bool loop = false, float fadeOut = 0) {
        sound_bank::Event e;
        e.guid = sound_bank::Guid::fromName(path);
        e.path = path;
        e.sample = sample;
        e.length = length;
        e.loop = loop;
        e.fadeOut = fadeOut;
        return e;
    }

    // A bank file with one event, in content/sfx/.
    static sound_bank::Bank bank(const std::string& name, const std::string& eventPath) {
        sound_bank::Bank b;
        b.name = name;
        b.guid = sound_bank::Guid::fromName("bank:/" + name);
        b.events.push_back(event(eventPath, "tone.wav"));
        return b;
    }

    // A per-user setting read from cfg/ that makes the engine mix into wavPath instead of a
    // device.
    static void useWavOutput() { write("cfg/audio.ini", "[SETTINGS]\nDRIVER_NAME=WAV file output\n"); }

    // The clock moves on by dt, then the engine's frame update.
    static void frame(AudioEngine& engine, float dt = 0.1f) {
        // Rounds to the nearest nanosecond, so 0.1 s adds 100000000 ns.
        g_clockNs += std::uint64_t(double(dt) * 1e9 + 0.5);
        engine.update(dt);
    }

    sound::PcmData output() const {
        sound::PcmData pcm;
        EXPECT_EQ(sound::readWavFile(wavPath, &pcm), sound::Result::Ok);
        return pcm;
    }

    static float at(const sound::PcmData& pcm, double seconds, int channel = 0) {
        // The nearest frame: at 48000 Hz, 0.05 s is frame 2400. Samples are interleaved, so
        // channel 1 of a stereo file is sample 4801.
        const std::size_t frame = std::size_t(seconds * pcm.sampleRate + 0.5);
        // -99 lies outside any sample range, so a time past the end fails the comparison instead
        // of reading past the buffer.
        if (frame >= pcm.frames()) return -99;
        return pcm.samples[frame * std::size_t(pcm.channels) + std::size_t(channel)];
    }

    static int count(const std::string& text, const std::string& pattern) {
        const std::regex re(pattern);
        // Counts non-overlapping matches; tests use it to check how many times a log line
        // appeared.
        return int(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
    }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::size_t begin = 0;
        // A trailing line feed adds no empty last line: "a\nb\n" gives {"a", "b"}, while "a\n\nb"
        // keeps its empty middle line.
        while (begin < text.size()) {
            std::size_t end = text.find('\n', begin);
            if (end == std::string::npos) end = text.size();
            out.push_back(text.substr(begin, end - begin));
            begin = end + 1;
        }
        return out;
    }

    std::string wavPath;
    sound_bank::Bank common;

private:
    std::filesystem::path dir_;
    std::filesystem::path previous_;
};

// Runs f with standard output captured; returns what it printed.
template <class F>
std::string printed(F&& f) {
    // The flush before capturing keeps earlier buffered output out of the result. The flush after
    // it makes sure everything f printed is included.
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
    f();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace audio_test

/*
 * Provides the fixture every sound engine test derives from. SetUp clears the hooks, turns the
 * system device off, installs a clock that reads g_clockNs, and makes a fresh folder for the test;
 * TearDown releases the system and deletes that folder. A test writes WAV samples and banks into
 * the folder, calls createSystem or startSystem, gets instances through instanceOf, moves time
 * with step, and reads the WAV output back through output and at. Engine time moves only when step
 * adds to g_clockNs, so each update sees exactly the seconds the test asked for.
 */
#pragma once
// Shared set-up of the sound engine tests: a temporary folder, an injected clock, fixtures
// written with tools/sound_bank, a system on the WAV output.
#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/sound/hooks.h"
#include "platform/sound/sound.h"
#include "platform/sound/wav.h"
#include "tools/sound_bank/sound_bank_writer.h"

namespace sound_test {

// Nanoseconds returned by the injected clock. All tests share it, and each SetUp sets it again.
inline std::uint64_t g_clockNs = 0;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        sound::hooks::resetAll();
        sound::hooks::setSystemDeviceEnabled(false);
        g_clockNs = 1000000000ull;  // any start: only differences count
        // The lambda reads g_clockNs on every call, so later additions by step reach the engine
        // without installing the clock again.
        sound::hooks::setClock([] { return g_clockNs; });
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id, suite name and test name make the folder unique, so two tests or two
        // test runs never share files. remove_all then clears anything left behind by an earlier
        // run that got the same id.
        dir_ = std::filesystem::temp_directory_path() /
               ("sound_test_" + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }

    void TearDown() override {
        // A test that never called createSystem has no valid studio, so release is skipped for it.
        if (studio.isValid()) studio.release();
        sound::hooks::resetAll();
        std::error_code ec;
        // This overload reports failure through ec instead of throwing, so a folder that cannot be
        // removed does not raise an exception inside TearDown.
        std::filesystem::remove_all(dir_, ec);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    void writeSamples(const std::string& name, const std::vector<float>& samples, int rate = 48000, int channels = 1,
                      sound_bank::SampleFormat format = sound_bank::SampleFormat::Pcm16) {
        sound_bank::Wav wav;
        wav.sampleRate = rate;
        wav.channels = channels;
        wav.format = format;
        wav.samples = samples;
        // An ASSERT inside a void helper leaves only the helper, not the test. The calling test
        // goes on after a failed write.
        ASSERT_TRUE(sound_bank::writeWav(path(name), wav));
    }

    static sound_bank::Event event(const std::string& eventPath, const std::string& sample, float length = 0,
                                   bool loop = false, float fadeOut = 0) {
        sound_bank::Event e;
        e.guid = sound_bank::Guid::fromName(eventPath);
        e.path = eventPath;
        e.sample = sample;
        e.length = length;
        e.loop = loop;
        e.fadeOut = fadeOut;
        return e;
    }

    std::string writeBank(const std::string& name, const std::vector<sound_bank::Event>& events) {
        sound_bank::Bank bank;
        bank.name = name;
        bank.guid = sound_bank::Guid::fromName("bank:/" + name);
        bank.events = events;
        const std::string file = path(name + ".bank");
        // EXPECT is used instead of ASSERT because an ASSERT needs a void function, and this one
        // must return the bank path.
        EXPECT_TRUE(sound_bank::writeBank(file, bank));
        return file;
    }

    static sound::Guid toGuid(const sound_bank::Guid& g) {
        sound::Guid out;
        // The GUID passes through its string form, so the tool's GUID and the engine's GUID come
        // out equal.
        EXPECT_TRUE(sound::parseGuid(g.toString().c_str(), &out));
        return out;
    }

    // Scans the drivers in order and returns the index of the first one whose name matches
    // exactly. It returns -1 when no driver has that name.
    int driverIndex(const std::string& name) {
        int count = 0;
        EXPECT_EQ(lowLevel.getNumDrivers(&count), sound::Result::Ok);
        for (int i = 0; i < count; ++i) {
            char buffer[256];
            EXPECT_EQ(lowLevel.getDriverInfo(i, buffer, sizeof buffer, nullptr, nullptr, nullptr, nullptr),
                      sound::Result::Ok);
            if (name == buffer) return i;
        }
        return -1;
    }

    // A system created but not initialised.
    void createSystem() {
        // The low-level system is fetched right away, so tests can list drivers or call setDriver
        // before initialize.
        ASSERT_EQ(sound::studio::System::create(&studio), sound::Result::Ok);
        ASSERT_EQ(studio.getLowLevelSystem(&lowLevel), sound::Result::Ok);
    }

    // Initialised on the WAV output (or the null output).
    void startSystem(bool wavOutput = true, sound::InitFlags flags = sound::INIT_3D_RIGHTHANDED) {
        createSystem();
        if (wavOutput) {
            // The WAV driver is looked up by name because its index changes when the system device
            // is listed ahead of the built-in outputs.
            const int wav = driverIndex("WAV file output");
            ASSERT_GE(wav, 0);
            ASSERT_EQ(lowLevel.setDriver(wav), sound::Result::Ok);
        }
        wavPath = path("out.wav");
        // The output file path is passed as the extra driver data on both branches. const_cast is
        // needed only because initialize takes a non-const pointer.
        ASSERT_EQ(studio.initialize(64, sound::studio::INIT_NORMAL, flags, const_cast<char*>(wavPath.c_str())),
                  sound::Result::Ok);
    }

    sound::studio::EventInstance instanceOf(const std::string& bankFile, const std::string& eventPath) {
        // Each bank file is loaded once per test, so creating several instances from one bank does
        // not load it a second time.
        if (!loadedBanks_.count(bankFile)) {
            sound::studio::Bank bank;
            EXPECT_EQ(studio.loadBankFile(bankFile.c_str(), sound::studio::LOAD_BANK_NORMAL, &bank), sound::Result::Ok);
            loadedBanks_[bankFile] = bank;
        }
        sound::studio::EventDescription description;
        EXPECT_EQ(studio.getEvent(eventPath.c_str(), &description), sound::Result::Ok);
        sound::studio::EventInstance instance;
        EXPECT_EQ(description.createInstance(&instance), sound::Result::Ok);
        return instance;
    }

    // Moves the clock on and updates.
    void step(double seconds) {
        // Adding 0.5 rounds to the nearest nanosecond instead of truncating. For example, 0.05 s
        // adds 50,000,000 ns even when the product falls just below that value.
        g_clockNs += std::uint64_t(seconds * 1e9 + 0.5);
        ASSERT_EQ(studio.update(), sound::Result::Ok);
    }

    sound::PcmData output() {
        sound::PcmData pcm;
        EXPECT_EQ(sound::readWavFile(wavPath, &pcm), sound::Result::Ok);
        return pcm;
    }

    // The output's channel value at a time (seconds since initialise).
    static float at(const sound::PcmData& pcm, double seconds, int channel = 0) {
        // Rounds to the nearest frame: 0.01 s at 48000 Hz gives frame 480. When the frame lies
        // past the end of the output, the function returns -99, a value no normalised sample can
        // take.
        const std::size_t frame = std::size_t(seconds * pcm.sampleRate + 0.5);
        if (frame >= pcm.frames()) return -99;
        // Samples are interleaved, so frame f of channel c is at f * channels + c.
        return pcm.samples[frame * std::size_t(pcm.channels) + std::size_t(channel)];
    }

    sound::studio::PlaybackState state(const sound::studio::EventInstance& instance) {
        // Starts from Sustaining, so a failed query returns a known value instead of garbage.
        sound::studio::PlaybackState s = sound::studio::PlaybackState::Sustaining;
        EXPECT_EQ(instance.getPlaybackState(&s), sound::Result::Ok);
        return s;
    }

    sound::studio::System studio;
    sound::System lowLevel;
    std::string wavPath;

private:
    std::filesystem::path dir_;
    std::map<std::string, sound::studio::Bank> loadedBanks_;
};

// Two steps of a 16-bit integer sample, about 0.000061.
constexpr float TOLERANCE = 2.0f / 32767.0f;

}  // namespace sound_test

// Building and tearing down the application object: the audio settings, the master volume, the
// shutdown walk and the order in which the tree and the subsystems go.
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "gui/gui.h"
#include "platform/os/clock.h"
#include "platform/sound/hooks.h"
#include "tests/showroom/game_fixture.h"

namespace gametest {
namespace {

using Entries = std::vector<std::string>;

TEST_F(GameTest, ShutdownRunsChildrenFirstAndDeletionGoesLastChildFirstBeforeTheSubsystems) {
    start();
    EXPECT_EQ(game->root->name, L"ROOT");
    GameObject* a = addObject(game->root, "A");
    addObject(a, "A1");
    addObject(a, "A2");
    GameObject* b = addObject(game->root, "B");
    addObject(b, "B1");
    b->active = false;  // skipped by the frame walks, shut down all the same
    game->gui->add(std::make_unique<RecordingControl>(game.get(), recorder));
    runPasses(2);

    // The run ends with the shutdown walk; nothing is deleted yet.
    const Entries tail(recorder.entries.end() - 5, recorder.entries.end());
    EXPECT_EQ(tail, (Entries{"shutdown A1 p0 a0", "shutdown A2 p0 a0", "shutdown A p0 a0",
                                         "shutdown B1 p0 a0", "shutdown B p0 a0"}));
    recorder.entries.clear();

    EXPECT_EQ(os::timerPeriodBeginCount(), 1);
    // A failing release makes the audio engine's teardown print; the graphics manager's prints
    // the fonts it lets go.
    sound::studio::System studio = game->audio->studio;
    sound::hooks::failCall("Studio::System::release", sound::Result::ErrInternal);
    const std::string out = captured([&] { game.reset(); });
    EXPECT_EQ(studio.release(), sound::Result::Ok);  // the release the injected failure skipped
    const std::size_t audioGone = out.find("Audio FMOD call error");
    const std::size_t graphicsGone = out.find("font: ");
    ASSERT_NE(audioGone, std::string::npos);
    ASSERT_NE(graphicsGone, std::string::npos);
    EXPECT_LT(audioGone, graphicsGone);
    EXPECT_EQ(recorder.entries, (Entries{"delete B1 p0 a0", "delete B p0 a0", "delete A2 p0 a0", "delete A1 p0 a0",
                                         "delete A p0 a0", "delete gui control: audio graphics p0 a0"}));
    EXPECT_EQ(sound::hooks::callCount("Studio::System::release"), 2);
    EXPECT_EQ(os::timerPeriodEndCount(), 1);
}

struct AudioCase {
    const char* name;
    std::optional<std::string> engineSettings;  // none: no file
    bool audio;
    bool notFoundLine;
};

void PrintTo(const AudioCase& c, std::ostream* os) { *os << c.name; }

class AudioSettingsTest : public GameTest, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(AudioSettingsTest, AudioStartsUnlessDisabledInAReadableFile) {
    const AudioCase& c = GetParam();
    if (c.engineSettings) write("system/cfg/audio_engine.ini", *c.engineSettings);
    else std::filesystem::remove(folder.path() / "system/cfg/audio_engine.ini");
    write("cfg/audio.ini", "[LEVELS]\nMASTER=0.5\n");

    const std::string out = captured([&] { start(); });
    EXPECT_EQ(out.find("ERROR: system/cfg/audio_engine.ini not found\n") != std::string::npos, c.notFoundLine);
    EXPECT_EQ(game->audio != nullptr, c.audio);
    EXPECT_EQ(game->gui->audioEngine, game->audio);
    EXPECT_EQ(game->masterVolume, 0.5f);  // read either way

    runPasses(3);
    game.reset();
    // With audio off no call reaches the sound engine: no start, volume, update or silencing.
    const int frames = 2;
    EXPECT_EQ(sound::hooks::callCount("Studio::System::create"), c.audio ? 1 : 0);
    EXPECT_EQ(sound::hooks::callCount("Studio::System::update"), c.audio ? frames : 0);
    if (!c.audio) {
        EXPECT_EQ(sound::hooks::callCount("ChannelGroup::setVolume"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EngineFile, AudioSettingsTest,
    ::testing::Values(AudioCase{"Enabled", "[SETTINGS]\nENABLE_AUDIO=1\n", true, false},
                      AudioCase{"Disabled", "[SETTINGS]\nENABLE_AUDIO=0\n", false, false},
                      AudioCase{"KeyMissing", "[SETTINGS]\nLIVE_UPDATE=0\n", false, false},
                      AudioCase{"FileMissing", std::nullopt, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct VolumeCase {
    const char* name;
    std::optional<std::string> master;  // none: no per-user file
    float expected;
};

void PrintTo(const VolumeCase& c, std::ostream* os) { *os << c.name; }

class MasterVolumeTest : public GameTest, public ::testing::WithParamInterface<VolumeCase> {};

TEST_P(MasterVolumeTest, MasterVolumeIsClampedAndHandedToTheEngine) {
    if (GetParam().master) write("cfg/audio.ini", "[LEVELS]\nMASTER=" + *GetParam().master + "\n");
    start();
    EXPECT_EQ(game->masterVolume, GetParam().expected);
    ASSERT_NE(game->audio, nullptr);
    EXPECT_EQ(game->audio->masterTarget, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(UserFile, MasterVolumeTest,
                         ::testing::Values(VolumeCase{"Above", "1.5", 1.0f}, VolumeCase{"Below", "-0.2", 0.0f},
                                           VolumeCase{"Inside", "0.25", 0.25f}, VolumeCase{"NoFile", std::nullopt, 1.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gametest

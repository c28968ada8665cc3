// The showroom environments on a real headless game: the sample studio and small models of our
// own in the working folder, the sound engine without a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "audio/audio_engine.h"
#include "audio/audio_event.h"
#include "core/ini_reader.h"
#include "core/text.h"
#include "render/scene/node.h"
#include "showroom/environment/showroom.h"
#include "showroom/sound_bank.h"
#include "tests/showroom/game_fixture.h"
#include "tools/dw5/write_dw5.h"
#include "tools/make-sample/sample/showroom_studio.h"
#include "tools/make-sample/sample/sound_content.h"
#include "tools/sound_bank/sound_bank_writer.h"

namespace {

namespace fs = std::filesystem;
using sample::studio::kShowroomName;

// Wide copy of the sample studio's name, for comparing with the wide names and paths the showroom
// reports.
const std::wstring kStudio = toWString(kShowroomName);

// Builds a transform record with the given name, moving the given children into it; leaf records
// get an empty child list.
dw5::Node transformRecord(const std::string& name, std::vector<dw5::Node> children = {}) {
    dw5::Node node;
    node.nodeClass = dw5::NodeClass::Transform;
    node.name = name;
    node.children = std::move(children);
    return node;
}

// Nested as deep as a track model nests them.
dw5::Model modelWithPits(const std::vector<std::string>& pits) {
    // Pit names become children of DEEP, which sits under ROOT, LEVEL_1 and LEVEL_2, so the tests
    // find markers only through a recursive findChild.
    dw5::Node deep = transformRecord("DEEP");
    for (const std::string& pit : pits) deep.children.push_back(transformRecord(pit));
    dw5::Model model;
    model.root = transformRecord("ROOT", {transformRecord("LEVEL_1", {transformRecord("LEVEL_2", {deep})})});
    return model;
}

// Reads the event instance's paused flag; if the query does not return Ok, the expectation fails
// and false is returned.
bool paused(AudioEvent* event) {
    bool value = false;
    EXPECT_EQ(event->instance.getPaused(&value), sound::Result::Ok);
    return value;
}

// Each test writes files into the working folder first, then calls create(), which builds a
// showroom on a fresh scene node and keeps what it logged in output.
class ShowroomEnvironmentTest : public gametest::GameTest {
protected:
    void TearDown() override {
        // The showroom goes first because it was built on scene and, as the deletion test shows,
        // releases its banks and events from the game's audio engine when destroyed; the base
        // teardown runs last.
        showroom.reset();
        scene.reset();
        gametest::GameTest::TearDown();
    }

    // Start settings naming the environment to load at once; the showroom lists this name first.
    void writeStart(const std::string& track) { write("cfg/showroom_start.ini", "[SHOWROOM]\nTRACK=" + track + "\n"); }
    // A game started after this has no audio engine, which the no-audio test checks through
    // game->audio.
    void disableAudio() { write("system/cfg/audio_engine.ini", "[SETTINGS]\nENABLE_AUDIO=0\n"); }

    void writeModel(const std::string& folderName, const std::string& fileName, const dw5::Model& model) {
        ASSERT_TRUE(dw5::writeDW5File(folder.path() / "content/showroom" / folderName / (fileName + ".dw5"), model, 6));
    }

    // The generator's studio: model, settings, GUID listing, bank and music.
    void writeStudio() {
        // The model file takes the folder's own name, as the showroom expects for every
        // environment.
        writeModel(kShowroomName, kShowroomName, sample::studio::buildStudioModel());
        const sample::TextFile settings = sample::studio::settingsFile();
        write("content/showroom/" + kShowroomName + "/" + settings.name, settings.text);
        const std::string prefix = "content/showroom/" + kShowroomName + "/";
        // Only sound files whose path begins with the studio's folder are written (rfind at
        // position 0 is a prefix test); other generated sound content stays out.
        for (const sample::OutputFile& file : sample::sounds::soundFiles())
            if (file.path.rfind(prefix, 0) == 0) write(file.path, file.bytes);
    }

    // A bank of its own with one looping event, in the folder under the given file name.
    void writeMusicBank(const std::string& folderName, const std::string& bankName, const std::string& eventPath) {
        sound_bank::Wav wav;
        // 800 samples at 8000 Hz make 0.1 s of a constant 0.25 level, enough for a looping event
        // with a length.
        wav.sampleRate = 8000;
        wav.samples.assign(800, 0.25f);
        sound_bank::Event music;
        // GUIDs come from names, so the event's GUID is the same on every run.
        music.guid = sound_bank::Guid::fromName(eventPath);
        music.path = eventPath;
        music.sample = "music.wav";
        music.loop = true;
        // The bank holds only this music event, under a GUID made from "bank:/" plus its name.
        const sound_bank::Bank bank{sound_bank::Guid::fromName("bank:/" + bankName), bankName, {music}};
        const std::string prefix = "content/showroom/" + folderName + "/";
        // The GUID listing is what lets the event path be found: the unlisted-music test deletes
        // it and the event goes missing.
        write(prefix + "GUIDs.txt", sound_bank::formatGuidListing(sound_bank::guidEntries(bank)));
        write(prefix + bankName + ".bank", sound_bank::formatBank(bank));
        write(prefix + "music.wav", sound_bank::encodeWav(wav));
    }

    void create() {
        // Starts the game only when a test has not done so already, so tests that start it early
        // to edit settings between cases reuse it.
        if (!game) start();
        scene = std::make_unique<Node>(L"BLURRED_NODE");
        // Only the constructor's log is captured, so output shows what loading printed.
        output = gametest::captured([&] { showroom = std::make_unique<Showroom>(game.get(), scene.get()); });
    }

    int loadedModels() const {
        // Slots of environments not yet loaded hold null, so counting non-null slots counts loaded
        // models.
        return int(std::count_if(showroom->models.begin(), showroom->models.end(), [](Node* n) { return n != nullptr; }));
    }

    std::unique_ptr<Node> scene;
    std::unique_ptr<Showroom> showroom;
    std::string output;
};

// Plays the music every frame, as the showroom screen does.
class MusicDriver : public GameObject {
public:
    MusicDriver(Game* game, Showroom* showroom) : GameObject(L"MUSIC", game), showroom(showroom) {}
    // Calls updateMusic on each game update, so music state advances with the frames that
    // runPasses drives.
    void update(float) override { showroom->updateMusic(); }
    Showroom* showroom;
};

TEST_F(ShowroomEnvironmentTest, ListsEveryFolderWithTheStartFirstAndLoadsOnlyTheStart) {
    writeStudio();
    writeModel("alpha", "alpha", modelWithPits({}));
    writeModel("zeta", "zeta", modelWithPits({}));
    writeStart(kShowroomName);
    create();

    // The start environment comes first, then the other folders; here alpha comes before zeta.
    EXPECT_EQ(showroom->names, (std::vector<std::wstring>{kStudio, L"alpha", L"zeta"}));
    ASSERT_EQ(showroom->models.size(), 3u);
    EXPECT_EQ(showroom->soundBanks.size(), 3u);
    EXPECT_EQ(showroom->musicEvents.size(), 3u);
    EXPECT_EQ(loadedModels(), 1);
    ASSERT_NE(showroom->models[0], nullptr);
    EXPECT_TRUE(showroom->models[0]->active);
    EXPECT_EQ(showroom->models[0]->name, L"WHITE_STUDIO");
    EXPECT_EQ(scene->children, std::vector<Node*>{showroom->models[0]});
    EXPECT_EQ(showroom->getCurrentName(), kStudio);
    // alpha never appears in the log, since only the start environment was loaded.
    EXPECT_EQ(output.find("alpha"), std::string::npos) << output;
}

TEST_F(ShowroomEnvironmentTest, SelectingAnotherEnvironmentLoadsItOnceAndShowsOnlyIt) {
    writeStudio();
    writeModel("alpha", "alpha", modelWithPits({}));
    writeStart(kShowroomName);
    create();

    // Index 1 is alpha; selecting it loads its model and hides the studio's.
    ASSERT_TRUE(showroom->select(1));
    Node* alpha = showroom->models[1];
    ASSERT_NE(alpha, nullptr);
    EXPECT_TRUE(alpha->active);
    EXPECT_FALSE(showroom->models[0]->active);
    EXPECT_EQ(showroom->getCurrentName(), L"alpha");

    ASSERT_TRUE(showroom->select(0));
    ASSERT_TRUE(showroom->select(1));
    // Reselecting reuses the node loaded the first time rather than loading it again.
    EXPECT_EQ(showroom->models[1], alpha);
    // Both loaded models stay attached to the scene; selection only switches which one is active.
    EXPECT_EQ(scene->children.size(), 2u);

    // An index past the last slot fails and leaves the current selection where it was.
    EXPECT_FALSE(showroom->select(2));
    EXPECT_EQ(showroom->current, 1u);
}

TEST_F(ShowroomEnvironmentTest, LeavesTheStudiosSettingsInTheCache) {
    writeStudio();
    writeStart(kShowroomName);
    create();

    // Gone from disk, still answered: the reader left it in the process-wide cache.
    const std::string file = "content/showroom/" + kShowroomName + "/settings.ini";
    // The settings file is deleted after the showroom has read it.
    fs::remove(folder.path() / file);
    INIReader settings(toWString(file));
    EXPECT_TRUE(settings.ready);
    EXPECT_FALSE(settings.sections.empty());
}

TEST_F(ShowroomEnvironmentTest, HidesTheStudiosMarkersAndNothingElse) {
    writeStudio();
    writeStart(kShowroomName);
    create();

    Node* model = showroom->models[0];
    // The numbered pit and start markers are hidden.
    for (const wchar_t* marker : {L"VQ_PIT_0", L"VQ_PIT_1", L"VQ_START_0", L"VQ_START_1"}) {
        Node* node = model->findChild(marker, true);
        ASSERT_NE(node, nullptr) << toString(marker);
        EXPECT_FALSE(node->active) << toString(marker);
    }
    // Everything else stays shown, including VQ_PIT_0_MARK, whose name only begins with a marker's
    // name.
    for (const wchar_t* shown : {L"STUDIO_FLOOR", L"STUDIO_BACKDROP", L"STUDIO_MARKERS", L"VQ_PIT_0_MARK"}) {
        Node* node = model->findChild(shown, true);
        ASSERT_NE(node, nullptr) << toString(shown);
        EXPECT_TRUE(node->active) << toString(shown);
    }
}

TEST_F(ShowroomEnvironmentTest, MarkerNumberingStopsAtTheFirstGap) {
    // VQ_PIT_2 is missing, so counting stops after VQ_PIT_1 and VQ_PIT_3 is left shown.
    writeModel("pits", "pits", modelWithPits({"VQ_PIT_0", "VQ_PIT_1", "VQ_PIT_3", "VQ_START_1"}));
    writeStart("pits");
    create();

    Node* model = showroom->models[0];
    EXPECT_FALSE(model->findChild(L"VQ_PIT_0", true)->active);
    EXPECT_FALSE(model->findChild(L"VQ_PIT_1", true)->active);
    EXPECT_TRUE(model->findChild(L"VQ_PIT_3", true)->active);
    EXPECT_TRUE(model->findChild(L"VQ_START_1", true)->active);  // no VQ_START_0
}

TEST_F(ShowroomEnvironmentTest, MusicWaitsPausedThenPlaysAndLoops) {
    writeStudio();
    writeStart(kShowroomName);
    // The user's music level, which the event should take as its volume.
    write("cfg/audio.ini", "[LEVELS]\nMUSIC=0.6\n");
    create();

    AudioEvent* music = showroom->musicEvents[0];
    ASSERT_NE(music, nullptr);
    ASSERT_NE(showroom->soundBanks[0], nullptr);
    EXPECT_EQ(showroom->soundBanks[0]->path, L"content/showroom/" + kStudio + L"/" + kStudio + L".bank");
    EXPECT_EQ(music->path, L"event:/showrooms/" + kStudio);
    EXPECT_EQ(output.find("does not exist"), std::string::npos) << output;
    // Right after loading, the music is loaded but held paused until updateMusic runs.
    EXPECT_TRUE(paused(music));
    float volume = 0;
    ASSERT_EQ(music->instance.getVolume(&volume), sound::Result::Ok);
    EXPECT_FLOAT_EQ(volume, 0.6f);

    int lengthMs = 0;
    ASSERT_EQ(music->description.getLength(&lengthMs), sound::Result::Ok);
    ASSERT_GT(lengthMs, 0);

    game->root->addChild(new MusicDriver(game.get(), showroom.get()));
    // Each pass is counted as 50 ms by the pass count below.
    setClockStep(50000000);
    // Well past the end of the music.
    int passesRun = 0;
    int lastPosition = 0;
    bool wrapped = false;
    // A timeline position lower than the previous frame's means the looping event started over.
    game->onFrameEnd.addListener(this, [&](const double&) {
        int position = 0;
        music->instance.getTimelinePosition(&position);
        wrapped = wrapped || position < lastPosition;
        lastPosition = position;
        ++passesRun;
    });
    // Three track lengths of passes: a 1000 ms track gives 3 * 1000 / 50 = 60 passes.
    runPasses(3 * lengthMs / 50);

    EXPECT_FALSE(paused(music));
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(wrapped) << "the music did not start over after " << passesRun << " passes";
}

TEST_F(ShowroomEnvironmentTest, MusicLevelComesFromTheUsersAudioSettings) {
    struct Case {
        const char* what;
        const char* audioIni;  // null: no file
        float level;
    };
    // A missing file means full level 1.0, while a file without MUSIC gives 0.0, not the full
    // level.
    const Case cases[] = {{"no file", nullptr, 1.0f},
                          {"the key", "[LEVELS]\nMUSIC=0.25\n", 0.25f},
                          {"a file without the key", "[LEVELS]\nMASTER=1\n", 0.0f}};
    writeStudio();
    writeStart(kShowroomName);
    // The game is started once and the showroom rebuilt per case, so only audio.ini changes
    // between cases.
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder.path() / "cfg/audio.ini");
        if (c.audioIni) write("cfg/audio.ini", c.audioIni);
        // The old showroom is released before the next one is built on the same game.
        showroom.reset();
        create();
        EXPECT_FLOAT_EQ(showroom->musicLevel, c.level);
        ASSERT_NE(showroom->musicEvents[0], nullptr);
        EXPECT_FLOAT_EQ(showroom->musicEvents[0]->baseVolume, c.level);
    }
}

TEST_F(ShowroomEnvironmentTest, WithoutAudioTheModelLoadsAndNothingPlays) {
    writeStudio();
    writeStart(kShowroomName);
    disableAudio();
    start();
    // disableAudio took effect: the game has no audio engine.
    ASSERT_EQ(game->audio, nullptr);
    create();

    ASSERT_NE(showroom->models[0], nullptr);
    EXPECT_EQ(showroom->soundBanks[0], nullptr);
    EXPECT_EQ(showroom->musicEvents[0], nullptr);
    // With null banks and events, calling updateMusic directly and over three driven frames must
    // run without effect; the test has no expectations after this.
    showroom->updateMusic();
    game->root->addChild(new MusicDriver(game.get(), showroom.get()));
    runPasses(3);
}

TEST_F(ShowroomEnvironmentTest, FolderWithoutBankIsSilent) {
    writeModel("quiet", "quiet", modelWithPits({}));
    writeStart("quiet");
    create();

    EXPECT_NE(showroom->models[0], nullptr);
    EXPECT_EQ(showroom->soundBanks[0], nullptr);
    EXPECT_EQ(showroom->musicEvents[0], nullptr);
    // No "Audio " message is logged for a folder that simply has no bank.
    EXPECT_EQ(output.find("Audio "), std::string::npos) << output;
}

TEST_F(ShowroomEnvironmentTest, MusicThatNoListingNamesStaysSilent) {
    writeModel("unlisted", "unlisted", modelWithPits({}));
    writeMusicBank("unlisted", "unlisted", "event:/showrooms/unlisted");
    // The bank and sample stay, but no GUID listing names the event.
    fs::remove(folder.path() / "content/showroom/unlisted/GUIDs.txt");
    writeStart("unlisted");
    create();

    EXPECT_NE(output.find("Trying to load an FMOD event that does not exist"), std::string::npos) << output;
    // The event slot is still filled, but its instance is invalid, so the driver's frames leave it
    // silent.
    ASSERT_NE(showroom->musicEvents[0], nullptr);
    EXPECT_FALSE(showroom->musicEvents[0]->instance.isValid());
    game->root->addChild(new MusicDriver(game.get(), showroom.get()));
    runPasses(3);
    EXPECT_FALSE(showroom->musicEvents[0]->isPlaying());
}

TEST_F(ShowroomEnvironmentTest, CapitalisedFolderFindsItsLowerCaseBankAndItsEvent) {
    writeModel("Night_Hall", "Night_Hall", modelWithPits({}));
    // The folder is capitalised, but the bank, its file and its event path are lower case.
    writeMusicBank("Night_Hall", "night_hall", "event:/showrooms/night_hall");
    writeStart("Night_Hall");
    create();

    ASSERT_NE(showroom->soundBanks[0], nullptr);
    EXPECT_EQ(showroom->soundBanks[0]->path, L"content/showroom/night_hall/night_hall.bank");
    ASSERT_NE(showroom->musicEvents[0], nullptr);
    // The event path keeps the folder's capitalisation, yet the instance is valid and nothing is
    // reported missing.
    EXPECT_EQ(showroom->musicEvents[0]->path, L"event:/showrooms/Night_Hall");
    EXPECT_TRUE(showroom->musicEvents[0]->instance.isValid());
    EXPECT_EQ(output.find("does not exist"), std::string::npos) << output;
}

TEST_F(ShowroomEnvironmentTest, OnlyTheCurrentEnvironmentsMusicPlays) {
    writeStudio();
    writeModel("alpha", "alpha", modelWithPits({}));
    writeMusicBank("alpha", "alpha", "event:/showrooms/alpha");
    writeStart(kShowroomName);
    create();
    ASSERT_TRUE(showroom->select(1));
    AudioEvent* studio = showroom->musicEvents[0];
    AudioEvent* alpha = showroom->musicEvents[1];
    ASSERT_NE(studio, nullptr);
    ASSERT_NE(alpha, nullptr);

    // After selecting alpha, one update unpauses alpha and pauses the studio's music.
    showroom->updateMusic();
    EXPECT_TRUE(paused(studio));
    EXPECT_FALSE(paused(alpha));

    showroom->select(0);
    showroom->updateMusic();
    EXPECT_FALSE(paused(studio));
    EXPECT_TRUE(paused(alpha));
}

TEST_F(ShowroomEnvironmentTest, DeletingReleasesTheBanksAndEventsButKeepsTheModels) {
    writeStudio();
    writeStart(kShowroomName);
    create();
    ASSERT_FALSE(game->audio->banks.empty());
    Node* model = showroom->models[0];

    // Destroying the showroom leaves no live events and no banks from a showroom path in the
    // engine.
    showroom.reset();
    EXPECT_TRUE(game->audio->liveEvents.empty());
    for (const BankRecord& bank : game->audio->banks) EXPECT_EQ(bank.path.find(L"showroom"), std::wstring::npos);
    // The model belongs to the scene and stays there after the showroom is gone.
    EXPECT_EQ(scene->children, std::vector<Node*>{model});
}

TEST_F(ShowroomEnvironmentTest, StartNamingNoFolderLoadsNothingAndLeavesTheLastFolderOut) {
    struct Case {
        const char* what;
        const char* track;  // null: no start settings
    };
    // Either the start names a folder that does not exist, or there are no start settings and the
    // name is empty.
    const Case cases[] = {{"a missing folder", "nowhere"}, {"no start settings", nullptr}};
    writeStudio();
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(folder.path() / "cfg/showroom_start.ini");
        if (c.track) writeStart(c.track);
        // With no start settings the track is empty, so the expected log names
        // content/showroom//.dw5.
        const std::string track = c.track ? c.track : "";
        showroom.reset();
        create();

        // The start name is listed first, followed by the studio, yet only one model slot exists,
        // so the studio gets none.
        EXPECT_EQ(showroom->names, (std::vector<std::wstring>{toWString(track), kStudio}));
        ASSERT_EQ(showroom->models.size(), 1u);
        EXPECT_NE(output.find("ERROR: DW5IO cannot open content/showroom/" + track + "/" + track + ".dw5"),
                  std::string::npos)
            << output;
        // The model slot holds the reader's empty node; it is shown and draws nothing.
        ASSERT_NE(showroom->models[0], nullptr);
        EXPECT_TRUE(showroom->models[0]->active);
        EXPECT_TRUE(showroom->models[0]->children.empty());
        EXPECT_EQ(showroom->musicEvents[0], nullptr);
        EXPECT_EQ(showroom->getCurrentName(), toWString(track));
        // The studio is at index 1, which has no slot, so it cannot be selected.
        EXPECT_FALSE(showroom->select(1));  // the studio's name is past the slots
    }
}

TEST_F(ShowroomEnvironmentTest, WithoutAnyFolderNothingIsLoaded) {
    writeStart(kShowroomName);
    create();

    // With no environment folders there are no slots; the start name is still listed and reported
    // as current.
    EXPECT_TRUE(showroom->models.empty());
    EXPECT_TRUE(scene->children.empty());
    EXPECT_EQ(showroom->names, std::vector<std::wstring>{kStudio});
    EXPECT_EQ(showroom->getCurrentName(), kStudio);
    // Index 0 has no slot either, and updateMusic must cope with having no events.
    EXPECT_FALSE(showroom->select(0));
    showroom->updateMusic();
}

TEST_F(ShowroomEnvironmentTest, StartNameThatLeadsOutOfTheShowroomFolderIsNotLoaded) {
    writeStudio();
    // A model and a bank that a path through ".." would reach.
    ASSERT_TRUE(dw5::writeDW5File(folder.path() / "content/outside/outside.dw5", modelWithPits({}), 6));
    // The "../outside" folder puts the bank, listing and sample in content/outside, next to the
    // model written above.
    writeMusicBank("../outside", "outside", "event:/showrooms/../outside");
    // A forward and a back slash parent path, the parent and current folder alone, and a
    // drive-relative name.
    for (const char* track : {"../outside", "..\\outside", "..", ".", "c:outside"}) {
        SCOPED_TRACE(track);
        writeStart(track);
        showroom.reset();
        create();

        // Each of these names is reported as a showroom error, and no model load is even started.
        EXPECT_NE(output.find("ERROR: showroom"), std::string::npos) << output;
        EXPECT_EQ(output.find("LOADING MODEL"), std::string::npos) << output;
        ASSERT_EQ(showroom->models.size(), 1u);
        ASSERT_NE(showroom->models[0], nullptr);
        // The slot holds an empty node with no bank or music, just as for a missing folder.
        EXPECT_TRUE(showroom->models[0]->children.empty());
        EXPECT_EQ(showroom->soundBanks[0], nullptr);
        EXPECT_EQ(showroom->musicEvents[0], nullptr);
    }
}

}  // namespace

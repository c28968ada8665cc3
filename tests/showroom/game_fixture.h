#pragma once
// An application object on a real headless window and device, in a temporary working folder that
// links the build's shaders, program-wide settings and fonts, with the frame clock on an injected
// counter, the sound engine without a system device, and a recorder for the order of calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/game_object.h"
#include "gui/control.h"
#include "showroom/app/game.h"
#include "tests/support/temp_folder.h"

namespace gametest {

// What ran, in order. Each entry carries the presents and audio updates made since the pass
// began (or, after a pass, since it ended), so an entry shows whether the frame was already
// presented and the audio updated.
class Recorder {
public:
    void resetCounts();
    void add(const std::string& what);
    std::vector<std::string> entries;

private:
    std::uint64_t presentsAtStart = 0;
    int audioUpdatesAtStart = 0;
};

// A node of the object tree that records every operation, its deletion included.
class RecordingObject : public GameObject {
public:
    RecordingObject(const std::string& tag, Game* game, Recorder& recorder);
    ~RecordingObject() override;
    void update(float dt) override;
    void render(float dt) override;
    void renderHUD(float dt) override;
    void renderAudio(float dt) override;
    void shutdown() override;

    std::string tag;
    Recorder& recorder;
    std::vector<float> steps;  // dt of every update
};

// A top-level GUI control that records being drawn and what was still alive when it went.
class RecordingControl : public tzgui::Control {
public:
    RecordingControl(Game* game, Recorder& recorder);
    ~RecordingControl() override;
    void render(float dt) override;

    Game* game;
    Recorder& recorder;
};

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Settings files written before start; "system/cfg/audio_engine.ini" enables audio unless a
    // test replaces or removes it. A file linked from the build's run folder is replaced, never
    // written through: the run folder is shared by every test.
    void write(const std::string& relative, const std::string& text) {
        if (std::filesystem::is_symlink(folder.path() / relative)) std::filesystem::remove(folder.path() / relative);
        folder.write(relative, text);
    }
    void start(double fpsCapMs = 0);
    // Runs the loop, asking for the quit at the end of pass `count` (passes counted from 1).
    void runPasses(int passes);
    RecordingObject* addObject(GameObject* parent, const std::string& tag);

    // The injected counter moves this far at every reading; 0 stops the clock.
    static void setClockStep(std::int64_t nanoseconds);

    testing_support::TempFolder folder;
    GraphicsSettings settings;
    std::unique_ptr<Game> game;
    Recorder recorder;
    int passes = 0;  // passes that reached onFrameEnd; listeners added later see this pass counted
    int quitAfter = 0;
};

// Standard output of the body.
std::string captured(const std::function<void()>& body);

}  // namespace gametest

/*
 * Runs the application object inside a test, and records what it does. SetUp builds a temporary
 * working folder that links the build's shaders, fonts and program-wide settings files. It also
 * installs a file-local fake clock, which moves at each high-resolution reading, and resets the
 * graphics and sound test hooks. start builds the Game and adds frame-start and frame-end
 * listeners that drive the recorder and count passes; runPasses sets the quit pass and then enters
 * the loop. TearDown destroys the Game before it resets the clocks and hooks.
 */
#include "tests/showroom/game_fixture.h"

#include <filesystem>

#include "core/timer.h"
#include "platform/gpu/gpu_test.h"
#include "platform/os/clock.h"
#include "platform/os/print.h"
#include "platform/sound/hooks.h"

namespace gametest {
namespace {

// Fake time in nanoseconds. Only the high-resolution hook moves it; the millisecond hook reads it
// as it stands. SetUp does not reset it, so it keeps rising across the tests of one process.
std::int64_t g_clockNs = 1000000000;
std::int64_t g_clockStepNs = 1000000;

// Copies each char into one wide char, so tags are expected to be ASCII.
std::wstring widen(const std::string& s) { return std::wstring(s.begin(), s.end()); }

}  // namespace

void Recorder::resetCounts() {
    presentsAtStart = gpu::test::calls(gpu::test::Call::SwapChainPresent);
    audioUpdatesAtStart = sound::hooks::callCount("Studio::System::update");
}

void Recorder::add(const std::string& what) {
    // Counts since the last resetCounts: with 7 presents at the reset and 8 now, the entry ends in
    // "p1".
    const std::uint64_t presents = gpu::test::calls(gpu::test::Call::SwapChainPresent) - presentsAtStart;
    const int audioUpdates = sound::hooks::callCount("Studio::System::update") - audioUpdatesAtStart;
    entries.push_back(what + " p" + std::to_string(presents) + " a" + std::to_string(audioUpdates));
}

RecordingObject::RecordingObject(const std::string& t, Game* game, Recorder& r)
    : GameObject(widen(t), game), tag(t), recorder(r) {}
RecordingObject::~RecordingObject() { recorder.add("delete " + tag); }
void RecordingObject::update(float dt) {
    steps.push_back(dt);
    recorder.add("update " + tag);
}
void RecordingObject::render(float) { recorder.add("render " + tag); }
void RecordingObject::renderHUD(float) { recorder.add("renderHUD " + tag); }
void RecordingObject::renderAudio(float) { recorder.add("renderAudio " + tag); }
void RecordingObject::shutdown() { recorder.add("shutdown " + tag); }

RecordingControl::RecordingControl(Game* g, Recorder& r) : tzgui::Control(L"RECORDER", g->gui), game(g), recorder(r) {}

RecordingControl::~RecordingControl() {
    // Names the subsystems still alive when the GUI deletes the control; for example, " audio
    // graphics" means the root was already gone.
    recorder.add(std::string("delete gui control:") + (game->root ? " tree" : "") + (game->audio ? " audio" : "") +
                 (game->graphics ? " graphics" : ""));
}

void RecordingControl::render(float dt) {
    recorder.add("gui");
    tzgui::Control::render(dt);
}

void GameTest::SetUp() {
    namespace fs = std::filesystem;
    const fs::path run = SHOWROOM_RUN_DIR;
    fs::create_directories(folder.path() / "system/cfg");
    fs::create_directories(folder.path() / "content");
    // Linked, not copied. The write helper removes a link before writing, so a test changes only
    // its own folder.
    fs::create_directory_symlink(run / "system/shaders", folder.path() / "system/shaders");
    fs::create_directory_symlink(run / "content/fonts", folder.path() / "content/fonts");
    // Each settings file gets its own link, so a test can replace one without touching the rest.
    for (const auto& entry : fs::directory_iterator(run / "system/cfg"))
        fs::create_symlink(entry.path(), folder.path() / "system/cfg" / entry.path().filename());
    // The per-user folder of an install, Documents/Velquor/; while a test puts no file there, the
    // per-user reads take the working folder's cfg/.
    write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    write("system/cfg/audio_engine.ini", "[SETTINGS]\nENABLE_AUDIO=1\n");

    gpu::test::reset();
    sound::hooks::resetAll();
    sound::hooks::setSystemDeviceEnabled(false);
    sound::hooks::setWavOutputPath((folder.path() / "sound_output.wav").string());
    os::resetClocks();
    resetTimerForTesting();
    // Set on every SetUp because the step is file-level state, and a test may have stopped it.
    setClockStep(1000000);
    // Every high-resolution reading moves the clock by the step before returning it, so two
    // readings differ by exactly the step.
    os::setHighResCounterHook([] { return g_clockNs += g_clockStepNs; });
    os::setTimerMsHook([] { return static_cast<std::uint32_t>(g_clockNs / 1000000); });

    // start reads these when it builds the Game, so a test may change them between SetUp and
    // start.
    settings.width = 64;
    settings.height = 64;
    settings.fullscreen = false;
    settings.aaSamples = 1;
}

void GameTest::TearDown() {
    // The Game goes first, because its teardown still calls into the sound and timer hooks that
    // are reset below.
    game.reset();
    os::resetClocks();
    sound::hooks::resetAll();
}

void GameTest::setClockStep(std::int64_t nanoseconds) { g_clockStepNs = nanoseconds; }

void GameTest::start(double fpsCapMs) {
    settings.fpsCapMs = fpsCapMs;
    game = std::make_unique<Game>(L"Velquor", settings);
    game->onFrameStart.addListener(this, [this](const double&) {
        // The reset comes before the entry, so every frameStart reads p0 a0.
        recorder.resetCounts();
        recorder.add("frameStart");
    });
    // From the last pass on every pass asks again, so a withdrawn quit cannot run forever.
    game->onFrameEnd.addListener(this, [this](const double&) {
        recorder.add("frameEnd");
        recorder.resetCounts();  // what follows the pass counts from its end
        // With runPasses(2), passes goes to 1 and then 2, and the quit is asked at the end of pass
        // 2. passes is never reset, so a second runPasses counts on from the total.
        if (++passes >= quitAfter) game->requestQuit();
    });
}

void GameTest::runPasses(int count) {
    quitAfter = count;
    game->run();
}

RecordingObject* GameTest::addObject(GameObject* parent, const std::string& tag) {
    return parent->addChild(new RecordingObject(tag, game.get(), recorder));
}

std::string captured(const std::function<void()>& body) {
    // Flushing before the capture keeps earlier buffered output out of it; flushing after brings
    // in what the body buffered.
    os::flushAll();
    ::testing::internal::CaptureStdout();
    body();
    os::flushAll();
    return ::testing::internal::GetCapturedStdout();
}

}  // namespace gametest

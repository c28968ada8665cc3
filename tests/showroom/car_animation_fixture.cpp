/*
 * Gives each animation test its own writable copy of the sample car and a repeatable frame loop.
 * The data archive is deleted so the copied data files are read from disk. The sound clock hook
 * reads a file-scope nanosecond counter that only frame() moves, so sound timing follows the frame
 * step alone.
 */
#include "tests/showroom/car_animation_fixture.h"

#include <cstdint>
#include <filesystem>

#include "audio/audio_engine.h"
#include "platform/os/key_state.h"
#include "platform/sound/hooks.h"

namespace cartest {
namespace {

namespace fs = std::filesystem;

// Reset to one second in each SetUp, so every test's sounds start from the same time.
std::uint64_t g_soundClockNs = 0;

}  // namespace

void CarAnimationTest::SetUp() {
    CarTest::SetUp();
    fs::create_directories(carFile(""));
    fs::copy(sampleCarFolder(), carFile(""), fs::copy_options::recursive);
    fs::remove(carFile("data.vqd"));  // the data files are read from disk, as rewritten
    writeStartSettings(kSampleCar, "SKIN=01_ember_red\nLOAD_LIGHTS=0\n");
    g_soundClockNs = 1000000000;
    sound::hooks::setClock([] { return g_soundClockNs; });
    os::resetKeyStates();
}

void CarAnimationTest::TearDown() {
    os::resetKeyStates();
    CarTest::TearDown();
}

void CarAnimationTest::frame(float dt) {
    // dt is turned into whole nanoseconds, rounded to nearest in double: 0.05 s adds 50,000,000.
    g_soundClockNs += static_cast<std::uint64_t>(double(dt) * 1e9 + 0.5);
    car->update(dt);
    // The audio engine may be absent; in that case only the car updates.
    if (game->audio) game->audio->update(dt);
}

void CarAnimationTest::frames(int count, float dt) {
    for (int i = 0; i < count; ++i) frame(dt);
}

void CarAnimationTest::hold(int virtualKey, bool down) { os::injectKeyState(virtualKey, down); }

void CarAnimationTest::writeCarFile(const std::string& relative, const std::string& text) {
    write("content/cars/" + kSampleCar + "/" + relative, text);
}

fs::path CarAnimationTest::carFile(const std::string& relative) const {
    return folder.path() / "content/cars" / kSampleCar / relative;
}

}  // namespace cartest

/*
 * Keeps the sound engine's process-wide test state in one HookState that is built on first use and
 * reached only through state(). The hooks functions are the setters and readers that tests call,
 * and the detail functions are what the engine reads when it creates or initialises a system or
 * enters a call. enterCall counts every named operation and hands out injected failures until each
 * one runs out. now() returns the injected clock if there is one, else the high-resolution counter
 * converted to nanoseconds. resetAll restores every default except the device-lost generation,
 * which keeps growing.
 */
#include "platform/sound/hooks.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/os/clock.h"
#include "platform/sound/internal.h"

namespace sound {
namespace {

// One injected failure: the result to return and how many more calls of that name still get it.
struct Injected {
    Result result = Result::Ok;
    int remaining = 0;
};

struct HookState {
    std::function<std::uint64_t()> clock;
    int deviceEnabled = -1;  // -1: from the environment
    std::string wavPath;
    std::vector<hooks::FakeDriver> fakes;
    // The transparent std::less<> comparator lets enterCall look names up by string_view without
    // building a std::string; counts uses the same comparator.
    std::map<std::string, Injected, std::less<>> failures;
    std::map<std::string, int, std::less<>> counts;
    int bankLoads = 0;
    int sampleLoads = 0;
    unsigned version = 0;
    // Only ever incremented, by simulateDeviceLost; resetAll carries it over.
    std::uint64_t lostGeneration = 0;
};

HookState& state() {
    static HookState s;
    return s;
}

}  // namespace

namespace hooks {

// Passing an empty function restores the default, since now() tests the function before calling
// it.
void setClock(std::function<std::uint64_t()> nanoseconds) { state().clock = std::move(nanoseconds); }

std::uint64_t now() {
    if (state().clock) return state().clock();
    // The project's high-resolution counter (platform/os/clock.h): a test that injects the frame
    // clock drives the mixer's time too.
    const std::int64_t counts = os::highResCounter();
    const std::int64_t frequency = os::highResFrequency();
    if (frequency <= 0 || counts < 0) return 0;
    // The product is widened to 128 bits so that counts times 1e9 cannot overflow; e.g. 3,000,000
    // counts at 10,000,000 per second give 300,000,000 ns.
    return std::uint64_t((unsigned __int128)counts * 1000000000u / std::uint64_t(frequency));
}

void setSystemDeviceEnabled(bool enabled) { state().deviceEnabled = enabled ? 1 : 0; }

bool systemDeviceEnabled() {
    // An explicit setting wins; the environment is read only while deviceEnabled is -1, and an
    // unset variable or any value other than "none" means enabled.
    if (state().deviceEnabled >= 0) return state().deviceEnabled == 1;
    const char* env = std::getenv("SHOWROOM_AUDIO_DEVICE");
    return !(env && std::strcmp(env, "none") == 0);
}

void setWavOutputPath(const std::string& path) { state().wavPath = path; }

std::string wavOutputPath() { return state().wavPath.empty() ? "sound_output.wav" : state().wavPath; }

void setFakeDrivers(const std::vector<FakeDriver>& drivers) { state().fakes = drivers; }

void failCall(const std::string& name, Result result, int count) {
    // A count of zero or below withdraws any pending failure for the name instead of storing one.
    if (count <= 0) {
        state().failures.erase(name);
        return;
    }
    // Replaces any earlier injection for the same name rather than adding to it.
    state().failures[name] = Injected{result, count};
}

int callCount(const std::string& name) {
    auto it = state().counts.find(name);
    return it == state().counts.end() ? 0 : it->second;
}

void resetCounters() {
    state().counts.clear();
    state().bankLoads = 0;
    state().sampleLoads = 0;
}

int bankFileLoads() { return state().bankLoads; }
int sampleDataLoads() { return state().sampleLoads; }

void setReportedVersion(unsigned version) { state().version = version; }

void simulateDeviceLost() { ++state().lostGeneration; }

void resetAll() {
    HookState& s = state();
    const std::uint64_t generation = s.lostGeneration;  // systems compare against it
    // Assigning a default HookState clears the clock, drivers, failures, counters and version
    // together.
    s = HookState{};
    s.lostGeneration = generation;
}

}  // namespace hooks

namespace detail {

std::optional<Result> enterCall(const char* name) {
    HookState& s = state();
    // The call is counted before failures are checked, so calls answered with an injected failure
    // show up in callCount too.
    auto count = s.counts.find(std::string_view(name));
    if (count == s.counts.end())
        s.counts.emplace(name, 1);
    else
        ++count->second;
    if (s.failures.empty()) return std::nullopt;
    auto it = s.failures.find(std::string_view(name));
    if (it == s.failures.end()) return std::nullopt;
    Result r = it->second.result;
    // The entry is erased when its count is used up; e.g. count 2 fails the next two calls, and
    // the third call gets nullopt.
    if (--it->second.remaining <= 0) s.failures.erase(it);
    return r;
}

void countBankFileLoad() { ++state().bankLoads; }
void countSampleDataLoad() { ++state().sampleLoads; }
const std::vector<hooks::FakeDriver>& fakeDrivers() { return state().fakes; }
// Zero means no version was set, so the engine's own VERSION is reported.
unsigned reportedVersion() { return state().version ? state().version : VERSION; }
std::uint64_t deviceLostGeneration() { return state().lostGeneration; }

}  // namespace detail
}  // namespace sound

#pragma once
// Shared between the engine's source files; not part of the API.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sound/hooks.h"
#include "platform/sound/sound.h"

namespace sound::detail {

// Counts the call and answers the injected failure for it, if any.
std::optional<Result> enterCall(const char* name);
void countBankFileLoad();
void countSampleDataLoad();
const std::vector<hooks::FakeDriver>& fakeDrivers();
unsigned reportedVersion();
std::uint64_t deviceLostGeneration();

// An output: receives the stereo mix of each update.
class Output {
public:
    virtual ~Output() = default;
    virtual OutputType type() const = 0;
    // False: the mix is not needed (timelines still advance).
    virtual bool wantsSamples() const { return true; }
    // frames stereo frames, interleaved float; values outside -1 .. 1 are clipped here.
    virtual void write(const float* stereo, std::size_t frames) = 0;
    // Called at the end of every update.
    virtual void endUpdate() {}
    // The device went away.
    virtual bool lost() const { return false; }
};

std::unique_ptr<Output> createNullOutput();
// Null when the file cannot be created.
std::unique_ptr<Output> createWavOutput(const std::string& utf8Path, int sampleRate);

// SDL2 audio devices (the subsystem is started on the first call and kept while any system uses it).
struct SdlDevice {
    std::string name;
    int rate = 0;      // 0: not known
    int channels = 0;  // 0: not known
};
// False when SDL's audio subsystem did not start; devices lists what SDL names.
bool sdlAcquire(std::vector<SdlDevice>* devices);
void sdlRelease();
// Null when the device does not open.
std::unique_ptr<Output> createSdlOutput(const std::string& deviceName, int sampleRate,
                                        unsigned bufferLength, int bufferCount);

}  // namespace sound::detail

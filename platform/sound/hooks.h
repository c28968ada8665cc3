#pragma once
// Test hooks of the sound engine: process-wide, read when a system is created or initialised
// (clock, device, WAV file, drivers) or at each call (failures, counters).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sound/sound.h"

namespace sound::hooks {

// Nanoseconds of a monotonic clock; null restores the default: the project's high-resolution
// counter (os::highResCounter, itself injectable through platform/os/clock.h).
// A system reads the clock at initialise and at every update.
void setClock(std::function<std::uint64_t()> nanoseconds);
std::uint64_t now();

// Whether the system's audio devices are looked for through SDL2. Default: on, unless the
// environment variable SHOWROOM_AUDIO_DEVICE is "none". Off: no SDL audio call is made at all.
void setSystemDeviceEnabled(bool enabled);
bool systemDeviceEnabled();

// The WAV output's file name when initialise gets no extra driver data; "" restores
// "sound_output.wav".
void setWavOutputPath(const std::string& path);
std::string wavOutputPath();

// Extra drivers, listed after the system devices and before "Null output"; each behaves as a
// null output with the given name and format.
struct FakeDriver {
    std::string name;
    int rate = 48000;
    SpeakerMode speakerMode = SpeakerMode::Stereo;
    int channels = 2;
};
void setFakeDrivers(const std::vector<FakeDriver>& drivers);

// The next call of the named operation ("Studio::EventInstance::start", "System::getNumDrivers",
// "ChannelGroup::setVolume", ...: the class as declared in sound.h, "Studio::" for namespace
// studio) returns result without doing anything. count calls fail; 0 clears.
void failCall(const std::string& name, Result result, int count = 1);
// How often the named operation was called since the process started (or resetCounters).
int callCount(const std::string& name);
void resetCounters();
// Counters of real work: bank files parsed and sample sets decoded.
int bankFileLoads();
int sampleDataLoads();

// The version getVersion reports; 0 restores sound::VERSION.
void setReportedVersion(unsigned version);

// The next update of every initialised system behaves as if its output device was lost: the
// device-lost callback is delivered (when its bit is set), then the system goes on with the null
// output.
void simulateDeviceLost();

// Everything above back to its default (the clock too).
void resetAll();

}  // namespace sound::hooks

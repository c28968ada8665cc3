#pragma once
// The project's own sound engine, shaped after the studio-level and low-level calls the audio
// engine makes: a studio system with banks, event descriptions and event instances over a low-level
// system with drivers, a software format, a master channel group and outputs.
//
// Handles are ids with a generation: a null, unknown or stale handle answers
// Result::ErrInvalidHandle and never crashes. Everything runs on the caller's thread:
// studio::System::update applies the queued commands, advances every instance's timeline, mixes,
// writes the output and delivers the device-lost callback. Time comes from an injectable clock
// (platform/sound/hooks.h).
//
// Outputs are listed as drivers: the system's audio devices through SDL2 (when SDL lists any),
// then "Null output" (always), then "WAV file output" (16-bit stereo at the software format's rate;
// the file name is the extra driver data given to initialize, else the hook's, else
// "sound_output.wav").
#include <cstdint>

namespace sound {

// Result codes, numbered as the studio engine numbers them; resultName gives
// the enumerator names that the log lines print ("FMOD_OK" .. "FMOD_ERR_NOT_LOCKED").
enum class Result : int {
    Ok = 0,
    ErrBadCommand,
    ErrChannelAlloc,
    ErrChannelStolen,
    ErrDma,
    ErrDspConnection,
    ErrDspDontProcess,
    ErrDspFormat,
    ErrDspInUse,
    ErrDspNotFound,
    ErrDspReserved,
    ErrDspSilence,
    ErrDspType,
    ErrFileBad,
    ErrFileCouldNotSeek,
    ErrFileDiskEjected,
    ErrFileEof,
    ErrFileEndOfData,
    ErrFileNotFound,
    ErrFormat,
    ErrHeaderMismatch,
    ErrHttp,
    ErrHttpAccess,
    ErrHttpProxyAuth,
    ErrHttpServerError,
    ErrHttpTimeout,
    ErrInitialization,
    ErrInitialized,
    ErrInternal,
    ErrInvalidFloat,
    ErrInvalidHandle,
    ErrInvalidParam,
    ErrInvalidPosition,
    ErrInvalidSpeaker,
    ErrInvalidSyncPoint,
    ErrInvalidThread,
    ErrInvalidVector,
    ErrMaxAudible,
    ErrMemory,
    ErrMemoryCantPoint,
    ErrNeeds3D,
    ErrNeedsHardware,
    ErrNetConnect,
    ErrNetSocketError,
    ErrNetUrl,
    ErrNetWouldBlock,
    ErrNotReady,
    ErrOutputAllocated,
    ErrOutputCreateBuffer,
    ErrOutputDriverCall,
    ErrOutputFormat,
    ErrOutputInit,
    ErrOutputNoDrivers,
    ErrPlugin,
    ErrPluginMissing,
    ErrPluginResource,
    ErrPluginVersion,
    ErrRecord,
    ErrReverbChannelGroup,
    ErrReverbInstance,
    ErrSubsounds,
    ErrSubsoundAllocated,
    ErrSubsoundCantMove,
    ErrTagNotFound,
    ErrTooManyChannels,
    ErrTruncated,
    ErrUnimplemented,
    ErrUninitialized,
    ErrUnsupported,
    ErrVersion,
    ErrEventAlreadyLoaded,
    ErrEventLiveUpdateBusy,
    ErrEventLiveUpdateMismatch,
    ErrEventLiveUpdateTimeout,
    ErrEventNotFound,
    ErrStudioUninitialized,
    ErrStudioNotLoaded,
    ErrInvalidString,
    ErrAlreadyLocked,
    ErrNotLocked,
};
constexpr int RESULT_COUNT = 80;
// "FMOD_OK" for Ok ... "FMOD_ERR_NOT_LOCKED" for ErrNotLocked; "FMOD_RESULT_UNKNOWN" outside.
const char* resultName(Result result);
const char* resultName(int result);

// The version this engine reports (getVersion) and expects as header version (studio create).
constexpr unsigned VERSION = 0x00010812;

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    bool isZero() const;
    bool operator==(const Guid& o) const;
    bool operator!=(const Guid& o) const { return !(*this == o); }
};
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower case.
void formatGuid(const Guid& guid, char out[39]);
// Accepts that form (hex digits in either case); false for anything else.
bool parseGuid(const char* text, Guid* out);

struct Vector {
    float x = 0, y = 0, z = 0;
};

struct Attributes3D {
    Vector position;
    Vector velocity;
    Vector forward{0, 0, 1};
    Vector up{0, 1, 0};
};

enum class SpeakerMode : int {
    Default = 0,
    Raw = 1,
    Mono = 2,
    Stereo = 3,
    Quad = 4,
    Surround = 5,
    FivePointOne = 6,
    SevenPointOne = 7,
};

enum class OutputType : int {
    AutoDetect = 0,  // setOutput only: the first listed driver
    Unknown = 1,
    NoSound = 2,     // "Null output"
    WavWriter = 3,   // "WAV file output"
    Sdl = 4,         // a system audio device through SDL2
};

// Low-level initialise flags.
using InitFlags = unsigned;
constexpr InitFlags INIT_NORMAL = 0x0;
constexpr InitFlags INIT_STREAM_FROM_UPDATE = 0x1;
constexpr InitFlags INIT_MIX_FROM_UPDATE = 0x2;
constexpr InitFlags INIT_3D_RIGHTHANDED = 0x4;
constexpr InitFlags INIT_CHANNEL_LOWPASS = 0x100;
constexpr InitFlags INIT_CHANNEL_DISTANCEFILTER = 0x200;
constexpr InitFlags INIT_PROFILE_ENABLE = 0x10000;
constexpr InitFlags INIT_VOL0_BECOMES_VIRTUAL = 0x20000;

// System callback types (a bit mask for setCallback; one bit per call).
using SystemCallbackType = unsigned;
constexpr SystemCallbackType SYSTEM_CALLBACK_DEVICELISTCHANGED = 0x1;
constexpr SystemCallbackType SYSTEM_CALLBACK_DEVICELOST = 0x2;
constexpr SystemCallbackType SYSTEM_CALLBACK_MEMORYALLOCATIONFAILED = 0x4;
constexpr SystemCallbackType SYSTEM_CALLBACK_THREADCREATED = 0x8;
constexpr SystemCallbackType SYSTEM_CALLBACK_BADDSPCONNECTION = 0x10;
constexpr SystemCallbackType SYSTEM_CALLBACK_PREMIX = 0x20;
constexpr SystemCallbackType SYSTEM_CALLBACK_POSTMIX = 0x40;
constexpr SystemCallbackType SYSTEM_CALLBACK_ERROR = 0x80;
constexpr SystemCallbackType SYSTEM_CALLBACK_ALL = 0xFFFFFFFF;

// Low-level advanced settings (only what the audio engine sets; everything else is the engine's).
struct AdvancedSettings {
    // An instance whose final volume is below this is not mixed (its timeline goes on).
    float vol0VirtualVolume = 0;
    int maxSoftwareCodecs = 0;
    unsigned defaultDecodeBufferSize = 0;
};

// A DSP plug-in description: registration is accepted and has no effect.
struct DspDescription {
    char name[32] = {};
    unsigned version = 0;
    int numInputBuffers = 1;
    int numOutputBuffers = 1;
};

class System;
using SystemCallback = Result (*)(System system, SystemCallbackType type, void* data1, void* data2,
                                  void* userData);

// The master channel group of a low-level system.
class ChannelGroup {
public:
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    bool isValid() const;

    std::uint64_t handle = 0;
};

// The low-level system; obtained from studio::System::getLowLevelSystem.
class System {
public:
    // Drivers.
    Result getNumDrivers(int* count) const;
    // name: nameLength bytes, always terminated (cut when longer); null pointers are skipped.
    Result getDriverInfo(int id, char* name, int nameLength, Guid* guid, int* systemRate,
                         SpeakerMode* speakerMode, int* speakerChannels) const;
    Result setDriver(int id);
    Result getDriver(int* id) const;
    // Before initialise: the first driver of that type (AutoDetect: the first listed).
    Result setOutput(OutputType type);
    // The type of the output in use (after initialise), else of the selected driver.
    Result getOutput(OutputType* type) const;

    // Format and mixer; the set calls come before initialise (ErrInitialized after).
    Result setSoftwareChannels(int count);
    Result getSoftwareChannels(int* count) const;
    Result setSoftwareFormat(int sampleRate, SpeakerMode speakerMode, int numRawSpeakers);
    Result getSoftwareFormat(int* sampleRate, SpeakerMode* speakerMode, int* numRawSpeakers) const;
    Result setDSPBufferSize(unsigned bufferLength, int numBuffers);
    Result getDSPBufferSize(unsigned* bufferLength, int* numBuffers) const;
    Result setAdvancedSettings(const AdvancedSettings* settings);
    Result getAdvancedSettings(AdvancedSettings* settings) const;

    // Geometry: no geometry objects exist, so occlusion is always direct 0, reverb 0.
    Result setGeometrySettings(float maxWorldSize);
    Result getGeometrySettings(float* maxWorldSize) const;
    Result getGeometryOcclusion(const Vector* listener, const Vector* source, float* direct,
                                float* reverb) const;

    Result getVersion(unsigned* version) const;
    Result setCallback(SystemCallback callback, SystemCallbackType typeMask);
    Result setUserData(void* userData);
    Result getUserData(void** userData) const;
    // After initialise.
    Result getMasterChannelGroup(ChannelGroup* group) const;
    // Instances mixed in the last update (not virtual, not paused).
    Result getChannelsPlaying(int* channels) const;
    bool isValid() const;

    std::uint64_t handle = 0;
};

namespace studio {

using InitFlags = unsigned;
constexpr InitFlags INIT_NORMAL = 0x0;
constexpr InitFlags INIT_LIVEUPDATE = 0x1;
constexpr InitFlags INIT_ALLOW_MISSING_PLUGINS = 0x2;
constexpr InitFlags INIT_SYNCHRONOUS_UPDATE = 0x4;
constexpr InitFlags INIT_DEFERRED_CALLBACKS = 0x8;

using LoadBankFlags = unsigned;
constexpr LoadBankFlags LOAD_BANK_NORMAL = 0x0;
constexpr LoadBankFlags LOAD_BANK_NONBLOCKING = 0x1;
constexpr LoadBankFlags LOAD_BANK_DECOMPRESS_SAMPLES = 0x2;

enum class StopMode : int { AllowFadeOut = 0, Immediate = 1 };

enum class PlaybackState : int { Playing = 0, Sustaining = 1, Stopped = 2, Starting = 3, Stopping = 4 };

enum class LoadingState : int { Unloading = 0, Unloaded = 1, Loading = 2, Loaded = 3, Error = 4 };

struct AdvancedSettings {
    int commandQueueSize = 0;   // bytes; 0: the default
    int handleInitialSize = 0;  // 0: the default
    int studioUpdatePeriod = 0;
    int idleResourcePoolSize = 0;
};

class EventInstance;

class EventDescription {
public:
    Result getID(Guid* id) const;
    // size bytes, always terminated; retrieved (optional) gets the full length + 1.
    Result getPath(char* path, int size, int* retrieved) const;
    // The timeline length in milliseconds (the sample's length when the bank gives none and the
    // sample data are loaded; 0 otherwise).
    Result getLength(int* lengthMs) const;
    Result is3D(bool* is3D) const;
    Result isOneshot(bool* oneshot) const;
    Result getParameterCount(int* count) const;
    Result getInstanceCount(int* count) const;
    // Reference-counted: each load needs one unload (ErrStudioNotLoaded when none is left).
    Result loadSampleData();
    Result unloadSampleData();
    Result getSampleLoadingState(LoadingState* state) const;
    Result createInstance(EventInstance* instance);
    bool isValid() const;

    std::uint64_t handle = 0;
};

class EventInstance {
public:
    Result getDescription(EventDescription* description) const;
    // Queued; applied by the next update. Reads: Starting until then, then Playing.
    Result start();
    // AllowFadeOut: Stopping, then Stopped once the event's fade-out time has run.
    Result stop(StopMode mode);
    Result getPlaybackState(PlaybackState* state) const;
    Result setPaused(bool paused);
    Result getPaused(bool* paused) const;
    Result setVolume(float volume);
    Result getVolume(float* volume) const;
    Result setTimelinePosition(int positionMs);
    Result getTimelinePosition(int* positionMs) const;
    // By name (ASCII case ignored); the value is clamped into the parameter's range.
    Result setParameterValue(const char* name, float value);
    Result getParameterValue(const char* name, float* value) const;
    Result set3DAttributes(const Attributes3D* attributes);
    Result get3DAttributes(Attributes3D* attributes) const;
    // The instance is destroyed once it has stopped (a fade-out runs to its end first).
    Result release();
    bool isValid() const;

    std::uint64_t handle = 0;
};

class Bank {
public:
    Result getID(Guid* id) const;
    Result getEventCount(int* count) const;
    // Up to capacity descriptions; count gets how many were written.
    Result getEventList(EventDescription* array, int capacity, int* count) const;
    Result getLoadingState(LoadingState* state) const;
    // Frees the bank's descriptions and destroys their instances.
    Result unload();
    bool isValid() const;

    std::uint64_t handle = 0;
};

class System {
public:
    // headerVersion must be sound::VERSION (ErrHeaderMismatch otherwise).
    static Result create(System* system, unsigned headerVersion = VERSION);

    Result getLowLevelSystem(sound::System* lowLevel) const;
    Result setAdvancedSettings(const AdvancedSettings* settings);  // before initialise
    Result getAdvancedSettings(AdvancedSettings* settings) const;
    // extraDriverData: for the WAV output, a const char* file name (UTF-8); else null.
    Result initialize(int maxChannels, InitFlags studioFlags, sound::InitFlags flags,
                      void* extraDriverData);
    // Accepted, no effect; handle (optional) gets a plug-in id.
    Result registerPlugin(const DspDescription* description, unsigned* handle = nullptr);
    // path in UTF-8; ErrFileNotFound, ErrFormat (not a bank of ours), ErrVersion, ErrFileBad
    // (malformed), ErrEventAlreadyLoaded (a bank of that GUID is loaded).
    Result loadBankFile(const char* path, LoadBankFlags flags, Bank* bank);
    Result getBankCount(int* count) const;
    Result getEventByID(const Guid* id, EventDescription* description) const;
    Result getEvent(const char* path, EventDescription* description) const;
    Result setListenerAttributes(int listener, const Attributes3D* attributes);
    Result getListenerAttributes(int listener, Attributes3D* attributes) const;
    Result update();
    // Frees everything: every handle of this system becomes stale.
    Result release();
    bool isValid() const;

    std::uint64_t handle = 0;
};

}  // namespace studio
}  // namespace sound

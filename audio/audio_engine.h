#pragma once
// The audio engine over the sound engine (platform/sound): start-up on the user's
// output driver, the registry of event and bank GUIDs from "GUIDs.txt" listings, banks with
// reference counts, the live events, the listener, the master fade-in, the per-frame update with
// its driver check, and the fatal exit when the audio device is lost.
#include <map>
#include <string>
#include <vector>

#include "core/mat44f.h"
#include "core/vectors.h"
#include "platform/sound/sound.h"

class AudioEvent;

struct BankRecord {
    std::wstring path;  // exactly as passed to AudioEngine::loadBank
    sound::Guid guid;   // all zero for a bank that no GUID listing names
    sound::studio::Bank bank;
    int refCount = 1;
};

class AudioEngine {
public:
    AudioEngine();
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    void loadGUIDs(const std::wstring& path);
    void loadBank(const std::wstring& path);
    void unloadBank(const std::wstring& path);
    bool hasEvent(const std::wstring& path) const;
    // All zero when the path is not registered (nothing is entered into the registry).
    sound::Guid getEventGUID(const std::wstring& path) const;
    void setListener(const mat44f& world, const vec3f& velocity);
    void setMasterVolume(float volume);
    void silence();
    void update(float dt);
    void updateMasterFade(float dt);
    std::wstring getDriverName(int index);
    void setDriver(int index);
    void listDrivers(sound::System system);
    void checkDriver(sound::System system);
    static sound::Result onDeviceLost(sound::System system, sound::SystemCallbackType type, void* data1,
                                      void* data2, void* userData);

    sound::studio::System studio;
    sound::System lowLevel;
    float masterCurrent = 0;
    float masterTarget = 1;
    std::map<std::wstring, sound::Guid> registeredGuids;  // lower-cased path -> GUID
    std::vector<BankRecord> banks;
    std::vector<AudioEvent*> liveEvents;  // not owned, creation order
    // What checkDriver last found: it reports a driver or output state when the state begins or
    // changes, not in every frame.
    struct DriverState {
        bool driverValid = true;
        int numDrivers = 0;
        int currentDriver = 0;
        bool noSound = false;
    };
    DriverState driverState;
    float fadeDuration = 0.9f;
    float fadeElapsed = 0;
    bool fadeEnabled = true;
};

// The logging convention: "Audio %s (%s:%d): %s\n" with kind, file, line and the message, the
// message formatted into 256 bytes (longer ones are cut).
void audioLog(const char* file, int line, const char* kind, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// "An API call returned <name of the result>", kind "FMOD call error".
void reportFmodResult(const char* file, int line, sound::Result result);

// FMOD's 24 reverb preset names, in FMOD's order; nothing reads them.
extern const char* const REVERB_PRESET_NAMES[24];
// Speaker-mode names of the driver listings, by speaker mode value 0 to 7.
extern const wchar_t* const SPEAKER_MODE_NAMES[8];

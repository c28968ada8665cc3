// The audio engine and the audio events. Both live in this one source file
// so that every call site of the subsystem, reported as "AudioEngine" with its source line, has a
// line number of its own.
#include "audio/audio_engine.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "audio/audio_event.h"
#include "core/critical_error.h"
#include "core/ini_reader.h"
#include "core/path.h"
#include "core/text.h"
#include "platform/os/files.h"
#include "platform/os/print.h"

const char* const REVERB_PRESET_NAMES[24] = {
    "OFF",        "GENERIC",  "PADDEDCELL", "ROOM",     "BATHROOM",         "LIVINGROOM",
    "STONEROOM",  "AUDITORIUM", "CONCERTHALL", "CAVE",  "ARENA",            "HANGAR",
    "CARPETTEDHALLWAY", "HALLWAY", "STONECORRIDOR", "ALLEY", "FOREST",       "CITY",
    "MOUNTAINS",  "QUARRY",   "PLAIN",      "PARKINGLOT", "SEWERPIPE",      "UNDERWATER",
};

// Indexed by the integer value of a speaker mode; printDriverBlock prints "UNKNOWN" for any value
// outside 0 to 7 rather than reading past the end.
const wchar_t* const SPEAKER_MODE_NAMES[8] = {
    L"DEFAULT", L"RAW", L"MONO", L"STEREO", L"QUAD", L"SURROUND", L"5POINT1", L"7POINT1",
};

namespace {

// Reported as the file of every AUDIO_CHECK, AUDIO_ONCE and AUDIO_LOG, so the line number alone
// tells the call sites apart.
constexpr const char* SOURCE = "AudioEngine";
// Given to the studio system's creation, then compared with the low-level version in step 17,
// where a mismatch is only logged and start-up goes on.
constexpr unsigned REQUIRED_FMOD_VERSION = 0x00010812;  // 67602
// Both are loaded at the end of construction, the listing first, because loadBank looks up the
// bank's GUID in the registry the listing fills.
const wchar_t* const COMMON_GUIDS = L"content/sfx/GUIDs.txt";
const wchar_t* const COMMON_BANK = L"content/sfx/common.bank";

// The DSP plug-ins the engine registers (accepted by the sound engine, no effect).
sound::DspDescription makeDescription(const char* name) {
    sound::DspDescription d;
    // snprintf cuts a name longer than the field and always terminates it.
    std::snprintf(d.name, sizeof d.name, "%s", name);
    d.version = 0x00010000;
    return d;
}
// Registered with the studio system in step 12 of the constructor.
const sound::DspDescription DISTANCE_FILTER = makeDescription("Distance filter");
const sound::DspDescription GAIN = makeDescription("Gain");

// Every failure of the call is reported.
sound::Result check(sound::Result result, int line) {
    // The result is returned unchanged, so a caller can still test it after the report.
    if (result != sound::Result::Ok) reportFmodResult(SOURCE, line, result);
    return result;
}

// Only the first failure of the call site is reported, for the whole run.
sound::Result checkOnce(sound::Result result, int line, bool& reported) {
    if (result != sound::Result::Ok && !reported) {
        reported = true;
        reportFmodResult(SOURCE, line, result);
    }
    return result;
}

// __LINE__ expands where the macro is used, so the reported line is the caller's, not this file's
// helper.
#define AUDIO_CHECK(call) check((call), __LINE__)
// The lambda's static is the report-once flag of this one call site.
#define AUDIO_ONCE(call)                      \
    checkOnce((call), __LINE__, []() -> bool& { \
        static bool reported = false;         \
        return reported;                      \
    }())
#define AUDIO_LOG(kind, ...) audioLog(SOURCE, __LINE__, kind, __VA_ARGS__)

// Only 'A' to 'Z' are changed; other characters, non-ASCII letters included, stay as they are, so
// registry lookups ignore case for ASCII only.
std::wstring lowerAscii(std::wstring s) {
    for (wchar_t& c : s)
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
    return s;
}

// '0'-'9' and 'a'-'f' / 'A'-'F'; any other character gives its code minus 87, as FMOD's own
// reader of these listings does.
unsigned hexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return unsigned(c - L'0');
    if (c >= L'A' && c <= L'F') return unsigned(c - L'A' + 10);
    return unsigned(int(c) - 87);
}

// Reads `digits` characters from `first`, most significant first: "1a" gives 1 * 16 + 10 = 26, and
// eight digits fit exactly in 32 bits.
unsigned hexField(const std::wstring& line, std::size_t first, int digits) {
    unsigned v = 0;
    for (int i = 0; i < digits; ++i) v = v * 16 + hexDigit(line[first + std::size_t(i)]);
    return v;
}

// One driver's five lines followed by a blank line; %S prints the wide mode name.
void printDriverBlock(int id, const char* name, int rate, sound::SpeakerMode mode, int channels) {
    const int m = static_cast<int>(mode);
    os::print("Id: %d\n", id);
    os::print("Name: %s\n", name);
    os::print("System Rate: %d\n", rate);
    os::print("Speaker Mode: %S\n", m >= 0 && m < 8 ? SPEAKER_MODE_NAMES[m] : L"UNKNOWN");
    os::print("Speaker Channels: %d\n\n", channels);
}

}  // namespace

void audioLog(const char* file, int line, const char* kind, const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the length it would have written, so a longer message is cut while n still
    // counts it; a negative n marks a formatting failure.
    const int n = std::vsnprintf(message, sizeof message, format, args);  // cut at 255 characters
    va_end(args);
    if (n < 0) message[0] = '\0';
    os::print("Audio %s (%s:%d): %s\n", kind, file, line, message);
}

void reportFmodResult(const char* file, int line, sound::Result result) {
    audioLog(file, line, "FMOD call error", "An API call returned %s", sound::resultName(result));
}

// ------------------------------------------------------------------------------------------------
// AudioEngine

AudioEngine::AudioEngine() {
    // 1. Fields at their defaults (see the header).
    // 2. The user's output driver.
    std::wstring driverName;
    {
        // A missing DRIVER_NAME leaves driverName empty, and step 6 then selects only drivers
        // whose name is empty or fails to convert.
        INIReaderDocuments user(L"cfg/audio.ini", false);
        user.setVerbose(true);
        if (user.hasKey(L"SETTINGS", L"DRIVER_NAME")) driverName = user.getString(L"SETTINGS", L"DRIVER_NAME");
    }
    // 3. Program-wide settings.
    bool liveUpdate;
    int maxChannels;
    {
        INIReader settings(L"system/cfg/audio_engine.ini");
        settings.setVerbose(true);
        // Read here but applied only in step 11, where a nonzero value initializes with live
        // update.
        liveUpdate = settings.getInt(L"SETTINGS", L"LIVE_UPDATE") != 0;
        maxChannels = settings.getInt(L"SETTINGS", L"MAX_CHANNELS");
    }
    // 4.
    fadeDuration = 0.9f;
    fadeElapsed = 0;
    // 5.
    AUDIO_CHECK(sound::studio::System::create(&studio, REQUIRED_FMOD_VERSION));
    // 6. Every driver of that exact name is selected in turn: the last one wins.
    for (int i = 0;; ++i) {
        AUDIO_CHECK(studio.getLowLevelSystem(&lowLevel));
        int count = 0;
        AUDIO_CHECK(lowLevel.getNumDrivers(&count));
        if (i >= count) break;
        if (getDriverName(i) == driverName) setDriver(i);
    }
    // 7, 8. Advanced settings of both levels.
    sound::studio::AdvancedSettings studioSettings;
    // Steps 6 to 10 all run before studio.initialize in step 11, since FMOD takes the software
    // format, channel count and advanced settings only before initialization.
    studioSettings.commandQueueSize = 0x80000;
    AUDIO_CHECK(studio.getLowLevelSystem(&lowLevel));
    AUDIO_CHECK(studio.setAdvancedSettings(&studioSettings));
    sound::AdvancedSettings lowLevelSettings;
    lowLevelSettings.vol0VirtualVolume = 0.0005f;
    AUDIO_CHECK(lowLevel.setAdvancedSettings(&lowLevelSettings));
    // 9. A missing MAX_CHANNELS (0) keeps the engine's own voice count.
    if (maxChannels > 0) AUDIO_CHECK(lowLevel.setSoftwareChannels(maxChannels));
    // 10.
    int rate = 0, rawSpeakers = 0;
    sound::SpeakerMode speakerMode = sound::SpeakerMode::Default;
    // Read back after any driver switch, so the printed format is the one the system will start
    // with.
    AUDIO_CHECK(lowLevel.getSoftwareFormat(&rate, &speakerMode, &rawSpeakers));
    os::print("FMOD running @%d speaker mode:%d speakers: %d\n", rate, static_cast<int>(speakerMode), rawSpeakers);
    // 11.
    AUDIO_CHECK(studio.initialize(2048, liveUpdate ? sound::studio::INIT_LIVEUPDATE : sound::studio::INIT_NORMAL,
                                  sound::INIT_3D_RIGHTHANDED, nullptr));
    // 12.
    AUDIO_CHECK(studio.registerPlugin(&DISTANCE_FILTER));
    AUDIO_CHECK(studio.registerPlugin(&GAIN));
    // 13.
    AUDIO_CHECK(lowLevel.setGeometrySettings(5000.0f));
    // 14, 15.
    listDrivers(lowLevel);
    // onDeviceLost also checks the type itself before acting.
    AUDIO_CHECK(lowLevel.setCallback(&AudioEngine::onDeviceLost, sound::SYSTEM_CALLBACK_DEVICELOST));
    // 16.
    unsigned bufferLength = 0;
    int numBuffers = 0;
    AUDIO_CHECK(lowLevel.getDSPBufferSize(&bufferLength, &numBuffers));
    AUDIO_LOG("log", "Audio DSP buffer size: bufferLength %d, numBuffers %d", int(bufferLength), numBuffers);
    // 17.
    unsigned version = 0;
    AUDIO_CHECK(lowLevel.getVersion(&version));
    os::print("Checking FMOD version %d required: %d\n", int(version), int(REQUIRED_FMOD_VERSION));
    // Only logged: the engine keeps starting with the version it has.
    if (version != REQUIRED_FMOD_VERSION)
        AUDIO_LOG("error", "fmodVersion == REQUIRED_FMOD_VERSION. A different version of FMOD is required in order to "
                           "run the game");
    // 18.
    loadGUIDs(COMMON_GUIDS);
    loadBank(COMMON_BANK);
    // 19.
    fadeEnabled = true;
}

AudioEngine::~AudioEngine() {
    // Drops the constructor's reference to the common bank before the system is released.
    unloadBank(COMMON_BANK);
    AUDIO_CHECK(studio.release());  // frees every bank, description and instance still held
    registeredGuids.clear();
    banks.clear();
    liveEvents.clear();
}

std::wstring AudioEngine::getDriverName(int index) {
    char name[128] = {};
    AUDIO_CHECK(lowLevel.getDriverInfo(index, name, sizeof name, nullptr, nullptr, nullptr, nullptr));
    // Forced termination in case the driver name filled the whole buffer.
    name[sizeof name - 1] = '\0';
    wchar_t wide[129] = {};
    // Converts with the current C locale; wide has room for 128 characters plus a terminator, and
    // an invalid multibyte sequence gives an empty name.
    const std::size_t n = std::mbstowcs(wide, name, 128);
    if (n == static_cast<std::size_t>(-1)) return std::wstring();
    return std::wstring(wide, n);
}

void AudioEngine::setDriver(int index) {
    lowLevel.setDriver(index);  // result not tested
    char name[128] = {};
    int rate = 0, channels = 0;
    sound::SpeakerMode mode = sound::SpeakerMode::Default;
    // The driver's own rate, mode and channel count become the software format, then are read back
    // and printed beside it so the log shows what was kept.
    AUDIO_CHECK(lowLevel.getDriverInfo(index, name, sizeof name, nullptr, &rate, &mode, &channels));
    AUDIO_CHECK(lowLevel.setSoftwareFormat(rate, mode, channels));
    os::print("FMOD driver switched to:\n");
    printDriverBlock(index, name, rate, mode, channels);
    int checkRate = 0, checkSpeakers = 0;
    sound::SpeakerMode checkMode = sound::SpeakerMode::Default;
    AUDIO_CHECK(lowLevel.getSoftwareFormat(&checkRate, &checkMode, &checkSpeakers));
    os::print("Check:\n");
    printDriverBlock(index, name, checkRate, checkMode, checkSpeakers);
}

void AudioEngine::listDrivers(sound::System system) {
    os::print("----- Listing FMOD audio drivers -----\n");
    int count = 0;
    AUDIO_CHECK(system.getNumDrivers(&count));
    for (int i = 0; i < count; ++i) {
        char name[128] = {};
        int rate = 0, channels = 0;
        sound::SpeakerMode mode = sound::SpeakerMode::Default;
        AUDIO_CHECK(system.getDriverInfo(i, name, sizeof name, nullptr, &rate, &mode, &channels));
        printDriverBlock(i, name, rate, mode, channels);
    }
    // Stays -1 in the printout if the query fails.
    int current = -1;
    AUDIO_CHECK(system.getDriver(&current));
    os::print("Currently selected driver: %d\n", current);
}

void AudioEngine::loadGUIDs(const std::wstring& path) {
    std::string bytes;
    // An unreadable file leaves the registry as it was, without a message.
    if (!os::readWholeFile(path, bytes)) return;  // from disk, never from an archive
    const std::wstring text = toWString(bytes);     // each byte one character
    std::size_t begin = 0;
    // The <= also handles a last line without a newline; after a final newline begin equals the
    // size and yields an empty line that the length test skips.
    while (begin <= text.size()) {
        std::size_t end = text.find(L'\n', begin);
        if (end == std::wstring::npos) end = text.size();
        const std::wstring line = trim(text.substr(begin, end - begin));
        begin = end + 1;
        // Empty lines, and lines too short to hold a GUID and a path, are skipped.
        if (line.size() < 39) continue;
        sound::Guid guid;
        guid.data1 = hexField(line, 1, 8);
        guid.data2 = static_cast<std::uint16_t>(hexField(line, 10, 4));
        guid.data3 = static_cast<std::uint16_t>(hexField(line, 15, 4));
        guid.data4[0] = static_cast<std::uint8_t>(hexField(line, 20, 2));
        guid.data4[1] = static_cast<std::uint8_t>(hexField(line, 22, 2));
        for (int i = 0; i < 6; ++i)
            guid.data4[2 + i] = static_cast<std::uint8_t>(hexField(line, 25 + std::size_t(2 * i), 2));
        registeredGuids[lowerAscii(line.substr(39))] = guid;  // a later listing wins
    }
}

void AudioEngine::loadBank(const std::wstring& path) {
    AUDIO_LOG("log", "Loading bank %s", toString(path).c_str());
    // Registry keys are lower-cased; so is the key looked up here.
    const std::wstring guidPath = lowerAscii(L"bank:/" + Path::getFileNameWithoutExtension(path));
    const auto registered = registeredGuids.find(guidPath);
    // An unregistered bank is only logged and continues with an all-zero GUID.
    if (registered == registeredGuids.end())
        AUDIO_LOG("error",
                  "registeredGuids.count(guidPath). The specified bank was not present in any registered GUID file");
    const sound::Guid guid = registered != registeredGuids.end() ? registered->second : sound::Guid{};
    // Registered banks match by GUID; unregistered ones (all-zero GUID) only by their path.
    for (BankRecord& record : banks) {
        const bool same = guid.isZero() ? record.guid.isZero() && record.path == path : record.guid == guid;
        if (same) {
            // A repeat load only adds a reference; the bank file is loaded once, and a registered
            // bank reached through a second path keeps the first path in its record.
            ++record.refCount;
            return;
        }
    }
    // Only logged; loadBankFile then fails and AUDIO_CHECK reports that too.
    if (!Path::fileExists(path))
        AUDIO_LOG("error", "Path::fileExists(path.c_str()). Tried to add a reference to a bank file that does not exist: %s",
                  toString(path).c_str());
    // refCount starts at 1 from the header's default.
    BankRecord record;
    record.path = path;
    record.guid = guid;
    AUDIO_CHECK(studio.loadBankFile(wstringToUtf8(path).c_str(), sound::studio::LOAD_BANK_NORMAL, &record.bank));
    banks.push_back(record);  // also when the load failed
}

void AudioEngine::unloadBank(const std::wstring& path) {
    // Matches the exact path string, case included, and only the first matching record; an unknown
    // path does nothing.
    for (auto it = banks.begin(); it != banks.end(); ++it) {
        if (it->path != path) continue;
        if (--it->refCount <= 0) {
            it->bank.unload();  // result not tested
            // Returning right after erase means the invalidated iterator is never advanced.
            banks.erase(it);
        }
        return;
    }
}

// Bank keys live in the same registry, so a "bank:/" path also counts as an event here.
bool AudioEngine::hasEvent(const std::wstring& path) const { return registeredGuids.count(lowerAscii(path)) != 0; }

sound::Guid AudioEngine::getEventGUID(const std::wstring& path) const {
    const auto it = registeredGuids.find(lowerAscii(path));
    return it != registeredGuids.end() ? it->second : sound::Guid{};
}

// Listener 0 only: translation from m[12..14], up from the second axis, forward from the negated
// third; an identity matrix gives position (0,0,0), forward (0,0,-1) and up (0,1,0).
void AudioEngine::setListener(const mat44f& world, const vec3f& velocity) {
    sound::Attributes3D attributes;
    attributes.position = {world.m[12], world.m[13], world.m[14]};
    attributes.velocity = {velocity.x, velocity.y, velocity.z};
    attributes.forward = {-world.m[8], -world.m[9], -world.m[10]};
    attributes.up = {world.m[4], world.m[5], world.m[6]};
    // Called every frame, so only the first failure of this call is ever logged.
    AUDIO_ONCE(studio.setListenerAttributes(0, &attributes));
}

void AudioEngine::setMasterVolume(float volume) {
    // The volume is set straight away, but with a positive fadeDuration masterCurrent drops to 0,
    // so the next update sees current != target and restarts the ramp from silence.
    masterTarget = volume;
    fadeElapsed = 0;
    sound::ChannelGroup master;
    AUDIO_ONCE(lowLevel.getMasterChannelGroup(&master));
    AUDIO_ONCE(master.setVolume(volume));
    masterCurrent = fadeDuration > 0 ? 0 : volume;
}

void AudioEngine::updateMasterFade(float dt) {
    // A linear ramp computed from the elapsed time before dt is added, so the first call gives 0;
    // with target 1 and duration 0.9, elapsed 0.45 gives 0.5, clamped so the value never passes
    // the target.
    const float b = fadeElapsed * masterTarget / fadeDuration;
    masterCurrent = b > masterTarget ? masterTarget : (b < 0 ? 0 : b);
    fadeElapsed += dt;
    sound::ChannelGroup master;
    AUDIO_ONCE(lowLevel.getMasterChannelGroup(&master));
    AUDIO_ONCE(master.setVolume(masterCurrent));
}

// Turning the fade off keeps update from raising the volume again; later setMasterVolume calls
// still set the volume directly.
void AudioEngine::silence() {
    sound::ChannelGroup master;
    AUDIO_ONCE(lowLevel.getMasterChannelGroup(&master));
    AUDIO_ONCE(master.setVolume(0));
    fadeEnabled = false;
}

void AudioEngine::update(float dt) {
    // The fade runs only until masterCurrent equals masterTarget, then stops being called.
    if (fadeEnabled && masterCurrent != masterTarget) updateMasterFade(dt);
    sound::Attributes3D listener;
    AUDIO_ONCE(studio.getListenerAttributes(0, &listener));
    // Direct occlusion from the listener to each event scales its base volume: occlusion 0.25 with
    // base 0.8 gives 0.6, and this replaces the volume setBaseVolume set on the previous frame.
    for (AudioEvent* event : liveEvents) {
        sound::Attributes3D attributes;
        AUDIO_ONCE(event->instance.get3DAttributes(&attributes));
        float direct = 0, reverb = 0;
        AUDIO_ONCE(lowLevel.getGeometryOcclusion(&listener.position, &attributes.position, &direct, &reverb));
        AUDIO_ONCE(event->instance.setVolume((1 - direct) * event->baseVolume));
    }
    // The studio update follows the volume changes so this frame's commands are processed with it;
    // the driver check comes last.
    AUDIO_ONCE(studio.update());
    checkDriver(lowLevel);
}

void AudioEngine::checkDriver(sound::System system) {
    int numDrivers = 0, currentDriver = -1;
    AUDIO_ONCE(system.getNumDrivers(&numDrivers));
    AUDIO_ONCE(system.getDriver(&currentDriver));
    // For example 0 drivers with current -1 is invalid.
    const bool driverValid = numDrivers > 0 && currentDriver >= 0 && currentDriver < numDrivers;
    const bool driverChanged = numDrivers != driverState.numDrivers || currentDriver != driverState.currentDriver;
    // Reports only when validity is lost or the driver count or index changes; driverState starts
    // valid, so an invalid first check is reported.
    if (!driverValid && (driverState.driverValid || driverChanged))
        AUDIO_LOG("error",
                  "numDrivers > 0 && currentDriver >= 0 && currentDriver < numDrivers. Currently selected audio driver "
                  "is not valid: numdrivers %d, current %d",
                  numDrivers, currentDriver);
    sound::OutputType output = sound::OutputType::Unknown;
    AUDIO_ONCE(system.getOutput(&output));
    const bool noSound = output == sound::OutputType::NoSound;
    // Reported only on the frame the NOSOUND output begins.
    if (noSound && !driverState.noSound)
        AUDIO_LOG("error", "output != FMOD_OUTPUTTYPE_NOSOUND. Currently active FMOD backend is NOSOUND");
    // Stored every call so the next call reports only changes.
    driverState = {driverValid, numDrivers, currentDriver, noSound};
}

sound::Result AudioEngine::onDeviceLost(sound::System system, sound::SystemCallbackType type, void*, void*, void*) {
    if (type != sound::SYSTEM_CALLBACK_DEVICELOST) return sound::Result::Ok;
    int driver = -1;
    AUDIO_CHECK(system.getDriver(&driver));
    AUDIO_LOG("log", "Device lost, current driver is %d", driver);
    // Any lost device is a critical error; no attempt is made to switch drivers.
    raiseCriticalError(criticalErrorReason(L"Audio device lost"));
}

// ------------------------------------------------------------------------------------------------
// AudioEvent

AudioEvent::AudioEvent(AudioEngine* engine_, const std::wstring& path_) : engine(engine_), path(path_) {
    // A missing event is only logged; its GUID is then all zero and getEventByID's failure is
    // reported as well.
    if (!engine->hasEvent(path))
        AUDIO_LOG("error", "engine->hasEvent(path). Trying to load an FMOD event that does not exist: %s",
                  toString(path).c_str());
    const sound::Guid guid = engine->getEventGUID(path);
    AUDIO_CHECK(engine->studio.getEventByID(&guid, &description));
    // Each AudioEvent loads its description's sample data and its destructor unloads it, one load
    // per object.
    AUDIO_CHECK(description.loadSampleData());  // loaded now, not when it first plays
    AUDIO_CHECK(description.createInstance(&instance));
    // Registering it makes update recompute its occluded volume every frame.
    engine->liveEvents.push_back(this);  // also when a step failed
}

AudioEvent::~AudioEvent() {
    // A zero handle means no instance was created, so only the removal from liveEvents below
    // happens.
    if (instance.handle != 0) {
        stop();  // the instance fades out after this object is gone
        AUDIO_CHECK(instance.release());
        AUDIO_CHECK(description.unloadSampleData());
        instance = sound::studio::EventInstance{};
        description = sound::studio::EventDescription{};
    }
    auto& live = engine->liveEvents;
    // Removes every entry equal to this, so update never reaches a destroyed event.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void AudioEvent::start() {
    // Rewinding first makes a replay begin at the start of the timeline.
    AUDIO_ONCE(instance.setTimelinePosition(0));
    AUDIO_ONCE(instance.start());
}

void AudioEvent::stop() { AUDIO_ONCE(instance.stop(sound::studio::StopMode::AllowFadeOut)); }

bool AudioEvent::isPlaying() {
    sound::studio::PlaybackState state = sound::studio::PlaybackState::Stopped;
    // A failed query counts as not playing.
    if (AUDIO_ONCE(instance.getPlaybackState(&state)) != sound::Result::Ok) return false;
    return state != sound::studio::PlaybackState::Stopped && state != sound::studio::PlaybackState::Stopping;
}

void AudioEvent::setPaused(bool paused) { AUDIO_ONCE(instance.setPaused(paused)); }

// Active is the inverse of paused.
void AudioEvent::setActive(bool active) { setPaused(!active); }

void AudioEvent::setBaseVolume(float volume) {
    // Non-finite volumes are rejected and baseVolume keeps its value; an accepted one is applied
    // now and rescaled by occlusion on the next update.
    if (!std::isfinite(volume)) {
        AUDIO_LOG("error", "false. AudioEvent::setBaseVolume called with parameter(s) %f, event: %s", double(volume),
                  toString(path).c_str());
        return;
    }
    baseVolume = volume;
    AUDIO_ONCE(instance.setVolume(volume));
}

void AudioEvent::setParameter(const std::string& name, float value) {
    // Non-finite values are logged and never reach the instance.
    if (!std::isfinite(value)) {
        AUDIO_LOG("error", "false. AudioEvent::setParameter(%s) called with parameter(s) %f, event: %s", name.c_str(),
                  double(value), toString(path).c_str());
        return;
    }
    AUDIO_ONCE(instance.setParameterValue(name.c_str(), value));
}

// The sound engine: handle registry, systems, banks, descriptions, instances, commands and mixing.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/os/files.h"
#include "platform/os/utf8.h"
#include "platform/sound/bank_format.h"
#include "platform/sound/internal.h"
#include "platform/sound/sound.h"
#include "platform/sound/wav.h"

namespace sound {
namespace detail {
namespace {

// ---------------------------------------------------------------------------------------------
// Handles: (generation << 32) | (slot index + 1). 0 is the null handle; a freed slot's generation
// moves on, so an old handle to it is stale.

enum class Kind : std::uint8_t { Free, StudioSystem, LowLevelSystem, ChannelGroup, Bank, Description, Instance };

// Maps 64-bit handles to objects, each tagged with a Kind. Freed slots are reused last-in
// first-out. A lookup succeeds only when the slot's generation and its kind both match, so a
// handle of one kind never finds an object of another.
class Registry {
public:
    // For example, the first add on an empty registry uses index 0 with generation 1 and returns
    // (1 << 32) | 1. The same slot reused after one remove returns (2 << 32) | 1.
    std::uint64_t add(Kind kind, void* object) {
        std::uint32_t index;
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else {
            index = std::uint32_t(slots_.size());
            slots_.push_back(Slot{});
        }
        Slot& s = slots_[index];
        s.kind = kind;
        s.object = object;
        return std::uint64_t(s.generation) << 32 | (std::uint64_t(index) + 1);
    }

    void remove(std::uint64_t id) {
        Slot* s = slot(id);
        // Removing a stale or already-freed handle does nothing, so the same slot is never pushed
        // onto free_ twice.
        if (!s || s->kind == Kind::Free) return;
        s->kind = Kind::Free;
        s->object = nullptr;
        // The generation skips 0 when it wraps, so no live handle has a zero high half.
        if (++s->generation == 0) s->generation = 1;
        // The slot index is the handle's low half minus one.
        free_.push_back(std::uint32_t(id & 0xFFFFFFFFu) - 1);
    }

    void* find(std::uint64_t id, Kind kind) {
        Slot* s = slot(id);
        return s && s->kind == kind ? s->object : nullptr;
    }

private:
    struct Slot {
        std::uint32_t generation = 1;
        Kind kind = Kind::Free;
        void* object = nullptr;
    };

    Slot* slot(std::uint64_t id) {
        const std::uint32_t low = std::uint32_t(id & 0xFFFFFFFFu);
        // A low half of 0 is the null handle; values beyond slots_ are rejected before indexing.
        if (low == 0 || low > slots_.size()) return nullptr;
        Slot& s = slots_[low - 1];
        return s.generation == std::uint32_t(id >> 32) ? &s : nullptr;
    }

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

// A function-local static: one registry is shared by all systems and is made on first use.
Registry& registry() {
    static Registry r;
    return r;
}

bool finite(float v) { return std::isfinite(v); }
bool finite(const Vector& v) { return finite(v.x) && finite(v.y) && finite(v.z); }

// b must be nul-terminated. Only ASCII letters are folded, matching the bank parser's comparison.
bool equalsIgnoringCase(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Objects

struct SystemImpl;
struct BankImpl;

struct SampleSet {
    std::vector<PcmData> samples;  // in the order of BankEvent::samples
};

// One event of a loaded bank. loadCount counts loadSampleData calls not yet matched by
// unloadSampleData. held keeps the decoded set alive while that count is positive. cache lets
// loads and starting instances find the same set without keeping it alive themselves.
struct DescriptionImpl {
    SystemImpl* system = nullptr;
    BankImpl* bank = nullptr;
    std::uint64_t id = 0;
    BankEvent event;
    std::string folder;  // the bank's folder, UTF-8, "" for the working folder
    int loadCount = 0;
    std::shared_ptr<SampleSet> held;  // while loadCount > 0
    std::weak_ptr<SampleSet> cache;   // shared with playing instances
    bool loadFailed = false;
    int instanceCount = 0;

    // The decoded samples, shared while anyone holds them.
    std::shared_ptr<SampleSet> acquire(Result* result) {
        *result = Result::Ok;
        // While anyone still holds the set, it is returned as is and no file is read again.
        if (auto set = cache.lock()) return set;
        auto set = std::make_shared<SampleSet>();
        for (const BankSample& s : event.samples) {
            PcmData pcm;
            // Sample files are relative to the bank's folder, joined with '/'.
            const std::string path = folder.empty() ? s.file : folder + "/" + s.file;
            Result r = readWavFile(path, &pcm);
            // The first file that fails aborts the load. The partly decoded set is dropped, and
            // loadFailed lets getSampleLoadingState report Error.
            if (r != Result::Ok) {
                *result = r;
                loadFailed = true;
                return nullptr;
            }
            set->samples.push_back(std::move(pcm));
        }
        // Reached only when the files were actually decoded, not on a cache hit.
        countSampleDataLoad();
        loadFailed = false;
        cache = set;
        return set;
    }
};

// The mixer fields are changed only when update applies queued commands or mixes. The requested
// and pending fields are set at once by the API calls, so getters can report what was asked before
// it takes effect.
struct InstanceImpl {
    SystemImpl* system = nullptr;
    DescriptionImpl* description = nullptr;
    std::uint64_t id = 0;

    // What the mixer plays (changed by commands and by the mix).
    studio::PlaybackState state = studio::PlaybackState::Stopped;
    bool paused = false;
    float volume = 1;
    // position and length are frames at the system's output rate; at 48000 Hz, 1.5 s is 72000
    // frames.
    std::int64_t position = 0;  // frames of the output rate
    std::int64_t length = 0;
    bool loop = false;
    bool fading = false;
    std::int64_t fadeTotal = 0, fadeRemaining = 0;
    std::shared_ptr<SampleSet> samples;
    const PcmData* sample = nullptr;
    bool timelineSet = false;  // a timeline position was applied since the last start
    bool released = false;

    // What the caller asked for and has not been applied yet.
    std::optional<studio::PlaybackState> pendingState;
    std::optional<int> pendingTimelineMs;
    bool requestedPaused = false;
    float requestedVolume = 1;
    // The number of queued commands for this instance not yet applied. The pending values are
    // cleared only when it returns to 0.
    int pendingCommands = 0;

    std::vector<float> parameters;
    Attributes3D attributes;
};

struct BankImpl {
    SystemImpl* system = nullptr;
    std::uint64_t id = 0;
    Guid guid;
    std::string name;
    std::vector<std::unique_ptr<DescriptionImpl>> descriptions;
};

struct Driver {
    std::string name;
    Guid guid;
    int rate = 48000;
    SpeakerMode mode = SpeakerMode::Stereo;
    int channels = 2;
    OutputType type = OutputType::NoSound;
};

// value carries the Paused flag as 0 or 1 and the Volume; position carries the Timeline request in
// milliseconds.
struct Command {
    enum class Type { Start, Stop, StopImmediate, Paused, Volume, Timeline, Release };
    Type type;
    std::uint64_t instance;
    float value = 0;
    int position = 0;
};

// One object sits behind three registry handles: studio system, low-level system and master
// channel group. Settings marked ErrInitialized in their setters are frozen once initialized is
// true.
struct SystemImpl {
    std::uint64_t studioId = 0, lowLevelId = 0, groupId = 0;
    bool initialized = false;
    studio::AdvancedSettings studioAdvanced;
    AdvancedSettings advanced;
    int softwareChannels = 64;
    int rate = 48000;
    SpeakerMode speakerMode = SpeakerMode::Stereo;
    int rawSpeakers = 0;
    unsigned dspLength = 1024;
    int dspCount = 4;
    float maxWorldSize = 1000;
    InitFlags flags = INIT_NORMAL;
    studio::InitFlags studioFlags = studio::INIT_NORMAL;

    bool driversListed = false;
    bool sdlHeld = false;
    std::vector<Driver> drivers;
    int currentDriver = 0;
    int nullDriver = 0;
    std::string wavPath;
    std::unique_ptr<Output> output;

    SystemCallback callback = nullptr;
    SystemCallbackType callbackMask = 0;
    void* userData = nullptr;

    Attributes3D listener;
    float masterVolume = 1;
    std::vector<std::unique_ptr<BankImpl>> banks;
    std::vector<std::unique_ptr<InstanceImpl>> instances;  // creation order
    // Filled by EventInstance calls and applied at the start of the next update, or earlier when
    // queue finds it full.
    std::vector<Command> commands;
    // startNs is the clock at initialize. framesRendered counts frames mixed since then, so each
    // update renders only the gap up to the wall-clock target.
    std::uint64_t startNs = 0;
    std::int64_t framesRendered = 0;
    // The device-lost generation last seen. update reports a loss only when the global generation
    // moves past it.
    std::uint64_t lostSeen = 0;
    int channelsPlaying = 0;
    unsigned nextPlugin = 1;
    std::vector<float> mixBuffer;
};

namespace {

SystemImpl* studioOf(std::uint64_t id) { return static_cast<SystemImpl*>(registry().find(id, Kind::StudioSystem)); }
SystemImpl* lowLevelOf(std::uint64_t id) { return static_cast<SystemImpl*>(registry().find(id, Kind::LowLevelSystem)); }
SystemImpl* groupOf(std::uint64_t id) { return static_cast<SystemImpl*>(registry().find(id, Kind::ChannelGroup)); }
BankImpl* bankOf(std::uint64_t id) { return static_cast<BankImpl*>(registry().find(id, Kind::Bank)); }
DescriptionImpl* descriptionOf(std::uint64_t id) { return static_cast<DescriptionImpl*>(registry().find(id, Kind::Description)); }
InstanceImpl* instanceOf(std::uint64_t id) { return static_cast<InstanceImpl*>(registry().find(id, Kind::Instance)); }

// Channel counts with no matching mode, such as 3 or 7, fall back to Stereo.
SpeakerMode modeForChannels(int channels) {
    switch (channels) {
    case 1: return SpeakerMode::Mono;
    case 4: return SpeakerMode::Quad;
    case 5: return SpeakerMode::Surround;
    case 6: return SpeakerMode::FivePointOne;
    case 8: return SpeakerMode::SevenPointOne;
    default: return SpeakerMode::Stereo;
    }
}

Guid guidForName(const std::string& name, std::size_t index) {
    // FNV-1a over the name and the index: stable per listing.
    std::uint64_t h1 = 1469598103934665603ull, h2 = 1099511628211ull ^ index;
    for (unsigned char c : name) {
        h1 = (h1 ^ c) * 1099511628211ull;
        h2 = (h2 ^ c) * 1469598103934665603ull + index;
    }
    Guid g;
    // The low 32 bits, the next 16 and the top 16 of h1 go to data1, data2 and data3. data4 takes
    // the bytes of h2 from the lowest up.
    g.data1 = std::uint32_t(h1);
    g.data2 = std::uint16_t(h1 >> 32);
    g.data3 = std::uint16_t(h1 >> 48);
    for (int i = 0; i < 8; ++i) g.data4[i] = std::uint8_t(h2 >> (8 * i));
    return g;
}

// Runs once per system. Drivers are listed in this order: SDL devices when enabled and acquired,
// then fake drivers, then the null output, then the WAV writer. Index 0 is therefore the first
// device when there is one.
void listDrivers(SystemImpl& s) {
    if (s.driversListed) return;
    s.driversListed = true;
    auto add = [&](const std::string& name, int rate, SpeakerMode mode, int channels, OutputType type) {
        Driver d;
        d.name = name;
        d.guid = guidForName(name, s.drivers.size());
        // A non-positive rate or channel count from a device is replaced by 48000 Hz or 2
        // channels.
        d.rate = rate > 0 ? rate : 48000;
        d.channels = channels > 0 ? channels : 2;
        d.mode = mode;
        d.type = type;
        s.drivers.push_back(d);
    };
    if (hooks::systemDeviceEnabled()) {
        std::vector<SdlDevice> devices;
        if (sdlAcquire(&devices)) {
            // sdlHeld records the acquire so releaseSystem releases it once.
            s.sdlHeld = true;
            for (const SdlDevice& d : devices)
                add(d.name, d.rate, modeForChannels(d.channels > 0 ? d.channels : 2), d.channels, OutputType::Sdl);
        }
    }
    for (const hooks::FakeDriver& f : fakeDrivers()) add(f.name, f.rate, f.speakerMode, f.channels, OutputType::NoSound);
    // The null driver's index is kept so openOutput and device loss can fall back to it.
    s.nullDriver = int(s.drivers.size());
    add("Null output", 48000, SpeakerMode::Stereo, 2, OutputType::NoSound);
    add("WAV file output", 48000, SpeakerMode::Stereo, 2, OutputType::WavWriter);
    s.currentDriver = 0;
}

// Opens the output of driver index; an SDL device that does not open gives the null output.
Result openOutput(SystemImpl& s, int index) {
    // The old output is destroyed before the new one is made.
    s.output.reset();
    const Driver& d = s.drivers[std::size_t(index)];
    std::unique_ptr<Output> out;
    Result result = Result::Ok;
    switch (d.type) {
    case OutputType::Sdl:
        out = createSdlOutput(d.name, s.rate, s.dspLength, s.dspCount);
        break;
    case OutputType::WavWriter:
        out = createWavOutput(s.wavPath, s.rate);
        // Only the WAV writer turns a missing output into an error; an SDL device that does not
        // open falls back without one.
        if (!out) result = Result::ErrOutputInit;
        break;
    default:
        out = createNullOutput();
        break;
    }
    // Any missing output, a failed WAV writer included, is replaced by the null output and
    // currentDriver moves to the null driver. In the WAV case the error is still returned, and
    // initialize then drops the output.
    if (!out) {
        index = s.nullDriver;
        out = createNullOutput();
    }
    s.currentDriver = index;
    s.output = std::move(out);
    return result;
}

// Rewinds to 0 and drops the instance's hold on the decoded samples. The description's cache keeps
// them only while someone else still holds them.
void stopNow(InstanceImpl& in) {
    in.state = studio::PlaybackState::Stopped;
    in.fading = false;
    in.position = 0;
    in.samples.reset();
    in.sample = nullptr;
}

// Returns the first conditional sample, in file order, whose parameter value lies in its inclusive
// range; failing that, the first unconditional sample; otherwise -1. For example, with samples
// [plain a, when speed 5..10 b], speed 7 picks 1 and speed 2 picks 0.
int chooseSample(const DescriptionImpl& d, const InstanceImpl& in) {
    const BankEvent& e = d.event;
    int fallback = -1;
    for (std::size_t i = 0; i < e.samples.size(); ++i) {
        const BankSample& s = e.samples[i];
        if (!s.conditional) {
            if (fallback < 0) fallback = int(i);
            continue;
        }
        for (std::size_t p = 0; p < e.parameters.size(); ++p)
            if (equalsIgnoringCase(e.parameters[p].name, s.parameter.c_str())) {
                // in.parameters runs parallel to e.parameters, filled from the defaults when the
                // instance is created.
                const float v = in.parameters[p];
                if (v >= s.minimum && v <= s.maximum) return int(i);
            }
    }
    return fallback;
}

void applyStart(SystemImpl& s, InstanceImpl& in) {
    DescriptionImpl& d = *in.description;
    // A start rewinds to 0 unless a Timeline command was applied since the last start. For
    // example, setTimelinePosition(500) queued before start() keeps 500 ms. The flag is then
    // cleared so the next start rewinds again.
    if (!in.timelineSet) in.position = 0;
    in.timelineSet = false;
    Result r;
    in.samples = d.acquire(&r);  // null: plays silence along its timeline
    in.sample = nullptr;
    if (in.samples) {
        const int index = chooseSample(d, in);
        if (index >= 0) in.sample = &in.samples->samples[std::size_t(index)];
    }
    // When the event sets a length in seconds, that is used. Otherwise the sample's duration is
    // rescaled to the output rate: 44100 frames at 22050 Hz with output at 48000 Hz give 96000
    // frames. With neither, the length is 0, which advance treats as already over.
    if (d.event.length > 0)
        in.length = std::llround(double(d.event.length) * s.rate);
    else if (in.sample && in.sample->sampleRate > 0)
        in.length = std::int64_t(double(in.sample->frames()) * s.rate / in.sample->sampleRate);
    else
        in.length = 0;
    in.loop = d.event.loop;
    in.fading = false;
    in.state = studio::PlaybackState::Playing;
}

void applyCommand(SystemImpl& s, const Command& c) {
    InstanceImpl* in = instanceOf(c.instance);
    // A command whose instance was destroyed after it was queued, or that belongs to another
    // system, is dropped without touching any counter.
    if (!in || in->system != &s) return;
    using State = studio::PlaybackState;
    switch (c.type) {
    case Command::Type::Start: applyStart(s, *in); break;
    case Command::Type::Stop:
        // A Stop while Stopping or Stopped does nothing, so a second stop does not restart a
        // running fade.
        if (in->state == State::Playing || in->state == State::Starting || in->state == State::Sustaining) {
            const float fade = in->description->event.fadeOut;
            if (fade > 0) {
                // The fade is measured in output frames and is at least 1: 0.25 s at 48000 Hz
                // gives 12000.
                in->fadeTotal = std::max<std::int64_t>(1, std::llround(double(fade) * s.rate));
                in->fadeRemaining = in->fadeTotal;
                in->fading = true;
                in->state = State::Stopping;
            } else {
                stopNow(*in);
            }
        }
        break;
    case Command::Type::StopImmediate:
        if (in->state != State::Stopped) stopNow(*in);
        break;
    case Command::Type::Paused: in->paused = c.value != 0; break;
    case Command::Type::Volume: in->volume = c.value; break;
    case Command::Type::Timeline:
        // Milliseconds become output frames, widened to 64 bits before the multiply: 1500 ms at
        // 48000 Hz gives 72000.
        in->position = std::int64_t(c.position) * s.rate / 1000;
        in->timelineSet = true;
        break;
    // Release only marks the instance; destroyFinished deletes it once it has stopped and no
    // commands remain queued.
    case Command::Type::Release: in->released = true; break;
    }
    // Pending values clear only when the last queued command for this instance has been applied.
    if (--in->pendingCommands <= 0) {
        in->pendingCommands = 0;
        in->pendingState.reset();
        in->pendingTimelineMs.reset();
    }
}

void applyCommands(SystemImpl& s) {
    std::vector<Command> commands;
    // The whole queue is taken at once, so s.commands is empty while the commands run.
    commands.swap(s.commands);
    for (const Command& c : commands) applyCommand(s, c);
}

void queue(SystemImpl& s, InstanceImpl& in, Command c) {
    // The capacity is in bytes of Command, 32768 unless commandQueueSize sets it. When one more
    // command would not fit, everything queued so far is applied at once, ahead of update.
    const std::size_t capacity = std::size_t(s.studioAdvanced.commandQueueSize > 0 ? s.studioAdvanced.commandQueueSize : 32768);
    if ((s.commands.size() + 1) * sizeof(Command) > capacity) applyCommands(s);  // a full queue is flushed
    // Counted even when the flush just ran, so the new command is still pending.
    ++in.pendingCommands;
    s.commands.push_back(c);
}

void gains(const SystemImpl& s, const InstanceImpl& in, float* left, float* right) {
    // Negative volume counts as silence. Events that are not 3-D get equal gains with no distance
    // or pan.
    const float v = std::max(0.0f, in.volume);
    *left = *right = v;
    const BankEvent& e = in.description->event;
    if (!e.is3D) return;
    const Vector& p = in.attributes.position;
    const Vector& l = s.listener.position;
    const float dx = p.x - l.x, dy = p.y - l.y, dz = p.z - l.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    float attenuation = 1;
    // With MIN 1 and MAX 100: distance 0.5 keeps 1, distance 10 gives 0.1, and 200 or more gives
    // 0.01.
    if (distance >= e.maxDistance)
        attenuation = e.minDistance / e.maxDistance;
    else if (distance > e.minDistance)
        attenuation = e.minDistance / distance;
    float panLeft = 1, panRight = 1;
    // A source at the listener's own position is not panned.
    if (distance > 1e-6f) {
        const Vector& f = s.listener.forward;
        const Vector& u = s.listener.up;
        // right = forward x up (right-handed) or up x forward (left-handed)
        Vector r{f.y * u.z - f.z * u.y, f.z * u.x - f.x * u.z, f.x * u.y - f.y * u.x};
        // Without INIT_3D_RIGHTHANDED, the cross product is negated to give the right vector of a
        // left-handed frame.
        if (!(s.flags & INIT_3D_RIGHTHANDED)) r = Vector{-r.x, -r.y, -r.z};
        const float rl = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
        // A zero or degenerate right vector, such as forward parallel to up, leaves the gains
        // unpanned.
        if (rl > 1e-6f) {
            // The cosine of the angle between the source offset and the listener's right, clamped
            // to [-1, 1]. A source straight to the right gives 1, so the left gain is 0 and the
            // right stays full. A source straight ahead gives 0 and both stay full.
            float pan = (dx * r.x + dy * r.y + dz * r.z) / (distance * rl);
            pan = std::clamp(pan, -1.0f, 1.0f);
            if (pan > 0) panLeft = 1 - pan;
            if (pan < 0) panRight = 1 + pan;
        }
    }
    *left = v * attenuation * panLeft;
    *right = v * attenuation * panRight;
}

// Adds, rather than writes, interleaved stereo into out. A mono sample feeds both sides. With more
// than two channels, only the first is used, on both sides.
void renderSegment(const SystemImpl& s, const InstanceImpl& in, float* out, std::int64_t frames, float gl, float gr) {
    const PcmData* p = in.sample;
    if (!p || p->channels <= 0) return;
    const std::int64_t sampleFrames = std::int64_t(p->frames());
    const int ch = p->channels;
    const bool sameRate = p->sampleRate == s.rate;
    // Source frames per output frame: a 24000 Hz sample played at 48000 Hz steps 0.5.
    const double step = double(p->sampleRate) / s.rate;
    for (std::int64_t k = 0; k < frames; ++k) {
        const std::int64_t pos = in.position + k;
        float l, r;
        if (sameRate) {
            // Past the end of the sample the rest of the segment stays silent, while advance still
            // moves the timeline.
            if (pos >= sampleFrames) break;
            l = p->samples[std::size_t(pos * ch)];
            r = ch == 2 ? p->samples[std::size_t(pos * ch + 1)] : l;
        } else {
            // Output frame pos maps to source position pos * step, interpolated linearly between
            // frames i and i + 1. With pos 3 and step 0.5, src is 1.5, halfway between frames 1
            // and 2.
            const double src = double(pos) * step;
            const std::int64_t i = std::int64_t(src);
            if (i >= sampleFrames) break;
            const float frac = float(src - double(i));
            l = p->samples[std::size_t(i * ch)];
            r = ch == 2 ? p->samples[std::size_t(i * ch + 1)] : l;
            if (frac > 0 && i + 1 < sampleFrames) {
                const float l1 = p->samples[std::size_t((i + 1) * ch)];
                const float r1 = ch == 2 ? p->samples[std::size_t((i + 1) * ch + 1)] : l1;
                l += (l1 - l) * frac;
                r += (r1 - r) * frac;
            }
        }
        // The fade falls linearly across the segment. With fadeTotal 100, fadeRemaining 50 and k
        // 10, the gain is 40 / 100 = 0.4.
        const float fade = in.fading ? float(in.fadeRemaining - k) / float(in.fadeTotal) : 1.0f;
        out[2 * k] += l * gl * fade;
        out[2 * k + 1] += r * gr * fade;
    }
}

// Only Playing and Stopping instances make sound and move along their timeline.
bool active(const InstanceImpl& in) {
    return in.state == studio::PlaybackState::Playing || in.state == studio::PlaybackState::Stopping;
}

// Advances one instance by frames, adding its sound to out when out is not null.
void advance(const SystemImpl& s, InstanceImpl& in, float* out, std::int64_t frames, float gl, float gr) {
    std::int64_t done = 0;
    while (done < frames && active(in)) {
        // A fade that has run out ends the loop; the stop follows below.
        if (in.fading && in.fadeRemaining <= 0) break;
        if (in.position >= in.length) {
            // A looping timeline wraps with modulo: length 1000 with position 2500 continues at
            // 500.
            if (in.loop && in.length > 0)
                in.position %= in.length;
            else
                break;
        }
        // Each segment ends at the timeline end or at the fade end, so wrapping and stopping
        // happen only between segments.
        std::int64_t segment = std::min(frames - done, in.length - in.position);
        if (in.fading) segment = std::min(segment, in.fadeRemaining);
        if (out) renderSegment(s, in, out + 2 * done, segment, gl, gr);
        in.position += segment;
        if (in.fading) in.fadeRemaining -= segment;
        done += segment;
    }
    // Ran out within this update: reads as stopped right after it.
    if (active(in)) {
        if (in.fading && in.fadeRemaining <= 0)
            stopNow(in);
        else if (!in.loop && in.position >= in.length)
            stopNow(in);
        else if (in.loop && in.length <= 0)
            stopNow(in);
    }
}

void mix(SystemImpl& s, std::int64_t frames) {
    // Gains and audibility are fixed once per update for each instance.
    struct Voice {
        InstanceImpl* instance;
        float left, right;
        bool audible;
    };
    std::vector<Voice> voices;
    // In creation order, the first softwareChannels audible instances take channels. The rest
    // become virtual: they still advance their timelines but are not rendered.
    int free = s.softwareChannels;
    int audibleCount = 0;
    for (auto& owned : s.instances) {
        InstanceImpl& in = *owned;
        if (!active(in) || in.paused) continue;
        Voice v{&in, 0, 0, false};
        gains(s, in, &v.left, &v.right);
        v.left *= s.masterVolume;
        v.right *= s.masterVolume;
        // An instance with no chosen sample never takes a channel.
        v.audible = in.sample != nullptr && free > 0;
        // With INIT_VOL0_BECOMES_VIRTUAL, a voice quieter than vol0VirtualVolume on both sides
        // becomes virtual without taking a channel.
        if (v.audible && (s.flags & INIT_VOL0_BECOMES_VIRTUAL) &&
            std::max(v.left, v.right) < s.advanced.vol0VirtualVolume)
            v.audible = false;
        if (v.audible) {
            --free;
            ++audibleCount;
        }
        voices.push_back(v);
    }
    s.channelsPlaying = audibleCount;
    // channelsPlaying is refreshed even when no frames are due.
    if (frames <= 0) return;

    // When the output wants no samples, timelines still advance but nothing is mixed or written.
    const bool wanted = s.output && s.output->wantsSamples();
    // Chunking bounds the buffer to 4096 stereo frames: 10000 frames run as 4096, 4096 and 1808.
    constexpr std::int64_t CHUNK = 4096;
    if (wanted) s.mixBuffer.resize(std::size_t(CHUNK) * 2);
    for (std::int64_t done = 0; done < frames;) {
        const std::int64_t n = std::min(CHUNK, frames - done);
        if (wanted) std::fill(s.mixBuffer.begin(), s.mixBuffer.end(), 0.0f);
        for (Voice& v : voices)
            advance(s, *v.instance, wanted && v.audible ? s.mixBuffer.data() : nullptr, n, v.left, v.right);
        if (wanted) s.output->write(s.mixBuffer.data(), std::size_t(n));
        done += n;
    }
}

void destroyInstance(SystemImpl& s, InstanceImpl* in) {
    // The handle is removed first so it goes stale. Erasing the unique_ptr deletes the instance,
    // so in must not be used afterwards.
    registry().remove(in->id);
    if (in->description) --in->description->instanceCount;
    auto it = std::find_if(s.instances.begin(), s.instances.end(), [&](auto& p) { return p.get() == in; });
    if (it != s.instances.end()) s.instances.erase(it);
}

void destroyFinished(SystemImpl& s) {
    // i is not advanced after a removal, because the next instance shifts into slot i.
    for (std::size_t i = 0; i < s.instances.size();) {
        InstanceImpl& in = *s.instances[i];
        // An instance is deleted only when released, stopped and with no queued commands left, so
        // a release queued behind a start does not cut the sound short.
        if (in.released && in.state == studio::PlaybackState::Stopped && in.pendingCommands == 0)
            destroyInstance(s, &in);
        else
            ++i;
    }
}

void unloadBank(SystemImpl& s, BankImpl* bank) {
    // Every instance of each description is destroyed whatever its state, then the description's
    // handle is freed. The bank handle goes last, and erasing the bank deletes its descriptions.
    for (auto& d : bank->descriptions) {
        for (std::size_t i = 0; i < s.instances.size();) {
            if (s.instances[i]->description == d.get())
                destroyInstance(s, s.instances[i].get());
            else
                ++i;
        }
        registry().remove(d->id);
    }
    registry().remove(bank->id);
    auto it = std::find_if(s.banks.begin(), s.banks.end(), [&](auto& p) { return p.get() == bank; });
    if (it != s.banks.end()) s.banks.erase(it);
}

void releaseSystem(SystemImpl* s) {
    while (!s->instances.empty()) destroyInstance(*s, s->instances.back().get());
    while (!s->banks.empty()) unloadBank(*s, s->banks.back().get());
    s->output.reset();
    if (s->sdlHeld) sdlRelease();
    registry().remove(s->studioId);
    registry().remove(s->lowLevelId);
    registry().remove(s->groupId);
    delete s;
}

bool startsWithBankMagic(const char* path) {
    std::FILE* f = os::openFile(os::fromUtf8(path), "rb");
    if (!f) return false;
    char head[16] = {};
    // At most 15 bytes are read, enough for the optional three-byte marker followed by the magic.
    const std::size_t n = std::fread(head, 1, sizeof head - 1, f);
    std::fclose(f);
    std::string text(head, n);
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text.rfind(BANK_MAGIC, 0) == 0;
}

std::string folderOf(const std::string& path) {
    // Both separators count. "sounds/ui.bank" gives "sounds", and "ui.bank" gives "", the working
    // folder.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace
}  // namespace detail

// =============================================================================================
// API

#define SOUND_CALL(name)                                              \
    do {                                                              \
        if (auto injected_ = detail::enterCall(name)) return *injected_; \
    } while (0)

using detail::SystemImpl;
using State = studio::PlaybackState;

// --- ChannelGroup ----------------------------------------------------------------------------

Result ChannelGroup::setVolume(float volume) {
    // When enterCall returns a result, SOUND_CALL returns it at once and the call does nothing
    // else.
    SOUND_CALL("ChannelGroup::setVolume");
    SystemImpl* s = detail::groupOf(handle);
    if (!s) return Result::ErrInvalidHandle;
    if (!detail::finite(volume)) return Result::ErrInvalidFloat;
    // Any finite value is taken as is, negative ones included; mix multiplies both channel gains
    // by it.
    s->masterVolume = volume;
    return Result::Ok;
}

Result ChannelGroup::getVolume(float* volume) const {
    SOUND_CALL("ChannelGroup::getVolume");
    SystemImpl* s = detail::groupOf(handle);
    if (!s) return Result::ErrInvalidHandle;
    if (!volume) return Result::ErrInvalidParam;
    *volume = s->masterVolume;
    return Result::Ok;
}

bool ChannelGroup::isValid() const { return detail::groupOf(handle) != nullptr; }

// --- System (low level) ----------------------------------------------------------------------

#define LOW_LEVEL(name)                              \
    SOUND_CALL(name);                                \
    SystemImpl* s = detail::lowLevelOf(handle);      \
    if (!s) return Result::ErrInvalidHandle

Result System::getNumDrivers(int* count) const {
    LOW_LEVEL("System::getNumDrivers");
    if (!count) return Result::ErrInvalidParam;
    // The driver list is built on first use by any call that needs it.
    detail::listDrivers(*s);
    *count = int(s->drivers.size());
    return Result::Ok;
}

Result System::getDriverInfo(int id, char* name, int nameLength, Guid* guid, int* systemRate,
                             SpeakerMode* speakerMode, int* speakerChannels) const {
    LOW_LEVEL("System::getDriverInfo");
    detail::listDrivers(*s);
    if (id < 0 || id >= int(s->drivers.size())) return Result::ErrInvalidParam;
    const detail::Driver& d = s->drivers[std::size_t(id)];
    if (name && nameLength > 0) {
        // The name is cut to nameLength - 1 bytes plus a terminator, with no truncation error:
        // nameLength 4 turns "Null output" into "Nul".
        const std::size_t n = std::min(d.name.size(), std::size_t(nameLength - 1));
        std::memcpy(name, d.name.data(), n);
        name[n] = '\0';
    }
    if (guid) *guid = d.guid;
    if (systemRate) *systemRate = d.rate;
    if (speakerMode) *speakerMode = d.mode;
    if (speakerChannels) *speakerChannels = d.channels;
    return Result::Ok;
}

Result System::setDriver(int id) {
    LOW_LEVEL("System::setDriver");
    detail::listDrivers(*s);
    if (id < 0 || id >= int(s->drivers.size())) return Result::ErrInvalidParam;
    // Before initialize, the choice is only recorded; afterwards the output is reopened at once.
    if (!s->initialized) {
        s->currentDriver = id;
        return Result::Ok;
    }
    return detail::openOutput(*s, id);
}

Result System::getDriver(int* id) const {
    LOW_LEVEL("System::getDriver");
    if (!id) return Result::ErrInvalidParam;
    detail::listDrivers(*s);
    *id = s->currentDriver;
    return Result::Ok;
}

Result System::setOutput(OutputType type) {
    LOW_LEVEL("System::setOutput");
    if (s->initialized) return Result::ErrInitialized;
    detail::listDrivers(*s);
    // AutoDetect selects index 0, the first listed driver.
    if (type == OutputType::AutoDetect) {
        s->currentDriver = 0;
        return Result::Ok;
    }
    // The first listed driver of the requested type wins.
    for (std::size_t i = 0; i < s->drivers.size(); ++i)
        if (s->drivers[i].type == type) {
            s->currentDriver = int(i);
            return Result::Ok;
        }
    return Result::ErrOutputNoDrivers;
}

Result System::getOutput(OutputType* type) const {
    LOW_LEVEL("System::getOutput");
    if (!type) return Result::ErrInvalidParam;
    // Once an output is open, its own type is reported, which can be the null output after a
    // fallback or a device loss.
    if (s->output) {
        *type = s->output->type();
    } else {
        detail::listDrivers(*s);
        *type = s->drivers[std::size_t(s->currentDriver)].type;
    }
    return Result::Ok;
}

Result System::setSoftwareChannels(int count) {
    LOW_LEVEL("System::setSoftwareChannels");
    if (s->initialized) return Result::ErrInitialized;
    if (count < 0 || count > 4095) return Result::ErrInvalidParam;
    s->softwareChannels = count;
    return Result::Ok;
}

Result System::getSoftwareChannels(int* count) const {
    LOW_LEVEL("System::getSoftwareChannels");
    if (!count) return Result::ErrInvalidParam;
    *count = s->softwareChannels;
    return Result::Ok;
}

Result System::setSoftwareFormat(int sampleRate, SpeakerMode speakerMode, int numRawSpeakers) {
    LOW_LEVEL("System::setSoftwareFormat");
    if (s->initialized) return Result::ErrInitialized;
    const int mode = static_cast<int>(speakerMode);
    // Speaker modes are accepted only as values 0 to 7.
    if (mode < 0 || mode > 7) return Result::ErrInvalidSpeaker;
    if (sampleRate < 8000 || sampleRate > 192000 || numRawSpeakers < 0 || numRawSpeakers > 32)
        return Result::ErrInvalidParam;
    s->rate = sampleRate;
    s->speakerMode = speakerMode;
    s->rawSpeakers = numRawSpeakers;
    return Result::Ok;
}

Result System::getSoftwareFormat(int* sampleRate, SpeakerMode* speakerMode, int* numRawSpeakers) const {
    LOW_LEVEL("System::getSoftwareFormat");
    if (sampleRate) *sampleRate = s->rate;
    if (speakerMode) *speakerMode = s->speakerMode;
    if (numRawSpeakers) *numRawSpeakers = s->rawSpeakers;
    return Result::Ok;
}

Result System::setDSPBufferSize(unsigned bufferLength, int numBuffers) {
    LOW_LEVEL("System::setDSPBufferSize");
    if (s->initialized) return Result::ErrInitialized;
    if (bufferLength < 16 || bufferLength > 65536 || numBuffers < 2 || numBuffers > 64)
        return Result::ErrInvalidParam;
    s->dspLength = bufferLength;
    s->dspCount = numBuffers;
    return Result::Ok;
}

Result System::getDSPBufferSize(unsigned* bufferLength, int* numBuffers) const {
    LOW_LEVEL("System::getDSPBufferSize");
    if (bufferLength) *bufferLength = s->dspLength;
    if (numBuffers) *numBuffers = s->dspCount;
    return Result::Ok;
}

Result System::setAdvancedSettings(const AdvancedSettings* settings) {
    LOW_LEVEL("System::setAdvancedSettings");
    if (s->initialized) return Result::ErrInitialized;
    if (!settings || !detail::finite(settings->vol0VirtualVolume) || settings->vol0VirtualVolume < 0 ||
        settings->maxSoftwareCodecs < 0)
        return Result::ErrInvalidParam;
    s->advanced = *settings;
    return Result::Ok;
}

Result System::getAdvancedSettings(AdvancedSettings* settings) const {
    LOW_LEVEL("System::getAdvancedSettings");
    if (!settings) return Result::ErrInvalidParam;
    *settings = s->advanced;
    return Result::Ok;
}

Result System::setGeometrySettings(float maxWorldSize) {
    LOW_LEVEL("System::setGeometrySettings");
    if (!detail::finite(maxWorldSize) || maxWorldSize <= 0) return Result::ErrInvalidParam;
    s->maxWorldSize = maxWorldSize;
    return Result::Ok;
}

Result System::getGeometrySettings(float* maxWorldSize) const {
    LOW_LEVEL("System::getGeometrySettings");
    if (!maxWorldSize) return Result::ErrInvalidParam;
    *maxWorldSize = s->maxWorldSize;
    return Result::Ok;
}

Result System::getGeometryOcclusion(const Vector* listener, const Vector* source, float* direct,
                                    float* reverb) const {
    LOW_LEVEL("System::getGeometryOcclusion");
    if (!s->initialized) return Result::ErrUninitialized;
    if (!listener || !source) return Result::ErrInvalidParam;
    if (!detail::finite(*listener) || !detail::finite(*source)) return Result::ErrInvalidFloat;
    // No geometry objects exist: nothing stands between any two points.
    if (direct) *direct = 0;
    if (reverb) *reverb = 0;
    return Result::Ok;
}

Result System::getVersion(unsigned* version) const {
    LOW_LEVEL("System::getVersion");
    if (!version) return Result::ErrInvalidParam;
    *version = detail::reportedVersion();
    return Result::Ok;
}

Result System::setCallback(SystemCallback callback, SystemCallbackType typeMask) {
    LOW_LEVEL("System::setCallback");
    s->callback = callback;
    // The mask is cleared when no callback is given.
    s->callbackMask = callback ? typeMask : 0;
    return Result::Ok;
}

Result System::setUserData(void* userData) {
    LOW_LEVEL("System::setUserData");
    s->userData = userData;
    return Result::Ok;
}

Result System::getUserData(void** userData) const {
    LOW_LEVEL("System::getUserData");
    if (!userData) return Result::ErrInvalidParam;
    *userData = s->userData;
    return Result::Ok;
}

Result System::getMasterChannelGroup(ChannelGroup* group) const {
    LOW_LEVEL("System::getMasterChannelGroup");
    if (!group) return Result::ErrInvalidParam;
    // The handle is zeroed first so a failure leaves an invalid group.
    group->handle = 0;
    if (!s->initialized) return Result::ErrUninitialized;
    group->handle = s->groupId;
    return Result::Ok;
}

Result System::getChannelsPlaying(int* channels) const {
    LOW_LEVEL("System::getChannelsPlaying");
    if (!channels) return Result::ErrInvalidParam;
    *channels = s->channelsPlaying;
    return Result::Ok;
}

bool System::isValid() const { return detail::lowLevelOf(handle) != nullptr; }

namespace studio {

// --- EventDescription ------------------------------------------------------------------------

#define DESCRIPTION(name)                                   \
    SOUND_CALL(name);                                       \
    detail::DescriptionImpl* d = detail::descriptionOf(handle); \
    if (!d) return Result::ErrInvalidHandle

Result EventDescription::getID(Guid* id) const {
    DESCRIPTION("Studio::EventDescription::getID");
    if (!id) return Result::ErrInvalidParam;
    *id = d->event.guid;
    return Result::Ok;
}

Result EventDescription::getPath(char* path, int size, int* retrieved) const {
    DESCRIPTION("Studio::EventDescription::getPath");
    // retrieved counts the terminator: "event:/a" gives 9.
    if (retrieved) *retrieved = int(d->event.path.size() + 1);
    // A null buffer with retrieved given is a size query and succeeds.
    if (!path || size <= 0) return retrieved ? Result::Ok : Result::ErrInvalidParam;
    const std::size_t n = std::min(d->event.path.size(), std::size_t(size - 1));
    std::memcpy(path, d->event.path.data(), n);
    path[n] = '\0';
    // A short buffer gets a nul-terminated prefix and ErrTruncated: size 5 turns "event:/a" into
    // "even".
    return n < d->event.path.size() ? Result::ErrTruncated : Result::Ok;
}

Result EventDescription::getLength(int* lengthMs) const {
    DESCRIPTION("Studio::EventDescription::getLength");
    if (!lengthMs) return Result::ErrInvalidParam;
    // A length set in the bank is rounded to milliseconds. Otherwise the sample chosen with
    // default parameter values gives it, truncated, but only while the decoded samples are held;
    // else the result is 0.
    if (d->event.length > 0) {
        *lengthMs = int(std::lround(double(d->event.length) * 1000.0));
        return Result::Ok;
    }
    *lengthMs = 0;
    if (auto set = d->cache.lock()) {
        detail::InstanceImpl probe;
        for (const BankParameter& p : d->event.parameters) probe.parameters.push_back(p.defaultValue);
        const int index = detail::chooseSample(*d, probe);
        if (index >= 0) {
            const PcmData& pcm = set->samples[std::size_t(index)];
            if (pcm.sampleRate > 0) *lengthMs = int(double(pcm.frames()) * 1000.0 / pcm.sampleRate);
        }
    }
    return Result::Ok;
}

Result EventDescription::is3D(bool* value) const {
    DESCRIPTION("Studio::EventDescription::is3D");
    if (!value) return Result::ErrInvalidParam;
    *value = d->event.is3D;
    return Result::Ok;
}

Result EventDescription::isOneshot(bool* oneshot) const {
    DESCRIPTION("Studio::EventDescription::isOneshot");
    if (!oneshot) return Result::ErrInvalidParam;
    *oneshot = !d->event.loop;
    return Result::Ok;
}

Result EventDescription::getParameterCount(int* count) const {
    DESCRIPTION("Studio::EventDescription::getParameterCount");
    if (!count) return Result::ErrInvalidParam;
    *count = int(d->event.parameters.size());
    return Result::Ok;
}

Result EventDescription::getInstanceCount(int* count) const {
    DESCRIPTION("Studio::EventDescription::getInstanceCount");
    if (!count) return Result::ErrInvalidParam;
    *count = d->instanceCount;
    return Result::Ok;
}

Result EventDescription::loadSampleData() {
    DESCRIPTION("Studio::EventDescription::loadSampleData");
    Result r;
    auto set = d->acquire(&r);
    // On failure, the load count and held set are unchanged.
    if (!set) return r;
    d->held = std::move(set);
    ++d->loadCount;
    return Result::Ok;
}

Result EventDescription::unloadSampleData() {
    DESCRIPTION("Studio::EventDescription::unloadSampleData");
    // More unloads than loads are rejected rather than driving the count negative.
    if (d->loadCount <= 0) return Result::ErrStudioNotLoaded;
    if (--d->loadCount == 0) d->held.reset();  // playing instances keep their own hold
    return Result::Ok;
}

Result EventDescription::getSampleLoadingState(LoadingState* state) const {
    DESCRIPTION("Studio::EventDescription::getSampleLoadingState");
    if (!state) return Result::ErrInvalidParam;
    *state = d->loadCount > 0 ? LoadingState::Loaded : (d->loadFailed ? LoadingState::Error : LoadingState::Unloaded);
    return Result::Ok;
}

Result EventDescription::createInstance(EventInstance* instance) {
    DESCRIPTION("Studio::EventDescription::createInstance");
    if (!instance) return Result::ErrInvalidParam;
    auto in = std::make_unique<detail::InstanceImpl>();
    in->system = d->system;
    in->description = d;
    // Parameters start at their defaults, parallel to the event's parameter list.
    for (const BankParameter& p : d->event.parameters) in->parameters.push_back(p.defaultValue);
    in->id = detail::registry().add(detail::Kind::Instance, in.get());
    instance->handle = in->id;
    ++d->instanceCount;
    // The system's instance list owns the object; the handle only finds it.
    d->system->instances.push_back(std::move(in));
    return Result::Ok;
}

bool EventDescription::isValid() const { return detail::descriptionOf(handle) != nullptr; }

// --- EventInstance ---------------------------------------------------------------------------

#define INSTANCE(name)                                     \
    SOUND_CALL(name);                                      \
    detail::InstanceImpl* in = detail::instanceOf(handle); \
    if (!in) return Result::ErrInvalidHandle

namespace {
// Getters report the state a queued command will produce until update applies it.
State visibleState(const detail::InstanceImpl& in) { return in.pendingState ? *in.pendingState : in.state; }
}  // namespace

Result EventInstance::getDescription(EventDescription* description) const {
    INSTANCE("Studio::EventInstance::getDescription");
    if (!description) return Result::ErrInvalidParam;
    description->handle = in->description->id;
    return Result::Ok;
}

Result EventInstance::start() {
    INSTANCE("Studio::EventInstance::start");
    // The instance reads as Starting at once, before update applies the start.
    detail::queue(*in->system, *in, {detail::Command::Type::Start, handle});
    in->pendingState = State::Starting;
    return Result::Ok;
}

Result EventInstance::stop(StopMode mode) {
    INSTANCE("Studio::EventInstance::stop");
    if (mode != StopMode::AllowFadeOut && mode != StopMode::Immediate) return Result::ErrInvalidParam;
    // The earlier visible state decides the result: stopping an instance that reads Stopped keeps
    // Stopped, and anything else reads Stopping.
    const State before = visibleState(*in);
    detail::queue(*in->system, *in,
                  {mode == StopMode::Immediate ? detail::Command::Type::StopImmediate : detail::Command::Type::Stop, handle});
    in->pendingState = before == State::Stopped ? State::Stopped : State::Stopping;
    return Result::Ok;
}

Result EventInstance::getPlaybackState(PlaybackState* state) const {
    INSTANCE("Studio::EventInstance::getPlaybackState");
    if (!state) return Result::ErrInvalidParam;
    *state = visibleState(*in);
    return Result::Ok;
}

Result EventInstance::setPaused(bool paused) {
    INSTANCE("Studio::EventInstance::setPaused");
    // getPaused returns this request immediately, before the command is applied.
    in->requestedPaused = paused;
    detail::queue(*in->system, *in, {detail::Command::Type::Paused, handle, paused ? 1.0f : 0.0f});
    return Result::Ok;
}

Result EventInstance::getPaused(bool* paused) const {
    INSTANCE("Studio::EventInstance::getPaused");
    if (!paused) return Result::ErrInvalidParam;
    *paused = in->requestedPaused;
    return Result::Ok;
}

Result EventInstance::setVolume(float volume) {
    INSTANCE("Studio::EventInstance::setVolume");
    if (!detail::finite(volume)) return Result::ErrInvalidFloat;
    in->requestedVolume = volume;
    detail::queue(*in->system, *in, {detail::Command::Type::Volume, handle, volume});
    return Result::Ok;
}

Result EventInstance::getVolume(float* volume) const {
    INSTANCE("Studio::EventInstance::getVolume");
    if (!volume) return Result::ErrInvalidParam;
    *volume = in->requestedVolume;
    return Result::Ok;
}

Result EventInstance::setTimelinePosition(int positionMs) {
    INSTANCE("Studio::EventInstance::setTimelinePosition");
    if (positionMs < 0) return Result::ErrInvalidParam;
    detail::queue(*in->system, *in, {detail::Command::Type::Timeline, handle, 0.0f, positionMs});
    in->pendingTimelineMs = positionMs;
    return Result::Ok;
}

Result EventInstance::getTimelinePosition(int* positionMs) const {
    INSTANCE("Studio::EventInstance::getTimelinePosition");
    if (!positionMs) return Result::ErrInvalidParam;
    *positionMs = in->pendingTimelineMs ? *in->pendingTimelineMs
                                        : int(in->position * 1000 / std::max(1, in->system->rate));
    return Result::Ok;
}

Result EventInstance::setParameterValue(const char* name, float value) {
    INSTANCE("Studio::EventInstance::setParameterValue");
    if (!name) return Result::ErrInvalidParam;
    if (!detail::finite(value)) return Result::ErrInvalidFloat;
    const auto& parameters = in->description->event.parameters;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (detail::equalsIgnoringCase(parameters[i].name, name)) {
            // The value is clamped to the parameter's range and stored at once, not queued.
            // chooseSample reads it at the next start.
            in->parameters[i] = std::clamp(value, parameters[i].minimum, parameters[i].maximum);
            return Result::Ok;
        }
    // An unknown name reports ErrEventNotFound.
    return Result::ErrEventNotFound;
}

Result EventInstance::getParameterValue(const char* name, float* value) const {
    INSTANCE("Studio::EventInstance::getParameterValue");
    if (!name || !value) return Result::ErrInvalidParam;
    const auto& parameters = in->description->event.parameters;
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (detail::equalsIgnoringCase(parameters[i].name, name)) {
            *value = in->parameters[i];
            return Result::Ok;
        }
    return Result::ErrEventNotFound;
}

Result EventInstance::set3DAttributes(const Attributes3D* attributes) {
    INSTANCE("Studio::EventInstance::set3DAttributes");
    if (!attributes) return Result::ErrInvalidParam;
    if (!detail::finite(attributes->position) || !detail::finite(attributes->velocity) ||
        !detail::finite(attributes->forward) || !detail::finite(attributes->up))
        return Result::ErrInvalidFloat;
    in->attributes = *attributes;
    return Result::Ok;
}

Result EventInstance::get3DAttributes(Attributes3D* attributes) const {
    INSTANCE("Studio::EventInstance::get3DAttributes");
    if (!attributes) return Result::ErrInvalidParam;
    *attributes = in->attributes;
    return Result::Ok;
}

Result EventInstance::release() {
    INSTANCE("Studio::EventInstance::release");
    // Release is queued like any other command, so commands queued before it still apply.
    detail::queue(*in->system, *in, {detail::Command::Type::Release, handle});
    return Result::Ok;
}

bool EventInstance::isValid() const { return detail::instanceOf(handle) != nullptr; }

// --- Bank --------------------------------------------------------------------------------------

#define BANK(name)                                 \
    SOUND_CALL(name);                              \
    detail::BankImpl* b = detail::bankOf(handle);  \
    if (!b) return Result::ErrInvalidHandle

Result Bank::getID(Guid* id) const {
    BANK("Studio::Bank::getID");
    if (!id) return Result::ErrInvalidParam;
    *id = b->guid;
    return Result::Ok;
}

Result Bank::getEventCount(int* count) const {
    BANK("Studio::Bank::getEventCount");
    if (!count) return Result::ErrInvalidParam;
    *count = int(b->descriptions.size());
    return Result::Ok;
}

Result Bank::getEventList(EventDescription* array, int capacity, int* count) const {
    BANK("Studio::Bank::getEventList");
    // A capacity smaller than the event count fills only that many entries, without an error;
    // count receives the number written.
    if (!array || capacity < 0) return Result::ErrInvalidParam;
    const int n = std::min(capacity, int(b->descriptions.size()));
    for (int i = 0; i < n; ++i) array[i].handle = b->descriptions[std::size_t(i)]->id;
    if (count) *count = n;
    return Result::Ok;
}

Result Bank::getLoadingState(LoadingState* state) const {
    BANK("Studio::Bank::getLoadingState");
    if (!state) return Result::ErrInvalidParam;
    *state = LoadingState::Loaded;
    return Result::Ok;
}

Result Bank::unload() {
    BANK("Studio::Bank::unload");
    // Unloading destroys every instance of the bank's events, playing or not, and makes their
    // handles stale.
    detail::unloadBank(*b->system, b);
    return Result::Ok;
}

bool Bank::isValid() const { return detail::bankOf(handle) != nullptr; }

// --- System (studio) ---------------------------------------------------------------------------

#define STUDIO(name)                                   \
    SOUND_CALL(name);                                  \
    SystemImpl* s = detail::studioOf(handle);          \
    if (!s) return Result::ErrInvalidHandle

Result System::create(System* system, unsigned headerVersion) {
    SOUND_CALL("Studio::System::create");
    if (!system) return Result::ErrInvalidParam;
    // The handle is zeroed first so a failed create leaves a null handle.
    system->handle = 0;
    if (headerVersion != VERSION) return Result::ErrHeaderMismatch;
    auto* s = new SystemImpl;
    // The one object is registered under three kinds, so each facade handle finds it only through
    // its own kind.
    s->studioId = detail::registry().add(detail::Kind::StudioSystem, s);
    s->lowLevelId = detail::registry().add(detail::Kind::LowLevelSystem, s);
    s->groupId = detail::registry().add(detail::Kind::ChannelGroup, s);
    system->handle = s->studioId;
    return Result::Ok;
}

Result System::getLowLevelSystem(sound::System* lowLevel) const {
    STUDIO("Studio::System::getLowLevelSystem");
    if (!lowLevel) return Result::ErrInvalidParam;
    lowLevel->handle = s->lowLevelId;
    return Result::Ok;
}

Result System::setAdvancedSettings(const AdvancedSettings* settings) {
    STUDIO("Studio::System::setAdvancedSettings");
    if (s->initialized) return Result::ErrInitialized;
    if (!settings || settings->commandQueueSize < 0 || settings->handleInitialSize < 0 ||
        settings->studioUpdatePeriod < 0 || settings->idleResourcePoolSize < 0)
        return Result::ErrInvalidParam;
    s->studioAdvanced = *settings;
    return Result::Ok;
}

Result System::getAdvancedSettings(AdvancedSettings* settings) const {
    STUDIO("Studio::System::getAdvancedSettings");
    if (!settings) return Result::ErrInvalidParam;
    *settings = s->studioAdvanced;
    return Result::Ok;
}

Result System::initialize(int maxChannels, InitFlags studioFlags, sound::InitFlags flags, void* extraDriverData) {
    STUDIO("Studio::System::initialize");
    if (s->initialized) return Result::ErrInitialized;
    if (maxChannels <= 0 || maxChannels > 4095) return Result::ErrInvalidParam;
    s->flags = flags;
    s->studioFlags = studioFlags;
    // extraDriverData, when given, is read as a nul-terminated path for the WAV writer.
    s->wavPath = extraDriverData ? std::string(static_cast<const char*>(extraDriverData)) : hooks::wavOutputPath();
    detail::listDrivers(*s);
    // Opens the driver chosen with setDriver or setOutput, or index 0 when none was chosen.
    Result r = detail::openOutput(*s, s->currentDriver);
    if (r != Result::Ok) {
        s->output.reset();
        return r;
    }
    s->startNs = hooks::now();
    s->framesRendered = 0;
    // The current lost generation is recorded so only losses after initialize are reported.
    s->lostSeen = detail::deviceLostGeneration();
    s->initialized = true;
    return Result::Ok;
}

Result System::registerPlugin(const DspDescription* description, unsigned* pluginHandle) {
    STUDIO("Studio::System::registerPlugin");
    if (!description) return Result::ErrInvalidParam;
    // Plugin ids count up from 1; the description's contents are not read.
    const unsigned id = s->nextPlugin++;
    if (pluginHandle) *pluginHandle = id;
    return Result::Ok;
}

Result System::loadBankFile(const char* path, LoadBankFlags flags, Bank* bank) {
    STUDIO("Studio::System::loadBankFile");
    if (bank) bank->handle = 0;
    if (!path || !*path || !bank) return Result::ErrInvalidParam;
    if (!s->initialized) return Result::ErrStudioUninitialized;
    std::string text;
    Result r = readFileLimited(path, MAX_BANK_FILE_BYTES, &text);
    // ErrMemory is read here as the file being over MAX_BANK_FILE_BYTES.
    if (r == Result::ErrMemory) {
        // Too large for a bank of ours: malformed when it says it is one, else a foreign file.
        return detail::startsWithBankMagic(path) ? Result::ErrFileBad : Result::ErrFormat;
    }
    if (r != Result::Ok) return r;
    BankData data;
    r = parseBank(text, &data);
    if (r != Result::Ok) return r;
    // Loading a bank whose GUID is already loaded is refused.
    for (const auto& other : s->banks)
        if (other->guid == data.guid) return Result::ErrEventAlreadyLoaded;
    detail::countBankFileLoad();

    auto b = std::make_unique<detail::BankImpl>();
    b->system = s;
    b->guid = data.guid;
    b->name = data.name;
    // Sample files of every event resolve against the folder of the bank path.
    const std::string folder = detail::folderOf(path);
    for (BankEvent& e : data.events) {
        auto d = std::make_unique<detail::DescriptionImpl>();
        d->system = s;
        d->bank = b.get();
        d->event = std::move(e);
        d->folder = folder;
        // Descriptions are registered before the bank so the bank's handle is issued last.
        d->id = detail::registry().add(detail::Kind::Description, d.get());
        b->descriptions.push_back(std::move(d));
    }
    b->id = detail::registry().add(detail::Kind::Bank, b.get());
    bank->handle = b->id;
    s->banks.push_back(std::move(b));
    return Result::Ok;
}

Result System::getBankCount(int* count) const {
    STUDIO("Studio::System::getBankCount");
    if (!count) return Result::ErrInvalidParam;
    *count = int(s->banks.size());
    return Result::Ok;
}

Result System::getEventByID(const Guid* id, EventDescription* description) const {
    STUDIO("Studio::System::getEventByID");
    if (description) description->handle = 0;
    if (!id || !description) return Result::ErrInvalidParam;
    if (!s->initialized) return Result::ErrStudioUninitialized;
    // Banks are searched in load order and the first match wins.
    for (const auto& b : s->banks)
        for (const auto& d : b->descriptions)
            if (d->event.guid == *id) {
                description->handle = d->id;
                return Result::Ok;
            }
    return Result::ErrEventNotFound;
}

Result System::getEvent(const char* path, EventDescription* description) const {
    STUDIO("Studio::System::getEvent");
    if (description) description->handle = 0;
    if (!path || !description) return Result::ErrInvalidParam;
    if (!s->initialized) return Result::ErrStudioUninitialized;
    for (const auto& b : s->banks)
        for (const auto& d : b->descriptions)
            if (detail::equalsIgnoringCase(d->event.path, path)) {
                description->handle = d->id;
                return Result::Ok;
            }
    return Result::ErrEventNotFound;
}

Result System::setListenerAttributes(int listener, const Attributes3D* attributes) {
    STUDIO("Studio::System::setListenerAttributes");
    if (!s->initialized) return Result::ErrStudioUninitialized;
    // Only listener 0 exists.
    if (listener != 0 || !attributes) return Result::ErrInvalidParam;
    if (!detail::finite(attributes->position) || !detail::finite(attributes->velocity) ||
        !detail::finite(attributes->forward) || !detail::finite(attributes->up))
        return Result::ErrInvalidFloat;
    s->listener = *attributes;
    return Result::Ok;
}

Result System::getListenerAttributes(int listener, Attributes3D* attributes) const {
    STUDIO("Studio::System::getListenerAttributes");
    if (!s->initialized) return Result::ErrStudioUninitialized;
    if (listener != 0 || !attributes) return Result::ErrInvalidParam;
    *attributes = s->listener;
    return Result::Ok;
}

Result System::update() {
    STUDIO("Studio::System::update");
    if (!s->initialized) return Result::ErrStudioUninitialized;
    const std::uint64_t now = hooks::now();
    const std::uint64_t elapsed = now > s->startNs ? now - s->startNs : 0;
    // Elapsed nanoseconds become a frame target: 0.5 s at 48000 Hz gives 24000 frames. The 128-bit
    // product keeps elapsed * rate from overflowing.
    const auto target = std::int64_t((unsigned __int128)elapsed * unsigned(s->rate) / 1000000000u);
    // A clock that has not moved since the last update gives 0 frames, but commands are still
    // applied.
    const std::int64_t frames = std::max<std::int64_t>(0, target - s->framesRendered);

    // Commands go before the mix so a start is heard in this update. Finished instances are
    // destroyed after the mix so one that ends during it goes in the same update.
    detail::applyCommands(*s);
    detail::mix(*s, frames);
    s->framesRendered += frames;
    if (s->output) s->output->endUpdate();
    detail::destroyFinished(*s);

    bool lost = s->output && s->output->lost();
    const std::uint64_t generation = detail::deviceLostGeneration();
    // A loss comes either from the output itself or from the global lost generation moving on.
    if (generation != s->lostSeen) {
        s->lostSeen = generation;
        lost = true;
    }
    if (lost) {
        const std::uint64_t id = s->studioId;
        if (s->callback && (s->callbackMask & SYSTEM_CALLBACK_DEVICELOST)) {
            s->callback(sound::System{s->lowLevelId}, SYSTEM_CALLBACK_DEVICELOST, nullptr, nullptr, s->userData);
            s = detail::studioOf(id);  // the callback may have released the system
            if (!s) return Result::Ok;
        }
        // After a loss, the lost output is replaced by the null output and the null driver becomes
        // current.
        s->output = detail::createNullOutput();
        s->currentDriver = s->nullDriver;
    }
    return Result::Ok;
}

Result System::release() {
    STUDIO("Studio::System::release");
    // Every handle of the system, its banks, events and instances goes stale.
    detail::releaseSystem(s);
    handle = 0;
    return Result::Ok;
}

bool System::isValid() const { return detail::studioOf(handle) != nullptr; }

}  // namespace studio
}  // namespace sound

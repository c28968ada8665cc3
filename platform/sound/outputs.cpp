// The outputs: null, WAV file and SDL2 audio device.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/utf8.h"
#include "platform/sound/internal.h"

namespace sound::detail {
namespace {

// NaN fails both comparisons and also v == v, so it becomes 0 instead of passing through.
float clip(float v) { return v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : (v == v ? v : 0.0f)); }

class NullOutput final : public Output {
public:
    OutputType type() const override { return OutputType::NoSound; }
    // Reporting false lets update skip mixing entirely for this output.
    bool wantsSamples() const override { return false; }
    void write(const float*, std::size_t) override {}
};

// 16-bit stereo PCM; the header is completed at the end of every update and when closed.
class WavOutput final : public Output {
public:
    // The header is written immediately with zero sizes, so the file is a valid empty WAV from the
    // start.
    WavOutput(std::FILE* file, int rate) : file_(file), rate_(rate) { writeHeader(); }
    // The header is rewritten with the final sizes before the file is closed.
    ~WavOutput() override {
        writeHeader();
        std::fclose(file_);
    }
    OutputType type() const override { return OutputType::WavWriter; }

    void write(const float* stereo, std::size_t frames) override {
        // RIFF sizes are 32-bit: stop before the data chunk would overflow them.
        constexpr std::uint64_t maxData = 0xFFFFFFFFull - 36 - 4;
        // The room is measured in frames of 4 bytes (two 16-bit channels) and keeps 36 +
        // dataBytes_ within 32 bits; once it is full, frames becomes 0 and nothing more is
        // written.
        const std::uint64_t room = (maxData - dataBytes_) / 4;
        frames = std::size_t(std::min<std::uint64_t>(frames, room));
        buffer_.resize(frames * 4);
        for (std::size_t i = 0; i < frames * 2; ++i) {
            // Scales the clipped sample to 16 bits; e.g. 0.5 gives lrint(16383.5) = 16384, and -1
            // gives -32767, so the clamp is only a guard.
            long v = std::lrint(double(clip(stereo[i])) * 32767.0);
            v = std::clamp(v, -32768L, 32767L);
            // Little-endian: the low byte goes first.
            buffer_[2 * i] = static_cast<unsigned char>(v & 0xFF);
            buffer_[2 * i + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
        }
        // Adds only the bytes fwrite actually wrote, so after a short write the header sizes still
        // match the file.
        if (frames) dataBytes_ += std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    }

    void endUpdate() override { writeHeader(); }

private:
    static void put32(unsigned char* p, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
    }
    static void put16(unsigned char* p, std::uint16_t v) {
        p[0] = static_cast<unsigned char>(v);
        p[1] = static_cast<unsigned char>(v >> 8);
    }

    void writeHeader() {
        unsigned char h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        // The RIFF size counts everything after its own 8 bytes: the 36 header bytes that follow
        // plus the data.
        put32(h + 4, std::uint32_t(36 + dataBytes_));
        put32(h + 16, 16);
        put16(h + 20, 1);  // PCM
        put16(h + 22, 2);
        put32(h + 24, std::uint32_t(rate_));
        put32(h + 28, std::uint32_t(rate_) * 4);
        put16(h + 32, 4);
        put16(h + 34, 16);
        h[36] = 'd'; h[37] = 'a'; h[38] = 't'; h[39] = 'a';
        put32(h + 40, std::uint32_t(dataBytes_));
        // Seeks to the start to overwrite the header, then back to the end so the next write
        // appends.
        std::fseek(file_, 0, SEEK_SET);
        std::fwrite(h, 1, sizeof h, file_);
        std::fseek(file_, 0, SEEK_END);
        // Flushing after each header makes the file readable while the system is still running.
        std::fflush(file_);
    }

    std::FILE* file_;
    int rate_;
    std::uint64_t dataBytes_ = 0;
    std::vector<unsigned char> buffer_;
};

// Fed from update through SDL's queue. The queue is kept between one and a few DSP buffers
// ahead: the part of a long block that would overfill it is dropped, an empty queue gets a
// buffer of silence so that the device does not starve between updates.
class SdlOutput final : public Output {
public:
    // The queue may hold at most four cushions before write starts dropping frames.
    SdlOutput(SDL_AudioDeviceID device, std::size_t cushionFrames)
        : device_(device), cushion_(cushionFrames), limit_(cushionFrames * 4) {
        // Silence is queued before the device is unpaused, so playback starts with a full cushion.
        queueSilence(cushion_);
        SDL_PauseAudioDevice(device_, 0);
    }
    ~SdlOutput() override { SDL_CloseAudioDevice(device_); }
    OutputType type() const override { return OutputType::Sdl; }

    void write(const float* stereo, std::size_t frames) override {
        // Bytes become frames at 8 bytes per stereo float frame.
        const std::size_t queued = SDL_GetQueuedAudioSize(device_) / (2 * sizeof(float));
        const std::size_t room = queued >= limit_ ? 0 : limit_ - queued;
        // The excess is taken from the front of the block, keeping its newest frames; e.g. limit
        // 4096, 3000 queued and 2000 frames give room 1096, skip 904, and frames 904 onward are
        // queued.
        const std::size_t skip = frames > room ? frames - room : 0;
        buffer_.resize((frames - skip) * 2);
        for (std::size_t i = 0; i < buffer_.size(); ++i) buffer_[i] = clip(stereo[2 * skip + i]);
        if (!buffer_.empty())
            SDL_QueueAudio(device_, buffer_.data(), Uint32(buffer_.size() * sizeof(float)));
    }

    void endUpdate() override {
        // Silence is added only when the queue has fully drained, not when it is merely low.
        if (SDL_GetQueuedAudioSize(device_) == 0) queueSilence(cushion_);
    }

    bool lost() const override { return SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED; }

private:
    void queueSilence(std::size_t frames) {
        std::vector<float> zeros(frames * 2, 0.0f);
        if (!zeros.empty()) SDL_QueueAudio(device_, zeros.data(), Uint32(zeros.size() * sizeof(float)));
    }

    SDL_AudioDeviceID device_;
    std::size_t cushion_;
    std::size_t limit_;
    std::vector<float> buffer_;
};

// sdlUsers counts successful acquires not yet released; sdlStarted is set by the first successful
// acquire.
int sdlUsers = 0;
bool sdlStarted = false;

}  // namespace

std::unique_ptr<Output> createNullOutput() { return std::make_unique<NullOutput>(); }

std::unique_ptr<Output> createWavOutput(const std::string& utf8Path, int sampleRate) {
    // An empty path returns null without trying to open a file.
    if (utf8Path.empty()) return nullptr;
    std::FILE* f = os::openFile(os::fromUtf8(utf8Path), "wb");
    if (!f) return nullptr;
    return std::make_unique<WavOutput>(f, sampleRate);
}

bool sdlAcquire(std::vector<SdlDevice>* devices) {
    // The list is cleared first, so a caller sees no devices when the subsystem fails to start.
    devices->clear();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // The user count grows only after a successful start, so each release pairs with a successful
    // acquire.
    ++sdlUsers;
    sdlStarted = true;
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, 0);
        // Devices without a name are skipped; rate and channels stay 0 when SDL gives no spec.
        if (!name) continue;
        SdlDevice d;
        d.name = name;
        SDL_AudioSpec format{};
        if (SDL_GetAudioDeviceSpec(i, 0, &format) == 0) {
            d.rate = format.freq;
            d.channels = format.channels;
        }
        devices->push_back(d);
    }
    return true;
}

void sdlRelease() {
    // An unmatched release does nothing, so the subsystem is not shut down more times than it was
    // started.
    if (sdlUsers <= 0) return;
    --sdlUsers;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<Output> createSdlOutput(const std::string& deviceName, int sampleRate,
                                        unsigned bufferLength, int bufferCount) {
    // A device can be opened only while at least one acquire is outstanding.
    if (!sdlStarted || sdlUsers <= 0) return nullptr;
    SDL_AudioSpec want{}, have{};
    want.freq = sampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    unsigned samples = 1;
    while (samples < bufferLength && samples < 8192) samples <<= 1;
    want.samples = Uint16(samples);
    // SDL converts rate and channels to the device's own when they differ.
    SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want, &have, 0);
    if (device == 0) return nullptr;
    // The cushion is bufferLength times bufferCount, floored at 1 and 2; e.g. 1024 × 4 gives 4096
    // frames, so the queue limit is 16384.
    const std::size_t cushion = std::size_t(std::max(1u, bufferLength)) * std::size_t(std::max(2, bufferCount));
    return std::make_unique<SdlOutput>(device, cushion);
}

}  // namespace sound::detail

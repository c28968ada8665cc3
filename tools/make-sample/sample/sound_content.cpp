#include "tools/make-sample/sample/sound_content.h"

#include <cmath>

#include "tools/make-sample/sample/car_model.h"
#include "tools/make-sample/sample/frame.h"
#include "tools/make-sample/sample/showroom_studio.h"
#include "tools/make-sample/sample/texture_painter.h"
#include "tools/sound_bank/sound_bank_writer.h"

namespace sample::sounds {
namespace {

using Samples = std::vector<float>;

Samples silence(float seconds) { return Samples(size_t(seconds * float(kSampleRate)), 0.0f); }

float timeOf(size_t i) { return float(i) / float(kSampleRate); }

// Deterministic white noise in [-1, 1).
float noise(size_t i, uint32_t seed) { return hashNoise(int(i), 0, seed) * 2 - 1; }

// A damped low body resonance with a short noise burst on top: a panel meeting its seal.
void addThunk(Samples& out, float at, float pitch, float decay, float gain, uint32_t seed) {
    const size_t start = size_t(at * float(kSampleRate));
    float lowPassed = 0;
    for (size_t i = start; i < out.size(); ++i) {
        const float t = timeOf(i - start);
        const float body = std::sin(2 * kPi * pitch * t * (1 + 0.6f * std::exp(-t * 40))) * std::exp(-t / decay);
        lowPassed += 0.25f * (noise(i, seed) - lowPassed);
        const float burst = lowPassed * std::exp(-t / 0.012f);
        out[i] += gain * (0.8f * body + 0.5f * burst);
    }
}

// A short, bright latch tick.
void addClick(Samples& out, float at, float gain, uint32_t seed) {
    const size_t start = size_t(at * float(kSampleRate));
    for (size_t i = start; i < out.size(); ++i) {
        const float t = timeOf(i - start);
        out[i] += gain * (0.6f * std::sin(2 * kPi * 2400 * t) + 0.4f * noise(i, seed)) * std::exp(-t / 0.004f);
    }
}

Samples doorOpen() {
    Samples s = silence(0.7f);
    addClick(s, 0.0f, 0.5f, 1);       // the handle
    addThunk(s, 0.05f, 140, 0.08f, 0.35f, 2);  // the seal lets go
    return s;
}

Samples doorClose() {
    Samples s = silence(0.8f);
    addThunk(s, 0.0f, 70, 0.12f, 0.6f, 3);
    addClick(s, 0.01f, 0.3f, 4);      // the latch catches
    return s;
}

Samples uiClick() {
    Samples s = silence(0.05f);
    addClick(s, 0.0f, 0.6f, 5);
    return s;
}

// A calm pad over two chords. Every partial completes whole cycles in the loop and the chord
// cross-fade is periodic, so the end joins the start without a click.
Samples musicLoop() {
    constexpr float kLength = 8.0f;
    // Frequencies are multiples of 1 / kLength Hz.
    const float chordA[] = {110.0f, 164.875f, 220.0f, 277.125f};   // A, E, A, C#
    const float chordB[] = {97.875f, 146.875f, 196.0f, 246.875f};  // G, D, G, B
    Samples s = silence(kLength);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = timeOf(i);
        const float blend = 0.5f - 0.5f * std::cos(2 * kPi * t / kLength);  // A .. B .. A
        float value = 0;
        for (int k = 0; k < 4; ++k) {
            // A slow tremolo of its own per voice, also periodic in the loop.
            const float swell = 0.8f + 0.2f * std::sin(2 * kPi * float(k + 1) * t / kLength);
            value += swell * ((1 - blend) * std::sin(2 * kPi * chordA[k] * t) + blend * std::sin(2 * kPi * chordB[k] * t));
            value += 0.2f * swell * std::sin(4 * kPi * chordA[k] * t) * (1 - blend);
        }
        s[i] = 0.1f * value;
    }
    return s;
}

std::string wavBytes(Samples samples) {
    sound_bank::Wav wav;
    wav.sampleRate = kSampleRate;
    wav.samples = std::move(samples);
    return sound_bank::encodeWav(wav);
}

sound_bank::Event event(const std::string& path, const std::string& sample) {
    sound_bank::Event e;
    e.guid = sound_bank::Guid::fromName(path);
    e.path = path;
    e.sample = sample;
    return e;
}

sound_bank::Bank bank(const std::string& name, std::vector<sound_bank::Event> events) {
    return {sound_bank::Guid::fromName("bank:/" + name), name, std::move(events)};
}

// The bank, its listing and its samples, all in one folder.
void addBank(std::vector<OutputFile>& out, const std::string& folder, const sound_bank::Bank& b,
             std::vector<OutputFile> samples) {
    out.push_back({folder + "GUIDs.txt", sound_bank::formatGuidListing(sound_bank::guidEntries(b))});
    out.push_back({folder + b.name + ".bank", sound_bank::formatBank(b)});
    for (OutputFile& sample : samples) out.push_back({folder + sample.path, std::move(sample.bytes)});
}

}  // namespace

std::vector<OutputFile> soundFiles() {
    std::vector<OutputFile> out;

    addBank(out, "content/sfx/", bank("common", {event("event:/ui/click", "ui_click.wav")}),
            {{"ui_click.wav", wavBytes(uiClick())}});

    sound_bank::Event door = event("event:/cars/" + car::kCarName + "/door", "door_close.wav");
    door.parameters = {{"state", 0, 1, 0}};
    door.conditionalSamples = {{"state", 0.5f, 1, "door_open.wav"}};
    addBank(out, "content/cars/" + car::kCarName + "/sfx/", bank(car::kCarName, {door}),
            {{"door_open.wav", wavBytes(doorOpen())}, {"door_close.wav", wavBytes(doorClose())}});

    sound_bank::Event music = event("event:/showrooms/" + studio::kShowroomName, "music.wav");
    music.loop = true;
    music.fadeOut = 1.5f;
    addBank(out, "content/showroom/" + studio::kShowroomName + "/", bank(studio::kShowroomName, {music}),
            {{"music.wav", wavBytes(musicLoop())}});
    return out;
}

}  // namespace sample::sounds

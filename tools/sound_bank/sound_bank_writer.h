#pragma once
// Writers for the sound engine's files (platform/sound): banks in the project's text format,
// "GUIDs.txt" listings as the audio engine reads them and PCM WAV sample files.
// Used by test fixtures and by the sample-content generator. Standard library only.
#include <cstdint>
#include <string>
#include <vector>

namespace sound_bank {

struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    // "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", lower case (upperCase: "A"-"F").
    std::string toString(bool upperCase = false) const;
    // A stable, non-zero GUID derived from a name (the same name gives the same GUID).
    static Guid fromName(const std::string& name);
    bool operator==(const Guid& o) const;
};

struct Parameter {
    std::string name;
    float minimum = 0, maximum = 1;
    float defaultValue = 0;
};

// A sample used instead of the event's plain one while parameter lies in [minimum, maximum].
struct ConditionalSample {
    std::string parameter;
    float minimum = 0, maximum = 0;
    std::string file;
};

struct Event {
    Guid guid;
    std::string path;            // "event:/..."
    std::string sample;          // WAV file relative to the bank; "" for none
    std::vector<ConditionalSample> conditionalSamples;
    float length = 0;            // seconds; 0: the sample's length
    bool loop = false;
    float fadeOut = 0;           // seconds
    bool is3D = false;
    float minDistance = 1, maxDistance = 10000;
    std::vector<Parameter> parameters;
};

struct Bank {
    Guid guid;
    std::string name;            // written as "bank:/" + name
    std::vector<Event> events;
};

// The bank file's text ("VQBANK 1" first).
std::string formatBank(const Bank& bank);
bool writeBank(const std::string& path, const Bank& bank);

struct GuidEntry {
    Guid guid;
    std::string path;            // "event:/...", "bank:/..."
};
// One line per entry: the GUID, a blank, the path, "\r\n" (as the tool that wrote the originals).
std::string formatGuidListing(const std::vector<GuidEntry>& entries, bool upperCaseHex = false);
bool writeGuidListing(const std::string& path, const std::vector<GuidEntry>& entries, bool upperCaseHex = false);
// The entries of a bank: "bank:/" + name, then each event.
std::vector<GuidEntry> guidEntries(const Bank& bank);

enum class SampleFormat { Pcm8, Pcm16, Pcm24, Float32 };

struct Wav {
    int sampleRate = 48000;
    int channels = 1;                 // 1 or 2
    SampleFormat format = SampleFormat::Pcm16;
    std::vector<float> samples;       // interleaved, -1 .. 1 (clipped when written)
};
std::string encodeWav(const Wav& wav);
bool writeWav(const std::string& path, const Wav& wav);

// Sample makers: seconds of sound at rate, mono.
std::vector<float> constantTone(float value, float seconds, int rate);
std::vector<float> sineTone(float frequency, float amplitude, float seconds, int rate);
// Rises linearly from 0 towards 1 over the whole length (sample i = i / frames).
std::vector<float> ramp(float seconds, int rate);

bool writeTextFile(const std::string& path, const std::string& text);

}  // namespace sound_bank

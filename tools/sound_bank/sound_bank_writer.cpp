/*
 * Turns in-memory sound descriptions into file contents: formatBank and formatGuidListing build
 * text, encodeWav builds a little-endian RIFF/WAVE image, and each write function passes the
 * result to writeTextFile, which stores the bytes unchanged. Guid::fromName derives banks' and
 * events' GUIDs from names, and guidEntries pairs those GUIDs with the same paths formatBank
 * writes, so a listing made from a bank matches it. The tone makers return mono float samples for
 * a caller to put into a Wav.
 */
#include "tools/sound_bank/sound_bank_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace sound_bank {
namespace {

// Gives the shortest text that reads back as the same float, for example 0.5f gives "0.5"; a
// conversion error gives "0".
std::string number(float v) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

// Little-endian: 0x1234 is pushed as 0x34, then 0x12.
void put16(std::string& s, std::uint16_t v) {
    s.push_back(char(v & 0xFF));
    s.push_back(char(v >> 8));
}
void put32(std::string& s, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

}  // namespace

// The braced form is 38 characters plus the terminator, so it fits the 40-byte buffer.
std::string Guid::toString(bool upperCase) const {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer,
                  upperCase ? "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}"
                            : "{%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
                  unsigned(data1), unsigned(data2), unsigned(data3), data4[0], data4[1], data4[2], data4[3],
                  data4[4], data4[5], data4[6], data4[7]);
    return buffer;
}

// Two hashes run over the same bytes: a fills data1 to data3, b fills data4. The same name always
// gives the same GUID.
Guid Guid::fromName(const std::string& name) {
    std::uint64_t a = 1469598103934665603ull, b = 0x9E3779B97F4A7C15ull;
    for (unsigned char c : name) {
        a = (a ^ c) * 1099511628211ull;
        b = (b ^ c) * 0xBF58476D1CE4E5B9ull;
        b ^= b >> 31;
    }
    Guid g;
    g.data1 = std::uint32_t(a);
    g.data2 = std::uint16_t(a >> 32);
    // Keeping 0x4000 in data3 also makes every derived GUID non-zero, even for an empty name.
    g.data3 = std::uint16_t((a >> 48 & 0x0FFF) | 0x4000);  // shaped like a version-4 GUID
    for (int i = 0; i < 8; ++i) g.data4[i] = std::uint8_t(b >> (8 * i));
    // Sets the top two bits of data4[0] to binary 10, the variant bits of a standard GUID.
    g.data4[0] = std::uint8_t((g.data4[0] & 0x3F) | 0x80);
    return g;
}

bool Guid::operator==(const Guid& o) const {
    return data1 == o.data1 && data2 == o.data2 && data3 == o.data3 && std::memcmp(data4, o.data4, 8) == 0;
}

// Per event the order is: parameter lines, the plain sample if any, conditional samples, length
// only when positive, loop, fadeout, 3d, and distance only for 3D events.
std::string formatBank(const Bank& bank) {
    std::string s = "VQBANK 1\n";
    s += "bank " + bank.guid.toString() + " bank:/" + bank.name + "\n";
    for (const Event& e : bank.events) {
        s += "\nevent " + e.guid.toString() + " " + e.path + "\n";
        for (const Parameter& p : e.parameters)
            s += "parameter " + p.name + " " + number(p.minimum) + " " + number(p.maximum) + " " +
                 number(p.defaultValue) + "\n";
        if (!e.sample.empty()) s += "sample " + e.sample + "\n";
        for (const ConditionalSample& c : e.conditionalSamples)
            s += "sample_when " + c.parameter + " " + number(c.minimum) + " " + number(c.maximum) + " " + c.file + "\n";
        if (e.length > 0) s += "length " + number(e.length) + "\n";
        s += std::string("loop ") + (e.loop ? "1" : "0") + "\n";
        s += "fadeout " + number(e.fadeOut) + "\n";
        s += std::string("3d ") + (e.is3D ? "1" : "0") + "\n";
        if (e.is3D) s += "distance " + number(e.minDistance) + " " + number(e.maxDistance) + "\n";
    }
    return s;
}

bool writeTextFile(const std::string& path, const std::string& text) {
    // Binary mode keeps the "\r\n" of GUID listings and the WAV bytes exactly as built.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The file is closed even after a short write; the result is false if opening, writing or
    // closing failed.
    return std::fclose(f) == 0 && ok;
}

bool writeBank(const std::string& path, const Bank& bank) { return writeTextFile(path, formatBank(bank)); }

std::string formatGuidListing(const std::vector<GuidEntry>& entries, bool upperCaseHex) {
    std::string s;
    for (const GuidEntry& e : entries) s += e.guid.toString(upperCaseHex) + " " + e.path + "\r\n";
    return s;
}

bool writeGuidListing(const std::string& path, const std::vector<GuidEntry>& entries, bool upperCaseHex) {
    return writeTextFile(path, formatGuidListing(entries, upperCaseHex));
}

// The bank entry comes first, then the events in bank order, each with the same path formatBank
// writes.
std::vector<GuidEntry> guidEntries(const Bank& bank) {
    std::vector<GuidEntry> entries;
    entries.push_back({bank.guid, "bank:/" + bank.name});
    for (const Event& e : bank.events) entries.push_back({e.guid, e.path});
    return entries;
}

std::string encodeWav(const Wav& wav) {
    int bits = 16;
    // Format tag 1 is integer PCM and 3 is IEEE float.
    std::uint16_t tag = 1;
    switch (wav.format) {
    case SampleFormat::Pcm8: bits = 8; break;
    case SampleFormat::Pcm16: bits = 16; break;
    case SampleFormat::Pcm24: bits = 24; break;
    case SampleFormat::Float32: bits = 32; tag = 3; break;
    }
    // Any channel count other than 2 is written as mono.
    const int channels = wav.channels == 2 ? 2 : 1;
    // An incomplete trailing frame is dropped: 5 stereo samples give 2 frames. At Pcm24 the block
    // is then 6 bytes and dataBytes is 12.
    const std::size_t frames = wav.samples.size() / std::size_t(channels);
    const std::uint32_t block = std::uint32_t(channels * bits / 8);
    const std::uint32_t dataBytes = std::uint32_t(frames * block);

    std::string s;
    s.reserve(44 + dataBytes + 1);
    s += "RIFF";
    // The RIFF size counts the 36 header bytes after it, the data and the pad byte: 3 mono Pcm8
    // samples give 3 data bytes and a size of 40.
    put32(s, 36 + dataBytes + (dataBytes & 1));
    s += "WAVEfmt ";
    put32(s, 16);
    put16(s, tag);
    put16(s, std::uint16_t(channels));
    put32(s, std::uint32_t(wav.sampleRate));
    put32(s, std::uint32_t(wav.sampleRate) * block);
    put16(s, std::uint16_t(block));
    put16(s, std::uint16_t(bits));
    s += "data";
    put32(s, dataBytes);
    for (std::size_t i = 0; i < frames * std::size_t(channels); ++i) {
        float v = wav.samples[i];
        // A NaN is the only value not equal to itself; it is written as silence.
        if (!(v == v)) v = 0;
        v = std::clamp(v, -1.0f, 1.0f);
        switch (wav.format) {
        case SampleFormat::Pcm8:
            // 8-bit WAV samples are unsigned around 128: -1 gives 1, 0 gives 128, 1 gives 255.
            s.push_back(char(std::clamp<long>(std::lround(v * 127.0f) + 128, 0, 255)));
            break;
        case SampleFormat::Pcm16:
            put16(s, std::uint16_t(std::int16_t(std::clamp<long>(std::lround(v * 32767.0f), -32768, 32767))));
            break;
        case SampleFormat::Pcm24: {
            // Scaled in double so that full scale, 8388607, is exact; the cast to uint32 keeps the
            // two's-complement form, whose low three bytes are written.
            const long x = std::clamp<long>(std::lround(double(v) * 8388607.0), -8388608, 8388607);
            const std::uint32_t u = std::uint32_t(x);
            s.push_back(char(u & 0xFF));
            s.push_back(char((u >> 8) & 0xFF));
            s.push_back(char((u >> 16) & 0xFF));
            break;
        }
        case SampleFormat::Float32: {
            std::uint32_t u;
            // The clamped float's bit pattern is written as is.
            std::memcpy(&u, &v, 4);
            put32(s, u);
            break;
        }
        }
    }
    // RIFF chunks must have even length, so an odd data size gets one zero pad byte.
    if (dataBytes & 1) s.push_back('\0');
    return s;
}

bool writeWav(const std::string& path, const Wav& wav) { return writeTextFile(path, encodeWav(wav)); }

std::vector<float> constantTone(float value, float seconds, int rate) {
    // The frame count is seconds times rate, rounded: 0.5 s at 48000 gives 24000 frames.
    return std::vector<float>(std::size_t(std::lround(double(seconds) * rate)), value);
}

std::vector<float> sineTone(float frequency, float amplitude, float seconds, int rate) {
    std::vector<float> v(std::size_t(std::lround(double(seconds) * rate)));
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = amplitude * float(std::sin(2.0 * 3.14159265358979323846 * frequency * double(i) / rate));
    return v;
}

std::vector<float> ramp(float seconds, int rate) {
    std::vector<float> v(std::size_t(std::lround(double(seconds) * rate)));
    // The last value is (n-1)/n, never 1: 4 frames give 0, 0.25, 0.5, 0.75.
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = float(double(i) / double(v.size()));
    return v;
}

}  // namespace sound_bank

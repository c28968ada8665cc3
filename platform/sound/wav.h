#pragma once
// RIFF/WAVE files: decoding sample files into float frames (the engine's sample data, and what
// tests read back from the WAV output).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/sound.h"

namespace sound {

struct PcmData {
    int sampleRate = 0;
    int channels = 0;               // 1 or 2
    int bitsPerSample = 0;          // as stored in the file
    bool isFloat = false;           // IEEE float samples in the file
    std::vector<float> samples;     // interleaved, nominally -1 .. 1

    std::size_t frames() const { return channels > 0 ? samples.size() / std::size_t(channels) : 0; }
};

// Larger sample files are refused with ErrMemory before anything is allocated.
constexpr std::size_t MAX_SAMPLE_FILE_BYTES = std::size_t(256) << 20;

// PCM 8 (unsigned), 16, 24 and 32-bit, IEEE float 32 and 64-bit, mono or stereo, also as
// WAVE_FORMAT_EXTENSIBLE. Results: Ok; ErrFormat (not RIFF/WAVE, or an encoding or channel count
// not listed); ErrFileBad (truncated or inconsistent chunks, no "fmt " or "data" chunk).
Result decodeWav(const std::string& bytes, PcmData* out);
// Also ErrFileNotFound (does not open), ErrMemory (larger than MAX_SAMPLE_FILE_BYTES).
Result readWavFile(const std::string& utf8Path, PcmData* out);

// Reads a whole file of at most maxBytes (UTF-8 path, '\\' or '/' separators). ErrFileNotFound,
// ErrMemory when larger, ErrFileBad on a read error.
Result readFileLimited(const std::string& utf8Path, std::size_t maxBytes, std::string* bytes);

}  // namespace sound

/*
 * Reads RIFF/WAVE audio into interleaved float samples. readWavFile loads the whole file through
 * readFileLimited, capped at MAX_SAMPLE_FILE_BYTES, and hands the bytes to decodeWav. decodeWav
 * walks the chunk list after the 12-byte header, keeping the last "fmt " and "data" chunks it
 * meets, checks the format, then converts each sample with decodeOne. Both entry points reset *out
 * first, and fields are filled only after every check passes, so any failure leaves an empty
 * PcmData.
 */
#include "platform/sound/wav.h"

#include <cstdio>
#include <cstring>

#include "platform/os/files.h"
#include "platform/os/utf8.h"

namespace sound {
namespace {

// Assembles the bytes least significant first, so the result does not depend on host byte order;
// the caller must guarantee four readable bytes.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | p[1] << 8); }

constexpr std::uint16_t FORMAT_PCM = 1;
constexpr std::uint16_t FORMAT_FLOAT = 3;
constexpr std::uint16_t FORMAT_EXTENSIBLE = 0xFFFE;

// Integer samples are scaled by 2^(bits-1), e.g. 16-bit 0x8000 gives -32768/32768 = -1.0 and
// 0x7FFF gives just under 1.0; float samples are reinterpreted bit for bit. bits must already be
// one of the values decodeWav accepts.
float decodeOne(const unsigned char* p, int bits, bool isFloat) {
    if (isFloat) {
        if (bits == 32) {
            std::uint32_t u = le32(p);
            float f;
            std::memcpy(&f, &u, sizeof f);
            return f;
        }
        // 64-bit floats are stored low word first, and the value is narrowed to float on return.
        std::uint64_t u = std::uint64_t(le32(p)) | std::uint64_t(le32(p + 4)) << 32;
        double d;
        std::memcpy(&d, &u, sizeof d);
        return float(d);
    }
    switch (bits) {
    // 8-bit WAV is unsigned with 128 as zero: byte 0 gives -1.0, byte 255 gives 127/128.
    case 8: return (float(p[0]) - 128.0f) / 128.0f;
    case 16: return float(std::int16_t(le16(p))) / 32768.0f;
    case 24: {
        // The three bytes go into the top 24 bits so the shift right by 8 sign-extends; bytes 00
        // 00 80 give 0x80000000 >> 8 = -8388608, i.e. -1.0.
        std::int32_t v = std::int32_t(std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]) << 16 |
                                      std::uint32_t(p[2]) << 24) >> 8;
        return float(v) / 8388608.0f;
    }
    // Only 32-bit integer PCM reaches here after validation.
    default: return float(double(std::int32_t(le32(p))) / 2147483648.0);
    }
}

}  // namespace

Result decodeWav(const std::string& bytes, PcmData* out) {
    if (!out) return Result::ErrInvalidParam;
    *out = PcmData{};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t size = bytes.size();
    // The size field between "RIFF" and "WAVE" is not checked; chunk sizes are checked one by one
    // below.
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return Result::ErrFormat;

    bool haveFormat = false;
    std::uint16_t tag = 0, channels = 0, blockAlign = 0, bits = 0;
    std::uint32_t rate = 0;
    const unsigned char* samples = nullptr;
    std::size_t sampleBytes = 0;

    std::size_t pos = 12;
    // Each chunk has an 8-byte header, a 4-byte id and a little-endian body size; fewer than 8
    // trailing bytes end the walk and are ignored.
    while (pos + 8 <= size) {
        const unsigned char* chunk = data + pos;
        const std::size_t chunkSize = le32(chunk + 4);
        const std::size_t body = pos + 8;
        // Written as a subtraction so a huge chunkSize cannot wrap the sum; body never exceeds
        // size here because pos + 8 <= size.
        if (chunkSize > size - body) return Result::ErrFileBad;  // runs past the end of the file
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (chunkSize < 16) return Result::ErrFileBad;
            const unsigned char* f = data + body;
            tag = le16(f);
            channels = le16(f + 2);
            rate = le32(f + 4);
            // Offset 8, the byte rate, is not read; blockAlign is checked against channels and
            // bits instead.
            blockAlign = le16(f + 12);
            bits = le16(f + 14);
            if (tag == FORMAT_EXTENSIBLE) {
                if (chunkSize < 40) return Result::ErrFileBad;
                tag = le16(f + 24);  // the sub-format GUID begins with the plain format tag
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            samples = data + body;
            sampleBytes = chunkSize;
        }
        pos = body + chunkSize + (chunkSize & 1);  // chunks are padded to even sizes
    }
    if (!haveFormat || !samples) return Result::ErrFileBad;

    const bool isFloat = tag == FORMAT_FLOAT;
    if (tag != FORMAT_PCM && tag != FORMAT_FLOAT) return Result::ErrFormat;
    if (channels != 1 && channels != 2) return Result::ErrFormat;
    if (isFloat ? (bits != 32 && bits != 64) : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return Result::ErrFormat;
    if (rate < 1000 || rate > 768000) return Result::ErrFileBad;
    const std::size_t bytesPerSample = bits / 8;
    // Frames must be tightly packed, e.g. stereo 24-bit needs blockAlign 6; since bits >= 8 and
    // channels >= 1, this also keeps blockAlign nonzero for the division below.
    if (blockAlign != bytesPerSample * channels) return Result::ErrFileBad;

    // For example 1003 data bytes at blockAlign 4 give 250 frames.
    const std::size_t frames = sampleBytes / blockAlign;  // a partial last frame is dropped
    out->sampleRate = int(rate);
    out->channels = channels;
    out->bitsPerSample = bits;
    out->isFloat = isFloat;
    out->samples.resize(frames * channels);  // bounded by the file's own size
    const unsigned char* p = samples;
    // Reads stay inside the data chunk because frames * blockAlign <= sampleBytes, which was
    // checked to fit in the file.
    for (std::size_t i = 0; i < frames * channels; ++i, p += bytesPerSample) {
        float v = decodeOne(p, bits, isFloat);
        if (!(v == v)) v = 0;  // NaN in a float file plays as silence
        out->samples[i] = v;
    }
    return Result::Ok;
}

// Seeks to the end to learn the length, refuses it above maxBytes before allocating, then reads it
// whole. The file is closed on every path after opening, and bytes is emptied on any failure;
// bytes must not be null.
Result readFileLimited(const std::string& utf8Path, std::size_t maxBytes, std::string* bytes) {
    bytes->clear();
    const std::wstring path = os::fromUtf8(utf8Path);
    if (utf8Path.empty() || os::isFolder(path)) return Result::ErrFileNotFound;
    std::FILE* f = os::openFile(path, "rb");
    if (!f) return Result::ErrFileNotFound;
    Result result = Result::Ok;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        result = Result::ErrFileCouldNotSeek;
    } else {
        long length = std::ftell(f);
        if (length < 0) {
            result = Result::ErrFileBad;  // a folder, or not seekable
        } else if (std::size_t(length) > maxBytes) {
            result = Result::ErrMemory;
        } else {
            std::rewind(f);
            bytes->resize(std::size_t(length));
            // An empty file skips fread and succeeds with empty bytes, which decodeWav then
            // rejects as ErrFormat.
            std::size_t got = length ? std::fread(bytes->data(), 1, bytes->size(), f) : 0;
            if (got != bytes->size()) result = Result::ErrFileBad;
        }
    }
    std::fclose(f);
    if (result != Result::Ok) bytes->clear();
    return result;
}

Result readWavFile(const std::string& utf8Path, PcmData* out) {
    if (!out) return Result::ErrInvalidParam;
    *out = PcmData{};
    std::string bytes;
    Result r = readFileLimited(utf8Path, MAX_SAMPLE_FILE_BYTES, &bytes);
    if (r != Result::Ok) return r;
    return decodeWav(bytes, out);
}

}  // namespace sound

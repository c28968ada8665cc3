// WAV sample files.
#include "platform/sound/wav.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sound::PcmData pcm;
    // Copies the raw bytes, zero bytes included, into a string for the decoder; the decoded
    // samples are discarded.
    sound::decodeWav(std::string(reinterpret_cast<const char*>(data), size), &pcm);
    return 0;
}

// Sound banks.
#include "platform/sound/bank_format.h"
#include "tests/fuzz/fuzz_input.h"

// Parses the bytes straight from memory with no file written; the bank and the error text are
// discarded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sound::BankData bank;
    std::string error;
    sound::parseBank(std::string(reinterpret_cast<const char*>(data), size), &bank, &error);
    return 0;
}

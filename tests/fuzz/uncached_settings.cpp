// The set-up of the targets that read settings files: each input is read again under the same
// name, so the settings cache is off.
#include "core/ini_reader.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    INIReader::setCacheEnabled(false);
    return 0;
}

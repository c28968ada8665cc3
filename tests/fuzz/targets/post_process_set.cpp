// Post-processing sets, read into the parameter block.
#include "core/ini_reader.h"
#include "render/camera/post_process_set.h"
#include "tests/fuzz/fuzz_input.h"

// Writes the input as a settings file under a ppfilters folder and reads its sections into a fresh
// parameter block.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    INIReader ini(fuzz::writeInput(data, size, "cfg/ppfilters/set.ini"));
    PostProcessParams params;
    readPostProcessSections(ini, params);
    return 0;
}

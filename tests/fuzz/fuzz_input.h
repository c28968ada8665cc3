#pragma once
// What the fuzz targets share: the libFuzzer entry point every target defines, and a scratch
// folder for the readers that take a path.
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional: set-up before the first input (what it allocates is not checked for leaks).
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace fuzz {

// A folder of this process's own under the temporary folder, removed at exit.
const std::string& scratchFolder();
// Writes the input to scratchFolder() + "/" + relativeName (creating its folders) and returns the
// path as the readers take it.
std::wstring writeInput(const uint8_t* data, size_t size, const std::string& relativeName);
std::wstring scratchPath(const std::string& relativeName);
// Makes the working folder (SHOWROOM_RUN_DIR, else the build's run folder) current, for readers
// that load shaders or program settings by relative path. Once per process.
void enterRunFolder();

}  // namespace fuzz

// Data archives: the walk to a record that is there, to one that is not, and a settings file
// read out of the archive of its folder.
#include "core/data_archive.h"
#include "core/ini_reader.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The folder's name is the key: the sample car's, so its archive decodes.
    const std::wstring archive = fuzz::writeInput(data, size, "vantor_gt/data.vqd");
    archiveHasEntry(archive, L"car.ini");
    readArchiveEntry(archive, L"car.ini");
    readArchiveEntry(archive, L"no such entry");
    INIReader ini(fuzz::scratchPath("vantor_gt/data/lights.ini"));
    return 0;
}

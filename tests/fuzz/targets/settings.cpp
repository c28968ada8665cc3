// Settings files: read from disk, then every key through every typed getter.
#include "core/ini_reader.h"
#include "tests/fuzz/fuzz_input.h"

// Each key is read with all six getters so every conversion sees every value. The loop walks a
// copy of the section map rather than ini.sections itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    INIReader ini(fuzz::writeInput(data, size, "cfg/settings.ini"));
    const INIReader::SectionMap sections = ini.sections;
    for (const auto& [section, keys] : sections)
        for (const auto& entry : keys) {
            const std::wstring& key = entry.first;
            ini.getString(section, key);
            ini.getInt(section, key);
            ini.getFloat(section, key);
            ini.getVec2f(section, key);
            ini.getVec3f(section, key);
            ini.getVec4f(section, key);
        }
    return 0;
}

// INI parsing of a large generated settings file (about 1 MB, many sections): the disk read, the
// UTF-8 decoding and the parse, as every reader that misses the cache does them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/ini_reader.h"
#include "core/text.h"

namespace {

// Reads without the cache, so every iteration does the whole work.
class UncachedReader : public INIReader {
public:
    // Sections are cleared first, so each iteration parses into an empty reader. The section count
    // then reflects one parse, not a sum across iterations.
    void read(const std::wstring& path) {
        sections.clear();
        readFromDisk(path);
    }
};

// Adds whole sections of 12 keys until the text reaches targetBytes, so it may run past the target
// by up to one section.
std::string generateSettings(std::size_t targetBytes) {
    std::string text = "\xEF\xBB\xBF; generated settings file\r\n";
    for (int section = 0; text.size() < targetBytes; ++section) {
        text += "[SECTION_" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < 12; ++key) {
            text += "KEY_" + std::to_string(key) + "=";
            // key % 4 cycles through an integer, three comma-separated numbers with a trailing
            // comment, a content path, and padded text with non-ASCII bytes.
            switch (key % 4) {
                case 0: text += std::to_string(section * 31 + key); break;
                case 1: text += "0.125, -3.5e2, " + std::to_string(key) + ".75 ; position"; break;
                case 2: text += "content/cars/car_" + std::to_string(section) + "/skins/default/preview.jpg"; break;
                default: text += "  a longer value with blanks and \xC3\xA9 accents\t "; break;
            }
            text += "\r\n";
        }
        text += "; a comment line between sections\r\n\r\n";
    }
    return text;
}

class SettingsFile {
public:
    SettingsFile() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-ini-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        // The file is written once, at construction, and removed with its folder at destruction.
        path_ = folder_ / "large.ini";
        const std::string text = generateSettings(1 << 20);
        std::FILE* f = std::fopen(path_.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        size_ = text.size();
    }
    ~SettingsFile() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    std::wstring path() const { return toWString(path_.string()); }
    std::size_t size() const { return size_; }

private:
    std::filesystem::path folder_, path_;
    std::size_t size_ = 0;
};

void BM_IniReadAndParse(benchmark::State& state) {
    // A function-local static, so this benchmark makes its file on first run. BM_IniGetters makes
    // a separate one.
    static SettingsFile file;
    // The path is converted to a wide string once, outside the timed loop.
    const std::wstring path = file.path();
    UncachedReader reader;
    for (auto _ : state) {
        reader.read(path);
        benchmark::DoNotOptimize(reader.sections.size());
    }
    // A parse that is not ready, or that found fewer than 1000 sections, fails the run.
    if (!reader.ready || reader.sections.size() < 1000) state.SkipWithError("the settings file did not parse");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
    state.counters["sections"] = static_cast<double>(reader.sections.size());
}
BENCHMARK(BM_IniReadAndParse)->Unit(benchmark::kMillisecond);

void BM_IniGetters(benchmark::State& state) {
    static SettingsFile file;
    UncachedReader reader;
    reader.read(file.path());
    const std::size_t count = reader.sections.size();
    std::size_t i = 0;
    for (auto _ : state) {
        // i % count cycles through SECTION_0 to SECTION_(count - 1). This relies on the generated
        // sections being numbered from 0 without gaps.
        const std::wstring section = L"SECTION_" + std::to_wstring(i++ % count);
        // KEY_0 holds an integer, KEY_1 three numbers and KEY_2 a path, matching the getters used.
        benchmark::DoNotOptimize(reader.getInt(section, L"KEY_0"));
        benchmark::DoNotOptimize(reader.getVec3f(section, L"KEY_1"));
        benchmark::DoNotOptimize(reader.getString(section, L"KEY_2"));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 3);
}
BENCHMARK(BM_IniGetters);

}  // namespace

BENCHMARK_MAIN();

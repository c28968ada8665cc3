// Archive decoding of a large entry (about 50 MB of content, 200 MB of words): the walk
// past a few records and the decoding of the found one.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/data_archive.h"
#include "core/text.h"
#include "tools/archive/archive_writer.h"

namespace {

// 50 MiB of content for the large entry.
constexpr std::size_t contentBytes = 50u << 20;

// Writes, into a new temporary folder, an archive of 16 small entries of 4096 bytes each followed
// by one large entry. The folder is removed when the object is destroyed.
class LargeArchive {
public:
    LargeArchive() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-vqd-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        path_ = toWString((folder_ / "x" / "data.vqd").string());
        std::string content(contentBytes, '\0');
        // Each byte takes bits 24 to 31 of its index times a fixed multiplier, so the content
        // varies along the entry instead of repeating one value.
        for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>((i * 2654435761u) >> 24);
        std::vector<archive_tool::Entry> entries;
        for (int i = 0; i < 16; ++i) entries.push_back({L"small_" + std::to_wstring(i) + L".ini", std::string(4096, 'k')});
        entries.push_back({L"large.bin", std::move(content)});
        // ok_ records whether writing succeeded. Both benchmarks skip when it is false.
        ok_ = archive_tool::writeArchive(path_, entries);
    }
    ~LargeArchive() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    const std::wstring& path() const { return path_; }
    bool ok() const { return ok_; }

private:
    std::filesystem::path folder_;
    std::wstring path_;
    bool ok_ = false;
};

// One archive is built on first use and shared by both benchmarks.
LargeArchive& archive() {
    static LargeArchive a;
    return a;
}

void BM_ArchiveDecodeLargeEntry(benchmark::State& state) {
    if (!archive().ok()) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    std::size_t size = 0;
    for (auto _ : state) {
        // Each iteration reads and decodes the large entry from the file afresh.
        const std::string bytes = readArchiveEntry(archive().path(), L"large.bin");
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    // A decoded size other than 50 MiB marks the run as failed.
    if (size != contentBytes) state.SkipWithError("the entry did not decode");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(contentBytes));
    // 4 * 50 MiB over 1 MiB gives the reported 200.
    state.counters["archive_MB"] = static_cast<double>(4 * contentBytes) / (1 << 20);
}
BENCHMARK(BM_ArchiveDecodeLargeEntry)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ArchiveHasEntryWalk(benchmark::State& state) {
    if (!archive().ok()) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    // A name that is absent makes the lookup walk past every record.
    for (auto _ : state) benchmark::DoNotOptimize(archiveHasEntry(archive().path(), L"missing.ini"));
    // 17 records are walked: the 16 small entries and the large one.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 17);  // records walked past
}
BENCHMARK(BM_ArchiveHasEntryWalk);

}  // namespace

BENCHMARK_MAIN();

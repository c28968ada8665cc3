/*
 * Gives fuzz targets a scratch folder and a fixed working folder. scratchFolder() makes a unique
 * temporary folder on its first call through a function-local static, whose destructor deletes the
 * whole tree at normal exit. writeInput() and scratchPath() build their paths below that folder.
 * enterRunFolder() changes the working directory only on its first call, and any failure prints
 * the system error and aborts.
 */
#include "tests/fuzz/fuzz_input.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace fuzz {
namespace {

// Made on first use, removed when the process ends normally.
struct ScratchFolder {
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/showroom-fuzz-XXXXXX";
        // mkdtemp replaces the XXXXXX in place, so it needs a writable NUL-terminated copy.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back(0);
        if (!::mkdtemp(buffer.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = buffer.data();
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

}  // namespace

const std::string& scratchFolder() {
    static const ScratchFolder folder;
    return folder.path;
}

std::wstring scratchPath(const std::string& relativeName) {
    return std::filesystem::path(scratchFolder() + "/" + relativeName).wstring();
}

std::wstring writeInput(const uint8_t* data, size_t size, const std::string& relativeName) {
    const std::filesystem::path path = scratchFolder() + "/" + relativeName;
    std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // Empty input skips fwrite and leaves an empty file; fclose is checked too, since buffered
    // writes can fail there.
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
    return path.wstring();
}

void enterRunFolder() {
    static const bool entered = [] {
        const char* env = std::getenv("SHOWROOM_RUN_DIR");
        const std::string folder = env && *env ? env : SHOWROOM_RUN_DIR;
        if (::chdir(folder.c_str()) != 0) {
            std::perror(folder.c_str());
            std::abort();
        }
        return true;
    }();
    (void)entered;
}

}  // namespace fuzz

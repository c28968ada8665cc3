#pragma once
// A fresh temporary folder that becomes the working folder and the home folder for one test, so
// the Documents folder and every relative path land inside it. Restores both afterwards.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testing_support {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "showroom-test-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        previousCwd_ = std::filesystem::current_path();
        if (const char* home = std::getenv("HOME")) previousHome_ = home;
        std::filesystem::current_path(root_);
        ::setenv("HOME", root_.c_str(), 1);
        ::unsetenv("XDG_DOCUMENTS_DIR");
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::current_path(previousCwd_, ignored);
        if (!previousHome_.empty()) ::setenv("HOME", previousHome_.c_str(), 1);
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return root_; }

    // Writes a file below the folder, creating its parent folders.
    void write(const std::string& relative, const std::string& content) const {
        std::filesystem::path file = root_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

    std::string read(const std::string& relative) const {
        std::ifstream in(root_ / relative, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path root_;
    std::filesystem::path previousCwd_;
    std::string previousHome_;
};

// Keeps standard output where it was while a test redirects it.
class StdoutGuard {
public:
    StdoutGuard() : saved_(::dup(STDOUT_FILENO)) {}
    ~StdoutGuard() {
        std::fflush(stdout);
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    StdoutGuard(const StdoutGuard&) = delete;
    StdoutGuard& operator=(const StdoutGuard&) = delete;

private:
    int saved_;
};

}  // namespace testing_support

#pragma once
// A temporary working folder whose "content/fonts/" holds copies of installed DejaVu faces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace text_test {

inline const std::filesystem::path kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";
inline const std::wstring kFontsFolder = L"content/fonts/";

// The faces most tests use. Sorted ignoring case, "DejaVuSans-Bold.ttf" comes first ('-' < '.').
inline const char* const kStandardFaces[] = {
    "DejaVuSans.ttf",          "DejaVuSans-Bold.ttf",     "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf",
    "DejaVuSansCondensed.ttf", "DejaVuSansMono.ttf",      "DejaVuSansMono-Bold.ttf", "DejaVuSerif.ttf",
};

class FontFolder {
public:
    FontFolder() { std::filesystem::create_directories(temp_.path() / "content/fonts"); }

    // Copies an installed face into the fonts folder, under another name when one is given.
    void copy(const std::string& installed, const std::string& as = {}) const {
        const std::filesystem::path source = kDejaVuFolder / installed;
        ASSERT_TRUE(std::filesystem::exists(source)) << source << " missing: fonts-dejavu-core is a build dependency";
        std::filesystem::copy_file(source, temp_.path() / "content/fonts" / (as.empty() ? installed : as));
    }
    void copyStandardFaces() const {
        for (const char* name : kStandardFaces) copy(name);
    }
    void write(const std::string& relative, const std::string& content) const { temp_.write(relative, content); }

private:
    testing_support::TempFolder temp_;
};

// The file name of a path, narrowed for comparisons with ASCII names.
inline std::string fileName(const std::wstring& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace text_test

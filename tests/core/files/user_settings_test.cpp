// The viewer's writes into the user's settings files: where they go, and a failure said once per
// file. The per-user folder is worked out once per process, so each test runs in a process of its
// own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/ini_reader.h"
#include "core/text.h"
#include "core/user_settings.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf16_text.h"

using testing_support::TempFolder;

namespace {

void normalInstall(const TempFolder& folder) {
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(UserSettings, AWriteGoesToTheFileThePerUserReaderReads) {
    TempFolder folder;
    normalInstall(folder);
    folder.write("Documents/Velquor/cfg/video.ini", "[VIDEO]\nWIDTH=800\n");
    EXPECT_EQ(userSettingsFile(L"video.ini"), toWString((folder.path() / "Documents/Velquor/cfg/video.ini").string()));
    EXPECT_TRUE(writeUserSetting(L"POST_PROCESS", L"FILTER", L"night", L"video.ini"));
    INIReaderDocuments video(L"cfg/video.ini");
    EXPECT_EQ(video.fileName, userSettingsFile(L"video.ini"));
    EXPECT_EQ(video.getString(L"POST_PROCESS", L"FILTER"), L"night");
    EXPECT_EQ(video.getInt(L"VIDEO", L"WIDTH"), 800);
}

// A key written in every frame into a file that refuses it: one line per file, naming it.
TEST(UserSettings, AFailedWriteIsWarnedOncePerFile) {
    TempFolder folder;
    normalInstall(folder);
    const std::string readOnly = "[A]\nX=1\n", damaged = testing_support::utf16Bytes(u"[A]\nX=1\n", false) + std::string("\x00\xDC", 2);
    folder.write("Documents/Velquor/cfg/video.ini", readOnly);
    folder.write("Documents/Velquor/cfg/race.ini", damaged);
    ::chmod((folder.path() / "Documents/Velquor/cfg/video.ini").c_str(), 0444);

    testing::internal::CaptureStdout();
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(writeUserSetting(L"A", L"X", L"2", L"video.ini"));
        EXPECT_FALSE(writeUserSetting(L"A", L"X", L"2", L"race.ini"));
    }
    const std::vector<std::string> lines = linesOf(testing::internal::GetCapturedStdout());

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("WARNING: cannot save [A] X in " + toString(userSettingsFile(L"video.ini")) + " (", 0), 0u)
        << lines[0];
    // Said as it is, not as the system's name for the error code.
    EXPECT_EQ(lines[1], "WARNING: cannot save [A] X in " + toString(userSettingsFile(L"race.ini")) +
                            " (the file is no text), the setting is not stored");
    EXPECT_EQ(folder.read("Documents/Velquor/cfg/video.ini"), readOnly);
    EXPECT_EQ(folder.read("Documents/Velquor/cfg/race.ini"), damaged);
}

}  // namespace

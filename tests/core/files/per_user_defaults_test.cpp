// The per-user folder receives the working folder's default settings before the first per-user
// read. The base folder is worked out once per process, so each test runs in a process of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "core/ini_reader.h"
#include "core/per_user_defaults.h"
#include "platform/os/file_copy.h"
#include "tests/support/temp_folder.h"

using testing_support::TempFolder;

namespace {

const char* const kDocuments = "[FOLDER]\nPROGRAM_NAME=Velquor\n";
const char* const kVideo = "[VIDEO]\r\nWIDTH=1280\r\nHEIGHT=720\r\n";
const char* const kStart = "[SHOWROOM]\nCAR=coupe\nTRACK=hall\n";

// A working folder whose per-user folder is Documents/Velquor/, with two default settings files.
void writeWorkingFolder(const TempFolder& folder) {
    folder.write("system/cfg/inireaderdocuments.ini", kDocuments);
    folder.write("cfg/video.ini", kVideo);
    folder.write("cfg/showroom_start.ini", kStart);
}

int filesIn(const std::filesystem::path& folder) {
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
    return files;
}

// Standard output of one seeding.
std::string seed() {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    copyPerUserDefaults();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(PerUserDefaults, AFreshHomeGetsACompleteCopyOfEveryDefault) {
    TempFolder folder;
    writeWorkingFolder(folder);
    folder.write("cfg/notes/readme.txt", "a folder inside cfg is not a settings file");
    ASSERT_FALSE(std::filesystem::exists(folder.path() / "Documents"));

    copyPerUserDefaults();

    EXPECT_EQ(folder.read("Documents/Velquor/cfg/video.ini"), kVideo);
    EXPECT_EQ(folder.read("Documents/Velquor/cfg/showroom_start.ini"), kStart);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Documents/Velquor/cfg/notes"));
    // Nothing but the copies: no temporary file is left beside them.
    EXPECT_EQ(filesIn(folder.path() / "Documents/Velquor/cfg"), 2);
    // The per-user reader now reads the user's copy.
    INIReaderDocuments video(L"cfg/video.ini");
    EXPECT_NE(video.fileName, L"cfg/video.ini");
    EXPECT_EQ(video.getInt(L"VIDEO", L"HEIGHT"), 720);
}

TEST(PerUserDefaults, AUsersOwnFileIsNeverReplaced) {
    TempFolder folder;
    writeWorkingFolder(folder);
    // A file the user edited, and one that differs only in letter case from a default.
    folder.write("Documents/Velquor/cfg/video.ini", "[POST_PROCESS]\nFILTER=mine\n");
    folder.write("Documents/Velquor/cfg/Showroom_Start.ini", "[SHOWROOM]\nCAR=other\n");

    copyPerUserDefaults();
    copyPerUserDefaults();  // a second start changes nothing either

    EXPECT_EQ(folder.read("Documents/Velquor/cfg/video.ini"), "[POST_PROCESS]\nFILTER=mine\n");
    EXPECT_EQ(folder.read("Documents/Velquor/cfg/Showroom_Start.ini"), "[SHOWROOM]\nCAR=other\n");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Documents/Velquor/cfg/showroom_start.ini"));
}

TEST(PerUserDefaults, TheWorkingFolderAsUserFolderCopiesNothing) {
    TempFolder folder;
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\nBYPASS_DOCUMENT_FOLDER=1\n");
    folder.write("cfg/video.ini", kVideo);
    folder.write("cfg/race.ini", "");  // an empty file is no user's file to replace with itself
    EXPECT_EQ(seed(), "");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Documents"));
    EXPECT_EQ(folder.read("cfg/video.ini"), kVideo);
    EXPECT_EQ(filesIn(folder.path() / "cfg"), 2);
}

TEST(PerUserDefaults, AFolderThatCannotBeMadeIsReportedAndTheStartGoesOn) {
    TempFolder folder;
    folder.write("system/cfg/inireaderdocuments.ini", kDocuments);
    folder.write("cfg/video.ini", kVideo);
    folder.write("Documents/Velquor/cfg", "a file where the folder should be");
    const std::string out = seed();
    EXPECT_NE(out.find("ERROR: cannot create the settings folder "), std::string::npos) << out;
    EXPECT_EQ(folder.read("Documents/Velquor/cfg"), "a file where the folder should be");
    // The working folder's copy still serves the reader.
    INIReaderDocuments video(L"cfg/video.ini");
    EXPECT_EQ(video.getInt(L"VIDEO", L"WIDTH"), 1280);
}

// An empty per-user file is what a copy cut short by a power cut leaves, a file of zero bytes what
// a crash leaves of a save whose blocks never reached the disk: neither holds anything, both count
// as missing.
TEST(PerUserDefaults, APerUserFileThatHoldsNothingIsReplacedByTheDefault) {
    TempFolder folder;
    writeWorkingFolder(folder);
    for (const std::string& nothing : {std::string(), std::string(1, '\0'), std::string(10000, '\0')}) {
        SCOPED_TRACE(nothing.size());
        folder.write("Documents/Velquor/cfg/video.ini", nothing);
        // The replacement is said, naming the file.
        const std::string out = seed();
        EXPECT_NE(out.find("WARNING: the settings file "), std::string::npos) << out;
        EXPECT_NE(out.find("Velquor/cfg/video.ini held nothing (no bytes, or only zero bytes), replaced by the "
                           "defaults of cfg/video.ini\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(folder.read("Documents/Velquor/cfg/video.ini"), kVideo);
        EXPECT_EQ(filesIn(folder.path() / "Documents/Velquor/cfg"), 2);
    }
}

// One byte that is not zero, anywhere, is the user's: the file stays as it is.
TEST(PerUserDefaults, AFileWithAnythingButZeroBytesIsKept) {
    TempFolder folder;
    writeWorkingFolder(folder);
    const std::string zeros(10000, '\0');
    for (const std::string& kept : {"x" + zeros, zeros + "x", zeros.substr(0, 5000) + "\x01" + zeros}) {
        SCOPED_TRACE(kept.find_first_not_of('\0'));
        folder.write("Documents/Velquor/cfg/video.ini", kept);
        EXPECT_EQ(seed().find("video.ini"), std::string::npos);
        EXPECT_EQ(folder.read("Documents/Velquor/cfg/video.ini"), kept);
    }
}

// Temporary files of an earlier run that had this process id block nothing.
TEST(PerUserDefaults, LeftoverTemporaryFilesDoNotBlockTheCopy) {
    TempFolder folder;
    writeWorkingFolder(folder);
    const std::string stale = "Documents/Velquor/cfg/video.ini.tmp-" + std::to_string(::getpid());
    for (const std::string& name : {stale, stale + "-0", stale + "-1"}) folder.write(name, "half a copy");
    EXPECT_EQ(seed(), "");
    EXPECT_EQ(folder.read("Documents/Velquor/cfg/video.ini"), kVideo);
}

// FAT and some shared folders have no hard links, some network folders no exclusive rename
// either: the defaults still arrive, and the user's own file is still kept.
TEST(PerUserDefaults, WithoutHardLinksTheCopyIsMadeAndNothingIsReplaced) {
    TempFolder folder;
    writeWorkingFolder(folder);
    const std::filesystem::path userFolder = folder.path() / "Documents/Velquor/cfg";
    for (const os::CopyPlacement limit :
         {os::CopyPlacement::NoHardLinks, os::CopyPlacement::NoHardLinksNorExclusiveRename}) {
        SCOPED_TRACE(static_cast<int>(limit));
        std::filesystem::remove_all(userFolder);
        folder.write("Documents/Velquor/cfg/showroom_start.ini", "[SHOWROOM]\nCAR=mine\n");
        os::setCopyPlacementForTests(limit);
        const std::string out = seed();
        os::setCopyPlacementForTests(os::CopyPlacement::Any);
        EXPECT_EQ(out, "");
        EXPECT_EQ(folder.read("Documents/Velquor/cfg/video.ini"), kVideo);
        EXPECT_EQ(folder.read("Documents/Velquor/cfg/showroom_start.ini"), "[SHOWROOM]\nCAR=mine\n");
        EXPECT_EQ(filesIn(userFolder), 2);
    }
}

}  // namespace

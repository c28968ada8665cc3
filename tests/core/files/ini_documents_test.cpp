// The per-user reader and the resolution of the per-user folder. The base folder is
// worked out once per process, so each test relies on running in a process of its own (CTest runs
// every GoogleTest test that way).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/ini_reader.h"
#include "core/text.h"
#include "platform/os/working_folder.h"
#include "tests/support/temp_folder.h"
#include "tools/archive/archive_writer.h"

using testing_support::TempFolder;

namespace {
// Turns a filesystem path into the wide form the reader reports, going through its narrow string.
std::wstring wide(const std::filesystem::path& p) { return toWString(p.string()); }
}  // namespace

// With PROGRAM_NAME set, the copy under HOME's Documents/<name>/ wins over the working folder's
// copy. fileName then holds that full path, and the base folder ends in a slash.
TEST(IniDocuments, ProgramNameUnderTheDocumentsFolder) {
    TempFolder folder;  // HOME = the temporary folder
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    folder.write("Documents/Velquor/cfg/video.ini", "[VIDEO]\nWIDTH=1280\n");
    folder.write("cfg/video.ini", "[VIDEO]\nWIDTH=1\n");
    INIReaderDocuments r(L"cfg/video.ini");
    EXPECT_TRUE(r.ready);
    EXPECT_EQ(r.getInt(L"VIDEO", L"WIDTH"), 1280);
    EXPECT_EQ(r.fileName, wide(folder.path() / "Documents") + L"/Velquor/cfg/video.ini");
    EXPECT_EQ(INIReaderDocuments::baseFolder(), wide(folder.path() / "Documents") + L"/Velquor/");
}

// Asking for the base folder alone resolves nothing; it stays empty until an INIReaderDocuments
// has been built.
TEST(IniDocuments, BaseIsEmptyBeforeTheFirstConstruction) {
    TempFolder folder;
    EXPECT_EQ(INIReaderDocuments::baseFolder(), L"");
}

// With no per-user copy, the reader falls back to the relative name in the working folder, and
// fileName keeps that name exactly as asked.
TEST(IniDocuments, FallsBackToTheWorkingFolderCopy) {
    TempFolder folder;
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    folder.write("cfg/audio.ini", "[AUDIO]\nMASTER=0.5\n");
    INIReaderDocuments r(L"cfg/audio.ini");
    EXPECT_TRUE(r.ready);
    EXPECT_EQ(r.fileName, L"cfg/audio.ini");
    EXPECT_FLOAT_EQ(r.getFloat(L"AUDIO", L"MASTER"), 0.5f);
}

// When neither copy exists, the reader is not ready and fileName keeps the name as asked. Without
// the create flag, no file is made in the per-user folder.
TEST(IniDocuments, NeitherCopyLeavesTheReaderNotReady) {
    TempFolder folder;
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    INIReaderDocuments r(L"cfg/none.ini");
    EXPECT_FALSE(r.ready);
    EXPECT_EQ(r.fileName, L"cfg/none.ini");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Documents/Velquor/cfg/none.ini"));
}

// The working folder of the first per-user read, however the working folder moves later.
TEST(IniDocuments, BypassUsesTheWorkingFolder) {
    TempFolder folder;
    // The start folder is recorded before the first per-user read, because that read fixes the
    // base.
    const std::wstring start = os::getWorkingFolder();
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\nBYPASS_DOCUMENT_FOLDER=1\n");
    folder.write("Documents/Velquor/cfg/video.ini", "[VIDEO]\nWIDTH=1280\n");
    folder.write("cfg/video.ini", "[VIDEO]\nWIDTH=640\n");
    INIReaderDocuments r(L"cfg/video.ini");
    // BYPASS_DOCUMENT_FOLDER=1 makes the base the working folder plus a slash, so the Documents
    // copy holding 1280 is never read.
    EXPECT_EQ(INIReaderDocuments::baseFolder(), start + L"/");
    EXPECT_EQ(r.fileName, start + L"/cfg/video.ini");
    EXPECT_EQ(r.getInt(L"VIDEO", L"WIDTH"), 640);
    folder.write("elsewhere/cfg/video.ini", "[VIDEO]\nWIDTH=1\n");
    // After the move, the later reader still gets 640 from the start folder, not the 1 written
    // under elsewhere, because the base is not resolved again.
    std::filesystem::current_path(folder.path() / "elsewhere");
    INIReaderDocuments later(L"cfg/video.ini");
    EXPECT_EQ(later.getInt(L"VIDEO", L"WIDTH"), 640);
}

// A relative CUSTOM_PATH is joined to the folder where the settings were found, not to wherever
// the working folder is at read time.
TEST(IniDocuments, ARelativeCustomPathLiesInTheFolderOfItsSettings) {
    TempFolder folder;
    const std::wstring start = os::getWorkingFolder();
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\nCUSTOM_PATH=userdata/\n");
    folder.write("userdata/cfg/video.ini", "[VIDEO]\nWIDTH=800\n");
    // userPath resolves the base itself when no reader has been built yet. It joins start,
    // "userdata/" and the asked name.
    EXPECT_EQ(INIReaderDocuments::userPath(L"cfg/video.ini"), start + L"/userdata/cfg/video.ini");
    folder.write("elsewhere/userdata/cfg/video.ini", "[VIDEO]\nWIDTH=1\n");
    std::filesystem::current_path(folder.path() / "elsewhere");
    INIReaderDocuments r(L"cfg/video.ini");
    // The path is still built from start, so 800 is read and the elsewhere copy holding 1 is never
    // read.
    EXPECT_EQ(r.fileName, start + L"/userdata/cfg/video.ini");
    EXPECT_EQ(r.getInt(L"VIDEO", L"WIDTH"), 800);
}

// A start folder that holds only "redirect.ini": the install's settings name folders of the install.
TEST(IniDocuments, ARedirectedInstallsRelativeCustomPathLiesInTheInstall) {
    TempFolder folder;
    const std::wstring start = os::getWorkingFolder();
    folder.write("redirect.ini", "[REDIRECT]\nPATH=install\n");
    folder.write("install/system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\nCUSTOM_PATH=userdata\n");
    // The start folder has no system/cfg of its own, so the settings come from install/.
    // "userdata", which has no slash, becomes install/userdata/ with one appended.
    EXPECT_EQ(INIReaderDocuments::resolveBaseFolder(), start + L"/install/userdata/");
}

// BYPASS_DOCUMENT_FOLDER=2 is ignored, so the Documents base and its 1280 are used.
TEST(IniDocuments, OnlyABypassOfExactlyOneCounts) {
    TempFolder folder;
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\nBYPASS_DOCUMENT_FOLDER=2\n");
    folder.write("Documents/Velquor/cfg/video.ini", "[VIDEO]\nWIDTH=1280\n");
    INIReaderDocuments r(L"cfg/video.ini");
    EXPECT_EQ(INIReaderDocuments::baseFolder(), wide(folder.path() / "Documents") + L"/Velquor/");
    EXPECT_EQ(r.getInt(L"VIDEO", L"WIDTH"), 1280);
}

// An absolute CUSTOM_PATH wins over a bypass of 1; the base is that path with a slash appended.
TEST(IniDocuments, CustomPathWinsOverTheBypass) {
    TempFolder folder;
    const std::string custom = (folder.path() / "elsewhere").string();
    folder.write("system/cfg/inireaderdocuments.ini",
                 "[FOLDER]\nPROGRAM_NAME=Velquor\nBYPASS_DOCUMENT_FOLDER=1\nCUSTOM_PATH=" + custom + "\n");
    folder.write("elsewhere/cfg/video.ini", "[VIDEO]\nWIDTH=800\n");
    folder.write("cfg/video.ini", "[VIDEO]\nWIDTH=640\n");
    INIReaderDocuments r(L"cfg/video.ini");
    EXPECT_EQ(INIReaderDocuments::baseFolder(), toWString(custom) + L"/");
    EXPECT_EQ(r.fileName, toWString(custom) + L"/cfg/video.ini");
    EXPECT_EQ(r.getInt(L"VIDEO", L"WIDTH"), 800);
}

// Without the folder file the program name is empty. The base is then Documents + "/" + "" + "/",
// which gives the double slash, and the file directly under Documents is read.
TEST(IniDocuments, WithoutTheFolderFileTheProgramNameIsEmpty) {
    TempFolder folder;
    folder.write("Documents/cfg/video.ini", "[VIDEO]\nWIDTH=1024\n");
    INIReaderDocuments r(L"cfg/video.ini");
    EXPECT_EQ(INIReaderDocuments::baseFolder(), wide(folder.path() / "Documents") + L"//");
    EXPECT_TRUE(r.ready);
    EXPECT_EQ(r.getInt(L"VIDEO", L"WIDTH"), 1024);
}

// system/cfg/ does not exist on disk, so the folder file is found inside system/cfg.vqd. The
// per-user folder then takes the packed program name.
TEST(IniDocuments, TheFolderFileMayComeFromAnArchive) {
    TempFolder folder;
    ASSERT_TRUE(archive_tool::writeArchive(L"system/cfg.vqd",
                                           {{L"inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Packed\n"}}));
    folder.write("Documents/Packed/cfg/video.ini", "[VIDEO]\nWIDTH=1\n");
    INIReaderDocuments r(L"cfg/video.ini");
    EXPECT_EQ(INIReaderDocuments::baseFolder(), wide(folder.path() / "Documents") + L"/Packed/");
    EXPECT_TRUE(r.ready);
}

TEST(IniDocuments, XdgDocumentsFolder) {
    TempFolder folder;
    ::setenv("XDG_DOCUMENTS_DIR", (folder.path() / "Docs").c_str(), 1);
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    folder.write("Docs/Velquor/cfg/video.ini", "[VIDEO]\nWIDTH=2\n");
    INIReaderDocuments r(L"cfg/video.ini");
    EXPECT_EQ(r.getInt(L"VIDEO", L"WIDTH"), 2);
    ::unsetenv("XDG_DOCUMENTS_DIR");
}

// After the first reader fixes the base, a new program name and a new HOME change nothing. The
// second reader reads the file under First.
TEST(IniDocuments, TheBaseFolderNeverChangesAfterTheFirstConstruction) {
    TempFolder folder;
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=First\n");
    INIReaderDocuments first(L"cfg/x.ini");
    const std::wstring base = INIReaderDocuments::baseFolder();
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Second\n");
    ::setenv("HOME", (folder.path() / "other").c_str(), 1);
    folder.write("Documents/First/cfg/x.ini", "[A]\nK=first\n");
    INIReaderDocuments second(L"cfg/x.ini");
    EXPECT_EQ(INIReaderDocuments::baseFolder(), base);
    EXPECT_EQ(second.getString(L"A", L"K"), L"first");
}

// Each per-user reader reads the disk again. A changed file is seen at once, and a deleted one
// leaves the reader not ready.
TEST(IniDocuments, NeverCached) {
    TempFolder folder;
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    folder.write("Documents/Velquor/cfg/race.ini", "[WEATHER]\nNAME=sunny\n");
    INIReaderDocuments first(L"cfg/race.ini");
    EXPECT_EQ(first.getString(L"WEATHER", L"NAME"), L"sunny");
    folder.write("Documents/Velquor/cfg/race.ini", "[WEATHER]\nNAME=rain\n");
    INIReaderDocuments second(L"cfg/race.ini");
    EXPECT_EQ(second.getString(L"WEATHER", L"NAME"), L"rain");
    std::filesystem::remove(folder.path() / "Documents/Velquor/cfg/race.ini");
    INIReaderDocuments third(L"cfg/race.ini");
    EXPECT_FALSE(third.ready);
    // Nor does a per-user read fill the cache for an ordinary reader of the same path.
    folder.write("cfg/race.ini", "[WEATHER]\nNAME=fog\n");
    // With the per-user copy gone, the reader falls back to the working folder's copy and reads
    // fog.
    INIReaderDocuments fourth(L"cfg/race.ini");
    EXPECT_EQ(fourth.getString(L"WEATHER", L"NAME"), L"fog");
    folder.write("cfg/race.ini", "[WEATHER]\nNAME=snow\n");
    INIReader ordinary(L"cfg/race.ini");
    // The ordinary reader reads the disk and sees snow, so the per-user read above left no cached
    // fog behind.
    EXPECT_EQ(ordinary.getString(L"WEATHER", L"NAME"), L"snow");
}

// With the create flag and no copy anywhere, an empty file is made in the per-user folder. The
// reader itself stays not ready, with an empty fileName.
TEST(IniDocuments, CreateIfMissingMakesAnEmptyFile) {
    TempFolder folder;
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    std::filesystem::create_directories(folder.path() / "Documents/Velquor/cfg");
    INIReaderDocuments r(L"cfg/new.ini", true);
    EXPECT_FALSE(r.ready);
    EXPECT_EQ(r.fileName, L"");
    ASSERT_TRUE(std::filesystem::exists(folder.path() / "Documents/Velquor/cfg/new.ini"));
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "Documents/Velquor/cfg/new.ini"), 0u);
    // The file made above now exists, so it is read as an empty file and fileName holds its full
    // per-user path.
    INIReaderDocuments again(L"cfg/new.ini", true);  // now it exists: read (empty)
    EXPECT_TRUE(again.ready);
    EXPECT_EQ(again.fileName, wide(folder.path() / "Documents") + L"/Velquor/cfg/new.ini");
}

// An existing working folder copy is read as usual, and nothing is created in the per-user folder.
TEST(IniDocuments, CreateIfMissingPrefersTheWorkingFolderCopy) {
    TempFolder folder;
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    std::filesystem::create_directories(folder.path() / "Documents/Velquor/cfg");
    folder.write("cfg/new.ini", "[A]\nK=wf\n");
    INIReaderDocuments r(L"cfg/new.ini", true);
    EXPECT_TRUE(r.ready);
    EXPECT_EQ(r.fileName, L"cfg/new.ini");
    EXPECT_EQ(r.getString(L"A", L"K"), L"wf");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Documents/Velquor/cfg/new.ini"));
}

// Documents/Velquor/cfg does not exist here, and the create flag makes neither that folder nor the
// file.
TEST(IniDocuments, CreateIfMissingCreatesNoFolder) {
    TempFolder folder;
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    INIReaderDocuments r(L"cfg/new.ini", true);
    EXPECT_FALSE(r.ready);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "Documents"));
}

// Every reader of a per-user file reads the disk again: what is wrong with a file's text is said
// once per file in a run, while each reader still knows it.
TEST(IniDocuments, ATextFaultIsWarnedOncePerFile) {
    TempFolder folder;
    folder.write("system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    // Bytes that are not text, which give NoText.
    folder.write("Documents/Velquor/cfg/video.ini", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\x03\0\x3E", 13));
    // Text followed by four zero bytes, which gives ZeroTail while X still reads as 1.
    folder.write("Documents/Velquor/cfg/race.ini", std::string("[W]\nX=1\n\0\0\0\0", 12));
    testing::internal::CaptureStdout();
    // Four rounds of readers. Each reader reports its fault, but each file's warning is printed
    // only in the first round.
    for (int reader = 0; reader < 4; ++reader) {
        INIReaderDocuments video(L"cfg/video.ini");
        EXPECT_EQ(video.textFault, os::SettingsTextFault::NoText);
        INIReaderDocuments race(L"cfg/race.ini");
        EXPECT_EQ(race.textFault, os::SettingsTextFault::ZeroTail);
        EXPECT_EQ(race.getInt(L"W", L"X"), 1);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string user = (folder.path() / "Documents/Velquor/cfg/").string();
    // Exactly two lines are printed, one per file, each naming the file by its full per-user path.
    EXPECT_EQ(out, "WARNING: settings file " + user + "video.ini is no text (binary data, or damaged UTF-16), ignored\n"
                   "WARNING: settings file " + user +
                       "race.ini ends in a run of zero bytes (a save cut off by a crash), read as far as it goes\n");
}

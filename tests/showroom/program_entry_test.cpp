// The start-up checks on start settings, showroom folders and level-of-detail lists written by
// each test, the picture-mode argument, and the failure path of the entry (no window).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/graphics_settings.h"
#include "core/ini_reader.h"
#include "core/user_settings.h"
#include "showroom/program_entry.h"
#include "tests/showroom/game_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

class ProgramEntryTest : public gametest::GameTest {
protected:
    void writeShowroom(const std::string& name) { write("content/showroom/" + name + "/" + name + ".dw5", "x"); }
    void writeStart(const std::string& track, const std::string& car) {
        write("cfg/showroom_start.ini", "[SHOWROOM]\nTRACK=" + track + "\nCAR=" + car + "\n");
    }
    void writeLods(const std::string& car, const std::string& text) {
        write("content/cars/" + car + "/data/lods.ini", text);
    }
    void writeCarFile(const std::string& car, const std::string& file) {
        write("content/cars/" + car + "/" + file, "x");
    }
};

TEST_F(ProgramEntryTest, NoStartSettingsFailAndSaySo) {
    // Content that would pass is there; only the start settings are missing.
    writeShowroom("hall");
    writeLods("gt", "[LOD_0]\nFILE=gt.dw5\n");
    writeCarFile("gt", "gt.dw5");
    std::wstring text = L"kept";
    EXPECT_FALSE(checkShowroomINI(text));
    EXPECT_EQ(text, L"keptcfg/showroom_start.ini : START SETTINGS NOT FOUND \n");
}

TEST_F(ProgramEntryTest, CompleteContentPasses) {
    writeShowroom("hall");
    writeStart("hall", "gt");
    writeLods("gt", "[LOD_0]\nFILE=gt.dw5\n[LOD_1]\nFILE=lods/gt_1.dw5\n");
    writeCarFile("gt", "gt.dw5");
    writeCarFile("gt", "lods/gt_1.dw5");
    std::wstring text;
    EXPECT_TRUE(checkShowroomINI(text));
    EXPECT_EQ(text, L"");
}

// A refusal names the start settings file it read, then each problem.
constexpr const wchar_t* kRefused = L"Start settings cfg/showroom_start.ini:\n";

TEST_F(ProgramEntryTest, MissingShowroomAndLodsListsBothInOrder) {
    writeStart("nowhere", "gt");
    std::wstring text = L"kept";
    EXPECT_FALSE(checkShowroomINI(text));
    EXPECT_EQ(text, L"kept" + std::wstring(kRefused) + L"nowhere : TRACK NOT FOUND \ngt : Error cannot find lods.ini for car gt");
}

TEST_F(ProgramEntryTest, MissingShowroomAloneFails) {
    writeStart("nowhere", "gt");
    writeLods("gt", "[LOD_0]\nFILE=gt.dw5\n");
    writeCarFile("gt", "gt.dw5");
    std::wstring text;
    EXPECT_FALSE(checkShowroomINI(text));
    EXPECT_EQ(text, kRefused + std::wstring(L"nowhere : TRACK NOT FOUND \n"));
}

// Start settings whose names cannot be read say which file and which name, not " : TRACK NOT FOUND".
TEST_F(ProgramEntryTest, UnreadableNamesAreReportedWithTheStartFile) {
    writeShowroom("hall");
    writeLods("gt", "[LOD_0]\nFILE=gt.dw5\n");
    writeCarFile("gt", "gt.dw5");
    const std::vector<std::pair<std::string, std::wstring>> cases = {
        {"PK\x03\x04 not a settings file\n", L"no TRACK in [SHOWROOM]\nno CAR in [SHOWROOM]\n"},
        {"[SHOWROOM]\nTRACK=hall\n", L"no CAR in [SHOWROOM]\n"},
        {"[SHOWROOM]\nCAR=gt\nTRACK=\n", L"no TRACK in [SHOWROOM]\n"},
    };
    for (const auto& [content, problems] : cases) {
        SCOPED_TRACE(content);
        write("cfg/showroom_start.ini", content);
        std::wstring text;
        EXPECT_FALSE(checkShowroomINI(text));
        EXPECT_EQ(text, kRefused + problems);
    }
}

// Start settings that are there but hold no text are refused as such, not as missing; a damaged
// end that a crash left is read past, and named when the start is refused all the same.
TEST_F(ProgramEntryTest, TextFaultsOfTheStartSettingsAreNamed) {
    writeShowroom("hall");
    writeLods("gt", "[LOD_0]\nFILE=gt.dw5\n");
    writeCarFile("gt", "gt.dw5");
    const std::string zeros(4096, '\0');
    const std::vector<std::pair<std::string, std::wstring>> cases = {
        {std::string("\x7F" "ELF\x02\x01\x01\0\0\0[SHOWROOM]\nTRACK=hall\nCAR=gt\n", 36),
         L"the file is no text (binary data, or damaged UTF-16)\n"},
        {"[SHOWROOM]\nTRACK=hall\nCAR=gt\n" + zeros, L""},
        {"[SHOWROOM]\nTRACK=nowhere\nCAR=gt\n" + zeros,
         L"the file ends in a run of zero bytes (a save cut off by a crash)\nnowhere : TRACK NOT FOUND \n"},
        {zeros, L"the file ends in a run of zero bytes (a save cut off by a crash)\nno TRACK in [SHOWROOM]\n"
                L"no CAR in [SHOWROOM]\n"},
    };
    for (const auto& [content, problems] : cases) {
        SCOPED_TRACE(problems);
        write("cfg/showroom_start.ini", content);
        std::wstring text;
        gametest::captured([&] { EXPECT_EQ(checkShowroomINI(text), problems.empty()); });
        EXPECT_EQ(text, problems.empty() ? L"" : kRefused + problems);
    }
}

TEST_F(ProgramEntryTest, LodCases) {
    // One car per case: the reader keeps every settings file it read for the whole process.
    struct Case {
        std::string car;
        std::string lods;
        std::vector<std::string> files;
        bool ok;
        std::wstring text;
    };
    const std::vector<Case> cases = {
        {"no_lod_0", "[OTHER]\nFILE=x.dw5\n", {}, true, L""},
        {"gap_at_lod_1", "[LOD_0]\nFILE=a.dw5\n[LOD_2]\nFILE=gone.dw5\n", {"a.dw5"}, true, L""},
        {"two_missing", "[LOD_0]\nFILE=a.dw5\n[LOD_1]\nFILE=b.dw5\n[LOD_2]\nFILE=c.dw5\n", {"b.dw5"}, false,
         L"content/cars/two_missing/a.dw5   NOT FOUND!!content/cars/two_missing/c.dw5   NOT FOUND!!"},
        // The file above the car folder exists, so only the guard can reject it.
        {"outside", "[LOD_0]\nFILE=../other/a.dw5\n", {}, false, L"content/cars/outside/../other/a.dw5   NOT FOUND!!"},
    };
    write("content/cars/other/a.dw5", "x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.car);
        writeLods(c.car, c.lods);
        for (const std::string& f : c.files) writeCarFile(c.car, f);
        std::wstring text;
        EXPECT_EQ(checkLodsINI(std::wstring(c.car.begin(), c.car.end()), text), c.ok);
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(ProgramEntryTest, LodsOnlyInsideTheDataArchiveAreRead) {
    // The sample car ships its data folder also as an archive; remove the loose lods.ini.
    namespace fs = std::filesystem;
    const fs::path run = SHOWROOM_RUN_DIR;
    const fs::path sampleCar = run / "content/cars/vantor_gt";
    ASSERT_TRUE(fs::exists(sampleCar / "data.vqd"));
    fs::create_directories(folder.path() / "content/cars/gt");
    fs::copy_file(sampleCar / "data.vqd", folder.path() / "content/cars/gt/data.vqd");
    for (const auto& entry : fs::directory_iterator(sampleCar)) {
        if (entry.path().extension() == ".dw5")
            fs::create_symlink(entry.path(), folder.path() / "content/cars/gt" / entry.path().filename());
    }
    ASSERT_FALSE(fs::exists(folder.path() / "content/cars/gt/data/lods.ini"));
    std::wstring text;
    EXPECT_TRUE(checkLodsINI(L"gt", text)) << std::string(text.begin(), text.end());
}

TEST_F(ProgramEntryTest, NamesThatLeaveTheContentFoldersFail) {
    writeShowroom("hall");
    // "content/showroom/../hall/../hall.dw5" is "content/hall.dw5".
    write("content/hall/hall.dw5", "x");
    write("content/hall.dw5", "x");
    // "content/cars/../showroom" holds a complete level-of-detail list (and "content/cars" is
    // there for the system to pass through): only the guard rejects it.
    writeCarFile("gt", "gt.dw5");
    write("content/showroom/data/lods.ini", "[LOD_0]\nFILE=hall/hall.dw5\n");
    writeStart("../hall", "../showroom");
    std::wstring text;
    EXPECT_FALSE(checkShowroomINI(text));
    EXPECT_EQ(text, kRefused + std::wstring(L"../hall : TRACK NOT FOUND \n../showroom : Error cannot find lods.ini "
                                            L"for car ../showroom"));
}

TEST(PictureModeArgument, OnlyAnExactArgumentOneSelectsIt) {
    const std::vector<std::pair<std::vector<std::wstring>, bool>> cases = {
        {{L"showroom"}, false},
        {{}, false},
        {{L"showroom", L"pictureMode"}, true},
        {{L"showroom", L"picturemode"}, false},
        {{L"showroom", L"pictureModeX"}, false},
        {{L"showroom", L"other", L"pictureMode"}, false},
        {{L"showroom", L"pictureMode", L"more"}, true},
    };
    for (const auto& [args, expected] : cases) EXPECT_EQ(isPictureMode(args), expected);
}

TEST(CommandLine, ArgumentsAreKeptAndListed) {
    const char* argv[] = {"/bin/showroom", "pictureMode", "\xc3\xa9t\xc3\xa9"};
    setCommandLine(3, argv);
    testing::internal::CaptureStdout();
    const std::vector<std::wstring> args = getCommandLineArgs();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(args, (std::vector<std::wstring>{L"/bin/showroom", L"pictureMode", L"\u00e9t\u00e9"}));
    EXPECT_EQ(out, "0:/bin/showroom\n1:pictureMode\n2:\xc3\xa9t\xc3\xa9\n");
}

// The problems reach the user (standard error, or a box where dialogs are allowed) and the log,
// each ending its line.
TEST_F(ProgramEntryTest, FailedChecksShowTheProblemsOpenNoWindowAndEndWithStatus1) {
    // First without any start settings, then with settings that name missing content, then with
    // settings that are no text (the reader's warning goes only to the log).
    struct Case {
        std::string start;
        std::string warning;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"", "", "cfg/showroom_start.ini : START SETTINGS NOT FOUND \n"},
        {"[SHOWROOM]\nTRACK=nowhere\nCAR=gt\n", "",
         "Start settings cfg/showroom_start.ini:\nnowhere : TRACK NOT FOUND \ngt : Error cannot find lods.ini for car gt"},
        {std::string("PK\x03\x04\x14\0\0\0\x08\0", 10),
         "WARNING: settings file cfg/showroom_start.ini is no text (binary data, or damaged UTF-16), ignored\n",
         "Start settings cfg/showroom_start.ini:\nthe file is no text (binary data, or damaged UTF-16)\n"},
    };
    for (const auto& [start, warning, message] : cases) {
        SCOPED_TRACE(message);
        if (!start.empty()) write("cfg/showroom_start.ini", start);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int status = runShowroom(settings, false);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1);
        const std::string reason = message.back() == '\n' ? message : message + "\n";
        EXPECT_EQ(out, warning + reason + "checkShowroomINI failed\n");
        EXPECT_EQ(err, reason);
        EXPECT_EQ(settings.windowHandle, nullptr);
    }
}

// An install whose start folder holds only "redirect.ini": the user's settings are seeded from
// the folder it points to before the video settings are read, into the per-user folder the
// install names, where the viewer's own writes go too.
TEST(StartSettings, ARedirectedInstallSeedsReadsAndWritesTheInstallsUserFolder) {
    testing_support::TempFolder folder;
    folder.write("redirect.ini", "[REDIRECT]\nPATH=install\n");
    folder.write("install/system/cfg/inireaderdocuments.ini", "[FOLDER]\nPROGRAM_NAME=Velquor\n");
    folder.write("install/cfg/video.ini", "[VIDEO]\nWIDTH=1234\nHEIGHT=567\n");
    folder.write("install/cfg/showroom_start.ini", "[SHOWROOM]\nCAR=gt\nTRACK=hall\n");
    GraphicsSettings settings;
    gametest::captured([&] { prepareSettings(settings); });
    EXPECT_EQ(std::filesystem::current_path(), folder.path() / "install");
    EXPECT_EQ(settings.width, 1234);
    EXPECT_EQ(settings.height, 567);
    const std::filesystem::path userFolder = folder.path() / "Documents/Velquor/cfg";
    EXPECT_EQ(folder.read("Documents/Velquor/cfg/showroom_start.ini"), "[SHOWROOM]\nCAR=gt\nTRACK=hall\n");
    EXPECT_EQ(userSettingsFile(L"video.ini"), (userFolder / "video.ini").wstring());
    // What the viewer stores, the next read finds.
    ASSERT_TRUE(writeUserSetting(L"POST_PROCESS", L"FILTER", L"night", L"video.ini"));
    INIReaderDocuments video(L"cfg/video.ini");
    EXPECT_EQ(video.fileName, (userFolder / "video.ini").wstring());
    EXPECT_EQ(video.getString(L"POST_PROCESS", L"FILTER"), L"night");
    EXPECT_EQ(video.getInt(L"VIDEO", L"WIDTH"), 1234);
}

// The install's folder settings may put the per-user folder in the install itself (the bypass) or
// in a folder named relative to it. That folder is the one seeded and read at the start and the
// one the viewer's writes reach after the redirect: one file each.
struct RedirectedUserFolder {
    const char* name;
    const char* settingsFolder;  // the folder whose system/cfg/inireaderdocuments.ini is read
    const char* folderKeys;
    const char* userFolder;  // the per-user cfg/ folder, below the start folder
};

void PrintTo(const RedirectedUserFolder& c, std::ostream* out) { *out << c.name; }

class StartSettingsUserFolder : public testing::TestWithParam<RedirectedUserFolder> {};

TEST_P(StartSettingsUserFolder, ARedirectedInstallReadsAndWritesOneFile) {
    const RedirectedUserFolder& c = GetParam();
    testing_support::TempFolder folder;
    const std::filesystem::path start = std::filesystem::current_path();
    folder.write("redirect.ini", "[REDIRECT]\nPATH=install\n");
    folder.write(std::string(c.settingsFolder) + "system/cfg/inireaderdocuments.ini",
                 std::string("[FOLDER]\nPROGRAM_NAME=Velquor\n") + c.folderKeys);
    folder.write("install/cfg/video.ini", "[VIDEO]\nWIDTH=1234\nHEIGHT=567\n");
    folder.write("install/cfg/showroom_start.ini", "[SHOWROOM]\nCAR=gt\nTRACK=hall\n");
    GraphicsSettings settings;
    const std::string seeding = gametest::captured([&] { prepareSettings(settings); });
    EXPECT_EQ(std::filesystem::current_path(), start / "install");
    EXPECT_EQ(settings.width, 1234) << seeding;
    EXPECT_EQ(settings.height, 567);
    const std::filesystem::path userFolder = start / c.userFolder;
    EXPECT_EQ(userSettingsFile(L"showroom_start.ini"), (userFolder / "showroom_start.ini").wstring());
    // What the viewer stores after the redirect, the next read finds, beside the seeded keys.
    bool stored = false;
    const std::string saving = gametest::captured(
        [&] { stored = writeUserSetting(L"PREVIEW_MODE", L"CUSTOM_CAMERA_POSITION", L"1,2,3", L"showroom_start.ini"); });
    EXPECT_TRUE(stored) << saving;
    INIReaderDocuments startSettings(L"cfg/showroom_start.ini");
    EXPECT_EQ(startSettings.fileName, (userFolder / "showroom_start.ini").wstring());
    EXPECT_EQ(startSettings.getString(L"PREVIEW_MODE", L"CUSTOM_CAMERA_POSITION"), L"1,2,3");
    EXPECT_EQ(startSettings.getString(L"SHOWROOM", L"CAR"), L"gt");
    EXPECT_EQ(folder.read(std::string(c.userFolder) + "/video.ini"), "[VIDEO]\nWIDTH=1234\nHEIGHT=567\n");
}

INSTANTIATE_TEST_SUITE_P(
    FolderSettings, StartSettingsUserFolder,
    testing::Values(RedirectedUserFolder{"InstallsCustomPath", "install/", "CUSTOM_PATH=userdata\n", "install/userdata/cfg"},
                    RedirectedUserFolder{"InstallsBypass", "install/", "BYPASS_DOCUMENT_FOLDER=1\n", "install/cfg"},
                    // Settings of the start folder's own name folders of the start folder.
                    RedirectedUserFolder{"StartFoldersCustomPath", "", "CUSTOM_PATH=userdata\n", "userdata/cfg"},
                    RedirectedUserFolder{"StartFoldersBypass", "", "BYPASS_DOCUMENT_FOLDER=1\n", "cfg"}),
    [](const testing::TestParamInfo<RedirectedUserFolder>& info) { return std::string(info.param.name); });

}  // namespace

// The file side of platform/os: separators and letter case at the OS edge, wildcard listing,
// folder creation and the working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/working_folder.h"
#include "tests/support/temp_folder.h"

using testing_support::TempFolder;

namespace {

// Keeps only the names, so listings compare as ordered lists; folder flags are checked separately.
std::vector<std::wstring> names(const std::vector<os::FindEntry>& entries) {
    std::vector<std::wstring> out;
    for (const auto& e : entries) out.push_back(e.name);
    return out;
}

// Adds a non-fatal failure when the file cannot be read and still returns what it got, so a wrong
// result reports both problems.
std::string readFile(const std::wstring& path) {
    std::string bytes;
    EXPECT_TRUE(os::readWholeFile(path, bytes));
    return bytes;
}

}  // namespace

TEST(OsFiles, BackslashesBecomeSlashesAtTheOsEdge) {
    TempFolder folder;
    folder.write("content/cars/x/data/lods.ini", "lods");
    // Each component exists with this exact case, so nativePath only turns backslashes into
    // slashes; mixed separators give the same result.
    EXPECT_EQ(os::nativePath(L"content\\cars\\x\\data\\lods.ini"), "content/cars/x/data/lods.ini");
    EXPECT_EQ(os::nativePath(L"content\\cars/x\\data/lods.ini"), "content/cars/x/data/lods.ini");
    EXPECT_TRUE(os::fileOpens(L"content\\cars\\x\\data\\lods.ini"));
    EXPECT_EQ(readFile(L"content\\cars/x\\data/lods.ini"), "lods");
    EXPECT_TRUE(os::isFolder(L"content\\cars"));
    // An empty path stays empty.
    EXPECT_EQ(os::nativePath(L""), "");
}

TEST(OsFiles, AnExactPathIsUsedAsItIs) {
    TempFolder folder;
    folder.write("a/File.txt", "upper");
    folder.write("a/file.txt", "lower");
    // Both spellings exist, so each exact path opens its own file; the case-insensitive search is
    // only a fallback.
    EXPECT_EQ(readFile(L"a/File.txt"), "upper");
    EXPECT_EQ(readFile(L"a/file.txt"), "lower");
    // No exact match: the first case-insensitive match in byte order ("File.txt" < "file.txt").
    EXPECT_EQ(readFile(L"A/FILE.TXT"), "upper");
}

TEST(OsFiles, CaseInsensitiveFallbackComponentByComponent) {
    TempFolder folder;
    // Every component differs in case from the lookups below, so the folders as well as the file
    // name must each be matched separately.
    folder.write("Content/Cars/X/Data.INI", "data");
    EXPECT_TRUE(os::fileOpens(L"content/cars/x/data.ini"));
    EXPECT_TRUE(os::fileOpens(L"CONTENT\\CARS\\x\\DATA.ini"));
    // nativePath returns the on-disk spelling found by that matching.
    EXPECT_EQ(os::nativePath(L"content/cars/x/data.ini"), "Content/Cars/X/Data.INI");
    EXPECT_EQ(readFile(L"content\\CARS\\x\\data.ini"), "data");
    EXPECT_TRUE(os::isFolder(L"content/cars/x"));
    // isFolder uses the same matching, and it is false for a file.
    EXPECT_FALSE(os::isFolder(L"content/cars/x/data.ini"));
    // Absolute paths resolve the same way.
    const std::wstring absolute = os::getWorkingFolder() + L"/CONTENT/cars/X/data.ini";
    EXPECT_TRUE(os::fileOpens(absolute));
    // A missing tail keeps the caller's spelling after the matched part.
    EXPECT_EQ(os::nativePath(L"content/cars/New/File.ini"), "Content/Cars/New/File.ini");
    // One unmatched component is enough to make the open fail: no folder matches 'y'.
    EXPECT_FALSE(os::fileOpens(L"content/cars/y/data.ini"));
}

TEST(OsFiles, WritingThroughAMatchedFolderUsesTheExistingFolder) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "Cfg");
    // Opening for writing resolves "cfg" to the existing "Cfg", so only the last component is new.
    std::FILE* f = os::openFile(L"cfg\\video.ini", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "Cfg" / "video.ini"));
    // No second folder spelled "cfg" is created beside "Cfg".
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "cfg"));
}

TEST(OsFiles, FoldersNeverOpenAsFiles) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "dir");
    EXPECT_FALSE(os::fileOpens(L"dir"));
    EXPECT_EQ(os::openFile(L"dir", "rb"), nullptr);
    // bytes starts non-empty, which shows that a failed read clears the output string.
    std::string bytes = "old";
    EXPECT_FALSE(os::readWholeFile(L"dir", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_FALSE(os::readWholeFile(L"missing", bytes));
}

TEST(OsFiles, ReadWholeFileKeepsRawBytes) {
    TempFolder folder;
    // The length 7 keeps the NUL inside the string; CR LF, NUL and 0xFF must all come back
    // unchanged, so no text-mode translation takes place.
    std::string content("a\r\nb\0c\xff", 7);
    folder.write("raw.bin", content);
    EXPECT_EQ(readFile(L"raw.bin"), content);
    // A 300000-byte file must also come back whole.
    std::string big(300000, 'z');
    folder.write("big.bin", big);
    EXPECT_EQ(readFile(L"big.bin"), big);
}

TEST(OsWildcard, MatchesLikeWindows) {
    struct Case {
        const wchar_t* pattern;
        const wchar_t* name;
        bool match;
    } cases[] = {
        {L"*.*", L"README", true},     {L"*.*", L"a.b", true},        {L"*.*", L".hidden", true},
        {L"*", L"anything.x", true},   {L"*.ini", L"A.INI", true},    {L"*.ini", L"a.ini.bak", false},
        {L"*.ini", L"ini", false},     {L"?.ini", L"a.ini", true},    {L"?.ini", L"ab.ini", false},
        {L"a*c", L"ABBBC", true},      {L"a*c", L"abcd", false},      {L"*.dw5", L"Car.DW5", true},
        {L"skin_??", L"SKIN_01", true}, {L"*.", L"noext", true},       {L"*.", L"has.ext", false},
        {L"x.*", L"x", true},          {L"x.*", L"x.txt", true},      {L"x.*", L"xy", false},
        {L"car.ini", L"CAR.INI", true}, {L"car.ini", L"car.in", false}, {L"*.*", L".", true},
        {L"*.*", L"..", true},         {L"*", L"..", true},           {L"*.ini", L"..", false},
    };
    // The table encodes the Windows rules: case is ignored, "*.*" also matches names without a dot
    // such as README and "..", "*." matches only names without an extension, and "x.*" also
    // matches "x".
    for (const Case& c : cases)
        EXPECT_EQ(os::wildcardMatch(c.pattern, c.name), c.match)
            << "pattern " << os::nativePath(c.pattern) << " name " << os::nativePath(c.name);
}

TEST(OsFindFiles, StarDotStarListsEveryNameSortedIgnoringCaseWithDotEntriesFirst) {
    TempFolder folder;
    folder.write("list/README", "");
    folder.write("list/b.ini", "");
    folder.write("list/A.INI", "");
    folder.write("list/c.txt", "");
    std::filesystem::create_directories(folder.path() / "list" / "Sub");
    std::filesystem::create_directories(folder.path() / "list" / "aDir");
    // "." and ".." come first; the rest are ordered ignoring case, so "A.INI" precedes "aDir"
    // because '.' sorts before 'd', and "README" falls between "c.txt" and "Sub".
    const auto entries = os::findFiles(L"list/*.*");
    EXPECT_EQ(names(entries), (std::vector<std::wstring>{L".", L"..", L"A.INI", L"aDir", L"b.ini", L"c.txt",
                                                          L"README", L"Sub"}));
    ASSERT_EQ(entries.size(), 8u);
    // Indexes 0, 1, 3 and 7 are ".", "..", "aDir" and "Sub", which are folders; 2 and 6 are the
    // files A.INI and README.
    EXPECT_TRUE(entries[0].isFolder);
    EXPECT_TRUE(entries[1].isFolder);
    EXPECT_FALSE(entries[2].isFolder);
    EXPECT_TRUE(entries[3].isFolder);
    EXPECT_FALSE(entries[6].isFolder);
    EXPECT_TRUE(entries[7].isFolder);
    // "*" lists the same entries as "*.*", and a backslash before the pattern separates the folder
    // just as '/' does.
    EXPECT_EQ(names(os::findFiles(L"list/*")), names(entries));
    EXPECT_EQ(names(os::findFiles(L"list\\*.*")), names(entries));
}

TEST(OsFindFiles, PatternsMatchIgnoringCaseAndDotEntriesOnlyWhenMatched) {
    TempFolder folder;
    folder.write("List/b.ini", "");
    folder.write("List/A.INI", "");
    folder.write("List/c.txt", "");
    // The folder "List" is found from "list" and "LIST", and "." and ".." are left out because
    // they do not match "*.ini" or "*.TXT".
    EXPECT_EQ(names(os::findFiles(L"list/*.ini")), (std::vector<std::wstring>{L"A.INI", L"b.ini"}));
    EXPECT_EQ(names(os::findFiles(L"LIST/*.TXT")), (std::vector<std::wstring>{L"c.txt"}));
    // "?" stands for exactly one character, so both single-letter names match in either case.
    EXPECT_EQ(names(os::findFiles(L"list/?.ini")), (std::vector<std::wstring>{L"A.INI", L"b.ini"}));
    // A name without wildcards lists just that entry.
    EXPECT_EQ(names(os::findFiles(L"list/c.txt")), (std::vector<std::wstring>{L"c.txt"}));
    EXPECT_TRUE(os::findFiles(L"list/*.dds").empty());
    // A missing folder gives an empty list.
    EXPECT_TRUE(os::findFiles(L"missing/*.*").empty());
    // A path that ends in a separator has no pattern after it and lists nothing.
    EXPECT_TRUE(os::findFiles(L"list/").empty());
}

TEST(OsFindFiles, APatternWithoutFolderListsTheWorkingFolder) {
    TempFolder folder;
    folder.write("one.ini", "");
    folder.write("two.txt", "");
    // Without a folder part the pattern is applied to the working folder, which TempFolder makes
    // the temporary folder.
    EXPECT_EQ(names(os::findFiles(L"*.ini")), (std::vector<std::wstring>{L"one.ini"}));
    EXPECT_EQ(names(os::findFiles(L"*.*")), (std::vector<std::wstring>{L".", L"..", L"one.ini", L"two.txt"}));
}

TEST(OsFolders, CreateFolderMakesOneLevel) {
    TempFolder folder;
    EXPECT_TRUE(os::createFolder(L"a"));
    EXPECT_TRUE(os::isFolder(L"a"));
    EXPECT_FALSE(os::createFolder(L"a"));           // already there
    EXPECT_FALSE(os::createFolder(L"x/y"));         // the parent is missing
    EXPECT_FALSE(os::isFolder(L"x"));
    EXPECT_TRUE(os::createFolder(L"A\\b"));          // through the existing "a", '\\' separates
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "a" / "b"));
    // An empty name creates nothing and returns false.
    EXPECT_FALSE(os::createFolder(L""));
}

TEST(OsFolders, SameEntryHoweverSpelled) {
    TempFolder folder;
    folder.write("install/cfg/video.ini", "x");
    folder.write("install/userdata/cfg/video.ini", "x");
    const std::wstring start = os::getWorkingFolder();
    // A trailing separator and an absolute spelling still name the same folder.
    EXPECT_TRUE(os::sameEntry(L"install/cfg/", start + L"/install/cfg/"));
    // Doubled separators, "." and ".." are resolved before the comparison.
    EXPECT_TRUE(os::sameEntry(L"install//cfg", L"./install/userdata/../cfg"));
    EXPECT_TRUE(os::sameEntry(L"INSTALL\\cfg\\video.ini", L"install/cfg/video.ini"));  // as the OS edge matches names
    EXPECT_FALSE(os::sameEntry(L"install/cfg", L"install/userdata/cfg"));
    EXPECT_FALSE(os::sameEntry(L"install/cfg/video.ini", L"install/userdata/cfg/video.ini"));  // equal content only
    // Entries that do not exist never compare equal, even when spelled identically, and the same
    // holds for two empty paths.
    EXPECT_FALSE(os::sameEntry(L"nowhere", L"nowhere"));
    EXPECT_FALSE(os::sameEntry(L"", L""));
}

TEST(OsWorkingFolder, GetAndSet) {
    TempFolder folder;
    const std::wstring start = os::getWorkingFolder();
    // getWorkingFolder is compared with the canonical path because the temporary path may contain
    // links that the working folder has resolved.
    EXPECT_EQ(std::filesystem::path(start), std::filesystem::canonical(folder.path()));
    std::filesystem::create_directories(folder.path() / "Run" / "Deep");
    // The relative path with backslashes and a different case is resolved against the current
    // folder.
    EXPECT_TRUE(os::setWorkingFolder(L"run\\deep"));
    // The working folder takes the on-disk spelling "Run/Deep", not the caller's "run\\deep".
    EXPECT_EQ(os::getWorkingFolder(), start + L"/Run/Deep");
    EXPECT_FALSE(os::setWorkingFolder(L"nowhere"));
    EXPECT_FALSE(os::setWorkingFolder(L""));
    // Failed calls leave the working folder unchanged.
    EXPECT_EQ(os::getWorkingFolder(), start + L"/Run/Deep");
    EXPECT_TRUE(os::setWorkingFolder(start));
    EXPECT_EQ(os::getWorkingFolder(), start);
}

// The Path functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/path.h"
#include "core/text.h"
#include "platform/os/working_folder.h"
#include "tests/support/temp_folder.h"
#include "tools/archive/archive_writer.h"

using testing_support::TempFolder;

// Both '/' and '\\' separate. The result is the part before the last separator, so a trailing
// separator gives the folder itself and a leading one gives the empty string. A name with no
// separator comes back whole, not empty.
TEST(PathSplit, GetDirectory) {
    EXPECT_EQ(Path::getDirectory(L"a/b/c.ini"), L"a/b");
    EXPECT_EQ(Path::getDirectory(L"c.ini"), L"c.ini");
    EXPECT_EQ(Path::getDirectory(L"a\\b/c.ini"), L"a\\b");
    EXPECT_EQ(Path::getDirectory(L"a/b\\c.ini"), L"a/b");
    EXPECT_EQ(Path::getDirectory(L"a/b/"), L"a/b");
    EXPECT_EQ(Path::getDirectory(L"/x"), L"");
    EXPECT_EQ(Path::getDirectory(L""), L"");
}

// The file name is whatever follows the last separator of either kind, so a path that ends in a
// separator has an empty file name.
TEST(PathSplit, GetFileName) {
    EXPECT_EQ(Path::getFileName(L"a/b/c.ini"), L"c.ini");
    EXPECT_EQ(Path::getFileName(L"a\\b\\c.ini"), L"c.ini");
    EXPECT_EQ(Path::getFileName(L"c.ini"), L"c.ini");
    EXPECT_EQ(Path::getFileName(L"a/b/"), L"");
    EXPECT_EQ(Path::getFileName(L"a\\"), L"");
}

// Only the last dot of the file name counts, so "archive.tar.gz" keeps ".tar". A leading dot makes
// the whole name an extension, and a dot in a folder name such as "a.b/README" is never taken for
// one.
TEST(PathSplit, GetFileNameWithoutExtension) {
    EXPECT_EQ(Path::getFileNameWithoutExtension(L"x/car.dw5"), L"car");
    EXPECT_EQ(Path::getFileNameWithoutExtension(L"x/archive.tar.gz"), L"archive.tar");
    EXPECT_EQ(Path::getFileNameWithoutExtension(L"x/.hidden"), L"");
    EXPECT_EQ(Path::getFileNameWithoutExtension(L"x/README"), L"README");
    EXPECT_EQ(Path::getFileNameWithoutExtension(L"a.b/README"), L"README");
    EXPECT_EQ(Path::getFileNameWithoutExtension(L"car.dw5"), L"car");
}

// A single folder name is non-empty, holds no separator of either kind and no colon, and is
// neither "." nor "..". Longer runs of dots such as "..." or "a..b" still pass.
TEST(PathSplit, IsSingleFolderName) {
    struct Case {
        const wchar_t* name;
        bool single;
    };
    const Case cases[] = {
        {L"vantor_gt", true},  {L"Night Hall", true}, {L"v1.2", true},   {L"...", true},   {L".hidden", true},
        {L"a..b", true},       {L"", false},          {L".", false},     {L"..", false},   {L"a/b", false},
        {L"a\\b", false},      {L"/", false},         {L"\\", false},    {L"../x", false}, {L"..\\x", false},
        {L"x/", false},        {L":", false},         {L"c:", false},    {L"a:b", false},
    };
    // All rows share one assertion, so the streamed name tells which row failed.
    for (const Case& c : cases) EXPECT_EQ(Path::isSingleFolderName(c.name), c.single) << toString(c.name);
}

TEST(PathFileExists, DiskArchiveAndBoth) {
    TempFolder folder;
    folder.write("content/cars/x/data/disk.ini", "[A]\n");
    // The archive data.vqd beside the folder data stands for that folder, so its entry lods.ini
    // answers for content/cars/x/data/lods.ini.
    ASSERT_TRUE(archive_tool::writeArchive(L"content/cars/x/data.vqd", {{L"lods.ini", "[LOD_0]\n"}}));
    EXPECT_TRUE(Path::fileExists(L"content/cars/x/data/lods.ini"));     // only the archive holds it
    EXPECT_TRUE(Path::fileExists(L"content/cars/x/data/disk.ini"));     // on disk, the archive lacks it
    EXPECT_TRUE(Path::fileExists(L"content\\cars\\x\\data\\lods.ini"));  // '\\' separates too
    EXPECT_FALSE(Path::fileExists(L"content/cars/x/data/LODS.INI"));    // archive names match exactly
    EXPECT_FALSE(Path::fileExists(L"content/cars/x/data/none.ini"));
    // With the second argument true, only the disk is searched: the archive-only lods.ini is not
    // found, while disk.ini still is.
    EXPECT_FALSE(Path::fileExists(L"content/cars/x/data/lods.ini", true));
    EXPECT_TRUE(Path::fileExists(L"content/cars/x/data/disk.ini", true));
    EXPECT_FALSE(Path::fileExists(L"content/cars/x/data"));  // a folder is not a file
}

// With no separator in the path, the archive looked at is the whole name plus ".vqd", here
// redirect.ini.vqd.
TEST(PathFileExists, APathWithoutSeparatorsUsesNameDotVqd) {
    TempFolder folder;
    ASSERT_TRUE(archive_tool::writeArchive(L"redirect.ini.vqd", {{L"redirect.ini", "[REDIRECT]\n"}}));
    EXPECT_TRUE(Path::fileExists(L"redirect.ini"));
    EXPECT_FALSE(Path::fileExists(L"redirect.ini", true));
}

// On disk, letter case is ignored in every part of the path, unlike names inside an archive.
TEST(PathFileExists, DiskLookupIgnoresCase) {
    TempFolder folder;
    folder.write("Content/Cars/X/Data/Car.INI", "");
    EXPECT_TRUE(Path::fileExists(L"content/cars/x/data/car.ini"));
}

// Results are bare names, and whole vectors are compared, so the order is checked too. getFiles
// returns only files, so the folder Blue.ini matches *.ini yet appears only among folders.
TEST(PathListing, FilesAndFolders) {
    TempFolder folder;
    folder.write("skins/a.ini", "");
    folder.write("skins/B.ini", "");
    folder.write("skins/readme", "");
    std::filesystem::create_directories(folder.path() / "skins" / "red");
    std::filesystem::create_directories(folder.path() / "skins" / "Blue.ini");  // a folder that matches *.ini
    EXPECT_EQ(Path::getFiles(L"skins/*.ini"), (std::vector<std::wstring>{L"a.ini", L"B.ini"}));
    // "*.*" also matches readme, which has no dot at all.
    EXPECT_EQ(Path::getFiles(L"skins/*.*"), (std::vector<std::wstring>{L"a.ini", L"B.ini", L"readme"}));
    EXPECT_EQ(Path::getFolders(L"skins/*.*"), (std::vector<std::wstring>{L"Blue.ini", L"red"}));
    EXPECT_EQ(Path::getFolders(L"skins/*"), (std::vector<std::wstring>{L"Blue.ini", L"red"}));
    // A missing folder or a pattern with no match gives an empty list rather than an error.
    EXPECT_TRUE(Path::getFiles(L"nothing/*.*").empty());
    EXPECT_TRUE(Path::getFolders(L"nothing/*.*").empty());
    EXPECT_TRUE(Path::getFiles(L"skins/*.dds").empty());
}

TEST(PathFolders, CreateFolderOneLevel) {
    TempFolder folder;
    Path::createFolder(L"out");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "out"));
    Path::createFolder(L"out");  // already there: nothing happens
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "out"));
    Path::createFolder(L"a/b/c");  // parents are not created, silently
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "a"));
    // A '\\' separates as '/' does, so shots is made inside the existing out.
    Path::createFolder(L"out\\shots");
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "out" / "shots"));
}

// absolute() joins the working folder read at call time and the relative path with '/', keeping
// ".." and trailing separators as written. A path that starts with either separator comes back
// unchanged, and the empty path gives the working folder itself.
TEST(PathAbsolute, RelativePathsLieInTheWorkingFolderOfTheMoment) {
    TempFolder folder;
    const std::wstring start = os::getWorkingFolder();
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", start},
        {L"userdata", start + L"/userdata"},
        {L"install/userdata/", start + L"/install/userdata/"},
        {L"../up", start + L"/../up"},
        {L"/abs/olute", L"/abs/olute"},
        {L"\\abs", L"\\abs"},
    };
    for (const auto& [path, absolute] : cases) {
        EXPECT_EQ(Path::absolute(path), absolute) << toString(path);
        EXPECT_TRUE(Path::isAbsolute(Path::absolute(path))) << toString(path);
    }
    // Neither the empty path nor the drive-relative "c:red" counts as absolute.
    EXPECT_FALSE(Path::isAbsolute(L""));
    EXPECT_FALSE(Path::isAbsolute(L"c:red"));
}

// The documents path follows HOME: under the temporary folder it is that folder's Documents
// subfolder.
TEST(PathDocuments, NeverEmpty) {
    TempFolder folder;
    EXPECT_EQ(Path::getDocumentsPath(), toWString((folder.path() / "Documents").string()));
    ::unsetenv("HOME");
    // Once HOME is unset, the working folder is returned instead, so the result is never empty.
    EXPECT_EQ(Path::getDocumentsPath(), os::getWorkingFolder());
    EXPECT_FALSE(Path::getDocumentsPath().empty());
}

// Tools/archive: packing a folder into an archive that the program reads in place of the folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/data_archive.h"
#include "core/ini_reader.h"
#include "core/path.h"
#include "tests/support/temp_folder.h"
#include "tools/archive/archive_writer.h"

using testing_support::TempFolder;

// packFolder takes only the files that lie directly in the folder. The file in sub/ is left out,
// and no entry is made for sub itself. The packed names come back sorted, so "Brakes.ini" comes
// before "car.ini".
TEST(ArchiveWriter, PacksTheFilesOfAFolderSortedAndFlat) {
    TempFolder folder;
    folder.write("content/cars/x/data/car.ini", "[INFO]\nSCREEN_NAME=X\n");
    folder.write("content/cars/x/data/Brakes.ini", "[BRAKE_0]\n");
    folder.write("content/cars/x/data/sub/ignored.ini", "[NO]\n");
    std::vector<std::wstring> packed;
    // The empty braces are the default write options. The last argument receives the names that
    // were packed.
    ASSERT_TRUE(archive_tool::packFolder(L"content/cars/x/data", L"content/cars/x/data.vqd", {}, &packed));
    EXPECT_EQ(packed, (std::vector<std::wstring>{L"Brakes.ini", L"car.ini"}));
    EXPECT_TRUE(archiveHasEntry(L"content/cars/x/data.vqd", L"Brakes.ini"));
    EXPECT_FALSE(archiveHasEntry(L"content/cars/x/data.vqd", L"ignored.ini"));
    EXPECT_FALSE(archiveHasEntry(L"content/cars/x/data.vqd", L"sub"));

    // Once the folder is gone, the reader still finds car.ini through data.vqd beside it.
    // Path::fileExists also sees the archived Brakes.ini.
    std::filesystem::remove_all(folder.path() / "content/cars/x/data");
    INIReader r(L"content/cars/x/data/car.ini");
    EXPECT_TRUE(r.ready);
    EXPECT_TRUE(r.fromArchive);
    EXPECT_EQ(r.getString(L"INFO", L"SCREEN_NAME"), L"X");
    EXPECT_TRUE(Path::fileExists(L"content/cars/x/data/Brakes.ini"));
}

TEST(ArchiveWriter, TheArchiveInsideTheFolderIsLeftOut) {
    TempFolder folder;
    folder.write("d/x/a.ini", "a");
    ASSERT_TRUE(archive_tool::packFolder(L"d/x", L"d/x/self.vqd"));
    ASSERT_TRUE(archive_tool::packFolder(L"d/x", L"d/x/self.vqd"));  // again: self.vqd now exists
    // The second pack ran while self.vqd sat inside the folder it packs, yet the archive never
    // holds itself.
    EXPECT_TRUE(archiveHasEntry(L"d/x/self.vqd", L"a.ini"));
    EXPECT_FALSE(archiveHasEntry(L"d/x/self.vqd", L"self.vqd"));
    // A source folder that does not exist makes packing fail.
    EXPECT_FALSE(archive_tool::packFolder(L"d/none", L"d/none.vqd"));
}

TEST(ArchiveWriter, AnExplicitKeyFolder) {
    TempFolder folder;
    archive_tool::WriteOptions options;
    options.keyFolder = L"redirect.ini.vqd";  // what a reader of the bare name "redirect.ini.vqd" uses
    // Entries are given as name and content pairs. No redirect.ini exists on disk, so the reader
    // below can only find it in this archive.
    ASSERT_TRUE(archive_tool::writeArchive(L"redirect.ini.vqd", {{L"redirect.ini", "[REDIRECT]\nPATH=x\n"}}, options));
    INIReader r(L"redirect.ini");
    EXPECT_TRUE(r.ready);
    EXPECT_EQ(r.getString(L"REDIRECT", L"PATH"), L"x");
}

#ifdef VQD_PACK_PROGRAM
TEST(ArchiveWriter, CommandLine) {
    TempFolder folder;
    folder.write("content/cars/x/data/car.ini", "[INFO]\nNAME=cli\n");
    const std::string program = VQD_PACK_PROGRAM;
    // Given only the folder, with its trailing slash, the program writes the archive beside it
    // under the name the reader looks for.
    EXPECT_EQ(std::system((program + " content/cars/x/data/ > /dev/null").c_str()), 0);
    INIReader r(L"content/cars/x/data/car.ini");
    EXPECT_TRUE(r.fromArchive);
    EXPECT_EQ(r.getString(L"INFO", L"NAME"), L"cli");

    // Given a second path, the archive goes there. With --no-header the file begins differently,
    // yet its entry still reads back byte for byte.
    EXPECT_EQ(std::system((program + " --no-header content/cars/x/data other/x/packed.vqd > /dev/null").c_str()), 0);
    EXPECT_EQ(readArchiveEntry(L"other/x/packed.vqd", L"car.ini"), "[INFO]\nNAME=cli\n");
    EXPECT_NE(folder.read("other/x/packed.vqd").substr(0, 4), "\xA9\xFB\xFF\xFF");

    // Running with no folder, or with one that does not exist, must end with a nonzero status.
    EXPECT_NE(std::system((program + " 2> /dev/null").c_str()), 0);
    EXPECT_NE(std::system((program + " missing 2> /dev/null").c_str()), 0);
}
#endif

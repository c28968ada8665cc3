// Where a settings file comes from: the cache, the archive of its folder, the disk.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ini_reader.h"
#include "core/text.h"
#include "tests/support/temp_folder.h"
#include "tools/archive/archive_writer.h"

using testing_support::TempFolder;

// With no archive beside the folder, the disk file is read. fromArchive stays false, and text
// keeps the file's text.
TEST(IniLookup, DiskWhenThereIsNoArchive) {
    TempFolder folder;
    folder.write("system/cfg/graphics.ini", "[A]\nK=disk\n");
    INIReader r(L"system/cfg/graphics.ini");
    EXPECT_TRUE(r.ready);
    EXPECT_FALSE(r.fromArchive);
    EXPECT_EQ(r.fileName, L"system/cfg/graphics.ini");
    EXPECT_EQ(r.text, L"[A]\nK=disk\n");
    EXPECT_EQ(r.getString(L"A", L"K"), L"disk");
}

// A missing file is not cached, so a file written later is found by the next reader.
TEST(IniLookup, AMissingFileLeavesTheReaderNotReadyAndIsLookedForAgain) {
    TempFolder folder;
    INIReader first(L"system/cfg/late.ini");
    EXPECT_FALSE(first.ready);
    EXPECT_TRUE(first.sections.empty());
    folder.write("system/cfg/late.ini", "[A]\nK=now\n");
    INIReader second(L"system/cfg/late.ini");
    EXPECT_TRUE(second.ready);
    EXPECT_EQ(second.getString(L"A", L"K"), L"now");
}

// A ready reader's parse is cached under its name. The second reader gets the same sections from
// the cache while the file is gone, but no text.
TEST(IniLookup, TheCacheServesASecondReaderAfterTheFileWasDeleted) {
    TempFolder folder;
    folder.write("system/cfg/velquor.ini", "[VELQUOR]\nWARNINGS_AS_ERRORS=0\n");
    INIReader first(L"system/cfg/velquor.ini");
    ASSERT_TRUE(first.ready);
    std::filesystem::remove(folder.path() / "system/cfg/velquor.ini");
    INIReader second(L"system/cfg/velquor.ini");
    EXPECT_TRUE(second.ready);
    EXPECT_FALSE(second.fromArchive);
    EXPECT_TRUE(second.text.empty());  // from the cache: no text
    EXPECT_EQ(second.sections, first.sections);
    EXPECT_EQ(second.getString(L"VELQUOR", L"WARNINGS_AS_ERRORS"), L"0");
    // The cache is keyed by the name exactly as asked for.
    INIReader otherSpelling(L"system\\cfg\\velquor.ini");
    // The backslash spelling is a different cache key and names no file on disk, so nothing is
    // found.
    EXPECT_FALSE(otherSpelling.ready);
}

// A name already in the cache is answered from it, so the rewritten K=2 is never read.
TEST(IniLookup, TheCacheWinsOverAChangedFile) {
    TempFolder folder;
    folder.write("system/cfg/a.ini", "[A]\nK=1\n");
    INIReader first(L"system/cfg/a.ini");
    folder.write("system/cfg/a.ini", "[A]\nK=2\n");
    INIReader second(L"system/cfg/a.ini");
    EXPECT_EQ(second.getString(L"A", L"K"), L"1");
}

// data.vqd beside the data folder wins over the disk file. Its bytes are kept as they are, CR LF
// included, in text.
TEST(IniLookup, TheArchiveWinsOverTheDisk) {
    TempFolder folder;
    folder.write("content/cars/x/data/car.ini", "[INFO]\nSOURCE=disk\n");
    ASSERT_TRUE(archive_tool::writeArchive(L"content/cars/x/data.vqd", {{L"car.ini", "[INFO]\r\nSOURCE=archive\r\n"}}));
    INIReader r(L"content/cars/x/data/car.ini");
    EXPECT_TRUE(r.ready);
    EXPECT_TRUE(r.fromArchive);
    EXPECT_EQ(r.text, L"[INFO]\r\nSOURCE=archive\r\n");  // the archive is read as raw bytes
    EXPECT_EQ(r.getString(L"INFO", L"SOURCE"), L"archive");
    // setVerbose has no effect on a reader of an archived file.
    r.setVerbose(true);
    EXPECT_FALSE(r.verbose);  // never verbose for archived files
}

// Once an archive exists, the disk is not looked at. The entry "Lods.ini" does not match
// "lods.ini", so the reader is not ready and text holds the miss marker.
TEST(IniLookup, AnArchiveThatLacksTheEntryHidesTheDiskFile) {
    TempFolder folder;
    folder.write("content/cars/x/data/lods.ini", "[LOD_0]\nFILE=x.dw5\n");
    ASSERT_TRUE(archive_tool::writeArchive(L"content/cars/x/data.vqd", {{L"car.ini", "[INFO]\n"}, {L"Lods.ini", "[LOD_0]\n"}}));
    INIReader r(L"content/cars/x/data/lods.ini");
    EXPECT_FALSE(r.ready);
    EXPECT_TRUE(r.fromArchive);
    EXPECT_TRUE(r.sections.empty());
    EXPECT_EQ(r.text, L"NOT FOUND");
    INIReader again(L"content/cars/x/data/lods.ini");  // not ready: not cached, looked up again
    EXPECT_FALSE(again.ready);
}

// The cached parse outlives the archive. A reader served from the cache reports fromArchive as
// false.
TEST(IniLookup, AnArchivedEntryIsCachedLikeAnyOther) {
    TempFolder folder;
    ASSERT_TRUE(archive_tool::writeArchive(L"content/cars/x/data.vqd", {{L"car.ini", "[INFO]\nNAME=X\n"}}));
    INIReader first(L"content/cars/x/data/car.ini");
    ASSERT_TRUE(first.ready);
    std::filesystem::remove(folder.path() / "content/cars/x/data.vqd");
    INIReader second(L"content/cars/x/data/car.ini");
    EXPECT_TRUE(second.ready);
    EXPECT_FALSE(second.fromArchive);
    EXPECT_EQ(second.getString(L"INFO", L"NAME"), L"X");
}

// An entry whose whole content equals the miss marker "NOT FOUND" cannot be told from a missing
// entry.
TEST(IniLookup, AnEntryWhoseContentIsNotFoundCountsAsMissing) {
    TempFolder folder;
    ASSERT_TRUE(archive_tool::writeArchive(L"content/cars/x/data.vqd", {{L"odd.ini", "NOT FOUND"}}));
    INIReader r(L"content/cars/x/data/odd.ini");
    EXPECT_FALSE(r.ready);
    EXPECT_TRUE(r.fromArchive);
}

// An archive written without a header is read the same way.
TEST(IniLookup, AnArchiveWithAHeaderOrWithout) {
    TempFolder folder;
    archive_tool::WriteOptions plain;
    plain.header = false;
    ASSERT_TRUE(archive_tool::writeArchive(L"content/showroom/studio/data.vqd", {{L"a.ini", "[A]\nK=1\n"}}, plain));
    INIReader r(L"content/showroom/studio/data/a.ini");
    EXPECT_TRUE(r.ready);
    EXPECT_EQ(r.getInt(L"A", L"K"), 1);
}

// The leading byte-order mark is skipped and \xC3\x84 decodes to U+00C4. The invalid \xFF ends the
// text, so C is never parsed.
TEST(IniLookup, ArchiveTextIsDecodedAsUtf8) {
    TempFolder folder;
    ASSERT_TRUE(archive_tool::writeArchive(L"c/x/data.vqd", {{L"u.ini", "\xEF\xBB\xBF[A]\nN=\xC3\x84\nB=\xFF\nC=1\n"}}));
    INIReader r(L"c/x/data/u.ini");
    EXPECT_TRUE(r.ready);
    EXPECT_EQ(r.getString(L"A", L"N"), L"\u00C4");
    EXPECT_FALSE(r.hasKey(L"A", L"C"));  // truncated at the invalid byte
}

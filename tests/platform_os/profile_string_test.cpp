// The profile-string writer: one key into an INI file, every other line kept byte for byte.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/profile_string.h"
#include "tests/platform_os/disk_calls.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf16_text.h"

using testing_support::TempFolder;
using testing_support::utf16Bytes;

namespace {
// True only when the folder holds exactly one entry with this name, which shows that a write left
// no temporary file beside it; an empty folder gives false.
bool onlyTheFileInFolder(const std::filesystem::path& folder, const std::string& name) {
    int count = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        ++count;
        if (e.path().filename() != name) return false;
    }
    return count == 1;
}
}  // namespace

TEST(ProfileString, CreatesTheFileButNoFolder) {
    TempFolder folder;
    EXPECT_TRUE(os::writeProfileString(L"CAMERA", L"POSITION", L"1,2,3", L"new.ini"));
    // A new file gets the section header and the key, each ended by '\n'.
    EXPECT_EQ(folder.read("new.ini"), "[CAMERA]\nPOSITION=1,2,3\n");
    // Parent folders are not created: the write fails and "missing" stays absent.
    EXPECT_FALSE(os::writeProfileString(L"CAMERA", L"POSITION", L"1", L"missing/cfg/new.ini"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

TEST(ProfileString, ReplacesTheKeyAndKeepsEveryOtherLineByteForByte) {
    TempFolder folder;
    const std::string before =
        "; settings written by hand\r\n"
        "[VIDEO]\r\n"
        "WIDTH = 1920 ; the width\r\n"
        "  FULLSCREEN=1\r\n"
        "\r\n"
        "[POST_PROCESS]\r\n"
        "FILTER=default\r\n"
        "ENABLED=1\t\r\n"
        "\r\n"
        "[OTHER]\n"
        "FILTER=keep";
    folder.write("cfg/video.ini", before);
    // The path uses a backslash. Only the FILTER line of [POST_PROCESS] changes: the FILTER line
    // in [OTHER], the CR LF line ends, the comment, the tab before CR and the leading blanks all
    // stay.
    EXPECT_TRUE(os::writeProfileString(L"POST_PROCESS", L"FILTER", L"night", L"cfg\\video.ini"));
    std::string expected = before;
    // 14 is the length of "FILTER=default", so expected differs from before only in this key's
    // value.
    expected.replace(expected.find("FILTER=default"), 14, "FILTER=night");
    EXPECT_EQ(folder.read("cfg/video.ini"), expected);
    EXPECT_TRUE(onlyTheFileInFolder(folder.path() / "cfg", "video.ini"));  // no temporary left behind
}

TEST(ProfileString, SectionsAndKeysMatchIgnoringCaseAndBlanks) {
    TempFolder folder;
    folder.write("a.ini", "[ Video ]\nwidth = 800\nHEIGHT=600\n");
    EXPECT_TRUE(os::writeProfileString(L"VIDEO", L"WIDTH", L"1024", L"a.ini"));
    // "[ Video ]" matches VIDEO and "width = 800" matches WIDTH; the section line is kept, but the
    // key line is rewritten as KEY=value in the caller's spelling, without the blanks.
    EXPECT_EQ(folder.read("a.ini"), "[ Video ]\nWIDTH=1024\nHEIGHT=600\n");
}

TEST(ProfileString, CommentsAreNotKeys) {
    TempFolder folder;
    folder.write("a.ini", "[S]\n;K=old comment\nK=1\n");
    EXPECT_TRUE(os::writeProfileString(L"S", L"K", L"2", L"a.ini"));
    // ";K=old comment" starts with ';', so it is not a key named K, and the "K=1" line below it is
    // the one that changes.
    EXPECT_EQ(folder.read("a.ini"), "[S]\n;K=old comment\nK=2\n");
}

TEST(ProfileString, OnlyTheFirstMatchingSectionAndKeyChange) {
    TempFolder folder;
    folder.write("a.ini", "[A]\nK=1\n[B]\nK=2\nK=3\n[B]\nK=4\n");
    EXPECT_TRUE(os::writeProfileString(L"B", L"K", L"x", L"a.ini"));
    // With two [B] sections each holding K, only the first K of the first [B] changes; "K=3" and
    // the second section stay as they were.
    EXPECT_EQ(folder.read("a.ini"), "[A]\nK=1\n[B]\nK=x\nK=3\n[B]\nK=4\n");
}

TEST(ProfileString, AddsAMissingKeyAfterTheLastLineOfItsSection) {
    TempFolder folder;
    folder.write("a.ini", "[A]\r\nX=1\r\n\r\n[B]\r\nY=2\r\n");
    EXPECT_TRUE(os::writeProfileString(L"A", L"NEW", L"v", L"a.ini"));
    // The new key goes after "X=1", before the blank line that separates [A] from [B], and it
    // takes the file's CR LF line end; in the last section it goes at the end of the file.
    EXPECT_EQ(folder.read("a.ini"), "[A]\r\nX=1\r\nNEW=v\r\n\r\n[B]\r\nY=2\r\n");
    EXPECT_TRUE(os::writeProfileString(L"B", L"Z", L"3", L"a.ini"));
    EXPECT_EQ(folder.read("a.ini"), "[A]\r\nX=1\r\nNEW=v\r\n\r\n[B]\r\nY=2\r\nZ=3\r\n");
}

TEST(ProfileString, AddsAMissingSectionAtTheEnd) {
    TempFolder folder;
    folder.write("a.ini", "[A]\nX=1");  // no final line end
    EXPECT_TRUE(os::writeProfileString(L"B", L"Y", L"2", L"a.ini"));
    // A '\n' is added after "X=1" before the new section, because the file did not end with a line
    // end.
    EXPECT_EQ(folder.read("a.ini"), "[A]\nX=1\n[B]\nY=2\n");
}

TEST(ProfileString, KeyOnTheLastLineWithoutLineEnd) {
    TempFolder folder;
    folder.write("a.ini", "[A]\nX=1");
    EXPECT_TRUE(os::writeProfileString(L"A", L"X", L"22", L"a.ini"));
    // Replacing the value keeps the missing line end; adding Y afterwards first ends the X line
    // and then ends Y with '\n'.
    EXPECT_EQ(folder.read("a.ini"), "[A]\nX=22");
    EXPECT_TRUE(os::writeProfileString(L"A", L"Y", L"3", L"a.ini"));
    EXPECT_EQ(folder.read("a.ini"), "[A]\nX=22\nY=3\n");
}

TEST(ProfileString, ByteOrderMarkAndUtf8) {
    TempFolder folder;
    folder.write("a.ini", "\xEF\xBB\xBF[A]\nNAME=x\n");
    EXPECT_TRUE(os::writeProfileString(L"A", L"NAME", L"\u00C4rger \u20AC", L"a.ini"));
    // The UTF-8 byte order mark stays at the start, and the wide value is written as UTF-8 bytes.
    EXPECT_EQ(folder.read("a.ini"), "\xEF\xBB\xBF[A]\nNAME=\xC3\x84rger \xE2\x82\xAC\n");
}

TEST(ProfileString, Utf16FilesAreWrittenBackInTheirOwnEncoding) {
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        TempFolder folder;
        // A comment outside the basic plane and a last line without its line end.
        folder.write("a.ini", utf16Bytes(u"; \u00E9t\u00E9 \U0001F697\r\n[A]\r\nX=1\r\n[B]\r\nY=2", bigEndian));
        EXPECT_TRUE(os::writeProfileString(L"A", L"X", L"22", L"a.ini"));
        EXPECT_TRUE(os::writeProfileString(L"C", L"Z", L"\u20AC", L"a.ini"));
        // Each save keeps the file's byte order and its mark. The surrogate pair in the comment
        // survives, the last line gets its CR LF before [C] is added, and the new lines use CR LF
        // like the rest.
        EXPECT_EQ(folder.read("a.ini"),
                  utf16Bytes(u"; \u00E9t\u00E9 \U0001F697\r\n[A]\r\nX=22\r\n[B]\r\nY=2\r\n[C]\r\nZ=\u20AC\r\n", bigEndian));
    }
}

// What is not text (damaged UTF-16, binary data) is never written into.
TEST(ProfileString, FilesThatAreNoTextAreKept) {
    // marked is UTF-16LE text that begins with its 2-byte mark; the cases below append to it or
    // strip the mark.
    const std::string marked = utf16Bytes(u"[A]\nX=1\n", false);
    // The 8-bit case has 18 bytes, so its two NULs sit between text lines rather than at the end
    // of the file.
    const std::pair<const char*, std::string> cases[] = {
        {"8-bit text with NULs inside", std::string("[A]\nX=1\n\0\0[B]\nY=2\n", 18)},
        {"UTF-16 with a NUL unit inside", marked + std::string("\0\0", 2) + utf16Bytes(u"Y=2\n", false).substr(2)},
        {"UTF-16 with a lone high surrogate", marked + std::string("\x00\xD8" "A\0", 4)},
        {"UTF-16 with a lone low surrogate", marked + std::string("\x00\xDC", 2)},
        {"UTF-16 without its mark", marked.substr(2)},
        {"binary data", std::string("\x7F" "ELF\x02\x01\x01\0\0\0[A]\nX=1\n", 18)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        TempFolder folder;
        folder.write("a.ini", bytes);
        errno = 0;
        // Refusal is a false result with errno set to EILSEQ; errno is cleared first so that a
        // value left from earlier calls cannot satisfy the check.
        EXPECT_FALSE(os::writeProfileString(L"A", L"X", L"2", L"a.ini"));
        EXPECT_EQ(errno, EILSEQ);
        // The file keeps its exact bytes, and no temporary remains beside it.
        EXPECT_EQ(folder.read("a.ini"), bytes);
        EXPECT_TRUE(onlyTheFileInFolder(folder.path(), "a.ini"));
    }
}

// A crash during a save may leave zero-filled blocks after the text, or UTF-16 stopped inside a
// character: the next save keeps the text before it and writes the file back whole.
TEST(ProfileString, ADamagedEndIsWrittenBackWithoutIt) {
    // 4096 zero bytes stand for a zero-filled block at the end.
    const std::string zeros(4096, '\0');
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        const std::string before = utf16Bytes(u"[A]\r\nX=1\r\n", bigEndian);
        const std::string after = utf16Bytes(u"[A]\r\nX=1\r\nY=2\r\n", bigEndian);
        // pair holds the 4 bytes of a surrogate pair without the mark; its 1-, 2- and 3-byte
        // prefixes end inside a code unit or between the two units.
        const std::string pair = utf16Bytes(u"\U0001F697", bigEndian).substr(2);
        // Each of these tails is dropped: whole and partial zero blocks, a cut surrogate pair, and
        // a high surrogate followed by zeros. Y is then added at the end with CR LF in the file's
        // byte order.
        for (const std::string& tail : {zeros, zeros.substr(0, 5), pair.substr(0, 1), pair.substr(0, 2),
                                        pair.substr(0, 3), pair.substr(0, 2) + zeros}) {
            SCOPED_TRACE(tail.size());
            TempFolder folder;
            folder.write("a.ini", before + tail);
            EXPECT_TRUE(os::writeProfileString(L"A", L"Y", L"2", L"a.ini"));
            EXPECT_EQ(folder.read("a.ini"), after);
        }
    }
    for (const std::string& text : {std::string("[A]\nX=1\n"), std::string("[A]\nX=1")}) {
        SCOPED_TRACE(text);
        TempFolder folder;
        folder.write("a.ini", text + zeros);
        EXPECT_TRUE(os::writeProfileString(L"A", L"X", L"2", L"a.ini"));
        // Both texts share their first 7 bytes "[A]\nX=1", so the expected result is "[A]\nX=2\n"
        // for the first and "[A]\nX=2" for the second: the zero tail goes, and the line end is as
        // it was.
        EXPECT_EQ(folder.read("a.ini"), "[A]\nX=2" + text.substr(7));
        EXPECT_TRUE(onlyTheFileInFolder(folder.path(), "a.ini"));
    }
    // Nothing but zero bytes: an empty file.
    TempFolder folder;
    folder.write("a.ini", zeros);
    EXPECT_TRUE(os::writeProfileString(L"A", L"X", L"2", L"a.ini"));
    // The result is the same as writing to a file that did not exist.
    EXPECT_EQ(folder.read("a.ini"), "[A]\nX=2\n");
}

// The new content is on the disk before it takes the file's name, and the name is on the disk
// after: a crash or a power cut leaves the old file or the new one, whole, never an empty one.
TEST(ProfileString, TheNewFileIsOnTheDiskBeforeItsNameAndTheNameAfter) {
    TempFolder folder;
    std::filesystem::create_directories(folder.path() / "cfg");
    for (const bool existed : {false, true}) {
        SCOPED_TRACE(existed ? "replacing the file" : "creating the file");
        std::vector<std::string> calls;
        {
            // The Recording lives only for this block, so only the calls made by this one write
            // are logged.
            disk_calls::Recording recording;
            ASSERT_TRUE(os::writeProfileString(L"A", L"X", existed ? L"2" : L"1", L"cfg/a.ini"));
            calls = recording.calls();
        }
        // Three calls in order: fsync of the temporary file, rename over a.ini, and fsync of the
        // folder.
        ASSERT_EQ(calls.size(), 3u) << testing::PrintToString(calls);
        const std::string folderPath = std::filesystem::canonical(folder.path() / "cfg").string();
        // The fsync entry carries the descriptor's absolute path read from /proc/self/fd, so the
        // temporary file's name is taken from it.
        const std::string temporary = calls[0].substr(std::string("fsync ").size());
        // rfind with position 0 checks a prefix: the temporary file lies in the target's own
        // folder and is named "a.ini.tmp-" followed by a suffix.
        EXPECT_EQ(temporary.rfind(folderPath + "/a.ini.tmp-", 0), 0u) << calls[0];
        // rename gets relative paths. folderPath.size() + 6 skips the folder and "/a.ini", which
        // leaves ".tmp-..." to be appended to "cfg/a.ini".
        EXPECT_EQ(calls[1], "rename cfg/a.ini" + temporary.substr(folderPath.size() + 6) + " cfg/a.ini");
        EXPECT_EQ(calls[2], "fsync " + folderPath);
    }
    // The first pass created the file with X=1, and the second replaced the value with 2.
    EXPECT_EQ(folder.read("cfg/a.ini"), "[A]\nX=2\n");
    // A key written again with the value it has (in every frame) touches nothing.
    disk_calls::Recording recording;
    EXPECT_TRUE(os::writeProfileString(L"A", L"X", L"2", L"cfg/a.ini"));
    // An empty log means neither fsync nor rename was called.
    EXPECT_EQ(recording.calls(), std::vector<std::string>());
    EXPECT_EQ(folder.read("cfg/a.ini"), "[A]\nX=2\n");
}

TEST(ProfileString, KeepsThePermissionBitsAndRejectsEmptyNames) {
    TempFolder folder;
    folder.write("a.ini", "[A]\nX=1\n");
    ::chmod((folder.path() / "a.ini").c_str(), 0640);
    EXPECT_TRUE(os::writeProfileString(L"A", L"X", L"2", L"a.ini"));
    struct stat st {};
    ASSERT_EQ(::stat((folder.path() / "a.ini").c_str(), &st), 0);
    // The file put in place by the rename keeps the old mode 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_FALSE(os::writeProfileString(L"", L"X", L"2", L"a.ini"));
    // An empty section or key name fails and leaves the file unchanged.
    EXPECT_FALSE(os::writeProfileString(L"A", L"", L"2", L"a.ini"));
    EXPECT_EQ(folder.read("a.ini"), "[A]\nX=2\n");
}

TEST(ProfileString, FileNameMatchesIgnoringCase) {
    TempFolder folder;
    folder.write("Cfg/Video.ini", "[A]\nX=1\n");
    EXPECT_TRUE(os::writeProfileString(L"A", L"X", L"2", L"cfg/video.ini"));
    EXPECT_EQ(folder.read("Cfg/Video.ini"), "[A]\nX=2\n");
    // The existing "Cfg/Video.ini" is rewritten; no "cfg/video.ini" is created beside it.
    EXPECT_TRUE(onlyTheFileInFolder(folder.path() / "Cfg", "Video.ini"));
}

TEST(ProfileString, ReadOnlyFilesAreRefusedAndKept) {
    // No write bit anywhere is the read-only attribute; it holds also for a privileged process.
    for (const mode_t mode : {0444, 0400, 0}) {
        SCOPED_TRACE(mode);
        TempFolder folder;
        folder.write("cfg/video.ini", "[A]\nX=1\n");
        ::chmod((folder.path() / "cfg/video.ini").c_str(), mode);
        errno = 0;
        EXPECT_FALSE(os::writeProfileString(L"A", L"X", L"2", L"cfg/video.ini"));
        // A read-only file fails with errno EACCES.
        EXPECT_EQ(errno, EACCES);
        // Adding a new section through a backslash path is refused as well.
        EXPECT_FALSE(os::writeProfileString(L"B", L"Y", L"3", L"cfg\\video.ini"));
        ::chmod((folder.path() / "cfg/video.ini").c_str(), 0600);
        // The mode was set back to 0600 first, so that this read also works for mode 0.
        EXPECT_EQ(folder.read("cfg/video.ini"), "[A]\nX=1\n");
        EXPECT_TRUE(onlyTheFileInFolder(folder.path() / "cfg", "video.ini"));
    }
}

TEST(ProfileString, LinksAreWrittenThroughToTheFileTheyName) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link -> target as stored
        std::string file;                                         // the file that must change
        bool fileExists;
    };
    const std::vector<Case> cases = {
        {"relative link into another folder", {{"cfg/video.ini", "../shared/video.ini"}}, "shared/video.ini", true},
        {"absolute link", {{"cfg/video.ini", "@/shared/video.ini"}}, "shared/video.ini", true},
        {"chain of links", {{"cfg/video.ini", "second.ini"}, {"cfg/second.ini", "../shared/video.ini"}},
         "shared/video.ini", true},
        {"link to a file not made yet", {{"cfg/video.ini", "../shared/video.ini"}}, "shared/video.ini", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        fs::create_directories(folder.path() / "cfg");
        fs::create_directories(folder.path() / "shared");
        if (c.fileExists) folder.write(c.file, "[A]\nX=1\n");
        for (const auto& [link, stored] : c.links) {
            // A stored target that starts with '@' stands for an absolute path: substr(2) drops
            // "@/", and the rest is joined to the temporary folder.
            const std::string target = stored[0] == '@' ? (folder.path() / stored.substr(2)).string() : stored;
            fs::create_symlink(target, folder.path() / link);
        }
        // The write follows cfg/video.ini through every link to the file at the end of the chain;
        // in the last case it creates that file.
        EXPECT_TRUE(os::writeProfileString(L"A", L"X", L"2", L"cfg/video.ini"));
        // The links remain links: the file at the end of the chain changes, not the link entries.
        for (const auto& link : c.links) EXPECT_TRUE(fs::is_symlink(folder.path() / link.first)) << link.first;
        EXPECT_EQ(folder.read(c.file), "[A]\nX=2\n");
        EXPECT_EQ(folder.read("cfg/video.ini"), folder.read(c.file));
        // No temporary file is left beside the link or the file.
        EXPECT_TRUE(onlyTheFileInFolder(folder.path() / "shared", fs::path(c.file).filename().string()));
    }
}

TEST(ProfileString, ALoopOfLinksFails) {
    TempFolder folder;
    std::filesystem::create_symlink("b.ini", folder.path() / "a.ini");
    std::filesystem::create_symlink("a.ini", folder.path() / "b.ini");
    // a.ini and b.ini point at each other, so resolution never reaches a file and the write fails,
    // leaving both links in place.
    EXPECT_FALSE(os::writeProfileString(L"A", L"X", L"2", L"a.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "a.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "b.ini"));
}

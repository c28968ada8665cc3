// Tag documents.
#include <gtest/gtest.h>

#include <chrono>

#include "core/tag_document_reader.h"
#include "tests/support/temp_folder.h"
#include "tools/archive/archive_writer.h"

using testing_support::TempFolder;

namespace {
// Writes the text to content/help.txt and parses it through the constructor, so each call
// overwrites the file an earlier call wrote in the same folder.
TagDocumentReader readDoc(const TempFolder& folder, const std::string& content) {
    folder.write("content/help.txt", content);
    return TagDocumentReader(L"content/help.txt");
}
// entries.count is checked first because get inserts an empty entry for an unknown tag, which
// would hide a missing one. lineCount is one less than the number of line ends in the text.
void expectEntry(TagDocumentReader& r, const std::wstring& tag, const std::wstring& text, int count) {
    ASSERT_TRUE(r.entries.count(tag)) << "missing tag";
    const TagEntry e = r.get(tag);
    EXPECT_EQ(e.text, text);
    EXPECT_EQ(e.lineCount, count);
}
}  // namespace

// A block runs from the line after its tag line up to the next tag line. Each stored line ends in
// "\n", so the unterminated "three" gains one: "one\ntwo\n" has lineCount 1, and "three\n" has 0.
TEST(TagDocument, TwoBlocksWithoutFinalLineEnd) {
    TempFolder folder;
    TagDocumentReader r = readDoc(folder, "[A]\none\ntwo\n[B]\nthree");
    EXPECT_EQ(r.entries.size(), 2u);
    expectEntry(r, L"A", L"one\ntwo\n", 1);
    expectEntry(r, L"B", L"three\n", 0);
}

// The final line end leaves an empty last line, which is stored too, giving "three\n\n" with
// lineCount 1.
TEST(TagDocument, AFinalLineEndAddsAnEmptyLine) {
    TempFolder folder;
    TagDocumentReader r = readDoc(folder, "[A]\none\ntwo\n[B]\nthree\n");
    expectEntry(r, L"A", L"one\ntwo\n", 1);
    expectEntry(r, L"B", L"three\n\n", 1);
}

// "\r\n" counts as one line end, and no '\r' is kept in the text.
TEST(TagDocument, CrLfCountsAsLf) {
    TempFolder folder;
    TagDocumentReader r = readDoc(folder, "[A]\r\none\r\ntwo\r\n[B]\r\nthree");
    expectEntry(r, L"A", L"one\ntwo\n", 1);
    expectEntry(r, L"B", L"three\n", 0);
}

// The line after a tag line is taken as text of that block, yet "[B]" still opens block B, whose
// text is "x".
TEST(TagDocument, ATagLineRightAfterATagLine) {
    TempFolder folder;
    TagDocumentReader r = readDoc(folder, "[A]\n[B]\nx");
    expectEntry(r, L"A", L"[B]\n", 0);
    expectEntry(r, L"B", L"x\n", 0);
}

// A tag on the last line, with nothing after it, creates no entry.
TEST(TagDocument, ATagLineThatIsTheLastLineGetsNoEntry) {
    TempFolder folder;
    TagDocumentReader r = readDoc(folder, "[A]\nx\n[B]");
    EXPECT_EQ(r.entries.size(), 1u);
    expectEntry(r, L"A", L"x\n", 0);
}

TEST(TagDocument, AByteOrderMarkCountsAsTheFirstCharacter) {
    TempFolder folder;
    TagDocumentReader r = readDoc(folder, "\xEF\xBB\xBF[A]\nx");
    // Decoded, the mark is one character, so dropping the first and last characters of the first
    // line leaves "[A".
    expectEntry(r, L"[A", L"x\n", 0);
}

TEST(TagDocument, TheLaterOfTwoBlocksWithTheSameTagWins) {
    TempFolder folder;
    TagDocumentReader r = readDoc(folder, "[A]\nfirst\n[A]\nsecond\nmore");
    EXPECT_EQ(r.entries.size(), 1u);
    expectEntry(r, L"A", L"second\nmore\n", 1);
}

// The first line is always read as a tag line, whatever its brackets: its first and last
// characters are dropped, turning "HELP_1)" into "ELP_1". A later "[X>" gives "X".
TEST(TagDocument, TheFirstLineIsATagLineWithoutTestAndItsLastCharacterIsDropped) {
    TempFolder folder;
    TagDocumentReader r = readDoc(folder, "HELP_1)\ntext\n[X>\nmore");
    expectEntry(r, L"ELP_1", L"text\n", 0);
    expectEntry(r, L"X", L"more\n", 0);
}

// First lines of at most two characters leave nothing once both ends are dropped, so the tag is
// empty, even for "" and "[".
TEST(TagDocument, ShortFirstLinesGiveTheEmptyTag) {
    TempFolder folder;
    for (const std::string first : {"", "[", "]", "[]"}) {
        TagDocumentReader r = readDoc(folder, first + "\ntext\n[B]\nb");
        expectEntry(r, L"", L"text\n", 0);
        expectEntry(r, L"B", L"b\n", 0);
    }
}

// An empty document and a lone tag without a line end give no entries, while "[A]\n" gives A a
// single empty line.
TEST(TagDocument, EmptyAndTagOnlyDocuments) {
    TempFolder folder;
    EXPECT_TRUE(readDoc(folder, "").entries.empty());
    EXPECT_TRUE(readDoc(folder, "[A]").entries.empty());
    TagDocumentReader withEnd = readDoc(folder, "[A]\n");
    expectEntry(withEnd, L"A", L"\n", 0);
}

// Text is decoded as UTF-8, and decoding stops at the invalid byte, so the rest of that line and
// every later block, here C, are lost.
TEST(TagDocument, Utf8TextAndInvalidBytes) {
    TempFolder folder;
    TagDocumentReader r = readDoc(folder, "[A]\n\xC3\x84rger\n[B]\nx\xFFy\n[C]\nz");
    expectEntry(r, L"A", L"\u00C4rger\n", 0);
    expectEntry(r, L"B", L"x\n", 0);  // decoding stops at the invalid byte
    EXPECT_FALSE(r.entries.count(L"C"));
}

TEST(TagDocument, MissingTagsGiveAnEmptyEntryThatIsAdded) {
    TempFolder folder;
    TagDocumentReader r = readDoc(folder, "[A]\nx");
    const TagEntry e = r.get(L"NOPE");
    EXPECT_EQ(e.text, L"");
    EXPECT_EQ(e.lineCount, 0);
    EXPECT_EQ(r.entries.count(L"NOPE"), 1u);
}

// A failed load prints one line naming the path and keeps the entries of the earlier load. A
// constructor given a missing file leaves the map empty.
TEST(TagDocument, AMissingDocumentPrintsAndKeepsTheMap) {
    TempFolder folder;
    TagDocumentReader r = readDoc(folder, "[A]\nx");
    testing::internal::CaptureStdout();
    r.load(L"content/none.txt");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TagDocumentReader:: couldn't load content/none.txt\n");
    EXPECT_EQ(r.entries.size(), 1u);

    testing::internal::CaptureStdout();
    TagDocumentReader missing(L"content/none.txt");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "TagDocumentReader:: couldn't load content/none.txt\n");
    EXPECT_TRUE(missing.entries.empty());
    EXPECT_EQ(missing.get(L"A").text, L"");
}

// A path that exists only inside an archive passes the existence test, but load still clears the
// entries.
TEST(TagDocument, ADocumentOnlyInAnArchiveLeavesTheReaderEmptyAndEnds) {
    TempFolder folder;
    ASSERT_TRUE(archive_tool::writeArchive(L"content/help.vqd", {{L"help_en.txt", "[A]\nx\n"}}));
    folder.write("content/help/other.txt", "[B]\ny");
    TagDocumentReader r(L"content/help/other.txt");
    ASSERT_EQ(r.entries.size(), 1u);
    const auto start = std::chrono::steady_clock::now();
    r.load(L"content/help/help_en.txt");  // passes the existence test, does not open from disk
    // The five-second bound checks that load returns rather than waiting on a file it cannot open
    // from disk.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_TRUE(r.entries.empty());
}

// The encoded data archive, its key, and corrupt archives.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "core/data_archive.h"
#include "core/text.h"
#include "core/tz_security.h"
#include "platform/os/files.h"
#include "tests/support/temp_folder.h"
#include "tools/archive/archive_writer.h"

using archive_tool::appendInt32;
using archive_tool::appendRecord;
using testing_support::TempFolder;

namespace {

// This is the sentinel string that readArchiveEntry returns when no entry matches. It differs from
// the empty string returned for an entry with zero content.
const std::string notFound = "NOT FOUND";

// The key depends only on the folder name, so the same name always gives the same key.
std::wstring keyOf(const std::wstring& folderName) { return tzSecurity().getKey(folderName); }

// A raw record head {n, name} without count or words.
void appendHead(std::string& out, const std::string& name) {
    appendInt32(out, static_cast<int32_t>(name.size()));
    out += name;
}

void appendWords(std::string& out, const std::vector<uint32_t>& words) {
    for (uint32_t w : words) appendInt32(out, static_cast<int32_t>(w));
}

// What content byte i decodes to when its word is 0 (a word the file lacks).
char zeroWord(const std::wstring& key, std::size_t i) {
    // Content bytes are stored as the byte plus the key character's low 8 bits (see
    // HeaderBytesAndLayout), so decoding subtracts that byte. A zero word gives 0 minus the key
    // byte, modulo 256, cycling through the key by i % key.size().
    return static_cast<char>(static_cast<unsigned char>(0u - (static_cast<unsigned>(key[i % key.size()]) & 0xFFu)));
}

void writeRaw(const TempFolder& folder, const std::string& relative, const std::string& bytes) {
    folder.write(relative, bytes);
}

}  // namespace

TEST(TzSecurity, KeyFormat) {
    // Eight groups of 1 to 3 digits joined by dashes. The length bounds below follow from this: 8
    // digits plus 7 dashes gives 15 characters, and 8 × 3 + 7 gives 31.
    const std::wregex format(L"^([0-9]{1,3})-([0-9]{1,3})-([0-9]{1,3})-([0-9]{1,3})-([0-9]{1,3})-([0-9]{1,3})-([0-9]{1,3})-([0-9]{1,3})$");
    // The inputs cover non-ASCII, a surrogate-pair character, a lone dash, high bytes and the
    // empty name.
    for (const std::wstring name : {L"x", L"data", L"ks_alpha_gt3", L"\u00C4\u20AC\U0001F600", L"-", L"\x80\xFF", L""}) {
        const std::wstring key = keyOf(name);
        std::wsmatch m;
        ASSERT_TRUE(std::regex_match(key, m, format)) << toString(key);
        for (int i = 1; i <= 8; ++i) EXPECT_LE(std::stoi(m[i].str()), 255);
        EXPECT_GE(key.size(), 15u);
        EXPECT_LE(key.size(), 31u);
    }
}

TEST(TzSecurity, DeterministicAndNameDependent) {
    EXPECT_EQ(keyOf(L"x"), keyOf(L"x"));
    EXPECT_NE(keyOf(L"x"), keyOf(L"y"));
    EXPECT_NE(keyOf(L"ab"), keyOf(L"ba"));
    EXPECT_NE(keyOf(L"x"), keyOf(L"X"));
    // Only the low 8 bits of each code unit count.
    EXPECT_EQ(keyOf(std::wstring(1, static_cast<wchar_t>(0x141))), keyOf(L"A"));
}

TEST(TzSecurity, LongNamesStayDefined) {
    // Run under UndefinedBehaviorSanitizer in CI: no signed overflow, no division by zero.
    std::wstring longName;
    // A 200000-character name drives long accumulation loops, which is where overflow would show
    // under the sanitizer.
    for (int i = 0; i < 200000; ++i) longName += static_cast<wchar_t>((i * 37) & 0xFF);
    const std::wstring key = keyOf(longName);
    EXPECT_EQ(key, keyOf(longName));
    EXPECT_EQ(keyOf(std::wstring(100000, L'\x7F')), keyOf(std::wstring(100000, L'\x7F')));
    EXPECT_FALSE(keyOf(std::wstring(100000, L'\x80')).empty());
}

TEST(Archive, RoundTripWithAndWithoutHeader) {
    TempFolder folder;
    // Bytes 0x00 and 0x80 to 0xFF check that the encoding handles the full byte range, including a
    // leading NUL.
    const std::string binary("\0\x01\x7f\x80\xfe\xff", 6);
    for (bool header : {true, false}) {
        archive_tool::WriteOptions options;
        options.header = header;
        ASSERT_TRUE(archive_tool::writeArchive(L"content/cars/x/data.vqd",
                                               {{L"car.ini", "[INFO]\nNAME=x\n"}, {L"bin.dat", binary}, {L"empty.txt", ""}},
                                               options));
        EXPECT_TRUE(archiveHasEntry(L"content/cars/x/data.vqd", L"car.ini"));
        EXPECT_TRUE(archiveHasEntry(L"content/cars/x/data.vqd", L"bin.dat"));
        EXPECT_EQ(readArchiveEntry(L"content/cars/x/data.vqd", L"car.ini"), "[INFO]\nNAME=x\n");
        // Backslash separators must find the same file as forward slashes.
        EXPECT_EQ(readArchiveEntry(L"content\\cars\\x\\data.vqd", L"bin.dat"), binary);
        // c = 0: found, empty, and different from "NOT FOUND".
        EXPECT_TRUE(archiveHasEntry(L"content/cars/x/data.vqd", L"empty.txt"));
        EXPECT_EQ(readArchiveEntry(L"content/cars/x/data.vqd", L"empty.txt"), "");
        EXPECT_FALSE(archiveHasEntry(L"content/cars/x/data.vqd", L"other.ini"));
        EXPECT_EQ(readArchiveEntry(L"content/cars/x/data.vqd", L"other.ini"), notFound);
    }
}

TEST(Archive, HeaderBytesAndLayout) {
    TempFolder folder;
    ASSERT_TRUE(archive_tool::writeArchive(L"f/x/a.vqd", {{L"n.ini", "AB"}}));
    const std::string bytes = folder.read("f/x/a.vqd");
    // The expected size is an 8-byte header (marker plus format word), a 4-byte name length, the
    // 5-byte name, a 4-byte count, and 2 words of 4 bytes for "AB".
    ASSERT_EQ(bytes.size(), 8u + 4 + 5 + 4 + 8);
    EXPECT_EQ(bytes.substr(0, 4), "\xA9\xFB\xFF\xFF");  // -1111
    EXPECT_EQ(bytes.substr(8, 4), std::string("\x05\0\0\0", 4));
    EXPECT_EQ(bytes.substr(12, 5), "n.ini");
    EXPECT_EQ(bytes.substr(17, 4), std::string("\x02\0\0\0", 4));
    const std::wstring key = keyOf(L"x");
    // Each content byte is stored in the low byte of its own 32-bit word as the byte plus the low
    // 8 bits of the key character. The next three bytes are zero.
    EXPECT_EQ(static_cast<unsigned char>(bytes[21]), static_cast<unsigned char>('A' + (key[0] & 0xFF)));
    EXPECT_EQ(bytes.substr(22, 3), std::string(3, '\0'));
}

TEST(Archive, TheFormatWordIsSkippedWhateverItHolds) {
    TempFolder folder;
    const std::wstring key = keyOf(L"x");
    std::string bytes;
    appendInt32(bytes, archiveMarker);
    // After the marker, the reader skips the following 4-byte word without checking it, even when
    // it equals the marker.
    appendInt32(bytes, archiveMarker);  // looks like the marker again, still skipped
    appendRecord(bytes, L"a.ini", "[A]", key);
    writeRaw(folder, "x/a.vqd", bytes);
    EXPECT_EQ(readArchiveEntry(L"x/a.vqd", L"a.ini"), "[A]");

    // Without the marker, offset 0 is the first record.
    std::string plain;
    appendRecord(plain, L"a.ini", "[B]", key);
    writeRaw(folder, "x/b.vqd", plain);
    EXPECT_EQ(readArchiveEntry(L"x/b.vqd", L"a.ini"), "[B]");
}

TEST(Archive, ReadArchiveHeaderPositionsTheStream) {
    TempFolder folder;
    ASSERT_TRUE(archive_tool::writeArchive(L"x/h.vqd", {{L"a", "1"}}));
    archive_tool::WriteOptions plain;
    plain.header = false;
    ASSERT_TRUE(archive_tool::writeArchive(L"x/p.vqd", {{L"a", "1"}}, plain));
    std::FILE* h = os::openFile(L"x/h.vqd", "rb");
    std::FILE* p = os::openFile(L"x/p.vqd", "rb");
    ASSERT_TRUE(h && p);
    // readArchiveHeader returns the offset of the first record, 8 with a header and 0 without, and
    // leaves the stream there. A null stream gives -1.
    EXPECT_EQ(readArchiveHeader(h), 8);
    EXPECT_EQ(std::ftell(h), 8);
    EXPECT_EQ(readArchiveHeader(p), 0);
    EXPECT_EQ(std::ftell(p), 0);
    std::fclose(h);
    std::fclose(p);
    EXPECT_EQ(readArchiveHeader(nullptr), -1);
}

TEST(Archive, FirstOfTwoRecordsWithTheSameNameWins) {
    TempFolder folder;
    ASSERT_TRUE(archive_tool::writeArchive(L"x/d.vqd", {{L"a.ini", "first"}, {L"a.ini", "second"}}));
    // The walk stops at the first name that matches, so a later duplicate is never read.
    EXPECT_EQ(readArchiveEntry(L"x/d.vqd", L"a.ini"), "first");
}

TEST(Archive, NamesMatchExactly) {
    TempFolder folder;
    ASSERT_TRUE(archive_tool::writeArchive(L"x/d.vqd", {{L"Data.ini", "d"}, {L"\u00E9t\u00E9.ini", "utf8"}}));
    EXPECT_FALSE(archiveHasEntry(L"x/d.vqd", L"data.ini"));
    EXPECT_EQ(readArchiveEntry(L"x/d.vqd", L"data.ini"), notFound);
    // Names match byte for byte: no case folding, and no path prefix stripping.
    EXPECT_FALSE(archiveHasEntry(L"x/d.vqd", L"x/Data.ini"));
    EXPECT_TRUE(archiveHasEntry(L"x/d.vqd", L"Data.ini"));
    EXPECT_EQ(readArchiveEntry(L"x/d.vqd", L"\u00E9t\u00E9.ini"), "utf8");
}

TEST(Archive, TheKeyComesFromTheNameOfTheHoldingFolderWhereverItLies) {
    TempFolder folder;
    ASSERT_TRUE(archive_tool::writeArchive(L"a/x/data.vqd", {{L"car.ini", "same content"}}));
    std::filesystem::create_directories(folder.path() / "b" / "deep" / "x");
    std::filesystem::copy_file(folder.path() / "a/x/data.vqd", folder.path() / "b/deep/x/data.vqd");
    std::filesystem::create_directories(folder.path() / "b" / "y");
    std::filesystem::copy_file(folder.path() / "a/x/data.vqd", folder.path() / "b/y/data.vqd");
    EXPECT_EQ(readArchiveEntry(L"b/deep/x/data.vqd", L"car.ini"), "same content");
    // The same bytes under folder y decode with y's key, so the content comes out garbled. The
    // enclosing folders above the key folder do not matter.
    EXPECT_NE(readArchiveEntry(L"b/y/data.vqd", L"car.ini"), "same content");  // another key
    EXPECT_EQ(archiveKeyFolder(L"content/cars/x/data.vqd"), L"x");
    EXPECT_EQ(archiveKeyFolder(L"content\\cars\\x\\data.vqd"), L"x");
    // keyFolderFor resolves the "." and ".." segments before taking the folder name.
    EXPECT_EQ(archive_tool::keyFolderFor(L"a/./x/../x/data.vqd"), L"x");
}

TEST(Archive, DecodingWrapsAndRepeatsEveryKeyLength) {
    TempFolder folder;
    const std::wstring key = keyOf(L"x");
    const std::size_t k = key.size();
    const std::size_t dash = key.find(L'-');
    ASSERT_NE(dash, std::wstring::npos);
    // Every word's low byte is 0, so each decoded byte equals zeroWord. The high bytes are set to
    // show they are ignored.
    std::vector<uint32_t> words(3 * k, 0xABCDEF00u);  // only the low 8 bits carry data
    words[dash] = 0x12345605u;                        // 0x05 against '-' (0x2D) gives 0xD8
    std::string bytes;
    appendHead(bytes, "w");
    appendInt32(bytes, static_cast<int32_t>(words.size()));
    appendWords(bytes, words);
    writeRaw(folder, "x/w.vqd", bytes);
    const std::string content = readArchiveEntry(L"x/w.vqd", L"w");
    ASSERT_EQ(content.size(), 3 * k);
    EXPECT_EQ(static_cast<unsigned char>(content[dash]), 0xD8);
    for (std::size_t i = 0; i < 3 * k; ++i) {
        if (i == dash) continue;
        EXPECT_EQ(content[i], zeroWord(key, i)) << i;
        if (i + k < 3 * k && i + k != dash) {
            // Content repeats every k bytes because the key index wraps by i % k.
            EXPECT_EQ(content[i], content[i + k]);
        }
    }
}

TEST(Archive, MissingOrEmptyFiles) {
    TempFolder folder;
    EXPECT_FALSE(archiveHasEntry(L"x/none.vqd", L"a"));
    EXPECT_EQ(readArchiveEntry(L"x/none.vqd", L"a"), notFound);
    // Four inputs hold no complete record: an empty file, 3 bytes (shorter than one length word),
    // the marker alone, and the marker plus 2 bytes.
    for (const std::string& bytes : {std::string(), std::string("\x01\x02\x03"), std::string("\xA9\xFB\xFF\xFF"),
                                     std::string("\xA9\xFB\xFF\xFF\x01\x00")}) {
        writeRaw(folder, "x/e.vqd", bytes);
        EXPECT_FALSE(archiveHasEntry(L"x/e.vqd", L""));
        EXPECT_EQ(readArchiveEntry(L"x/e.vqd", L""), notFound);
    }
    // A directory that ends in .vqd must read as a missing archive, not as an openable file.
    std::filesystem::create_directories(folder.path() / "x" / "dir.vqd");
    EXPECT_FALSE(archiveHasEntry(L"x/dir.vqd", L"a"));
}

// ---- corrupt heads: the walk stops at the first record that does not fit in the file ----------

struct CorruptCase {
    // This label is printed when a case fails.
    const char* what;
    std::string bytes;
};

TEST(ArchiveCorrupt, TheWalkStopsAtTheFirstRecordThatDoesNotFit) {
    TempFolder folder;
    const std::wstring key = keyOf(L"x");
    std::string target;
    appendRecord(target, L"t.ini", "found", key);

    std::vector<CorruptCase> cases;
    auto add = [&](const char* what, auto build) {
        std::string bytes;
        build(bytes);
        // The valid target is appended after each corrupt head. Finding it would mean the walk
        // skipped past a head that should have stopped it.
        bytes += target;  // a valid record that the walk must not reach
        cases.push_back({what, bytes});
    };
    add("negative name length", [](std::string& b) { appendInt32(b, -4); });
    // 1024 is one more than the longest accepted name (1023, see ARecordThatFitsExactlyIsSkipped),
    // so this head stops the walk even though its bytes are present.
    add("name length 1024", [](std::string& b) { appendInt32(b, 1024); b += std::string(1024, 'n'); appendInt32(b, 0); });
    add("huge name length", [](std::string& b) { appendInt32(b, 0x7FFFFFFF); });
    add("negative count", [](std::string& b) { appendHead(b, "skip"); appendInt32(b, -1); });
    add("most negative count", [](std::string& b) { appendHead(b, "skip"); appendInt32(b, INT32_MIN); });
    add("count past the end", [](std::string& b) { appendHead(b, "skip"); appendInt32(b, 0x7FFFFFFF); });
    // 4 * 0x40000000 is 0 in 32 bits: a 32-bit walk would read the target as the next record.
    add("count whose 4 * c overflows 32 bits", [](std::string& b) { appendHead(b, "skip"); appendInt32(b, 0x40000000); });
    add("count one word too many", [&](std::string& b) {
        appendHead(b, "skip");
        // The target takes 33 bytes: 4 + 5 + 4 + 5 words × 4. So the count is 33 / 4 + 1 = 9
        // words, which needs 36 bytes, just past the end.
        appendInt32(b, static_cast<int32_t>(target.size() / 4 + 1));
    });

    for (const CorruptCase& c : cases) {
        writeRaw(folder, "x/c.vqd", c.bytes);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(archiveHasEntry(L"x/c.vqd", L"t.ini")) << c.what;
        EXPECT_EQ(readArchiveEntry(L"x/c.vqd", L"t.ini"), notFound) << c.what;
        // The time limit catches a walk that loops or scans through a huge claimed count instead
        // of stopping.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
    }
}

TEST(ArchiveCorrupt, ARecordThatFitsExactlyIsSkipped) {
    TempFolder folder;
    const std::wstring key = keyOf(L"x");
    std::string bytes;
    // A 1023-byte name followed by two words fits exactly. The skip must land precisely on the
    // next record's head.
    appendHead(bytes, std::string(1023, 'n'));  // the longest name
    appendInt32(bytes, 2);
    appendWords(bytes, {1, 2});
    appendRecord(bytes, L"t.ini", "found", key);
    writeRaw(folder, "x/c.vqd", bytes);
    EXPECT_EQ(readArchiveEntry(L"x/c.vqd", L"t.ini"), "found");
    EXPECT_TRUE(archiveHasEntry(L"x/c.vqd", std::wstring(1023, L'n')));
}

TEST(ArchiveCorrupt, HeadsCutShortByTheEnd) {
    TempFolder folder;
    std::string bytes;
    appendRecord(bytes, L"a", "1", keyOf(L"x"));
    for (std::size_t cut = 1; cut < 8; ++cut) {
        std::string b = bytes;
        // Cuts 1 to 4 leave a partial or bare length word, and cuts 5 to 7 a partial name. The
        // walk stops on each, yet the complete earlier record stays readable.
        b += std::string("\x05\x00\x00\x00t.ini", 9).substr(0, cut);
        writeRaw(folder, "x/c.vqd", b);
        EXPECT_FALSE(archiveHasEntry(L"x/c.vqd", L"t.ini")) << cut;
        EXPECT_EQ(readArchiveEntry(L"x/c.vqd", L"t.ini"), notFound) << cut;
        EXPECT_EQ(readArchiveEntry(L"x/c.vqd", L"a"), "1") << cut;
    }
}

// ---- the found record --------------------------------------------------------------------------

TEST(ArchiveCorrupt, AFinalRecordCutShortGivesCBytesWithMissingWordsAsZero) {
    TempFolder folder;
    const std::wstring key = keyOf(L"x");
    std::string bytes;
    // The padding record keeps the file size above the count of 10, so the count is not clipped to
    // the file size as it is in the next test.
    appendRecord(bytes, L"pad", std::string(40, 'p'), key);  // makes the file larger than c
    appendHead(bytes, "t");
    appendInt32(bytes, 10);
    const std::string encodedABC = [&] {
        std::string r;
        appendRecord(r, L"t", "abc", key);
        // Dropping the 4-byte length, the 1-byte name "t" and the 4-byte count leaves only the
        // encoded words of "abc".
        return r.substr(4 + 1 + 4);
    }();
    bytes += encodedABC;        // 3 of the 10 words
    // Content byte 3 is encoded with key character 3, so decoding yields 'd'.
    bytes += static_cast<char>(('d' + (key[3] & 0xFF)) & 0xFF);  // half a word: its low byte ...
    bytes += '\0';                                                 // ... and one more
    writeRaw(folder, "x/c.vqd", bytes);
    const std::string content = readArchiveEntry(L"x/c.vqd", L"t");
    ASSERT_EQ(content.size(), 10u);
    EXPECT_EQ(content.substr(0, 4), "abcd");  // the partly present word still has its low byte
    // Bytes 4 to 9 have no word in the file, so each decodes as if its word were 0.
    for (std::size_t i = 4; i < 10; ++i) EXPECT_EQ(content[i], zeroWord(key, i)) << i;
}

TEST(ArchiveCorrupt, ACountBeyondTheFileSizeGivesOnlyTheWordsTheFileHolds) {
    TempFolder folder;
    const std::wstring key = keyOf(L"x");
    // Each count exceeds the file size, so the content stops at the five words actually present
    // and has no zero-filled tail.
    for (int32_t c : {INT32_MAX, 0x40000000, 1 << 20}) {
        std::string bytes;
        appendHead(bytes, "t");
        appendInt32(bytes, c);
        const std::string words = [&] {
            std::string r;
            appendRecord(r, L"t", "hello", key);
            return r.substr(4 + 1 + 4);
        }();
        bytes += words;
        writeRaw(folder, "x/c.vqd", bytes);
        EXPECT_TRUE(archiveHasEntry(L"x/c.vqd", L"t"));
        EXPECT_EQ(readArchiveEntry(L"x/c.vqd", L"t"), "hello") << c;
    }
}

TEST(ArchiveCorrupt, ANegativeOrMissingCountOfTheFoundRecordGivesEmptyContent) {
    TempFolder folder;
    std::string negative;
    appendHead(negative, "t");
    appendInt32(negative, -5);
    appendWords(negative, {1, 2, 3});
    writeRaw(folder, "x/n.vqd", negative);
    EXPECT_TRUE(archiveHasEntry(L"x/n.vqd", L"t"));
    // The name matches, so the entry exists. A negative count yields empty content rather than the
    // not-found sentinel.
    EXPECT_EQ(readArchiveEntry(L"x/n.vqd", L"t"), "");

    std::string missing;
    appendHead(missing, "t");
    // Only 2 of the count's 4 bytes are present. The entry is still found, with empty content.
    missing += "\x01\x00";  // half a count
    writeRaw(folder, "x/m.vqd", missing);
    EXPECT_TRUE(archiveHasEntry(L"x/m.vqd", L"t"));
    EXPECT_EQ(readArchiveEntry(L"x/m.vqd", L"t"), "");
}

TEST(ArchiveCorrupt, RandomBytesNeverHangOrOverAllocate) {
    TempFolder folder;
    // The fixed seed makes every round reproducible, so a failure can be rerun with the same
    // bytes.
    std::mt19937 rng(1234);
    // These values are chosen to hit the marker, the name-length limit, the sign edges and the 4 ×
    // c overflow from the corrupt cases.
    const int32_t interesting[] = {0, 1, 2, 3, 4, -1, -1111, 1023, 1024, INT32_MAX, INT32_MIN, 0x40000000, 0x3FFFFFFF, 7};
    for (int round = 0; round < 400; ++round) {
        std::string bytes;
        const int items = static_cast<int>(rng() % 12);
        for (int i = 0; i < items; ++i) {
            switch (rng() % 4) {
                case 0: appendInt32(bytes, interesting[rng() % (sizeof interesting / sizeof interesting[0])]); break;
                case 1: appendInt32(bytes, static_cast<int32_t>(rng())); break;
                case 2: bytes += "t"; break;
                default: bytes += static_cast<char>(rng()); break;
            }
        }
        writeRaw(folder, "x/r.vqd", bytes);
        (void)archiveHasEntry(L"x/r.vqd", L"t");
        const std::string content = readArchiveEntry(L"x/r.vqd", L"t");
        // Found content is never longer than the file itself, which bounds what a corrupt count
        // can make the reader allocate.
        EXPECT_TRUE(content == notFound || content.size() <= bytes.size()) << round;
        (void)readArchiveEntry(L"x/r.vqd", L"");
    }
}

// The parse rules, the getters and the error path.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cwchar>
#include <optional>

#include "core/ini_reader.h"
#include "core/text.h"
#include "tests/core/files/helpers.h"
#include "tests/support/temp_folder.h"
#include "tests/support/utf16_text.h"
#include "tools/archive/archive_writer.h"

using files_test::CollectingListener;
using testing_support::TempFolder;
using testing_support::utf16Bytes;

namespace {

// Gives each written file a new name, so the process-wide cache never answers with an earlier
// parse.
int fileCounter = 0;

// A reader of a fresh file with this content (a new name each time, so the cache never answers).
INIReader readText(const TempFolder& folder, const std::string& content) {
    // The counter is incremented first, so the first file is cfg/parse1.ini.
    const std::string name = "cfg/parse" + std::to_string(++fileCounter) + ".ini";
    folder.write(name, content);
    INIReader reader(toWString(name));
    // Every case read through here is expected to be readable.
    EXPECT_TRUE(reader.ready);
    return reader;
}

// A reader of the file written with these bytes, and what reading it printed.
struct PrintedRead {
    // A copy of the reader built while standard output was being captured.
    INIReader reader;
    // Everything printed to standard output while the reader was built, such as text-fault
    // warnings.
    std::string out;
};

// Only the construction is captured, since the warnings about a file's text are printed while it
// is read.
PrintedRead readPrinting(const TempFolder& folder, const std::string& name, const std::string& bytes) {
    folder.write(name, bytes);
    testing::internal::CaptureStdout();
    INIReader reader(toWString(name));
    return {reader, testing::internal::GetCapturedStdout()};
}

// One parse rule. The rule string labels a failure, the text becomes a fresh file, and the section
// and key name the lookup.
struct ParseCase {
    const char* rule;
    std::string text;
    const wchar_t* section;
    const wchar_t* key;
    std::optional<std::wstring> value;  // nothing: the key is missing
};

}  // namespace

// Each case is written to its own file and checked both with hasKey and with getString. Some rules
// take two rows, one for the present key and one for the absent key.
TEST(IniParse, RulesTable) {
    TempFolder folder;
    const ParseCase cases[] = {
        {"blanks before ';' are trimmed", "[S]\nKEY=5 ; note\n", L"S", L"KEY", L"5"},
        {"a line that begins with ';' is ignored", "[S]\n;KEY=5\n", L"S", L"KEY", std::nullopt},
        {"the value ends at ';'", "[S]\nKEY=a;b\n", L"S", L"KEY", L"a"},
        {"the value ends at the first ';'", "[S]\nKEY=x ;c;d\n", L"S", L"KEY", L"x"},
        {"a ';' before the '=' makes no key", "[S]\nKEY;=1\n", L"S", L"KEY;", std::nullopt},
        {"the key keeps its blanks", "[S]\nKEY =5\n", L"S", L"KEY ", L"5"},
        {"... so the bare key misses", "[S]\nKEY =5\n", L"S", L"KEY", std::nullopt},
        {"leading blanks stay in the value", "[S]\nKEY= 5\n", L"S", L"KEY", L" 5"},
        {"a leading tab stays in the key", "[S]\n\tKEY=1\n", L"S", L"\tKEY", L"1"},
        {"trailing blanks, tabs and CRs go", "[S]\nK= a b \t\r\n", L"S", L"K", L" a b"},
        {"blanks only give the empty value", "[S]\nK=   \n", L"S", L"K", L""},
        {"further '=' stay in the value", "[S]\nK=a=b\n", L"S", L"K", L"a=b"},
        {"the empty key", "[S]\n=v\n", L"S", L"", L"v"},
        {"a repeated header drops the earlier keys", "[S]\nA=1\n[T]\nX=1\n[S]\nB=2\n", L"S", L"A", std::nullopt},
        {"... and keeps the later ones", "[S]\nA=1\n[T]\nX=1\n[S]\nB=2\n", L"S", L"B", L"2"},
        {"the first of two non-empty values stays", "[S]\nKEY=1\nKEY=2\n", L"S", L"KEY", L"1"},
        {"an empty value is replaced", "[S]\nKEY=\nKEY=2\n", L"S", L"KEY", L"2"},
        {"VALUE=[1] is a header named 1", "[S]\nVALUE=[1]\nK=v\n", L"1", L"K", L"v"},
        {"... and holds no VALUE key", "[S]\nVALUE=[1]\nK=v\n", L"S", L"VALUE", std::nullopt},
        {"keys before the first header are ignored", "K=1\n[S]\nJ=2\n", L"", L"K", std::nullopt},
        {"keys under an empty name are ignored", "[]\nK=1\n", L"", L"K", std::nullopt},
        {"text after ']' is ignored", "[S] trailing\nK=v\n", L"S", L"K", L"v"},
        {"a header line holds no key", "[S]K=1\n", L"S", L"K", std::nullopt},
        {"']' before '[' runs the name to the end", "]x[abc\nK=v\n", L"abc", L"K", L"v"},
        {"names are case-sensitive", "[S]\nKey=v\n", L"S", L"KEY", std::nullopt},
        {"section names too", "[S]\nK=v\n", L"s", L"K", std::nullopt},
        {"a byte-order mark before a header", "\xEF\xBB\xBF[S]\nK=v\n", L"S", L"K", L"v"},
        {"a byte-order mark before a comment", "\xEF\xBB\xBF; comment\n[S]\nK=v\n", L"S", L"K", L"v"},
        {"a byte-order mark on a blank line", "\xEF\xBB\xBF\n[S]\nK=v\n", L"S", L"K", L"v"},
        {"CR LF line ends", "[S]\r\nK=v\r\nJ=w\r\n", L"S", L"J", L"w"},
        {"no final line end", "[S]\nK=v", L"S", L"K", L"v"},
        {"lines without '=' are ignored", "[S]\njust text\nK=v\n", L"S", L"K", L"v"},
        {"invalid UTF-8 truncates the text", "[S]\nA=1\nB=x\xFFy\nC=3\n", L"S", L"B", L"x"},
        {"... and drops the rest", "[S]\nA=1\nB=x\xFFy\nC=3\n", L"S", L"C", std::nullopt},
        {"UTF-8 values", "[S]\nNAME=\xC3\x84rger\n", L"S", L"NAME", L"\u00C4rger"},
    };
    for (const ParseCase& c : cases) {
        INIReader reader = readText(folder, c.text);
        // hasKey must agree with whether a value is expected.
        EXPECT_EQ(reader.hasKey(c.section, c.key), c.value.has_value()) << c.rule;
        if (c.value) {
            EXPECT_EQ(reader.getString(c.section, c.key), *c.value) << c.rule;
        }
    }
}

// "K=1" before any header makes no section. "[]" makes the empty-named one, so A, "" and B give 3.
TEST(IniParse, SectionsThatExist) {
    TempFolder folder;
    INIReader r = readText(folder, "K=1\n[A]\n[]\n[B]\nX=1\n");
    EXPECT_TRUE(r.hasSection(L"A"));
    EXPECT_TRUE(r.hasSection(L"B"));
    EXPECT_TRUE(r.hasSection(L""));  // an empty header creates the empty-named section
    EXPECT_FALSE(r.hasSection(L"C"));
    EXPECT_EQ(r.sections.size(), 3u);
}

// CR before LF is trimmed off each value, so both files parse to equal maps.
TEST(IniParse, CrLfAndLfGiveTheSameValues) {
    TempFolder folder;
    INIReader lf = readText(folder, "[S]\nA=1\nB= two \n[T]\nC=3;x\n");
    INIReader crlf = readText(folder, "[S]\r\nA=1\r\nB= two \r\n[T]\r\nC=3;x\r\n");
    EXPECT_EQ(lf.sections, crlf.sections);
}

// Text saved as UTF-16 after its mark, in either byte order, on the disk or in an archive.
TEST(IniParse, Utf16TextReadsLikeEightBitText) {
    // The eight-bit reading is the reference; the UTF-16 forms below must give equal sections.
    TempFolder folder;
    const INIReader plain = readText(folder, "[SHOWROOM]\r\nCAR=caf\xC3\xA9\r\nTRACK=hall\r\n");
    ASSERT_EQ(plain.sections.at(L"SHOWROOM").at(L"CAR"), L"caf\u00E9");
    const std::u16string text = u"[SHOWROOM]\r\nCAR=caf\u00E9\r\nTRACK=hall\r\n";
    // Both byte orders are checked, each with its own mark as written by utf16Bytes.
    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        EXPECT_EQ(readText(folder, utf16Bytes(text, bigEndian)).sections, plain.sections);
    }
    // The same UTF-16 bytes are also read from an archive entry.
    ASSERT_TRUE(archive_tool::writeArchive(L"content/cars/x/data.vqd", {{L"car.ini", utf16Bytes(text, false)}}));
    INIReader packed(L"content/cars/x/data/car.ini");
    EXPECT_TRUE(packed.ready);
    EXPECT_EQ(packed.sections, plain.sections);
}

// What is no text is named in a warning and read as no file at all: a fault inside the text.
TEST(IniParse, AFileThatIsNoTextIsNamedAndNotRead) {
    TempFolder folder;
    // Little-endian UTF-16 with its mark. Several cases append raw units to it.
    const std::string marked = utf16Bytes(u"[A]\nX=1\n", false);
    const std::pair<std::string, std::string> cases[] = {
        {"cfg/binary.ini", std::string("\x7F" "ELF\x02\x01\x01\0\0\0[A]\nX=1\n", 18)},
        {"cfg/nul_inside.ini", std::string("[A]\nX=1\n\0\0\0\0[B]\nY=2\n", 20)},
        {"cfg/nul_unit_inside.ini", marked + std::string("\0\0", 2) + utf16Bytes(u"Y=2\n", false).substr(2)},
        {"cfg/lone_low.ini", marked + std::string("\x00\xDC" "A\0", 4)},
        {"cfg/high_before_text.ini", marked + std::string("\x00\xD8" "A\0", 4)},
        {"cfg/two_highs_at_the_end.ini", marked + std::string("\x00\xD8\x00\xD8", 4)},
        {"cfg/no_mark.ini", marked.substr(2)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const auto [r, out] = readPrinting(folder, name, bytes);
        EXPECT_FALSE(r.ready);
        EXPECT_EQ(r.textFault, os::SettingsTextFault::NoText);
        EXPECT_TRUE(r.sections.empty());
        // The warning names the file as it was asked for, relative, and says it was ignored.
        EXPECT_EQ(out, "WARNING: settings file " + name + " is no text (binary data, or damaged UTF-16), ignored\n");
    }
}

// What a crash during a save leaves at the end of a file (zero-filled blocks, a write stopped
// inside a character) is dropped with one warning; the text before it reads as it stands.
TEST(IniParse, ADamagedEndIsDroppedAndTheTextBeforeItRead) {
    TempFolder folder;
    const std::u16string text = u"[A]\r\nX=1\r\nCAR=caf\u00E9\r\n";
    // 4096 zeros are appended to make the tail.
    const std::string zeros(4096, '\0');
    struct Case {
        std::string name;
        std::string bytes;
        os::SettingsTextFault fault;
    };
    std::vector<Case> cases = {
        {"eight_bit_zero_tail", "[A]\r\nX=1\r\nCAR=caf\xC3\xA9\r\n" + zeros, os::SettingsTextFault::ZeroTail},
        {"eight_bit_zero_tail_without_line_end", "[A]\r\nX=1\r\nCAR=caf\xC3\xA9" + zeros, os::SettingsTextFault::ZeroTail},
        {"mark_and_zero_tail", "\xEF\xBB\xBF[A]\nX=1\nCAR=caf\xC3\xA9\n" + zeros.substr(0, 1), os::SettingsTextFault::ZeroTail},
    };
    for (const bool bigEndian : {false, true}) {
        const std::string utf16 = utf16Bytes(text, bigEndian);
        const std::string order = bigEndian ? "_be" : "_le";
        cases.push_back({"utf16_zero_tail" + order, utf16 + zeros, os::SettingsTextFault::ZeroTail});
        // An odd count of zeros after UTF-16 still counts as a zero tail, not as a cut character.
        cases.push_back({"utf16_odd_zero_tail" + order, utf16 + zeros.substr(0, 7), os::SettingsTextFault::ZeroTail});
        // One byte of the unit after the mark is a unit cut in half, which gives CutShort.
        cases.push_back({"utf16_cut_at_an_odd_byte" + order, utf16 + utf16Bytes(u"\u20AC", bigEndian).substr(2, 1),
                         os::SettingsTextFault::CutShort});
        // The first half of a pair, alone at the very end or before the zero tail.
        const std::string pair = utf16Bytes(u"\U0001F697", bigEndian).substr(2);
        cases.push_back({"utf16_cut_inside_a_pair" + order, utf16 + pair.substr(0, 2), os::SettingsTextFault::CutShort});
        cases.push_back({"utf16_cut_inside_a_pair_odd" + order, utf16 + pair.substr(0, 3), os::SettingsTextFault::CutShort});
        // A high half followed by zeros counts as CutShort, not ZeroTail.
        cases.push_back({"utf16_cut_inside_a_pair_then_zeros" + order, utf16 + pair.substr(0, 2) + zeros,
                         os::SettingsTextFault::CutShort});
    }
    // Indexed by the fault's numeric value, so ZeroTail must be 1 and CutShort 2 for these texts
    // to line up.
    const std::string message[] = {"", "ends in a run of zero bytes (a save cut off by a crash)",
                                   "is cut short inside a character"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "cfg/" + c.name + ".ini";
        auto [r, out] = readPrinting(folder, name, c.bytes);
        EXPECT_TRUE(r.ready);
        EXPECT_EQ(r.textFault, c.fault);
        EXPECT_EQ(r.getString(L"A", L"X"), L"1");
        EXPECT_EQ(r.getString(L"A", L"CAR"), L"caf\u00E9");
        // Nothing of the dropped tail survives in text, not even a single zero character.
        EXPECT_EQ(r.text.find(L'\0'), std::wstring::npos);
        EXPECT_EQ(out, "WARNING: settings file " + name + " " + message[static_cast<int>(c.fault)] +
                           ", read as far as it goes\n");
    }
}

// UTF-16 cut at any byte, or followed by zeros after the cut: never refused, and every line that
// the cut leaves whole reads as it stands.
TEST(IniParse, Utf16CutAtAnyByteKeepsItsWholeLines) {
    TempFolder folder;
    // The text holds a surrogate pair and two accented letters. Any cut can land inside a pair or
    // a unit.
    const std::u16string text = u"[A]\r\nCAR=\U0001F697 gt\r\nX=1\r\nNAME=\u00E9t\u00E9\r\n";
    const std::pair<const wchar_t*, std::wstring> keys[] = {
        {L"CAR", L"\U0001F697 gt"}, {L"X", L"1"}, {L"NAME", L"\u00E9t\u00E9"}};
    for (const bool bigEndian : {false, true}) {
        const std::string whole = utf16Bytes(text, bigEndian);
        // A cut of 2 keeps only the mark; the largest cut keeps the whole file.
        for (std::size_t cut = 2; cut <= whole.size(); ++cut) {
            // Each cut is read once bare and once followed by 512 zero bytes.
            for (const std::string& tail : {std::string(), std::string(512, '\0')}) {
                SCOPED_TRACE(std::to_string(cut) + (bigEndian ? " big endian" : " little endian") +
                             (tail.empty() ? "" : " then zeros"));
                const std::string bytes = whole.substr(0, cut) + tail;
                auto [r, out] = readPrinting(folder, "cfg/cut" + std::to_string(++fileCounter) + ".ini", bytes);
                // No cut may leave the reader unready; the printed warning is shown on failure.
                ASSERT_TRUE(r.ready) << out;
                // A line is whole when its line end survived the cut.
                const std::u16string kept = text.substr(0, (cut - 2) / 2);
                for (const auto& [key, value] : keys) {
                    const std::size_t line = kept.find(std::u16string(key, key + std::wcslen(key)) + u"=");
                    // A key is checked only when the "\n" after its line survived. A line cut
                    // inside the pair never has that "\n".
                    if (line != std::u16string::npos && kept.find(u"\n", line) != std::u16string::npos) {
                        EXPECT_EQ(r.getString(L"A", key), value) << toString(key);
                    }
                }
            }
        }
    }
}

// A file of nothing but zero bytes is an empty file that says why.
TEST(IniParse, AFileOfZeroBytesReadsAsEmpty) {
    TempFolder folder;
    // One zero byte, 4096 of them, and a little-endian mark followed by eight zeros are each read
    // as an empty file.
    for (const std::string& bytes : {std::string(1, '\0'), std::string(4096, '\0'), "\xFF\xFE" + std::string(8, '\0')}) {
        SCOPED_TRACE(bytes.size());
        const std::string name = "cfg/zeros" + std::to_string(bytes.size()) + ".ini";
        const auto [r, out] = readPrinting(folder, name, bytes);
        EXPECT_TRUE(r.ready);
        EXPECT_EQ(r.textFault, os::SettingsTextFault::ZeroTail);
        EXPECT_TRUE(r.sections.empty());
        EXPECT_TRUE(r.text.empty());
        // Only the start of the warning is matched.
        EXPECT_NE(out.find("WARNING: settings file " + name + " ends in a run of zero bytes"), std::string::npos) << out;
    }
}

// text keeps the byte-order mark as U+FEFF, even though parsing skips it.
TEST(IniParse, TheTextIsKept) {
    TempFolder folder;
    INIReader r = readText(folder, "\xEF\xBB\xBF[S]\nK=v\n");
    EXPECT_EQ(r.text, L"\uFEFF[S]\nK=v\n");
}

// KEY=2 is reported once and KEY keeps 1. Filling the empty E with 3 is no duplicate and sends no
// message.
TEST(IniParse, DuplicateKeyReport) {
    TempFolder folder;
    CollectingListener listener;
    folder.write("cfg/dup.ini", "[S]\nKEY=1\nKEY=2\nE=\nE=3\n");
    INIReader r(L"cfg/dup.ini");
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0],
              L"INIReader: cfg/dup.ini > ERROR: MULTIPLE KEY FOUND IN FILE cfg/dup.ini [S] KEY STILL USING OLD VALUE: 1");
    EXPECT_EQ(r.getString(L"S", L"E"), L"3");
}

// ---- getters -----------------------------------------------------------------------------------

TEST(IniGetters, GetInt) {
    // Leading digits are read and the rest ignored. "3.7" gives 3, "0x10" gives 0 and leading
    // blanks or a tab are skipped. Overflow clamps to INT_MAX or INT_MIN. Empty and missing values
    // give 0.
    TempFolder folder;
    INIReader r = readText(folder,
                           "[S]\nA=12abc\nB=3.7\nC=0x10\nD= -7\nE=+5\nF=abc\nG=99999999999\nH=-99999999999\n"
                           "I=\nJ=2147483647\nK=-2147483648\nL=\t42\n");
    const std::pair<const wchar_t*, int> expected[] = {
        {L"A", 12}, {L"B", 3},       {L"C", 0},          {L"D", -7},         {L"E", 5},  {L"F", 0},
        {L"G", INT_MAX}, {L"H", INT_MIN}, {L"I", 0}, {L"J", INT_MAX}, {L"K", INT_MIN}, {L"L", 42}, {L"MISSING", 0},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(r.getInt(L"S", key), value) << toString(key);
}

// Parsing stops at the first character that is not a number, so "2,5" gives 2.
TEST(IniGetters, GetFloat) {
    TempFolder folder;
    INIReader r = readText(folder,
                           "[S]\nA=1.5e3\nB=2,5\nC=   \nD=-0.25\nE=.5\nF=abc\nG=0x10\nH=inf\nI=\v\nJ= 3\n"
                           "K=1e39\nL=-1e39\nM=0.1\nN=1e-50\nO=7;x\n");
    EXPECT_EQ(r.getFloat(L"S", L"A"), 1500.0f);
    EXPECT_EQ(r.getFloat(L"S", L"B"), 2.0f);
    EXPECT_EQ(r.getFloat(L"S", L"C"), 0.0f);  // stored empty
    EXPECT_EQ(r.getFloat(L"S", L"D"), -0.25f);
    EXPECT_EQ(r.getFloat(L"S", L"E"), 0.5f);
    EXPECT_EQ(r.getFloat(L"S", L"F"), 0.0f);
    EXPECT_EQ(r.getFloat(L"S", L"G"), 0.0f);  // only decimal syntax
    EXPECT_EQ(r.getFloat(L"S", L"H"), 0.0f);
    EXPECT_EQ(r.getFloat(L"S", L"I"), 0.0f);  // one white-space character
    EXPECT_EQ(r.getFloat(L"S", L"J"), 3.0f);
    // 1e39 is beyond float range and gives infinity of the same sign.
    EXPECT_TRUE(std::isinf(r.getFloat(L"S", L"K")) && r.getFloat(L"S", L"K") > 0);
    EXPECT_TRUE(std::isinf(r.getFloat(L"S", L"L")) && r.getFloat(L"S", L"L") < 0);
    EXPECT_EQ(r.getFloat(L"S", L"M"), static_cast<float>(0.1));  // parsed as double, rounded to float
    // 1e-50 is below the smallest float and gives 0.
    EXPECT_EQ(r.getFloat(L"S", L"N"), 0.0f);
    // The value was stored as "7", since ';' ends it.
    EXPECT_EQ(r.getFloat(L"S", L"O"), 7.0f);
    EXPECT_EQ(r.getFloat(L"S", L"MISSING"), 0.0f);
}

// Tokens are split at commas and empty tokens are skipped. Fewer than three give a zero vector and
// NOT_3_ELEMENTS, an empty value gives zeros without a report, and a missing key reports
// KEY_NOT_FOUND.
TEST(IniGetters, GetVec3f) {
    TempFolder folder;
    CollectingListener listener;
    INIReader r = readText(folder,
                           "[S]\nA=1,2,3\nB=1,2,3,4\nC=1,,2\nD=,1,2,3\nE=1,2\nF=1, 2 , 3\nG=\nH=1,2,\nI=1,2,,3\n"
                           "J=-1.5e1,2,abc\n");
    auto expectVec = [&](const wchar_t* key, vec3f v) {
        const vec3f got = r.getVec3f(L"S", key);
        EXPECT_EQ(got, v) << toString(key) << ": " << got.x << "," << got.y << "," << got.z;
    };
    expectVec(L"A", {1, 2, 3});
    expectVec(L"B", {1, 2, 3});
    expectVec(L"D", {1, 2, 3});  // commas before a token are skipped
    expectVec(L"F", {1, 2, 3});
    expectVec(L"I", {1, 2, 0});  // the third token ",3" parses as 0
    expectVec(L"J", {-15, 2, 0});
    EXPECT_TRUE(listener.messages.empty());
    expectVec(L"G", {0, 0, 0});  // empty: no report
    EXPECT_TRUE(listener.messages.empty());
    // "1,,2" holds only two tokens, so it is reported like E and H.
    expectVec(L"C", {0, 0, 0});
    expectVec(L"E", {0, 0, 0});
    expectVec(L"H", {0, 0, 0});
    EXPECT_EQ(listener.messages, (std::vector<std::wstring>{L"INIReader: " + r.fileName + L" > NOT_3_ELEMENTS: [S] C",
                                                             L"INIReader: " + r.fileName + L" > NOT_3_ELEMENTS: [S] E",
                                                             L"INIReader: " + r.fileName + L" > NOT_3_ELEMENTS: [S] H"}));
    listener.messages.clear();
    expectVec(L"MISSING", {0, 0, 0});
    EXPECT_EQ(listener.messages, (std::vector<std::wstring>{L"INIReader: " + r.fileName + L" > KEY_NOT_FOUND: [S] MISSING"}));
}

// The limit is 1255 characters after trimming. ok is "1,2," (4), 1250 blanks and "3", which makes
// 1255. tooLongValue is 4 plus 1252 threes, which makes 1256.
TEST(IniGetters, GetVec3fLengthLimit) {
    TempFolder folder;
    CollectingListener listener;
    const std::string ok = "1,2," + std::string(1255 - 4 - 1, ' ') + "3";  // 1255 characters
    const std::string tooLong = ok + " ";                                  // 1256 before trimming ...
    const std::string tooLongValue = "1,2," + std::string(1256 - 4, '3');  // 1256 characters
    ASSERT_EQ(ok.size(), 1255u);
    INIReader r = readText(folder, "[S]\nOK=" + ok + "\nLONG=" + tooLongValue + "\nTRIM=" + tooLong + "\n");
    EXPECT_EQ(r.getVec3f(L"S", L"OK"), vec3f(1, 2, 3));
    EXPECT_EQ(r.getVec3f(L"S", L"TRIM"), vec3f(1, 2, 3));  // ... but 1255 after trimming
    EXPECT_TRUE(listener.messages.empty());
    testing::internal::CaptureStdout();
    EXPECT_EQ(r.getVec3f(L"S", L"LONG"), vec3f(0, 0, 0));
    // The overlong case is printed to standard output even without warningsAsErrors, besides going
    // to the listener.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: STRING_LONGER_THAN_1256 [S] LONG\n");
    EXPECT_EQ(listener.messages, (std::vector<std::wstring>{L"INIReader: " + r.fileName + L" > STRING_LONGER_THAN_1256: [S] LONG"}));
}

// Unlike getVec3f, these fill missing tokens with 0 without a report and ignore extra tokens, so
// "1,,2" gives {1, 2}. Only the two missing keys are reported.
TEST(IniGetters, GetVec2fAndVec4f) {
    TempFolder folder;
    CollectingListener listener;
    INIReader r = readText(folder, "[S]\nA=1,2,3\nB=7\nC=\nD=1,,2\nE=1,2,3,4\nF=1,2\nG=1,2,3,4,5\nH=,,1\nI=1,2,3,\n");
    auto eq2 = [](vec2f a, vec2f b) { return a.x == b.x && a.y == b.y; };
    auto eq4 = [](vec4f a, vec4f b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; };
    EXPECT_TRUE(eq2(r.getVec2f(L"S", L"A"), {1, 2}));
    EXPECT_TRUE(eq2(r.getVec2f(L"S", L"B"), {7, 0}));
    EXPECT_TRUE(eq2(r.getVec2f(L"S", L"C"), {0, 0}));
    EXPECT_TRUE(eq2(r.getVec2f(L"S", L"D"), {1, 2}));
    EXPECT_TRUE(eq4(r.getVec4f(L"S", L"E"), {1, 2, 3, 4}));
    EXPECT_TRUE(eq4(r.getVec4f(L"S", L"F"), {1, 2, 0, 0}));
    EXPECT_TRUE(eq4(r.getVec4f(L"S", L"G"), {1, 2, 3, 4}));  // the fourth token "4,5" parses as 4
    EXPECT_TRUE(eq4(r.getVec4f(L"S", L"H"), {1, 0, 0, 0}));
    EXPECT_TRUE(eq4(r.getVec4f(L"S", L"I"), {1, 2, 3, 0}));
    EXPECT_TRUE(eq4(r.getVec4f(L"S", L"C"), {0, 0, 0, 0}));
    EXPECT_TRUE(listener.messages.empty());  // no report for missing tokens
    EXPECT_TRUE(eq2(r.getVec2f(L"S", L"MISSING"), {0, 0}));
    EXPECT_TRUE(eq4(r.getVec4f(L"S", L"MISSING"), {0, 0, 0, 0}));
    EXPECT_EQ(listener.messages.size(), 2u);
}

// "0." followed by 3000 zeros and "1" is 10^-3001, and e3001 brings it back to 1. The 5000-blank
// gaps do not bother getVec2f or getVec4f.
TEST(IniGetters, ValuesOfAnyLength) {
    TempFolder folder;
    const std::string big(20000, 'v');
    const std::string numbers = "1" + std::string(5000, ' ') + ",2" + std::string(5000, ' ') + ",3,4";
    const std::string zeros = std::string(4000, '0') + "42";
    const std::string decimals = "0." + std::string(3000, '0') + "1e3001";
    INIReader r = readText(folder, "[S]\nBIG=" + big + "\nN=" + numbers + "\nZ=" + zeros + "\nD=" + decimals + "\n");
    EXPECT_EQ(r.getString(L"S", L"BIG"), toWString(big));
    const vec2f v2 = r.getVec2f(L"S", L"N");
    EXPECT_EQ(v2.x, 1.0f);
    EXPECT_EQ(v2.y, 2.0f);
    const vec4f v4 = r.getVec4f(L"S", L"N");
    EXPECT_EQ(v4.x, 1.0f);
    EXPECT_EQ(v4.y, 2.0f);
    EXPECT_EQ(v4.z, 3.0f);
    EXPECT_EQ(v4.w, 4.0f);
    EXPECT_EQ(r.getInt(L"S", L"Z"), 42);
    EXPECT_FLOAT_EQ(r.getFloat(L"S", L"D"), 1.0f);
    EXPECT_EQ(r.getVec3f(L"S", L"N"), vec3f(0, 0, 0));  // 10000+ characters: the getVec3f limit
}

// hasSection and hasKey neither add sections nor report misses.
TEST(IniGetters, LookupsCreateNothingAndReportNothing) {
    TempFolder folder;
    CollectingListener listener;
    INIReader r = readText(folder, "[S]\nK=v\n");
    EXPECT_FALSE(r.hasSection(L"T"));
    EXPECT_FALSE(r.hasKey(L"T", L"K"));
    EXPECT_FALSE(r.hasKey(L"S", L"X"));
    EXPECT_TRUE(r.hasKey(L"S", L"K"));
    EXPECT_FALSE(r.hasSection(L"T"));
    EXPECT_TRUE(listener.messages.empty());
    EXPECT_TRUE(r.getKeys(L"T").empty());  // getKeys adds the section
    EXPECT_TRUE(r.hasSection(L"T"));
    EXPECT_EQ(r.getKeys(L"S").at(L"K"), L"v");
}

// ---- verbose -----------------------------------------------------------------------------------

TEST(IniVerbose, NumericGettersPrintWhatTheyRead) {
    // Verbose output prints ints with %d, floats with six decimals and vectors with three, each
    // under "[section] key:".
    TempFolder folder;
    INIReader r = readText(folder, "[S]\nI=5\nF=1.5\nV=1,2,3\nE=\n");
    r.setVerbose(true);
    EXPECT_TRUE(r.verbose);
    testing::internal::CaptureStdout();
    r.getInt(L"S", L"I");
    r.getFloat(L"S", L"F");
    r.getVec3f(L"S", L"V");
    r.getInt(L"S", L"E");    // empty: nothing printed
    r.getFloat(L"S", L"E");
    r.getString(L"S", L"I");  // getString never prints
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[S] I: 5\n[S] F: 1.500000\n[S] V: (1.000,2.000,3.000)\n");
    r.setVerbose(false);
    EXPECT_FALSE(r.verbose);
}

// ---- error path --------------------------------------------------------------------------------

TEST(IniErrors, ListenerReceivesTheMessageUnlessSilent) {
    // Building a reader for a missing file sends nothing. Each getter then reports KEY_NOT_FOUND
    // with the file name, and silent stops the reports.
    TempFolder folder;
    CollectingListener listener;
    INIReader missing(L"cfg/none.ini");
    EXPECT_FALSE(missing.ready);
    EXPECT_TRUE(listener.messages.empty());  // a missing file is no error
    EXPECT_EQ(missing.getString(L"S", L"K"), L"");
    EXPECT_EQ(missing.getInt(L"S", L"I"), 0);
    EXPECT_EQ(listener.messages, (std::vector<std::wstring>{L"INIReader: cfg/none.ini > KEY_NOT_FOUND: [S] K",
                                                             L"INIReader: cfg/none.ini > KEY_NOT_FOUND: [S] I"}));
    listener.messages.clear();
    missing.silent = true;
    missing.getString(L"S", L"K");
    EXPECT_TRUE(listener.messages.empty());
}

// Without warningsAsErrors a miss goes only to the listener, which is not installed here, so
// nothing is printed.
TEST(IniErrors, WithoutWarningsAsErrorsNothingIsPrinted) {
    TempFolder folder;
    INIReader missing(L"cfg/none.ini");
    testing::internal::CaptureStdout();
    missing.getString(L"S", L"K");
    missing.getVec3f(L"S", L"K");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

namespace {
// The error line goes to standard output; the death test matches what the child writes to standard
// error, so standard output is sent there first.
void stdoutToStderr() {
    // Flushing first keeps anything already buffered from landing on the redirected stream out of
    // order.
    std::fflush(stdout);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
}
}  // namespace

// warningsAsErrors is set inside the child process. A present key passes, but the first missing
// key ends the process before "still running" can be printed.
TEST(IniErrorsDeathTest, WarningsAsErrorsEndTheProgramOnAMissingKey) {
    TempFolder folder;
    folder.write("cfg/w.ini", "[S]\nK=v\n");
    EXPECT_EXIT(
        {
            stdoutToStderr();
            INIReader::warningsAsErrors = true;
            INIReader r(L"cfg/w.ini");
            r.getString(L"S", L"K");  // present: fine
            r.getInt(L"S", L"MISSING");
            std::fprintf(stderr, "still running\n");
        },
        testing::ExitedWithCode(154), "INIReader Error: cfg/w.ini > KEY_NOT_FOUND: \\[S\\] MISSING\n");
}

// A duplicate key ends the program during construction already.
TEST(IniErrorsDeathTest, WarningsAsErrorsEndTheProgramOnADuplicateKey) {
    TempFolder folder;
    folder.write("cfg/d.ini", "[S]\nK=1\nK=2\n");
    EXPECT_EXIT(
        {
            stdoutToStderr();
            INIReader::warningsAsErrors = true;
            INIReader r(L"cfg/d.ini");
        },
        testing::ExitedWithCode(154),
        "INIReader Error: cfg/d.ini > ERROR: MULTIPLE KEY FOUND IN FILE cfg/d.ini \\[S\\] K STILL USING OLD VALUE: 1");
}

// Each EXPECT_EXIT runs in a fresh child, so warningsAsErrors is set again before the second
// check. 1300 characters exceeds the getVec3f limit.
TEST(IniErrorsDeathTest, WarningsAsErrorsEndTheProgramOnShortOrLongVectors) {
    TempFolder folder;
    folder.write("cfg/v.ini", "[S]\nV=1,2\nL=" + std::string(1300, '1') + "\n");
    EXPECT_EXIT(
        {
            stdoutToStderr();
            INIReader::warningsAsErrors = true;
            INIReader r(L"cfg/v.ini");
            r.getVec3f(L"S", L"V");
        },
        testing::ExitedWithCode(154), "INIReader Error: cfg/v.ini > NOT_3_ELEMENTS: \\[S\\] V");
    EXPECT_EXIT(
        {
            stdoutToStderr();
            INIReader::warningsAsErrors = true;
            INIReader r(L"cfg/v.ini");
            r.getVec3f(L"S", L"L");
        },
        testing::ExitedWithCode(154), "INIReader Error: cfg/v.ini > STRING_LONGER_THAN_1256: \\[S\\] L");
}

// Even with warningsAsErrors, a missing file and the hasKey and hasSection lookups do not end the
// program. The exit status is 0 only if the reader stayed not ready.
TEST(IniErrorsDeathTest, AMissingFileAloneIsNoError) {
    TempFolder folder;
    EXPECT_EXIT(
        {
            INIReader::warningsAsErrors = true;
            INIReader r(L"cfg/none.ini");
            r.hasKey(L"S", L"K");
            r.hasSection(L"S");
            std::exit(r.ready ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

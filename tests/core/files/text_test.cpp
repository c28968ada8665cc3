// Text conversions, trimming, translation and the edge trigger.
#include <gtest/gtest.h>

#include "core/edge_trigger.h"
#include "core/text.h"

TEST(Text, ToWStringKeepsEveryByte) {
    EXPECT_EQ(toWString("abc"), L"abc");
    const std::wstring w = toWString(std::string("a\0\x7f\x80\xff", 5));
    ASSERT_EQ(w.size(), 5u);
    EXPECT_EQ(w[1], L'\0');
    EXPECT_EQ(w[2], 0x7F);
    EXPECT_EQ(w[3], 0x80);  // Latin-1
    EXPECT_EQ(w[4], 0xFF);
    EXPECT_EQ(toWString(""), L"");
}

TEST(Text, ToStringTakesTheLowEightBits) {
    EXPECT_EQ(toString(L"\u0141"), "\x41");
    EXPECT_EQ(toString(L"abc"), "abc");
    EXPECT_EQ(toString(L"\u00FF\u0100"), std::string("\xff\0", 2));
    EXPECT_EQ(toString(L"x\U0001F600").size(), 2u);
}

TEST(Text, Utf8ToWString) {
    EXPECT_EQ(utf8ToWString("\xEF\xBB\xBF\x41"), L"\uFEFFA");   // the byte-order mark stays
    EXPECT_EQ(utf8ToWString("\x41\xFF\x42"), L"A");             // stops at the first invalid byte
    EXPECT_EQ(utf8ToWString(""), L"");
    EXPECT_EQ(utf8ToWString(nullptr, 0), L"");
    EXPECT_EQ(utf8ToWString("\xC3\x84\xE2\x82\xAC"), L"\u00C4\u20AC");
    EXPECT_EQ(utf8ToWString("\xF0\x9F\x98\x80!"), L"\U0001F600!");  // one wide character per code point
    EXPECT_EQ(utf8ToWString("ab\xE2\x82"), L"ab");                  // incomplete at the end
    EXPECT_EQ(utf8ToWString("ab\xE2\x82x"), L"ab");                 // bad continuation
    EXPECT_EQ(utf8ToWString("a\xC0\x80z"), L"a");                   // overlong
    EXPECT_EQ(utf8ToWString("a\xED\xA0\x80z"), L"a");               // encoded surrogate
    EXPECT_EQ(utf8ToWString("a\xF4\x90\x80\x80z"), L"a");           // beyond U+10FFFF
    EXPECT_EQ(utf8ToWString("a\x80z"), L"a");                       // stray continuation byte
    EXPECT_EQ(utf8ToWString(std::string("a\0b", 3)), std::wstring(L"a\0b", 3));
    EXPECT_EQ(utf8ToWString("abcdef", 3), L"abc");
}

TEST(Text, WStringToUtf8) {
    EXPECT_EQ(wstringToUtf8(L"A\u00C4\u20AC\U0001F600"), "A\xC3\x84\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(wstringToUtf8(L""), "");
    EXPECT_EQ(wstringToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");  // unpaired surrogate
    const std::wstring all = L"x\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF";
    EXPECT_EQ(utf8ToWString(wstringToUtf8(all)), all);
}

TEST(Text, Trim) {
    EXPECT_EQ(trim(L"\t x y \r\n"), L"x y");
    EXPECT_EQ(trim(L"   "), L"");
    EXPECT_EQ(trim(L""), L"");
    EXPECT_EQ(trim(L"\v\fa\v\f"), L"a");
    EXPECT_EQ(trim(L"a  b"), L"a  b");
}

TEST(Text, CrLfToLfJoinsOnlyPairs) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {"a\r\nb\r\n", "a\nb\n"},
        {"\r\n\r\n", "\n\n"},
        {"\r\r\n", "\r\n"},          // only the CR next to the LF goes
        {"a\rb", "a\rb"},              // a CR on its own stays
        {"a\r", "a\r"},                // also at the end
        {"\n\r", "\n\r"},              // LF CR is no pair
        {std::string("x\0\r\ny", 5), std::string("x\0\ny", 4)},
    };
    for (const Case& c : cases) {
        std::string bytes = c.in;
        crLfToLf(bytes);
        EXPECT_EQ(bytes, c.out);
    }
}

TEST(Text, TranslateReturnsItsArgument) {
    EXPECT_EQ(translate(L"Quit"), L"Quit");
    EXPECT_EQ(translate(L""), L"");
}

TEST(EdgeTriggerTest, RisingEdgesOnly) {
    EdgeTrigger t;
    EXPECT_FALSE(t.fired);
    EXPECT_FALSE(t.held);
    const bool inputs[] = {true, true, false, true, false, false, true};
    const bool expected[] = {true, false, false, true, false, false, true};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(t.update(inputs[i]), expected[i]) << i;
}

/*
 * Checks text formatting through wsprintfW and wsprintfA, then the lstr functions that compare,
 * copy, join and measure strings. Two helpers run one format each into a local buffer, and most
 * tests compare their results with a table. Conversions between 8-bit and UTF-16 text depend on
 * the code page in WINLAYER_ACP, so the tests that need a certain one set it first and remove it
 * at the end.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "test_support.h"
#include "windows.h"

using testsupport::W;

namespace {

// The buffer is larger than the 1024 units at which output stops, so a long result still fits.
// Comparing the returned count with the length up to the first NUL also catches a NUL placed
// inside the text. The arguments pass on unchecked, so each must have the type that its conversion
// reads.
template <typename... Args>
std::u16string fmtW(const char16_t* format, Args... args) {
    WCHAR buf[1100];
    int n = wsprintfW(buf, format, args...);
    EXPECT_EQ(n, lstrlenW(buf));
    return std::u16string(buf);
}

// The 8-bit counterpart: both the count and the length are in bytes, so a double-byte character
// counts as 2.
template <typename... Args>
std::string fmtA(const char* format, Args... args) {
    char buf[1100];
    int n = wsprintfA(buf, format, args...);
    EXPECT_EQ(n, lstrlenA(buf));
    return std::string(buf);
}

TEST(WsprintfW, Conversions) {
    setenv("WINLAYER_ACP", "1252", 1);
    struct Case {
        const char* expect;  // UTF-8
        // Filled while the table is being built, so all the formatting runs before the loop starts
        // and the code page must be set before the table. For numbers, precision is a minimum
        // count of digits: 7 with %3.3u gives 007. The width includes the sign, so -42 with %05d
        // gives -0042, and %#x adds no prefix to zero.
        std::u16string got;
    } cases[] = {
        {"42", fmtW(u"%d", 42)},
        {"-42", fmtW(u"%i", -42)},
        {"-2147483648", fmtW(u"%d", INT_MIN)},
        {"4294967295", fmtW(u"%u", 0xFFFFFFFFu)},
        {"7 -7", fmtW(u"%lu %ld", 7u, -7)},
        {"ff ABCDEF", fmtW(u"%x %X", 255, 0xABCDEF)},
        {"0000001F", fmtW(u"%08X", 0x1F)},
        {"0xff 0", fmtW(u"%#x %#x", 255, 0)},
        {"   42|42   |", fmtW(u"%5d|%-5d|", 42, 42)},
        {"-0042", fmtW(u"%05d", -42)},
        {"5 05 007 05", fmtW(u"%1.1u %2.2u %3.3u %2.2d", 5u, 5u, 7u, 5)},
        {"3.05", fmtW(u"%u%s%2.2u", 3u, u".", 5u)},
        {"-12,5", fmtW(u"-%d%s%1.1u", 12, u",", 5u)},
        {"Item1 Color15", fmtW(u"Item%d Color%d", 1, 15)},
        {"abc|abc|abc", fmtW(u"%s|%ls|%hs", u"abc", u"abc", "abc")},
        {"Group        |", fmtW(u"%-13s|", u"Group")},
        {"   ab|ab", fmtW(u"%5s|%.2s", u"ab", u"abcdef")},
        {"Z", fmtW(u"%c", u'Z')},
        {"€ €", fmtW(u"%hs %hc", "\x80", '\x80')},
        {"100%", fmtW(u"100%%")},
        {"(null)", fmtW(u"%s", static_cast<const WCHAR*>(nullptr))},
        {"日本,x,y,1,0,1", fmtW(u"%s,%s,%s,%1u,%1u,%1u", u"日本", u"x", u"y", 1u, 0u, 1u)},
        {"Printing page 2 of 10", fmtW(u"Printing page %d of %d", 2, 10)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, W(c.expect)) << c.expect;
    unsetenv("WINLAYER_ACP");
}

// The text conversions by width: s and c in the caller's width, S and C in the other one, h
// always 8-bit and l (or w) always UTF-16; a prefixed character of value zero gives nothing;
// a number's precision of 0 still shows a zero. Every conversion takes its argument, so the
// ones after it stay in place.
TEST(WsprintfW, TextWidthsAndPrefixes) {
    setenv("WINLAYER_ACP", "1252", 1);
    // The h prefix on a number keeps only its low 16 bits: 0x1FFFB becomes 0xFFFB, which is -5
    // when signed. A zero character vanishes, so "a%lcb" gives "ab", while %d prints the same zero
    // as a digit.
    struct Case {
        const char* expect;  // UTF-8
        std::u16string got;
    } wide[] = {
        {"abc 7", fmtW(u"%S %d", "abc", 7)},
        {"x 7", fmtW(u"%C %d", 'x', 7)},
        {"\u20ac|\u20ac", fmtW(u"%S|%C", "\x80", '\x80')},
        {"ab|ab  |", fmtW(u"%.2S|%-4S|", "abcd", "ab")},
        {"n|n|w|w|w", fmtW(u"%hs|%hS|%ls|%lS|%ws", "n", "n", u"w", u"w", u"w")},
        {"n|n|w|w", fmtW(u"%hc|%hC|%lc|%lC", 'n', 'n', u'w', u'w')},
        {"ab|ab|a0b", fmtW(u"a%lcb|a%hcb|a%db", 0, 0, 0)},
        {"(null) 3", fmtW(u"%S %d", static_cast<const char*>(nullptr), 3)},
        {"0|7|00|1f|1F", fmtW(u"%.0d|%.0u|%.2x|%Ix|%IX", 0, 7u, 0, 31, 31)},
        {"-5|65535", fmtW(u"%hd|%hu", 0x1FFFB, 0xFFFF)},
    };
    for (const Case& c : wide) EXPECT_EQ(c.got, W(c.expect)) << c.expect;
    // Here S and C read UTF-16, the reverse of the wide table. The expected text is raw code page
    // bytes and is compared without conversion, so the euro sign is the single byte 80.
    struct NarrowCase {
        const char* expect;  // in code page 1252
        std::string got;
    } narrow[] = {
        {"abc 7", fmtA("%S %d", u"abc", 7)},
        {"x 7", fmtA("%C %d", u'x', 7)},
        {"\x80|\x80", fmtA("%S|%C", u"\u20ac", u'\u20ac')},
        {"n|n|w|w|w", fmtA("%hs|%hS|%ls|%lS|%ws", "n", "n", u"w", u"w", u"w")},
        {"ab", fmtA("a%hcb", 0)},
    };
    for (const NarrowCase& c : narrow) EXPECT_EQ(c.got, c.expect) << c.expect;
    unsetenv("WINLAYER_ACP");
}

TEST(WsprintfW, OutputStopsAt1024Characters) {
    std::u16string big(2000, u'x');
    // Larger than the 2000-character input, so the whole text would fit if it were not cut.
    WCHAR buf[2100];
    EXPECT_EQ(wsprintfW(buf, u"%s", big.c_str()), 1023);
    EXPECT_EQ(buf[1023], 0);
    EXPECT_EQ(lstrlenW(buf), 1023);
    // The width does not fit in 32 bits. The padding comes before the number, so the limit is
    // reached before the digit or the bar is written.
    EXPECT_EQ(wsprintfW(buf, u"%99999999999d|", 1), 1023);  // a huge width neither overflows nor overruns
}

TEST(WsprintfA, ConversionsInTheSystemCodePage) {
    setenv("WINLAYER_ACP", "1252", 1);
    EXPECT_EQ(fmtA("%-13s|", "Group 1"), "Group 1      |");
    EXPECT_EQ(fmtA("%d/%d", 7, 100), "7/100");
    EXPECT_EQ(fmtA("%s %ls %lc", "a", u"caf\u00e9", u'\u20ac'), "a caf\xE9 \x80");
    setenv("WINLAYER_ACP", "932", 1);
    // A precision never splits a double-byte character.
    EXPECT_EQ(fmtA("%.3s|%ls", "\x93\xFA\x96\x7B", u"日"), "\x93\xFA|\x93\xFA");
    unsetenv("WINLAYER_ACP");
}

// The order is that of a dictionary and not of the character codes: "a" comes before "B" although
// B has the lower code. A null string sorts before any other and equals another null. The results
// must be exactly -1, 0 or 1, not just of the right sign.
TEST(Lstr, CompareFollowsCollation) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int cmp;   // lstrcmpW
        int cmpi;  // lstrcmpiW
    } cases[] = {
        {u"abc", u"abc", 0, 0},
        {u"abc", u"ABC", -1, 0},      // lower case first, equal without case
        {u"a", u"B", -1, -1},         // not the code order
        {u"Zeta", u"alpha", 1, 1},
        {u"_x", u"a", -1, -1},        // symbols before letters
        {u"9", u"a", -1, -1},         // digits before letters
        {u"!", u"0", -1, -1},
        {u"ab", u"abc", -1, -1},
        {u"", u"", 0, 0},
        {u"", u"a", -1, -1},
        {u"\u00c9cole", u"\u00e9cole", 1, 0},
        {u"\u00e9", u"f", -1, -1},    // accented letters sort with their base letter
        {u"e", u"\u00e9", -1, -1},
        {u"\u0416", u"\u0436", 1, 0}, // Cyrillic case
        {nullptr, u"a", -1, -1},
        {u"a", nullptr, 1, 1},
        {nullptr, nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lstrcmpW(c.a, c.b), c.cmp) << testsupport::U8(c.a ? c.a : u"(null)");
        EXPECT_EQ(lstrcmpiW(c.a, c.b), c.cmpi) << testsupport::U8(c.a ? c.a : u"(null)");
    }
}

// The count given to lstrcpynW includes the terminator: 4 copies "abc", and 7 is the exact fit for
// "abcdef".
TEST(Lstr, CopyAndLength) {
    WCHAR buf[16];
    struct Case {
        int n;
        const char16_t* expect;
    } cases[] = {{10, u"abcdef"}, {7, u"abcdef"}, {4, u"abc"}, {1, u""}};
    for (const Case& c : cases) {
        std::fill(std::begin(buf), std::end(buf), u'#');
        EXPECT_EQ(lstrcpynW(buf, u"abcdef", c.n), buf);
        EXPECT_EQ(std::u16string(buf), c.expect) << c.n;
    }
    buf[0] = u'#';
    // With a count of 0 there is no room even for a terminator, so the buffer stays as it was, yet
    // its address is still returned.
    EXPECT_EQ(lstrcpynW(buf, u"abc", 0), buf);
    EXPECT_EQ(buf[0], u'#');

    EXPECT_EQ(lstrcpyW(buf, u"ab"), buf);
    EXPECT_EQ(lstrcatW(buf, u"cd"), buf);
    EXPECT_EQ(std::u16string(buf), u"abcd");
    EXPECT_EQ(lstrlenW(buf), 4);
    EXPECT_EQ(lstrlenW(nullptr), 0);
    EXPECT_EQ(lstrlenA("abc"), 3);
    EXPECT_EQ(lstrlenA(nullptr), 0);
    // A null source or target makes the copy and the join return null.
    EXPECT_EQ(lstrcpyW(nullptr, u"x"), nullptr);
    EXPECT_EQ(lstrcatW(buf, nullptr), nullptr);
}

}  // namespace

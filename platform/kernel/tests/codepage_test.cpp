/*
 * Checks conversion between code pages and UTF-16 in both directions, along with lead-byte tests
 * and stepping by character. Two helpers make the usual pair of calls, a size query and then the
 * conversion, and check that both report the same count. Tables of cases drive the larger tests
 * and print the code page or a label when a case fails. The environment variable WINLAYER_ACP is
 * the state the tests share: some set it, and the fixture removes it afterwards so that the next
 * test starts from the default page.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "test_support.h"
#include "windows.h"

using testsupport::W;

namespace {

class CodePages : public ::testing::Test {
protected:
    // Runs after a failed check too, so a code page set in one test can't leak into another.
    void TearDown() override { unsetenv("WINLAYER_ACP"); }
};

// Passes an explicit length, so embedded NULs are converted and the result has no terminator of
// its own. A failed size query gives an empty string.
std::u16string to_wide(UINT cp, const std::string& bytes, DWORD flags = 0) {
    int n = MultiByteToWideChar(cp, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0) {
        EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), int(bytes.size()), out.data(), n), n);
    }
    return out;
}

// Both calls receive def and used, so after a successful conversion the flag comes from the second
// call.
std::string to_bytes(UINT cp, const std::u16string& text, LPCSTR def = nullptr, BOOL* used = nullptr) {
    int n = WideCharToMultiByte(cp, 0, text.data(), int(text.size()), nullptr, 0, def, used);
    std::string out(size_t(n > 0 ? n : 0), '\0');
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), int(text.size()), out.data(), n, def, used), n);
    }
    return out;
}

TEST_F(CodePages, RoundTrips) {
    struct Case {
        UINT cp;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {1252, "caf\xE9", u"caf\u00e9"},
        {1252, "\x80", u"\u20ac"},
        {1252, "\x81\x9D", u"\u0081\u009d"},  // undefined bytes pass through
        {1252, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {437, "\x82", u"\u00e9"},
        {932, "\x93\xFA\x96\x7B", u"日本"},
        {932, "A\x82\xA0z", u"Aあz"},
        {932, "\x81\x60", u"\uff5e"},
        {932, "\xB1", u"\uff71"},              // half-width katakana: one byte
        {936, "\xD6\xD0\xCE\xC4", u"中文"},
        {949, "\xC7\xD1", u"\ud55c"},
        {950, "\xA4\xA4", u"中"},
        {CP_UTF8, "\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u20ac\U0001F600"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_wide(c.cp, c.bytes), c.text) << c.cp << " " << testsupport::U8(c.text);
        // Starts as TRUE, so the check below proves that the call cleared it.
        BOOL used = TRUE;
        // UTF-8 gets no flag pointer, because asking for one there is an error, as BadArguments
        // checks.
        EXPECT_EQ(to_bytes(c.cp, c.text, nullptr, c.cp == CP_UTF8 ? nullptr : &used), c.bytes) << c.cp;
        if (c.cp != CP_UTF8) {
            EXPECT_FALSE(used) << c.cp;
        }
    }
}

// The setting takes effect at the next call, with no restart. Setting 932 changes both the ANSI
// and the OEM page, although their defaults differ.
TEST_F(CodePages, SystemCodePageIsASetting) {
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(GetOEMCP(), 437u);
    EXPECT_EQ(to_wide(CP_ACP, "\x80"), u"\u20ac");
    setenv("WINLAYER_ACP", "932", 1);
    EXPECT_EQ(GetACP(), 932u);
    EXPECT_EQ(GetOEMCP(), 932u);
    EXPECT_EQ(to_wide(CP_ACP, "\x93\xFA"), u"日");
    EXPECT_EQ(to_bytes(CP_OEMCP, u"日"), "\x93\xFA");
    setenv("WINLAYER_ACP", "1251", 1);  // not offered: the default stands
    EXPECT_EQ(GetACP(), 1252u);
}

TEST_F(CodePages, SizeQueriesAndTerminators) {
    // Two double-byte characters: 4 bytes against 2 UTF-16 units, or 5 and 3 with the NUL.
    const char* sjis = "\x93\xFA\x96\x7B";
    EXPECT_EQ(MultiByteToWideChar(932, 0, sjis, 4, nullptr, 0), 2);
    EXPECT_EQ(MultiByteToWideChar(932, 0, sjis, -1, nullptr, 0), 3);  // -1 counts the NUL
    WCHAR w[8];
    // The filler shows which places the call wrote.
    std::fill(std::begin(w), std::end(w), u'#');
    EXPECT_EQ(MultiByteToWideChar(932, 0, sjis, -1, w, 8), 3);
    EXPECT_EQ(std::u16string(w), u"日本");
    std::fill(std::begin(w), std::end(w), u'#');
    EXPECT_EQ(MultiByteToWideChar(932, 0, sjis, 4, w, 8), 2);
    EXPECT_EQ(w[2], u'#');  // an explicit length adds no terminator

    EXPECT_EQ(WideCharToMultiByte(932, 0, u"日本", -1, nullptr, 0, nullptr, nullptr), 5);
    char b[8] = {};
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"日本", -1, b, 8, nullptr, nullptr), 5);
    EXPECT_STREQ(b, sjis);
}

TEST_F(CodePages, TooSmallBuffers) {
    WCHAR w[1];
    // Clearing the error first makes sure that the code checked below comes from this call.
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(932, 0, "\x93\xFA\x96\x7B", 4, w, 1), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    char b[4];
    SetLastError(0);
    // The result is 0, not a partial count, although one whole character would fit in 3 bytes.
    EXPECT_EQ(WideCharToMultiByte(932, 0, u"日本", 2, b, 3, nullptr, nullptr), 0);  // needs 4
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    SetLastError(0);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", -1, b, 3, nullptr, nullptr), 0);  // needs 4 with NUL
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(CodePages, UnmappableCharactersGetTheDefault) {
    struct Case {
        UINT cp;
        std::u16string text;
        const char* def;
        std::string expect;
        bool used;
    } cases[] = {
        {1252, u"a\u4e2db", nullptr, "a?b", true},
        {1252, u"a\u4e2db", "*", "a*b", true},
        {1252, u"a\u20acb", nullptr, "a\x80" "b", false},
        {1252, u"x\xd800y", nullptr, "x?y", true},  // unpaired surrogate
        {932, u"\u00e9", nullptr, "?", true},
        {932, u"\u00e9", "\x81\x45", "\x81\x45", true},  // a double-byte default
        {936, u"\u3042\u0e01", nullptr, "\xA4\xA2?", true},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves the flag alone fails
        // the test in either case.
        BOOL used = !c.used;
        EXPECT_EQ(to_bytes(c.cp, c.text, c.def, &used), c.expect) << c.cp << " " << c.expect;
        EXPECT_EQ(bool(used), c.used) << c.expect;
    }
    // Kept out of the table because UTF-8 accepts no used flag. The unpaired surrogate becomes
    // U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(to_bytes(CP_UTF8, u"a\xdc00"), "a\xEF\xBF\xBD");
}

// Each input is converted twice: without flags bad bytes become a replacement character, U+30FB in
// page 932 and U+FFFD in UTF-8, and with MB_ERR_INVALID_CHARS the call fails. The unassigned pair
// 85 40 gives one replacement, while the encoded surrogate gives one for each of its three bytes.
TEST_F(CodePages, UndecodableBytes) {
    struct Case {
        UINT cp;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {932, "a\x81", u"a\u30fb"},      // lead byte without its trail byte
        {932, "\x85\x40z", u"\u30fbz"},   // unassigned double-byte code
        {CP_UTF8, "a\xC3", u"a\ufffd"},
        {CP_UTF8, "\xED\xA0\x80", u"\ufffd\ufffd\ufffd"},  // encoded surrogate
    };
    for (const Case& c : cases) {
        EXPECT_EQ(to_wide(c.cp, c.bytes), c.text) << c.cp;
        SetLastError(0);
        // The strict flag already fails in the size query, before there is an output buffer.
        EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.bytes.data(), int(c.bytes.size()), nullptr, 0),
                  0);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_UNICODE_TRANSLATION));
    }
}

TEST_F(CodePages, BadArguments) {
    // These are static so that the lambdas below can use them without capturing; only a lambda
    // without captures converts to the plain function pointer in Case.
    static WCHAR w[4];
    static char b[4];
    static BOOL used;
    static char same[8] = "abc";
    struct Case {
        const char* what;
        int (*call)();
        DWORD error;
    } cases[] = {
        {"null source", [] { return MultiByteToWideChar(1252, 0, nullptr, 3, w, 4); }, ERROR_INVALID_PARAMETER},
        {"zero length", [] { return MultiByteToWideChar(1252, 0, "a", 0, w, 4); }, ERROR_INVALID_PARAMETER},
        {"length -2", [] { return MultiByteToWideChar(1252, 0, "a", -2, w, 4); }, ERROR_INVALID_PARAMETER},
        {"null output", [] { return MultiByteToWideChar(1252, 0, "a", 1, nullptr, 4); }, ERROR_INVALID_PARAMETER},
        {"same buffer",
         [] { return MultiByteToWideChar(1252, 0, same, 2, reinterpret_cast<WCHAR*>(same), 4); },
         ERROR_INVALID_PARAMETER},
        {"unknown page", [] { return MultiByteToWideChar(12345, 0, "a", 1, w, 4); }, ERROR_INVALID_PARAMETER},
        {"utf-8 flags", [] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, w, 4); },
         ERROR_INVALID_FLAGS},
        {"unknown flag", [] { return MultiByteToWideChar(1252, 0x1000, "a", 1, w, 4); }, ERROR_INVALID_FLAGS},
        {"wide null source", [] { return WideCharToMultiByte(1252, 0, nullptr, 1, b, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"wide negative output", [] { return WideCharToMultiByte(1252, 0, u"a", 1, b, -1, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
        {"utf-8 default", [] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 4, "?", nullptr); },
         ERROR_INVALID_PARAMETER},
        {"utf-8 used flag", [] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 4, nullptr, &used); },
         ERROR_INVALID_PARAMETER},
        {"utf-8 wide flags",
         [] { return WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, u"a", 1, b, 4, nullptr, nullptr); },
         ERROR_INVALID_FLAGS},
        {"wide unknown page", [] { return WideCharToMultiByte(7, 0, u"a", 1, b, 4, nullptr, nullptr); },
         ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        // Resets the code left by the previous case, which could otherwise hide a call that sets
        // none.
        SetLastError(0);
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
}

// The cases for page 932 sit on the edges of its lead-byte ranges, 81 to 9F and E0 to FC;
// half-width katakana such as B1 lie between them. E3 starts a longer sequence in UTF-8 but isn't
// a double-byte lead, so it gives FALSE.
TEST_F(CodePages, LeadBytesAndCharNext) {
    struct Case {
        UINT cp;
        BYTE c;
        BOOL lead;
    } cases[] = {
        {932, 0x81, TRUE}, {932, 0x9F, TRUE}, {932, 0xA0, FALSE}, {932, 0xB1, FALSE}, {932, 0xE0, TRUE},
        {932, 0xFC, TRUE}, {932, 0xFD, FALSE}, {932, 0x41, FALSE}, {936, 0x81, TRUE}, {936, 0xFE, TRUE},
        {949, 0xB0, TRUE}, {950, 0xA4, TRUE}, {950, 0x80, FALSE}, {1252, 0x81, FALSE}, {CP_UTF8, 0xE3, FALSE},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDBCSLeadByteEx(c.cp, c.c), c.lead) << c.cp << " " << int(c.c);

    // With no setting the page is 1252, which has no lead bytes.
    EXPECT_FALSE(IsDBCSLeadByte(0x93));
    // The literal is split because "\xFAa" would be read as one longer hex escape.
    const char* text = "\x93\xFA" "a\x93";
    EXPECT_EQ(CharNextA(text), text + 1);  // 1252: every byte is one character
    setenv("WINLAYER_ACP", "932", 1);
    EXPECT_TRUE(IsDBCSLeadByte(0x93));
    // The same text now steps by 2, since 93 FA has become one character.
    EXPECT_EQ(CharNextA(text), text + 2);
    EXPECT_EQ(CharNextA(text + 2), text + 3);
    EXPECT_EQ(CharNextA(text + 3), text + 4);  // a lead byte before the terminator stands alone
    // At the terminator the pointer stays put, so a loop can't run past the end of the text.
    EXPECT_EQ(CharNextA(text + 4), text + 4);
    const WCHAR* w = u"ab";
    EXPECT_EQ(CharNextW(w), w + 1);
    EXPECT_EQ(CharNextW(w + 2), w + 2);
}

}  // namespace

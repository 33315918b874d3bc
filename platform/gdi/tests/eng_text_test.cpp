/*
 * Checks the engine's text conversions between code page and UTF-16, and its local time. Sizes
 * passed to the conversions count bytes, so the tests give outputs too small for the text and look
 * at how much was written.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "windows.h"
#include "win/winddi.h"

TEST(EngText, ConversionsTruncateToTheOutput) {
    char text[] = "Hello";
    WCHAR wide[8] = {};
    ULONG bytes = 0;
    EngMultiByteToUnicodeN(wide, 6, &bytes, text, 5);  // room for three characters
    EXPECT_EQ(bytes, 6u);
    EXPECT_EQ(std::u16string(wide, 3), u"Hel");
    EXPECT_EQ(wide[3], 0);

    char out[8] = {};
    WCHAR src[] = u"Wide";
    EngUnicodeToMultiByteN(out, 3, &bytes, src, 8);
    EXPECT_EQ(bytes, 3u);
    EXPECT_EQ(std::string(out, 3), "Wid");

    WCHAR w2[4] = {};
    // The 4 is a size in bytes, room for two WCHARs, and the result counts bytes too.
    EXPECT_EQ(EngMultiByteToWideChar(0, w2, 4, text, 5), 4);  // two characters fit
    EXPECT_EQ(std::u16string(w2, 2), u"He");
    EXPECT_EQ(EngMultiByteToWideChar(0, w2, -1, text, 5), -1);

    USHORT oem = 0, ansi = 0;
    EngGetCurrentCodePage(&oem, &ansi);
    EXPECT_EQ(ansi, (USHORT)GetACP());
    EXPECT_EQ(oem, (USHORT)GetOEMCP());
}

TEST(EngText, DoubleByteCharacterIsNeverCut) {
    // "a" + U+3042 in code page 932 is 61 82 A0: with room for two bytes only "a" fits.
    WCHAR src[] = u"a\u3042";
    char out[4] = {};
    ULONG bytes = 0;
    // Selects the code page for the calls below; it is unset at the end so that other tests keep
    // the default.
    setenv("WINLAYER_ACP", "932", 1);
    EngUnicodeToMultiByteN(out, 2, &bytes, src, 4);
    EXPECT_EQ(bytes, 1u);
    EngUnicodeToMultiByteN(out, 3, &bytes, src, 4);
    EXPECT_EQ(bytes, 3u);
    EXPECT_EQ(std::string(out, 3), "a\x82\xA0");
    unsetenv("WINLAYER_ACP");
}

TEST(EngTime, LocalTimeMatchesTheKernel) {
    SYSTEMTIME st;
    ENG_TIME_FIELDS tf{};
    GetLocalTime(&st);
    EngQueryLocalTime(&tf);
    // Only the year is compared exactly; the other fields are checked for range.
    EXPECT_EQ(tf.usYear, st.wYear);
    EXPECT_GE(tf.usMonth, 1);
    EXPECT_LE(tf.usMonth, 12);
    EXPECT_LE(tf.usWeekday, 6);
}

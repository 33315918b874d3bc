/*
 * Exercises the time, version and locale functions through their public entry points, mostly by
 * running a table of cases through one call and comparing the results. The arithmetic and version
 * cases need no setup, while the locale cases steer the code through two environment variables.
 * The LocaleInfo fixture clears both after each of its tests, because the environment belongs to
 * the whole process. The clock cases compare with the C library or with a second reading, so they
 * allow for time passing between two calls.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

#include "windows.h"

namespace {

// Halves move away from zero whichever operand carries the sign: 7*1/-2 is -3.5 and gives -4,
// while 10*600/72 is 83.33 and gives 83. The rows with very large operands need an intermediate
// product wider than 32 bits.
TEST(MulDiv, RoundsHalvesAwayFromZero) {
    struct Case {
        int a, b, c, expect;
    } cases[] = {
        {1, 1, 2, 1},          {-1, 1, 2, -1},        {1, -1, 2, -1},       {-1, -1, 2, 1},
        {1, 1, -2, -1},        {3, 1, 2, 2},          {-3, 1, 2, -2},       {5, 1, 3, 2},
        {4, 1, 3, 1},          {-5, 1, 3, -2},        {-4, 1, 3, -1},       {7, 1, -2, -4},
        {10, 600, 72, 83},     {12, 600, 72, 100},    {0, 5, 7, 0},         {100, 254, 300 * 100, 1},
        {1000000, 1000000, 1000, 1000000000},
        {INT_MAX, INT_MAX, INT_MAX, INT_MAX},         {INT_MIN, 1, 1, INT_MIN},
        {INT_MIN, -1, -1, INT_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expect) << c.a << "*" << c.b << "/" << c.c;
}

// -1 signals failure here but is also an ordinary result, as -1*1/2 shows in the test above.
// INT_MIN*-1/1 is 2147483648, one more than an int can hold, so it counts as overflow.
TEST(MulDiv, MinusOneOnZeroDivisorOrOverflow) {
    struct Case {
        int a, b, c;
    } cases[] = {
        {5, 3, 0}, {0, 0, 0}, {INT_MAX, 2, 1}, {INT_MIN, -1, 1}, {INT_MIN, 1, -1}, {65536, 65536, 1}, {-65536, 65536, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), -1) << c.a << "*" << c.b << "/" << c.c;
}

TEST(OsVersion, ReportsWindowsXP) {
    DWORD v = GetVersion();
    EXPECT_EQ(LOBYTE(LOWORD(v)), 5);
    EXPECT_EQ(HIBYTE(LOWORD(v)), 1);
    EXPECT_EQ(HIWORD(v), 2600);
    EXPECT_EQ(v & 0x80000000u, 0u);  // NT family

    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExW(&info));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwBuildNumber, 2600u);
    EXPECT_EQ(info.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    EXPECT_EQ(std::u16string(info.szCSDVersion), u"Service Pack 3");

    OSVERSIONINFOEXW ex{};
    ex.dwOSVersionInfoSize = sizeof(ex);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
    EXPECT_EQ(ex.dwMajorVersion, 5u);
    EXPECT_EQ(ex.wServicePackMajor, 3);
    EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);

    // The accepted sizes are 276 bytes (plain) and 284 bytes (extended), so 275 and 280 fall just
    // short of one or the other. The major version staying 0 shows that the size is checked before
    // that field is written.
    for (DWORD size : {0u, 20u, 275u, 280u, 300u}) {
        OSVERSIONINFOEXW bad{};
        bad.dwOSVersionInfoSize = size;
        SetLastError(0);
        EXPECT_FALSE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&bad))) << size;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(bad.dwMajorVersion, 0u);
    }
}

class LocaleInfo : public ::testing::Test {
protected:
    void TearDown() override {
        unsetenv("WINLAYER_ACP");
        unsetenv("WINLAYER_LCID");
    }
    static std::u16string country(LCID lcid) {
        WCHAR buf[8] = {};
        int n = GetLocaleInfoW(lcid, LOCALE_ICOUNTRY, buf, 8);
        // The returned count includes the terminating NUL, so "49" must come back as 3.
        EXPECT_EQ(n, int(std::char_traits<char16_t>::length(buf)) + 1);
        return buf;
    }
};

TEST_F(LocaleInfo, UserLocaleFollowsTheSettings) {
    struct Case {
        const char* acp;
        const char* lcid;
        LCID expect;
        const char16_t* country;
    } cases[] = {
        {nullptr, nullptr, 0x0409, u"1"},  {"932", nullptr, 0x0411, u"81"}, {"936", nullptr, 0x0804, u"86"},
        {"949", nullptr, 0x0412, u"82"},   {"950", nullptr, 0x0404, u"886"}, {nullptr, "0x0407", 0x0407, u"49"},
        {"932", "0x0809", 0x0809, u"44"},  {nullptr, "0x9999", 0x0409, u"1"}, {nullptr, "junk", 0x0409, u"1"},
    };
    for (const Case& c : cases) {
        // Both variables are set or removed for each row, so no row inherits the one before. This
        // works only because the locale is worked out anew on each call instead of being
        // remembered.
        if (c.acp) setenv("WINLAYER_ACP", c.acp, 1); else unsetenv("WINLAYER_ACP");
        if (c.lcid) setenv("WINLAYER_LCID", c.lcid, 1); else unsetenv("WINLAYER_LCID");
        EXPECT_EQ(GetUserDefaultLCID(), c.expect) << c.expect;
        EXPECT_EQ(GetUserDefaultLangID(), LANGID(c.expect));
        EXPECT_EQ(GetSystemDefaultLangID(), LANGID(c.expect));
        EXPECT_EQ(country(LOCALE_USER_DEFAULT), c.country);
        EXPECT_EQ(country(LOCALE_SYSTEM_DEFAULT), c.country);
    }
    // An explicit locale ignores the settings, which at this point still hold the "junk" value of
    // the last row.
    EXPECT_EQ(country(0x0407), u"49");
    EXPECT_EQ(country(0x0411), u"81");
}

TEST_F(LocaleInfo, SizesAndErrors) {
    setenv("WINLAYER_LCID", "0x0407", 1);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 0), 3);
    EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_NOUSEROVERRIDE, nullptr, 0), 3);
    WCHAR buf[4];
    struct Case {
        LCID lcid;
        LCTYPE type;
        WCHAR* data;
        int cch;
        DWORD error;
    } cases[] = {
        {LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, 2, ERROR_INSUFFICIENT_BUFFER},
        {LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, nullptr, 4, ERROR_INVALID_PARAMETER},
        {LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, buf, -1, ERROR_INVALID_PARAMETER},
        {0x0999, LOCALE_ICOUNTRY, buf, 4, ERROR_INVALID_PARAMETER},
        {LOCALE_USER_DEFAULT, 0x7777, buf, 4, ERROR_INVALID_FLAGS},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(GetLocaleInfoW(c.lcid, c.type, c.data, c.cch), 0) << c.lcid << " " << c.type;
        EXPECT_EQ(GetLastError(), c.error) << c.lcid << " " << c.type;
    }
}

// Seconds are left out on purpose: the clocks are read one after the other, and a second ticking
// over in between must not count as a difference.
bool same_date(const SYSTEMTIME& s, const struct tm& t) {
    return s.wYear == t.tm_year + 1900 && s.wMonth == t.tm_mon + 1 && s.wDay == t.tm_mday &&
           s.wDayOfWeek == t.tm_wday && s.wHour == t.tm_hour && s.wMinute == t.tm_min;
}

TEST(Clock, LocalAndSystemTime) {
    SYSTEMTIME local{}, utc{};
    for (int attempt = 0; attempt < 3; ++attempt) {  // retry when a minute turns over in between
        time_t now = time(nullptr);
        struct tm lt, gt;
        localtime_r(&now, &lt);
        gmtime_r(&now, &gt);
        GetLocalTime(&local);
        GetSystemTime(&utc);
        if (same_date(local, lt) && same_date(utc, gt)) break;
        // Fails on the third mismatch in a row; the first two only lead to another attempt.
        ASSERT_LT(attempt, 2) << "times disagree with the C library";
    }
    EXPECT_LT(local.wMilliseconds, 1000);
    EXPECT_LT(utc.wSecond, 60);
}

TEST(Clock, TickCountAdvancesAcrossSleep) {
    DWORD t0 = GetTickCount();
    Sleep(30);
    // Unsigned subtraction gives the right distance even when the counter wraps past 2^32 between
    // the two readings.
    DWORD elapsed = GetTickCount() - t0;
    EXPECT_GE(elapsed, 29u);
    Sleep(0);
}

}  // namespace

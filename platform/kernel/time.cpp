// Time, version and locale.
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "clock.h"
#include "layer.h"
#include "win/kernel.h"

namespace {

// Converts from the C library's conventions: years count from 1900 and months from 0, so tm_year
// 125 with tm_mon 0 becomes January 2025. The weekday needs no shift, since both sides count from
// Sunday as 0.
void fill(LPSYSTEMTIME st, const struct tm& t, long nanoseconds) {
    st->wYear = WORD(t.tm_year + 1900);
    st->wMonth = WORD(t.tm_mon + 1);
    st->wDayOfWeek = WORD(t.tm_wday);
    st->wDay = WORD(t.tm_mday);
    st->wHour = WORD(t.tm_hour);
    st->wMinute = WORD(t.tm_min);
    // The C library may report second 60 for a leap second, which SYSTEMTIME has no room for, so
    // it is held at 59.
    st->wSecond = WORD(t.tm_sec > 59 ? 59 : t.tm_sec);
    st->wMilliseconds = WORD(nanoseconds / 1000000);
}

struct Locale {
    LANGID lang;
    UINT ansi_code_page;
    const char16_t* country;  // LOCALE_ICOUNTRY: the international dialling code
};

// Order matters: user_lcid() takes the first row with a matching code page, so 0x0409 has to stay
// ahead of the other 1252 rows. An id that is not listed here is unknown to GetLocaleInfoW as
// well.
const Locale kLocales[] = {
    {0x0409, 1252, u"1"},   {0x0809, 1252, u"44"}, {0x0407, 1252, u"49"}, {0x040C, 1252, u"33"},
    {0x0410, 1252, u"39"},  {0x040A, 1252, u"34"}, {0x0C0A, 1252, u"34"}, {0x0413, 1252, u"31"},
    {0x0411, 932, u"81"},   {0x0804, 936, u"86"},  {0x0412, 949, u"82"},  {0x0404, 950, u"886"},
};

const Locale* find_locale(LANGID lang) {
    for (const Locale& l : kLocales)
        if (l.lang == lang) return &l;
    return nullptr;
}

// The environment is read on each call. A usable WINLAYER_LCID wins, then the first locale with
// the active code page, then 0x0409.
LCID user_lcid() {
    if (const char* v = std::getenv("WINLAYER_LCID"); v && *v) {
        char* end = nullptr;
        unsigned long id = std::strtoul(v, &end, 0);
        // *end must be the NUL, so "junk" or trailing text is refused and the code page decides
        // instead. Base 0 lets strtoul accept both 0x0407 and 1031. The table is searched by the
        // low 16 bits, but the id is returned whole.
        if (end && !*end && id <= 0xFFFFFFFFul && find_locale(LANGID(id))) return LCID(id);
    }
    UINT acp = GetACP();
    for (const Locale& l : kLocales)
        if (l.ansi_code_page == acp) return l.lang;
    return 0x0409;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetTickCount(void) {
    DWORD virtual_now;
    if (layer::virtual_clock(virtual_now)) return virtual_now;
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The cast keeps the low 32 bits, so the count wraps to 0 after about 49.7 days; callers
    // should compare readings by subtraction.
    return DWORD(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
}

WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME st) {
    if (!st) return;
    struct timespec ts;
    // Seconds and nanoseconds come from one reading, so the milliseconds always belong to the
    // second that is reported.
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t;
    localtime_r(&ts.tv_sec, &t);
    fill(st, t, ts.tv_nsec);
}

WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME st) {
    if (!st) return;
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm t;
    gmtime_r(&ts.tv_sec, &t);
    fill(st, t, ts.tv_nsec);
}

WINBASEAPI void WINAPI Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    if (milliseconds == INFINITE) {
        // pause() returns after a signal handler has run, so the loop is what makes the wait
        // endless.
        for (;;) pause();
    }
    struct timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1000000L};
    // nanosleep writes the time still left back into ts, so a sleep cut short by a signal goes on
    // for the rest instead of starting over.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

WINBASEAPI int WINAPI MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    // The product of two 32-bit values is at most 2^62 in magnitude, so it fits and can be negated
    // without overflow.
    int64_t product = int64_t(number) * numerator;
    bool negative = (product < 0) != (denominator < 0);
    uint64_t p = product < 0 ? uint64_t(-product) : uint64_t(product);
    uint64_t d = denominator < 0 ? uint64_t(-int64_t(denominator)) : uint64_t(denominator);
    // Working on magnitudes and adding half the divisor rounds halves away from zero: for 7*1/-2,
    // p is 7 and d is 2, (7+1)/2 is 4, and the sign makes it -4.
    uint64_t q = (p + d / 2) / d;
    // The negative side reaches one further, so that INT_MIN itself is still a valid result.
    if (negative ? q > 0x80000000ull : q > 0x7FFFFFFFull) return -1;
    return negative ? int(-int64_t(q)) : int(q);
}

// The build sits in the high word, the minor version in byte 1 and the major in byte 0, giving
// 0x0A280105. The top bit stays clear.
WINBASEAPI DWORD WINAPI GetVersion(void) { return (2600u << 16) | (1u << 8) | 5u; }

WINBASEAPI BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info) {
    if (!info) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD size = info->dwOSVersionInfoSize;
    // The caller's size field says which structure it passed. It is checked before anything is
    // written, because the extended fields would land beyond the end of a plain structure.
    if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) {
        layer::set_error(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 2600;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    const std::u16string csd = u"Service Pack 3";
    // Clearing the whole array first supplies the NUL, since copy() writes just the 14 characters.
    std::fill(std::begin(info->szCSDVersion), std::end(info->szCSDVersion), u'\0');
    csd.copy(info->szCSDVersion, csd.size());
    if (size == sizeof(OSVERSIONINFOEXW)) {
        auto* ex = reinterpret_cast<LPOSVERSIONINFOEXW>(info);
        ex->wServicePackMajor = 3;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = VER_SUITE_SINGLEUSERTS;
        ex->wProductType = VER_NT_WORKSTATION;
        ex->wReserved = 0;
    }
    return TRUE;
}

WINBASEAPI LCID WINAPI GetUserDefaultLCID(void) { return user_lcid(); }
WINBASEAPI LANGID WINAPI GetUserDefaultLangID(void) { return LANGIDFROMLCID(user_lcid()); }
WINBASEAPI LANGID WINAPI GetSystemDefaultLangID(void) { return LANGIDFROMLCID(user_lcid()); }

WINBASEAPI int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int cch) {
    if (cch < 0 || (cch && !data)) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (locale == LOCALE_NEUTRAL || locale == LOCALE_USER_DEFAULT || locale == LOCALE_SYSTEM_DEFAULT)
        locale = user_lcid();
    // Only the language part of the id is looked up; sort bits above it make no difference.
    const Locale* l = find_locale(LANGIDFROMLCID(locale));
    if (!l) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const char16_t* value = nullptr;
    // The two modifier flags are removed before the comparison, so LOCALE_ICOUNTRY with
    // LOCALE_NOUSEROVERRIDE finds the same case.
    switch (type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP)) {
    case LOCALE_ICOUNTRY: value = l->country; break;
    default:
        layer::set_error(ERROR_INVALID_FLAGS);
        return 0;
    }
    int needed = int(std::char_traits<char16_t>::length(value)) + 1;
    // A zero size asks for the room needed, NUL included: 3 for "49". A buffer of 2 would fail
    // below with nothing written to it.
    if (cch == 0) return needed;
    if (cch < needed) {
        layer::set_error(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::char_traits<char16_t>::copy(data, value, size_t(needed));
    return needed;
}

namespace layer {

namespace {
std::atomic<bool> g_virtual_on{false};
std::atomic<DWORD> g_virtual_now{0};
}  // namespace

bool virtual_clock(DWORD& now_ms) {
    if (!g_virtual_on.load()) return false;
    now_ms = g_virtual_now.load();
    return true;
}

void set_virtual_clock(bool on, DWORD start_ms) {
    // The time is stored before the switch is turned on, so a thread that sees the clock on cannot
    // read a value from before this start.
    g_virtual_now = start_ms;
    g_virtual_on = on;
}

void set_virtual_time(DWORD t) {
    // Time moves forward only. The signed difference keeps that true across the wrap: from
    // 0xFFFFFFF0 to 0x10 the difference is +32, so the step is taken, whereas an equal or earlier
    // time is ignored.
    if (int32_t(t - g_virtual_now.load()) > 0) g_virtual_now = t;
}

}  // namespace layer

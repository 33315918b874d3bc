// Kernel time, version and locale services.
#pragma once
#include "types.h"

WINBASEAPI DWORD WINAPI GetTickCount(void);
WINBASEAPI void WINAPI GetLocalTime(LPSYSTEMTIME st);
WINBASEAPI void WINAPI GetSystemTime(LPSYSTEMTIME st);
WINBASEAPI void WINAPI Sleep(DWORD milliseconds);

// number * numerator / denominator rounded to the nearest integer, halves away from zero;
// -1 when the denominator is 0 or the result does not fit in 32 bits.
WINBASEAPI int WINAPI MulDiv(int number, int numerator, int denominator);

// The layer reports Windows XP: 5.1, build 2600, Service Pack 3.
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1
#define VER_SUITE_SINGLEUSERTS 0x00000100

typedef struct _OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *POSVERSIONINFOW, *LPOSVERSIONINFOW;

typedef struct _OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEXW, *POSVERSIONINFOEXW, *LPOSVERSIONINFOEXW;
static_assert(sizeof(OSVERSIONINFOW) == 276 && sizeof(OSVERSIONINFOEXW) == 284, "version record sizes");

// Low word: major version in the low byte, minor in the high byte; high word: build number.
WINBASEAPI DWORD WINAPI GetVersion(void);
// dwOSVersionInfoSize must give the size of OSVERSIONINFOW or OSVERSIONINFOEXW.
WINBASEAPI BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info);

// Locales. The user's locale is $WINLAYER_LCID (for example 0x0409, 0x0407 or 0x0411); by
// default it follows the system code page (1252 en-US, 932 ja-JP, 936 zh-CN, 949 ko-KR,
// 950 zh-TW).
#define LOCALE_NEUTRAL 0x0000
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_USE_CP_ACP 0x40000000u
#define LOCALE_ICOUNTRY 0x00000005
#define LANGIDFROMLCID(lcid) ((LANGID)(lcid))

WINBASEAPI LCID WINAPI GetUserDefaultLCID(void);
WINBASEAPI LANGID WINAPI GetUserDefaultLangID(void);
WINBASEAPI LANGID WINAPI GetSystemDefaultLangID(void);
// Answers LOCALE_ICOUNTRY; cch 0 asks for the size in characters, terminator included.
WINBASEAPI int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR data, int cch);

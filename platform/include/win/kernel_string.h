// Kernel string services: wide and 8-bit string helpers, formatted output, code pages.
#pragma once
#include <cstdarg>
#include "types.h"

// String helpers. Comparisons follow the user's collation: symbols, then digits, then
// letters; lower case before upper case when texts differ only in case.
WINBASEAPI int WINAPI lstrlenW(LPCWSTR s);
WINBASEAPI int WINAPI lstrlenA(LPCSTR s);
WINBASEAPI int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b);
WINBASEAPI int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b);
WINBASEAPI LPWSTR WINAPI lstrcpyW(LPWSTR dst, LPCWSTR src);
WINBASEAPI LPWSTR WINAPI lstrcpynW(LPWSTR dst, LPCWSTR src, int max_chars);
WINBASEAPI LPWSTR WINAPI lstrcatW(LPWSTR dst, LPCWSTR src);

// Formatted output: %[-0#][width][.precision][h|l](d i u x X c s); at most 1024 characters
// including the terminator are written. In the W forms %s is a wide string and %hs an 8-bit
// one; in the A forms %s is 8-bit and %ls wide (converted through the system code page).
WINBASEAPI int WINAPIV wsprintfW(LPWSTR out, LPCWSTR format, ...);
WINBASEAPI int WINAPIV wsprintfA(LPSTR out, LPCSTR format, ...);
WINBASEAPI int WINAPI wvsprintfW(LPWSTR out, LPCWSTR format, va_list args);
WINBASEAPI int WINAPI wvsprintfA(LPSTR out, LPCSTR format, va_list args);

// Code pages. The system (ANSI) code page is $WINLAYER_ACP (1252, 932, 936, 949 or 950;
// default 1252).
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_COMPOSITECHECK 0x00000200
#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_NO_BEST_FIT_CHARS 0x00000400

WINBASEAPI UINT WINAPI GetACP(void);
WINBASEAPI UINT WINAPI GetOEMCP(void);
WINBASEAPI int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR src, int src_len,
                                          LPWSTR dst, int dst_len);
WINBASEAPI int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR src, int src_len,
                                          LPSTR dst, int dst_len, LPCSTR default_char,
                                          LPBOOL used_default_char);
WINBASEAPI BOOL WINAPI IsDBCSLeadByte(BYTE c);
WINBASEAPI BOOL WINAPI IsDBCSLeadByteEx(UINT code_page, BYTE c);
WINBASEAPI LPSTR WINAPI CharNextA(LPCSTR p);
WINBASEAPI LPWSTR WINAPI CharNextW(LPCWSTR p);

// Engine services: text conversion, code pages and local time.
#include <cstring>
#include <vector>

#include "layer.h"
#include "windows.h"
#include "win/winddi.h"

namespace {

// The whole conversion of an 8-bit text in a code page (empty for an empty or unconvertible text).
std::vector<WCHAR> to_wide(UINT cp, const char* mb, int len) {
    std::vector<WCHAR> out;
    if (!mb || len <= 0) return out;
    int n = MultiByteToWideChar(cp, 0, mb, len, nullptr, 0);
    if (n <= 0) return out;
    out.resize(n);
    n = MultiByteToWideChar(cp, 0, mb, len, out.data(), n);
    out.resize(n > 0 ? n : 0);
    return out;
}

}  // namespace

WINBASEAPI VOID APIENTRY EngMultiByteToUnicodeN(LPWSTR UnicodeString, ULONG MaxBytesInUnicodeString,
                                                PULONG BytesInUnicodeString, PCHAR MultiByteString,
                                                ULONG BytesInMultiByteString) {
    ULONG written = 0;
    if (UnicodeString && BytesInMultiByteString <= 0x7FFFFFFF) {
        std::vector<WCHAR> w = to_wide(CP_ACP, MultiByteString, (int)BytesInMultiByteString);
        size_t n = std::min<size_t>(w.size(), MaxBytesInUnicodeString / sizeof(WCHAR));
        if (n) std::memcpy(UnicodeString, w.data(), n * sizeof(WCHAR));
        written = (ULONG)(n * sizeof(WCHAR));
    }
    if (BytesInUnicodeString) *BytesInUnicodeString = written;
}

WINBASEAPI VOID APIENTRY EngUnicodeToMultiByteN(PCHAR MultiByteString, ULONG MaxBytesInMultiByteString,
                                                PULONG BytesInMultiByteString, PWSTR UnicodeString,
                                                ULONG BytesInUnicodeString) {
    ULONG written = 0;
    if (MultiByteString && UnicodeString) {
        size_t units = BytesInUnicodeString / sizeof(WCHAR);
        char buf[16];
        // Character by character, so that a double-byte character is never cut in two.
        for (size_t i = 0; i < units;) {
            int step = 1;
            if (UnicodeString[i] >= 0xD800 && UnicodeString[i] < 0xDC00 && i + 1 < units &&
                UnicodeString[i + 1] >= 0xDC00 && UnicodeString[i + 1] < 0xE000)
                step = 2;
            int n = WideCharToMultiByte(CP_ACP, 0, UnicodeString + i, step, buf, sizeof buf, nullptr, nullptr);
            if (n <= 0) {
                buf[0] = '?';
                n = 1;
            }
            if (written + (ULONG)n > MaxBytesInMultiByteString) break;
            std::memcpy(MultiByteString + written, buf, n);
            written += n;
            i += step;
        }
    }
    if (BytesInMultiByteString) *BytesInMultiByteString = written;
}

WINBASEAPI INT APIENTRY EngMultiByteToWideChar(UINT CodePage, LPWSTR WideCharString, INT BytesInWideCharString,
                                               LPSTR MultiByteString, INT BytesInMultiByteString) {
    if (BytesInWideCharString < 0 || BytesInMultiByteString < 0 || (!WideCharString && BytesInWideCharString) ||
        (!MultiByteString && BytesInMultiByteString))
        return -1;
    if (BytesInMultiByteString == 0) return 0;
    int n = MultiByteToWideChar(CodePage, 0, MultiByteString, BytesInMultiByteString, nullptr, 0);
    if (n <= 0) return -1;
    std::vector<WCHAR> w(n);
    n = MultiByteToWideChar(CodePage, 0, MultiByteString, BytesInMultiByteString, w.data(), n);
    if (n <= 0) return -1;
    size_t copy = std::min<size_t>(n, BytesInWideCharString / sizeof(WCHAR));
    if (copy) std::memcpy(WideCharString, w.data(), copy * sizeof(WCHAR));
    return (INT)(copy * sizeof(WCHAR));
}

WINBASEAPI VOID APIENTRY EngGetCurrentCodePage(PUSHORT OemCodePage, PUSHORT AnsiCodePage) {
    if (OemCodePage) *OemCodePage = (USHORT)GetOEMCP();
    if (AnsiCodePage) *AnsiCodePage = (USHORT)GetACP();
}

WINBASEAPI VOID APIENTRY EngQueryLocalTime(PENG_TIME_FIELDS ptf) {
    if (!ptf) return;
    SYSTEMTIME st;
    GetLocalTime(&st);
    ptf->usYear = st.wYear;
    ptf->usMonth = st.wMonth;
    ptf->usDay = st.wDay;
    ptf->usHour = st.wHour;
    ptf->usMinute = st.wMinute;
    ptf->usSecond = st.wSecond;
    ptf->usMilliseconds = st.wMilliseconds;
    ptf->usWeekday = st.wDayOfWeek;
}

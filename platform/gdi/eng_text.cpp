// Engine services: text conversion, code pages and local time.
#include <algorithm>
#include <cstddef>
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
    // The first call only measures; the second fills a buffer of exactly that length.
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
    // The length is passed on as an int, so anything larger is refused and reported as 0 bytes
    // written.
    if (UnicodeString && BytesInMultiByteString <= 0x7FFFFFFF) {
        std::vector<WCHAR> w = to_wide(CP_ACP, MultiByteString, (int)BytesInMultiByteString);
        // The text is converted whole and then cut to whole WCHARs: with 2-byte units, room for 7
        // bytes takes 3 units and reports 6. No terminator is added.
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
        // An odd byte at the end of the input is ignored.
        size_t units = BytesInUnicodeString / sizeof(WCHAR);
        char buf[16];
        // Character by character, so that a double-byte character is never cut in two.
        for (size_t i = 0; i < units;) {
            int step = 1;
            // A surrogate pair is converted in one step, since neither half is a character by
            // itself. An unpaired half goes through alone.
            if (UnicodeString[i] >= 0xD800 && UnicodeString[i] < 0xDC00 && i + 1 < units &&
                UnicodeString[i + 1] >= 0xDC00 && UnicodeString[i + 1] < 0xE000)
                step = 2;
            int n = WideCharToMultiByte(CP_ACP, 0, UnicodeString + i, step, buf, sizeof buf, nullptr, nullptr);
            // A character that fails to convert becomes one question mark, and the loop still
            // moves past all its units.
            if (n <= 0) {
                buf[0] = '?';
                n = 1;
            }
            // Stops at the first character that does not fit, even if a shorter one follows: with
            // room for 3 bytes, two double-byte characters give 2 bytes, not 3.
            if (written + (ULONG)n > MaxBytesInMultiByteString) break;
            std::memcpy(MultiByteString + written, buf, n);
            written += n;
            i += step;
        }
    }
    if (BytesInMultiByteString) *BytesInMultiByteString = written;
}

// Returns the bytes stored, or -1 for bad arguments or a failed conversion. A short buffer is no
// error: the result is cut to whole WCHARs, and a zero-size buffer gives 0 rather than the size
// needed.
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
    // Copied field by field because the two structures differ in order: SYSTEMTIME has the weekday
    // third, ENG_TIME_FIELDS has it last.
    ptf->usYear = st.wYear;
    ptf->usMonth = st.wMonth;
    ptf->usDay = st.wDay;
    ptf->usHour = st.wHour;
    ptf->usMinute = st.wMinute;
    ptf->usSecond = st.wSecond;
    ptf->usMilliseconds = st.wMilliseconds;
    ptf->usWeekday = st.wDayOfWeek;
}

// Builds the set in one EngAllocMem block: the header, the runs of consecutive characters, then
// one glyph handle per character. The caller releases it with a single EngFreeMem.
WINBASEAPI FD_GLYPHSET* APIENTRY EngComputeGlyphSet(INT nCodePage, INT nFirstChar, INT cChars) {
    // The codes must stay within one byte: first 32 with count 224 ends exactly at 256 and passes,
    // while first 33 with that count fails.
    if (cChars <= 0 || cChars > 256 || nFirstChar < 0 || nFirstChar + cChars > 256) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    UINT cp = nCodePage ? UINT(nCodePage) : CP_ACP;
    // Each code's character (codes that convert to nothing single are left out), sorted.
    std::vector<std::pair<WCHAR, HGLYPH>> map;
    for (INT c = nFirstChar; c < nFirstChar + cChars; ++c) {
        char b = char(c);
        std::vector<WCHAR> w = to_wide(cp, &b, 1);
        if (w.size() == 1) map.emplace_back(w[0], HGLYPH(c));
    }
    // Pairs sort by character and then by code, so when several codes give the same character,
    // unique keeps the lowest code.
    std::sort(map.begin(), map.end());
    map.erase(std::unique(map.begin(), map.end(), [](auto& a, auto& b) { return a.first == b.first; }), map.end());
    ULONG runs = 0;
    // A run starts wherever a character does not directly follow its predecessor: 0x41, 0x42,
    // 0x43, 0x61 make two runs. The filling loop below must use the same test, or it would write
    // more runs than were given room.
    for (size_t i = 0; i < map.size(); ++i)
        if (i == 0 || map[i].first != map[i - 1].first + 1) ++runs;
    // Room for at least one run is kept even when no code converted; cRuns is then 0.
    size_t head = offsetof(FD_GLYPHSET, awcrun) + std::max<ULONG>(runs, 1) * sizeof(WCRUN);
    size_t bytes = head + map.size() * sizeof(HGLYPH);
    auto* gs = static_cast<FD_GLYPHSET*>(EngAllocMem(FL_ZERO_MEMORY, ULONG(bytes), 0));
    if (!gs) return nullptr;
    gs->cjThis = ULONG(bytes);
    gs->cGlyphsSupported = ULONG(map.size());
    gs->cRuns = runs;
    auto* handles = reinterpret_cast<HGLYPH*>(reinterpret_cast<BYTE*>(gs) + head);
    // The first character always opens a run, so this wraps to 0 before it is used as an index.
    ULONG r = ULONG(-1);
    for (size_t i = 0; i < map.size(); ++i) {
        if (i == 0 || map[i].first != map[i - 1].first + 1) {
            ++r;
            gs->awcrun[r].wcLow = map[i].first;
            // Points into the same block, so a byte copy of the set would still refer to the
            // original's handles.
            gs->awcrun[r].phg = handles + i;
        }
        // Counts up from zero, which relies on the block having been allocated with
        // FL_ZERO_MEMORY.
        ++gs->awcrun[r].cGlyphs;
        handles[i] = map[i].second;
    }
    return gs;
}

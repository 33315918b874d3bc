// Small routines in place of the run-time library: a quicksort, character searches and a
// byte mover for overlapping ranges.
#include "heap.h"

namespace {

void SwapBytes(BYTE* a, BYTE* b, DWORD size) {
    if (a == b) return;
    for (DWORD i = 0; i < size; ++i) {
        BYTE t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}

}  // namespace

// Quicksort: median of three, the elements equal to the pivot gathered in the middle, the
// smaller side by recursion and the larger by the loop.
void SortArray(void* basePtr, DWORD count, DWORD size, PFN_Compare compare) {
    BYTE* base = static_cast<BYTE*>(basePtr);
    if (!base || !compare || size == 0) return;
    while (count > 1) {
        auto at = [&](DWORD i) { return base + DWORD(i) * size; };
        if (count <= 3) {
            for (DWORD i = 1; i < count; ++i)
                for (DWORD j = i; j > 0 && compare(at(j - 1), at(j)) > 0; --j) SwapBytes(at(j - 1), at(j), size);
            return;
        }
        // Median of first, middle and last moved to the front as the pivot.
        DWORD mid = count / 2, last = count - 1;
        if (compare(at(mid), at(0)) < 0) SwapBytes(at(mid), at(0), size);
        if (compare(at(last), at(0)) < 0) SwapBytes(at(last), at(0), size);
        if (compare(at(last), at(mid)) < 0) SwapBytes(at(last), at(mid), size);
        SwapBytes(at(0), at(mid), size);
        // Three-way partition: [0, lt) below, [lt, i) equal, (gt, count) above.
        DWORD lt = 0, i = 1, gt = count - 1;
        while (i <= gt) {
            int c = compare(at(i), at(lt));
            if (c < 0) {
                SwapBytes(at(i), at(lt), size);
                ++lt;
                ++i;
            } else if (c > 0) {
                SwapBytes(at(i), at(gt), size);
                if (gt == 0) break;
                --gt;
            } else {
                ++i;
            }
        }
        DWORD below = lt, above = count - (gt + 1);
        BYTE* upper = at(gt + 1);
        if (below < above) {
            SortArray(base, below, size, compare);
            base = upper;
            count = above;
        } else {
            SortArray(upper, above, size, compare);
            count = below;
        }
    }
}

LPCWSTR FindCharW(LPCWSTR text, WCHAR c) {
    for (LPCWSTR p = text; p && *p; p = CharNextW(p))
        if (*p == c) return p;
    return nullptr;
}

LPCWSTR FindLastCharW(LPCWSTR text, WCHAR c) {
    LPCWSTR found = nullptr;
    for (LPCWSTR p = text; p && *p; p = CharNextW(p))
        if (*p == c) found = p;
    return found;
}

LPCSTR FindCharA(LPCSTR text, CHAR c) {
    for (LPCSTR p = text; p && *p; p = CharNextA(p))
        if (*p == c) return p;
    return nullptr;
}

LPCSTR FindLastCharA(LPCSTR text, CHAR c) {
    LPCSTR found = nullptr;
    for (LPCSTR p = text; p && *p; p = CharNextA(p))
        if (*p == c) found = p;
    return found;
}

void MoveBytes(void* to, const void* from, DWORD count) {
    BYTE* d = static_cast<BYTE*>(to);
    const BYTE* s = static_cast<const BYTE*>(from);
    if (!d || !s || d == s || count == 0) return;
    if (d < s || d >= s + count) {
        for (DWORD i = 0; i < count; ++i) d[i] = s[i];
    } else {
        for (DWORD i = count; i > 0; --i) d[i - 1] = s[i - 1];
    }
}

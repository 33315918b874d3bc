// Small shared routines: bit sets, charsets and code pages, text conversion, units.
#include "heap.h"
#include "convert.h"
#include "win/winddi.h"
#include <cstring>

// ---- bit sets ---------------------------------------------------------------------------------

namespace {
// A set is one block: a ULONG bit count, then the bits, eight to a byte from the lowest up. Bit
// 10, for example, is bit 2 of the byte at offset 4 + 10 / 8 = 5.
inline ULONG BitCount(const BYTE* set) { return *reinterpret_cast<const ULONG*>(set); }
// Rounds up to whole bytes, so 8 bits take 1 byte and 9 take 2. Testing the remainder instead of
// adding 7 first keeps a count near the ULONG limit from wrapping.
inline ULONG BitBytes(ULONG bits) { return bits / 8 + ((bits & 7) ? 1 : 0); }
}  // namespace

BYTE* PSBitSetCreate(ULONG bits) {
    ULONG bytes = BitBytes(bits);
    BYTE* set = static_cast<BYTE*>(PSMemAlloc(4 + bytes));
    if (!set)
        return nullptr;
    *reinterpret_cast<ULONG*>(set) = bits;
    memset(set + 4, 0, bytes);
    return set;
}

BYTE* PSBitSetCopy(const BYTE* set) {
    if (!set)
        return nullptr;
    ULONG size = 4 + BitBytes(BitCount(set));
    BYTE* copy = static_cast<BYTE*>(PSMemAlloc(size));
    if (copy)
        memcpy(copy, set, size);
    return copy;
}

void PSBitSetClear(BYTE* set) {
    if (set)
        memset(set + 4, 0, BitBytes(BitCount(set)));
}

// A null set or an index at or past the count is ignored, so callers may add without checking;
// PSBitSetTest answers FALSE for the same cases.
void PSBitSetAdd(BYTE* set, ULONG bit) {
    if (set && bit < BitCount(set))
        set[4 + bit / 8] |= static_cast<BYTE>(1u << (bit % 8));
}

BOOL PSBitSetTest(const BYTE* set, ULONG bit) {
    if (!set || bit >= BitCount(set))
        return FALSE;
    return (set[4 + bit / 8] >> (bit % 8)) & 1;
}

// ---- charsets and code pages -------------------------------------------------------------------

namespace {
const PSCharsetCodePage kCharsets[] = {
    {0, 1252}, {128, 932}, {129, 949}, {130, 1361}, {134, 936}, {136, 950}, {177, 1255},
    {178, 1256}, {161, 1253}, {162, 1254}, {186, 1257}, {238, 1250}, {204, 1251}, {222, 874},
};
}  // namespace

BOOL PSCharsetToCodePage(UINT charset, PSCharsetCodePage* out) {
    for (const auto& row : kCharsets) {
        if (row.charset == charset) {
            if (out)
                *out = row;
            return TRUE;
        }
    }
    return FALSE;
}

BOOL PSCodePageToCharset(UINT codePage, PSCharsetCodePage* out) {
    for (const auto& row : kCharsets) {
        if (row.codePage == codePage) {
            if (out)
                *out = row;
            return TRUE;
        }
    }
    return FALSE;
}

UINT PSSystemCodePage() {
    USHORT oem = 0, ansi = 0;
    EngGetCurrentCodePage(&oem, &ansi);
    return ansi;
}

BOOL PSIsLeadByte(UINT codePage, BYTE b) {
    switch (codePage) {
    case 932:
        return (b & 0x80) && !(b >= 0xA1 && b <= 0xDE);
    case 936:
    case 949:
    case 950:
        return (b & 0x80) != 0;
    default:
        return FALSE;
    }
}

INT PSMultiByteToWide(UINT codePage, WCHAR* out, const CHAR* text, INT capacity) {
    if (!text)
        return 0;
    if (codePage == 0)
        codePage = PSSystemCodePage();
    // Counts characters by lead bytes. A lead byte and the byte after it count as one, but a lead
    // byte just before the terminator counts alone, so the loop cannot step over the end. This
    // count is returned whole, even when `out` holds less.
    INT chars = 0;
    INT bytes = 0;
    while (text[bytes]) {
        if (PSIsLeadByte(codePage, static_cast<BYTE>(text[bytes])) && text[bytes + 1])
            ++bytes;
        ++bytes;
        ++chars;
    }
    if (capacity > 0 && out) {
        // The engine answers in bytes.
        INT room = capacity > 0x3FFFFFFF ? 0x7FFFFFFE : capacity * 2;
        INT n = EngMultiByteToWideChar(codePage, out, room, const_cast<CHAR*>(text), bytes);
        n = n < 0 ? 0 : n / 2;
        // The terminator needs a unit of its own: with a capacity of 4 and 4 units converted, 3
        // are kept.
        if (n >= capacity)
            n = capacity - 1;
        out[n] = 0;
    }
    return chars;
}

INT PSAnsiToUnicode(WCHAR* out, const CHAR* text, INT capacity) {
    if (!out || !text)
        return 0;
    ULONG length = static_cast<ULONG>(strlen(text));
    // A capacity of zero or less means the caller vouches that `out` has room for one unit per
    // byte of text and the terminator.
    if (capacity <= 0)
        capacity = static_cast<INT>(length + 1);
    ULONG written = 0;
    EngMultiByteToUnicodeN(out, static_cast<ULONG>(capacity) * 2, &written, const_cast<CHAR*>(text),
                           length);
    ULONG units = written / 2;
    if (units >= static_cast<ULONG>(capacity))
        units = capacity - 1;
    out[units] = 0;
    return static_cast<INT>(units);
}

INT PSUnicodeToAnsi(CHAR* out, const WCHAR* text, INT capacity) {
    if (!out || !text)
        return 0;
    ULONG length = 0;
    while (text[length])
        ++length;
    // As in PSAnsiToUnicode, no capacity means a buffer taken to be large enough, here one byte
    // per character and the terminator.
    if (capacity <= 0)
        capacity = static_cast<INT>(length + 1);
    ULONG written = 0;
    EngUnicodeToMultiByteN(out, static_cast<ULONG>(capacity), &written, const_cast<WCHAR*>(text),
                           length * 2);
    if (written >= static_cast<ULONG>(capacity))
        written = capacity - 1;
    out[written] = 0;
    return static_cast<INT>(written);
}

void PSCopyText(CHAR* out, const CHAR* text, ULONG capacity) {
    if (!out || capacity == 0)
        return;
    // Stops one short of the capacity, then zeroes the whole rest. The result is therefore
    // terminated and keeps no old bytes after the text; a null text gives an all-zero field.
    ULONG i = 0;
    if (text)
        for (; i + 1 < capacity && text[i]; ++i)
            out[i] = text[i];
    memset(out + i, 0, capacity - i);
}

// ---- units -------------------------------------------------------------------------------------

LONG PSPointsToPixels(LONG v, LONG resolution) {
    // 18432 units make an inch, so 18432 at a resolution of 600 gives 600. The product is taken as
    // a double because it can pass the range of LONG, and the cast drops the fraction toward zero.
    return static_cast<LONG>(static_cast<double>(v) * resolution / 18432.0);
}

LONG PSPointsToMicrons(LONG v) { return static_cast<LONG>(static_cast<double>(v) * 25400.0 / 18432.0); }

// Goes the other way: 500 units at 1000 to the inch give 9216. A zero scale gives 0 instead of a
// division by zero.
LONG PSModelUnitsToPoints(LONG v, LONG unitsPerInch) {
    if (unitsPerInch == 0)
        return 0;
    return static_cast<LONG>(static_cast<double>(v) * 18432.0 / unitsPerInch);
}

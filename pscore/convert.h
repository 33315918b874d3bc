// Charsets, code pages, text conversion and unit conversion of the core.
#pragma once
#include "windows.h"

struct PSCharsetCodePage {
    USHORT charset;
    USHORT codePage;
};
BOOL PSCharsetToCodePage(UINT charset, PSCharsetCodePage* out);
BOOL PSCodePageToCharset(UINT codePage, PSCharsetCodePage* out);
UINT PSSystemCodePage();
BOOL PSIsLeadByte(UINT codePage, BYTE b);
INT PSMultiByteToWide(UINT codePage, WCHAR* out, const CHAR* text, INT capacity);
INT PSAnsiToUnicode(WCHAR* out, const CHAR* text, INT capacity);
INT PSUnicodeToAnsi(CHAR* out, const WCHAR* text, INT capacity);
void PSCopyText(CHAR* out, const CHAR* text, ULONG capacity);

// b - a and a + b of outside values (device coordinates from the engine or an escape),
// computed wide and held to the 32-bit range.
inline LONG PSClampLong(long long v) { return v > 0x7FFFFFFFLL ? 0x7FFFFFFF : v < -0x80000000LL ? LONG(-0x7FFFFFFF - 1) : LONG(v); }
inline LONG PSSpan(LONG a, LONG b) { return PSClampLong((long long)b - a); }
inline LONG PSSum(LONG a, LONG b) { return PSClampLong((long long)a + b); }

// Units: v in 1/256 point.
LONG PSPointsToPixels(LONG v, LONG resolution);
LONG PSPointsToMicrons(LONG v);
LONG PSModelUnitsToPoints(LONG v, LONG unitsPerInch);

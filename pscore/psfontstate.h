// Per-device state of the Type 1 font writer.
#pragma once
#include "windows.h"

struct PSType1State {
    BYTE* pCharStart;   // the growable charstring buffer, null between glyphs
    BYTE* pCharPos;
    BYTE* pCharEnd;
    USHORT wEexecKey;   // running eexec key
    ULONG cHexColumn;   // digits on the current line of hex eexec output
};

struct PSType1Set;

// The device's soft fonts: its reference to the public Type 1 set and its private set.
struct PSSoftFontState {
    PSType1Set* pPublic;
    PSType1Set* pPrivate;
    BOOL fCheck42Written;   // "Check42" went out on this device (Type 42 fonts)
};

struct DeviceFont;
struct PSType1Entry;

// One font of the device font table.
struct PSDeviceFontEntry {
    const DeviceFont* font;
    const PSType1Entry* soft;   // the soft font's entry; null for resident fonts
    ULONG emUnits;              // 1000, 2048 for font-database fonts
};

// The device font table: resident fonts (fontpack, then font database), then soft fonts
// (the public Type 1 set, then the device's own); font numbers run from 1.
// An answer of PSFindSubstituteFont for a realization (FONTOBJ iUniq, never 0).
struct PSSubstituteAnswer {
    ULONG uniq;
    BOOL nonAnsi;
    ULONG number;
    BOOL substituted;
};
constexpr ULONG PS_SUBSTITUTE_ANSWERS = 32;

struct PSDeviceFontTable {
    PSDeviceFontEntry* entries;
    ULONG count;
    ULONG cResident;
    ULONG cFontPack;
    ULONG cDataBase;
    ULONG cSoft;
    BYTE* pDataBase;            // the font database file's bytes
    ULONG cbDataBase;
    BOOL fDataBaseLoaded;
    WCHAR* pSubstTable;         // the TrueType substitution table and its byte size
    ULONG cbSubstTable;
    LONG iPassThrough;          // fPassThrough read for the font escapes: -1 not yet
    BYTE* pFaceBlock;           // the font-database block of escape 515
    ULONG cbFaceBlock;
    PSSubstituteAnswer substitutes[PS_SUBSTITUTE_ANSWERS];  // the last answers, the oldest replaced
    ULONG nextSubstitute;
};

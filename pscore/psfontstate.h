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

// The process-wide sets of installed Type 1 fonts (soft fonts), shared by the devices under
// the Type 1 list semaphore: a device holds a reference to the set it loaded; a set replaced
// by a newer list is freed at its last release.
#pragma once
#include "windows.h"
#include "win/winddi.h"

struct PDEV;
struct DeviceFont;

struct PSType1Entry {
    HANDLE hPFB;            // the engine's font file handle of the PFB
    DeviceFont* font;       // the record made from the PFM
};

struct PSType1Set {
    PSType1Set* next;
    LONGLONG stamp;         // the engine's time stamp of the installed-font list
    LONG refs;
    BOOL superseded;
    ULONG count;
    PSType1Entry entries[1];
};

// Loads the device's soft fonts: a reference to the public set (built or replaced when the
// engine's list changed) and a set of its own for the fonts private to the device.
void PSLoadType1Fonts(PDEV* pdev, HDEV hdev);
// Drops the device's reference and frees its private set.
void PSReleaseType1Fonts(PDEV* pdev);
// Detach: frees every set.
void PSFreeType1Sets();

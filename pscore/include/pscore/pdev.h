// The head of a core's device record (PDEV): the words that renderhost reads and writes. Every
// core that renderhost binds (the PostScript core, the job-finishing core) starts its devices
// with this record; the core's own state follows it.
#pragma once
#include "windows.h"

struct MCB;
struct CoreFuncTable;
struct PDEVHeader;

#define PDEV_SIGNATURE 0x00564B4Du

// The write callback of the header (pdlWriteDev): appends bytes to the device's job stream.
typedef BOOL(WINAPI* PFN_PDLWRITEDEV)(PDEVHeader* pdev, DWORD reserved, const BYTE* bytes, DWORD length);

struct PDEVHeader {
    DWORD dwSignature;                      // word 1: PDEV_SIGNATURE
    DWORD dwHeaderZero1[2];                 // words 2, 3
    MCB* pMCB;                              // word 4
    const CoreFuncTable* pCoreFuncTable;    // word 5, written by renderhost
    DWORD offSettings;                      // word 6: the settings copy, from the record's start
    DWORD offPrtSticky;                     // word 7: its printer part
    DWORD cbSettings;                       // word 8: size of the settings copy and of the shadow copy
    DWORD offShadow;                        // word 9: the shadow copy
    DWORD dwHeaderZero2[7];                 // words 10-16
    PFN_PDLWRITEDEV pfnWrite;               // word 17
    DWORD dwHeaderReserved;                 // word 18: exchanged at a reset, read by no one
    DWORD dwSheetCounter;                   // word 19
    DWORD dwCancel;                         // word 20: non-zero, renderhost refuses every call

    // renderhost's own words, kept inside the core's record.
    LONG iRHCoreMode;                       // job-finishing mode of the device (0, 1, 2)
    void* pRHSurfObj;                       // the SURFOBJ of the document call in progress
    BOOL fRHOverlayDocStarted;              // the overlay document has started
};
static_assert(sizeof(PDEVHeader) == 92);
static_assert(offsetof(PDEVHeader, pMCB) == 12 && offsetof(PDEVHeader, pCoreFuncTable) == 16, "words 4, 5");
static_assert(offsetof(PDEVHeader, offSettings) == 20 && offsetof(PDEVHeader, offPrtSticky) == 24, "words 6, 7");
static_assert(offsetof(PDEVHeader, cbSettings) == 28 && offsetof(PDEVHeader, offShadow) == 32, "words 8, 9");
static_assert(offsetof(PDEVHeader, pfnWrite) == 64 && offsetof(PDEVHeader, dwHeaderReserved) == 68, "17, 18");
static_assert(offsetof(PDEVHeader, dwSheetCounter) == 72 && offsetof(PDEVHeader, dwCancel) == 76, "words 19, 20");
static_assert(offsetof(PDEVHeader, iRHCoreMode) == 80, "renderhost's words follow the header");

// The settings copy of a device.
inline BYTE* PDEVSettings(PDEVHeader* pdev) { return reinterpret_cast<BYTE*>(pdev) + pdev->offSettings; }

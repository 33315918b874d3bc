// Device, document and command-program state of a PDEV (the part after the output state).
#pragma once
#include "windows.h"

struct PSInjection;
struct PSSnapshot;

// Job-finishing values of a device (run-time items 3107-3115).
struct PSJobFinishValues {
    LONG iInstructionMode;      // 3107
    LONG iSavedSheetNumber;
    LONG iRepeatIndex;          // 3108
    LONG iPageNumber;           // 3109
    LONG iSheetTotal;           // 3110
    LONG iSheetNumber;          // 3111
    LONG iPlannedSheets;        // 3112
    LONG iCopyNumber;           // 3114
    LONG iBlankSheet;           // 3115
};

// Page and sheet counters of a document.
struct PSPageCounters {
    LONG iCell;                 // pages already placed on the current sheet; -1: force the sheet out
    LONG iSideCounter;
    LONG iPageCounter;          // pages whose output began
    LONG iPageNumber;           // PSStartPage calls
    LONG iRememberedSide;
    LONG iSheetOrientation;
    BOOL fStripPassthrough;
    LONG iPageComments;         // "%%Page:" comments written (the document's DSC pages)
};

struct PSDeviceState {
    DWORD dwSignature2;         // a second copy of the signature
    HANDLE hdev;                // the engine's device (PSCompletePDEV)
    HANDLE hsurf;               // the device surface
    HPALETTE hpal;
    BYTE* pColourBlock;         // 44 bytes
    BYTE* pTransfer;            // 3 x 256 transfer tables, or null
    DWORD dwGreyWeights;
    LONG iMaxCopies;
    DWORD cbPrinterMemory;
    LONG fOutputProtocol;       // kept at enable for the escapes
    LONG iJobFinishArranges;    // second answer word of the job-finishing query (code 4)
    BOOL fSetupAtStartDoc;      // PSL2Data flags bit 15
    LONG iPagesPerSheet;
    LONG iLayoutKind;           // 0 unknown, -1 logical-page programs, 1 one page per sheet

    // Document events.
    BOOL fSetupDone;            // the document setup ran for this document
    BOOL fSetupRunning;
    BOOL fSetupOpen;            // "%%BeginSetup" written, "%%EndSetup" not yet
    BOOL fDataOpen;             // "%%BeginData:" written, "%%EndData" not yet
    BOOL fASCII85Binary;
    PSPageCounters counters;
    BOOL fPrivatePassthrough;
    LONG iIdentifyMode;         // -1 not set, 0 GDI-centric, 1 PostScript-centric
    PSJobFinishValues jf;

    // Command programs.
    BOOL fShadowAtPageBoundary;
    BOOL fShadowAtSendPage;
    BOOL fShadowAfterCompare;
    PSInjection* pInjectionHead;
    PSInjection* pInjectionTail;
    PSSnapshot** ppSnapshots;   // the snapshot stack (entry references)
    ULONG cSnapshots;
    ULONG cSnapshotCapacity;
    PSSnapshot* pSnapshotPool;  // every pool entry, linked

    // Fonts.
    ULONG cDeviceFonts;
    ULONG cFonts;
    BYTE* pFontBits[2];         // downloaded-font bit sets
    void* pPendingFont;
};

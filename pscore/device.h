// The device record of the PostScript core (PDEV) and the device life cycle.
//
// One block per printer device: the shared header (pscore/pdev.h), the core state below, then the
// settings copy and the shadow copy.  The document title lies at byte 236, where the command
// programs read it.  Device code adds its own state at the end of the record.
#pragma once
#include "windows.h"
#include "win/winddi.h"
#include "pscore/pdev.h"
#include "pscore/functable.h"
#include "gstate.h"
#include "psfontstate.h"
#include "psfont.h"
#include "writers.h"

struct MCB;
struct PSFilter;

// Mode flags (PDEV::fMode).
#define PSMODE_DOC_STARTED       0x00000004u
#define PSMODE_ABORT             0x00000008u
#define PSMODE_SETUP_WRITTEN     0x00004000u
#define PSMODE_POINT_UNITS       0x00010000u
#define PSMODE_APP_OWNS_JOB      0x00080000u
#define PSMODE_RESET_CONTINUES   0x00100000u
#define PSMODE_PAGE_STARTED      0x00008000u
#define PSMODE_POSTSCRIPT_IGNORE 0x00200000u
#define PSMODE_IN_PAGE           0x08000000u
#define PSMODE_JOB_FINISHED      0x10000000u

// Page-state flags (PDEV::fPageState).
#define PSPAGE_HEADER_JOB     0x001u
#define PSPAGE_NEW_SHEET      0x002u
#define PSPAGE_SIDE_CHECK     0x004u
#define PSPAGE_PATH_ESCAPE    0x008u    // inside BEGIN_PATH / END_PATH: paths are collected into one
#define PSPAGE_CLIP_PATH      0x010u    // cleared by CLIP_TO_PATH save and restore
#define PSPAGE_OUTPUT_BEGUN   0x040u
#define PSPAGE_DOC_ENDING     0x080u
#define PSPAGE_SHEET_BEGUN    0x100u
#define PSPAGE_FORMS_SENT     0x200u

// Page geometry in 1/256 point.
struct PSPageGeometry {
    LONG xImageable;
    LONG yImageable;
    LONG cxImageable;
    LONG cyImageable;
    LONG cxPaper;
    LONG cyPaper;
};

// Escape state of a device (set by DrvEscape, read by the drawing code).
struct PSEscapeState {
    LONG iCopies;               // accepted SETCOPYCOUNT, 0 before any
    LONG cPathNesting;          // open BEGIN_PATH escapes
    BOOL fWatermark;            // a watermark bracket is open
    LONG iWatermarkPenWidth;    // outline pen width in device units, 0 outside a watermark
    BOOL fWatermarkTransparent; // the watermark is drawn with the pattern
    BOOL fOriginShift;          // ESCAPE_PS_SHIFT_ORIGIN in force
    LONG xShift;
    LONG yShift;
};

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
    DWORD fSetupResources;      // GSF_*_SENT of the resources the document setup defined:
                                // no page's restore takes them away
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

// The process-wide semaphores made by the first GetFuncTable.
HSEMAPHORE PSType1ListLock();
HSEMAPHORE PSGlyphSetLock();

struct PSCharStringCache;

// Settings the drawing calls read on every call, taken from the settings copy once and again
// after the copy may have changed (options.cpp).
struct PSDrawSettings {
    BOOL fValid;
    BOOL fAllColoursToBlack;
    BOOL fColourDevice;     // a colour model on a device set to colour
    BOOL fSubstituteFonts;
    BOOL fSlowFonts;
    INT iDownloadFontFmt;
};

struct PDEV : PDEVHeader {
    // ---- core state shared by the core's parts ----------------------------------------------
    HANDLE hPrinter;
    HMODULE hModule;
    BYTE* pSettings;            // the settings copy (a whole UICB)
    DWORD fMode;                // PSMODE_*
    DWORD fPageState;           // PSPAGE_*
    PSPageGeometry geometry;    // as the paper table gives it
    PSPageGeometry geometryJob; // oriented for the job
    LONG iResolution;           // device dpi
    LONG iLogResolution;        // dmScale * resolution / 100
    DWORD dwCoreReserved[17];   // device state kept before the title (device code)
    CHAR szTitle[160];          // bytes 236-395: the escaped document title

    // ---- output state -----------------------------------------------------------------------
    PSFilter* pTopFilter;       // top of the filter stack
    BOOL fSectionArmed;         // compressed section requested (LZW_START)
    BOOL fSectionOpen;
    PSFilter* pSectionBase;     // top node when the section opened
    DWORD dwPassthroughMode;    // 0 driver output, 1 application PostScript
    DWORD dwPassthroughSuspend; // non-zero while a path inside a passthrough section is written
    BOOL fBinaryTokens;         // binary integer tokens switched on for the job
    BOOL fInPage;               // between PSStartPage and PSSendPage
    PSOutputChannel channel;
    LONG iPassThroughAllowed;   // 0 unknown, 1 yes, 2 no

    // ---- device, document and command-program state -------------------------------------------
    PSDeviceState dev;

    // ---- escapes ------------------------------------------------------------------------------
    PSEscapeState esc;

    // ---- graphics-state cache (the current level; its pNext is the saved stack) ----------------
    PSGState gstate;

    // ---- images -------------------------------------------------------------------------------
    DWORD fImageMode;           // PSIMAGE_* (images.h)

    // ---- font programs --------------------------------------------------------------------------
    PSType1State type1;
    PSSoftFontState soft;
    PSDeviceFontTable devFonts;

    // ---- downloaded fonts and the text state ------------------------------------------------
    PSFontState fonts;

    // ---- charstrings of outline fonts written before (type1.cpp) -------------------------------
    PSCharStringCache* pCharStrings;

    // ---- settings read by every drawing call (options.cpp) ---------------------------------------
    PSDrawSettings drawSettings;
};

// The title's place is read by the model's command programs; the record is not standard-layout
// (it extends the shared header), which GCC and clang lay out as the header followed by these
// members.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(PDEV, hPrinter) == sizeof(PDEVHeader), "the core state follows the header");
static_assert(offsetof(PDEV, szTitle) == 236, "the title is read at byte 236");
#pragma GCC diagnostic pop

// The core's entry table and its export.
extern const CoreFuncTable gCoreFuncTable;
extern "C" const CoreFuncTable* WINAPI GetFuncTable(HMODULE module);
// Releases what GetFuncTable built for the process (the module's detach).
void PSCoreTerm();

// ---- device (slots 0-5) -----------------------------------------------------------------------
DHPDEV WINAPI PSEnablePDEV(MCB* mcb, DEVMODEW* devmode, LPWSTR logAddress, ULONG cPatterns,
                           HSURF* patterns, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo, DEVINFO* devInfo,
                           HDEV hdev, LPWSTR deviceName, HANDLE printer);
BOOL WINAPI PSResetPDEV(DHPDEV oldDevice, DHPDEV newDevice);
VOID WINAPI PSCompletePDEV(DHPDEV device, HDEV hdev);
VOID WINAPI PSDisablePDEV(DHPDEV device);
HSURF WINAPI PSEnableSurface(DHPDEV device);
VOID WINAPI PSDisableSurface(DHPDEV device);
ULONG WINAPI PSGetGlyphMode(DHPDEV device, FONTOBJ* font);
ULONG WINAPI PSDitherColor(DHPDEV device, ULONG mode, ULONG rgb, ULONG* out);
BOOL WINAPI PSValidateJobFinishRec(MCB* mcb, BYTE* settings, BYTE* record, INT* result);

// ---- escapes (slots 18, 19) ------------------------------------------------------------------
ULONG WINAPI PSEscape(SURFOBJ* surface, ULONG escape, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
ULONG WINAPI PSDrawEscape(SURFOBJ* surface, ULONG escape, CLIPOBJ* clip, RECTL* rect, ULONG cjIn, PVOID pvIn);

// ---- slots -------------------------------------------------------------------------------------
// The core's device of a surface: its PDEV when the signature holds, else null.
inline PDEV* PSDeviceOfSurface(SURFOBJ* surface) {
    PDEV* pdev = surface ? reinterpret_cast<PDEV*>(surface->dhpdev) : nullptr;
    return pdev && pdev->dwSignature == PDEV_SIGNATURE ? pdev : nullptr;
}

// Sets the engine's last error and answers FALSE.
inline BOOL PSRefuse(ULONG error) {
    EngSetLastError(error);
    return FALSE;
}

// The common entry of a drawing slot: 0 go on, 1 answer TRUE with no output, -1 answer FALSE.
// A device that ignores its output answers TRUE; with pathsOnlyQuiet so does one that only
// collects a path (BEGIN_PATH).
int PSDrawEntry(PDEV* pdev, bool pathsOnlyQuiet);


// The device record of the PostScript core.
//
// One block per printer device: the core state below, then the settings copy and the shadow
// copy.  The first twenty words are the header that renderhost reads and writes; their offsets
// are fixed.  The document title lies at byte 236, where the command programs read it.
// Device code adds its own state at the end of the record, after the output state.
#pragma once
#include "windows.h"
#include "pdevstate.h"
#include "psgstate.h"
#include "psfontstate.h"
#include "psfont.h"

struct MCB;
struct PSFilter;
struct PDEV;

#define PDEV_SIGNATURE 0x00564B4Du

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

// Write callback of the header: pdlWriteDev.
typedef BOOL(WINAPI* PFN_PDLWRITEDEV)(PDEV* pdev, DWORD reserved, const BYTE* bytes, DWORD length);

// The 32 KB output channel that frames the stream into spool records.
#define PS_CHANNEL_SIZE 32768u
struct PSOutputChannel {
    BYTE* pBuffer;      // PS_CHANNEL_SIZE bytes, or null before device enable
    DWORD cbHeader;     // offset of the header of the record being filled
    DWORD cbFill;       // fill position
    BOOL fFraming;      // records on
    DWORD dwDataType;   // record type of plain job data (14)
};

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

struct PDEV {
    // ---- header (renderhost's view) ---------------------------------------------------------
    DWORD dwSignature;          // word 1
    DWORD dwHeaderZero1[2];     // words 2, 3
    MCB* pMCB;                  // word 4
    void* pCoreFuncTable;       // word 5, written by renderhost
    DWORD offSettings;          // word 6
    DWORD offPrtSticky;         // word 7
    DWORD cbSettings;           // word 8
    DWORD offShadow;            // word 9
    DWORD dwHeaderZero2[7];     // words 10-16
    PFN_PDLWRITEDEV pfnWrite;   // word 17
    DWORD dwHeaderReserved;     // word 18
    DWORD dwSheetCounter;       // word 19
    DWORD dwCancel;             // word 20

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
    LONG iRHCoreMode;           // renderhost's words: the device's core mode,
    void* pRHSurfObj;           //   the SURFOBJ of the call in progress,
    BOOL fRHOverlayDocStarted;  //   the overlay-document-started flag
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
    DWORD fImageMode;           // PSIMAGE_* (psimage.h)

    // ---- font programs --------------------------------------------------------------------------
    PSType1State type1;

    // ---- downloaded fonts and the text state ------------------------------------------------
    PSFontState fonts;
};

static_assert(offsetof(PDEV, pMCB) == 12 && offsetof(PDEV, pCoreFuncTable) == 16, "header words 4, 5");
static_assert(offsetof(PDEV, offSettings) == 20 && offsetof(PDEV, offShadow) == 32, "header words 6-9");
static_assert(offsetof(PDEV, pfnWrite) == 64 && offsetof(PDEV, dwSheetCounter) == 72, "header words 17, 19");
static_assert(offsetof(PDEV, dwCancel) == 76 && offsetof(PDEV, hPrinter) == 80, "header is 20 words");
static_assert(offsetof(PDEV, szTitle) == 236, "the title is read at byte 236");

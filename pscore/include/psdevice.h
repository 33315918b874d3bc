// The device life cycle, the command-program interpreter, the document and page events and the
// resource look-up of the PostScript core, and the entry table that pagewriter exports.
#pragma once
#include "pscore.h"
#include "win/winddi.h"

struct ActStep;
struct PSL2DataBlock;

#define CORE_FUNC_SLOTS 62
extern void* const CoreFuncTable[CORE_FUNC_SLOTS];
extern "C" void* WINAPI GetFuncTable(HMODULE module);
// Releases what GetFuncTable built for the process (the module's detach).
void PSCoreTerm();

// RT_PSRESOURCE
#define PS_RESOURCE_TYPE 259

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

// ---- document and page events (slots 12-15) ---------------------------------------------------
BOOL WINAPI PSStartDoc(SURFOBJ* surface, LPWSTR docName, DWORD jobId);
BOOL WINAPI PSStartPage(SURFOBJ* surface);
BOOL WINAPI PSSendPage(SURFOBJ* surface);
BOOL WINAPI PSEndDoc(SURFOBJ* surface, FLONG flags);
BOOL PSDocumentSetup(PDEV* pdev);
BOOL PSStartPageOf(PDEV* pdev);
BOOL PSSendPageOf(PDEV* pdev);
// Page setup ("set_sm" line and the pixel scale).
void PSWritePageSetup(PDEV* pdev, BOOL usePrivatePassthrough, BOOL usePointUnits);
// Stores a document name as the escaped 8-bit title (at most 159 bytes, NUL-terminated).
void PSSetDocumentTitle(PDEV* pdev, LPCWSTR name);
// Fills the shadow copy with 0xFF: every setting counts as changed.
void PSInvalidateShadow(PDEV* pdev);
void PSCopyToShadow(PDEV* pdev, const BYTE* block);
inline BYTE* PSShadow(PDEV* pdev) { return reinterpret_cast<BYTE*>(pdev) + pdev->offShadow; }

// ---- escapes (slots 18, 19) ------------------------------------------------------------------
ULONG WINAPI PSEscape(SURFOBJ* surface, ULONG escape, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
ULONG WINAPI PSDrawEscape(SURFOBJ* surface, ULONG escape, CLIPOBJ* clip, RECTL* rect, ULONG cjIn, PVOID pvIn);

// ---- dependency expressions (slot 29) ---------------------------------------------------------
INT WINAPI PSEvaluateDependencies(MCB* mcb, const INT* expression, BYTE* block1, BYTE* block2, INT parameter);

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

// ---- command programs ---------------------------------------------------------------------------
enum PSEvent : DWORD {
    PSEVENT_STARTDOC = 0,
    PSEVENT_ENDDOC = 1,
    PSEVENT_STARTPAGE = 2,
    PSEVENT_ENDPAGE = 3,
    PSEVENT_ABORTDOC = 4,
    PSEVENT_JCL_PROLOG = 0x8001,
    PSEVENT_STARTDOC_SPOOL = 0x8002,
    PSEVENT_ENDDOC_SPOOL = 0x8003,
    PSEVENT_START_LOGICAL_PAGE = 0x8004,
    PSEVENT_END_LOGICAL_PAGE = 0x8005,
};
void PSRunEvent(PDEV* pdev, DWORD event);
void PSRunProgram(PDEV* pdev, const ActStep* program);
void PSRunActList(PDEV* pdev, const ActStep* program, BYTE* block);
#define PS_RETURN_STACK 16

// Forgets what the printer holds (graphics state, fonts, sent resources).
void PSForgetPrinterState(PDEV* pdev);
void PSClearResourceSent(PDEV* pdev);

// Injection list (POSTSCRIPT_INJECTION, SPCLPASSTHROUGH2).
struct PSInjection {
    PSInjection* pNext;
    USHORT wPoint;
    USHORT wPage;       // 0: every page
    DWORD cb;
    BYTE data[1];
};
BOOL PSAddInjection(PDEV* pdev, USHORT point, USHORT page, const BYTE* bytes, DWORD cb);
// Writes the nodes of a point; FALSE when the list has none for it.
BOOL PSWriteInjection(PDEV* pdev, USHORT point);
void PSFreeInjections(PDEV* pdev);

// Settings snapshots.
struct PSSnapshot {
    PSSnapshot* pNext;
    ULONG cRefs;
    BYTE block[1];      // a whole settings block
};
BOOL PSSnapshotPush(PDEV* pdev, const BYTE* block);
PSSnapshot* PSSnapshotGet(PDEV* pdev, INT id);
BOOL PSSnapshotPop(PDEV* pdev, INT id);
BOOL PSSnapshotCopyStack(PDEV* to, PDEV* from);
void PSSnapshotFreeAll(PDEV* pdev);

// ---- resources ------------------------------------------------------------------------------------
// The text of a type-259 resource (without its 2-byte prefix and final NUL), or null.
const CHAR* PSFindResource(PDEV* pdev, DWORD id, DWORD* length);
BOOL PSWriteResource(PDEV* pdev, DWORD id);
// The module handle stored by GetFuncTable.
HMODULE PSCoreModule();

// ---- settings -------------------------------------------------------------------------------------
const PSL2DataBlock* PSModelPSL2Data(const MCB* mcb);
const void* PSModelTable(const MCB* mcb, INT index);
// The value of a setting id in a block of the device (remapped through MapUItoValues).
INT PSSettingOf(PDEV* pdev, const BYTE* block, DWORD id);
INT PSSetting(PDEV* pdev, DWORD id);
BOOL PSSetSetting(PDEV* pdev, DWORD id, INT value);
// The int at a setting word (UICBOffset) of a block, 0 outside the block.
INT PSSettingWordOf(PDEV* pdev, const BYTE* block, DWORD word);
// Page geometry of the settings copy (both the table's and the oriented one).
void PSUpdatePageGeometry(PDEV* pdev);
// Encapsulated (iOutputDestination 2) or overlay-form (iMacroMode 1) output.
BOOL PSEncapsulatedOrForm(PDEV* pdev, const BYTE* block);
// 1/72-inch units in force (the mode bit without private passthrough).
BOOL PSPointUnits(PDEV* pdev);

// Setting ids the core reads.
enum PSSettingId : DWORD {
    SET_iOrientation = 1001, SET_iPaperSize = 1002, SET_iPaperWidth = 1003, SET_iPaperHeight = 1004,
    SET_iCopies = 1005, SET_iPaperSource = 1006, SET_iColour = 1007, SET_iDuplex = 1008,
    SET_iResolution = 1015, SET_fEdge2Edge = 1016, SET_iScale = 1017, SET_iScalePosition = 1018,
    SET_fMirror = 1019, SET_fNegative = 1020, SET_wRotation = 1021, SET_iMultiImage = 1023,
    SET_fMultiSeparatorLines = 1027, SET_iMacroMode = 1029, SET_fDownloadingFont = 1033,
    SET_iOutputDestination = 1036, SET_fSendHeader = 1100, SET_fErrHandler = 1101,
    SET_fPassThrough = 1102, SET_fDSC = 1103, SET_fPerPage = 1107, SET_fLZW = 1109,
    SET_fOutputProtocol = 1111, SET_iRedLevel = 1114, SET_iGreenLevel = 1115, SET_iBlueLevel = 1116,
    SET_fBitmapSmoothing = 1113, SET_iBright = 1117, SET_iContrast = 1118, SET_iColourAtDriver = 1119, SET_iColourModel = 1120,
    SET_fAllColoursToBlack = 1121,
    SET_fRotatedLandscape = 1122, SET_iMacroFileSize = 1123, SET_iPrinterMemory = 2003,
    SET_DevHTInfo = 2006, SET_iScreenFrequency = 2060, SET_iScreenAngle = 2061,
    SET_iSpotFunction = 2062, SET_fJobControl = 2065,
    SET_iJobFinishType = 3106, SET_iInstructionMode = 3107, SET_iRepeatNumber = 3108,
    SET_iPhysicalPageNumber = 3109, SET_iTotalSheets = 3110, SET_iSheetNumber = 3111,
    SET_iPlannedSheets = 3112, SET_hPrinter = 3113, SET_iCopyNumber = 3114, SET_iBlankSheet = 3115,
    SET_fFormsSent = 3204,
};

// ---- work of other parts of the core that the events call ------------------------------------------
// Reset of the graphics-state cache.
void PSResetGState(PDEV* pdev);
// Release of the downloaded-font records.
void PSForgetFonts(PDEV* pdev);
// Finishes a pending font download (EndDoc).
void PSFinishFontDownload(PDEV* pdev);
// The document resource comments of the downloaded fonts.
void PSWriteFontResourceComments(PDEV* pdev);
// Ends an open document setup section ("%%EndSetup").
void PSCloseSetupSection(PDEV* pdev);
// Graphics-state stack ("gs"/"gr"), the colour cache, clipping and the EPS bracket.
void PSGSave(PDEV* pdev);
void PSGRestore(PDEV* pdev);
void PSForgetColour(PDEV* pdev);
// Clip of a drawing call; TRUE when a graphics state was pushed (popped with PSGRestore).
BOOL PSSetClip(PDEV* pdev, CLIPOBJ* clip, RECTL* clipBounds, const RECTL* drawBounds);
// CLIP_TO_PATH mode 2: clips to the paths collected since BEGIN_PATH.
void PSClipToCollectedPath(PDEV* pdev);
void PSBeginEPSF(PDEV* pdev);
void PSEndEPSF(PDEV* pdev);

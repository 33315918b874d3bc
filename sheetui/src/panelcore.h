// panelcore's internal interfaces between its parts.
#pragma once
#include <cstring>

#include "windows.h"
#include "heap.h"
#include "modeldata/mcb.h"
#include "sheetui/uifunctable.h"

// ---- module ---------------------------------------------------------------------------------
extern HMODULE g_hPanelcore;
extern WCHAR g_szClassPrefix[256];      // own file base name, or "CONFIG"
extern BOOL g_bNewLook;
const UIFuncTable& PanelcoreTable();
void FillEntrySlots(UIFuncTable& table);
const UIFuncTable* WINAPI GetUIFuncTable();
BOOL WINAPI UIDllEntry(HINSTANCE module, DWORD reason, LPVOID reserved);
// What the entry point does at process attach and detach.
BOOL PanelcoreAttach(HMODULE module);
void PanelcoreDetach();
// The class-name prefix of a module: its file name without directory and extension.
void ClassPrefixOf(HMODULE module, WCHAR (&prefix)[256]);

// ---- the MCB and the model data ---------------------------------------------------------------
// Converts an export's address into the typed pointer a caller needs.
template <typename T, typename F>
T HookAs(F field) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(field));
}
const void* ModelItem(const MCB* mcb, INT index);
DWORD ModelWord(const MCB* mcb, INT index);
WORD ModelHalfWord(const MCB* mcb, INT index);
INT UIEvaluate(const MCB* mcb, const INT* expression, void* block1, void* block2, INT param);
// The UICB's byte offset of a setting id (through ModelGetOffsetUICB); -1 when it has none or
// 4 bytes there would leave the block.
LONG SettingOffset(const MCB* mcb, INT id);
// A zeroed settings block of the MCB's UICB size from global memory (tracked), and its release.
BYTE* AllocBlock(const MCB* mcb);
void FreeBlock(BYTE* block);

INT WINAPI UIEvaluateDependencies(const MCB* mcb, const INT* expression, void* block1, void* block2, INT param);

// ---- document-properties engine -----------------------------------------------------------------
// The driver's own DEVMODE: spec version 0x401, the model's driver version, dmSize 220 and the
// private part of the MCB's size.
BOOL IsDriverDevmode(const MCB* mcb, const DEVMODEW* dm);
// The public and the private size of a DEVMODE as far as they can be trusted: dmSize within
// 1..220 (0 when not) and a private part only when dmSize is 220 and both fit in the MCB's
// DEVMODE size.
void TrustedDevmodeSizes(const MCB* mcb, const DEVMODEW* dm, DWORD* publicSize, DWORD* privateSize);
BOOL ReadPrinterSettings(MCB* mcb, HANDLE printer, BYTE* block);
DWORD MergeSameDriverDevmode(const MCB* mcb, const DEVMODEW* source, DEVMODEW* target);
void CopyDevmodeOut(const MCB* mcb, const DEVMODEW* in, const BYTE* working, DEVMODEW* out);
SHORT DocumentPropertiesEngine(MCB* mcb, HWND parent, HANDLE printer, LPCWSTR deviceName, DEVMODEW* out,
                               const DEVMODEW* in, DWORD mode, BOOL sheetCall, HANDLE host,
                               PFNCOMPROPSHEET hostCallback, LPARAM lParam, BOOL deviceSheet, DWORD noPermission,
                               BOOL prompt);
SHORT FinishDocumentProperties(SheetContext* context, BOOL free);
LONG WINAPI ApplySheet(SheetContext* context, void* block, BOOL free);
BOOL WINAPI UIBuildPropertySheet(SheetContext* context);
// The page entries a host sheet keeps until its context goes; all of them at unload.
void ReleaseSheetPages(SheetContext* context);
void ForgetSheetPages();
// Whether the host was given pages of the sheet and has released every one of them.
BOOL HostReleasedPages(SheetContext* context);
// Ends a host sheet none of whose pages was ever shown: as cancelled, the context released.
void EndUnshownSheet(SheetContext* context);
BOOL WINAPI UICommitSheet(SheetContext* context);
BOOL WINAPI UIAddAddOnPages(SheetContext*, const void* pageList, DWORD rawIds, HMODULE stringMap, HMODULE templates,
                            void* dialogProc, void* pageCallback, void* current, void* defaults);
BOOL WINAPI UIRemoveAddOnPages(SheetContext* context);
BOOL WINAPI UILoadPrinterSettings(MCB* mcb, HANDLE printer, void* uicb, LPCWSTR name, const DEVMODEW* dm);
LONG WINAPI UIDeviceCapabilities(MCB* mcb, HANDLE printer, DWORD capability, LPWSTR deviceName, PVOID output,
                                 PDEVMODEW dm);
LONG WINAPI UICallbackThunk(LONG zero, UICallbackRecord* record, SheetContext* context);
// The page filter of a sheet (own pages also obey the never-own flag).
BOOL PagePassesFilter(const SheetContext* context, DWORD flags, BOOL ownPage);

// ---- PageState: setting access ------------------------------------------------------------------
INT GetSetting(PageState* state, DWORD word);
INT SetSetting(PageState* state, DWORD word, INT value);    // the previous value
INT GetSavedSetting(PageState* state, DWORD word);
LPWSTR GetSettingText(PageState* state, DWORD word);
INT GetWorkingSetting(PageState* state, DWORD word);
void CommitSettings(PageState* state);
void RevertSettings(PageState* state);

// ---- dialog templates ---------------------------------------------------------------------------
struct DialogTemplateHead {
    BOOL fExtended;
    DWORD dwStyle, dwExStyle;
    WORD nItems;
    SHORT x, y, cx, cy;
    LPCWSTR pszCaption;                     // in the resource; null for none
    WORD wPointSize;                        // DS_SETFONT only
    LPCWSTR pszFace;
    const BYTE* pItems;                     // the first item (before its alignment)
    const BYTE* pEnd;                       // the end of the resource
};
BOOL ParseDialogTemplateHead(const void* data, DWORD size, DialogTemplateHead* head);
BOOL ReadDialogTemplateHead(HMODULE module, DWORD templateId, DialogTemplateHead* head);

// ---- page manager -------------------------------------------------------------------------------
INT_PTR CALLBACK PageDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SubDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI UIPageMessageHandler(HWND window, PageState* state, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT WINAPI UISubDialogMessageHandler(HWND window, PageState* state, UINT message, WPARAM wParam, LPARAM lParam);
LONG_PTR WINAPI UIAttachSheetMenu(HWND sheet, SheetWindowState* state, PageEntry* entry);
LONG_PTR WINAPI UIDetachSheetMenu(HWND sheet, SheetWindowState* state);
LONG WINAPI UIEnumPageWindowHandles(HWND page, void* out);
// The sheet window's record, options menu and subclass (first page), and their end (last page).
void SetUpSheetWindow(HWND sheet, PageEntry* entry);
void TakeDownSheetWindow(HWND sheet);
// The dependent-control pass after a change; at most this many rounds.
constexpr int kMaxDependentRounds = 32;
void PropagateChange(HWND window, const PageDescription* description, PageState* state);
// The first sub-dialog of the dialog list whose open condition holds, run modally.
void OpenSubDialogs(HWND window, PageState* state);
BOOL ResetPageToDefaults(HWND window, const PageDescription* description, PageState* state);
void RefreshAllControls(HWND window, const PageDescription* description, PageState* state);
// Help with the template module's help file (string 700): WinHelpW, or HtmlHelpW for ".chm".
BOOL ShowHelp(PageState* state, HWND window, UINT command, ULONG_PTR data);
BOOL ShowHtmlHelp(HWND window, LPCWSTR file, UINT command, ULONG_PTR data);
void ForgetHtmlHelp();      // at unload: the tracked-handle table frees the module

// ---- descriptions -------------------------------------------------------------------------------
constexpr DWORD kStringSlotChars = 4096;
constexpr DWORD kStringBufferBytes = 7 * kStringSlotChars * sizeof(WCHAR);   // 57344
// Slots of the state's string buffer.
enum : int { STR_PAGE_0 = 0, STR_PAGE_1 = 1, STR_MODULE_0 = 2, STR_MODULE_1 = 3, STR_MODULE_2 = 4 };
BOOL ConditionHolds(UICondition condition, PageState* state);
LPCWSTR LoadPageString(PageState* state, DWORD id, int slot);
LPCWSTR LoadModuleString(PageState* state, HMODULE module, DWORD id, int slot);
// A window text beginning with "#" is the template string whose id follows; other texts stay.
LPCWSTR TranslateCaption(PageState* state, LPCWSTR text, int slot);
DWORD ParseNumber(LPCWSTR* position, WCHAR separator);
LONG ParseSignedNumber(LPCWSTR* position, WCHAR separator);
// The run-time string overrides (filled by the control library): copies an override's bytes
// into the buffer and returns their length, 0 without one.
typedef DWORD (*PFN_StringOverride)(PageState* state, DWORD id, WCHAR* buffer, DWORD bytes);
extern PFN_StringOverride g_pfnStringOverride;

// ---- control types ------------------------------------------------------------------------------
const ControlTypeRecord* BuiltinControlTypes();     // CTL_BUILTIN_COUNT records in id order
typedef const ControlTypeRecord* (*PFN_FindCustomType)(DWORD id, PageState* state);
extern PFN_FindCustomType g_pfnFindCustomType;
const ControlTypeRecord* FindControlType(PCCD cd, PageState* state);
LONG CtlInit(HWND window, PCCD cd, PageState* state, INT create);
LONG CtlUpdate(HWND window, PCCD cd, PageState* state);
LONG CtlCommand(HWND window, PCCD cd, PageState* state, INT id, INT code, LPARAM extra);
LONG CtlOwnsId(PCCD cd, PageState* state, INT id);
LONG CtlApply(HWND window, PCCD cd, PageState* state);
LONG CtlDefault(HWND window, PCCD cd, PageState* state, INT query, void* defaults);
LONG CtlDestroy(HWND window, PCCD cd, PageState* state);
LONG CtlNotify(HWND window, PCCD cd, PageState* state, void* nmhdr);
LONG CtlNeedsUpdate(PCCD cd, PageState* state);
LONG CtlMeasureItem(HWND window, PCCD cd, PageState* state, INT id, void* item);
LONG CtlDrawItem(HWND window, PCCD cd, PageState* state, INT id, void* item);
LONG_PTR CtlColor(HWND window, PCCD cd, PageState* state, HDC dc, UINT message);
LONG CtlKillActive(HWND window, PCCD cd, PageState* state);
BOOL DefaultNeedsUpdate(PCCD cd, PageState* state);
BOOL RegisterAllControlClasses(HMODULE module, LPCWSTR prefix);
void UnregisterAllControlClasses(HMODULE module, LPCWSTR prefix);
LONG NotifyModel(HWND control, PageState* state, INT controlId, LONG value, LONG callbackId, INT event, PCCD cd,
                 void* data);
LONG NotifyModelOwnerDraw(HWND control, PageState* state, INT controlId, LONG callbackId, INT event, PCCD cd,
                          void* item);
LONG NotifyModelPage(HWND window, PageState* state, const PageDescription* page, INT event);
LONG DefaultEventHandler(HWND window, PCCD cd, PageState* state, LONG value, INT event, void* data, LONG result);
LPCWSTR GetControlHelpText(HWND window, PCCD cd, PageState* state, INT id, const POINT* position);

// The standard step of Update handlers: hides, shows, disables and enables the control by its
// conditions, forcing its setting where the description says so.
void UpdateControlState(HWND window, PCCD cd, PageState* state);
LONG CtlDisable(HWND window, PCCD cd, PageState* state);
LONG WINAPI UIDefCallbackHandler(UICallbackRecord* record);
LONG WINAPI UIPromptDocumentProperties(MCB* mcb, HANDLE printer, LPWSTR deviceName, void* settings);
// The registered messages "commdlg_help" and "Popup_Message".
extern UINT g_uHelpMessage, g_uPopupMessage;

// ---- inserted groups, warnings, per-printer values -------------------------------------------
// The "Popup" bits of a printer: tooltips, warnings, print-time prompt; 7 when absent.
enum : INT { POPUP_TOOLTIPS = 1, POPUP_WARNINGS = 2, POPUP_PROMPT = 4, POPUP_DEFAULT = 7 };
constexpr DWORD kPrinterDataIntBytes = 16;
// A decimal value of the printer's registry data ("PrinterDriverData"; win.ini in the legacy
// look), or the fallback when it is missing or cannot be read.
INT GetPrinterDataInt(LPCWSTR printer, LPCWSTR value, INT fallback);
BOOL SetPrinterDataInt(LPCWSTR printer, LPCWSTR value, INT number);
// Whether the printer's data key opens for writing (the key is opened and closed, nothing is
// written).
BOOL PrinterDataWritable(LPCWSTR printer);
BOOL PrintTimePromptEnabled(LPCWSTR printer);

// The warning lists of the sheet. The first entry whose condition holds is asked; with none the
// result is the no-warning code: immediate form 1 for flag 1 and 2 for flag 0, the other forms
// 2 for flag 1 and 1 for flag 0.
enum : INT { WARN_IMMEDIATE = 0, WARN_PAGE_CHANGE = 1, WARN_OK_APPLY = 2 };
INT ShowSheetWarning(PageState* state, INT form, INT flag);

// The set of control ids disabled for lack of permission (16-bit ids; larger ones are refused).
BOOL DisableControlId(PageState* state, DWORD id);
BOOL IsControlIdDisabled(PageState* state, DWORD id);
void FreeDisabledSet(PageState* state);

// Inserted control groups of a page (the dialog list's groups), kept in its "QW_CI_PS".
struct GroupWindow {
    HWND hWindow;
    LPWSTR pSavedText;                      // engine heap; while the group is hidden
    DWORD fWasVisible;
    DWORD fWasEnabled;
};
struct InsertedGroup {
    DWORD dwTemplate;                       // 0: the group is ignored
    DWORD fCreated;
    DWORD fShown;
    DWORD fOwned;
    DWORD fSelected;
    LONG lNoPermission;                     // -1 or 0
    const PageDescription* pDescription;
    GroupWindow* pWindows;                  // engine heap
    DWORD nWindows;
    DWORD nCombined;                        // first entry: the page's control list with the groups'
    ControlDescription* pCombined;
};
static_assert(sizeof(GroupWindow) == 16 && sizeof(InsertedGroup) == 44);
// At a page's creation: one entry per group of the dialog list (nothing without groups).
BOOL CreatePageGroups(HWND page, PageState* state);
// At its end: the created groups' controls destroyed and told, everything freed.
void DestroyPageGroups(HWND page, PageState* state);
// The controls of a page: its own descriptions, followed by those of its created, owned groups.
const ControlDescription* PageControls(HWND page, PageState* state, const PageDescription* description,
                                       DWORD* count);
LONG SetGroupOwned(HWND page, PageState* state, DWORD index, DWORD value);
LONG SetGroupSelected(HWND page, PageState* state, DWORD index, DWORD value);
void ShowSelectedGroups(HWND page, PageState* state);
void RepaintGroups(HWND page, PageState* state, BOOL onlySome);

// ---- fixed-point numbers of the numeric controls --------------------------------------------
constexpr DWORD kDecimalSeparatorChars = 9;
constexpr DWORD kFixedPointTextChars = 31;   // what the parser reads of a text
void ReadDecimalSeparator(WCHAR (&separator)[kDecimalSeparatorChars + 1]);
// value with decimals (0 to 3) implied places: "%u" or integer part, separator and exactly that
// many fraction digits; the signed form writes a negative value as "-" and its magnitude.
void FormatFixedPoint(LPWSTR out, LONG value, LONG decimals, BOOL isSigned);
// An optional "-" (signed form), digits, the separator once, further digits of which only
// decimals count; stops at any other character; a second separator gives 0. The signed form
// holds an overflow at 0x7FFFFFFF (or its negative counterpart).
LONG ParseFixedPoint(LPCWSTR text, LONG decimals, BOOL isSigned);

// ---- the spinner -----------------------------------------------------------------------------
enum : UINT {
    SPINM_SETPOSRANGE = 1024, SPINM_GETRANGE = 1025, SPINM_GETPOS = 1026, SPINM_SETPOS = 1028,
    SPINM_GETDECIMALS = 1029, SPINM_GETDEFER = 1030, SPINM_SETDEFER = 1031, SPINM_GETOWNERWORD = 1032,
    SPINM_SETOWNERWORD = 1033, SPINM_SETDECIMALS = 1034, SPINM_GETOVERTYPE = 1035, SPINM_GETUPDOWN = 1036,
    SPINM_GETSTEP = 1037, SPINM_SETSTEP = 1038, SPINM_SETRANGE = 1039, SPINM_GETMIN = 1040, SPINM_GETMAX = 1041,
};
// Commands of the registered "TORVIXEDITSUBCLASS" message to a spinner's buddy edit.
enum : WPARAM { SPIN_REVALIDATE = 1102, SPIN_ATTACH = 1113, SPIN_DETACH = 1120 };
// Spinner style bit: the buddy runs in overtype mode.
constexpr DWORD SPS_OVERTYPE = 0x2;
// The spinner's property that holds the value a numeric control fills with.
inline LPCWSTR const kSpinnerParkedValue = MAKEINTRESOURCEW(1000);
// The class <prefix>_Spinner (type 21's RegisterClass and UnregisterClass).
BOOL WINAPI SpinnerRegisterClass(HMODULE module, LPCWSTR prefix);
BOOL WINAPI SpinnerUnregisterClass(HMODULE module, LPCWSTR prefix);
// The list of live spinners, from the module's attach to its detach.
void SpinnerAttach();
void SpinnerDetach();

// panelcore's entry table (GetUIFuncTable) and the records that cross module boundaries with
// it: the SheetContext head that add-ons receive, its PageEntry records, and the PageState
// head that setupui and stampcore read.
#pragma once
#include "windows.h"
#include "sheetui/controltypes.h"
#include "sheetui/descriptions.h"

// Fixes the binary layout that separately built modules rely on when they call the engine or read
// its state. The entry table is a plain array of stdcall pointers, reached by slot. A SheetContext
// describes one engine call and holds the callbacks and settings blocks; each PageEntry ties one
// page description to that context, and a PageState, which points to the context as well, carries
// what the open sheet is doing. SheetWindowState and SubDialogRecord hold the state of the sheet
// window and of nested dialogs. Sizes and key offsets are asserted, because a module built against
// another layout would read the wrong fields without any error.
struct MCB;
struct SheetContext;
struct PageState;
struct PageEntry;
struct SheetWindowState;

// Has the same underlying type as UICondition, so the two convert freely and the compiler will not
// tell them apart; a marker value such as kConditionAlways can therefore turn up where an
// expression is expected and must not be dereferenced.
typedef const INT* UIExpression;            // a DependencyExpression of the model data

// The engine's results.
enum : LONG { UI_DONE = 1, UI_CANCELLED = 2, UI_FOREIGN_DEVMODE = -1, UI_NO_MEMORY = -5 };

// 45 stdcall slots; the engine's 16-bit results arrive widened with their sign.
struct UIFuncTable {
    // Reserved slots still take up four bytes each. Removing one would move every later entry
    // down, and modules built earlier would then call a function with a different signature, which
    // under stdcall also unbalances the stack.
    LONG(WINAPI* pfnReserved0)(DWORD, DWORD, DWORD, DWORD);                                           // 0
    LONG(WINAPI* pfnQueryPrintEx)(MCB*, PDEVQUERYPRINT_INFO);                                          // 1
    LONG(WINAPI* pfnAdvancedDocumentProperties)(MCB*, HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW);    // 2
    BOOL(WINAPI* pfnConvertDevMode)(MCB*, LPCWSTR, PDEVMODEW, PDEVMODEW, PLONG, DWORD);               // 3
    LONG(WINAPI* pfnDeviceCapabilities)(MCB*, HANDLE, DWORD, LPWSTR, PVOID, PDEVMODEW);               // 4
    LONG(WINAPI* pfnPrinterProperties)(MCB*, HWND, HANDLE);                                            // 5
    LONG(WINAPI* pfnDevicePropertySheets)(MCB*, PPROPSHEETUI_INFO, LPARAM);                            // 6
    LONG(WINAPI* pfnReserved7)(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD);               // 7
    LONG(WINAPI* pfnDocumentProperties)(MCB*, HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);     // 8
    LONG(WINAPI* pfnDocumentPropertySheets)(MCB*, PPROPSHEETUI_INFO, LPARAM);                          // 9
    BOOL(WINAPI* pfnPrinterEvent)(MCB*, LPWSTR, INT, DWORD, LPARAM);                                   // 10
    BOOL(WINAPI* pfnUpgradePrinter)(MCB*, DWORD, LPBYTE);                                              // 11
    BOOL(WINAPI* pfnLoadPrinterSettings)(MCB*, HANDLE, void* uicb, LPCWSTR, const DEVMODEW*);         // 12
    INT(WINAPI* pfnEvaluateDependencies)(const MCB*, UIExpression, void* block1, void* block2, INT);  // 13
    // The arguments correspond to the fields of a PageEntry: description, raw id flag, string map,
    // templates, dialog procedure, page callback, working block and default block. An add-on can
    // thus bring its own resources and settings memory instead of those named in the SheetContext.
    BOOL(WINAPI* pfnAddAddOnPages)(SheetContext*, const void* pageList, DWORD rawIds, HMODULE stringMap,
                                   HMODULE templates, void* dialogProc, void* pageCallback, void* current,
                                   void* defaults);                                                    // 14
    BOOL(WINAPI* pfnRemoveAddOnPages)(SheetContext*);                                                  // 15
    HWND(WINAPI* pfnCreateTooltipWindow)(HMODULE, HWND owner, HGLOBAL state);                          // 16
    LRESULT(WINAPI* pfnPageMessageHandler)(HWND, PageState*, UINT, WPARAM, LPARAM);                   // 17
    LRESULT(WINAPI* pfnSubDialogMessageHandler)(HWND, PageState*, UINT, WPARAM, LPARAM);              // 18
    LONG_PTR(WINAPI* pfnAttachSheetMenu)(HWND, SheetWindowState*, PageEntry*);                        // 19
    LONG_PTR(WINAPI* pfnDetachSheetMenu)(HWND, SheetWindowState*);                                    // 20
    BOOL(WINAPI* pfnBuildPropertySheet)(SheetContext*);                                                // 21
    const void*(WINAPI* pfnGetActionProgram)(MCB*, INT kind);                                          // 22
    BOOL(WINAPI* pfnSyncDuplex)(MCB*, PDEVMODEW, const INT*);                                          // 23
    BOOL(WINAPI* pfnSyncCopies)(MCB*, PDEVMODEW, const INT*, INT*);                                    // 24
    BOOL(WINAPI* pfnGetPaperSourceList)(MCB*, PDEVMODEW, const INT* capacity, void* out);             // 25
    BOOL(WINAPI* pfnSyncPaperSource)(MCB*, PDEVMODEW, const INT*, INT* out);                           // 26
    LONG(WINAPI* pfnSyncOrientation)(MCB*, PDEVMODEW, const INT*);                                     // 27
    LONG(WINAPI* pfnEnumPageWindowHandles)(HWND, void* out);                                           // 28
    LONG(WINAPI* pfnPageHook3D)(HWND, INT reason, LPARAM);                                             // 29
    LONG(WINAPI* pfnRegisterControlType)(const ControlTypeRecord*, HMODULE, LPCWSTR prefix);          // 30
    LONG(WINAPI* pfnUnregisterControlType)(const ControlTypeRecord*, HMODULE, LPCWSTR prefix);        // 31
    LONG(WINAPI* pfnPromptDocumentProperties)(MCB*, HANDLE, LPWSTR, void* settings);                  // 32
    BOOL(WINAPI* pfnCommitSheet)(SheetContext*);                                                       // 33
    LONG(WINAPI* pfnSetStringOverride)(PageState*, DWORD id, LPCWSTR text);                           // 34
    LONG(WINAPI* pfnReplaceStringOverride)(PageState*, DWORD id, LPCWSTR text);                       // 35
    LONG(WINAPI* pfnRemoveStringOverride)(PageState*, DWORD id);                                       // 36
    // The item is addressed by page, control and group together. Insertion takes a position, while
    // replacing and deleting take the index of an existing item. In text, radio and list types an
    // item's index is its value, so inserting at 1 turns the former item 1 into value 2.
    LONG(WINAPI* pfnInsertControlItem)(PageState*, DWORD page, DWORD control, DWORD group, INT position,
                                       const ControlItem*);                                            // 37
    LONG(WINAPI* pfnReplaceControlItem)(PageState*, DWORD page, DWORD control, DWORD group, INT index,
                                        const ControlItem*);                                           // 38
    LONG(WINAPI* pfnDeleteControlItem)(PageState*, DWORD page, DWORD control, DWORD group, INT index);  // 39
    LONG(WINAPI* pfnSetControlHideCondition)(PageState*, DWORD page, DWORD control, DWORD, UIExpression);     // 40
    LONG(WINAPI* pfnSetControlDisableCondition)(PageState*, DWORD page, DWORD control, DWORD, UIExpression);  // 41
    LONG(WINAPI* pfnHideControl)(PageState*, DWORD page, DWORD control);                               // 42
    LONG(WINAPI* pfnDefCallbackHandler)(UICallbackRecord*);                                            // 43
    UINT_PTR(WINAPI* pfnOpenFileHookProc)(HWND, UINT, WPARAM, LPARAM);                                // 44
};
// 45 slots of 4 bytes make 180, so the header compiles only where pointers are 32 bits wide.
// Adding or dropping a slot stops the build here.
static_assert(sizeof(UIFuncTable) == 180);
// The size check alone would miss two entries that changed places. These three pin single slots
// instead: slot 13 must lie at byte 52, slot 33 at 132 and slot 43 at 172.
static_assert(offsetof(UIFuncTable, pfnEvaluateDependencies) == 13 * 4);
static_assert(offsetof(UIFuncTable, pfnCommitSheet) == 33 * 4);
static_assert(offsetof(UIFuncTable, pfnDefCallbackHandler) == 43 * 4);
// panelcore's export "GetUIFuncTable" (ordinal 2).
typedef const UIFuncTable*(WINAPI* PFN_GetUIFuncTable)();

// The model's event callback, kept in SheetContext::pfnUICallback. That field may be null, and the
// control handlers test it before they leave a change to the model.
typedef LONG(WINAPI* PFN_UICallback)(LONG zero, UICallbackRecord* record, SheetContext* context);
typedef LONG(WINAPI* PFN_ApplySheet)(SheetContext* context, void* block, BOOL free);

// The second signature equals the size of the structure, here 746 bytes; the other signed records
// in this header follow the same rule. A change to a record's size therefore needs a new constant
// as well as a new assert.
constexpr DWORD kSheetSignature1 = 276, kSheetSignature2 = 746;

// One engine call: this head, then four settings blocks of the MCB's UICB size.
#pragma pack(push, 1)
struct SheetContext {
    DWORD dwSignature1;                     // 276
    DWORD dwSignature2;                     // 746
    HWND hParent;
    // In the letters of pBlock these two are pBlock[1] and pBlock[2]. They sit in front of the
    // device name, so their offsets stay the same when later parts of the record change.
    BYTE* pWorking0;                        // block B (set before the pages are built)
    BYTE* pDefaults0;                       // block C
    DWORD dwDevmodeSize0;                   // = offset of PrtSticky in a block
    DWORD dwRunTimeOffset0;
    WCHAR szDeviceName[260];
    PFNCOMPROPSHEET pfnHostCallback;        // 0 for an own sheet
    HANDLE hHost;
    DWORD fNoPermission;
    LPARAM lParam;
    HANDLE hPrinter;
    PFN_ApplySheet pfnApply;
    DWORD dwSheetResult;                    // 0: cancelled
    DWORD fStorePrinterData;
    DWORD fDocumentSheet;
    DWORD fDeviceSheet;
    DWORD fPrompt;
    DWORD dwReserved1;
    HMODULE hInterfaceModule;               // setupui
    HMODULE hCoreModule;
    HMODULE hCommonControls;                // legacy look only
    HMODULE hLanguageModule;                // langpack
    HMODULE hFontModule;
    HMODULE hSpare[2];
    DWORD dwReserved2;
    HMODULE hStringMap;                     // setupui
    HMODULE hTemplates;                     // langpack
    PFN_UICallback pfnUICallback;
    DWORD nPageRefs;
    DWORD nAddOnPages;
    PageEntry* pAddOnPages;
    DWORD dwReserved3;
    MCB* pMCB;
    const PageList* pPageList;              // model data item 17
    const WarningList* pImmediateWarnings;  // 18
    const WarningList* pPageChangeWarnings; // 19
    const WarningList* pOkApplyWarnings;    // 20
    const DialogList* pDialogList;          // 22
    DWORD dwDriverVersion;                  // item 1
    DWORD dwDevmodeSize;
    DWORD dwBlockSize;
    DWORD dwRunTimeOffset;
    // Pages edit this block in place, so a pointer kept by a hook sees each edit and not a
    // snapshot.
    BYTE* pWorking;                         // the block that pages edit and hooks receive
    DEVMODEW* pdmOut;
    DWORD dwReserved4;
    WORD wMode;                             // DM_ flags of the call
    DWORD fSheetCall;
    DWORD fLoaded;
    DWORD dwReserved5;
    DWORD fOwnSheetShown;
    BYTE* pBlock[4];                        // A printer, B working, C defaults, D printer + input
    const DEVMODEW* pdmIn;                  // kept by sheet calls for the copy-out
};
#pragma pack(pop)
// The offsets can be checked by hand: seven four-byte fields put szDeviceName at 28, and its 260
// two-byte characters put pfnHostCallback at 28 + 520 = 548. At the end, pBlock at 726 plus four
// pointers gives pdmIn at 742 and a size of 746.
static_assert(sizeof(SheetContext) == 746);
static_assert(offsetof(SheetContext, szDeviceName) == 28 && offsetof(SheetContext, pfnHostCallback) == 548);
static_assert(offsetof(SheetContext, hInterfaceModule) == 596 && offsetof(SheetContext, hStringMap) == 628);
static_assert(offsetof(SheetContext, pfnUICallback) == 636 && offsetof(SheetContext, pMCB) == 656);
static_assert(offsetof(SheetContext, dwDriverVersion) == 680 && offsetof(SheetContext, pWorking) == 696);
static_assert(offsetof(SheetContext, pdmOut) == 700 && offsetof(SheetContext, wMode) == 708);
static_assert(offsetof(SheetContext, fSheetCall) == 710 && offsetof(SheetContext, fLoaded) == 714);
static_assert(offsetof(SheetContext, fOwnSheetShown) == 722 && offsetof(SheetContext, pBlock) == 726);
static_assert(offsetof(SheetContext, pdmIn) == 742);

typedef void* HPROPSHEETPAGE_;

// One page handed to the sheet.
struct PageEntry {
    // Points into the read-only model or add-on data, so the entry must not modify it. Whatever
    // differs per sheet belongs in the fields below.
    const PageDescription* pDescription;
    HPROPSHEETPAGE_ hPage;
    DWORD dwPageId;
    HMODULE hStringMap;
    HMODULE hTemplates;
    DWORD fRawIds;
    SheetContext* pContext;
    BYTE* pWorking;
    BYTE* pDefaults;
    void* pfnDialogProc;
    void* pfnPageCallback;
};
static_assert(sizeof(PageEntry) == 44);

constexpr DWORD kPageStateSignature1 = 276, kPageStateSignature2 = 192;

// The property sheet's state: this 192-byte head, then the saved and the current block.
struct PageState {
    // This head is not packed; it reaches 192 bytes because its fields need no padding. A new
    // field of another width could introduce some, and the settings blocks that start right behind
    // the head would move.
    DWORD dwSignature1;                     // 276
    DWORD dwSignature2;                     // 192
    const PageDescription* pPage;           // the page last activated
    const PageDescription* pDialog;         // the innermost open sub-dialog
    HMODULE hStringMap;
    HMODULE hTemplates;
    PageEntry* pEntry;
    DWORD dwFlags;
    HWND hActive;
    HWND hTooltip;
    HWND hOwner;
    HANDLE hDeferPos;
    HFONT hTooltipFont;
    HBRUSH hBackground;
    HHOOK hKeyboardHook;
    DWORD nHookUsers;
    HGLOBAL hDisabledSet;
    DWORD cbDisabledSet;
    DWORD nPageWindows;
    DWORD adwTooltip1[2];
    const ControlTypeRecord* pTypeCache;
    DWORD adwTooltip2[2];
    LPCWSTR pDeviceName;
    INT iDialogFontSize;
    WCHAR szDialogFontFace[32];
    SheetContext* pContext;
    void* pOverrides;
    void* pOverrideList;
    void* pDialogStack;
    WCHAR* pStrings;                        // 57344 bytes from the engine heap
    DWORD dwBlockSize;
};
static_assert(sizeof(PageState) == 192);
static_assert(offsetof(PageState, pTypeCache) == 84 && offsetof(PageState, pContext) == 168);
static_assert(offsetof(PageState, pStrings) == 184);

// PageState flags.
enum : DWORD {
    // Single bits that are combined in PageState::dwFlags, so they have to be set with OR, as the
    // control handlers do with PS_CHANGED, and never by plain assignment, which would drop the
    // others.
    PS_CHANGED = 0x01, PS_REFRESHED = 0x02, PS_NUMEDIT_WRITING = 0x10, PS_NO_PERMISSION = 0x20, PS_REPEAT_PASS = 0x40,
};

constexpr DWORD kSheetWindowSignature1 = 260, kSheetWindowSignature2 = 72;
constexpr int kSheetRegisteredWindows = 10;

// The sheet window's record (its property "QW_PI_PS").
struct SheetWindowState {
    DWORD dwSignature1;                     // 260
    DWORD dwSignature2;                     // 72
    DWORD dwFlags;                          // SWS_*
    WNDPROC pfnPreviousProc;
    DWORD nPageWindows;
    DWORD dwContextWord;                    // the SheetContext's reserved word
    // A fixed array of ten handles in the middle of the record: 24 bytes before it, 40 for the
    // array and 8 after it make 72. Raising the limit changes the record's size and thereby its
    // second signature.
    HWND ahRegistered[kSheetRegisteredWindows];
    LPCWSTR pDeviceName;
    HMENU hListMenu;                        // the page list's menu; 0 none
};
static_assert(sizeof(SheetWindowState) == 72);

// SheetWindowState flags: the "Popup" bits, the options menu that must write them back, and
// the single-tab mode of the page list (the tab row hidden).
enum : DWORD { SWS_TOOLTIPS = 0x01, SWS_WARNINGS = 0x02, SWS_PROMPT = 0x04, SWS_MENU_ADDED = 0x08, SWS_SINGLE_TAB = 0x10 };

// panelcore's private window messages.
enum : UINT {
    // The values lie in the range from WM_USER (1024) up to 0x7FFF, which Windows leaves to each
    // window class. They have a meaning just for windows that expect them and must not be
    // broadcast.
    WM_UI_REFRESHPAGE = 2024, WM_UI_REGISTERWINDOW = 2025, WM_UI_SHEETMOVED = 2026, WM_UI_UICBCHANGED = 2027,
};

// The sub-dialog stack record (engine heap): this head, then the current block as the dialog
// found it.
struct SubDialogRecord {
    DWORD dwSignature1;                     // 256
    DWORD dwSignature2;                     // 24
    // These fields keep the dialog, active window and owner that were current before the
    // sub-dialog opened. Since dialogs can nest, pPrevious links to the record of the enclosing
    // one, and the chain has to be unwound from the innermost outwards.
    const PageDescription* pPreviousDialog;
    HWND hPreviousActive;
    HWND hPreviousOwner;
    SubDialogRecord* pPrevious;
};
static_assert(sizeof(SubDialogRecord) == 24);
constexpr DWORD kSubDialogSignature1 = 256, kSubDialogSignature2 = 24;

// s + 1 is the first byte behind the 192-byte head, so the allocation must cover the head and two
// full blocks.
inline BYTE* PageStateSaved(PageState* s) { return reinterpret_cast<BYTE*>(s + 1); }
// Depends on dwBlockSize being set first. With a block size of 1000 the saved block starts at byte
// 192 and the current one at 1192; with the size still 0 both functions would return the same
// address.
inline BYTE* PageStateCurrent(PageState* s) { return reinterpret_cast<BYTE*>(s + 1) + s->dwBlockSize; }

// Control types: a type id and a row of handler slots that decide how a control of a page is
// filled from the settings, how a user action becomes a setting, and how the control follows
// the model's conditions; and the record by which panelcore tells the model about a control
// event. Add-ons register types of their own (ids above 1000) with the same record.
#pragma once
#include "windows.h"
#include "sheetui/descriptions.h"

struct PageState;
typedef const ControlDescription* PCCD;

typedef LONG(WINAPI* PFN_CtlInit)(HWND window, PCCD cd, PageState* state, INT create);
typedef LONG(WINAPI* PFN_CtlWindowOp)(HWND window, PCCD cd, PageState* state);   // Update, Apply, Destroy, Disable, KillActive
typedef LONG(WINAPI* PFN_CtlCommand)(HWND window, PCCD cd, PageState* state, INT id, INT code, LPARAM extra);
typedef LONG(WINAPI* PFN_CtlOwnsId)(PCCD cd, INT id);
typedef LONG(WINAPI* PFN_CtlDefault)(HWND window, PCCD cd, PageState* state, INT query, void* defaults);
typedef LONG(WINAPI* PFN_CtlNotify)(HWND window, PCCD cd, PageState* state, void* nmhdr);
typedef LONG(WINAPI* PFN_CtlNeedsUpdate)(PCCD cd, PageState* state);
typedef LONG(WINAPI* PFN_CtlItem)(HWND window, PCCD cd, PageState* state, INT id, void* item);  // MeasureItem, DrawItem
typedef LONG_PTR(WINAPI* PFN_CtlColor)(HWND window, PCCD cd, PageState* state, HDC dc, UINT message);
typedef BOOL(WINAPI* PFN_CtlClass)(HMODULE module, LPCWSTR prefix);                 // RegisterClass, UnregisterClass
typedef LONG_PTR(WINAPI* PFN_CtlHelpText)(HWND window, PCCD cd, PageState* state, INT id, const POINT* position);
// DefaultEvent 2 (the change) and the other default events.
typedef LONG(WINAPI* PFN_CtlDefaultChange)(HWND window, PCCD cd, PageState* state, LONG value, void* data, LONG result);
typedef LONG(WINAPI* PFN_CtlDefaultEvent)(HWND window, PCCD cd, PageState* state, LONG result);

struct ControlTypeRecord {
    DWORD dwTypeId;
    PFN_CtlInit pfnInit;                    // 1
    PFN_CtlWindowOp pfnUpdate;              // 2
    PFN_CtlCommand pfnCommand;              // 3
    PFN_CtlOwnsId pfnOwnsId;                // 4
    PFN_CtlWindowOp pfnApply;               // 5
    PFN_CtlDefault pfnDefault;              // 6
    PFN_CtlWindowOp pfnDestroy;             // 7
    PFN_CtlNotify pfnNotify;                // 8
    PFN_CtlNeedsUpdate pfnNeedsUpdate;      // 9
    PFN_CtlItem pfnMeasureItem;             // 10
    PFN_CtlItem pfnDrawItem;                // 11
    PFN_CtlWindowOp pfnDisable;             // 12
    PFN_CtlColor pfnCtlColor;               // 13
    PFN_CtlClass pfnRegisterClass;          // 14
    PFN_CtlClass pfnUnregisterClass;        // 15
    PFN_CtlHelpText pfnGetHelpText;         // 16
    void* pfnReserved17;                    // 17
    PFN_CtlWindowOp pfnKillActive;          // 18
    void* apfnDefaultEvent[13];             // 19-31: events 1 to 13 (event 2: PFN_CtlDefaultChange)
};
static_assert(sizeof(ControlTypeRecord) == 128);
static_assert(offsetof(ControlTypeRecord, pfnRegisterClass) == 56 && offsetof(ControlTypeRecord, apfnDefaultEvent) == 76);

// Built-in type ids.
enum : DWORD {
    CTL_LABEL = 0, CTL_PICTURE = 1, CTL_ICON = 2, CTL_GROUPBOX = 3, CTL_RADIOGROUP = 4, CTL_COMBOBOX = 5,
    CTL_LISTBOX = 6, CTL_CHECKBOX = 7, CTL_EDITTEXT = 8, CTL_NUMEDIT = 9, CTL_FILEEDIT = 10, CTL_SCROLLBAR = 11,
    CTL_IMAGEMAP = 12, CTL_PAPERPREVIEW = 13, CTL_MULTILIST = 14, CTL_DEFAULTSBUTTON = 19, CTL_ABOUTBUTTON = 20,
    CTL_INTEDIT = 21, CTL_SCROLLBARTEXT = 22, CTL_PAGEPREVIEW = 23, CTL_PUSHBUTTON = 24, CTL_BITMAPBUTTON = 25,
    CTL_BITMAPLISTBOX = 26, CTL_BITMAPCOMBOBOX = 27, CTL_INILISTBOX = 28, CTL_INICOMBOBOX = 29,
    CTL_LENGTHLIMITS = 30, CTL_LENGTHEDIT = 31, CTL_WIDTHLIMITS = 32, CTL_WIDTHEDIT = 33, CTL_OPTIONTREE = 35,
    CTL_TABSTRIP = 36, CTL_TOOLTIP = 37, CTL_ANIMATION = 38, CTL_TRACKBAR = 39, CTL_TRACKBARTEXT = 40,
    CTL_MODULELIST = 41, CTL_MODULECOMBO = 42, CTL_PRINTERLABEL = 43, CTL_PRINTERTITLE = 44, CTL_HTMLPAGE = 45,
    CTL_HYPERLINK = 46,
    CTL_BUILTIN_COUNT = 47,
    CTL_FIRST_CUSTOM = 1001,
};

// Control events sent to the model.
enum : INT {
    UIEVENT_FILL = 1, UIEVENT_CHANGE = 2, UIEVENT_ENABLE = 3, UIEVENT_DISABLE = 4, UIEVENT_HIDE = 5,
    UIEVENT_SHOW = 6, UIEVENT_QUERYFILL = 7, UIEVENT_APPLY = 8, UIEVENT_DEFAULT = 9, UIEVENT_DESTROY = 10,
    UIEVENT_CREATE = 11, UIEVENT_MEASUREITEM = 12, UIEVENT_DRAWITEM = 13, UIEVENT_HELPTEXT = 14,
    UIEVENT_ITEMTEXT = 15, UIEVENT_QUERYENABLE = 16,
};

// The message from panelcore to the model's callback.
struct UICallbackRecord {
    LONG lCallbackId;
    HWND hWindow;
    LONG lControlId;
    LONG lEvent;
    LONG lValue;
    LONG lResult;                           // written by the model; starts at 0
    void* pBlock;                           // the current block (owner-draw events: the structure)
    LONG lNoPermission;                     // -1 on a sheet without permission
    PCCD pControl;                          // 0 for page events
    const PageDescription* pPage;           // page events only
    void* pData;
};
// The help-text query (UIEVENT_HELPTEXT).
struct UIHelpCallbackRecord {
    UICallbackRecord head;                  // head.lResult unused
    const POINT* pPosition;                 // screen coordinates
    LONG_PTR lResult;
};
static_assert(sizeof(UICallbackRecord) == 44 && sizeof(UIHelpCallbackRecord) == 52);
static_assert(offsetof(UICallbackRecord, lResult) == 20 && offsetof(UICallbackRecord, pData) == 40);

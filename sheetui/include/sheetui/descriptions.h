// The records in which the model data (and an add-on, for its own pages) describes property
// pages, sub-dialogs, warnings and controls. All are arrays of 32-bit words in read-only
// data; panelcore never writes them.
#pragma once
#include "windows.h"

struct ControlDescription;

// A condition: a dependency expression, or one of the two marker values.
typedef const INT* UICondition;
inline const INT* const kConditionNone = nullptr;                          // 0
inline const INT* const kConditionAlways = reinterpret_cast<const INT*>(-1);  // -1

// {control id, help context}, ended by a control id of 0.
struct HelpMapEntry {
    DWORD dwControlId;
    DWORD dwHelpContext;
};

// Page flags: the low nibble says on which sheets a page appears.
enum : DWORD {
    PAGE_ON_ALL = 0, PAGE_DEVICE_ONLY = 1, PAGE_NOT_DEVICE = 2, PAGE_DOCUMENT_ONLY = 3, PAGE_NOT_DOCUMENT = 4,
    PAGE_SUBDIALOG = 5, PAGE_SHEET_MASK = 0x0F,
    PAGE_NEVER_DEVICE = 0x10, PAGE_PROMPT_ONLY = 0x20, PAGE_NEVER_OWN = 0x40,
};

struct PageDescription {
    DWORD dwTemplateId;
    DWORD dwFlags;
    LONG lHelpContext;                      // -1: no help
    LONG lCallbackId;                       // page-level create and destroy events; 0 none
    DWORD dwCounterWord;                    // setting word of the page's open counter
    const HelpMapEntry* pHelpMap;
    DWORD nControls;
    const ControlDescription* pControls;
    DWORD dwTabIcon;                        // 16-bit icon id; 0 none
    DWORD dwPageId;                         // 0: the next value of a running counter
    DWORD dwReserved[2];
};

struct PageList {
    DWORD nPages;
    const PageDescription* pPages;
    DWORD dwIconId;
    DWORD dwBitmapId;
    DWORD dwMenuId;
    DWORD fCutAtOK;
    DWORD fHideSingleTab;
    DWORD dwReserved;
};

struct DialogDescription {
    UICondition pOpenCondition;             // 0: never opens
    PageDescription page;                   // flags low nibble 5
};

struct DialogList {
    DWORD nDialogs;
    const DialogDescription* pDialogs;
    DWORD nGroups;
    const PageDescription* pGroups;
};

struct WarningEntry {
    UICondition pCondition;                 // 0: never applies
    DWORD dwCaptionId;
    DWORD dwTextId;
    DWORD dwMessageBoxFlags;
};

struct WarningList {
    DWORD nEntries;
    const WarningEntry* pEntries;
};

// One item of a text, radio or list type: its index is its value.
struct ControlItem {
    DWORD dwStringId;
    UICondition pCondition;                 // 0 or -1: always available
};

// A group of an image map, option tree or tab strip.
struct ControlGroup {
    DWORD nItems;
    const ControlItem* pItems;
    LONG lSettingWord;                      // -1 none
    UICondition pCondition;
    const INT* pDependencies;
    DWORD nValueConditions;
    const ControlItem* pValueConditions;
    const INT* pDependencies2;
    DWORD dwReserved[3];
};

constexpr LONG kNoForcedValue = -1;
constexpr LONG kClearRadioGroup = -2;
constexpr LONG kNoSettingWord = -1;

struct ControlDescription {
    DWORD dwType;
    DWORD dwControlId;
    LONG lTooltipId;                        // -1 or 0: none
    DWORD dwHelpId;                         // 0: the page's help context
    LONG lCallbackId;                       // 0 or below: the model is not told
    DWORD nItems;
    const void* pItems;
    const INT* pDependencies;               // setting words ended by -1; 0 none
    UICondition pDisable;                   // 0 never, -1 always
    LONG lDisabledValue;
    UICondition pHide;                      // 0 never, -1 always
    LONG lHiddenValue;
    DWORD fReset;
    DWORD dwTextWords;                      // below 2: 260 characters
    LONG lSettingWord;                      // -1 none
};

static_assert(sizeof(HelpMapEntry) == 8 && sizeof(PageDescription) == 48 && sizeof(PageList) == 32);
static_assert(sizeof(DialogDescription) == 52 && sizeof(DialogList) == 16);
static_assert(sizeof(WarningEntry) == 16 && sizeof(WarningList) == 8);
static_assert(sizeof(ControlItem) == 8 && sizeof(ControlGroup) == 44 && sizeof(ControlDescription) == 60);
static_assert(offsetof(PageDescription, pControls) == 28 && offsetof(PageDescription, dwPageId) == 36);
static_assert(offsetof(ControlDescription, pDisable) == 32 && offsetof(ControlDescription, lSettingWord) == 56);

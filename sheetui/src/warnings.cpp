// The sheet's warnings: the first entry of a warning list whose condition holds is asked in a
// message box over the state's owner window.
#include "panelcore.h"

INT ShowSheetWarning(PageState* s, INT form, INT flag) {
    const INT none = (form == WARN_IMMEDIATE) == (flag != 0) ? 1 : 2;
    SheetContext* c = s ? s->pContext : nullptr;
    if (!c) return none;
    const WarningList* list = form == WARN_IMMEDIATE     ? c->pImmediateWarnings
                              : form == WARN_PAGE_CHANGE ? c->pPageChangeWarnings
                                                         : c->pOkApplyWarnings;
    if (!list || !list->pEntries) return none;
    for (DWORD i = 0; i < list->nEntries; ++i) {
        const WarningEntry& e = list->pEntries[i];
        if (e.pCondition == kConditionNone || !ConditionHolds(e.pCondition, s)) continue;
        LPCWSTR text = LoadPageString(s, e.dwTextId, STR_PAGE_0);
        LPCWSTR caption = LoadPageString(s, e.dwCaptionId, STR_PAGE_1);
        UINT flags = e.dwMessageBoxFlags | (form == WARN_IMMEDIATE ? MB_OKCANCEL : 0);
        // A control that holds the mouse lets go before the box takes the input.
        if (HWND capture = GetCapture()) SendMessageW(capture, WM_CANCELMODE, 0, 0);
        return MessageBoxW(s->hOwner, text, caption, flags);
    }
    return none;
}

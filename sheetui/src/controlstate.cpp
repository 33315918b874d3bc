// The window side of the control-type framework: the standard hide/disable step that most
// Update handlers run, the Disable default, and the model's way back into panelcore's own
// handling (UIDefCallbackHandler).
#include "panelcore.h"

namespace {

// Writes a control's forced value into its setting; the page is then marked changed.
void Force(PCCD cd, PageState* s, LONG value) {
    if (cd->lSettingWord == kNoSettingWord || value == kNoForcedValue) return;
    if (GetSetting(s, DWORD(cd->lSettingWord)) == value) return;
    SetSetting(s, DWORD(cd->lSettingWord), value);
    s->dwFlags |= PS_CHANGED;
}

void ShowControl(PageState* s, HWND control, bool show) {
    if (s->hDeferPos) {
        HDWP next = DeferWindowPos(static_cast<HDWP>(s->hDeferPos), control, nullptr, 0, 0, 0, 0,
                                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                                       (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
        if (next) {
            s->hDeferPos = next;
            return;
        }
        s->hDeferPos = nullptr;
    }
    ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

}  // namespace

void UpdateControlState(HWND window, PCCD cd, PageState* s) {
    if (!cd || !s) return;
    HWND control = GetDlgItem(window, INT(cd->dwControlId));
    if (!control) return;
    const INT id = INT(cd->dwControlId);
    if (cd->pHide != kConditionNone && ConditionHolds(cd->pHide, s)) {
        if (IsWindowVisible(control)) {
            Force(cd, s, cd->lHiddenValue);
            ShowControl(s, control, false);
            NotifyModel(control, s, id, 0, cd->lCallbackId, UIEVENT_HIDE, cd, nullptr);
        }
    } else if (!IsWindowVisible(control)) {
        ShowControl(s, control, true);
        NotifyModel(control, s, id, 0, cd->lCallbackId, UIEVENT_SHOW, cd, nullptr);
    }
    if (IsControlIdDisabled(s, cd->dwControlId)) {
        EnableWindow(control, FALSE);
        return;
    }
    if (cd->pDisable != kConditionNone && ConditionHolds(cd->pDisable, s)) {
        if (IsWindowEnabled(control)) {
            Force(cd, s, cd->lDisabledValue);
            EnableWindow(control, FALSE);
            NotifyModel(control, s, id, 0, cd->lCallbackId, UIEVENT_DISABLE, cd, nullptr);
        }
    } else if (!IsWindowEnabled(control)) {
        EnableWindow(control, TRUE);
        NotifyModel(control, s, id, 0, cd->lCallbackId, UIEVENT_ENABLE, cd, nullptr);
    }
}

LONG CtlDisable(HWND window, PCCD cd, PageState* s) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    if (r && r->pfnDisable) return r->pfnDisable(window, cd, s);
    if (cd) EnableWindow(GetDlgItem(window, INT(cd->dwControlId)), FALSE);
    return 1;
}

LONG WINAPI UIDefCallbackHandler(UICallbackRecord* record) {
    if (!record) return 0;
    HWND top = record->hWindow;
    while (top && (GetWindowLongW(top, GWL_STYLE) & WS_CHILD)) {
        HWND parent = GetParent(top);
        if (!parent) break;
        top = parent;
    }
    HGLOBAL handle = top ? static_cast<HGLOBAL>(GetPropW(top, u"QW_UI_PS")) : nullptr;
    auto* s = handle ? static_cast<PageState*>(GlobalLock(handle)) : nullptr;
    if (!s) return 0;
    LONG handled = 0;
    if (!record->pControl) {
        record->lResult = 1;
    } else {
        // The type's handlers work on the page or sub-dialog that holds the control.
        HWND page = GetParent(record->hWindow);
        record->lResult = DefaultEventHandler(page ? page : record->hWindow, record->pControl, s, record->lValue,
                                              record->lEvent, record->pData, record->lResult);
        handled = 1;
    }
    GlobalUnlock(handle);
    return handled;
}

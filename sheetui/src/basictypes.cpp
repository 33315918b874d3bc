// Labels and group boxes, radio groups, check boxes and push buttons: how they show their
// settings and turn a click into a setting.
#include "controlhandlers.h"

namespace {

// Implements the handlers for text, radio, check box and button types, which share one pattern.
// The Init functions run twice: a creation pass translates captions, and a later pass shows the
// current settings, as the Update functions do again afterwards. A Command function either passes
// the click to the model, when ModelIsTold says that it listens, or writes the setting itself; the
// DefaultChange functions perform that same write from the values the model was given. Setting
// writes go through WriteControlSetting, which raises PS_CHANGED on a real change, so a refresh
// that corrects a setting marks the sheet as changed too.
const WCHAR kNoDefaultText[] = u"QW_NO_DF";

HWND ControlOf(HWND window, PCCD cd) { return GetDlgItem(window, INT(cd->dwControlId)); }

const ControlItem* ItemsOf(PCCD cd) { return static_cast<const ControlItem*>(cd->pItems); }

BOOL ItemHolds(const ControlItem& item, PageState* s) { return ConditionHolds(item.pCondition, s); }

// Hide and disable conditions use 0 for never, whereas an item's condition uses 0 for available.
// Callers therefore test this before ConditionHolds for pHide and pDisable, while ItemHolds passes
// an item's condition straight on.
bool ConditionSet(UICondition c) { return c != kConditionNone; }

// ---- text types ------------------------------------------------------------------------------

void TextRefresh(HWND window, PCCD cd, PageState* s) {
    UpdateControlState(window, cd, s);
    HWND c = ControlOf(window, cd);
    if (!c) return;
    const ControlItem* items = ItemsOf(cd);
    // The first item that holds wins, so order matters: an item without a condition hides the
    // items after it and belongs at the end as the fallback.
    for (DWORD i = 0; items && i < cd->nItems; ++i) {
        if (!ItemHolds(items[i], s)) continue;
        // The marker stays, so that the text empties again once no item holds.
        SetWindowTextW(c, LoadPageString(s, items[i].dwStringId, STR_PAGE_0));
        return;
    }
    // Reached when no item holds. A text marked by TextInit had no caption of its own and is
    // emptied; an unmarked one keeps what it shows.
    if (GetPropW(c, kNoDefaultText)) SetWindowTextW(c, u"");
}

// ---- radio groups ----------------------------------------------------------------------------

constexpr DWORD kMaxRadioButtons = 64;

// The buttons of a group have consecutive control ids, and a button's offset is its setting value:
// with a first id of 500 and three items, 502 stands for value 2. An id missing from the template
// leaves a null handle, so each loop must skip nulls. Groups are cut off at 64 buttons.
struct Radio {
    HWND buttons[kMaxRadioButtons] = {};
    DWORD count = 0;
    Radio(HWND window, PCCD cd) {
        count = cd->nItems < kMaxRadioButtons ? cd->nItems : kMaxRadioButtons;
        for (DWORD i = 0; i < count; ++i) buttons[i] = GetDlgItem(window, INT(cd->dwControlId + i));
    }
};

// Checks one button (index out of range: none) and moves the focus with it when the focus was
// on a button of the group.
void CheckRadio(const Radio& r, LONG index) {
    // Read before any button changes. The focus moves only if it was already inside the group, so
    // a refresh does not pull it away from another control.
    const HWND focus = GetFocus();
    bool focusInGroup = false;
    for (DWORD i = 0; i < r.count; ++i) focusInGroup |= r.buttons[i] && r.buttons[i] == focus;
    for (DWORD i = 0; i < r.count; ++i) {
        if (!r.buttons[i]) continue;
        const bool on = LONG(i) == index;
        // The message is sent just to buttons whose state differs, so repeated refreshes leave the
        // others alone. An index of -1 matches no button and unchecks the whole group.
        if ((SendMessageW(r.buttons[i], BM_GETCHECK, 0, 0) == BST_CHECKED) != on)
            SendMessageW(r.buttons[i], BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    if (focusInGroup && index >= 0 && DWORD(index) < r.count && r.buttons[index] && r.buttons[index] != focus)
        SetFocus(r.buttons[index]);
}

void RadioForce(PCCD cd, PageState* s, const Radio& r, LONG value) {
    if (value == kNoForcedValue) return;
    // Clears the buttons but leaves the setting word as it is, so the stored choice is still there
    // when the group becomes enabled again.
    if (value == kClearRadioGroup) {
        CheckRadio(r, -1);
        return;
    }
    WriteControlSetting(cd, s, value);
    CheckRadio(r, value);
}

void RadioRefresh(HWND window, PCCD cd, PageState* s) {
    Radio r(window, cd);
    if (r.count == 0) return;
    const INT first = INT(cd->dwControlId);
    const HWND head = r.buttons[0];
    // Hiding.
    if (ConditionSet(cd->pHide) && ConditionHolds(cd->pHide, s)) {
        // The hidden value is written only if it differs from the setting, so a group that stays
        // hidden does not set PS_CHANGED on each refresh.
        if (cd->lHiddenValue != kNoForcedValue && cd->lSettingWord != kNoSettingWord &&
            GetSetting(s, DWORD(cd->lSettingWord)) != cd->lHiddenValue) {
            WriteControlSetting(cd, s, cd->lHiddenValue);
            CheckRadio(r, cd->lHiddenValue);
        }
        DWORD changed = 0;
        for (DWORD i = 0; i < r.count; ++i)
            if (r.buttons[i] && IsWindowVisible(r.buttons[i])) {
                ShowWindow(r.buttons[i], SW_HIDE);
                ++changed;
            }
        // Hide and show events are sent only when every button changed in this pass. In a group of
        // three with one button already hidden, changed ends at 2 and the model hears nothing.
        if (changed == r.count) NotifyModel(head, s, first, 0, cd->lCallbackId, UIEVENT_HIDE, cd, nullptr);
    } else {
        DWORD changed = 0;
        for (DWORD i = 0; i < r.count; ++i)
            if (r.buttons[i] && !IsWindowVisible(r.buttons[i])) {
                ShowWindow(r.buttons[i], SW_SHOW);
                ++changed;
            }
        if (changed == r.count) NotifyModel(head, s, first, 0, cd->lCallbackId, UIEVENT_SHOW, cd, nullptr);
    }
    // Enabling.
    const LONG value = cd->lSettingWord == kNoSettingWord ? -1 : GetSetting(s, DWORD(cd->lSettingWord));
    // A group whose id is in the disabled set shows its setting but never alters it, which is why
    // this branch returns before the item checks. The buttons are enabled for the moment of the
    // change, and allEnabled keeps their earlier state so that the disable event goes out on the
    // transition and not on each refresh.
    if (IsControlIdDisabled(s, cd->dwControlId)) {
        bool allEnabled = true;
        for (DWORD i = 0; i < r.count; ++i)
            if (r.buttons[i]) {
                allEnabled &= IsWindowEnabled(r.buttons[i]) != 0;
                EnableWindow(r.buttons[i], TRUE);
            }
        CheckRadio(r, value);
        for (DWORD i = 0; i < r.count; ++i)
            if (r.buttons[i]) EnableWindow(r.buttons[i], FALSE);
        if (allEnabled) NotifyModel(head, s, first, 0, cd->lCallbackId, UIEVENT_DISABLE, cd, nullptr);
        return;
    }
    const bool disabled = ConditionSet(cd->pDisable) && ConditionHolds(cd->pDisable, s);
    if (disabled) {
        // The forced value is applied before the buttons are disabled, because a disabled window
        // cannot take the focus that CheckRadio may want to move.
        RadioForce(cd, s, r, cd->lDisabledValue);
        bool one = false;
        for (DWORD i = 0; i < r.count; ++i)
            if (r.buttons[i] && IsWindowEnabled(r.buttons[i])) {
                EnableWindow(r.buttons[i], FALSE);
                one = true;
            }
        // Unlike hiding, one changed button is enough for this event.
        if (one) NotifyModel(head, s, first, 0, cd->lCallbackId, UIEVENT_DISABLE, cd, nullptr);
    } else {
        bool one = false;
        for (DWORD i = 0; i < r.count; ++i)
            if (r.buttons[i] && !IsWindowEnabled(r.buttons[i])) {
                EnableWindow(r.buttons[i], TRUE);
                one = true;
            }
        if (one) NotifyModel(head, s, first, 0, cd->lCallbackId, UIEVENT_ENABLE, cd, nullptr);
    }
    // Items: a button is available exactly when its item's condition holds.
    bool available[kMaxRadioButtons] = {};
    LONG firstAvailable = -1;
    const ControlItem* items = ItemsOf(cd);
    for (DWORD i = 0; i < r.count; ++i) {
        available[i] = r.buttons[i] && (!items || ItemHolds(items[i], s));
        if (r.buttons[i]) EnableWindow(r.buttons[i], available[i] && !disabled);
        if (available[i] && firstAvailable < 0) firstAvailable = LONG(i);
    }
    // A disabled group cleared by its forced value stays cleared.
    if (disabled && cd->lDisabledValue == kClearRadioGroup) return;
    // Selection.
    const LONG current = cd->lSettingWord == kNoSettingWord ? -1 : GetSetting(s, DWORD(cd->lSettingWord));
    if (current >= 0 && DWORD(current) < r.count && available[current]) {
        CheckRadio(r, current);
    } else if (firstAvailable >= 0) {
        // A stored choice that is no longer available is replaced in the setting and not just on
        // screen. With a setting of 2, where item 2 and item 0 fail and item 1 holds, 1 is
        // written. If nothing is available, the setting is kept and no button is checked.
        WriteControlSetting(cd, s, firstAvailable);
        CheckRadio(r, firstAvailable);
    } else {
        CheckRadio(r, -1);
    }
}

LONG RadioChange(PCCD cd, PageState* s, INT id) {
    const LONG index = LONG(id) - LONG(cd->dwControlId);
    // The range is checked here too, because RadioDefaultChange passes an id that has not gone
    // through RadioOwnsId.
    if (index < 0 || DWORD(index) >= cd->nItems) return 0;
    return WriteControlSetting(cd, s, index) ? 1 : 0;
}

// ---- check boxes -----------------------------------------------------------------------------

void CheckRefresh(HWND window, PCCD cd, PageState* s) {
    UpdateControlState(window, cd, s);
    HWND c = ControlOf(window, cd);
    if (!c) return;
    // Any positive value shows as checked, while 0 and negative values show as unchecked.
    // CheckChange writes back just 1 or 0.
    const bool on = cd->lSettingWord != kNoSettingWord && GetSetting(s, DWORD(cd->lSettingWord)) > 0;
    if ((SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED) == on) return;
    // A disabled box is enabled for the moment of the change.
    const bool wasDisabled = !IsWindowEnabled(c);
    if (wasDisabled) EnableWindow(c, TRUE);
    SendMessageW(c, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    if (wasDisabled) EnableWindow(c, FALSE);
}

LONG CheckChange(HWND window, PCCD cd, PageState* s) {
    HWND c = ControlOf(window, cd);
    if (!c) return 0;
    // Reads the state from the button, so the button must already have toggled itself when its
    // click arrives, as automatic check boxes do.
    const INT state = SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
    return WriteControlSetting(cd, s, state) ? 1 : 0;
}

// ---- push buttons ----------------------------------------------------------------------------

LONG ButtonChange(PCCD cd, PageState* s, INT code) {
    if (code != BN_CLICKED || cd->lSettingWord == kNoSettingWord) return 0;
    // A push button has no state to store, so its setting works as a click counter: 4 becomes 5.
    // As the value differs each time, WriteControlSetting reports a change for each click.
    return WriteControlSetting(cd, s, GetSetting(s, DWORD(cd->lSettingWord)) + 1) ? 1 : 0;
}

// A bitmap button's picture: the first holding item names its description in the string map.
void PictureButtonRefresh(HWND window, PCCD cd, PageState* s) {
    UpdateControlState(window, cd, s);
    // A listening model supplies the picture itself, so the item list is not consulted. Otherwise
    // the first item that holds is used, and if none holds the button keeps its present picture.
    if (ModelIsTold(cd, s)) {
        NotifyControl(window, cd, s, UIEVENT_FILL, 0, nullptr);
        return;
    }
    HWND c = ControlOf(window, cd);
    const ControlItem* items = ItemsOf(cd);
    for (DWORD i = 0; c && items && i < cd->nItems; ++i) {
        if (!ItemHolds(items[i], s)) continue;
        LPCWSTR text = LoadModuleString(s, s->hStringMap, items[i].dwStringId, STR_MODULE_0);
        SendMessageW(c, 1024, reinterpret_cast<WPARAM>(s->hStringMap), reinterpret_cast<LPARAM>(text));
        return;
    }
}

bool HasItemsOrDependencies(PCCD cd) { return (cd->nItems && cd->pItems) || cd->pDependencies; }

}  // namespace

// ---- shared ----------------------------------------------------------------------------------

BOOL ModelIsTold(PCCD cd, PageState* s) {
    // Decides between the two click paths: if true, the handlers send the change to the model and
    // write nothing themselves; if false, they write the setting directly. An id of 0 or below
    // means the model does not take part.
    return cd && s && cd->lCallbackId > 0 && s->pContext && s->pContext->pfnUICallback;
}

LONG NotifyControl(HWND window, PCCD cd, PageState* s, INT event, LONG value, void* data) {
    return NotifyModel(GetDlgItem(window, INT(cd->dwControlId)), s, INT(cd->dwControlId), value, cd->lCallbackId, event,
                       cd, data);
}

LONG TellModelChange(HWND window, PCCD cd, PageState* s, LONG value, void* data) {
    const LONG answer = NotifyControl(window, cd, s, UIEVENT_CHANGE, value, data);
    // The model's answer says whether anything changed. It is reduced to 1 or 0, so handlers
    // return the same values on this path as when they write the setting themselves.
    if (answer) s->dwFlags |= PS_CHANGED;
    return answer ? 1 : 0;
}

BOOL WriteControlSetting(PCCD cd, PageState* s, INT value) {
    if (cd->lSettingWord == kNoSettingWord) return FALSE;
    // TRUE means a real change. Writing the value already stored leaves PS_CHANGED alone, so
    // clicking a radio button that is already chosen does not mark the sheet as changed.
    if (GetSetting(s, DWORD(cd->lSettingWord)) == value) return FALSE;
    SetSetting(s, DWORD(cd->lSettingWord), value);
    s->dwFlags |= PS_CHANGED;
    return TRUE;
}

void TranslateWindowText(HWND control, PageState* s) {
    if (!control) return;
    WCHAR text[64];
    // A caption counts as a reference only if it starts with # and has at least one more
    // character; a lone # is ordinary text and stays.
    if (GetWindowTextW(control, text, 64) > 1 && text[0] == u'#')
        SetWindowTextW(control, TranslateCaption(s, text, STR_MODULE_1));
}

// ---- types 0 and 3 ---------------------------------------------------------------------------

LONG WINAPI TextInit(HWND window, PCCD cd, PageState* s, INT create) {
    HWND c = ControlOf(window, cd);
    if (!c) return 0;
    if (create) {
        TranslateWindowText(c, s);
        // Must follow the translation, since only then is it known whether the text has a caption
        // of its own. The property's value is irrelevant; TextRefresh just tests that it exists.
        if (GetWindowTextLengthW(c) == 0 && cd->nItems && cd->pItems) SetPropW(c, kNoDefaultText, HANDLE(1));
        return 0;
    }
    TextRefresh(window, cd, s);
    return 0;
}

LONG WINAPI TextUpdate(HWND window, PCCD cd, PageState* s) {
    // A text with neither conditions nor items cannot change after its first refresh and is
    // skipped.
    if (ConditionSet(cd->pDisable) || ConditionSet(cd->pHide) || (cd->nItems && cd->pItems)) TextRefresh(window, cd, s);
    return 0;
}

LONG WINAPI TextDestroy(HWND window, PCCD cd, PageState*) {
    // Windows expects a window's properties to be removed before the window is destroyed.
    if (HWND c = ControlOf(window, cd)) RemovePropW(c, kNoDefaultText);
    return 0;
}

// ---- type 4 ----------------------------------------------------------------------------------

LONG WINAPI RadioInit(HWND window, PCCD cd, PageState* s, INT create) {
    if (create) {
        Radio r(window, cd);
        for (DWORD i = 0; i < r.count; ++i) TranslateWindowText(r.buttons[i], s);
        return 0;
    }
    RadioRefresh(window, cd, s);
    return 0;
}

LONG WINAPI RadioUpdate(HWND window, PCCD cd, PageState* s) {
    RadioRefresh(window, cd, s);
    return 0;
}

LONG WINAPI RadioCommand(HWND window, PCCD cd, PageState* s, INT id, INT code, LPARAM) {
    if (code != BN_CLICKED || !RadioOwnsId(cd, id)) return 0;
    if (ModelIsTold(cd, s)) {
        // The clicked id travels in the data pointer, because the notification names the group by
        // its first id. RadioDefaultChange unpacks it in the same form, so both must change
        // together.
        return TellModelChange(window, cd, s, code,
                                          reinterpret_cast<void*>(static_cast<INT_PTR>(id)));
    }
    return RadioChange(cd, s, id);
}

LONG WINAPI RadioOwnsId(PCCD cd, INT id) {
    // Testing the lower bound first keeps the unsigned subtraction from wrapping around. A group
    // without items owns no id.
    return DWORD(id) >= cd->dwControlId && DWORD(id) - cd->dwControlId < cd->nItems;
}

LONG_PTR WINAPI RadioHelpText(HWND, PCCD cd, PageState*, INT id, const POINT*) {
    if (cd->lTooltipId < 1 || !RadioOwnsId(cd, id)) return 0;
    // Tooltip strings are numbered in step with the buttons: with a first tooltip of 300 and a
    // first control id of 500, button 502 gets string 302.
    return cd->lTooltipId + (id - LONG(cd->dwControlId));
}

LONG WINAPI RadioDefaultChange(HWND, PCCD cd, PageState* s, LONG, void* data, LONG result) {
    return RadioChange(cd, s, INT(reinterpret_cast<INT_PTR>(data))) ? 1 : result;
}

// ---- type 7 ----------------------------------------------------------------------------------

LONG WINAPI CheckInit(HWND window, PCCD cd, PageState* s, INT create) {
    if (create) TranslateWindowText(ControlOf(window, cd), s);
    else CheckRefresh(window, cd, s);
    return 0;
}

LONG WINAPI CheckUpdate(HWND window, PCCD cd, PageState* s) {
    CheckRefresh(window, cd, s);
    return 0;
}

LONG WINAPI CheckCommand(HWND window, PCCD cd, PageState* s, INT id, INT code, LPARAM) {
    if (code != BN_CLICKED || DWORD(id) != cd->dwControlId) return 0;
    if (ModelIsTold(cd, s)) {
        // Needs no value or data, because CheckDefaultChange reads the state from the button
        // again.
        return TellModelChange(window, cd, s, 0, nullptr);
    }
    return CheckChange(window, cd, s);
}

LONG WINAPI CheckDefaultChange(HWND window, PCCD cd, PageState* s, LONG, void*, LONG result) {
    // A change made here overrides the incoming result with 1; without one, the result is handed
    // back as it came.
    return CheckChange(window, cd, s) ? 1 : result;
}

// ---- types 19, 20, 24, 25 --------------------------------------------------------------------

// The creation pass of the button types: the model hears of the button, its caption is translated.
void ButtonCreate(HWND window, PCCD cd, PageState* s) {
    NotifyControl(window, cd, s, UIEVENT_CREATE, 0, nullptr);
    TranslateWindowText(ControlOf(window, cd), s);
}

LONG WINAPI ButtonInit(HWND window, PCCD cd, PageState* s, INT create) {
    if (create) ButtonCreate(window, cd, s);
    else UpdateControlState(window, cd, s);
    return 0;
}

LONG WINAPI ButtonUpdate(HWND window, PCCD cd, PageState* s) {
    // The conditions are looked at again only if the button has items or a dependency list, so a
    // disable or hide condition that should follow settings needs one of these as well.
    if (HasItemsOrDependencies(cd)) UpdateControlState(window, cd, s);
    NotifyControl(window, cd, s, UIEVENT_QUERYFILL, 0, nullptr);
    return 0;
}

LONG WINAPI ButtonCommand(HWND window, PCCD cd, PageState* s, INT id, INT code, LPARAM) {
    if (DWORD(id) != cd->dwControlId) return 0;
    if (ModelIsTold(cd, s)) {
        // The notification code is passed on unfiltered, so the model may also receive codes other
        // than a click. ButtonChange does the filtering on the default path, where
        // ButtonDefaultChange gets the code back as value.
        return TellModelChange(window, cd, s, code, nullptr);
    }
    return ButtonChange(cd, s, code);
}

LONG WINAPI ButtonDefault(HWND window, PCCD cd, PageState* s, INT query, void*) {
    if (!query) return 0;
    NotifyControl(window, cd, s, UIEVENT_DEFAULT, 0, nullptr);
    return 1;
}

LONG WINAPI ButtonDefaultChange(HWND, PCCD cd, PageState* s, LONG value, void*, LONG result) {
    return ButtonChange(cd, s, INT(value)) ? 1 : result;
}

LONG WINAPI PictureButtonInit(HWND window, PCCD cd, PageState* s, INT create) {
    if (create) ButtonCreate(window, cd, s);
    else PictureButtonRefresh(window, cd, s);
    return 0;
}

LONG WINAPI PictureButtonUpdate(HWND window, PCCD cd, PageState* s) {
    // The model is asked before the refresh, the reverse of ButtonUpdate, so the conditions
    // evaluated next already see any setting it writes while answering.
    NotifyControl(window, cd, s, UIEVENT_QUERYFILL, 0, nullptr);
    if (HasItemsOrDependencies(cd)) PictureButtonRefresh(window, cd, s);
    return 0;
}

LONG WINAPI PictureButtonMeasure(HWND window, PCCD cd, PageState* s, INT id, void* item) {
    return NotifyModelOwnerDraw(ControlOf(window, cd), s, id, cd->lCallbackId, UIEVENT_MEASUREITEM, cd, item);
}

LONG WINAPI PictureButtonDraw(HWND window, PCCD cd, PageState* s, INT id, void* item) {
    return NotifyModelOwnerDraw(ControlOf(window, cd), s, id, cd->lCallbackId, UIEVENT_DRAWITEM, cd, item);
}

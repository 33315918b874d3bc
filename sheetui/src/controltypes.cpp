// The control-type framework: the built-in type records, the lookup with the state's cache,
// the dispatch operations with their defaults, and the records by which the model hears of
// control events.
#include "controlhandlers.h"

#include <initializer_list>

PFN_FindCustomType g_pfnFindCustomType = nullptr;

namespace {

// The built-in records in id order. A type whose handlers are not built is a record with
// every slot empty: its controls take the defaults.
struct BuiltinTable {
    ControlTypeRecord records[CTL_BUILTIN_COUNT];
};
BuiltinTable MakeBuiltins() {
    BuiltinTable t{};
    for (DWORD i = 0; i < CTL_BUILTIN_COUNT; ++i) t.records[i].dwTypeId = i;
    for (DWORD id : {CTL_LABEL, CTL_GROUPBOX}) {
        ControlTypeRecord& r = t.records[id];
        r.pfnInit = &TextInit;
        r.pfnUpdate = &TextUpdate;
        r.pfnDestroy = &TextDestroy;
    }
    ControlTypeRecord& radio = t.records[CTL_RADIOGROUP];
    radio.pfnInit = &RadioInit;
    radio.pfnUpdate = &RadioUpdate;
    radio.pfnCommand = &RadioCommand;
    radio.pfnOwnsId = &RadioOwnsId;
    radio.pfnGetHelpText = &RadioHelpText;
    radio.apfnDefaultEvent[UIEVENT_CHANGE - 1] = reinterpret_cast<void*>(&RadioDefaultChange);
    for (DWORD id : {CTL_COMBOBOX, CTL_LISTBOX, CTL_BITMAPLISTBOX, CTL_BITMAPCOMBOBOX, CTL_INILISTBOX,
                     CTL_INICOMBOBOX}) {
        ControlTypeRecord& r = t.records[id];
        r.pfnInit = &ListInit;
        r.pfnUpdate = &ListUpdate;
        r.pfnCommand = &ListCommand;
        r.pfnApply = &ListApply;
        r.pfnDefault = &ListDefault;
        r.pfnDestroy = &ListDestroy;
        r.pfnGetHelpText = &ListHelpText;
        r.apfnDefaultEvent[UIEVENT_FILL - 1] = reinterpret_cast<void*>(&ListDefaultFill);
        r.apfnDefaultEvent[UIEVENT_CHANGE - 1] = reinterpret_cast<void*>(&ListDefaultChange);
        if (id == CTL_BITMAPLISTBOX || id == CTL_BITMAPCOMBOBOX) {
            r.pfnMeasureItem = &PictureListMeasure;
            r.pfnDrawItem = &PictureListDraw;
            r.pfnCtlColor = &PictureListColor;
        }
    }
    ControlTypeRecord& check = t.records[CTL_CHECKBOX];
    check.pfnInit = &CheckInit;
    check.pfnUpdate = &CheckUpdate;
    check.pfnCommand = &CheckCommand;
    check.apfnDefaultEvent[UIEVENT_CHANGE - 1] = reinterpret_cast<void*>(&CheckDefaultChange);
    for (DWORD id : {CTL_DEFAULTSBUTTON, CTL_ABOUTBUTTON, CTL_PUSHBUTTON, CTL_BITMAPBUTTON}) {
        ControlTypeRecord& r = t.records[id];
        r.pfnInit = id == CTL_BITMAPBUTTON ? &PictureButtonInit : &ButtonInit;
        r.pfnUpdate = id == CTL_BITMAPBUTTON ? &PictureButtonUpdate : &ButtonUpdate;
        r.pfnCommand = &ButtonCommand;
        r.pfnDefault = &ButtonDefault;
        if (id == CTL_PUSHBUTTON) r.apfnDefaultEvent[UIEVENT_CHANGE - 1] = reinterpret_cast<void*>(&ButtonDefaultChange);
        if (id == CTL_BITMAPBUTTON) {
            r.pfnMeasureItem = &PictureButtonMeasure;
            r.pfnDrawItem = &PictureButtonDraw;
        }
    }
    ControlTypeRecord& intEdit = t.records[CTL_INTEDIT];
    intEdit.pfnInit = &IntEditInit;
    intEdit.pfnUpdate = &IntEditUpdate;
    intEdit.pfnCommand = &IntEditCommand;
    intEdit.pfnRegisterClass = &SpinnerRegisterClass;
    intEdit.pfnUnregisterClass = &SpinnerUnregisterClass;
    for (DWORD id : {CTL_NUMEDIT, CTL_LENGTHEDIT, CTL_WIDTHEDIT}) {
        ControlTypeRecord& r = t.records[id];
        r.pfnInit = &NumEditInit;
        r.pfnUpdate = &NumEditUpdate;
        r.pfnCommand = &NumEditCommand;
        r.pfnOwnsId = &NumEditOwnsId;
        r.pfnDefault = &NumEditDefault;
        r.pfnNotify = &NumEditNotify;
        r.pfnDisable = &NumEditDisable;
        r.apfnDefaultEvent[UIEVENT_FILL - 1] = reinterpret_cast<void*>(&NumEditDefaultFill);
        r.apfnDefaultEvent[UIEVENT_CHANGE - 1] = reinterpret_cast<void*>(&NumEditDefaultChange);
    }
    return t;
}
const BuiltinTable kBuiltins = MakeBuiltins();

const ControlTypeRecord* FindBuiltin(DWORD id) {
    size_t lo = 0, hi = CTL_BUILTIN_COUNT;
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        DWORD v = kBuiltins.records[mid].dwTypeId;
        if (v == id) return &kBuiltins.records[mid];
        if (v < id) lo = mid + 1;
        else hi = mid;
    }
    return nullptr;
}

LONG Send(PageState* state, UICallbackRecord* record) {
    SheetContext* c = state ? state->pContext : nullptr;
    if (!c || !c->pfnUICallback) return 0;
    return c->pfnUICallback(0, record, c);
}

}  // namespace

const ControlTypeRecord* BuiltinControlTypes() { return kBuiltins.records; }

const ControlTypeRecord* FindControlType(PCCD cd, PageState* state) {
    if (!cd) return nullptr;
    if (state && state->pTypeCache && state->pTypeCache->dwTypeId == cd->dwType) return state->pTypeCache;
    const ControlTypeRecord* rec = nullptr;
    if (LONG(cd->dwType) > 1000) rec = g_pfnFindCustomType ? g_pfnFindCustomType(cd->dwType, state) : nullptr;
    else rec = FindBuiltin(cd->dwType);
    if (rec && state) state->pTypeCache = rec;
    return rec;
}

LONG CtlInit(HWND w, PCCD cd, PageState* s, INT create) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    return (r && r->pfnInit) ? r->pfnInit(w, cd, s, create) : 0;
}
LONG CtlUpdate(HWND w, PCCD cd, PageState* s) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    return (r && r->pfnUpdate) ? r->pfnUpdate(w, cd, s) : 0;
}
LONG CtlCommand(HWND w, PCCD cd, PageState* s, INT id, INT code, LPARAM extra) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    return (r && r->pfnCommand) ? r->pfnCommand(w, cd, s, id, code, extra) : 0;
}
LONG CtlOwnsId(PCCD cd, PageState* s, INT id) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    if (!r) return 0;
    return r->pfnOwnsId ? r->pfnOwnsId(cd, id) : DWORD(id) == cd->dwControlId;
}
LONG CtlApply(HWND w, PCCD cd, PageState* s) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    return (r && r->pfnApply) ? r->pfnApply(w, cd, s) : 0;
}
LONG CtlDefault(HWND w, PCCD cd, PageState* s, INT query, void* defaults) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    return (r && r->pfnDefault) ? r->pfnDefault(w, cd, s, query, defaults) : query;
}
LONG CtlDestroy(HWND w, PCCD cd, PageState* s) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    if (!r || !r->pfnDestroy) return 0;
    r->pfnDestroy(w, cd, s);
    return 1;
}
LONG CtlNotify(HWND w, PCCD cd, PageState* s, void* nmhdr) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    return (r && r->pfnNotify) ? r->pfnNotify(w, cd, s, nmhdr) : 0;
}
LONG CtlNeedsUpdate(PCCD cd, PageState* s) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    return (r && r->pfnNeedsUpdate) ? r->pfnNeedsUpdate(cd, s) : DefaultNeedsUpdate(cd, s);
}
LONG CtlMeasureItem(HWND w, PCCD cd, PageState* s, INT id, void* item) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    return (r && r->pfnMeasureItem) ? r->pfnMeasureItem(w, cd, s, id, item) : 0;
}
LONG CtlDrawItem(HWND w, PCCD cd, PageState* s, INT id, void* item) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    return (r && r->pfnDrawItem) ? r->pfnDrawItem(w, cd, s, id, item) : 0;
}
LONG_PTR CtlColor(HWND w, PCCD cd, PageState* s, HDC dc, UINT message) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    return (r && r->pfnCtlColor) ? r->pfnCtlColor(w, cd, s, dc, message) : 0;
}
LONG CtlKillActive(HWND w, PCCD cd, PageState* s) {
    const ControlTypeRecord* r = FindControlType(cd, s);
    return (r && r->pfnKillActive) ? r->pfnKillActive(w, cd, s) : 0;
}

BOOL DefaultNeedsUpdate(PCCD cd, PageState* s) {
    if (!cd || !cd->pDependencies) return FALSE;
    for (const INT* w = cd->pDependencies; *w != -1; ++w)
        if (GetSavedSetting(s, DWORD(*w)) != GetSetting(s, DWORD(*w))) return TRUE;
    return FALSE;
}

BOOL RegisterAllControlClasses(HMODULE module, LPCWSTR prefix) {
    for (const ControlTypeRecord& r : kBuiltins.records)
        if (r.pfnRegisterClass && !r.pfnRegisterClass(module, prefix)) return FALSE;
    return TRUE;
}

void UnregisterAllControlClasses(HMODULE module, LPCWSTR prefix) {
    for (const ControlTypeRecord& r : kBuiltins.records)
        if (r.pfnUnregisterClass && !r.pfnUnregisterClass(module, prefix)) return;
}

LONG NotifyModel(HWND control, PageState* s, INT controlId, LONG value, LONG callbackId, INT event, PCCD cd,
                 void* data) {
    if (callbackId <= 0 || !s) return 0;
    UICallbackRecord r{callbackId, control, controlId, event, value, 0, PageStateCurrent(s),
                       (s->dwFlags & PS_NO_PERMISSION) ? -1 : 0, cd, nullptr, data};
    Send(s, &r);
    return r.lResult;
}

LONG NotifyModelOwnerDraw(HWND control, PageState* s, INT controlId, LONG callbackId, INT event, PCCD cd,
                          void* item) {
    if (callbackId <= 0 || !s) return 0;
    UICallbackRecord r{callbackId, control, controlId, event, 0, 0, item,
                       (s->dwFlags & PS_NO_PERMISSION) ? -1 : 0, cd, nullptr, nullptr};
    Send(s, &r);
    return r.lResult;
}

LONG NotifyModelPage(HWND window, PageState* s, const PageDescription* page, INT event) {
    if (!page || page->lCallbackId <= 0 || !s) return 0;
    UICallbackRecord r{page->lCallbackId, window, LONG(page->dwTemplateId), event, 0, 0, PageStateCurrent(s), 0,
                       nullptr, page, nullptr};
    return Send(s, &r) == 0 ? 1 : r.lResult;
}

LONG DefaultEventHandler(HWND w, PCCD cd, PageState* s, LONG value, INT event, void* data, LONG result) {
    if (event < 1 || event > 13) return result;
    const ControlTypeRecord* r = FindControlType(cd, s);
    void* slot = r ? r->apfnDefaultEvent[event - 1] : nullptr;
    if (!slot) return result;
    if (event == UIEVENT_CHANGE) return reinterpret_cast<PFN_CtlDefaultChange>(slot)(w, cd, s, value, data, result);
    return reinterpret_cast<PFN_CtlDefaultEvent>(slot)(w, cd, s, result);
}

LPCWSTR GetControlHelpText(HWND w, PCCD cd, PageState* s, INT id, const POINT* position) {
    if (!cd || !s) return nullptr;
    LONG_PTR answer = 0;
    SheetContext* c = s->pContext;
    if (c && c->pfnUICallback && cd->lCallbackId > 0) {
        UIHelpCallbackRecord r{};
        r.head = UICallbackRecord{cd->lCallbackId, w, id, UIEVENT_HELPTEXT, 0, 0, PageStateCurrent(s),
                                  (s->dwFlags & PS_NO_PERMISSION) ? -1 : 0, cd, nullptr, nullptr};
        r.pPosition = position;
        c->pfnUICallback(0, &r.head, c);
        answer = r.lResult;
    }
    if (answer == 0) {
        const ControlTypeRecord* rec = FindControlType(cd, s);
        if (rec && rec->pfnGetHelpText) answer = rec->pfnGetHelpText(w, cd, s, id, position);
    }
    if (answer == 0) {
        // The description's tooltip id: -1 or 0 is none.
        LONG id = cd->lTooltipId;
        return (id >= 1 && id <= 0xFFFE) ? LoadPageString(s, DWORD(id), STR_PAGE_1) : nullptr;
    }
    if (ULONG_PTR(answer) >> 16) return reinterpret_cast<LPCWSTR>(answer);
    if (answer >= 1 && answer <= 0xFFFE) return LoadPageString(s, DWORD(answer), STR_PAGE_1);
    return nullptr;
}

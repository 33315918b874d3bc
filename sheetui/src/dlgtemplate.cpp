// The head of a dialog template resource (both forms), read only inside the resource.
#include <initializer_list>

#include "panelcore.h"

namespace {

struct Reader {
    const BYTE* at;
    const BYTE* end;
    bool ok = true;
    WORD Word() {
        if (!ok || end - at < 2) { ok = false; return 0; }
        WORD w;
        std::memcpy(&w, at, 2);
        at += 2;
        return w;
    }
    DWORD Dword() {
        DWORD lo = Word(), hi = Word();
        return lo | (hi << 16);
    }
    void Skip(DWORD n) {
        if (!ok || DWORD(end - at) < n) ok = false;
        else at += n;
    }
    // A terminated text in place, or (ordinal) null.
    LPCWSTR SzOrOrd(WORD* ordinal) {
        const BYTE* start = at;
        WORD w = Word();
        if (ordinal) *ordinal = 0;
        if (w == 0xFFFF) {
            WORD o = Word();
            if (ordinal) *ordinal = o;
            return nullptr;
        }
        while (ok && w) w = Word();
        return ok ? reinterpret_cast<LPCWSTR>(start) : nullptr;
    }
};

}  // namespace

BOOL ParseDialogTemplateHead(const void* data, DWORD size, DialogTemplateHead* head) {
    if (!data || !head) return FALSE;
    *head = DialogTemplateHead{};
    Reader r{static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + size};
    if (size >= 4 && r.at[2] == 0xFF && r.at[3] == 0xFF) {
        head->fExtended = TRUE;
        r.Skip(4);
        r.Dword();                          // help id
        head->dwExStyle = r.Dword();
        head->dwStyle = r.Dword();
    } else {
        head->dwStyle = r.Dword();
        head->dwExStyle = r.Dword();
    }
    head->nItems = r.Word();
    for (SHORT* v : {&head->x, &head->y, &head->cx, &head->cy}) *v = SHORT(r.Word());
    r.SzOrOrd(nullptr);                     // menu
    r.SzOrOrd(nullptr);                     // class
    head->pszCaption = r.SzOrOrd(nullptr);
    if (head->dwStyle & DS_SETFONT) {
        head->wPointSize = r.Word();
        if (head->fExtended) r.Skip(4);     // weight, italic, charset
        head->pszFace = r.SzOrOrd(nullptr);
    }
    if (!r.ok) return FALSE;
    head->pItems = r.at;
    head->pEnd = r.end;
    return TRUE;
}

BOOL ReadDialogTemplateHead(HMODULE module, DWORD templateId, DialogTemplateHead* head) {
    HRSRC info = module ? FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG) : nullptr;
    HGLOBAL loaded = info ? LoadResource(module, info) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    return data && ParseDialogTemplateHead(data, SizeofResource(module, info), head);
}

// Conditions and strings of the page, dialog and control descriptions.
#include "panelcore.h"

PFN_StringOverride g_pfnStringOverride = nullptr;

namespace {

constexpr DWORD kLongTextType = 256;

WCHAR* Slot(PageState* s, int slot) {
    return (s && s->pStrings && slot >= 0 && slot < 7) ? s->pStrings + DWORD(slot) * kStringSlotChars : nullptr;
}

// A string of a module: ids up to 65536 from its string table, ids above from its resources
// of type 256 named by the low 16 bits; the length in characters (0 when it has none).
DWORD ModuleText(HMODULE module, DWORD id, WCHAR* out) {
    out[0] = 0;
    if (!module || id == 0) return 0;
    if (id <= 65536) {
        int n = LoadStringW(module, UINT(id), out, int(kStringSlotChars));
        if (n <= 0) return 0;
        if (DWORD(n) >= kStringSlotChars) n = int(kStringSlotChars - 1);
        out[n] = 0;
        return DWORD(n);
    }
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id & 0xFFFF), MAKEINTRESOURCEW(kLongTextType));
    HGLOBAL mem = res ? LoadResource(module, res) : nullptr;
    const WCHAR* text = mem ? static_cast<const WCHAR*>(LockResource(mem)) : nullptr;
    if (!text) return 0;
    // The text may lack a terminator: it ends at its resource's size or the slot.
    DWORD max = SizeofResource(module, res) / sizeof(WCHAR);
    if (max > kStringSlotChars - 1) max = kStringSlotChars - 1;
    DWORD n = 0;
    while (n < max && text[n]) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
    return n;
}

bool Override(PageState* s, DWORD id, WCHAR* out) {
    if (!g_pfnStringOverride) return false;
    DWORD bytes = g_pfnStringOverride(s, id, out, kStringSlotChars * sizeof(WCHAR));
    if (!bytes) return false;
    DWORD chars = bytes / sizeof(WCHAR);
    out[chars < kStringSlotChars ? chars : kStringSlotChars - 1] = 0;
    return true;
}

}  // namespace

BOOL ConditionHolds(UICondition condition, PageState* s) {
    if (condition == kConditionNone || condition == kConditionAlways) return TRUE;
    if (!s || !s->pContext) return FALSE;
    return UIEvaluate(s->pContext->pMCB, condition, PageStateCurrent(s), PageStateSaved(s), 0) != 0;
}

DWORD ParseNumber(LPCWSTR* position, WCHAR separator) {
    DWORD value = 0;
    LPCWSTR p = *position;
    if (separator) {
        while (*p) {
            WCHAR c = *p++;
            if (c == separator) break;
            if (c >= u'0' && c <= u'9') value = value * 10 + DWORD(c - u'0');
        }
    } else {
        while (*p >= u'0' && *p <= u'9') value = value * 10 + DWORD(*p++ - u'0');
    }
    *position = p;
    return value;
}

LONG ParseSignedNumber(LPCWSTR* position, WCHAR separator) {
    bool negative = **position == u'-';
    if (negative) ++*position;
    LONG v = LONG(ParseNumber(position, separator));
    return negative ? -v : v;
}

LPCWSTR LoadPageString(PageState* s, DWORD id, int slot) {
    WCHAR* out = Slot(s, slot);
    if (!out) return u"";
    out[0] = 0;
    if (Override(s, id, out)) return out;
    // A map entry in the string-map module: "n" names template string n, "prefix,n" gives
    // the prefix and the comma followed by it; n = 0 leaves the entry as it is.
    if (id <= 65535 && ModuleText(s->hStringMap, id, out)) {
        WCHAR* comma = nullptr;
        for (WCHAR* p = out; *p; ++p)
            if (*p == u',') comma = p;
        LPCWSTR number = comma ? comma + 1 : out;
        LPCWSTR end = number;
        DWORD target = ParseNumber(&end, 0);
        if (target == 0 || *end) return out;
        DWORD prefix = comma ? DWORD(comma - out) + 1 : 0;
        WCHAR* text = Slot(s, 6);   // scratch
        DWORD n = ModuleText(s->hTemplates, target, text);
        if (prefix + n > kStringSlotChars - 1) n = kStringSlotChars - 1 - prefix;
        std::memcpy(out + prefix, text, n * sizeof(WCHAR));
        out[prefix + n] = 0;
        return out;
    }
    ModuleText(s->hTemplates, id, out);
    return out;
}

LPCWSTR LoadModuleString(PageState* s, HMODULE module, DWORD id, int slot) {
    WCHAR* out = Slot(s, slot);
    if (!out) return u"";
    out[0] = 0;
    if (Override(s, id, out)) return out;
    ModuleText(module, id, out);
    return out;
}

LPCWSTR TranslateCaption(PageState* s, LPCWSTR text, int slot) {
    if (!text || text[0] != u'#') return text;
    LPCWSTR p = text + 1;
    DWORD id = ParseNumber(&p, 0);
    WCHAR* out = Slot(s, slot);
    if (!out) return text;
    ModuleText(s->hTemplates, id, out);
    return out;
}

// Per-printer integers of the interface (the sheet's "Popup" choices): decimal texts in the
// printer's registry data, or in win.ini in the legacy look.
#include "panelcore.h"

namespace {

const WCHAR kPrintersKey[] = u"System\\CurrentControlSet\\control\\Print\\Printers\\";
const WCHAR kDataKey[] = u"\\PrinterDriverData";

// The printer's data key: the name with every backslash as a comma. The buffer comes from the
// engine heap and fits any name; the caller frees it.
LPWSTR DataKeyName(LPCWSTR printer) {
    if (!printer) return nullptr;
    const DWORD head = sizeof kPrintersKey / sizeof(WCHAR) - 1, tail = sizeof kDataKey / sizeof(WCHAR) - 1;
    const DWORD name = DWORD(lstrlenW(printer));
    auto* key = static_cast<LPWSTR>(UIMemAlloc((head + name + tail + 1) * sizeof(WCHAR)));
    if (!key) return nullptr;
    std::memcpy(key, kPrintersKey, head * sizeof(WCHAR));
    for (DWORD i = 0; i < name; ++i) key[head + i] = printer[i] == u'\\' ? u',' : printer[i];
    std::memcpy(key + head + name, kDataKey, (tail + 1) * sizeof(WCHAR));
    return key;
}

// Opens (or creates) the printer's data key with the access asked.
LONG OpenDataKey(LPCWSTR printer, REGSAM access, bool create, HKEY* key) {
    LPWSTR name = DataKeyName(printer);
    if (!name) return ERROR_NOT_ENOUGH_MEMORY;
    const LONG rc = create ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, name, 0, nullptr, 0, access, nullptr, key, nullptr)
                           : RegOpenKeyExW(HKEY_LOCAL_MACHINE, name, 0, access, key);
    UIMemFree(name);
    return rc;
}

}  // namespace

INT GetPrinterDataInt(LPCWSTR printer, LPCWSTR value, INT fallback) {
    if (!printer || !value) return fallback;
    if (!g_bNewLook) return INT(GetProfileIntW(printer, value, fallback));
    HKEY key = nullptr;
    LONG rc = OpenDataKey(printer, KEY_READ, false, &key);
    if (rc != ERROR_SUCCESS) return fallback;
    // At most 16 bytes; a value that fills them has no terminator of its own.
    WCHAR text[kPrinterDataIntBytes / sizeof(WCHAR) + 1] = {};
    DWORD type = 0, size = kPrinterDataIntBytes;
    rc = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size < sizeof(WCHAR)) return fallback;
    text[size / sizeof(WCHAR)] = 0;
    LPCWSTR p = text;
    return INT(ParseNumber(&p, u' '));
}

BOOL SetPrinterDataInt(LPCWSTR printer, LPCWSTR value, INT number) {
    if (!printer || !value) return FALSE;
    WCHAR text[16];
    wsprintfW(text, u"%d", number);
    if (!g_bNewLook) return WriteProfileStringW(printer, value, text);
    HKEY key = nullptr;
    LONG rc = OpenDataKey(printer, KEY_WRITE, true, &key);
    if (rc != ERROR_SUCCESS) return FALSE;
    rc = RegSetValueExW(key, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                        DWORD(lstrlenW(text) + 1) * sizeof(WCHAR));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

BOOL PrinterDataWritable(LPCWSTR printer) {
    if (!printer) return FALSE;
    if (!g_bNewLook) return TRUE;
    HKEY key = nullptr;
    if (OpenDataKey(printer, KEY_SET_VALUE, false, &key) != ERROR_SUCCESS) return FALSE;
    RegCloseKey(key);
    return TRUE;
}

BOOL PrintTimePromptEnabled(LPCWSTR printer) {
    return (GetPrinterDataInt(printer, u"Popup", POPUP_DEFAULT) & POPUP_PROMPT) != 0;
}

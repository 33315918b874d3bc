// Recording printer interface DLL: each entry point appends a line of its call and arguments to
// "<layer root>/spoolrec.log". Its DEVMODE carries a private part of 16 bytes whose second DWORD
// counts the edits the sheet made.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "windows.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

const DWORD kMagic = 0x49554352;  // "RCUI"
const WORD kExtra = 16;
const LONG kSize = LONG(sizeof(DEVMODEW)) + kExtra;

struct Private {
    DWORD magic;
    DWORD edits;
    DWORD reserved[2];
};

void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void log(const char* fmt, ...) {
    const char* root = std::getenv("WINLAYER_ROOT");
    if (!root) return;
    FILE* f = std::fopen((std::string(root) + "/spoolrec.log").c_str(), "a");
    if (!f) return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(f, fmt, ap);
    va_end(ap);
    std::fputc('\n', f);
    std::fclose(f);
}

std::string narrow(LPCWSTR s) {
    std::string out;
    for (; s && *s; ++s) out.push_back(*s < 0x80 ? char(*s) : '?');
    return out;
}

Private* private_of(DEVMODEW* dm) { return reinterpret_cast<Private*>(reinterpret_cast<BYTE*>(dm) + dm->dmSize); }

void make_default(DEVMODEW* dm, LPCWSTR name) {
    std::memset(dm, 0, size_t(kSize));
    for (int i = 0; name && name[i] && i < CCHDEVICENAME - 1; ++i) dm->dmDeviceName[i] = name[i];
    dm->dmSpecVersion = DM_SPECVERSION;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = kExtra;
    dm->dmFields = DM_COPIES;
    dm->dmCopies = 7;
    private_of(dm)->magic = kMagic;
}

// The DEVMODE the header asks for: the default, with the input's copies and edits merged.
void build(DOCUMENTPROPERTYHEADER* h) {
    make_default(h->pdmOut, h->pszPrinterName);
    DEVMODEW* in = h->pdmIn;
    if (in && in->dmSize == sizeof(DEVMODEW) && in->dmDriverExtra == kExtra && private_of(in)->magic == kMagic) {
        h->pdmOut->dmCopies = in->dmCopies;
        private_of(h->pdmOut)->edits = private_of(in)->edits;
    }
}

}  // namespace

EXPORT LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
    if (!info) {
        auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam);
        log("doc-sheets cbSize=%u fMode=%lu cbOut=%lu in=%d", h->cbSize, (unsigned long)h->fMode,
            (unsigned long)h->cbOut, h->pdmIn != nullptr);
        if (h->fMode == 0) return kSize;
        if (!h->pdmOut || h->cbOut < DWORD(kSize)) return -1;
        build(h);
        return CPSUI_OK;
    }
    auto* h = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(info->lParamInit);
    log("doc-sheets reason=%u cbSize=%u version=0x%x cbOut=%lu", info->Reason, info->cbSize, info->Version,
        (unsigned long)h->cbOut);
    switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT:
            build(h);
            ++private_of(h->pdmOut)->edits;  // what the page edits
            break;
        case PROPSHEETUI_REASON_GET_INFO_HEADER:
            log("info-header cbSize=%u", reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam)->cbSize);
            break;
        case PROPSHEETUI_REASON_SET_RESULT: {
            auto* r = reinterpret_cast<SETRESULT_INFO*>(lParam);
            log("set-result cbSize=%u result=%ld", r->cbSize, (long)r->Result);
            info->Result = ULONG_PTR(r->Result);
            break;
        }
        default: break;
    }
    return 1;
}

EXPORT LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto* h = reinterpret_cast<DEVICEPROPERTYHEADER*>(info ? info->lParamInit : lParam);
    log("device-sheets reason=%d cbSize=%u flags=%u printer=%s", info ? int(info->Reason) : -1, h->cbSize, h->Flags,
        narrow(h->pszPrinterName).c_str());
    return 1;
}

EXPORT DWORD WINAPI DrvDeviceCapabilities(HANDLE, LPWSTR device, WORD capability, PVOID output, PDEVMODEW) {
    log("caps %s %u output=%d", narrow(device).c_str(), capability, output != nullptr);
    if (capability == DC_PAPERS) {
        static const WORD papers[] = {1, 9, 8};
        if (output) std::memcpy(output, papers, sizeof papers);
        return 3;
    }
    if (capability == DC_SIZE) return sizeof(DEVMODEW);
    return DWORD(-1);
}

EXPORT BOOL WINAPI DrvPrinterEvent(LPWSTR printer, INT event, DWORD flags, LPARAM) {
    log("event %s %d flags=%lu", narrow(printer).c_str(), event, (unsigned long)flags);
    return TRUE;
}

EXPORT BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
    auto* u = reinterpret_cast<DRIVER_UPGRADE_INFO_1W*>(info);
    log("upgrade level=%lu %s old=%d", (unsigned long)level, narrow(u->pPrinterName).c_str(),
        u->pOldDriverDirectory != nullptr);
    return TRUE;
}

EXPORT BOOL WINAPI DrvConvertDevMode(LPWSTR printer, PDEVMODEW, PDEVMODEW out, PLONG count, DWORD mode) {
    log("convert %s mode=%lu count=%ld", narrow(printer).c_str(), (unsigned long)mode, count ? (long)*count : -1L);
    if (mode != CDM_DRIVER_DEFAULT || !count) return FALSE;
    if (!out || *count < kSize) {
        *count = kSize;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    make_default(out, printer);
    return TRUE;
}

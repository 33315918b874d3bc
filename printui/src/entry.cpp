// setupui.DLL's printer interface entry points: each finds the MCB of the printer's model and
// forwards to panelcore's entry table; the printer event adds two model steps of its own.
#include <cstring>

#include "hdcmap.h"
#include "modeldata/depexpr.h"
#include "setupui.h"
#include "sheetui/uifunctable.h"

// Set at process attach. The document events use it to find setupui's own path, for the self-load
// and for the player's folder.
HMODULE ghDriverDLL = nullptr;

namespace {

// The model's property-page hooks: the model adds and applies no pages of its own.
INT WINAPI ModelAddPropertyPage(MCB*, SheetContext*, BYTE*) { return 1; }
INT WINAPI ModelApplyPropertyPage(MCB*, SheetContext*, BYTE*, BOOL) { return 1; }
// Called at both attach and detach, so a body added here has to cope with both.
BOOL ModelInitializeCallBack(HMODULE) { return TRUE; }
BOOL MiniPrinterEvent() { return TRUE; }

// Filled by position, so the order must follow ModelHostHooks. Slots with no function on this side
// stay null.
const ModelHostHooks kHooks = {
    &MiniLibDriverCallBack,
    &ModelAddPropertyPage,
    &ModelApplyPropertyPage,
    nullptr,                    // ModelWriteCallBack: graphics side
    nullptr,                    // ModelOutputBitmap: graphics side
    &ModelJobFinishCallBack,
    nullptr,                    // ModelGenericCallBack: graphics side
    nullptr, nullptr,
};

// Folds a failed model lookup and a missing table into one null result, so each entry point needs
// a single check before it tests its own function pointer.
const UIFuncTable* Table(const MCB* mcb) {
    return mcb ? mcb->pUIFuncTable : nullptr;
}

// The module handle is stored before the model library starts, so code run from there can already
// use it. Thread notifications do nothing and return TRUE.
BOOL WINAPI DllInitialize(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        ghDriverDLL = module;
        ModelLibraryInit(MODEL_SIDE_UI, module, &kHooks);
        ModelInitializeCallBack(module);
    } else if (reason == DLL_PROCESS_DETACH) {
        // Every MCB with the modules it holds, then HTUI.DLL once.
        ModelLibraryTerm();
        ReleaseHalftoneUI();
        TheHDCMap().Clear();
        ModelInitializeCallBack(module);
    }
    return TRUE;
}

BOOL WINAPI QueryPrintEx(MCB* mcb, PDEVQUERYPRINT_INFO info) {
    const UIFuncTable* t = Table(mcb);
    // Without a handler the answer is TRUE, so an unknown model doesn't block printing.
    return (t && t->pfnQueryPrintEx) ? t->pfnQueryPrintEx(mcb, info) : TRUE;
}

BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO info) {
    // A missing devmode is refused here with FALSE, before the lookup that takes it; a model
    // without a handler ends in TRUE instead.
    if (!info || !info->pDevMode) return FALSE;
    return QueryPrintEx(GetModelDataControlBlock(nullptr, info->pDevMode, info->hPrinter), info);
}

BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, PDEVMODEW in, PDEVMODEW out, PLONG count, DWORD mode) {
    if (!printerName) return FALSE;
    MCB* mcb = GetModelDataControlBlock(printerName, in, nullptr);
    // The input devmode takes part in the lookup, besides the printer name. No model or no handler
    // means failure, as nothing could fill the output.
    const UIFuncTable* t = Table(mcb);
    return (t && t->pfnConvertDevMode) ? t->pfnConvertDevMode(mcb, printerName, in, out, count, mode) : FALSE;
}

DWORD WINAPI StdDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, PVOID output, PDEVMODEW dm) {
    // -1 is the failure value of DeviceCapabilities; as a DWORD it travels as 0xFFFFFFFF.
    if (!deviceName) return DWORD(-1);
    MCB* mcb = GetModelDataControlBlock(deviceName, dm, printer);
    const UIFuncTable* t = Table(mcb);
    if (!t || !t->pfnDeviceCapabilities) return DWORD(-1);
    return DWORD(t->pfnDeviceCapabilities(mcb, printer, capability, deviceName, output, dm));
}

DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, LPWSTR deviceName, WORD capability, PVOID output, PDEVMODEW dm) {
    return StdDeviceCapabilities(printer, deviceName, capability, output, dm);
}

LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
    // The header arrives in one of two ways: inside the property sheet information when there is
    // one, otherwise directly in lParam. The handler gets both arguments unchanged and has to make
    // the same choice.
    auto* header = reinterpret_cast<PDEVICEPROPERTYHEADER>(info ? info->lParamInit : lParam);
    if (!header) return 0;
    MCB* mcb = GetModelDataControlBlock(header->pszPrinterName, nullptr, header->hPrinter);
    const UIFuncTable* t = Table(mcb);
    return (t && t->pfnDevicePropertySheets) ? t->pfnDevicePropertySheets(mcb, info, lParam) : 0;
}

LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto* header = reinterpret_cast<PDOCUMENTPROPERTYHEADER>(info ? info->lParamInit : lParam);
    if (!header) return 0;
    // Unlike the device sheets, the lookup here also gets the document's input devmode.
    MCB* mcb = GetModelDataControlBlock(header->pszPrinterName, header->pdmIn, header->hPrinter);
    const UIFuncTable* t = Table(mcb);
    return (t && t->pfnDocumentPropertySheets) ? t->pfnDocumentPropertySheets(mcb, info, lParam) : 0;
}

BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
    if (!info) return TRUE;
    // The level 1 layout is used for any level, because the level 2 structure starts with the same
    // printer name. The level itself goes to the handler.
    MCB* mcb = GetModelDataControlBlock(reinterpret_cast<PDRIVER_UPGRADE_INFO_1W>(info)->pPrinterName, nullptr,
                                        nullptr);
    const UIFuncTable* t = Table(mcb);
    return (t && t->pfnUpgradePrinter) ? t->pfnUpgradePrinter(mcb, level, info) : TRUE;
}

// Removes the model's section of the watermark list file when it has any key.
void ResetWatermarkList(MCB* mcb) {
    WCHAR file[MAX_PATH] = {};
    if (!mcb->hLangPack || LoadStringW(mcb->hLangPack, 19049, file, MAX_PATH) <= 0) return;
    WCHAR keys[4] = {};
    // A null key name lists the section's keys. Four characters are enough, since only a count
    // above 0 matters: a key "Text" is cut to 2 characters and still counts. The write with a null
    // key then deletes the whole section, and a file without one is left untouched.
    if (GetPrivateProfileStringW(mcb->pwszModelName, nullptr, u"", keys, 4, file) > 0)
        WritePrivateProfileStringW(mcb->pwszModelName, nullptr, nullptr, file);
}

// Names the user-mode driver module (module row 14) in the printer data.
void UMPDPrinterEvent(MCB* mcb, LPWSTR printerName) {
    // Each failure in this step just returns, so the printer event's outcome doesn't depend on it.
    const ModelData* root = mcb->pModelData;
    if (!root || root->nModules <= DWORD(MODROW_SPOOLHOST)) return;
    LPCWSTR file = root->pModules[MODROW_SPOOLHOST].pwszFileName;
    if (!file || !file[0]) return;
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(printerName, &printer, &defaults)) return;
    // REG_SZ data is counted in bytes with its NUL: a 7-character name takes (7 + 1) * 2 = 16.
    DWORD bytes = DWORD((lstrlenW(file) + 1) * sizeof(WCHAR));
    SetPrinterDataW(printer, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), REG_SZ,
                    reinterpret_cast<LPBYTE>(const_cast<LPWSTR>(file)), bytes);
    ClosePrinter(printer);
}

// Returns FALSE when the name, the model or the handler is missing. For a new connection or an
// initialized printer the watermark section is cleared before the handler runs, and the printer
// data is written only after the handler has succeeded.
BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam) {
    if (!printerName) return FALSE;
    MCB* mcb = GetModelDataControlBlock(printerName, nullptr, nullptr);
    const UIFuncTable* t = Table(mcb);
    if (!t || !t->pfnPrinterEvent) return FALSE;
    const bool setup = event == PRINTER_EVENT_ADD_CONNECTION || event == PRINTER_EVENT_INITIALIZE;
    if (setup) ResetWatermarkList(mcb);
    if (!t->pfnPrinterEvent(mcb, printerName, event, flags, lParam)) return FALSE;
    if (setup) UMPDPrinterEvent(mcb, printerName);
    return MiniPrinterEvent();
}

}  // namespace

// Defined in docevent.cpp; declared again so that the export table below can refer to it.
INT WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, INT event, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut);

// Wrappers by which setupui's own code reaches panelcore.
LONG EnumPageWindowHandles(HWND page, void* out, MCB* mcb) {
    // Returns 0 when the model has no such function, so callers can't tell that from a handler's
    // own 0.
    const UIFuncTable* t = Table(mcb);
    return (t && t->pfnEnumPageWindowHandles) ? t->pfnEnumPageWindowHandles(page, out) : 0;
}

LONG DefUICallbackHandler(UICallbackRecord* record, MCB* mcb) {
    const UIFuncTable* t = Table(mcb);
    return (t && t->pfnDefCallbackHandler) ? t->pfnDefCallbackHandler(record) : 0;
}

// The functions of the unnamed namespace are reachable from outside only through this table or by
// pointer, so a new entry point needs a row here. DllInitialize is both exported and named as the
// module's entry point.
WIN_EXPORTS_BEGIN
WIN_EXPORT("DllInitialize", 1, DllInitialize)
WIN_EXPORT("DevQueryPrintEx", 2, DevQueryPrintEx)
WIN_EXPORT("DrvConvertDevMode", 3, DrvConvertDevMode)
WIN_EXPORT("DrvDeviceCapabilities", 4, DrvDeviceCapabilities)
WIN_EXPORT("DrvDevicePropertySheets", 5, DrvDevicePropertySheets)
WIN_EXPORT("DrvDocumentPropertySheets", 6, DrvDocumentPropertySheets)
WIN_EXPORT("DrvPrinterEvent", 7, DrvPrinterEvent)
WIN_EXPORT("DrvDocumentEvent", 8, DrvDocumentEvent)
WIN_EXPORT("DrvUpgradePrinter", 9, DrvUpgradePrinter)
WIN_EXPORTS_END
WIN_ENTRY_POINT(DllInitialize)

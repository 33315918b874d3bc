// The halftone adjustment dialogs of HTUI.DLL, the print-to-file choice at StartDoc and the
// download of the PostScript header as a one-page job.
#include <string>

#include "printui/escapes.h"
#include "setupui.h"
#include "sheetui/controltypes.h"
#include "win/htui.h"

// Null means not loaded: GetHTUIAddress fills it on first use and ReleaseHalftoneUI sets it back
// to null. It has external linkage because setupui.h declares it.
HMODULE hHTUIModule = nullptr;

namespace {

// Both pointers lead into the loaded DLL and are valid only while hHTUIModule is held.
PFN_HTUI_ColorAdjustmentW g_colorAdjustment = nullptr;
PFN_HTUI_DeviceColorAdjustmentW g_deviceAdjustment = nullptr;

// The cast goes through a plain function pointer type, which avoids compiler warnings about
// casting between unrelated signatures. A missing export stays null.
template <class F>
F Proc(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

// HTUI.DLL, loaded once and kept until setupui is unloaded; 1 when both dialogs exist.
BOOL GetHTUIAddress() {
    if (!hHTUIModule) {
        hHTUIModule = LoadLibraryW(u"HTUI.DLL");
        if (!hHTUIModule) return FALSE;
    }
    g_colorAdjustment = Proc<PFN_HTUI_ColorAdjustmentW>(hHTUIModule, "HTUI_ColorAdjustmentW");
    g_deviceAdjustment = Proc<PFN_HTUI_DeviceColorAdjustmentW>(hHTUIModule, "HTUI_DeviceColorAdjustmentW");
    return g_colorAdjustment && g_deviceAdjustment;
}

// Clears the entry points together with the handle, so that no later call jumps into unmapped
// code. A second call does nothing, and GetHTUIAddress can load the DLL again afterwards.
void ReleaseHalftoneUI() {
    if (hHTUIModule) FreeLibrary(hHTUIModule);
    hHTUIModule = nullptr;
    g_colorAdjustment = nullptr;
    g_deviceAdjustment = nullptr;
}


namespace {
const ResolutionRow* ResolutionOf(const MCB* mcb, const BYTE* uicb) {
    const ModelData* root = mcb->pModelData;
    INT row = *reinterpret_cast<const INT*>(uicb + DOC_FIELD(iResolution));
    // The row number comes from the settings block, so it is checked against the model's table:
    // row 2 needs at least three rows. The null answer turns into 0 dpi in both resolution
    // getters.
    if (!root || row < 0 || DWORD(row) >= root->nResolutions) return nullptr;
    return &root->pResolutions[row];
}
}  // namespace

LONG ModelGetXResolution(const MCB* mcb, const BYTE* uicb) {
    const ResolutionRow* r = ResolutionOf(mcb, uicb);
    return r ? r->xdpi : 0;
}
LONG ModelGetYResolution(const MCB* mcb, const BYTE* uicb) {
    const ResolutionRow* r = ResolutionOf(mcb, uicb);
    return r ? r->ydpi : 0;
}
COLORADJUSTMENT* ModelGetColorAdjustment(BYTE* uicb) {
    return reinterpret_cast<COLORADJUSTMENT*>(uicb + DOC_FIELD(coloradj));
}
// The private settings start dwDevmodeSize bytes into the block. The result points into that
// block, so the device dialog edits the caller's settings in place.
DEVHTINFO* ModelGetDevHTInfo(const MCB* mcb, BYTE* uicb) {
    return reinterpret_cast<DEVHTINFO*>(uicb + mcb->dwDevmodeSize + offsetof(PrtSettings, DevHTInfo));
}

LONG DocumentHalftoningUI(UICallbackRecord* r, MCB* mcb, BYTE* uicb) {
    if (r->lEvent != UIEVENT_CHANGE || !GetHTUIAddress()) return 0;
    const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(uicb);
    std::u16string title = mcb->pwszModelName ? mcb->pwszModelName : u"";
    // The dialog gets a pointer into uicb and not a copy. Without the 0x800 bit in dmColor it is
    // asked for monochrome adjustments only. Unless it returns a positive value, lResult keeps
    // what the caller put there.
    if (g_colorAdjustment(title.data(), nullptr, nullptr, ModelGetColorAdjustment(uicb), !(dm->dmColor & 0x800),
                          TRUE) > 0)
        r->lResult = 1;
    return 0;
}

LONG DeviceHalftoningUI(UICallbackRecord* r, MCB* mcb, BYTE* uicb) {
    if (r->lEvent != UIEVENT_CHANGE || !GetHTUIAddress()) return 0;
    const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(uicb);
    DEVHTINFO defaults{};
    const ModelData* root = mcb->pModelData;
    // The model's initial settings supply the defaults; without them the structure stays zeroed
    // apart from the pattern size set below.
    if (root && root->pPrtStickyInitial)
        std::memcpy(&defaults, reinterpret_cast<const BYTE*>(root->pPrtStickyInitial) + offsetof(PrtSettings, DevHTInfo),
                    sizeof defaults);
    DEVHTADJDATA data{};
    data.DeviceFlags = (dm->dmColor & 0x800) ? 1 : 0;
    data.DeviceXDPI = DWORD(ModelGetXResolution(mcb, uicb));
    data.DeviceYDPI = DWORD(ModelGetYResolution(mcb, uicb));
    // Must follow the copy above, which would otherwise overwrite it. 600 by 600 dpi gives 7; an
    // unknown resolution counts as 0 dpi and gives 3.
    defaults.HTPatternSize = DWORD(PickDefaultHTPatSize(data.DeviceXDPI, data.DeviceYDPI, FALSE));
    data.pDefHTInfo = &defaults;
    data.pAdjHTInfo = ModelGetDevHTInfo(mcb, uicb);
    std::u16string title = mcb->pwszModelName ? mcb->pwszModelName : u"";
    if (g_deviceAdjustment(title.data(), &data) > 0) r->lResult = 1;
    return 0;
}

// ---- header download -----------------------------------------------------------------------

LONG DownloadPSHeader(UICallbackRecord* r, MCB*, BYTE* uicb) {
    if (r->lEvent != UIEVENT_CHANGE) return 1;
    const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(uicb);
    // dmDeviceName may fill its whole array without a NUL, so the extra zeroed element ends the
    // string.
    WCHAR device[CCHDEVICENAME + 1] = {};
    std::memcpy(device, dm->dmDeviceName, sizeof dm->dmDeviceName);
    HDC dc = CreateDCW(u"WINPRINT", device, nullptr, nullptr);
    if (!dc) return 1;
    DOCINFOW info{};
    info.cbSize = sizeof info;
    info.lpszDocName = u"Header";
    if (StartDocW(dc, &info) > 0) {
        ExtEscape(dc, ESCAPE_DOWNLOAD_HEADER, 0, nullptr, 0, nullptr);
        if (StartPage(dc) > 0) {
            ExtEscape(dc, ESCAPE_DOWNLOAD_HEADER, 0, nullptr, 0, nullptr);
            EndPage(dc);
        }
        EndDoc(dc);
    }
    DeleteDC(dc);
    r->lResult = 1;
    return 1;
}

// ---- print to file -------------------------------------------------------------------------

namespace {

// The printer's port name without a final ':'.
std::u16string PortOf(HANDLE printer) {
    std::vector<BYTE> info = GetPrinterInfo2(printer);
    std::u16string port;
    if (!info.empty())
        if (LPCWSTR p = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPortName) port = p;
    if (!port.empty() && port.back() == u':') port.pop_back();
    return port;
}

// The application chose an output itself: set, not a port (no final ':') and not the
// printer's port.
bool ApplicationOutput(HANDLE printer, LPCWSTR output) {
    if (!output || !output[0]) return false;
    std::u16string name(output);
    // A final ':' marks a port, so "LPT1:" or "FILE:" does not count as the application's own
    // choice.
    if (name.back() == u':') return false;
    const std::u16string port = PortOf(printer);
    // PortOf has dropped the port's final ':', so an output of "LPT1" matches the port "LPT1:", in
    // either case.
    return name.size() != port.size() || lstrcmpiW(name.c_str(), port.c_str()) != 0;
}

}  // namespace

INT CheckForOutputToFile(HANDLE printer, HDC dc, MCB* mcb, DOCINFOW* info, WCHAR** output) {
    *output = nullptr;
    if (!info || ApplicationOutput(printer, info->lpszOutput)) return 1;
    DeviceSettings settings(dc, mcb);
    if (!settings) return 1;
    const INT* destination = settings.Doc<INT>(DOC_FIELD(iOutputDestination));
    WCHAR* fileName = settings.Doc<WCHAR>(DOC_FIELD(szFileName));
    constexpr size_t kChars = sizeof(DocSettings::szFileName) / sizeof(WCHAR);
    // A zero destination means no print to file. The last test makes sure the whole name array
    // lies in the block, because Doc checked only its first character.
    if (!destination || !*destination || !fileName ||
        DOC_FIELD(szFileName) + sizeof(DocSettings::szFileName) > settings.size())
        return 1;
    // Asks only when the settings hold no name yet. A cancelled dialog gives -1; otherwise the
    // name is stored back in the DC.
    if (!fileName[0]) {
        WCHAR chosen[MAX_PATH + 1] = {};
        if (!GetCreateFileName(mcb, chosen)) return -1;
        chosen[kChars - 1] = 0;
        std::memcpy(fileName, chosen, kChars * sizeof(WCHAR));
        settings.Store(dc);
    }
    // At most 259 characters and a NUL, owned per DC until the document ends.
    size_t n = 0;
    while (n < kChars - 1 && fileName[n]) ++n;
    // GPTR zeroes the block, so the extra character is already the NUL.
    auto* copy = static_cast<WCHAR*>(GlobalAlloc(GPTR, (n + 1) * sizeof(WCHAR)));
    if (!copy) return -1;
    std::memcpy(copy, fileName, n * sizeof(WCHAR));
    info->lpszOutput = copy;
    *output = copy;
    return 1;
}

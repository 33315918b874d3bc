// PSHOSTGFX.DLL: the least graphics DLL that drives pagewriter as renderhost does: the model
// library builds the MCB (loading pagewriter.DLL and langpack.DLL from this file's folder), and
// every DDI function of a filled device, document, page and escape slot forwards to that slot. It is
// its own printer interface DLL too, whose document events all succeed.
#include "windows.h"
#include "win/module.h"
#include "win/winddi.h"
#include "modeldata/mcb.h"
#include "pscore/functable.h"
#include "pscore/pdev.h"

namespace {

// This DLL's own module handle, stored by Entry at process attach and passed to the model library
// when the driver is enabled.
HMODULE g_self = nullptr;

// Finds the slots through the header at the start of the device block. This works only after
// EnablePDEV has stored the table there; a null device gives a null table.
const CoreFuncTable* TableOf(DHPDEV pdev) {
    return pdev ? reinterpret_cast<PDEVHeader*>(pdev)->pCoreFuncTable : nullptr;
}
// A surface leads to its table through the device it belongs to.
const CoreFuncTable* TableOf(SURFOBJ* so) { return so ? TableOf(so->dhpdev) : nullptr; }

// No device exists yet to supply a table, so this call takes it from the MCB. A missing MCB or
// table returns null, which tells GDI that the device could not be created.
DHPDEV APIENTRY EnablePDEV(DEVMODEW* dm, LPWSTR logAddress, ULONG cPat, HSURF* pat, ULONG cjCaps, ULONG* caps,
                           ULONG cjDevInfo, DEVINFO* di, HDEV hdev, LPWSTR device, HANDLE printer) {
    MCB* mcb = GetModelDataControlBlock(device, dm, printer);
    if (!mcb || !mcb->pCoreFuncTable)
        return nullptr;
    const CoreFuncTable* table = mcb->pCoreFuncTable;
    DHPDEV pdev = table->pfnEnablePDEV(mcb, dm, logAddress, cPat, pat, cjCaps, caps, cjDevInfo, di, hdev, device,
                                       printer);
    // The pointer can be stored only once the slot has returned the block, and every later
    // forwarder reads it from there. A failed enable has no block to write to.
    if (pdev)
        reinterpret_cast<PDEVHeader*>(pdev)->pCoreFuncTable = table;   // the table serving the device
    return pdev;
}
// From here to EndDoc the forwarders call straight through, so they need a live device or surface
// and a filled slot.
VOID APIENTRY CompletePDEV(DHPDEV pdev, HDEV hdev) { TableOf(pdev)->pfnCompletePDEV(pdev, hdev); }
VOID APIENTRY DisablePDEV(DHPDEV pdev) { TableOf(pdev)->pfnDisablePDEV(pdev); }
// The table comes from the first argument, which in this DDI call is the old device.
BOOL APIENTRY ResetPDEV(DHPDEV a, DHPDEV b) { return TableOf(a)->pfnResetPDEV(a, b); }
HSURF APIENTRY EnableSurface(DHPDEV pdev) { return TableOf(pdev)->pfnEnableSurface(pdev); }
VOID APIENTRY DisableSurface(DHPDEV pdev) { TableOf(pdev)->pfnDisableSurface(pdev); }
BOOL APIENTRY StartDoc(SURFOBJ* so, LPWSTR name, DWORD job) { return TableOf(so)->pfnStartDoc(so, name, job); }
BOOL APIENTRY StartPage(SURFOBJ* so) { return TableOf(so)->pfnStartPage(so); }
BOOL APIENTRY SendPage(SURFOBJ* so) { return TableOf(so)->pfnSendPage(so); }
BOOL APIENTRY EndDoc(SURFOBJ* so, FLONG fl) { return TableOf(so)->pfnEndDoc(so, fl); }
// Unlike the page calls, an escape slot may be empty; the result is then 0, which for an escape
// query means not supported.
ULONG APIENTRY Escape(SURFOBJ* so, ULONG esc, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out) {
    const CoreFuncTable* table = TableOf(so);
    return table && table->pfnEscape ? table->pfnEscape(so, esc, cjIn, in, cjOut, out) : 0;
}
ULONG APIENTRY DrawEscape(SURFOBJ* so, ULONG esc, CLIPOBJ* co, RECTL* rc, ULONG cjIn, PVOID in) {
    const CoreFuncTable* table = TableOf(so);
    return table && table->pfnDrawEscape ? table->pfnDrawEscape(so, esc, co, rc, cjIn, in) : 0;
}

// Erases the signature so that functions of different types fit one table. The compiler can no
// longer check them, so each index below must be paired with a function of the exact DDI
// signature.
template <typename F>
PFN Fn(F f) {
    return reinterpret_cast<PFN>(reinterpret_cast<void*>(f));
}

// GDI receives a pointer to this array, not a copy made here, so it has static storage.
DRVFN g_functions[] = {
    {INDEX_DrvEnablePDEV, Fn(&EnablePDEV)},
    {INDEX_DrvCompletePDEV, Fn(&CompletePDEV)},
    {INDEX_DrvDisablePDEV, Fn(&DisablePDEV)},
    {INDEX_DrvResetPDEV, Fn(&ResetPDEV)},
    {INDEX_DrvEnableSurface, Fn(&EnableSurface)},
    {INDEX_DrvDisableSurface, Fn(&DisableSurface)},
    {INDEX_DrvStartDoc, Fn(&StartDoc)},
    {INDEX_DrvStartPage, Fn(&StartPage)},
    {INDEX_DrvSendPage, Fn(&SendPage)},
    {INDEX_DrvEndDoc, Fn(&EndDoc)},
    {INDEX_DrvEscape, Fn(&Escape)},
    {INDEX_DrvDrawEscape, Fn(&DrawEscape)},
};

BOOL APIENTRY DrvEnableDriver(ULONG version, ULONG cj, DRVENABLEDATA* ded) {
    if (!ded || cj < sizeof(DRVENABLEDATA))
        return FALSE;
    // The static runs the initialisation on the first call that passes the size check and keeps
    // its result, so a failure is also returned to later calls. Entry must have set g_self by
    // then.
    static BOOL started = ModelLibraryInit(MODEL_SIDE_GRAPHICS, g_self, nullptr);
    if (!started)
        return FALSE;
    ded->iDriverVersion = DDI_DRIVER_VERSION_NT4;
    // Computed from the array, so an added entry is counted without another edit.
    ded->c = sizeof(g_functions) / sizeof(g_functions[0]);
    ded->pdrvfn = g_functions;
    return TRUE;
}
VOID APIENTRY DrvDisableDriver() {}
// Answers the usual two-step query: a null buffer with size 0 gets needed = 4 and FALSE, and a
// second call with 4 bytes gets the value 1 and TRUE. Another mode fails before needed is written.
BOOL APIENTRY DrvQueryDriverInfo(DWORD mode, PVOID buffer, DWORD cb, PDWORD needed) {
    if (mode != DRVQUERY_USERMODE)
        return FALSE;
    if (needed)
        *needed = 4;
    if (!buffer || cb < 4)
        return FALSE;
    *static_cast<DWORD*>(buffer) = 1;
    return TRUE;
}

// The printer interface side of the test driver: every document event succeeds.
INT WINAPI DrvDocumentEvent(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID) { return 1; }

// Only process attach carries work; thread and detach notifications leave the handle as it is.
BOOL WINAPI Entry(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH)
        g_self = module;
    return TRUE;
}

}  // namespace

// The graphics entry points and DrvDocumentEvent are exported from one module, which lets the same
// DLL be loaded in both roles.
WIN_ENTRY_POINT(Entry)
WIN_EXPORTS_BEGIN
WIN_EXPORT("DrvEnableDriver", 1, DrvEnableDriver)
WIN_EXPORT("DrvDisableDriver", 2, DrvDisableDriver)
WIN_EXPORT("DrvQueryDriverInfo", 3, DrvQueryDriverInfo)
WIN_EXPORT("DrvDocumentEvent", 4, DrvDocumentEvent)
WIN_EXPORTS_END

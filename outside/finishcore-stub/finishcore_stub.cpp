// A job-finishing core that records nothing: its devices carry the shared device header and
// a settings copy whose iJobFinishType is 1; resets of the PostScript core's devices go to the
// PostScript core. StubCalls(slot) counts the calls of each slot.
#include <cstring>

#include "modeldata/mcb.h"
#include "modeldata/uicb.h"
#include "pscore/functable.h"
#include "pscore/pdev.h"
#include "win/winddi.h"

namespace {

constexpr int kSlots = kCoreFuncSlots;
LONG g_calls[kSlots];
CoreFuncTable g_table;

void Hit(int slot) { InterlockedIncrement(&g_calls[slot]); }

DHPDEV WINAPI StubEnablePDEV(MCB* mcb, DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                             HANDLE) {
    Hit(0);
    const DWORD size = mcb->dwUICBSize;
    PDEVHeader* pdev = static_cast<PDEVHeader*>(GlobalAlloc(GPTR, sizeof(PDEVHeader) + size));
    if (!pdev) return nullptr;
    pdev->dwSignature = PDEV_SIGNATURE;
    pdev->pMCB = mcb;
    pdev->pCoreFuncTable = &g_table;
    pdev->offSettings = sizeof(PDEVHeader);
    pdev->offPrtSticky = sizeof(PDEVHeader) + mcb->dwDevmodeSize;
    pdev->cbSettings = size;
    BYTE* settings = reinterpret_cast<BYTE*>(pdev) + sizeof(PDEVHeader);
    std::memcpy(settings, mcb->pDefaults, size);
    INT recorded = 1;
    std::memcpy(settings + mcb->dwRunTimeOffset + offsetof(RunTimeSettings, iJobFinishType), &recorded, 4);
    pdev->fRHOverlayDocStarted = TRUE;  // renderhost clears it
    return reinterpret_cast<DHPDEV>(pdev);
}

BOOL WINAPI StubResetPDEV(DHPDEV oldDevice, DHPDEV newDevice) {
    Hit(1);
    PDEVHeader* from = reinterpret_cast<PDEVHeader*>(oldDevice);
    if (from->pCoreFuncTable == &g_table) return TRUE;
    const CoreFuncTable* core = from->pMCB->pCoreFuncTable;
    return core && core->pfnResetPDEV ? core->pfnResetPDEV(oldDevice, newDevice) : FALSE;
}

VOID WINAPI StubCompletePDEV(DHPDEV, HDEV) { Hit(2); }
VOID WINAPI StubDisablePDEV(DHPDEV dhpdev) {
    Hit(3);
    GlobalFree(dhpdev);
}
HSURF WINAPI StubEnableSurface(DHPDEV) {
    Hit(4);
    return reinterpret_cast<HSURF>(1);
}
VOID WINAPI StubDisableSurface(DHPDEV) { Hit(5); }
BOOL WINAPI StubStartDoc(SURFOBJ*, LPWSTR, DWORD) {
    Hit(12);
    return TRUE;
}
BOOL WINAPI StubStartPage(SURFOBJ*) {
    Hit(13);
    return TRUE;
}
BOOL WINAPI StubSendPage(SURFOBJ*) {
    Hit(14);
    return TRUE;
}
BOOL WINAPI StubEndDoc(SURFOBJ*, FLONG) {
    Hit(15);
    return TRUE;
}
ULONG WINAPI StubEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) {
    Hit(18);
    return 1;
}

const CoreFuncTable* WINAPI GetFuncTable() {
    g_table.pfnEnablePDEV = &StubEnablePDEV;
    g_table.pfnResetPDEV = &StubResetPDEV;
    g_table.pfnCompletePDEV = &StubCompletePDEV;
    g_table.pfnDisablePDEV = &StubDisablePDEV;
    g_table.pfnEnableSurface = &StubEnableSurface;
    g_table.pfnDisableSurface = &StubDisableSurface;
    g_table.pfnStartDoc = &StubStartDoc;
    g_table.pfnStartPage = &StubStartPage;
    g_table.pfnSendPage = &StubSendPage;
    g_table.pfnEndDoc = &StubEndDoc;
    g_table.pfnEscape = &StubEscape;
    return &g_table;
}

LONG WINAPI StubCalls(INT slot) { return slot >= 0 && slot < kSlots ? g_calls[slot] : -1; }

}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetFuncTable", 1, GetFuncTable)
WIN_EXPORT("StubCalls", 2, StubCalls)
WIN_EXPORTS_END

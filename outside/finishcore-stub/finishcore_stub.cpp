// A job-finishing core that records nothing: its devices carry the shared device header and
// a settings copy whose iJobFinishType is 1; resets of the PostScript core's devices go to the
// PostScript core. StubCalls(slot) counts the calls of each slot.
#include <cstring>

#include "modeldata/mcb.h"
#include "modeldata/uicb.h"
#include "pdev.h"
#include "win/winddi.h"

namespace {

constexpr int kSlots = 62;
LONG g_calls[kSlots];
void* g_table[kSlots];

void Hit(int slot) { InterlockedIncrement(&g_calls[slot]); }

DHPDEV WINAPI StubEnablePDEV(MCB* mcb, DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                             HANDLE) {
    Hit(0);
    const DWORD size = mcb->dwUICBSize;
    PDEV* pdev = static_cast<PDEV*>(GlobalAlloc(GPTR, sizeof(PDEV) + size));
    if (!pdev) return nullptr;
    pdev->dwSignature = PDEV_SIGNATURE;
    pdev->pMCB = mcb;
    pdev->pCoreFuncTable = g_table;
    pdev->offSettings = sizeof(PDEV);
    pdev->offPrtSticky = sizeof(PDEV) + mcb->dwDevmodeSize;
    pdev->cbSettings = size;
    BYTE* settings = reinterpret_cast<BYTE*>(pdev) + sizeof(PDEV);
    std::memcpy(settings, mcb->pDefaults, size);
    INT recorded = 1;
    std::memcpy(settings + mcb->dwRunTimeOffset + offsetof(RunTimeSettings, iJobFinishType), &recorded, 4);
    pdev->fRHOverlayDocStarted = TRUE;  // renderhost clears it
    return reinterpret_cast<DHPDEV>(pdev);
}

BOOL WINAPI StubResetPDEV(DHPDEV oldDevice, DHPDEV newDevice) {
    Hit(1);
    PDEV* from = reinterpret_cast<PDEV*>(oldDevice);
    if (from->pCoreFuncTable == g_table) return TRUE;
    auto core = static_cast<void**>(from->pMCB->pCoreFuncTable);
    auto reset = reinterpret_cast<BOOL(WINAPI*)(DHPDEV, DHPDEV)>(core[1]);
    return reset ? reset(oldDevice, newDevice) : FALSE;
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

void* WINAPI GetFuncTable() {
    g_table[0] = reinterpret_cast<void*>(&StubEnablePDEV);
    g_table[1] = reinterpret_cast<void*>(&StubResetPDEV);
    g_table[2] = reinterpret_cast<void*>(&StubCompletePDEV);
    g_table[3] = reinterpret_cast<void*>(&StubDisablePDEV);
    g_table[4] = reinterpret_cast<void*>(&StubEnableSurface);
    g_table[5] = reinterpret_cast<void*>(&StubDisableSurface);
    g_table[12] = reinterpret_cast<void*>(&StubStartDoc);
    g_table[13] = reinterpret_cast<void*>(&StubStartPage);
    g_table[14] = reinterpret_cast<void*>(&StubSendPage);
    g_table[15] = reinterpret_cast<void*>(&StubEndDoc);
    g_table[18] = reinterpret_cast<void*>(&StubEscape);
    return g_table;
}

LONG WINAPI StubCalls(INT slot) { return slot >= 0 && slot < kSlots ? g_calls[slot] : -1; }

}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetFuncTable", 1, GetFuncTable)
WIN_EXPORT("StubCalls", 2, StubCalls)
WIN_EXPORTS_END

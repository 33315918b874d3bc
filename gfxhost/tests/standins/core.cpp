// Stand-in for the PostScript core: the table of a full core (slots 0-30 and 49), whose slots
// count their calls; slot 0 makes a device with the shared header and a settings copy of the
// MCB's defaults, and its write callback collects the job bytes.
#include <cstring>
#include <string>
#include <type_traits>

#include "modeldata/mcb.h"
#include "modeldata/uicb.h"
#include "pdev.h"
#include "win/winddi.h"

namespace {

constexpr int kSlots = 62;
LONG g_calls[kSlots];
void* g_full[kSlots];
void* g_table[kSlots];
std::string g_output;
HMODULE g_module;

void Hit(int slot) { InterlockedIncrement(&g_calls[slot]); }

template <class R>
R One() {
    if constexpr (std::is_pointer_v<R>) return reinterpret_cast<R>(uintptr_t(1));
    else return R(1);
}

BOOL WINAPI Capture(PDEV*, DWORD, const BYTE* bytes, DWORD length) {
    g_output.append(reinterpret_cast<const char*>(bytes), length);
    return TRUE;
}

DHPDEV WINAPI EnablePDEV(MCB* mcb, DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                         HANDLE) {
    Hit(0);
    const DWORD size = mcb->dwUICBSize;
    PDEV* pdev = static_cast<PDEV*>(GlobalAlloc(GPTR, sizeof(PDEV) + size));
    if (!pdev) return nullptr;
    pdev->dwSignature = PDEV_SIGNATURE;
    pdev->pMCB = mcb;
    pdev->offSettings = sizeof(PDEV);
    pdev->offPrtSticky = sizeof(PDEV) + mcb->dwDevmodeSize;
    pdev->cbSettings = size;
    pdev->pfnWrite = Capture;
    std::memcpy(reinterpret_cast<BYTE*>(pdev) + sizeof(PDEV), mcb->pDefaults, size);
    pdev->iRHCoreMode = -1;  // renderhost sets these three
    pdev->fRHOverlayDocStarted = TRUE;
    return reinterpret_cast<DHPDEV>(pdev);
}
VOID WINAPI DisablePDEV(DHPDEV dhpdev) {
    Hit(3);
    GlobalFree(dhpdev);
}

#define REC(S, R, ...) \
    R WINAPI Slot##S(__VA_ARGS__) { \
        Hit(S);                     \
        return One<R>();            \
    }
#define RECV(S, ...) \
    VOID WINAPI Slot##S(__VA_ARGS__) { Hit(S); }

REC(1, BOOL, DHPDEV, DHPDEV)
RECV(2, DHPDEV, HDEV)
REC(4, HSURF, DHPDEV)
RECV(5, DHPDEV)
REC(6, BOOL, SURFOBJ*, STROBJ*, FONTOBJ*, CLIPOBJ*, RECTL*, RECTL*, BRUSHOBJ*, BRUSHOBJ*, POINTL*, MIX)
REC(7, PIFIMETRICS, DHPDEV, ULONG_PTR, ULONG, ULONG_PTR*)
REC(8, PVOID, DHPDEV, ULONG_PTR, ULONG, ULONG, ULONG_PTR*)
REC(9, LONG, DHPDEV, FONTOBJ*, ULONG, HGLYPH, GLYPHDATA*, PVOID, ULONG)
REC(10, ULONG, DHPDEV, FONTOBJ*)
REC(11, BOOL, DHPDEV, FONTOBJ*, ULONG, HGLYPH*, PVOID, ULONG)
REC(12, BOOL, SURFOBJ*, LPWSTR, DWORD)
REC(13, BOOL, SURFOBJ*)
REC(14, BOOL, SURFOBJ*)
REC(15, BOOL, SURFOBJ*, FLONG)
REC(16, BOOL, SURFOBJ*, POINTL*)
REC(17, BOOL, SURFOBJ*, POINTL*)
REC(18, ULONG, SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID)
REC(19, ULONG, SURFOBJ*, ULONG, CLIPOBJ*, RECTL*, ULONG, PVOID)
REC(20, BOOL, BRUSHOBJ*, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG)
REC(21, ULONG, DHPDEV, ULONG, ULONG, ULONG*)
REC(22, BOOL, SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*, POINTL*, BRUSHOBJ*, POINTL*, ROP4)
REC(23, BOOL, SURFOBJ*, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, COLORADJUSTMENT*, POINTL*, RECTL*, RECTL*, POINTL*,
    ULONG)
REC(24, BOOL, SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*)
REC(25, BOOL, SURFOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX)
REC(26, BOOL, SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, POINTL*, LINEATTRS*, MIX)
REC(27, BOOL, SURFOBJ*, PATHOBJ*, CLIPOBJ*, BRUSHOBJ*, POINTL*, MIX, FLONG)
REC(28, BOOL, SURFOBJ*, PATHOBJ*, CLIPOBJ*, XFORMOBJ*, BRUSHOBJ*, LINEATTRS*, BRUSHOBJ*, POINTL*, MIX, FLONG)
REC(29, INT, MCB*, const INT*, BYTE*, BYTE*, INT)
REC(30, ULONG, SURFOBJ*, FONTOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID)
REC(49, BOOL, MCB*, BYTE*, BYTE*, INT*)

void* WINAPI GetFuncTable(HMODULE module) {
    g_module = module;
    return g_table;
}

// Test controls.
LONG WINAPI StandInCalls(INT slot) { return slot >= 0 && slot < kSlots ? g_calls[slot] : -1; }
// on: the full core's entry (or a dummy for a slot it leaves empty); off: empty.
VOID WINAPI StandInSetSlot(INT slot, BOOL on) {
    if (slot >= 0 && slot < kSlots) g_table[slot] = on ? (g_full[slot] ? g_full[slot] : &g_calls[slot]) : nullptr;
}
INT WINAPI StandInOutput(CHAR* buffer, INT capacity) {
    INT n = INT(g_output.size());
    if (buffer && capacity > 0) std::memcpy(buffer, g_output.data(), size_t(n < capacity ? n : capacity));
    g_output.clear();
    return n;
}
HMODULE WINAPI StandInModule() { return g_module; }

struct Init {
    Init() {
#define SET(S, fn) g_full[S] = reinterpret_cast<void*>(&fn);
        SET(0, EnablePDEV) SET(1, Slot1) SET(2, Slot2) SET(3, DisablePDEV) SET(4, Slot4) SET(5, Slot5)
        SET(6, Slot6) SET(7, Slot7) SET(8, Slot8) SET(9, Slot9) SET(10, Slot10) SET(11, Slot11)
        SET(12, Slot12) SET(13, Slot13) SET(14, Slot14) SET(15, Slot15) SET(16, Slot16) SET(17, Slot17)
        SET(18, Slot18) SET(19, Slot19) SET(20, Slot20) SET(21, Slot21) SET(22, Slot22) SET(23, Slot23)
        SET(24, Slot24) SET(25, Slot25) SET(26, Slot26) SET(27, Slot27) SET(28, Slot28) SET(29, Slot29)
        SET(30, Slot30) SET(49, Slot49)
#undef SET
        std::memcpy(g_table, g_full, sizeof g_table);
    }
} g_init;

}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetFuncTable", 1, GetFuncTable)
WIN_EXPORT("StandInCalls", 2, StandInCalls)
WIN_EXPORT("StandInSetSlot", 3, StandInSetSlot)
WIN_EXPORT("StandInOutput", 4, StandInOutput)
WIN_EXPORT("StandInModule", 5, StandInModule)
WIN_EXPORTS_END

// Stand-in for the PostScript core: the table of a full core (slots 0-30 and 49), whose slots
// count their calls; slot 0 makes a device with the shared header and a settings copy of the
// MCB's defaults, and its write callback collects the job bytes.
#include <cstring>
#include <string>
#include <type_traits>

#include "call_counts.h"
#include "modeldata/mcb.h"
#include "modeldata/uicb.h"
#include "pscore/functable.h"
#include "pscore/pdev.h"
#include "win/winddi.h"

namespace {

constexpr int kSlots = kCoreFuncSlots;
testsupport::CallCounts<kSlots> g_calls;
int g_dummy;  // an entry of a slot the full core leaves empty
CoreFuncTable g_full{};
CoreFuncTable g_table{};
std::string g_output;
HMODULE g_module;

void Hit(int slot) { g_calls.Hit(slot); }

template <class R>
R One() {
    if constexpr (std::is_pointer_v<R>) return reinterpret_cast<R>(uintptr_t(1));
    else return R(1);
}

BOOL WINAPI Capture(PDEVHeader*, DWORD, const BYTE* bytes, DWORD length) {
    g_output.append(reinterpret_cast<const char*>(bytes), length);
    return TRUE;
}

DHPDEV WINAPI EnablePDEV(MCB* mcb, DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV, LPWSTR,
                         HANDLE) {
    Hit(0);
    const DWORD size = mcb->dwUICBSize;
    PDEVHeader* pdev = static_cast<PDEVHeader*>(GlobalAlloc(GPTR, sizeof(PDEVHeader) + size));
    if (!pdev) return nullptr;
    pdev->dwSignature = PDEV_SIGNATURE;
    pdev->pMCB = mcb;
    pdev->offSettings = sizeof(PDEVHeader);
    pdev->offPrtSticky = sizeof(PDEVHeader) + mcb->dwDevmodeSize;
    pdev->cbSettings = size;
    pdev->pfnWrite = Capture;
    std::memcpy(reinterpret_cast<BYTE*>(pdev) + sizeof(PDEVHeader), mcb->pDefaults, size);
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
REC(29, INT, const MCB*, DependencyExpression, void*, void*, INT)
REC(30, ULONG, SURFOBJ*, FONTOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID)
REC(49, BOOL, MCB*, BYTE*, BYTE*, INT*)

const CoreFuncTable* WINAPI GetFuncTable(HMODULE module) {
    g_module = module;
    return &g_table;
}

// Test controls.
LONG WINAPI StandInCalls(INT slot) { return g_calls.Of(slot); }
// on: the full core's entry (or a dummy for a slot it leaves empty); off: empty.
VOID WINAPI StandInSetSlot(INT slot, BOOL on) {
    if (slot < 0 || slot >= kSlots) return;
    // Each slot is one word at its place in the table.
    const size_t at = size_t(slot) * sizeof(void*);
    void* word = nullptr;
    if (on) {
        std::memcpy(&word, reinterpret_cast<const BYTE*>(&g_full) + at, sizeof word);
        if (!word) word = &g_dummy;
    }
    std::memcpy(reinterpret_cast<BYTE*>(&g_table) + at, &word, sizeof word);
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
#define SET(member, fn) g_full.member = &fn;
        SET(pfnEnablePDEV, EnablePDEV) SET(pfnResetPDEV, Slot1) SET(pfnCompletePDEV, Slot2)
        SET(pfnDisablePDEV, DisablePDEV) SET(pfnEnableSurface, Slot4) SET(pfnDisableSurface, Slot5)
        SET(pfnTextOut, Slot6) SET(pfnQueryFont, Slot7) SET(pfnQueryFontTree, Slot8) SET(pfnQueryFontData, Slot9)
        SET(pfnGetGlyphMode, Slot10) SET(pfnQueryAdvanceWidths, Slot11) SET(pfnStartDoc, Slot12)
        SET(pfnStartPage, Slot13) SET(pfnSendPage, Slot14) SET(pfnEndDoc, Slot15) SET(pfnStartBanding, Slot16)
        SET(pfnNextBand, Slot17) SET(pfnEscape, Slot18) SET(pfnDrawEscape, Slot19) SET(pfnRealizeBrush, Slot20)
        SET(pfnDitherColor, Slot21) SET(pfnBitBlt, Slot22) SET(pfnStretchBlt, Slot23) SET(pfnCopyBits, Slot24)
        SET(pfnPaint, Slot25) SET(pfnStrokePath, Slot26) SET(pfnFillPath, Slot27)
        SET(pfnStrokeAndFillPath, Slot28) SET(pfnEvaluateDependencies, Slot29) SET(pfnFontManagement, Slot30)
        SET(pfnValidateJobFinishRec, Slot49)
#undef SET
        g_table = g_full;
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

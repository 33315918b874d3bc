// The core's entry table and its export.
#include "psdevice.h"
#include "psgstate.h"
#include "psimage.h"

void PSSetCoreModule(HMODULE module);

namespace {
bool g_firstCall = true;
HSEMAPHORE g_fontListLock = nullptr;    // the device Type 1 font list
HSEMAPHORE g_glyphSetLock = nullptr;    // the glyph-set cache

template <typename F>
void* Slot(F fn) {
    return reinterpret_cast<void*>(fn);
}
}  // namespace

// Slots 0-5 device, 10, 16, 17 glyph mode, 12-15 document and page, 18, 19 escapes, 20 and
// 25-28 brushes and paths, 21 dithering, 22-24 bitmaps, 29 the evaluator, 49 the job-finishing record check;
// text, bitmap and font slots are filled by their parts.
void* const CoreFuncTable[CORE_FUNC_SLOTS] = {
    Slot(&PSEnablePDEV),   Slot(&PSResetPDEV),    Slot(&PSCompletePDEV), Slot(&PSDisablePDEV),  // 0-3
    Slot(&PSEnableSurface), Slot(&PSDisableSurface),                                          // 4, 5
    Slot(&PSTextOut), nullptr, nullptr, nullptr,                                               // 6-9
    Slot(&PSGetGlyphMode), nullptr,                                                            // 10, 11
    Slot(&PSStartDoc), Slot(&PSStartPage), Slot(&PSSendPage), Slot(&PSEndDoc),                 // 12-15
    Slot(&PSGetGlyphMode), Slot(&PSGetGlyphMode),                                              // 16, 17
    Slot(&PSEscape), Slot(&PSDrawEscape), Slot(&PSRealizeBrush),                               // 18-20
    Slot(&PSDitherColor),                                                                      // 21
    Slot(&PSBitBlt), Slot(&PSStretchBlt), Slot(&PSCopyBits),                                   // 22-24
    Slot(&PSPaint), Slot(&PSStrokePath), Slot(&PSFillPath), Slot(&PSStrokeAndFillPath),       // 25-28
    Slot(&PSEvaluateDependencies),                                                             // 29
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 30-39
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,           // 40-48
    Slot(&PSValidateJobFinishRec),                                                             // 49
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,  // 50-59
    nullptr, nullptr,                                                                          // 60, 61
};

// The module's detach: everything the first GetFuncTable built for the process goes, and the
// next load builds it afresh.
void PSCoreTerm() {
    if (g_fontListLock)
        EngDeleteSemaphore(g_fontListLock);
    if (g_glyphSetLock)
        EngDeleteSemaphore(g_glyphSetLock);
    g_fontListLock = g_glyphSetLock = nullptr;
    PSHeapTerm();
    PSSetCoreModule(nullptr);
    g_firstCall = true;
}

extern "C" void* WINAPI GetFuncTable(HMODULE module) {
    if (g_firstCall) {
        g_fontListLock = EngCreateSemaphore();
        g_glyphSetLock = EngCreateSemaphore();
        PSHeapInit();
        g_firstCall = false;
    }
    PSSetCoreModule(module);
    return const_cast<void**>(CoreFuncTable);
}

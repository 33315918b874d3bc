// The core's entry table and its export.
#include "heap.h"
#include "writers.h"
#include "device.h"
#include "events.h"
#include "interp.h"
#include "gstate.h"
#include "images.h"
#include "pstype1set.h"
#include "psdevfont.h"
#include "psfontquery.h"

namespace {
bool g_firstCall = true;
HSEMAPHORE g_fontListLock = nullptr;    // the device Type 1 font list
HSEMAPHORE g_glyphSetLock = nullptr;    // the glyph-set cache

// Slots 16 and 17: banding answers 1.
BOOL WINAPI PSStartBanding(SURFOBJ*, POINTL*) { return TRUE; }
BOOL WINAPI PSNextBand(SURFOBJ*, POINTL*) { return TRUE; }
}  // namespace

HSEMAPHORE PSType1ListLock() { return g_fontListLock; }
HSEMAPHORE PSGlyphSetLock() { return g_glyphSetLock; }

namespace {
}  // namespace

// Slots 0-5 device, 10, 16, 17 glyph mode and bands, 12-15 document and page, 18, 19 escapes,
// 20 and 25-28 brushes and paths, 21 dithering, 22-24 bitmaps, 29 the evaluator, 49 the
// job-finishing record check; text and font slots are filled by their parts.
const CoreFuncTable gCoreFuncTable = {
    .pfnEnablePDEV = &PSEnablePDEV,
    .pfnResetPDEV = &PSResetPDEV,
    .pfnCompletePDEV = &PSCompletePDEV,
    .pfnDisablePDEV = &PSDisablePDEV,
    .pfnEnableSurface = &PSEnableSurface,
    .pfnDisableSurface = &PSDisableSurface,
    .pfnTextOut = &PSTextOut,
    .pfnQueryFont = &PSQueryFont,
    .pfnQueryFontTree = &PSQueryFontTree,
    .pfnQueryFontData = &PSQueryFontData,
    .pfnGetGlyphMode = &PSGetGlyphMode,
    .pfnQueryAdvanceWidths = &PSQueryAdvanceWidths,
    .pfnStartDoc = &PSStartDoc,
    .pfnStartPage = &PSStartPage,
    .pfnSendPage = &PSSendPage,
    .pfnEndDoc = &PSEndDoc,
    .pfnStartBanding = &PSStartBanding,
    .pfnNextBand = &PSNextBand,
    .pfnEscape = &PSEscape,
    .pfnDrawEscape = &PSDrawEscape,
    .pfnRealizeBrush = &PSRealizeBrush,
    .pfnDitherColor = &PSDitherColor,
    .pfnBitBlt = &PSBitBlt,
    .pfnStretchBlt = &PSStretchBlt,
    .pfnCopyBits = &PSCopyBits,
    .pfnPaint = &PSPaint,
    .pfnStrokePath = &PSStrokePath,
    .pfnFillPath = &PSFillPath,
    .pfnStrokeAndFillPath = &PSStrokeAndFillPath,
    .pfnEvaluateDependencies = &PSEvaluateDependencies,
    .pfnFontManagement = &PSFontManagement,
    .pfnValidateJobFinishRec = &PSValidateJobFinishRec,
};

// The module's detach: everything the first GetFuncTable built for the process goes, and the
// next load builds it afresh.
void PSCoreTerm() {
    PSFreeType1Sets();
    PSFreeGlyphSets();
    if (g_fontListLock)
        EngDeleteSemaphore(g_fontListLock);
    if (g_glyphSetLock)
        EngDeleteSemaphore(g_glyphSetLock);
    g_fontListLock = g_glyphSetLock = nullptr;
    PSHeapTerm();
    PSSetCoreModule(nullptr);
    g_firstCall = true;
}

extern "C" const CoreFuncTable* WINAPI GetFuncTable(HMODULE module) {
    if (g_firstCall) {
        g_fontListLock = EngCreateSemaphore();
        g_glyphSetLock = EngCreateSemaphore();
        PSHeapInit();
        g_firstCall = false;
    }
    PSSetCoreModule(module);
    return &gCoreFuncTable;
}

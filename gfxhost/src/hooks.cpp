// The DDI hooks: every one checks the device (and, where marked, the cancel state) and calls
// the slot of the device's entry table bound to it.
#include <cstring>

#include "escapes.h"
#include "hooks.h"
#include "modeldata/mcb.h"
#include "modeldata/uicb.h"

namespace {

PDEV* Dev(DHPDEV dhpdev) { return reinterpret_cast<PDEV*>(dhpdev); }
PDEV* Dev(const SURFOBJ* pso) { return pso ? reinterpret_cast<PDEV*>(pso->dhpdev) : nullptr; }

template <class Fn>
Fn SlotOf(const void* table, ULONG slot) {
    return table ? reinterpret_cast<Fn>(static_cast<void* const*>(table)[slot]) : nullptr;
}

// The checks of a hook: a device renderhost created, with its signature, and (when the hook
// refuses cancelled jobs) a job that is not cancelled.
bool Admit(PDEV* pdev, bool cancel) { return bValidatePDEV(pdev) && !(cancel && bCancelledJob(pdev)); }

template <ULONG kSlot, bool kCancel, class R, class... A>
R Forward(PDEV* pdev, R fail, A... args) {
    if (!Admit(pdev, kCancel)) return fail;
    using Fn = R(WINAPI*)(A...);
    Fn fn = SlotOf<Fn>(pdev->pCoreFuncTable, kSlot);
    if (!fn) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return fail;
    }
    return fn(args...);
}

template <ULONG kSlot, bool kCancel, class... A>
void ForwardVoid(PDEV* pdev, A... args) {
    if (!Admit(pdev, kCancel)) return;
    using Fn = VOID(WINAPI*)(A...);
    if (Fn fn = SlotOf<Fn>(pdev->pCoreFuncTable, kSlot)) fn(args...);
}

// Document and band hooks: the device holds the call's SURFOBJ while the call runs.
template <ULONG kSlot, class... A>
BOOL ForwardSurface(SURFOBJ* pso, A... args) {
    PDEV* pdev = Dev(pso);
    if (!Admit(pdev, kSlot != 15)) return FALSE;
    using Fn = BOOL(WINAPI*)(SURFOBJ*, A...);
    Fn fn = SlotOf<Fn>(pdev->pCoreFuncTable, kSlot);
    if (!fn) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    pdev->pRHSurfObj = pso;
    BOOL r = fn(pso, args...);
    pdev->pRHSurfObj = nullptr;
    return r;
}

// The model's PostScript data flags word (PSL2Data word 23).
DWORD PSL2Flags(const MCB* mcb) {
    if (!mcb || !mcb->pfnGetModelDataTable) return 0;
    auto field = static_cast<const DWORD* const*>(mcb->pfnGetModelDataTable(mcb->pModelData, 59, nullptr));
    return field && *field ? (*field)[23] : 0;
}

// Writes the device's core mode into its settings copy (iJobFinishType).
void StoreJobFinishType(PDEV* pdev, INT mode) {
    DWORD size;
    BYTE* settings = SettingsCopy(pdev, &size);
    MCB* mcb = FindMCB(pdev);
    UICBBounds b;
    DWORD at;
    if (!settings || !mcb || !mcb->pfnModelGetOffsetUICB || !UICBBoundsFromHeader(settings, &b) || b.size > size)
        return;
    if (ResolveSettingWord(b, mcb->pfnModelGetOffsetUICB(3106), sizeof(INT), &at))
        std::memcpy(settings + at, &mode, sizeof mode);
}

typedef DHPDEV(WINAPI* PFN_CoreEnablePDEV)(MCB* mcb, DEVMODEW* pdm, LPWSTR logAddress, ULONG cPat,
                                           HSURF* patterns, ULONG cjCaps, ULONG* caps, ULONG cjDevInfo,
                                           DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName, HANDLE printer);

}  // namespace

// ---- device ---------------------------------------------------------------------------------------

DHPDEV WINAPI DrvEnablePDEV(DEVMODEW* pdm, LPWSTR logAddress, ULONG cPat, HSURF* patterns, ULONG cjCaps,
                            ULONG* caps, ULONG cjDevInfo, DEVINFO* devInfo, HDEV hdev, LPWSTR deviceName,
                            HANDLE printer) {
    LibInitialise(nullptr);
    MCB* mcb = GetModelDataControlBlock(deviceName, pdm, printer);
    if (!mcb) return nullptr;
    MacroEnablePDEV(mcb, pdm, printer);

    const bool replay = HasJFReplayMark(pdm);
    if (mcb->pJFFuncTable && !replay) {
        auto enable = SlotOf<PFN_CoreEnablePDEV>(mcb->pJFFuncTable, 0);
        PDEV* pdev = enable ? Dev(enable(mcb, pdm, logAddress, cPat, patterns, cjCaps, caps, cjDevInfo, devInfo,
                                          hdev, deviceName, printer))
                            : nullptr;
        if (!pdev) return nullptr;
        pdev->fRHOverlayDocStarted = FALSE;
        RegisterDevice(pdev);
        return reinterpret_cast<DHPDEV>(pdev);
    }
    auto enable = SlotOf<PFN_CoreEnablePDEV>(mcb->pCoreFuncTable, 0);
    PDEV* pdev = enable ? Dev(enable(mcb, pdm, logAddress, cPat, patterns, cjCaps, caps, cjDevInfo, devInfo, hdev,
                                      deviceName, printer))
                        : nullptr;
    if (!pdev) return nullptr;
    const INT mode = mcb->pJFFuncTable && replay ? 2 : 0;
    pdev->pCoreFuncTable = mcb->pCoreFuncTable;
    pdev->pRHSurfObj = nullptr;
    pdev->iRHCoreMode = mode;
    StoreJobFinishType(pdev, mode);
    pdev->fRHOverlayDocStarted = FALSE;
    // The fax words are renderhost's own: a new device holds no fax files.
    DWORD size;
    BYTE* settings = SettingsCopy(pdev, &size);
    StoreFaxWords(settings, size, nullptr, nullptr);
    RegisterDevice(pdev);
    return reinterpret_cast<DHPDEV>(pdev);
}

BOOL WINAPI DrvResetPDEV(DHPDEV oldDevice, DHPDEV newDevice) {
    PDEV* from = Dev(oldDevice);
    PDEV* to = Dev(newDevice);
    if (!Admit(from, true) || !bValidatePDEV(to)) return FALSE;
    MCB* mcb = FindMCB(from);
    const void* table = mcb->pJFFuncTable ? mcb->pJFFuncTable : mcb->pCoreFuncTable;
    auto reset = SlotOf<PFN_DrvResetPDEV>(table, 1);
    if (!reset) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (!reset(oldDevice, newDevice)) return FALSE;
    // The fax files travel with the job to the new device.
    MoveDeviceFaxBlobs(from, to);
    DWORD size;
    BYTE* settings = SettingsCopy(to, &size);
    StoreFaxWords(settings, size, DeviceFaxBlob(to, FAXBLOB_NUMBERS), DeviceFaxBlob(to, FAXBLOB_RECIPIENTS));
    return MacroResetPDEV(from, to);
}

VOID WINAPI DrvCompletePDEV(DHPDEV dhpdev, HDEV hdev) { ForwardVoid<2, false>(Dev(dhpdev), dhpdev, hdev); }

VOID WINAPI DrvDisablePDEV(DHPDEV dhpdev) {
    PDEV* pdev = Dev(dhpdev);
    if (!bValidatePDEV(pdev)) return;
    auto disable = SlotOf<PFN_DrvDisablePDEV>(pdev->pCoreFuncTable, 3);
    // The record goes first: the device is gone for every other caller from here on.
    UnregisterDevice(pdev);
    if (disable) disable(dhpdev);
}

HSURF WINAPI DrvEnableSurface(DHPDEV dhpdev) { return Forward<4, true>(Dev(dhpdev), HSURF(nullptr), dhpdev); }

VOID WINAPI DrvDisableSurface(DHPDEV dhpdev) { ForwardVoid<5, false>(Dev(dhpdev), dhpdev); }

// ---- text and fonts -----------------------------------------------------------------------------

BOOL WINAPI DrvTextOut(SURFOBJ* pso, STROBJ* pstro, FONTOBJ* pfo, CLIPOBJ* pco, RECTL* prclExtra, RECTL* prclOpaque,
                       BRUSHOBJ* pboFore, BRUSHOBJ* pboOpaque, POINTL* pptlOrg, MIX mix) {
    return Forward<6, true>(Dev(pso), BOOL(FALSE), pso, pstro, pfo, pco, prclExtra, prclOpaque, pboFore, pboOpaque,
                            pptlOrg, mix);
}

PIFIMETRICS WINAPI DrvQueryFont(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG_PTR* pid) {
    return Forward<7, true>(Dev(dhpdev), PIFIMETRICS(nullptr), dhpdev, iFile, iFace, pid);
}

PVOID WINAPI DrvQueryFontTree(DHPDEV dhpdev, ULONG_PTR iFile, ULONG iFace, ULONG iMode, ULONG_PTR* pid) {
    return Forward<8, false>(Dev(dhpdev), PVOID(nullptr), dhpdev, iFile, iFace, iMode, pid);
}

LONG WINAPI DrvQueryFontData(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH hg, GLYPHDATA* pgd, PVOID pv,
                             ULONG cjSize) {
    return Forward<9, true>(Dev(dhpdev), LONG(0), dhpdev, pfo, iMode, hg, pgd, pv, cjSize);
}

ULONG WINAPI DrvGetGlyphMode(DHPDEV dhpdev, FONTOBJ* pfo) {
    return Forward<10, true>(Dev(dhpdev), ULONG(0), dhpdev, pfo);
}

BOOL WINAPI DrvQueryAdvanceWidths(DHPDEV dhpdev, FONTOBJ* pfo, ULONG iMode, HGLYPH* phg, PVOID pvWidths,
                                  ULONG cGlyphs) {
    return Forward<11, true>(Dev(dhpdev), BOOL(FALSE), dhpdev, pfo, iMode, phg, pvWidths, cGlyphs);
}

ULONG WINAPI DrvFontManagement(SURFOBJ* pso, FONTOBJ* pfo, ULONG iMode, ULONG cjIn, PVOID pvIn, ULONG cjOut,
                               PVOID pvOut) {
    if (iMode == QUERYESCSUPPORT) return DrvFontManagementQuerySupport(cjIn, pvIn);
    return Forward<30, true>(Dev(pso), ULONG(0), pso, pfo, iMode, cjIn, pvIn, cjOut, pvOut);
}

ULONG DrvFontManagementQuerySupport(ULONG cjIn, const void* pvIn) {
    if (!pvIn || cjIn < sizeof(WORD)) return 0;
    DWORD mode = 0;
    std::memcpy(&mode, pvIn, cjIn >= sizeof(DWORD) ? sizeof(DWORD) : sizeof(WORD));
    return mode == 8 || mode == 256 || mode == 513 || mode == 514 ? 1 : 0;
}

// ---- document, pages and bands ----------------------------------------------------------------

BOOL WINAPI DrvStartPage(SURFOBJ* pso) {
    PDEV* pdev = Dev(pso);
    if (!Admit(pdev, true)) return FALSE;
    pdev->fRHOverlayDocStarted = TRUE;
    return ForwardSurface<13>(pso);
}

BOOL WINAPI DrvStartDoc(SURFOBJ* pso, LPWSTR pwszDocName, DWORD dwJobId) {
    BOOL r = ForwardSurface<12>(pso, pwszDocName, dwJobId);
    if (r) {
        PDEV* pdev = Dev(pso);
        if (PSL2Flags(FindMCB(pdev)) & 0x8000) pdev->fRHOverlayDocStarted = TRUE;
    }
    return r;
}

BOOL WINAPI DrvEndDoc(SURFOBJ* pso, FLONG fl) { return ForwardSurface<15>(pso, fl); }
BOOL WINAPI DrvSendPage(SURFOBJ* pso) { return ForwardSurface<14>(pso); }
BOOL WINAPI DrvStartBanding(SURFOBJ* pso, POINTL* pptl) { return ForwardSurface<16>(pso, pptl); }
BOOL WINAPI DrvNextBand(SURFOBJ* pso, POINTL* pptl) { return ForwardSurface<17>(pso, pptl); }

// ---- escapes --------------------------------------------------------------------------------------

ULONG WINAPI DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
    PDEV* pdev = Dev(pso);
    if (!Admit(pdev, true)) return 0;
    switch (iEsc) {
        case ESCAPE_MACRO_DOC_STARTED:
            pdev->fRHOverlayDocStarted = TRUE;
            return 1;
        case ESCAPE_JF_QUERY:
        case ESCAPE_JF_PAGE_MARK:
            return EscJobFinishCallback(FindMCB(pdev), pdev, iEsc, cjIn, pvIn, cjOut, pvOut);
        default:
            return Forward<18, false>(pdev, ULONG(0), pso, iEsc, cjIn, pvIn, cjOut, pvOut);
    }
}

ULONG WINAPI DrvDrawEscape(SURFOBJ* pso, ULONG iEsc, CLIPOBJ* pco, RECTL* prcl, ULONG cjIn, PVOID pvIn) {
    return Forward<19, true>(Dev(pso), ULONG(0), pso, iEsc, pco, prcl, cjIn, pvIn);
}

// ---- brushes, bitmaps and paths -----------------------------------------------------------------

BOOL WINAPI DrvRealizeBrush(BRUSHOBJ* pbo, SURFOBJ* psoTarget, SURFOBJ* psoPattern, SURFOBJ* psoMask,
                            XLATEOBJ* pxlo, ULONG iHatch) {
    return Forward<20, true>(Dev(psoTarget), BOOL(FALSE), pbo, psoTarget, psoPattern, psoMask, pxlo, iHatch);
}

ULONG WINAPI DrvDitherColor(DHPDEV dhpdev, ULONG iMode, ULONG rgb, ULONG* pul) {
    return Forward<21, true>(Dev(dhpdev), ULONG(0), dhpdev, iMode, rgb, pul);
}

BOOL WINAPI DrvBitBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      RECTL* prclTrg, POINTL* pptlSrc, POINTL* pptlMask, BRUSHOBJ* pbo, POINTL* pptlBrush,
                      ROP4 rop4) {
    return Forward<22, true>(Dev(psoTrg), BOOL(FALSE), psoTrg, psoSrc, psoMask, pco, pxlo, prclTrg, pptlSrc,
                             pptlMask, pbo, pptlBrush, rop4);
}

BOOL WINAPI DrvStretchBlt(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                          COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                          POINTL* pptlMask, ULONG iMode) {
    return Forward<23, true>(Dev(psoDest), BOOL(FALSE), psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg,
                             prclDest, prclSrc, pptlMask, iMode);
}

BOOL WINAPI DrvCopyBits(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                        POINTL* pptlSrc) {
    return Forward<24, true>(Dev(psoDest), BOOL(FALSE), psoDest, psoSrc, pco, pxlo, prclDest, pptlSrc);
}

BOOL WINAPI DrvPaint(SURFOBJ* pso, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix) {
    return Forward<25, true>(Dev(pso), BOOL(FALSE), pso, pco, pbo, pptlBrushOrg, mix);
}

BOOL WINAPI DrvStrokePath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pbo,
                          POINTL* pptlBrushOrg, LINEATTRS* plineattrs, MIX mix) {
    return Forward<26, true>(Dev(pso), BOOL(FALSE), pso, ppo, pco, pxo, pbo, pptlBrushOrg, plineattrs, mix);
}

BOOL WINAPI DrvFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, BRUSHOBJ* pbo, POINTL* pptlBrushOrg, MIX mix,
                        FLONG flOptions) {
    return Forward<27, true>(Dev(pso), BOOL(FALSE), pso, ppo, pco, pbo, pptlBrushOrg, mix, flOptions);
}

BOOL WINAPI DrvStrokeAndFillPath(SURFOBJ* pso, PATHOBJ* ppo, CLIPOBJ* pco, XFORMOBJ* pxo, BRUSHOBJ* pboStroke,
                                 LINEATTRS* plineattrs, BRUSHOBJ* pboFill, POINTL* pptlBrushOrg, MIX mixFill,
                                 FLONG flOptions) {
    return Forward<28, true>(Dev(pso), BOOL(FALSE), pso, ppo, pco, pxo, pboStroke, plineattrs, pboFill,
                             pptlBrushOrg, mixFill, flOptions);
}

BOOL WINAPI DrvQuerySpoolType(DHPDEV dhpdev, LPWSTR pwchType) {
    PDEV* pdev = Dev(dhpdev);
    if (!bValidatePDEV(pdev)) return FALSE;
    MCB* mcb = FindMCB(pdev);
    auto query = SlotOf<PFN_DrvQuerySpoolType>(mcb ? mcb->pCoreFuncTable : nullptr, 31);
    if (!query) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    return query(dhpdev, pwchType);
}

BOOL WINAPI DrvAlphaBlend(SURFOBJ* psoDest, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDest,
                          RECTL* prclSrc, BLENDOBJ* pBlendObj) {
    return Forward<50, true>(Dev(psoDest), BOOL(FALSE), psoDest, psoSrc, pco, pxlo, prclDest, prclSrc, pBlendObj);
}

BOOL WINAPI DrvGradientFill(SURFOBJ* psoDest, CLIPOBJ* pco, XLATEOBJ* pxlo, TRIVERTEX* pVertex, ULONG nVertex,
                            PVOID pMesh, ULONG nMesh, RECTL* prclExtents, POINTL* pptlDitherOrg, ULONG ulMode) {
    return Forward<52, true>(Dev(psoDest), BOOL(FALSE), psoDest, pco, pxlo, pVertex, nVertex, pMesh, nMesh,
                             prclExtents, pptlDitherOrg, ulMode);
}

BOOL WINAPI DrvIcmCheckBitmapBits(DHPDEV dhpdev, HANDLE hColorTransform, SURFOBJ* pso, PBYTE paResults) {
    return Forward<53, true>(Dev(dhpdev), BOOL(FALSE), dhpdev, hColorTransform, pso, paResults);
}

HANDLE WINAPI DrvIcmCreateColorTransform(DHPDEV dhpdev, LPLOGCOLORSPACEW pLogColorSpace, PVOID pvSourceProfile,
                                         ULONG cjSourceProfile, PVOID pvDestProfile, ULONG cjDestProfile,
                                         PVOID pvTargetProfile, ULONG cjTargetProfile, DWORD dwReserved) {
    return Forward<54, true>(Dev(dhpdev), HANDLE(nullptr), dhpdev, pLogColorSpace, pvSourceProfile, cjSourceProfile,
                             pvDestProfile, cjDestProfile, pvTargetProfile, cjTargetProfile, dwReserved);
}

BOOL WINAPI DrvIcmDeleteColorTransform(DHPDEV dhpdev, HANDLE hcmXform) {
    return Forward<55, true>(Dev(dhpdev), BOOL(FALSE), dhpdev, hcmXform);
}

BOOL WINAPI DrvPlgBlt(SURFOBJ* psoTrg, SURFOBJ* psoSrc, SURFOBJ* psoMsk, CLIPOBJ* pco, XLATEOBJ* pxlo,
                      COLORADJUSTMENT* pca, POINTL* pptlBrushOrg, POINTFIX* pptfx, RECTL* prcl, POINTL* pptl,
                      ULONG iMode) {
    return Forward<56, true>(Dev(psoTrg), BOOL(FALSE), psoTrg, psoSrc, psoMsk, pco, pxlo, pca, pptlBrushOrg, pptfx,
                             prcl, pptl, iMode);
}

BOOL WINAPI DrvQueryDeviceSupport(SURFOBJ* pso, XLATEOBJ* pxlo, XFORMOBJ* pxo, ULONG iType, ULONG cjIn, PVOID pvIn,
                                  ULONG cjOut, PVOID pvOut) {
    return Forward<57, true>(Dev(pso), BOOL(FALSE), pso, pxlo, pxo, iType, cjIn, pvIn, cjOut, pvOut);
}

BOOL WINAPI DrvQueryPerBandInfo(SURFOBJ* pso, PERBANDINFO* pbi) {
    return Forward<58, true>(Dev(pso), BOOL(FALSE), pso, pbi);
}

BOOL WINAPI DrvStretchBltROP(SURFOBJ* psoDest, SURFOBJ* psoSrc, SURFOBJ* psoMask, CLIPOBJ* pco, XLATEOBJ* pxlo,
                             COLORADJUSTMENT* pca, POINTL* pptlHTOrg, RECTL* prclDest, RECTL* prclSrc,
                             POINTL* pptlMask, ULONG iMode, BRUSHOBJ* pbo, DWORD rop4) {
    return Forward<59, true>(Dev(psoDest), BOOL(FALSE), psoDest, psoSrc, psoMask, pco, pxlo, pca, pptlHTOrg,
                             prclDest, prclSrc, pptlMask, iMode, pbo, rop4);
}

BOOL WINAPI DrvTransparentBlt(SURFOBJ* psoDst, SURFOBJ* psoSrc, CLIPOBJ* pco, XLATEOBJ* pxlo, RECTL* prclDst,
                              RECTL* prclSrc, ULONG iTransColor, ULONG ulReserved) {
    return Forward<60, true>(Dev(psoDst), BOOL(FALSE), psoDst, psoSrc, pco, pxlo, prclDst, prclSrc, iTransColor,
                             ulReserved);
}

// ---- the table of every hook ------------------------------------------------------------------------

#define ROW(slot, name) {slot, INDEX_##name, reinterpret_cast<PFN>(reinterpret_cast<void (*)()>(&name))}
const HookRow entire_fn_table[kHookRows] = {
    ROW(0, DrvEnablePDEV),          ROW(1, DrvResetPDEV),
    ROW(2, DrvCompletePDEV),        ROW(3, DrvDisablePDEV),
    ROW(4, DrvEnableSurface),       ROW(5, DrvDisableSurface),
    ROW(6, DrvTextOut),             ROW(7, DrvQueryFont),
    ROW(8, DrvQueryFontTree),       ROW(9, DrvQueryFontData),
    ROW(10, DrvGetGlyphMode),       ROW(11, DrvQueryAdvanceWidths),
    ROW(13, DrvStartPage),          ROW(12, DrvStartDoc),
    ROW(15, DrvEndDoc),             ROW(14, DrvSendPage),
    ROW(16, DrvStartBanding),       ROW(17, DrvNextBand),
    ROW(20, DrvRealizeBrush),       ROW(21, DrvDitherColor),
    ROW(18, DrvEscape),             ROW(19, DrvDrawEscape),
    ROW(22, DrvBitBlt),             ROW(23, DrvStretchBlt),
    ROW(24, DrvCopyBits),           ROW(25, DrvPaint),
    ROW(26, DrvStrokePath),         ROW(27, DrvFillPath),
    ROW(28, DrvStrokeAndFillPath),  ROW(30, DrvFontManagement),
    ROW(31, DrvQuerySpoolType),     ROW(50, DrvAlphaBlend),
    ROW(51, DrvDisableDriver),      ROW(52, DrvGradientFill),
    ROW(53, DrvIcmCheckBitmapBits), ROW(54, DrvIcmCreateColorTransform),
    ROW(55, DrvIcmDeleteColorTransform), ROW(56, DrvPlgBlt),
    ROW(57, DrvQueryDeviceSupport), ROW(58, DrvQueryPerBandInfo),
    ROW(59, DrvStretchBltROP),      ROW(60, DrvTransparentBlt),
};
#undef ROW

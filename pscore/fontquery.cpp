// The engine's questions about device fonts (slots 8, 9 and 11): kerning pairs and glyph sets,
// glyph and font metrics, advance widths; the process-wide glyph-set cache.
#include <cmath>
#include <cstring>

#include "modeldata/mcb.h"
#include "heap.h"
#include "device.h"
#include "psdevfont.h"
#include "psglyphset.h"
#include "psfontquery.h"

namespace {

constexpr ULONG kTableSlots = 5;
FD_GLYPHSET* g_defaultSet = nullptr;   // EngComputeGlyphSet's, freed with EngFreeMem
FD_GLYPHSET* g_tables[kTableSlots] = {};   // type-260 copies by table id 1-5

struct Lock {
    HSEMAPHORE s;
    Lock() : s(PSGlyphSetLock()) {
        if (s)
            EngAcquireSemaphore(s);
    }
    ~Lock() {
        if (s)
            EngReleaseSemaphore(s);
    }
};

PDEV* Device(DHPDEV device) {
    PDEV* pdev = reinterpret_cast<PDEV*>(device);
    return pdev && pdev->dwSignature == PDEV_SIGNATURE ? pdev : nullptr;
}

// The device font of a FONTOBJ, null (ERROR_INVALID_PARAMETER) for any other.
const PSDeviceFontEntry* FontOf(PDEV* pdev, FONTOBJ* font) {
    const PSDeviceFontEntry* f =
        pdev && font && (font->flFontType & FO_TYPE_DEVICE) ? PSDeviceFontOf(pdev, font->iFace) : nullptr;
    if (!f)
        EngSetLastError(ERROR_INVALID_PARAMETER);
    return f;
}

// The code-page table of a DBCS device font (0: the default set).
ULONG TableId(const DeviceFont* f) {
    switch (PSDeviceFontIfi(f)->jWinCharSet) {
        case SHIFTJIS_CHARSET: return (f->flFlags & DEVFONT_DBCS_REMAP) ? 2 : 1;
        case HANGEUL_CHARSET: return 5;
        case GB2312_CHARSET: return 3;
        case CHINESEBIG5_CHARSET: return 4;
        default: return 0;
    }
}

// Integer length of a transformed vector in 28.4 (XF_LTOFX) or whole units (XF_LTOL).
LONG Length(XFORMOBJ* xo, ULONG mode, LONG x, LONG y, POINTL* out = nullptr) {
    POINTL in{x, y}, p{0, 0};
    if (xo)
        XFORMOBJ_bApplyXform(xo, mode, 1, &in, &p);
    if (out)
        *out = p;
    return LONG(std::sqrt(double(p.x) * p.x + double(p.y) * p.y));
}

LONG Round(LONG fx) { return (fx + 8) & ~15; }

}  // namespace

void PSFreeGlyphSets() {
    Lock lock;
    if (g_defaultSet)
        EngFreeMem(g_defaultSet);
    g_defaultSet = nullptr;
    for (FD_GLYPHSET*& t : g_tables) {
        PSMemFree(t);
        t = nullptr;
    }
}

FD_GLYPHSET* PSDeviceGlyphSet(PDEV* pdev, const DeviceFont* font) {
    Lock lock;
    if (ULONG id = TableId(font)) {
        if (!g_tables[id - 1] && pdev->pMCB && pdev->pMCB->hFontPack) {
            ULONG size = 0;
            const void* res = EngFindResource(pdev->pMCB->hFontPack, INT(id), PS_CODEPAGE_TYPE, &size);
            g_tables[id - 1] = PSCopyGlyphSet(res, size);
        }
        if (g_tables[id - 1])
            return g_tables[id - 1];
    }
    if (!g_defaultSet)
        g_defaultSet = EngComputeGlyphSet(0, 0, 256);
    return g_defaultSet;
}

ULONG PSDeviceCharWidth(const DeviceFont* font, ULONG code) {
    const USHORT* widths = PSDeviceFontWidths(font);
    if (code < 256)
        return widths[code];
    const IFIMETRICS* ifi = PSDeviceFontIfi(font);
    if (ifi->flInfo & FM_INFO_DBCS_FIXED_PITCH)
        return ULONG(ifi->fwdMaxCharInc);
    return widths[(code >> 8) & 0xFF];
}

// ---- slot 8 ----------------------------------------------------------------------------------

PVOID WINAPI PSQueryFontTree(DHPDEV device, ULONG_PTR, ULONG face, ULONG mode, ULONG_PTR* id) {
    if (id)
        *id = 0;
    PDEV* pdev = Device(device);
    const PSDeviceFontEntry* f = pdev ? PSDeviceFontOf(pdev, face) : nullptr;
    if (!f) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The engine's constants, and the small numbers some callers pass.
    if (mode == QFT_KERNPAIRS || mode == 2) {
        if (!f->font->cKernPairs || !f->font->dpKernPairs)
            return nullptr;
        return const_cast<BYTE*>(reinterpret_cast<const BYTE*>(f->font) + f->font->dpKernPairs);
    }
    if (mode == QFT_GLYPHSET || mode == 3)
        return PSDeviceGlyphSet(pdev, f->font);
    EngSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
}

// ---- slot 9 ----------------------------------------------------------------------------------

LONG WINAPI PSQueryFontData(DHPDEV device, FONTOBJ* font, ULONG mode, HGLYPH hg, GLYPHDATA* gd, PVOID pv,
                            ULONG cjSize) {
    PDEV* pdev = Device(device);
    const PSDeviceFontEntry* f = FontOf(pdev, font);
    if (!f)
        return -1;
    XFORMOBJ* xo = FONTOBJ_pxoGetXform(font);
    const IFIMETRICS* ifi = PSDeviceFontIfi(f->font);
    LONG T = ifi->rclFontBox.top, B = ifi->rclFontBox.bottom;
    if (mode == QFD_GLYPHANDBITMAP) {
        XFORML m{};
        if (xo)
            XFORMOBJ_iGetXform(xo, &m);
        pdev->fonts.xform = m;
        if (gd) {
            memset(gd, 0, sizeof *gd);
            ULONG w = PSDeviceCharWidth(f->font, hg);
            LONG bottom = Round(Length(xo, XF_LTOFX, 0, B));
            LONG top = Round(Length(xo, XF_LTOFX, 0, T));
            gd->fxInkBottom = B < 0 ? -bottom : bottom;
            gd->fxInkTop = T < 0 ? -top : top;
            POINTL v;
            LONG L = Length(xo, XF_LTOFX, 4096, 0, &v);
            gd->fxD = gd->fxAB = Round(LONG((LONGLONG(w) * L) >> 12));
            gd->fxA = 0;
            gd->ptqD.x.u.HighPart = Round(LONG((LONGLONG(w) * v.x) >> 12));
            gd->ptqD.y.u.HighPart = Round(LONG((LONGLONG(w) * v.y) >> 12));
            gd->hg = hg;
        }
        return 0;
    }
    if (mode != QFD_MAXEXTENTS)
        return -1;
    if (!pv || cjSize < sizeof(FD_DEVICEMETRICS))
        return sizeof(FD_DEVICEMETRICS);
    FD_DEVICEMETRICS dm;
    memset(&dm, 0, sizeof dm);
    POINTL base, side;
    LONG lb = Length(xo, XF_LTOFX, 1000, 0, &base), ls = Length(xo, XF_LTOFX, 0, -1000, &side);
    dm.pteBase.x = lb ? FLOATL(double(base.x) / lb) : 1.0f;
    dm.pteBase.y = lb ? FLOATL(double(base.y) / lb) : 0.0f;
    dm.pteSide.x = ls ? FLOATL(double(side.x) / ls) : 0.0f;
    dm.pteSide.y = ls ? FLOATL(double(side.y) / ls) : -1.0f;
    LONG E = Length(xo, XF_LTOL, 0, -1000);
    LONG res = PSDrawResolution(pdev);
    LONG P = res ? E * 72 / res : 0;
    BYTE pf = ifi->jWinPitchAndFamily;
    LONG g;
    if (pf & 0x10)
        g = 2;
    else if ((pf & 0xF0) == FF_SWISS)
        g = P <= 12 ? 2 : P < 14 ? 3 : 4;
    else
        g = P * 196 / 1000;
    bool fixed = (pf & 3) == FIXED_PITCH;
    bool dbcsFixed = (ifi->flInfo & FM_INFO_DBCS_FIXED_PITCH) != 0;
    LONG internal = T - B - 1000 > 0 ? LONG(LONGLONG(T - B - 1000) * E / 1000) : 0;
    if (!fixed && !dbcsFixed) {
        LONG ext = (g * res / 72 - internal) * 16;
        dm.lNonLinearExtLeading = ext > 0 ? ext : 0;
        dm.lNonLinearIntLeading = internal * 16;
    }
    dm.cxMax = ULONG(Length(xo, XF_LTOL, ifi->fwdMaxCharInc, 0));
    dm.lD = (ifi->flInfo & FM_INFO_CONSTANT_WIDTH) ? LONG(dm.cxMax) : 0;
    dm.fxMaxAscender = Round(Length(xo, XF_LTOFX, 0, T));
    LONG absB = B < 0 ? -B : B;
    LONG desc = absB;
    if (fixed && !dbcsFixed) {
        desc = absB + B - T + 1000;
        if (desc < 0)
            desc = 0;
    }
    dm.fxMaxDescender = Round(Length(xo, XF_LTOFX, 0, desc));
    POINTL in[3] = {{0, -ifi->fwdUnderscorePosition}, {0, -ifi->fwdStrikeoutPosition}, {0, ifi->fwdUnderscoreSize}};
    POINTL out[3] = {};
    if (xo)
        XFORMOBJ_bApplyXform(xo, XF_LTOL, 3, in, out);
    dm.ptlUnderline1 = out[0];
    dm.ptlStrikeOut = out[1];
    dm.ptlULThickness = dm.ptlSOThickness = out[2];
    memcpy(pv, &dm, sizeof dm);
    return sizeof(FD_DEVICEMETRICS);
}

// ---- slot 11 ---------------------------------------------------------------------------------

BOOL WINAPI PSQueryAdvanceWidths(DHPDEV device, FONTOBJ* font, ULONG mode, HGLYPH* hg, PVOID widths, ULONG count) {
    PDEV* pdev = Device(device);
    const PSDeviceFontEntry* f = FontOf(pdev, font);
    if (!f)
        return FALSE;
    if (mode > 1 || (count && (!hg || !widths)))
        return PSRefuse(ERROR_INVALID_PARAMETER);
    LONG L = Length(FONTOBJ_pxoGetXform(font), XF_LTOFX, 4096, 0);
    USHORT* out = static_cast<USHORT*>(widths);
    for (ULONG i = 0; i < count; ++i) {
        LONGLONG w = ((LONGLONG(L) * PSDeviceCharWidth(f->font, hg[i])) >> 12) + 8;
        out[i] = USHORT((w > 0xFFFF ? 0xFFFF : w) & ~15);
    }
    return TRUE;
}

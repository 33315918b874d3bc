// The graphics-state cache: colour, line attributes, pen transform, the "gs"/"gr" stack and
// the clip of a drawing call.
#include <cstring>

#include "psdevice.h"
#include "psgstate.h"

namespace {

const XFORML kIdentity = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

void SetResetValues(PSGState& g) {
    memset(&g, 0, sizeof g);
    g.fInit = TRUE;
    g.la.fl = LA_GEOMETRIC;
    g.la.iJoin = JOIN_MITER;
    g.la.iEndCap = ENDCAP_BUTT;
    g.la.elWidth.e = 0.0f;
    g.la.eMiterLimit = 10.0f;
    g.lLineWidth = 0;
    g.ulColour = 0;
    g.penXform = kIdentity;
}

PSGState& State(PDEV* pdev) {
    if (!pdev->gstate.fInit)
        SetResetValues(pdev->gstate);
    return pdev->gstate;
}

void FreeStyle(PSGState& g) {
    PSMemFree(g.la.pstyle);
    g.la.pstyle = nullptr;
    g.la.cstyle = 0;
}

// A private copy of a style array (null for none); FALSE when memory is short.
BOOL CopyStyle(const LINEATTRS& from, LINEATTRS& to) {
    to.pstyle = nullptr;
    if (!from.cstyle || !from.pstyle) {
        to.cstyle = 0;
        return TRUE;
    }
    if (from.cstyle > 0x10000)
        return FALSE;
    to.pstyle = static_cast<FLOAT_LONG*>(PSMemAlloc(from.cstyle * sizeof(FLOAT_LONG)));
    if (!to.pstyle)
        return FALSE;
    memcpy(to.pstyle, from.pstyle, from.cstyle * sizeof(FLOAT_LONG));
    to.cstyle = from.cstyle;
    return TRUE;
}

LONG Component24_8(ULONG c) { return static_cast<LONG>(c > 128 ? c + 1 : c); }

// The settings copy starts with the DEVMODE.
BOOL ColourDevice(PDEV* pdev) {
    return pdev->pSettings && PSSetting(pdev, SET_iColourModel) != 0 &&
           reinterpret_cast<const DEVMODEW*>(pdev->pSettings)->dmColor == DMCOLOR_COLOR;
}

BOOL SameStyle(const LINEATTRS& a, const LINEATTRS& b) {
    if (a.cstyle != b.cstyle || a.elStyleState.l != b.elStyleState.l)
        return FALSE;
    if (!a.cstyle)
        return TRUE;
    if (!a.pstyle || !b.pstyle)
        return FALSE;
    return memcmp(a.pstyle, b.pstyle, a.cstyle * sizeof(FLOAT_LONG)) == 0;
}

}  // namespace

PSGState* PSCurrentGState(PDEV* pdev) { return &State(pdev); }

LONG PSFloatTo24_8(FLOATL value) {
    double v = static_cast<double>(value) * 256.0;
    if (v >= 2147483647.0)
        return 0x7FFFFFFF;
    if (v <= -2147483648.0)
        return static_cast<LONG>(0x80000000u);
    return static_cast<LONG>(v);
}

LONG PSDrawResolution(PDEV* pdev) {
    if (PSPointUnits(pdev))
        return 72;
    return pdev->iResolution > 0 ? pdev->iResolution : 300;
}

BOOL PSPathsOnly(PDEV* pdev) { return (pdev->fPageState & PSPAGE_PATH_ESCAPE) != 0; }

// ---- stack ------------------------------------------------------------------------------------------

void PSResetGState(PDEV* pdev) {
    if (!pdev)
        return;
    PSGState& g = State(pdev);
    while (PSGState* below = g.pNext) {
        g.pNext = below->pNext;
        FreeStyle(*below);
        PSMemFree(below);
    }
    FreeStyle(g);
    SetResetValues(g);
}

void PSGSave(PDEV* pdev) {
    PSGState& g = State(pdev);
    auto* copy = static_cast<PSGState*>(PSMemAlloc(sizeof(PSGState)));
    if (copy) {
        *copy = g;
        // The copy keeps the style array; the current level gets its own.
        if (!CopyStyle(copy->la, g.la)) {
            g.la.pstyle = copy->la.pstyle;
            PSMemFree(copy);
            copy = nullptr;
        }
    }
    if (!copy) {
        // The level is written all the same; its "gr" leaves the cache knowing nothing.
        ++g.cUnbacked;
        PSWriteString(pdev, "gs\n", PSWRITE_DRIVER);
        return;
    }
    copy->cUnbacked = g.cUnbacked;
    g.cUnbacked = 0;
    g.pNext = copy;
    g.fFlags |= GSF_GSAVE;
    g.fFlags &= ~GSF_FONT_SAVE;
    PSWriteString(pdev, "gs\n", PSWRITE_DRIVER);
}

void PSGRestore(PDEV* pdev) {
    PSGState& g = State(pdev);
    if (g.cUnbacked) {
        --g.cUnbacked;
        g.ulColour = 0xFFFFFFFF;
        g.lLineWidth = -1;
        g.la.fl = 0;
        g.la.elWidth.l = -1;
        g.la.elStyleState.l = -1;
        PSWriteString(pdev, "gr\n", PSWRITE_DRIVER);
        return;
    }
    PSGState* below = g.pNext;
    if (!below || !(g.fFlags & GSF_GSAVE))
        return;
    // Procedure definitions outlive "gr"; only the graphics state goes back.
    DWORD kept = g.fFlags & (GSF_PATTERN_SENT | GSF_IMAGES_SENT);
    FreeStyle(g);
    g = *below;
    g.fFlags |= kept;
    PSMemFree(below);
    PSWriteString(pdev, "gr\n", PSWRITE_DRIVER);
}

void PSForgetColour(PDEV* pdev) { State(pdev).ulColour = 0xFFFFFFFF; }

// ---- colour and line attributes -----------------------------------------------------------------------

void PSSetColor(PDEV* pdev, ULONG rgb) {
    PSGState& g = State(pdev);
    rgb &= 0x00FFFFFF;
    BOOL watermark = pdev->esc.fWatermarkTransparent;
    if (pdev->pSettings && PSSetting(pdev, SET_fAllColoursToBlack)) {
        // Not cached: the cache keeps the colours asked for.
        PSWriteString(pdev, rgb == 0xFFFFFF ? "1" : "0", PSWRITE_DRIVER);
        PSWriteString(pdev, watermark ? " mypattern setcolor\n" : " g\n", PSWRITE_DRIVER);
        g.ulColour = 0xFFFFFFFF;
        return;
    }
    if (const BYTE* t = pdev->dev.pTransfer)
        rgb = t[rgb & 0xFF] | (t[256 + ((rgb >> 8) & 0xFF)] << 8) | (t[512 + ((rgb >> 16) & 0xFF)] << 16);
    if (rgb == g.ulColour && !watermark)
        return;
    g.ulColour = rgb;
    LONG r = Component24_8(rgb & 0xFF), gr = Component24_8((rgb >> 8) & 0xFF), b = Component24_8((rgb >> 16) & 0xFF);
    if (ColourDevice(pdev)) {
        if (r == gr && gr == b)
            PSPrintf(pdev, watermark ? "%f dup dup" : "%f g\n", r);
        else
            PSPrintf(pdev, watermark ? "%f %f %f" : "%f %f %f r\n", r, gr, b);
    } else {
        DWORD w = pdev->dev.dwGreyWeights ? pdev->dev.dwGreyWeights : 0x1C974D;
        LONG grey = static_cast<LONG>((b * ((w >> 16) & 0xFF) + gr * ((w >> 8) & 0xFF) + r * (w & 0xFF)) >> 8);
        PSPrintf(pdev, watermark ? "%f" : "%f g\n", grey);
    }
    if (watermark)
        PSWriteString(pdev, " mypattern setcolor\n", PSWRITE_DRIVER);
}

void PSSetLineWidth(PDEV* pdev, LONG width) {
    PSGState& g = State(pdev);
    if (width == g.lLineWidth)
        return;
    g.lLineWidth = width;
    PSPrintf(pdev, "%f sl\n", width);
}

BOOL PSSetLineAttrs(PDEV* pdev, const LINEATTRS* attrs, XFORMOBJ*) {
    if (!attrs)
        return FALSE;
    PSGState& g = State(pdev);
    LINEATTRS& old = g.la;
    BOOL styleChanged = !SameStyle(*attrs, old) || ((attrs->fl ^ old.fl) & (LA_GEOMETRIC | LA_ALTERNATE));
    if (attrs->fl & LA_GEOMETRIC) {
        if (!(old.fl & LA_GEOMETRIC) || attrs->iJoin != old.iJoin)
            PSPrintf(pdev, "%d j\n", attrs->iJoin == JOIN_ROUND ? 1 : attrs->iJoin == JOIN_BEVEL ? 2 : 0);
        if (!(old.fl & LA_GEOMETRIC) || attrs->iEndCap != old.iEndCap)
            PSPrintf(pdev, "%d setlinecap\n",
                     attrs->iEndCap == ENDCAP_ROUND ? 1 : attrs->iEndCap == ENDCAP_SQUARE ? 2 : 0);
        FLOATL miter = attrs->eMiterLimit < 1.0f ? 1.0f : attrs->eMiterLimit;
        if (!(old.fl & LA_GEOMETRIC) || miter != old.eMiterLimit)
            PSPrintf(pdev, "%f setmiterlimit\n", PSFloatTo24_8(miter));
        PSSetLineWidth(pdev, PSFloatTo24_8(attrs->elWidth.e));
        if (styleChanged) {
            if (attrs->cstyle && attrs->pstyle) {
                PSWriteString(pdev, "[", PSWRITE_DRIVER);
                for (ULONG i = 0; i < attrs->cstyle; ++i)
                    PSPrintf(pdev, "%f ", PSFloatTo24_8(attrs->pstyle[i].e));
                PSPrintf(pdev, "]%f sd\n", PSFloatTo24_8(attrs->elStyleState.e));
            } else {
                PSWriteString(pdev, "[]0 sd\n", PSWRITE_DRIVER);
            }
        }
    } else {
        PSSetLineWidth(pdev, attrs->elWidth.l << 8);
        if (styleChanged) {
            LONG unit = PSDrawResolution(pdev) / 25;
            if (attrs->fl & LA_ALTERNATE) {
                PSPrintf(pdev, "[1] %f sd\n", attrs->elStyleState.l << 8);
            } else if (attrs->cstyle && attrs->pstyle) {
                PSWriteString(pdev, "[", PSWRITE_DRIVER);
                for (ULONG i = 0; i < attrs->cstyle; ++i)
                    PSPrintf(pdev, "%f ", (attrs->pstyle[i].l * unit) << 8);
                PSPrintf(pdev, "]%f sd\n", (attrs->elStyleState.l * unit) << 8);
            } else {
                PSWriteString(pdev, "[]0 sd\n", PSWRITE_DRIVER);
            }
        }
    }
    LINEATTRS copy = *attrs;
    if (!(copy.fl & LA_GEOMETRIC))
        copy.eMiterLimit = old.eMiterLimit;
    else if (copy.eMiterLimit < 1.0f)
        copy.eMiterLimit = 1.0f;
    if (!styleChanged) {
        copy.pstyle = old.pstyle;
        copy.cstyle = old.cstyle;
        old = copy;
        return TRUE;
    }
    FreeStyle(g);
    if (!CopyStyle(*attrs, copy)) {
        // The dash written is unknown to the cache from now on.
        copy.cstyle = 0xFFFFFFFF;
        copy.pstyle = nullptr;
        old = copy;
        old.cstyle = 0;
        old.elStyleState.l = -1;
        return FALSE;
    }
    old = copy;
    return TRUE;
}

void PSSetPenTransform(PDEV* pdev, const LINEATTRS* attrs, XFORMOBJ* xform) {
    if (!attrs || !(attrs->fl & LA_GEOMETRIC) || !xform)
        return;
    XFORML m = kIdentity;
    ULONG kind = XFORMOBJ_iGetXform(xform, &m);
    PSGState& g = State(pdev);
    if (kind == GX_IDENTITY)
        return;
    if (kind == GX_SCALE || kind == GX_OFFSET) {
        if (m.eDx == 0.0f && m.eDy == 0.0f) {
            PSPrintf(pdev, "CM %f %f scale\n", PSFloatTo24_8(m.eM11), PSFloatTo24_8(m.eM22));
            g.penXform = m;
            g.fFlags |= GSF_SM_PENDING;
            return;
        }
    }
    PSWriteString(pdev, "CM [", PSWRITE_DRIVER);
    PSPrintf(pdev, "%f %f %f %f %f %f", PSFloatTo24_8(m.eM11), PSFloatTo24_8(m.eM12), PSFloatTo24_8(m.eM21),
             PSFloatTo24_8(m.eM22), PSFloatTo24_8(m.eDx), PSFloatTo24_8(m.eDy));
    PSWriteString(pdev, "] concat\n", PSWRITE_DRIVER);
    g.penXform = m;
    g.fFlags |= GSF_SM_PENDING;
}

// ---- clip -------------------------------------------------------------------------------------------

void PSWriteClipOp(PDEV* pdev, BOOL winding) { PSWriteString(pdev, winding ? "clip\n" : "eoclip\n", PSWRITE_DRIVER); }

BOOL PSWriteRectPath(PDEV* pdev, const RECTL* rect, BOOL asClip) {
    if (!rect)
        return FALSE;
    BOOL ok = PSWriteIntList(pdev, 4, rect->right - rect->left, rect->bottom - rect->top, rect->left, rect->top);
    return PSWriteString(pdev, asClip ? " CB\n" : " B\n", PSWRITE_DRIVER) && ok;
}

BOOL PSSetClip(PDEV* pdev, CLIPOBJ* clip, RECTL* clipBounds, const RECTL* drawBounds) {
    if (!pdev || !clip || PSPathsOnly(pdev) || clip->iDComplexity == DC_TRIVIAL)
        return FALSE;
    if (clip->iDComplexity == DC_RECT) {
        const RECTL& c = clip->rclBounds;
        if (drawBounds && drawBounds->left >= c.left && drawBounds->top >= c.top && drawBounds->right <= c.right &&
            drawBounds->bottom <= c.bottom)
            return FALSE;
        PSGSave(pdev);
        PSWriteString(pdev, "n\n", PSWRITE_DRIVER);
        PSWriteRectPath(pdev, &c, TRUE);
        if (clipBounds)
            *clipBounds = c;
        return TRUE;
    }
    PATHOBJ* outline = CLIPOBJ_ppoGetPath(clip);
    if (!outline)
        return FALSE;
    PSGSave(pdev);
    BOOL had = FALSE;
    BOOL ok = PSWritePath(pdev, outline, FALSE, &had, nullptr, nullptr);
    if (ok) {
        RECTFX b{};
        PATHOBJ_vGetBounds(outline, &b);
        if (clipBounds)
            *clipBounds = RECTL{b.xLeft >> 4, b.yTop >> 4, (b.xRight >> 4) + 1, (b.yBottom >> 4) + 1};
        PSWriteString(pdev, "eoclip\n", PSWRITE_DRIVER);
    }
    EngDeletePath(outline);
    if (!ok) {
        PSGRestore(pdev);
        return FALSE;
    }
    return TRUE;
}

void PSClipToCollectedPath(PDEV* pdev) {
    PSWriteString(pdev, "clip\n", PSWRITE_DRIVER);
    pdev->fPageState |= PSPAGE_CLIP_PATH;
    State(pdev).fFlags &= ~GSF_NEWPATH_DONE;
}

// ---- EPS bracket ----------------------------------------------------------------------------------

void PSBeginEPSF(PDEV* pdev) {
    static const CHAR* const kLines[] = {
        "/BeginEPSF {/b4_Inc_state save def /dict_count countdictstack def",
        "/op_count count 1 sub def userdict begin /showpage {} def",
        "0 setgray 0 setlinecap 1 setlinewidth 0 setlinejoin",
        "10 setmiterlimit [] 0 setdash newpath",
        "/languagelevel where {pop languagelevel 1 ne",
        "{false setstrokeadjust false setoverprint} if } if } bind def",
        "/EndEPSF {count op_count sub {pop} repeat",
        "countdictstack dict_count sub {end} repeat b4_Inc_state restore} bind def",
    };
    PSGState& g = State(pdev);
    if (!(g.fFlags & GSF_EPS_SENT)) {
        for (const CHAR* line : kLines) {
            PSWriteString(pdev, line, PSWRITE_DRIVER);
            PSWriteString(pdev, "\n", PSWRITE_DRIVER);
        }
        g.fFlags |= GSF_EPS_SENT;
    }
    PSWriteString(pdev, "BeginEPSF\n", PSWRITE_DRIVER);
}

void PSEndEPSF(PDEV* pdev) { PSWriteString(pdev, "EndEPSF\n", PSWRITE_DRIVER); }

int PSDrawEntry(PDEV* pdev, bool pathsOnlyQuiet) {
    if (!pdev) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (pdev->fMode & PSMODE_ABORT)
        return -1;
    // Nothing is drawn while the application asked to be ignored or once the job's output is
    // finished (after the first sheet of encapsulated output, inside a watermark bracket of an
    // application-owned job).
    if ((pdev->fMode & (PSMODE_POSTSCRIPT_IGNORE | PSMODE_JOB_FINISHED)) || (pathsOnlyQuiet && PSPathsOnly(pdev)))
        return 1;
    return 0;
}

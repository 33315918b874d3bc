// The graphics-state cache: colour, line attributes, pen transform, the "gs"/"gr" stack and
// the clip of a drawing call.
#include <cstring>

#include "heap.h"
#include "writers.h"
#include "convert.h"
#include "device.h"
#include "settings.h"
#include "gstate.h"

namespace {

const XFORML kIdentity = {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f};

void SetResetValues(PSGState& g) {
    memset(&g, 0, sizeof g);
    g.fInit = TRUE;
    g.line.iJoin = 0;                // miter
    g.line.iCap = 0;                 // butt
    g.line.lMiter = 10 * 256;
    g.line.cDash = 0;                // solid
    g.lLineWidth = 0;
    g.ulColour = 0;
    g.penXform = kIdentity;
}

PSGState& State(PDEV* pdev) {
    if (!pdev->gstate.fInit)
        SetResetValues(pdev->gstate);
    return pdev->gstate;
}

void FreeDash(PSLineState& line) {
    PSMemFree(line.pDash);
    line.pDash = nullptr;
}

// Nothing of the line state is known any more: every item is written again.
void ForgetLineState(PSGState& g) {
    FreeDash(g.line);
    g.line.iJoin = g.line.iCap = g.line.lMiter = -1;
    g.line.cDash = -1;
    g.lLineWidth = -1;
}

// A private copy of the dash elements (none for a solid or unknown dash); FALSE when memory is short.
BOOL CopyDash(const PSLineState& from, PSLineState& to) {
    to.pDash = nullptr;
    if (from.cDash <= 0)
        return TRUE;
    to.pDash = static_cast<LONG*>(PSMemAlloc(static_cast<ULONG>(from.cDash) * sizeof(LONG)));
    if (!to.pDash)
        return FALSE;
    memcpy(to.pDash, from.pDash, static_cast<size_t>(from.cDash) * sizeof(LONG));
    return TRUE;
}

LONG Component24_8(ULONG c) { return static_cast<LONG>(c > 128 ? c + 1 : c); }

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
        FreeDash(below->line);
        PSMemFree(below);
    }
    // The graphics state starts again; what the printer's VM holds stays.
    DWORD held = g.fFlags & GSF_VM_RESOURCES;
    FreeDash(g.line);
    SetResetValues(g);
    g.fFlags = held;
}

void PSForgetSentResources(PDEV* pdev) {
    if (pdev)
        State(pdev).fFlags = (State(pdev).fFlags & ~GSF_VM_RESOURCES) | pdev->dev.fSetupResources;
}

BOOL PSSendResourceOnce(PDEV* pdev, DWORD flag, DWORD id) {
    PSGState& g = State(pdev);
    if (g.fFlags & flag)
        return TRUE;
    if (!PSWriteResource(pdev, id))
        return FALSE;
    g.fFlags |= flag;
    return TRUE;
}

void PSGSave(PDEV* pdev) {
    PSGState& g = State(pdev);
    auto* copy = static_cast<PSGState*>(PSMemAlloc(sizeof(PSGState)));
    if (copy) {
        *copy = g;
        // The copy keeps the dash elements; the current level gets its own.
        if (!CopyDash(copy->line, g.line)) {
            g.line.pDash = copy->line.pDash;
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
        ForgetLineState(g);
        PSWriteString(pdev, "gr\n", PSWRITE_DRIVER);
        return;
    }
    PSGState* below = g.pNext;
    if (!below || !(g.fFlags & GSF_GSAVE))
        return;
    // Definitions outlive "gr"; only the graphics state goes back.
    DWORD held = g.fFlags & GSF_VM_RESOURCES;
    FreeDash(g.line);
    g = *below;
    g.fFlags = (g.fFlags & ~GSF_VM_RESOURCES) | held;
    PSMemFree(below);
    PSWriteString(pdev, "gr\n", PSWRITE_DRIVER);
}

void PSForgetColour(PDEV* pdev) { State(pdev).ulColour = 0xFFFFFFFF; }

// ---- colour and line attributes -----------------------------------------------------------------------

void PSSetColor(PDEV* pdev, ULONG rgb) {
    PSGState& g = State(pdev);
    rgb &= 0x00FFFFFF;
    BOOL watermark = pdev->esc.fWatermarkTransparent;
    const PSDrawSettings& settings = PSGetDrawSettings(pdev);
    if (settings.fAllColoursToBlack) {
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
    PSLine line(pdev);
    if (!settings.fColourDevice) {
        DWORD w = pdev->dev.dwGreyWeights ? pdev->dev.dwGreyWeights : 0x1C974D;
        line.Fixed(static_cast<LONG>((b * ((w >> 16) & 0xFF) + gr * ((w >> 8) & 0xFF) + r * (w & 0xFF)) >> 8));
        if (!watermark)
            line.Put(" g\n");
    } else if (r == gr && gr == b) {
        line.Fixed(r);
        if (watermark)
            line.Put(" dup dup");
        else
            line.Put(" g\n");
    } else {
        line.Fixed(r).Char(' ').Fixed(gr).Char(' ').Fixed(b);
        if (!watermark)
            line.Put(" r\n");
    }
    if (watermark)
        line.Put(" mypattern setcolor\n");
    line.Write();
}

void PSSetLineWidth(PDEV* pdev, LONG width) {
    PSGState& g = State(pdev);
    if (width == g.lLineWidth)
        return;
    g.lLineWidth = width;
    PSPrintf(pdev, "%f sl\n", width);
}

namespace {

// The dash a pen asks for, in the numbers "sd" is given (24.8); elements live in `inline` for
// short styles, else on the core heap.
struct Dash {
    LONG count = 0;               // 0: solid
    LONG offset = 0;
    LONG* elements = inlineElements;
    LONG inlineElements[16];
    BOOL alternate = FALSE;       // written as "[1] "
    ~Dash() {
        if (elements != inlineElements)
            PSMemFree(elements);
    }
    BOOL Reserve(ULONG n) {
        if (n <= 16)
            return TRUE;
        if (n > 0x10000)
            return FALSE;
        elements = static_cast<LONG*>(PSMemAlloc(n * sizeof(LONG)));
        if (!elements)
            elements = inlineElements;
        return elements != inlineElements;
    }
};

BOOL DashOf(PDEV* pdev, const LINEATTRS& a, Dash& d) {
    if (a.fl & LA_GEOMETRIC) {
        if (!a.cstyle || !a.pstyle)
            return TRUE;
        if (!d.Reserve(a.cstyle))
            return FALSE;
        for (ULONG i = 0; i < a.cstyle; ++i)
            d.elements[i] = PSFloatTo24_8(a.pstyle[i].e);
        d.count = static_cast<LONG>(a.cstyle);
        d.offset = PSFloatTo24_8(a.elStyleState.e);
        return TRUE;
    }
    if (a.fl & LA_ALTERNATE) {
        d.alternate = TRUE;
        d.count = 1;
        d.elements[0] = 256;
        d.offset = a.elStyleState.l << 8;
        return TRUE;
    }
    if (!a.cstyle || !a.pstyle)
        return TRUE;
    if (!d.Reserve(a.cstyle))
        return FALSE;
    LONG unit = PSDrawResolution(pdev) / 25;
    for (ULONG i = 0; i < a.cstyle; ++i)
        d.elements[i] = (a.pstyle[i].l * unit) << 8;
    d.count = static_cast<LONG>(a.cstyle);
    d.offset = (a.elStyleState.l * unit) << 8;
    return TRUE;
}

BOOL SameDash(const PSLineState& line, const Dash& d) {
    if (line.cDash != d.count)
        return FALSE;
    if (d.count == 0)
        return TRUE;
    return line.lDashOffset == d.offset && line.pDash &&
           memcmp(line.pDash, d.elements, static_cast<size_t>(d.count) * sizeof(LONG)) == 0;
}

void WriteDash(PDEV* pdev, const Dash& d) {
    if (d.count == 0) {
        PSWriteString(pdev, "[]0 sd\n", PSWRITE_DRIVER);
        return;
    }
    if (d.alternate) {
        PSPrintf(pdev, "[1] %f sd\n", d.offset);
        return;
    }
    PSWriteString(pdev, "[", PSWRITE_DRIVER);
    for (LONG i = 0; i < d.count; ++i)
        PSPrintf(pdev, "%f ", d.elements[i]);
    PSPrintf(pdev, "]%f sd\n", d.offset);
}

}  // namespace

// Each item is written only when it differs from what the interpreter holds: a cosmetic pen
// leaves the join, cap and miter limit of the last geometric pen in place.
BOOL PSSetLineAttrs(PDEV* pdev, const LINEATTRS* attrs, XFORMOBJ*) {
    if (!attrs)
        return FALSE;
    PSGState& g = State(pdev);
    PSLineState& line = g.line;
    if (attrs->fl & LA_GEOMETRIC) {
        LONG join = attrs->iJoin == JOIN_ROUND ? 1 : attrs->iJoin == JOIN_BEVEL ? 2 : 0;
        if (join != line.iJoin) {
            PSPrintf(pdev, "%d j\n", join);
            line.iJoin = join;
        }
        LONG cap = attrs->iEndCap == ENDCAP_ROUND ? 1 : attrs->iEndCap == ENDCAP_SQUARE ? 2 : 0;
        if (cap != line.iCap) {
            PSPrintf(pdev, "%d setlinecap\n", cap);
            line.iCap = cap;
        }
        LONG miter = PSFloatTo24_8(attrs->eMiterLimit < 1.0f ? 1.0f : attrs->eMiterLimit);
        if (miter != line.lMiter) {
            PSPrintf(pdev, "%f setmiterlimit\n", miter);
            line.lMiter = miter;
        }
        PSSetLineWidth(pdev, PSFloatTo24_8(attrs->elWidth.e));
    } else {
        PSSetLineWidth(pdev, attrs->elWidth.l << 8);
    }
    Dash dash;
    if (!DashOf(pdev, *attrs, dash)) {
        FreeDash(line);
        line.cDash = -1;
        return FALSE;
    }
    if (!SameDash(line, dash)) {
        WriteDash(pdev, dash);
        FreeDash(line);
        PSLineState written = {0, 0, 0, dash.count, dash.offset, dash.elements};
        line.cDash = dash.count;
        line.lDashOffset = dash.offset;
        if (!CopyDash(written, line)) {
            line.cDash = -1;   // written, but unknown to the cache from now on
            return FALSE;
        }
    }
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

void PSRectPath(PSLine& line, const RECTL& rect, BOOL asClip) {
    line.Item(PSSpan(rect.left, rect.right)).Item(PSSpan(rect.top, rect.bottom)).Item(rect.left).Item(rect.top);
    if (asClip)
        line.Put("CB\n");
    else
        line.Put("B\n");
}

BOOL PSWriteRectPath(PDEV* pdev, const RECTL* rect, BOOL asClip) {
    if (!rect)
        return FALSE;
    PSLine line(pdev);
    PSRectPath(line, *rect, asClip);
    return line.Write();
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

// Paths: the path writer and the stroke, fill and paint calls (slots 25-28).
#include "writers.h"
#include "device.h"
#include "gstate.h"

namespace {

// Turns GDI path objects into PostScript path operators and then strokes or fills them. Each
// drawing call finds its device, lets PSDrawEntry decide whether to go on, opens a clip scope from
// the path's bounds and has PSWritePath write the points; painting follows only after that. In
// paths-only mode the path is written but not painted, and brushes and line attributes are not
// required. PSStrokePath lets PSWritePath stroke long paths in pieces, while the fills need the
// path whole.
constexpr ULONG kMixNoOp = 0x0B0B;      // R2_NOP for foreground and background
constexpr ULONG kStrokeChunk = 1500;    // points per stroke of a long path
constexpr ULONG kGrey = 0x7F7F7F;       // stroke colour of a brush that is not solid

BOOL NoOp(MIX mix) { return (mix & 0xFFFF) == kMixNoOp; }

// A null brush is drawn in grey as well.
ULONG StrokeColour(BRUSHOBJ* brush) {
    return brush && brush->iSolidColor != 0xFFFFFFFF ? brush->iSolidColor : kGrey;
}

void EndPenTransform(PDEV* pdev) {
    PSGState* g = PSCurrentGState(pdev);
    // Writes SM once per pending pen transform; clearing the flag keeps a second call from undoing
    // it again.
    if (g->fFlags & GSF_SM_PENDING) {
        PSWriteString(pdev, "SM\n", PSWRITE_DRIVER);
        g->fFlags &= ~GSF_SM_PENDING;
    }
}

void StrokeNow(PDEV* pdev, LINEATTRS* attrs, XFORMOBJ* xform) {
    // The pen transform is set only after all points are written, since in PostScript it would
    // otherwise move the points too.
    PSSetPenTransform(pdev, attrs, xform);
    PSWriteString(pdev, "s\n", PSWRITE_DRIVER);
    EndPenTransform(pdev);
}

BOOL IsBox(const POINTFIX* p) {
    // Accepts only a figure whose first edge is horizontal. One that starts with a vertical edge
    // is written line by line.
    return p[1].y == p[0].y && p[2].x == p[1].x && p[3].y == p[2].y && p[0].x == p[3].x;
}

// Bounds of a path in whole device units; `extra` is added to the right and bottom.
RECTL PathBounds(PATHOBJ* path, bool forStroke) {
    RECTFX b{};
    PATHOBJ_vGetBounds(path, &b);
    // Coordinates have 4 fraction bits. A right edge of 40, which is 2.5 pixels, becomes 3 in
    // either branch, so the partly covered pixel lies inside the bounds.
    if (forStroke)
        return RECTL{b.xLeft >> 4, b.yTop >> 4, (b.xRight + 16) >> 4, (b.yBottom + 16) >> 4};
    return RECTL{b.xLeft >> 4, b.yTop >> 4, (b.xRight >> 4) + 1, (b.yBottom >> 4) + 1};
}

// Keeps a passthrough bracket open while a path that paints nothing is written.
struct KeepBracket {
    PDEV* pdev;
    bool on;
    // Only an open bracket, mode 1, needs holding. The result is kept in a field so that the
    // destructor lowers the count only if it was raised.
    KeepBracket(PDEV* p, bool keep) : pdev(p), on(keep && p->dwPassthroughMode == 1) {
        if (on)
            ++pdev->dwPassthroughSuspend;
    }
    ~KeepBracket() {
        if (on)
            --pdev->dwPassthroughSuspend;
    }
};

BOOL FillPathOf(PDEV* pdev, SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin,
                MIX mix, FLONG options) {
    BOOL pathsOnly = PSPathsOnly(pdev);
    if (NoOp(mix) && !pathsOnly)
        return TRUE;
    if (!pathsOnly && !brush)
        return PSRefuse(ERROR_INVALID_PARAMETER);
    RECTL bounds = PathBounds(path, false);
    RECTL clipBounds{};
    // Lives until the function returns, so the fill below still runs under the clip.
    PSClipScope clipped(pdev, clip, &clipBounds, &bounds);
    BOOL had = FALSE;
    BOOL ok = PSWritePath(pdev, path, FALSE, &had, nullptr, nullptr);
    if (!ok)
        EngSetLastError(ERROR_INVALID_PARAMETER);
    else if (!pathsOnly)
        ok = PSFillWithBrush(pdev, surface, options, brush, origin, PSMixToRop(mix), &bounds, TRUE);
    return ok;
}

}  // namespace

BOOL PSWritePath(PDEV* pdev, PATHOBJ* path, BOOL forStroke, BOOL* hadPoints, XFORMOBJ* xform, LINEATTRS* attrs) {
    BOOL had = FALSE;
    if (hadPoints)
        *hadPoints = FALSE;
    if (!pdev || !path)
        return FALSE;
    PSGState* g = PSCurrentGState(pdev);
    BOOL pathsOnly = PSPathsOnly(pdev);
    // In paths-only mode "n" is written once; while the flag stays set, later paths continue the
    // same PostScript path. A normal path writes its own "n" and clears the flag.
    if (!pathsOnly || !(g->fFlags & GSF_NEWPATH_DONE))
        PSWriteString(pdev, "n\n", PSWRITE_DRIVER);
    if (pathsOnly)
        g->fFlags |= GSF_NEWPATH_DONE;
    else
        g->fFlags &= ~GSF_NEWPATH_DONE;
    BOOL chunked = forStroke && !pathsOnly;
    ULONG sinceStroke = 0;
    auto counted = [&](ULONG n) {
        sinceStroke += n;
        had = TRUE;
        // Strokes what has gathered once 1500 points are reached; a curve adds 3 at a time, so the
        // count may be 1502. M takes two operands but none are written here, so "a" has to leave
        // the current point on the stack. Both stand inside the pen transform and see the same
        // matrix.
        if (chunked && sinceStroke >= kStrokeChunk) {
            PSSetPenTransform(pdev, attrs, xform);
            PSWriteString(pdev, "a\n", PSWRITE_DRIVER);
            PSWriteString(pdev, "s\n", PSWRITE_DRIVER);
            PSWriteString(pdev, "M\n", PSWRITE_DRIVER);
            EndPenTransform(pdev);
            sinceStroke = 0;
            // Nothing is left to stroke. If the path ends exactly here, the caller sees no points
            // and does not stroke again.
            had = FALSE;
        }
    };

    PATHDATA pd{};
    PATHOBJ_vEnumStart(path);
    BOOL more;
    do {
        more = PATHOBJ_bEnum(path, &pd);
        // An empty batch does not end the walk: continue goes to the loop test, which still looks
        // at the enumerator's answer.
        if (pd.count == 0)
            continue;
        const POINTFIX* p = pd.pptfx;
        if (!p)
            return FALSE;
        const bool begins = pd.flags & PD_BEGINSUBPATH;
        const bool closes = (pd.flags & PD_ENDSUBPATH) && (pd.flags & PD_CLOSEFIGURE);
        if (begins && pd.count == 4 && !(pd.flags & PD_BEZIERS) && closes && IsBox(p)) {
            // Corners are taken by position and not sorted: (100,0) (0,0) (0,50) (100,50) gives
            // left 0, top 0, right 100, bottom 50.
            LONG x = p[1].x >> 4, y = p[1].y >> 4;
            RECTL box{x, y, p[0].x >> 4, p[2].y >> 4};
            PSWriteRectPath(pdev, &box, FALSE);
            PSWriteString(pdev, "cp\n", PSWRITE_DRIVER);
            counted(4);
            continue;
        }
        // A batch that does not begin a subpath carries on from the previous one, so its first
        // point is drawn to and not moved to.
        ULONG i = 0;
        if (begins) {
            PSPrintf(pdev, "%d %d M\n", p[0].x >> 4, p[0].y >> 4);
            i = 1;
            counted(1);
        }
        if (pd.flags & PD_BEZIERS) {
            // Every curve needs three points besides the start: a beginning batch of 7 leaves 6,
            // which makes two curves.
            if ((pd.count - i) % 3) {
                EngSetLastError(ERROR_INVALID_PARAMETER);
                if (hadPoints)
                    *hadPoints = had;
                return FALSE;
            }
            for (; i < pd.count; i += 3) {
                PSWriteIntList(pdev, 6, p[i].x >> 4, p[i].y >> 4, p[i + 1].x >> 4, p[i + 1].y >> 4, p[i + 2].x >> 4,
                               p[i + 2].y >> 4);
                PSWriteString(pdev, " c\n", PSWRITE_DRIVER);
                counted(3);
            }
        } else {
            for (; i < pd.count; ++i) {
                PSPrintf(pdev, "%d %d L\n", p[i].x >> 4, p[i].y >> 4);
                counted(1);
            }
        }
        if (closes)
            PSWriteString(pdev, "cp\n", PSWRITE_DRIVER);
    } while (more);
    if (hadPoints)
        *hadPoints = had;
    return (pdev->fMode & PSMODE_ABORT) ? FALSE : TRUE;
}

BOOL WINAPI PSStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                         POINTL*, LINEATTRS* attrs, MIX mix) {
    PDEV* pdev = PSDeviceOfSurface(surface);
    int entry = PSDrawEntry(pdev, false);
    // A nonzero entry code ends the call here: positive reports success, negative failure.
    if (entry)
        return entry > 0;
    if (!path)
        return PSRefuse(ERROR_INVALID_PARAMETER);
    BOOL paint = !NoOp(mix) && !PSPathsOnly(pdev);
    KeepBracket keep(pdev, !paint);
    if (paint) {
        if (!attrs || !PSSetLineAttrs(pdev, attrs, xform))
            return attrs ? FALSE : PSRefuse(ERROR_INVALID_PARAMETER);
        PSSetColor(pdev, StrokeColour(brush));
    }
    RECTL bounds = PathBounds(path, true);
    RECTL clipBounds{};
    PSClipScope clipped(pdev, clip, &clipBounds, &bounds);
    BOOL had = FALSE;
    BOOL ok = PSWritePath(pdev, path, TRUE, &had, xform, attrs);
    // The flag is false for an empty path and when the last piece was already stroked inside
    // PSWritePath.
    if (ok && had && paint)
        StrokeNow(pdev, attrs, xform);
    return ok;
}

BOOL WINAPI PSFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin, MIX mix,
                       FLONG options) {
    PDEV* pdev = PSDeviceOfSurface(surface);
    int entry = PSDrawEntry(pdev, false);
    if (entry)
        return entry > 0;
    if (!path)
        return PSRefuse(ERROR_INVALID_PARAMETER);
    return FillPathOf(pdev, surface, path, clip, brush, origin, mix, options);
}

BOOL WINAPI PSStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                BRUSHOBJ* strokeBrush, LINEATTRS* attrs, BRUSHOBJ* fillBrush, POINTL* origin,
                                MIX mix, FLONG options) {
    PDEV* pdev = PSDeviceOfSurface(surface);
    int entry = PSDrawEntry(pdev, false);
    if (entry)
        return entry > 0;
    if (!path)
        return PSRefuse(ERROR_INVALID_PARAMETER);
    // Nothing is to be painted, so PSStrokePath writes the path alone and does its own entry
    // checks.
    if (NoOp(mix))
        return PSStrokePath(surface, path, clip, xform, strokeBrush, origin, attrs, mix);
    BOOL pathsOnly = PSPathsOnly(pdev);
    if (!pathsOnly) {
        if (!attrs || !fillBrush)
            return PSRefuse(ERROR_INVALID_PARAMETER);
        if (!PSSetLineAttrs(pdev, attrs, xform))
            return FALSE;
        PSSetColor(pdev, StrokeColour(strokeBrush));
    }
    RECTL bounds = PathBounds(path, false);
    RECTL clipBounds{};
    PSClipScope clipped(pdev, clip, &clipBounds, &bounds);
    BOOL had = FALSE;
    // Written as a path not meant for stroking, because a stroke halfway through would consume
    // points that the fill still needs.
    BOOL ok = PSWritePath(pdev, path, FALSE, &had, xform, attrs);
    if (!ok) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
    } else if (!pathsOnly) {
        {
            // The path survives the fill for the stroke.
            PSGStateScope fill(pdev);
            ok = PSFillWithBrush(pdev, surface, options, fillBrush, origin, PSMixToRop(mix), &bounds, TRUE);
        }
        if (ok && had)
            StrokeNow(pdev, attrs, xform);
    }
    return ok;
}

BOOL WINAPI PSPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* origin, MIX mix) {
    PDEV* pdev = PSDeviceOfSurface(surface);
    int entry = PSDrawEntry(pdev, false);
    if (entry)
        return entry > 0;
    if (!clip)
        return PSRefuse(ERROR_INVALID_PARAMETER);
    PATHOBJ* outline = CLIPOBJ_ppoGetPath(clip);
    if (!outline)
        return TRUE;    // an empty region paints nothing
    // The outline already is the clip region, so no clip is passed. It is filled by the even-odd
    // rule.
    BOOL ok = FillPathOf(pdev, surface, outline, nullptr, brush, origin, mix, FP_ALTERNATEMODE);
    // The path from CLIPOBJ_ppoGetPath belongs to the caller and is released whether or not the
    // fill worked.
    EngDeletePath(outline);
    return ok;
}

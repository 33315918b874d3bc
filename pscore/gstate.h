// The graphics-state cache of a device and the writers of geometry, clipping and brushes.
// The cache holds what the interpreter's graphics state holds; "gs" pushes a copy of it and
// "gr" pops that copy, so nothing is written twice.
#pragma once
#include "windows.h"
#include "win/winddi.h"

struct PDEV;
class PSLine;

// State flags (PSGState::fFlags).
#define GSF_GSAVE         0x001u  // this level is a graphics state ("gs")
#define GSF_SM_PENDING    0x002u  // a "CM" waits for its "SM"
#define GSF_HATCH_SENT    0x004u  // hatch procedures (resource 8)
#define GSF_REENCODE_SENT 0x008u
#define GSF_EPS_SENT      0x010u  // BeginEPSF/EndEPSF definitions
#define GSF_FONT_SAVE     0x020u  // this level is a font save
#define GSF_PATTERN_SENT  0x040u  // pattern procedures (resource 4)
#define GSF_NEWPATH_DONE  0x080u  // "n" written in the paths-only state
#define GSF_IMAGES_SENT   0x100u  // bitmap procedures (resource 5)
#define GSF_UTILS_SENT    0x200u  // utilities (resource 3, or 22 in encapsulated and form output)
#define GSF_TYPE42_SENT   0x400u  // Type 42 procedures (resource 10)
// Definitions the printer holds.  They live in its VM: "gr" keeps them and only a VM restore
// (the page's "PageSV restore", a font restore) takes them away, so they are sent once per
// page where pages are saved and restored, and once per job where they are not.
#define GSF_VM_RESOURCES \
    (GSF_HATCH_SENT | GSF_REENCODE_SENT | GSF_EPS_SENT | GSF_PATTERN_SENT | GSF_IMAGES_SENT | GSF_UTILS_SENT | \
     GSF_TYPE42_SENT)

// The line attributes as the interpreter holds them: what was last written of each.  -1 (and
// a dash count of -1) means unknown, so that the next pen writes it.
struct PSLineState {
    LONG iJoin;                 // "j" operand
    LONG iCap;                  // "setlinecap" operand
    LONG lMiter;                // "setmiterlimit", 24.8
    LONG cDash;                 // dash elements; 0 solid
    LONG lDashOffset;           // 24.8
    LONG* pDash;                // the elements, 24.8 (a private copy)
};

struct PSGState {
    BOOL fInit;
    PSLineState line;
    LONG lLineWidth;            // last "sl" value, 24.8; -1 forces a rewrite
    ULONG ulColour;             // last RGB written; 0xFFFFFFFF: unknown
    XFORML penXform;            // last "CM" transform
    DWORD fFlags;               // GSF_*
    ULONG cUnbacked;            // "gs" written without a copy (memory was short)
    PSGState* pNext;            // the level below (saved copies only)
};

// The DDI calls (slots 20, 25-28).
BOOL WINAPI PSRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                           ULONG hatch);
BOOL WINAPI PSPaint(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
BOOL WINAPI PSStrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* brush,
                         POINTL* brushOrigin, LINEATTRS* attrs, MIX mix);
BOOL WINAPI PSFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                       MIX mix, FLONG options);
BOOL WINAPI PSStrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform,
                                BRUSHOBJ* strokeBrush, LINEATTRS* attrs, BRUSHOBJ* fillBrush, POINTL* brushOrigin,
                                MIX mix, FLONG options);

// Writers.
BOOL PSWritePath(PDEV* pdev, PATHOBJ* path, BOOL forStroke, BOOL* hadPoints, XFORMOBJ* xform, LINEATTRS* attrs);
BOOL PSWriteRectPath(PDEV* pdev, const RECTL* rect, BOOL asClip);
// The same path onto a line being built.
void PSRectPath(PSLine& line, const RECTL& rect, BOOL asClip);
void PSWriteClipOp(PDEV* pdev, BOOL winding);
void PSWriteFillOp(PDEV* pdev, FLONG options);
void PSSetColor(PDEV* pdev, ULONG rgb);
BOOL PSSetLineAttrs(PDEV* pdev, const LINEATTRS* attrs, XFORMOBJ* xform);
void PSSetLineWidth(PDEV* pdev, LONG width);
void PSSetPenTransform(PDEV* pdev, const LINEATTRS* attrs, XFORMOBJ* xform);
LONG PSFloatTo24_8(FLOATL value);
// Paths and clips are written but nothing painted (BEGIN_PATH ... END_PATH).
BOOL PSPathsOnly(PDEV* pdev);
// The current state level of the device.
PSGState* PSCurrentGState(PDEV* pdev);
// Writes resource `id` unless `flag` (GSF_*_SENT) says the printer holds it; TRUE when it does now.
BOOL PSSendResourceOnce(PDEV* pdev, DWORD flag, DWORD id);
// The printer may have lost what was sent (its VM was restored behind the cache's back); what
// the document setup defined stays.
void PSForgetSentResources(PDEV* pdev);
// The device resolution used by the drawing code (72 in 1/72-inch mode).
LONG PSDrawResolution(PDEV* pdev);

// Graphics-state stack ("gs"/"gr"), the colour cache, clipping and the EPS bracket.
void PSResetGState(PDEV* pdev);
void PSGSave(PDEV* pdev);
void PSGRestore(PDEV* pdev);
void PSForgetColour(PDEV* pdev);
// Clip of a drawing call; TRUE when a graphics state was pushed (popped with PSGRestore).
BOOL PSSetClip(PDEV* pdev, CLIPOBJ* clip, RECTL* clipBounds, const RECTL* drawBounds);

// The clip of one drawing call for the length of a scope: the graphics state PSSetClip pushed,
// if any, is popped when the scope ends.
class PSClipScope {
public:
    PSClipScope(PDEV* pdev, CLIPOBJ* clip, RECTL* clipBounds, const RECTL* drawBounds)
        : m_pdev(pdev), m_pushed(PSSetClip(pdev, clip, clipBounds, drawBounds)) {}
    ~PSClipScope() {
        if (m_pushed)
            PSGRestore(m_pdev);
    }
    PSClipScope(const PSClipScope&) = delete;
    PSClipScope& operator=(const PSClipScope&) = delete;

private:
    PDEV* m_pdev;
    BOOL m_pushed;
};

// "gs" for the length of a scope, "gr" at its end.
class PSGStateScope {
public:
    explicit PSGStateScope(PDEV* pdev) : m_pdev(pdev) { PSGSave(pdev); }
    ~PSGStateScope() { PSGRestore(m_pdev); }
    PSGStateScope(const PSGStateScope&) = delete;
    PSGStateScope& operator=(const PSGStateScope&) = delete;

private:
    PDEV* m_pdev;
};
// CLIP_TO_PATH mode 2: clips to the paths collected since BEGIN_PATH.
void PSClipToCollectedPath(PDEV* pdev);
void PSBeginEPSF(PDEV* pdev);
void PSEndEPSF(PDEV* pdev);

// Brushes.
struct RealizedBrush {
    LONG width;
    LONG height;
    ULONG format;
    ULONG flags;
    ULONG paletteCount;
    ULONG paletteOffset;
    ULONG style;
    ULONG reserved;
    // bits, then the palette
};
static_assert(sizeof(RealizedBrush) == 32, "the realized brush header is 32 bytes");
BOOL PSFillWithBrush(PDEV* pdev, SURFOBJ* surface, FLONG options, BRUSHOBJ* brush, const POINTL* origin, ULONG rop,
                     const RECTL* bounds, BOOL clipToPath);
ULONG PSMixToRop(MIX mix);

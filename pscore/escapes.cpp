// Escapes of the PostScript core: DrvEscape (support answers, passthrough data, injection, the
// device's settings block, watermarks, job-finishing values, header download, fax data) and
// DrvDrawEscape (embedded EPS).
#include <cmath>
#include <cstring>

#include "printui/escapes.h"
#include "convert.h"
#include "writers.h"
#include "filters.h"
#include "device.h"
#include "heap.h"
#include "events.h"
#include "interp.h"
#include "settings.h"
#include "gstate.h"
#include "modeldata/mcb.h"
#include "modeldata/programs.h"
#include "win/wingdi.h"

namespace {

// Standard escape numbers the core answers.
enum : ULONG {
    kQueryEscSupport = 8,
    kSetCopyCount = 17,
    kPassthrough = 19,
    kGetTechnology = 20,
    kEpsPrinting = 33,
    kPostScriptData = 37,
    kPostScriptIgnore = 38,
    kGetDeviceUnits = 42,
    kReserved520 = 520,
    kBeginPath = 4096,
    kClipToPath = 4097,
    kEndPath = 4098,
    kDownloadHeader = 4111,
    kPostScriptPassthrough = 4115,
    kEncapsulatedPostScript = 4116,
    kPostScriptIdentify = 4117,
    kPostScriptInjection = 4118,
    kReserved4565 = 4565,
    kReserved4567 = 4567,
    kSpclPassthrough2 = 4568,
};

// Passthrough escapes answer a byte count, for which 0 is a valid result, so failure needs its own
// value. A caller that reads the answer as a signed number sees -1.
constexpr ULONG kFailed = static_cast<ULONG>(-1);
constexpr INT kCopyPen = 13;            // R2_COPYPEN
constexpr DWORD kInjectionPrologPoint = 15;
constexpr DWORD kHeaderPageResource = 20;
constexpr DWORD kWatermarkPatternResource = 21;
// Two DWORDs and three corners of 8 bytes each: 4 + 4 + 24 = 32.
constexpr DWORD kEPSHeaderSize = 32;    // EPSDATA: size, level, three POINTFIX corners

inline BOOL Aborted(const PDEV* pdev) { return (pdev->fMode & PSMODE_ABORT) != 0; }
inline BOOL AppOwnsJob(const PDEV* pdev) { return (pdev->fMode & PSMODE_APP_OWNS_JOB) != 0; }

// Copied with memcpy because a caller's buffer need not be aligned. There is no length here, so
// each handler has to check its input size before reading.
DWORD ReadU32(const void* p, DWORD at = 0) {
    DWORD v;
    memcpy(&v, static_cast<const BYTE*>(p) + at, 4);
    return v;
}

USHORT ReadU16(const void* p, DWORD at = 0) {
    USHORT v;
    memcpy(&v, static_cast<const BYTE*>(p) + at, 2);
    return v;
}

// The failure value is passed in because the handlers differ: many answer 0, the passthrough ones
// kFailed.
ULONG Refuse(DWORD error, ULONG result) {
    EngSetLastError(error);
    return result;
}

// The document setup written now, ahead of the first page output.
void WriteDocumentSetup(PDEV* pdev) {
    // The running flag covers just the call itself, and the written flag is raised afterwards.
    // PassthroughData and DownloadHeader test the written flag, so they do not send the setup a
    // second time.
    pdev->dev.fSetupRunning = TRUE;
    PSDocumentSetup(pdev);
    pdev->dev.fSetupRunning = FALSE;
    pdev->fMode |= PSMODE_SETUP_WRITTEN;
}

// ---- passthrough data ------------------------------------------------------------------------------

// Drops leading ^D bytes and leading lines that begin with ESC or "@" (with their CR and LF).
void StripJobControl(const BYTE** data, DWORD* n) {
    const BYTE* p = *data;
    DWORD left = *n;
    // Only the front of the data is looked at; the first byte of another kind ends the loop. From
    // ^D, "@PJL JOB", CR, LF, "%!PS" just "%!PS" is left. A control line without a line end takes
    // everything up to the end of the data, which leaves length 0.
    while (left) {
        if (p[0] == 0x04) {
            ++p;
            --left;
        } else if (p[0] == 0x1B || p[0] == '@') {
            while (left && p[0] != '\r' && p[0] != '\n') {
                ++p;
                --left;
            }
            while (left && (p[0] == '\r' || p[0] == '\n')) {
                ++p;
                --left;
            }
        } else {
            break;
        }
    }
    *data = p;
    *n = left;
}

// The input is a 16-bit byte count followed by the data. On success the answer is that count even
// if control lines were dropped, so the application does not take the missing bytes for a short
// write.
ULONG PassthroughData(PDEV* pdev, ULONG escape, ULONG cjIn, const void* pvIn) {
    if (!pvIn || cjIn < 2)
        return Refuse(ERROR_INVALID_PARAMETER, kFailed);
    DWORD n = ReadU16(pvIn);
    // The earlier check makes cjIn at least 2, so the subtraction cannot wrap.
    if (cjIn - 2 < n)
        return Refuse(ERROR_INVALID_PARAMETER, kFailed);
    // An aborted job swallows the data and reports it as taken, so the application runs on to its
    // end.
    if (Aborted(pdev))
        return n;
    PSDeviceState& d = pdev->dev;
    if (escape == kPostScriptPassthrough) {
        // An application that identified itself as GDI-centric (0) gets no POSTSCRIPT_PASSTHROUGH,
        // and a PostScript-centric one (1) gets no PASSTHROUGH further down. While nothing was
        // identified (-1), both are taken.
        if (d.iIdentifyMode == 0)
            return 0;
        // Before any driver output the application's PostScript owns the job.  Once the document
        // setup is out, the job's control lines are written and its end-of-job bytes must follow.
        if (!(pdev->fPageState & PSPAGE_OUTPUT_BEGUN) && !(pdev->fMode & PSMODE_SETUP_WRITTEN))
            pdev->fMode |= PSMODE_APP_OWNS_JOB;
        // In a job the application owns, the driver cannot count on fonts or resources it noted as
        // sent, so those notes are dropped and the items are written again when needed.
        if (AppOwnsJob(pdev)) {
            PSForgetFonts(pdev);
            PSClearResourceSent(pdev);
        }
        // The application's PostScript may have changed the graphics state and the VM.
        PSResetGState(pdev);
        // The colour and resource notes go for the same reason as the graphics state. Keeping them
        // could leave out a definition or a colour the printer no longer has.
        PSForgetSentResources(pdev);
        PSForgetColour(pdev);
    }
    if (escape == kPassthrough && d.iIdentifyMode == 1)
        return 0;
    // These two escapes add to a driver job, so the document setup must be out before their data.
    // POSTSCRIPT_PASSTHROUGH is left out here because it may take over the job instead.
    if ((escape == kPassthrough || escape == kPostScriptData) && !(pdev->fMode & PSMODE_SETUP_WRITTEN)) {
        WriteDocumentSetup(pdev);
        d.counters.fStripPassthrough = TRUE;
    }
    const BYTE* bytes = static_cast<const BYTE*>(pvIn) + 2;
    DWORD length = n;
    if (d.counters.fStripPassthrough && escape == kPostScriptPassthrough && AppOwnsJob(pdev)) {
        // Job control may be spread over several calls. A call made up of nothing else leaves
        // length 0 and keeps stripping switched on; the first call with real content switches it
        // off, and later data passes untouched.
        StripJobControl(&bytes, &length);
        if (length)
            d.counters.fStripPassthrough = FALSE;
    } else if (escape == kPostScriptPassthrough && !AppOwnsJob(pdev)) {
        // Inside the driver's job the driver's own job control holds: the data's end-of-job
        // byte, universal exit and PJL lines would end the PostScript in the middle.
        StripJobControl(&bytes, &length);
    }
    // With structured comments wanted, the data is marked as application output before it is
    // written. The test of the current mode avoids opening that section twice.
    if (escape == kPostScriptData && PSGetOption(pdev, sid::fDSC) && pdev->dwPassthroughMode != 1)
        PSSetPassthroughMode(pdev, PSWRITE_APPLICATION);
    // Data that was nothing but job control counts as taken, although no byte goes out.
    if (length == 0)
        return n;
    // The filter is pushed for this one write, and not while a compressed section is open. `tbcp`
    // remembers whether the push worked, so that the pop below cannot remove a filter belonging to
    // someone else.
    BOOL tbcp = !pdev->fSectionOpen && d.fOutputProtocol >= 2 && PSPushFilter(pdev, FILTER_TBCP, nullptr);
    BOOL ok = PSWrite(pdev, bytes, length, PSWRITE_KEEP_MODE);
    if (tbcp)
        PSPopFilter(pdev);
    // For 100 bytes of which 20 were job control, 80 are written and 100 is answered.
    return ok ? n : kFailed;
}

// ---- settings block ------------------------------------------------------------------------------

ULONG GetDevmode(PDEV* pdev, ULONG cjOut, void* pvOut) {
    if (!pvOut || cjOut == 0)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    // The block is handed out whole or not at all. ESCAPE_GET_DEVMODE_SIZE answers the size that
    // is needed here.
    if (cjOut < pdev->cbSettings)
        return Refuse(ERROR_INSUFFICIENT_BUFFER, 0);
    memcpy(pvOut, pdev->pSettings, pdev->cbSettings);
    return 1;
}

// A partial block would mix two settings blocks: only a whole one replaces the copy.
// The caller's block replaces the document and printer settings as the model library merges
// and repairs them (a DEVMODE that is not the driver's gives only its public fields); the
// run-time items stay the device's own.
ULONG SetDevmode(PDEV* pdev, ULONG cjIn, const void* pvIn) {
    if (!pvIn || cjIn < pdev->cbSettings)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    MCB* mcb = pdev->pMCB;
    // Without the model's merge function, or with offsets that do not fit the block, the caller's
    // bytes replace the whole copy. memmove also holds if the caller's buffer overlaps the
    // settings.
    if (!mcb || !mcb->pfnModelMergeEnvironment || mcb->dwRunTimeOffset > pdev->cbSettings) {
        memmove(pdev->pSettings, pvIn, pdev->cbSettings);
        PSSettingsChanged(pdev);
        return 1;
    }
    // The merge works from a private copy, so the input stays as it was given even if the caller's
    // memory overlaps the settings being changed.
    BYTE* input = static_cast<BYTE*>(PSMemAlloc(pdev->cbSettings));
    if (!input)
        return Refuse(ERROR_NOT_ENOUGH_MEMORY, 0);
    memcpy(input, pvIn, pdev->cbSettings);
    const DWORD prt = mcb->dwDevmodeSize;
    // Copies the range from the end of the DEVMODE part up to the run-time items. With a DEVMODE
    // part of 200 bytes and run-time items at 1000, bytes 200-999 are replaced here, and the first
    // 200 are left to the merge.
    memcpy(pdev->pSettings + prt, input + prt, mcb->dwRunTimeOffset - prt);
    mcb->pfnModelMergeEnvironment(mcb, pdev->pSettings, input);
    if (mcb->pfnModelDMtoUICB)
        mcb->pfnModelDMtoUICB(mcb, pdev->pSettings);
    PSMemFree(input);
    // The drawing calls read a cached extract of the settings (PSDrawSettings). Without this
    // notice they would go on with the old values.
    PSSettingsChanged(pdev);
    return 1;
}

// ---- watermark and origin shift ------------------------------------------------------------------

const CHAR* ColourSpaceName(PDEV* pdev) {
    // Grey takes precedence: with no colour block, or with another value than 2 in its third byte,
    // the colour model option has no effect. The result is the tail of a name that the caller
    // starts with "/Device".
    BOOL grey = !pdev->dev.pColourBlock || pdev->dev.pColourBlock[2] != 2;
    INT model = PSGetOption(pdev, sid::iColourModel);
    if (grey || model == 0)
        return "Gray";
    return model == 1 ? "RGB" : "CIE";
}

// In a job the application owns, a watermark or origin-shift bracket only stops the driver's
// output while it is open.
ULONG SuppressInAppJob(PDEV* pdev, bool opens) {
    if (opens)
        pdev->fMode |= PSMODE_JOB_FINISHED;
    else
        pdev->fMode &= ~PSMODE_JOB_FINISHED;
    return 1;
}

// The input is exactly three DWORDs: mode, pen width and raster operation. A non-zero mode opens
// the bracket with a graphics-state save, and mode zero closes it with the restore.
ULONG WatermarkMode(PDEV* pdev, ULONG cjIn, const void* pvIn) {
    if (!pvIn || cjIn != 12)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    DWORD mode = ReadU32(pvIn, 0);
    LONG width = static_cast<LONG>(ReadU32(pvIn, 4));
    INT rop2 = static_cast<INT>(ReadU32(pvIn, 8));
    // This must come before the save: in the application's own job the bracket works through a
    // flag alone and writes no PostScript.
    if (AppOwnsJob(pdev))
        return SuppressInAppJob(pdev, mode != 0);
    PSEscapeState& e = pdev->esc;
    if (mode) {
        PSGSave(pdev);
        e.fWatermark = TRUE;
        // Injected PostScript may have left its own clip and matrix behind, so both are reset and
        // the page setup is written again inside the save.
        if (pdev->dev.pInjectionHead) {
            PSWriteString(pdev, "initclip initmatrix \n", PSWRITE_DRIVER);
            PSWritePageSetup(pdev, TRUE, FALSE);
        }
        LONG resolution = PSPointUnits(pdev) ? 72 : pdev->iResolution;
        // The width comes in 1/300 inch: 25 becomes 50 at 600 dpi, or 6 when the page is drawn in
        // points. The product is formed in 64 bits so that a large width does not overflow before
        // the division.
        e.iWatermarkPenWidth = static_cast<LONG>(static_cast<long long>(width) * resolution / 300);
        // A raster operation other than a plain copy makes the watermark transparent, drawn with
        // the pattern resource. That resource must be defined before the pattern colour space is
        // chosen.
        e.fWatermarkTransparent = rop2 != kCopyPen;
        if (e.fWatermarkTransparent) {
            PSWriteResource(pdev, kWatermarkPatternResource);
            PSPrintf(pdev, "[/Pattern /Device%s] setcolorspace\n", ColourSpaceName(pdev));
        }
        // The colour noted as current belongs to the state before the bracket. Forgetting it makes
        // the next drawing call set its colour again.
        PSForgetColour(pdev);
    } else {
        // An end without a begin leaves the graphics state of the page alone.
        if (e.fWatermark)
            PSGRestore(pdev);
        e.fWatermark = FALSE;
        e.iWatermarkPenWidth = 0;
        e.fWatermarkTransparent = FALSE;
        PSForgetColour(pdev);
    }
    return 1;
}

ULONG ShiftOrigin(PDEV* pdev, ULONG cjIn, const void* pvIn) {
    if (!pvIn || cjIn != 8)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    LONG x = static_cast<LONG>(ReadU32(pvIn, 0));
    LONG y = static_cast<LONG>(ReadU32(pvIn, 4));
    // The x value alone tells begin from end: non-zero opens the shift and zero closes it,
    // whatever y holds.
    if (AppOwnsJob(pdev))
        return SuppressInAppJob(pdev, x != 0);
    PSEscapeState& e = pdev->esc;
    if (x) {
        // The save comes before the matrix is touched, so the restore at the end of the bracket
        // takes back the reset, the page setup and the translation in one go.
        PSGSave(pdev);
        e.fOriginShift = TRUE;
        e.xShift = x;
        e.yShift = y;
        PSWriteString(pdev, "initmatrix\n", PSWRITE_DRIVER);
        PSWritePageSetup(pdev, TRUE, TRUE);
        PSPrintf(pdev, "%d %d translate\n", x, y);
    } else {
        // The restore is tied to an open shift. An end without a begin would otherwise pop a
        // graphics state that was saved for something else.
        if (e.fOriginShift)
            PSGRestore(pdev);
        e.fOriginShift = FALSE;
        e.xShift = e.yShift = 0;
    }
    PSForgetColour(pdev);
    return 1;
}

// ---- job-finishing values ------------------------------------------------------------------------

void SetJobFinishValue(PDEV* pdev, LONG* field, DWORD id, LONG value) {
    *field = value;
    // The value is kept twice, in the device's own field and as a run-time setting. Changing one
    // without the other would let the two disagree.
    PSSetOption(pdev, id, value);
}

ULONG JobFinishValues(PDEV* pdev, ULONG escape, ULONG cjIn, const void* pvIn) {
    // The sheet number and sheet state escapes carry two values, the others one. Checking for 8 or
    // 4 bytes here covers the second read in the switch below.
    ULONG need = (escape == ESCAPE_JF_SHEET_NUMBER || escape == ESCAPE_JF_SHEET_STATE) ? 8 : 4;
    if (!pvIn || cjIn < need)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    PSJobFinishValues& jf = pdev->dev.jf;
    LONG v0 = static_cast<LONG>(ReadU32(pvIn, 0));
    switch (escape) {
    case ESCAPE_JF_SHEET_TOTAL:
        SetJobFinishValue(pdev, &jf.iSheetTotal, sid::iTotalPhysicalPages, v0);
        break;
    case ESCAPE_JF_PLAN_SHEETS:
        SetJobFinishValue(pdev, &jf.iPlannedSheets, sid::iTotalJobPages, v0);
        break;
    case ESCAPE_JF_INSTRUCTION_SHEETS:
        if (v0) {
            // Only the first sheet of a run saves the number. At sheet 7, modes 1 and then 2 keep
            // 7 as the saved value while the sheet number is 0, and mode 0 brings 7 back. Saving
            // on each call would store the 0.
            if (!jf.iInstructionMode)
                jf.iSavedSheetNumber = jf.iSheetNumber;
            SetJobFinishValue(pdev, &jf.iInstructionMode, sid::iInstructionPageNumber, v0);
            SetJobFinishValue(pdev, &jf.iSheetNumber, sid::iJobPageNumber, 0);
        } else if (jf.iInstructionMode) {
            // Only an open run of instruction sheets gives the saved sheet number back.
            SetJobFinishValue(pdev, &jf.iInstructionMode, sid::iInstructionPageNumber, 0);
            SetJobFinishValue(pdev, &jf.iSheetNumber, sid::iJobPageNumber, jf.iSavedSheetNumber);
        }
        break;
    case ESCAPE_JF_SHEET_NUMBER:
        SetJobFinishValue(pdev, &jf.iRepeatIndex, sid::iRepeatNumber, v0);
        SetJobFinishValue(pdev, &jf.iSheetNumber, sid::iJobPageNumber, static_cast<LONG>(ReadU32(pvIn, 4)));
        break;
    case ESCAPE_JF_SHEET_STATE: {
        LONG value = static_cast<LONG>(ReadU32(pvIn, 4));
        // The first value selects the field: 0 the copy number, 1 the inserted blank sheet.
        // Another selector changes nothing and answers 0.
        if (v0 == 0)
            SetJobFinishValue(pdev, &jf.iCopyNumber, sid::iCopyNumber, value);
        else if (v0 == 1)
            SetJobFinishValue(pdev, &jf.iBlankSheet, sid::iInsertedBlankPage, value);
        else
            return 0;
        break;
    }
    default:
        return 0;
    }
    return 1;
}

// Writes a PostScript comment of exactly 128 bytes and flushes: CR, LF and "%" at 0-2, 123 blanks
// at 3-125, two LFs at 126-127. An interpreter skips it, so it pushes bytes out without marking
// the page.
ULONG JobFinishFlush(PDEV* pdev) {
    CHAR comment[128];
    comment[0] = '\r';
    comment[1] = '\n';
    comment[2] = '%';
    memset(comment + 3, ' ', 123);
    comment[126] = '\n';
    comment[127] = '\n';
    // The output flag is raised for this write alone and taken back if it was clear before.
    // PassthroughData tests it to decide whether the application may still own the job, and
    // padding must not settle that.
    DWORD begun = pdev->fPageState & PSPAGE_OUTPUT_BEGUN;
    pdev->fPageState |= PSPAGE_OUTPUT_BEGUN;
    PSWrite(pdev, comment, sizeof(comment), PSWRITE_DRIVER);
    PSFlush(pdev);
    if (!begun)
        pdev->fPageState &= ~PSPAGE_OUTPUT_BEGUN;
    return sizeof(comment);
}

ULONG JobFinishBoundingBox(PDEV* pdev, ULONG cjIn, const void* pvIn) {
    if (!pvIn || cjIn == 0)
        return 1;
    if (cjIn < sizeof(RECTL))
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    // Without queued injections nothing is written, and the input size is the answer, so the
    // caller still sees success.
    if (!pdev->dev.pInjectionHead)
        return cjIn;
    RECTL r;
    memcpy(&r, pvIn, sizeof(r));
    // A box whose width or height has no 32-bit value is refused before anything is written.
    const long long width = static_cast<long long>(r.right) - r.left, height = static_cast<long long>(r.bottom) - r.top;
    // The differences are taken in 64 bits. From -2147483648 to 2147483647 the width is
    // 4294967295, which changes when clamped to a LONG and is therefore refused.
    if (width != PSClampLong(width) || height != PSClampLong(height))
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    // The current matrix is saved under a name first, because the text below measures the box in
    // the page's own matrix and then returns to the saved one.
    PSWriteString(pdev, "/_trvxmatrix matrix def _trvxmatrix currentmatrix pop initmatrix \n", PSWRITE_DRIVER);
    PSWritePageSetup(pdev, FALSE, FALSE);
    PSPrintf(pdev,
             "initclip newpath \n%d %d moveto \n%d %d lineto \n%d %d lineto \n%d %d lineto \n"
             "closepath clip newpath 0 0 moveto\n",
             r.left, r.top, r.right, r.top, r.right, r.bottom, r.left, r.bottom);
    // Leaves three numbers on the PostScript operand stack for the next write: the box's width in
    // device space, and the device x and y of its left bottom corner. Nothing that disturbs the
    // stack may be written in between.
    PSPrintf(pdev, " %d %d dtransform pop %d %d transform", LONG(width), LONG(height), r.left, r.bottom);
    const PSPageGeometry& g = pdev->geometryJob;
    // Whole points from 1/256 point: 156672 >> 8 is 612.
    LONG w = g.cxImageable >> 8, h = g.cyImageable >> 8;
    if (PSGetOption(pdev, sid::iOrientation) != 0) {
        LONG t = w;
        w = h;
        h = t;
    }
    // With the saved matrix back, the corner is turned into user space and becomes the origin. The
    // box's device width is then divided by the page's, and the quotient scales both axes: 300
    // over 600 gives 0.5. abs drops the sign of a mirrored axis.
    INT n = PSPrintf(pdev, "\n_trvxmatrix setmatrix \n itransform translate %d %d dtransform pop div abs dup scale \n",
                     w, h);
    return n > 0 ? static_cast<ULONG>(n) : 0;
}

// ---- other escapes -------------------------------------------------------------------------------

ULONG SetCopyCount(PDEV* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
    if (!pvIn || cjIn < 4)
        return kFailed;
    LONG maximum = pdev->dev.iMaxCopies;
    DWORD requested = ReadU32(pvIn);
    // Compared as unsigned, so a negative request counts as a very large one and gets the maximum.
    // With a maximum of 99, a request for 5 stays 5, 200 becomes 99, and 0 is raised to 1 below.
    LONG copies = requested >= static_cast<DWORD>(maximum) ? maximum : static_cast<LONG>(requested);
    if (copies == 0)
        copies = 1;
    pdev->esc.iCopies = copies;
    // The accepted count is reported back if there is room. A missing or short output buffer does
    // not fail the call.
    if (pvOut && cjOut >= 4)
        memcpy(pvOut, &copies, 4);
    return 1;
}

ULONG GetDeviceUnits(PDEV* pdev, ULONG cjOut, void* pvOut) {
    if (!pvOut || cjOut < 4 * sizeof(FLOAT))
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    // Uses the geometry as the paper table gives it, not the one oriented for the job.
    const PSPageGeometry& g = pdev->geometry;
    LONG res = pdev->iResolution;
    FLOAT units[4] = {static_cast<FLOAT>(PSPointsToPixels(g.cxImageable, res)),
                      static_cast<FLOAT>(PSPointsToPixels(g.cyImageable, res)), 0.0f, 0.0f};
    // The offsets are given only once a page has been started; before that they stay 0. The four
    // floats are width, height, left offset and top offset, in device pixels.
    if (pdev->fMode & PSMODE_PAGE_STARTED) {
        units[2] = static_cast<FLOAT>(PSPointsToPixels(g.xImageable, res));
        units[3] = static_cast<FLOAT>(PSPointsToPixels(g.yImageable, res));
    }
    memcpy(pvOut, units, sizeof(units));
    return 1;
}

ULONG ClipToPath(PDEV* pdev, ULONG cjIn, const void* pvIn) {
    if (!pvIn || cjIn < 2)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    USHORT mode = ReadU16(pvIn);
    if (mode > 2)
        return 0;
    // Outside a page, or while PostScript output is ignored, nothing is written. The mode is still
    // checked, the clip flag is still cleared for modes 0 and 1, and the answer is still 1.
    BOOL act = pdev->fInPage && !(pdev->fMode & PSMODE_POSTSCRIPT_IGNORE);
    if (mode == 0 || mode == 1)
        pdev->fPageState &= ~PSPAGE_CLIP_PATH;
    if (act) {
        // Mode 0 saves the graphics state, mode 1 restores it, and mode 2 clips to the path
        // collected since BEGIN_PATH. An application has to pair 0 with 1 itself, as no nesting is
        // counted here.
        if (mode == 0)
            PSGSave(pdev);
        else if (mode == 1)
            PSGRestore(pdev);
        else
            PSClipToCollectedPath(pdev);
    }
    return 1;
}

const CHAR* ProcsetName(PDEV* pdev) {
    return PSEncapsulatedOrForm(pdev, pdev->pSettings) ? "VKM_EPS_97" : "VKM_PS_97";
}

ULONG DownloadHeader(PDEV* pdev, SURFOBJ* surface, ULONG cjOut, void* pvOut) {
    const CHAR* name = ProcsetName(pdev);
    ULONG size = static_cast<ULONG>(strlen(name)) + 1;
    // 11 bytes hold the longer of the two names with its NUL ("VKM_EPS_97" has 10 characters), so
    // one limit serves both. Without an output buffer the header is still written.
    if (pvOut && cjOut < 11)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    if (surface->hdev && pdev->iRHCoreMode != 1) {
        // The procset (or its inclusion) goes out with the document setup, behind the job's
        // control lines and header comments, so a job still begins with its job control.
        if (!(pdev->fMode & PSMODE_SETUP_WRITTEN))
            WriteDocumentSetup(pdev);
        // The procset's dictionary is opened just long enough to choose the colour space, which
        // needs the procset to be defined by the setup above.
        PSPrintf(pdev, "%s begin %d select_cspace end \n", name, PSGetOption(pdev, sid::iColourModel));
    }
    if (pvOut)
        memcpy(pvOut, name, size);
    return 1;
}

ULONG PostScriptInjection(PDEV* pdev, ULONG cjIn, const void* pvIn) {
    if (!pvIn || cjIn < 8)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    DWORD count = ReadU32(pvIn, 0);
    // The input starts with a 4-byte count and two 16-bit values, and the data begins at byte 8.
    // Subtracting from the checked input size avoids a wrap: a count of 0xFFFFFFFF plus 8 would
    // come out as 7 and pass.
    if (count > cjIn - 8)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    const BYTE* bytes = static_cast<const BYTE*>(pvIn) + 8;
    if (!PSAddInjection(pdev, ReadU16(pvIn, 4), ReadU16(pvIn, 6), bytes, count))
        return Refuse(ERROR_NOT_ENOUGH_MEMORY, 0);
    return count;
}

ULONG PrivatePassthrough(PDEV* pdev, ULONG cjIn, const void* pvIn) {
    if (!pvIn || cjIn < 6)
        return Refuse(ERROR_INVALID_PARAMETER, kFailed);
    DWORD n = ReadU16(pvIn, 4);
    if (n > cjIn - 6)
        return Refuse(ERROR_INVALID_PARAMETER, kFailed);
    // The data is not written now but queued as an injection at the prolog point. The count is
    // read at byte 4 and the data from byte 6; the first four bytes are not used.
    if (!PSAddInjection(pdev, kInjectionPrologPoint, 0, static_cast<const BYTE*>(pvIn) + 6, n))
        return Refuse(ERROR_NOT_ENOUGH_MEMORY, kFailed);
    pdev->dev.fPrivatePassthrough = TRUE;
    return n;
}

ULONG HeaderDownload(PDEV* pdev) {
    // The first call just marks the job as a header job and writes nothing. A further call,
    // finding the mark, writes the document setup and the header page resource.
    if (!(pdev->fPageState & PSPAGE_HEADER_JOB)) {
        pdev->fPageState |= PSPAGE_HEADER_JOB;
        return 1;
    }
    WriteDocumentSetup(pdev);
    PSWriteResource(pdev, kHeaderPageResource);
    return 1;
}

ULONG FaxData(PDEV* pdev, ULONG cjIn, void* pvIn, ULONG cjOut, void* pvOut) {
    MCB* mcb = pdev->pMCB;
    PFN_ModelGenericCallBack hook = mcb ? mcb->pfnModelGenericCallBack : nullptr;
    if (!hook)
        return Refuse(ERROR_NOT_SUPPORTED, 0);
    // A missing buffer is passed on with size 0, whatever length the caller gave, so the hook is
    // not told of bytes that do not exist.
    GenericCallBackBuffers io{pvIn, pvOut, pvIn ? cjIn : 0, pvOut ? cjOut : 0};
    ULONG answer = static_cast<ULONG>(hook(mcb, pdev, 0, GENERICCB_FAX_DATA, pdev->pSettings, &io));
    PSSettingsChanged(pdev);   // the model's hook may store settings
    return answer;
}

// ---- embedded EPS --------------------------------------------------------------------------------

// One number of a bounding box: optional "-", digits, optional "." and up to five digits.
bool ParseNumber(const CHAR*& p, const CHAR* end, double* out) {
    const CHAR* q = p;
    bool negative = false;
    if (q < end && *q == '-') {
        negative = true;
        ++q;
    }
    // At least one digit must come first, so "(atend)", ".5" and "+3" are refused. `p` moves on
    // success only, so after a failure the caller still stands where it was.
    if (q >= end || *q < '0' || *q > '9')
        return false;
    double v = 0;
    while (q < end && *q >= '0' && *q <= '9')
        v = v * 10 + (*q++ - '0');
    if (q < end && *q == '.') {
        ++q;
        double scale = 0.1;
        for (int i = 0; i < 5 && q < end && *q >= '0' && *q <= '9'; ++i, scale /= 10)
            v += (*q++ - '0') * scale;
    }
    *out = negative ? -v : v;
    p = q;
    return true;
}

bool FindBoundingBox(const CHAR* data, DWORD length, double box[4]) {
    static const CHAR kComment[] = "%%BoundingBox:";
    const DWORD n = sizeof(kComment) - 1;
    const CHAR* end = data + length;
    // The remaining length is tested before each compare, so memcmp never reads past the data. The
    // file is searched byte by byte, which finds the comment behind a binary preamble as well.
    for (const CHAR* at = data; static_cast<DWORD>(end - at) >= n; ++at) {
        if (memcmp(at, kComment, n) != 0)
            continue;
        const CHAR* p = at + n;
        int i = 0;
        for (; i < 4; ++i) {
            while (p < end && (*p == ' ' || *p == '\t'))
                ++p;
            // A comment that does not give four numbers, such as "%%BoundingBox: (atend)", is left
            // and the search goes on, so the one in the trailer is used.
            if (!ParseNumber(p, end, &box[i]))
                break;
        }
        if (i == 4)
            return true;
    }
    return false;
}

// 24.8 fixed point of a matrix element, held to the range of the format.
LONG Fixed(double v) {
    // Rounds to the nearest 1/256: 1.5 gives 384 and -0.25 gives -64. The limits are tested on the
    // double, because converting a value outside LONG's range is undefined.
    double scaled = std::floor(v * 256.0 + 0.5);
    if (scaled > 2147483647.0)
        return 0x7FFFFFFF;
    if (scaled < -2147483647.0)
        return -0x7FFFFFFF;
    return static_cast<LONG>(scaled);
}

ULONG EmbeddedEPS(PDEV* pdev, CLIPOBJ* clip, RECTL* rect, ULONG cjIn, const void* pvIn) {
    if (!PSPassThroughAllowed(pdev))
        return kFailed;
    if (!pvIn || cjIn < kEPSHeaderSize)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    DWORD size = ReadU32(pvIn, 0);
    DWORD level = ReadU32(pvIn, 4);
    // The stated size includes the 32-byte header, so it must lie between 32 and the input length.
    // This keeps the data length from wrapping and the search inside the buffer.
    if (size < kEPSHeaderSize || size > cjIn)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    const PSL2DataBlock* psl2 = PSModelPSL2Data(pdev->pMCB);
    DWORD modelLevel = psl2 ? psl2->dwEPSLanguageLevel : 0;
    // A stated model level must reach the file's level: 3 takes a level 2 file, 1 does not. A
    // model level of 0 gives no information, so files of level 0 and 1 are taken and level 2 and
    // above are refused.
    if (modelLevel < level && (modelLevel != 0 || level >= 2))
        return Refuse(ERROR_NOT_SUPPORTED, 0);
    POINTFIX pt[3];
    memcpy(pt, static_cast<const BYTE*>(pvIn) + 8, sizeof(pt));
    const CHAR* data = static_cast<const CHAR*>(pvIn) + kEPSHeaderSize;
    DWORD length = size - kEPSHeaderSize;
    double box[4];
    // A box without width or height cannot be mapped onto the target.
    if (!FindBoundingBox(data, length, box) || box[2] == box[0] || box[1] == box[3])
        return Refuse(ERROR_INVALID_PARAMETER, 0);

    RECTL bounds{};
    // These two scopes last until the function returns and end in reverse order, the graphics
    // state first and then the clip. The checks that can refuse the call stand above them, so a
    // refused file writes neither.
    PSClipScope clipped(pdev, clip, &bounds, rect);
    PSGStateScope placed(pdev);
    double llx = box[0], lly = box[1], urx = box[2], ury = box[3];
    // Solves the matrix that puts the box's upper left, upper right and lower left corners on the
    // three target points, given in 1/16 units. For box 0 0 100 50 and targets (0,0), (3200,0),
    // (0,1600), a is 2, d is -2 and f is 100, so corner (100,0) lands at (200,100). The negative d
    // turns PostScript's upward y into the device's downward one.
    double a = (pt[1].x - pt[0].x) / (16.0 * (urx - llx));
    double b = (pt[1].y - pt[0].y) / (16.0 * (urx - llx));
    double c = (pt[2].x - pt[0].x) / (16.0 * (lly - ury));
    double d = (pt[2].y - pt[0].y) / (16.0 * (lly - ury));
    double e = pt[0].x / 16.0 - a * llx - c * ury;
    double f = pt[0].y / 16.0 - b * llx - d * ury;
    PSWriteString(pdev, "[", PSWRITE_DRIVER);
    PSPrintf(pdev, "%f %f %f %f %f %f", Fixed(a), Fixed(b), Fixed(c), Fixed(d), Fixed(e), Fixed(f));
    PSWriteString(pdev, "] concat\n", PSWRITE_DRIVER);
    PSBeginEPSF(pdev);
    // Pushed after the driver's opening text and popped before its closing text, so the filter
    // covers nothing but the file's own bytes.
    BOOL tbcp = !pdev->fSectionOpen && pdev->dev.fOutputProtocol >= 2 && PSPushFilter(pdev, FILTER_TBCP, nullptr);
    // The file goes in as an embedded document, so that its own structure comments
    // ("%%BoundingBox:", "%%EOF") do not count as the job's; the next driver write closes it.
    BOOL ok = length == 0 || PSWrite(pdev, data, length, PSWRITE_APPLICATION);
    // A file whose last line has no line end would run into the driver's next text; if that line
    // were a comment, it would swallow the text.
    if (ok && length && data[length - 1] != '\n' && data[length - 1] != '\r')
        ok = PSWrite(pdev, "\n", 1, PSWRITE_APPLICATION);
    if (tbcp)
        PSPopFilter(pdev);
    // Runs after a failed write too, so that what PSBeginEPSF opened is closed again. The failure
    // shows in the answer.
    PSEndEPSF(pdev);
    return ok ? 1 : 0;
}

// ---- the escapes of slot 18: support and dispatch -----------------------------------------------------

// One call of slot 18 as a handler sees it.
struct EscapeCall {
    // The buffers and lengths are the caller's, passed on unchecked. Each handler tests for null
    // and for size itself, and the reserved escapes without a handler are turned away before a
    // call is built.
    PDEV* pdev;
    SURFOBJ* surface;
    ULONG escape;
    ULONG cjIn;
    PVOID pvIn;
    ULONG cjOut;
    PVOID pvOut;
};

// When an escape is supported.
enum class Offered {
    Always,
    PassthroughAllowed,      // the model lets applications send PostScript
    GdiCentric,              // PASSTHROUGH: unless the application said it is PostScript-centric
    PostScriptCentric,       // POSTSCRIPT_PASSTHROUGH: identified, and passthrough allowed
};

struct EscapeEntry {
    ULONG escape;
    Offered offered;
    // A plain function pointer, so the table's lambdas must not capture anything; what a handler
    // needs reaches it through the EscapeCall.
    ULONG (*handle)(const EscapeCall& c);   // null: supported, without an effect
};

ULONG SetDrawMode(PDEV* pdev, DWORD bit, const EscapeCall& c, bool needsInput) {
    if (needsInput && (!c.pvIn || c.cjIn < 2))
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    // A non-zero first word sets the mode bit and zero clears it. Where input is not required, a
    // missing or short buffer also clears the bit.
    if (c.pvIn && c.cjIn >= 2 && ReadU16(c.pvIn))
        pdev->fMode |= bit;
    else
        pdev->fMode &= ~bit;
    return 1;
}

ULONG Identify(const EscapeCall& c) {
    if (!c.pvIn || c.cjIn < 4)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    DWORD mode = ReadU32(c.pvIn);
    // An unknown value does not leave the previous choice standing: it goes back to "not set" and
    // the escape answers 0.
    c.pdev->dev.iIdentifyMode = mode <= 1 ? static_cast<LONG>(mode) : -1;
    return mode <= 1 ? 1 : 0;
}

ULONG Technology(const EscapeCall& c) {
    if (!c.pvOut || c.cjOut < 11)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    // Ten characters and the NUL.
    memcpy(c.pvOut, "PostScript", 11);
    return 1;
}

ULONG BeginPath(const EscapeCall& c) {
    // Brackets may nest, and the outermost one alone changes the flag. Two begins and two ends
    // answer 1, 2, 1, 0, and the path is complete at the 0.
    if (++c.pdev->esc.cPathNesting == 1)
        c.pdev->fPageState |= PSPAGE_PATH_ESCAPE;
    return static_cast<ULONG>(c.pdev->esc.cPathNesting);
}

ULONG EndPath(const EscapeCall& c) {
    // An end without a begin leaves the depth at 0, so it cannot make a later begin start below
    // zero.
    if (c.pdev->esc.cPathNesting > 0 && --c.pdev->esc.cPathNesting == 0)
        c.pdev->fPageState &= ~PSPAGE_PATH_ESCAPE;
    return static_cast<ULONG>(c.pdev->esc.cPathNesting);
}

ULONG StartSheet(const EscapeCall& c) {
    // The flag is raised before the page is started, so that the page start already finds it set.
    c.pdev->fPageState |= PSPAGE_NEW_SHEET;
    PSStartPageOf(c.pdev);
    return 1;
}

ULONG SendSheet(const EscapeCall& c) {
    PSSendPageOf(c.pdev);
    return 1;
}

ULONG JobFinishValue(const EscapeCall& c) { return JobFinishValues(c.pdev, c.escape, c.cjIn, c.pvIn); }

// Every escape of slot 18 (QUERYESCSUPPORT itself included), its support rule and its handler.
const EscapeEntry kEscapes[] = {
    {kQueryEscSupport, Offered::Always, nullptr},   // answered before the table is searched
    {kSetCopyCount, Offered::Always,
     [](const EscapeCall& c) { return SetCopyCount(c.pdev, c.cjIn, c.pvIn, c.cjOut, c.pvOut); }},
    {kGetDeviceUnits, Offered::Always, [](const EscapeCall& c) { return GetDeviceUnits(c.pdev, c.cjOut, c.pvOut); }},
    {kBeginPath, Offered::Always, BeginPath},
    {kClipToPath, Offered::Always, [](const EscapeCall& c) { return ClipToPath(c.pdev, c.cjIn, c.pvIn); }},
    {kEndPath, Offered::Always, EndPath},
    {ESCAPE_GET_DEVMODE, Offered::Always, [](const EscapeCall& c) { return GetDevmode(c.pdev, c.cjOut, c.pvOut); }},
    {ESCAPE_SET_DEVMODE, Offered::Always, [](const EscapeCall& c) { return SetDevmode(c.pdev, c.cjIn, c.pvIn); }},
    {ESCAPE_GET_DEVMODE_SIZE, Offered::Always, [](const EscapeCall& c) { return c.pdev->cbSettings; }},
    {ESCAPE_QUERY_INSTRUCTION_PAGE, Offered::Always,
     [](const EscapeCall& c) { return static_cast<ULONG>(c.pdev->dev.jf.iSheetNumber); }},
    {ESCAPE_WATERMARK_MODE, Offered::Always, [](const EscapeCall& c) { return WatermarkMode(c.pdev, c.cjIn, c.pvIn); }},
    {ESCAPE_PS_SHIFT_ORIGIN, Offered::Always, [](const EscapeCall& c) { return ShiftOrigin(c.pdev, c.cjIn, c.pvIn); }},
    {ESCAPE_PS_START_PAGE, Offered::Always, StartSheet},
    {ESCAPE_PS_SEND_PAGE, Offered::Always, SendSheet},
    {ESCAPE_JF_SHEET_TOTAL, Offered::Always, JobFinishValue},
    {ESCAPE_JF_PLAN_SHEETS, Offered::Always, JobFinishValue},
    {ESCAPE_JF_FLUSH, Offered::Always, [](const EscapeCall& c) { return JobFinishFlush(c.pdev); }},
    {ESCAPE_JF_INSTRUCTION_SHEETS, Offered::Always, JobFinishValue},
    {ESCAPE_JF_SHEET_NUMBER, Offered::Always, JobFinishValue},
    {ESCAPE_JF_SHEET_STATE, Offered::Always, JobFinishValue},
    {ESCAPE_JF_BOUNDING_BOX, Offered::Always,
     [](const EscapeCall& c) { return JobFinishBoundingBox(c.pdev, c.cjIn, c.pvIn); }},
    {ESCAPE_DOWNLOAD_HEADER, Offered::Always, [](const EscapeCall& c) { return HeaderDownload(c.pdev); }},
    {ESCAPE_FAX_DATA, Offered::Always,
     [](const EscapeCall& c) { return FaxData(c.pdev, c.cjIn, c.pvIn, c.cjOut, c.pvOut); }},
    {kPassthrough, Offered::GdiCentric,
     [](const EscapeCall& c) { return PassthroughData(c.pdev, c.escape, c.cjIn, c.pvIn); }},
    {kPostScriptPassthrough, Offered::PostScriptCentric,
     [](const EscapeCall& c) { return PassthroughData(c.pdev, c.escape, c.cjIn, c.pvIn); }},
    {kGetTechnology, Offered::PassthroughAllowed, Technology},
    {kEpsPrinting, Offered::PassthroughAllowed,
     [](const EscapeCall& c) { return SetDrawMode(c.pdev, PSMODE_POINT_UNITS, c, false); }},
    {kPostScriptData, Offered::PassthroughAllowed,
     [](const EscapeCall& c) { return PassthroughData(c.pdev, c.escape, c.cjIn, c.pvIn); }},
    {kPostScriptIgnore, Offered::PassthroughAllowed,
     [](const EscapeCall& c) { return SetDrawMode(c.pdev, PSMODE_POSTSCRIPT_IGNORE, c, true); }},
    {kReserved520, Offered::PassthroughAllowed, nullptr},
    {kDownloadHeader, Offered::PassthroughAllowed,
     [](const EscapeCall& c) { return DownloadHeader(c.pdev, c.surface, c.cjOut, c.pvOut); }},
    {kPostScriptIdentify, Offered::PassthroughAllowed, Identify},
    {kPostScriptInjection, Offered::PassthroughAllowed,
     [](const EscapeCall& c) { return PostScriptInjection(c.pdev, c.cjIn, c.pvIn); }},
    {kReserved4565, Offered::PassthroughAllowed, nullptr},
    {kReserved4565 + 1, Offered::PassthroughAllowed, nullptr},
    {kReserved4567, Offered::PassthroughAllowed, nullptr},
    {kSpclPassthrough2, Offered::PassthroughAllowed,
     [](const EscapeCall& c) { return PrivatePassthrough(c.pdev, c.cjIn, c.pvIn); }},
    {ESCAPE_EPS_PRINTING, Offered::PassthroughAllowed,
     [](const EscapeCall& c) { return SetDrawMode(c.pdev, PSMODE_POINT_UNITS, c, false); }},
};

// The entry of a supported escape, else null.
const EscapeEntry* SupportedEscape(PDEV* pdev, ULONG escape) {
    // Support queries and real calls both go through this search, so an escape reported as
    // unsupported is not carried out either. An escape that is listed but not offered at the
    // moment looks the same as an unknown one.
    for (const EscapeEntry& e : kEscapes) {
        if (e.escape != escape)
            continue;
        switch (e.offered) {
        case Offered::Always: return &e;
        case Offered::PassthroughAllowed: return PSPassThroughAllowed(pdev) ? &e : nullptr;
        case Offered::GdiCentric: return pdev->dev.iIdentifyMode != 1 ? &e : nullptr;
        case Offered::PostScriptCentric:
            return pdev->dev.iIdentifyMode != 0 && PSPassThroughAllowed(pdev) ? &e : nullptr;
        }
    }
    return nullptr;
}

}  // namespace

// ---- slot 18 ---------------------------------------------------------------------------------------

ULONG WINAPI PSEscape(SURFOBJ* surface, ULONG escape, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut) {
    PDEV* pdev = PSDeviceOfSurface(surface);
    if (!pdev)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    // Only the low 16 bits name the escape, so 0x10013 is handled as 19.
    escape &= 0xFFFF;
    if (escape == kQueryEscSupport) {
        if (!pvIn || cjIn < 2)
            return Refuse(ERROR_INVALID_PARAMETER, 0);
        ULONG asked = ReadU16(pvIn);
        // For SETCOPYCOUNT the answer to a support query is the largest number of copies, not just
        // 1.
        if (asked == kSetCopyCount)
            return static_cast<ULONG>(pdev->dev.iMaxCopies);
        return SupportedEscape(pdev, asked) ? 1 : 0;
    }
    const EscapeEntry* entry = SupportedEscape(pdev, escape);
    if (!entry || !entry->handle)
        return kFailed;   // 520 and 4565-4567: supported, without an effect
    return entry->handle(EscapeCall{pdev, surface, escape, cjIn, pvIn, cjOut, pvOut});
}

// ---- slot 19 ---------------------------------------------------------------------------------------

ULONG WINAPI PSDrawEscape(SURFOBJ* surface, ULONG escape, CLIPOBJ* clip, RECTL* rect, ULONG cjIn, PVOID pvIn) {
    PDEV* pdev = PSDeviceOfSurface(surface);
    if (!pdev)
        return Refuse(ERROR_INVALID_PARAMETER, 0);
    // Cut to 16 bits as in slot 18. The lists of the two slots are separate: a query here reports
    // the query itself and the embedded EPS escape, and nothing from the slot 18 table.
    escape &= 0xFFFF;
    if (escape == kQueryEscSupport) {
        if (!pvIn || cjIn < 2)
            return Refuse(ERROR_INVALID_PARAMETER, 0);
        ULONG asked = ReadU16(pvIn);
        return (asked == kQueryEscSupport || asked == kEncapsulatedPostScript) ? 1 : 0;
    }
    if (escape == kEncapsulatedPostScript)
        return EmbeddedEPS(pdev, clip, rect, cjIn, pvIn);
    return kFailed;
}

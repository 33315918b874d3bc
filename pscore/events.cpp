// Document and page events: StartDoc, the document setup, StartPage with the page output
// start, SendPage, EndDoc, the page setup line and the document title.
#include <cstring>

#include "convert.h"
#include "writers.h"
#include "device.h"
#include "events.h"
#include "interp.h"
#include "settings.h"
#include "gstate.h"
#include "modeldata/mcb.h"
#include "modeldata/programs.h"

namespace {

// Turns document and page events into PostScript output by running event programs and writing a
// few literal operators around them. StartDoc resets the job state and may write the setup at
// once; otherwise the first page's output start writes it. The page start and SendPage share the
// counters in pdev->dev and the bits in fMode and fPageState, which decide when a sheet opens and
// closes and keep steps from running twice. EndDoc closes a sheet left partly filled, ends the job
// and clears that state, so the next document starts afresh.
const CHAR kUniversalExit[] = "\x1B%-12345X";

inline BOOL Aborted(const PDEV* pdev) { return (pdev->fMode & PSMODE_ABORT) != 0; }

// Consulted before the sheet and logical-page start programs. The counters still advance when it
// returns TRUE, so page accounting does not depend on it.
BOOL NoPagePrograms(PDEV* pdev) {
    return (pdev->fPageState & PSPAGE_HEADER_JOB) || PSGetOption(pdev, sid::fDownloadingFont);
}

// A new sheet starts with this page.
BOOL NewSheet(PDEV* pdev) {
    PSDeviceState& d = pdev->dev;
    // Zero means not yet determined, so the model data is looked up once and the answer cached: -1
    // when it has a logical-page start program, 1 when it has none or there is no data block. With
    // 1, each page is a sheet of its own.
    if (d.iLayoutKind == 0) {
        const PSL2DataBlock* psl2 = PSModelPSL2Data(pdev->pMCB);
        d.iLayoutKind = (psl2 && psl2->ActStartLogicalPage) ? -1 : 1;
    }
    if (d.iLayoutKind == 1 || d.counters.iCell == 0 || d.iPagesPerSheet <= 1)
        return TRUE;
    // Part way through a sheet, a new one starts only if the job continues after a reset and one
    // of the two page-state bits asks for it.
    return (pdev->fMode & PSMODE_RESET_CONTINUES) && (pdev->fPageState & (PSPAGE_NEW_SHEET | PSPAGE_SIDE_CHECK));
}

void ShadowAtBoundary(PDEV* pdev) {
    if (pdev->dev.fShadowAtPageBoundary)
        PSCopyToShadow(pdev, pdev->pSettings);
}

void SetJobFinishItem(PDEV* pdev, DWORD id, LONG value) { PSSetOption(pdev, id, value); }

}  // namespace

void PSCopyToShadow(PDEV* pdev, const BYTE* block) {
    BYTE* shadow = PSShadow(pdev);
    // The caller may pass the shadow itself, and memcpy must not be given overlapping ranges. Any
    // other block must hold at least cbSettings bytes.
    if (block != shadow)
        memcpy(shadow, block, pdev->cbSettings);
}

// Overwrites the whole shadow with 0xFF bytes, so it no longer mirrors the settings until
// PSCopyToShadow fills it again.
void PSInvalidateShadow(PDEV* pdev) { memset(PSShadow(pdev), 0xFF, pdev->cbSettings); }

// Builds a title that can be placed in both a PJL value and a PostScript string. A null name
// leaves it empty, and a long one is cut. For example, a(b" becomes a\(b*.
void PSSetDocumentTitle(PDEV* pdev, LPCWSTR name) {
    CHAR* title = pdev->szTitle;
    memset(title, 0, sizeof(pdev->szTitle));
    if (!name)
        return;
    CHAR text[160];
    INT n = PSUnicodeToAnsi(text, name, 160);
    if (n < 0)
        n = 0;
    if (n > 159)
        n = 159;
    text[n] = 0;
    // The converted count may include a terminator or run past one, so the length is measured
    // again up to the first zero byte.
    n = static_cast<INT>(strnlen(text, 159));
    // Control and 8-bit bytes become "*"; so does the double quote, which would end the quoted
    // PJL value that carries the title; "(", ")" and "\" are escaped for the PostScript string.
    DWORD out = 0;
    for (INT i = 0; i < n; ++i) {
        BYTE b = static_cast<BYTE>(text[i]);
        CHAR piece[2];
        DWORD len = 1;
        if (b < 32 || b >= 127 || b == '"') {
            piece[0] = '*';
        } else if (b == '(' || b == ')' || b == '\\') {
            piece[0] = '\\';
            piece[1] = static_cast<CHAR>(b);
            len = 2;
        } else {
            piece[0] = static_cast<CHAR>(b);
        }
        // Checked for the whole piece, so a backslash is never stored without the character it
        // escapes. It also leaves room for the final zero.
        if (out + len > sizeof(pdev->szTitle) - 2)
            break;
        memcpy(title + out, piece, len);
        out += len;
    }
    title[out] = 0;
}

// ---- StartDoc -------------------------------------------------------------------------------------------

BOOL WINAPI PSStartDoc(SURFOBJ* surface, LPWSTR docName, DWORD) {
    PDEV* pdev = PSDeviceOfSurface(surface);
    if (!pdev) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PSDeviceState& d = pdev->dev;
    d.counters.fStripPassthrough = TRUE;
    pdev->fMode |= PSMODE_DOC_STARTED;
    PSUpdatePageGeometry(pdev);
    BOOL continues = (pdev->fMode & PSMODE_RESET_CONTINUES) != 0;
    // After a reset within the same job the counters, page state and title must carry on, so only
    // a fresh document clears them.
    if (!continues) {
        pdev->dwSheetCounter = 0;
        d.counters.iCell = 0;
        d.counters.iSideCounter = 0;
        d.counters.iPageCounter = 0;
        d.counters.iRememberedSide = 0;
        d.counters.iPageComments = 0;
        pdev->fPageState = 0;
        pdev->fMode &= 0xF8B131FFu;
        if (docName)
            PSSetDocumentTitle(pdev, docName);
    }
    const PSL2DataBlock* psl2 = PSModelPSL2Data(pdev->pMCB);
    BOOL channelTest = TRUE;
    if (psl2 && psl2->lChannelTestWord > 0 &&
        PSGetSettingWord(pdev, pdev->pSettings, static_cast<DWORD>(psl2->lChannelTestWord)) == psl2->lChannelTestValue)
        channelTest = FALSE;
    // All three conditions are needed. The channel test fails only when the model names a settings
    // word and that word holds the model's test value.
    d.fASCII85Binary = PSGetOption(pdev, sid::fOutputProtocol) == 1 && !pdev->fSectionOpen && channelTest;
    pdev->fBinaryTokens =
        psl2 && psl2->dwTokenisedPSWord && PSGetSettingWord(pdev, pdev->pSettings, psl2->dwTokenisedPSWord) != 0;
    if (!continues)
        ShadowAtBoundary(pdev);
    if (d.fSetupAtStartDoc && !(pdev->fMode & PSMODE_POINT_UNITS)) {
        // While this flag is set PSPageOutputStart returns early, so output written by the setup
        // cannot start a page in the middle of it.
        d.fSetupRunning = TRUE;
        PSDocumentSetup(pdev);
        d.fSetupRunning = FALSE;
        pdev->fMode |= PSMODE_SETUP_WRITTEN;
    }
    return TRUE;
}

// Runs once per document: fSetupDone is set before any program runs, so a nested or later call
// returns TRUE at once. PSEndDoc clears it again.
BOOL PSDocumentSetup(PDEV* pdev) {
    PSDeviceState& d = pdev->dev;
    if (d.fSetupDone)
        return TRUE;
    d.fSetupDone = TRUE;
    PSRunEvent(pdev, PSEVENT_STARTDOC_SPOOL);
    if (PSGetOption(pdev, sid::fJobControl) == 0 && PSGetOption(pdev, sid::iOutputDestination) != 2 &&
        PSGetOption(pdev, sid::iMacroMode) == 0)
        PSRunEvent(pdev, PSEVENT_JCL_PROLOG);
    if (PSGetOption(pdev, sid::fDownloadingFont) == 0) {
        d.fSetupOpen = TRUE;
        PSRunEvent(pdev, PSEVENT_STARTDOC);
        // Redefining showpage as an empty procedure stops later showpage calls from ejecting a
        // page, and the moveto supplies a current point.
        if (PSEncapsulatedOrForm(pdev, pdev->pSettings))
            PSWriteString(pdev, "/showpage {} def\n0 0 moveto\n", PSWRITE_DRIVER);
        // The translation brings the turned page back into positive coordinates. With cxPaper at
        // 792 points and cyPaper at 612, the 90 degree case puts the origin at (612, 0) and the
        // far corner at (0, 792); the -90 degree case puts the origin at (0, 792).
        if (PSPointUnits(pdev) && PSGetOption(pdev, sid::iOrientation) != 0) {
            PSWriteString(pdev, "%%BeginSetup\n", PSWRITE_DRIVER);
            if (PSGetOption(pdev, sid::fRotatedLandscape))
                PSPrintf(pdev, "-90 rotate -%f 0 translate\n", pdev->geometryJob.cxPaper);
            else
                PSPrintf(pdev, "90 rotate 0 -%f translate\n", pdev->geometryJob.cyPaper);
            PSWriteString(pdev, "%%EndSetup\n", PSWRITE_DRIVER);
        }
    }
    pdev->fMode &= ~PSMODE_RESET_CONTINUES;
    return !Aborted(pdev);
}

// ---- StartPage ---------------------------------------------------------------------------------------------

BOOL PSPageOutputStart(PDEV* pdev) {
    PSDeviceState& d = pdev->dev;
    if ((pdev->fPageState & (PSPAGE_OUTPUT_BEGUN | PSPAGE_DOC_ENDING)) || (pdev->fMode & PSMODE_JOB_FINISHED) ||
        !(pdev->fMode & PSMODE_IN_PAGE) || d.fSetupRunning)
        return !Aborted(pdev);
    // Set before any program runs, so a call made during the steps below returns at the top.
    // PSSendPageOf clears it for the next page.
    pdev->fPageState |= PSPAGE_OUTPUT_BEGUN;
    if (Aborted(pdev))
        return FALSE;
    if ((pdev->fMode & PSMODE_APP_OWNS_JOB) || PSPointUnits(pdev))
        return TRUE;
    // Covers jobs whose setup was not written in PSStartDoc. It has to come before the first sheet
    // and page programs.
    if (d.counters.iPageCounter == 0 && !(pdev->fMode & PSMODE_SETUP_WRITTEN)) {
        d.fSetupRunning = TRUE;
        BOOL ok = PSDocumentSetup(pdev);
        d.fSetupRunning = FALSE;
        pdev->fMode |= PSMODE_SETUP_WRITTEN;
        if (!ok)
            return FALSE;
    }
    // Read now because the bit is cleared below, after it has also steered the cell counting.
    BOOL forced = (pdev->fPageState & PSPAGE_NEW_SHEET) != 0;
    if (NewSheet(pdev)) {
        if (!NoPagePrograms(pdev))
            PSRunEvent(pdev, PSEVENT_STARTPAGE);
        pdev->dwSheetCounter++;
        pdev->fPageState |= PSPAGE_SHEET_BEGUN;
    }
    d.counters.iPageCounter++;
    if (!NoPagePrograms(pdev))
        PSRunEvent(pdev, PSEVENT_START_LOGICAL_PAGE);
    if (!forced)
        d.counters.iCell++;
    // iCell wraps to zero on the page that fills the sheet. With four pages per sheet it reads 1,
    // 2, 3, 0 after successive starts, so zero tells PSSendPageOf to close the sheet. A forced
    // page gets zero directly.
    if (d.counters.iCell >= d.iPagesPerSheet || forced)
        d.counters.iCell = 0;
    if (d.counters.iCell == 0)
        d.counters.iSideCounter++;
    pdev->fPageState &= ~(PSPAGE_NEW_SHEET | PSPAGE_SIDE_CHECK);
    pdev->fMode |= 0x8000u;
    pdev->fMode &= ~PSMODE_RESET_CONTINUES;
    ShadowAtBoundary(pdev);
    return !Aborted(pdev);
}

// PSMODE_IN_PAGE has to be set before PSPageOutputStart, which otherwise returns without starting
// anything. fInPage is set only if the job was not aborted.
BOOL PSStartPageOf(PDEV* pdev) {
    PSSettingsChanged(pdev);
    pdev->dev.counters.iPageNumber++;
    pdev->fMode &= ~PSMODE_POSTSCRIPT_IGNORE;
    pdev->fMode |= PSMODE_IN_PAGE;
    PSPageOutputStart(pdev);
    if (Aborted(pdev))
        return FALSE;
    pdev->fInPage = TRUE;
    return TRUE;
}

BOOL WINAPI PSStartPage(SURFOBJ* surface) {
    PDEV* pdev = PSDeviceOfSurface(surface);
    if (!pdev) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PSStartPageOf(pdev);
}

// ---- SendPage -----------------------------------------------------------------------------------------------

BOOL PSSendPageOf(PDEV* pdev) {
    PSDeviceState& d = pdev->dev;
    pdev->fInPage = FALSE;
    if (PSGetOption(pdev, sid::fDownloadingFont) || (pdev->fMode & (PSMODE_JOB_FINISHED | PSMODE_APP_OWNS_JOB)) ||
        PSPointUnits(pdev))
        return TRUE;
    // A header-download job runs no sheet or logical-page programs: its header page shows itself.
    const bool pagePrograms = !(pdev->fPageState & PSPAGE_HEADER_JOB);
    // Defined before the end programs run, so they can read it: 1 when this page completes the
    // sheet, 0 while cells remain.
    PSPrintf(pdev, "/fNUpDone %d def\r\n", d.counters.iCell <= 0 ? 1 : 0);
    if (d.counters.iCell > 0) {
        if (pagePrograms)
            PSRunEvent(pdev, PSEVENT_END_LOGICAL_PAGE);
    } else {
        d.counters.iSideCounter++;
        // A negative cell is the mark PSEndDoc sets for a partly filled sheet. The sheet is
        // ejected directly, and the zero lets the sheet-closing block below run.
        if (d.counters.iCell < 0) {
            PSWriteString(pdev, "showpage\n", PSWRITE_DRIVER);
            d.counters.iCell = 0;
        } else if (pagePrograms) {
            PSRunEvent(pdev, PSEVENT_END_LOGICAL_PAGE);
        }
    }
    if (d.counters.iCell == 0 || d.iLayoutKind == 1) {
        pdev->fPageState &= ~PSPAGE_SHEET_BEGUN;
        // Such output holds a single sheet: once PSMODE_JOB_FINISHED is set, later page starts and
        // SendPage calls return early.
        if (PSEncapsulatedOrForm(pdev, pdev->pSettings)) {
            if (pdev->fMode & 0x200u)
                pdev->fMode &= ~(0x200u | 0x400u | 0x800u);
            pdev->fMode |= PSMODE_JOB_FINISHED;
        }
        if (pagePrograms)
            PSRunEvent(pdev, PSEVENT_ENDPAGE);
    }
    PSResetGState(pdev);
    // With either setting, the record of sent resources is dropped after each page instead of
    // lasting for the whole document.
    if (PSGetOption(pdev, sid::fPerPage) || PSGetOption(pdev, sid::fDSC) > 1)
        PSClearResourceSent(pdev);
    pdev->fMode &= ~0x8000u;
    pdev->fPageState &= ~PSPAGE_OUTPUT_BEGUN;
    if (d.fShadowAtSendPage)
        PSCopyToShadow(pdev, pdev->pSettings);
    // Both may have come from an escape: they stop at the largest value.
    d.jf.iPageNumber = PSSum(d.jf.iPageNumber, 1);
    d.jf.iSheetNumber = PSSum(d.jf.iSheetNumber, 1);
    SetJobFinishItem(pdev, sid::iPhysicalPageNumber, d.jf.iPageNumber);
    SetJobFinishItem(pdev, sid::iJobPageNumber, d.jf.iSheetNumber);
    return TRUE;
}

BOOL WINAPI PSSendPage(SURFOBJ* surface) {
    PDEV* pdev = PSDeviceOfSurface(surface);
    if (!pdev) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return PSSendPageOf(pdev);
}

// ---- EndDoc --------------------------------------------------------------------------------------------------

BOOL WINAPI PSEndDoc(SURFOBJ* surface, FLONG) {
    PDEV* pdev = PSDeviceOfSurface(surface);
    if (!pdev) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PSDeviceState& d = pdev->dev;
    // Set first, so nothing written while closing the job can start another page through
    // PSPageOutputStart.
    pdev->fPageState |= PSPAGE_DOC_ENDING;
    PSFinishFontDownload(pdev);
    BOOL epsOrForm = PSEncapsulatedOrForm(pdev, pdev->pSettings);
    if (PSGetOption(pdev, sid::fDownloadingFont) == 0 && (pdev->fMode & PSMODE_SETUP_WRITTEN)) {
        // The sheet is still open if its last cells were never filled, for example after two pages
        // of four.
        if (pdev->fPageState & PSPAGE_SHEET_BEGUN) {
            d.counters.iCell = -1;
            PSSendPageOf(pdev);
        }
        // The -1 set above remains if PSSendPageOf returned early, and in that case the page is
        // ejected here.
        if (d.counters.iCell != 0 || epsOrForm || PSPointUnits(pdev))
            PSWriteString(pdev, "showpage\n", PSWRITE_DRIVER);
        // A job without page programs (a header download) still ends its setup section.
        PSCloseSetupSection(pdev);
        PSFontRestore(pdev);
        PSRunEvent(pdev, PSEVENT_ENDDOC);
    }
    if (!(pdev->fMode & PSMODE_APP_OWNS_JOB) && PSGetOption(pdev, sid::iMacroMode) == 0 &&
        PSGetOption(pdev, sid::iOutputDestination) != 2 && PSGetOption(pdev, sid::fJobControl) == 0) {
        const PSL2DataBlock* psl2 = PSModelPSL2Data(pdev->pMCB);
        // A model string replaces the universal exit sequence. If that string is present but
        // empty, nothing is written.
        if (psl2 && psl2->pdl_PStoJCL) {
            if (psl2->pdl_PStoJCL[0])
                PSWriteHexText(pdev, psl2->pdl_PStoJCL, 0);
        } else {
            PSWrite(pdev, kUniversalExit, sizeof(kUniversalExit) - 1, PSWRITE_DRIVER);
        }
    }
    PSFlush(pdev);
    PSRunEvent(pdev, PSEVENT_ENDDOC_SPOOL);
    pdev->fMode &= 0xE0C631FBu;
    pdev->fPageState &= ~0x368u;
    // Without this reset, PSDocumentSetup would return at once for the next document and write no
    // setup.
    d.fSetupDone = FALSE;
    d.fSetupOpen = FALSE;
    // The next document is a job of its own: the printer holds none of this one's definitions.
    d.fSetupResources = 0;
    PSForgetSentResources(pdev);
    PSForgetFonts(pdev);
    PSClearSuppliedFonts(pdev);
    PSInvalidateShadow(pdev);
    return TRUE;
}

// ---- page setup -------------------------------------------------------------------------------------------------

void PSWritePageSetup(PDEV* pdev, BOOL usePrivatePassthrough, BOOL usePointUnits) {
    const PSPageGeometry& g = pdev->geometryJob;
    // The two flags differ only when private passthrough is in use: pointMode still flips the
    // axes, but without pointUnits the imageable area and the device resolution apply.
    BOOL pointMode = usePointUnits && (pdev->fMode & PSMODE_POINT_UNITS);
    BOOL pointUnits = pointMode && !(usePrivatePassthrough && pdev->dev.fPrivatePassthrough);
    // The origin keeps the core's precision (1/256 point); whole points would move the page.
    LONG x, y, w, h;
    if (PSGetOption(pdev, sid::iOutputDestination) == 2 || pointUnits) {
        x = y = 0;
        // Sizes are held in 1/256 point and passed as whole points: 156672 >> 8 gives 612.
        w = g.cxPaper >> 8;
        h = g.cyPaper >> 8;
    } else {
        x = g.xImageable;
        y = g.yImageable;
        w = g.cxImageable >> 8;
        h = g.cyImageable >> 8;
    }
    // Exchanges 90 and 270, which reverses the direction of the turn; other values pass unchanged.
    INT rotation = PSGetOption(pdev, sid::wRotation);
    if (rotation == 90)
        rotation = 270;
    else if (rotation == 270)
        rotation = 90;
    BOOL landscape = PSGetOption(pdev, sid::iOrientation) != 0;
    INT mirror = PSGetOption(pdev, sid::fMirror) ? 1 : 0;
    // Point mode needs one axis reversed. Landscape gets this by toggling the mirror argument,
    // while portrait writes a flip that maps y to h - y, so with h at 792 the point y = 0 lands at
    // 792.
    if (pointMode) {
        if (landscape)
            mirror = !mirror;
        else
            PSPrintf(pdev, "0 %d translate 1 -1 scale\n", h);
    }
    PSPrintf(pdev, "%d %d %d %d %d %f %f %d %d %d %d set_sm\n", PSGetOption(pdev, sid::iScalePosition),
             PSGetOption(pdev, sid::iScale), rotation, mirror, landscape ? 1 : 0, x, y, w, h, w, h);
    // Injected code runs in the page's device units as the driver's drawing does.
    PSPrintf(pdev, "%d %d div dup scale snpx\n", 72, pointUnits ? 72 : pdev->iResolution);
}

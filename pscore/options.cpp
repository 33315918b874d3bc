// Option access: setting ids through the model's ModelGetOffsetUICB, remapped settings, the
// paper geometry and the values the core derives from the model data.
#include "convert.h"
#include "filters.h"
#include "device.h"
#include "settings.h"
#include "modeldata/depexpr.h"
#include <cstring>

namespace {

const ModelData* Root(const MCB* mcb) { return mcb ? mcb->pModelData : nullptr; }

// Null when the MCB, its model data or the PSL2 data is missing, so callers test this one result
// before they read a model field and otherwise take their own default.
const PSL2DataBlock* PSL2(const MCB* mcb) {
    const ModelData* root = Root(mcb);
    return root ? static_cast<const PSL2DataBlock*>(root->pPSL2Data) : nullptr;
}

// The value list of a remapped setting. The model's list is short, so it is searched on every
// use: a per-process cache would outlive the model data of a model library that is unloaded.
const INT* RemapList(const MCB* mcb, DWORD id) {
    const PSL2DataBlock* ps = PSL2(mcb);
    if (!ps || !ps->pMapUItoValues)
        return nullptr;
    // The list ends at the row with setting id -1. A matching row without values is passed over
    // and the search goes on.
    for (const ValueListMapRow* row = ps->pMapUItoValues; row->iSettingId != -1; ++row)
        if (row->iSettingId == static_cast<INT>(id) && row->pValues)
            return row->pValues;
    return nullptr;
}

// Turns a setting word into a byte offset in the settings block: the area in the word picks the
// base, and the offset in the word is added to it. Returns -1 when the four bytes of the setting
// would not lie wholly inside cbBlock.
LONG WordOffset(const MCB* mcb, DWORD cbBlock, DWORD word) {
    DWORD base = 0;
    switch (UICBOffsetArea(word)) {
    case UICB_AREA_PRTSTICKY:
        base = mcb ? mcb->dwDevmodeSize : 0;
        break;
    case UICB_AREA_RUNTIME:
        base = mcb ? mcb->dwRunTimeOffset : 0;
        break;
    default:
        break;
    }
    DWORD offset = UICBOffsetBytes(word);
    // The order of the tests matters because the sums are unsigned: each subtraction is made only
    // once it cannot wrap. With cbBlock 1000 and base 600, offset 396 leaves exactly 4 bytes and
    // gives 996; offset 397 leaves 3 and is refused.
    if (base > cbBlock || offset > cbBlock - base || 4 > cbBlock - base - offset)
        return -1;
    return static_cast<LONG>(base + offset);
}

DWORD BlockSize(const MCB* mcb) { return mcb ? mcb->dwUICBSize : 0; }

// All ones means that the id cannot be looked up; callers must test for it before using the word.
DWORD WordOf(const MCB* mcb, DWORD id) {
    if (!mcb || !mcb->pfnModelGetOffsetUICB)
        return 0xFFFFFFFFu;
    return mcb->pfnModelGetOffsetUICB(static_cast<INT>(id));
}

// A model-data setting word: 0 names no setting.
INT ModelWordSetting(PDEV* pdev, DWORD word, bool* present = nullptr) {
    if (present)
        *present = word != 0;
    if (!word)
        return 0;
    // The word comes straight from the model data, so there is no id to look up and no remapping:
    // the result is the stored value.
    return PSGetSettingWord(pdev->pMCB, pdev->pSettings, pdev->cbSettings, word);
}

}  // namespace

// Reads one stored INT. A missing block, a word that names no setting and an offset outside the
// block all give 0, which a caller cannot tell from a stored 0.
INT PSGetSettingWord(const MCB* mcb, const BYTE* block, DWORD cbBlock, DWORD word) {
    if (!block || word == 0xFFFFu || word == 0xFFFFFFFFu)
        return 0;
    LONG at = WordOffset(mcb, cbBlock, word);
    if (at < 0)
        return 0;
    INT v;
    // Copied bytewise, since nothing here checks that the offset is aligned for an INT.
    memcpy(&v, block + at, sizeof(v));
    return v;
}

// Reads a setting by id from the block given, which need not be the PDEV's own, and applies the
// model's remapping.
INT PSGetOptionOf(const MCB* mcb, const BYTE* block, DWORD cbBlock, DWORD id) {
    DWORD word = WordOf(mcb, id);
    if (word == 0xFFFFFFFFu)
        return 0;
    INT stored = PSGetSettingWord(mcb, block, cbBlock, word);
    if (const INT* list = RemapList(mcb, id)) {
        // list[0] is the number of values and the values follow it. With {3, 10, 20, 30} a stored
        // 1 gives 20, while a stored 3 is out of range and is returned unchanged.
        if (stored >= 0 && stored < list[0])
            return list[1 + stored];
    }
    return stored;
}

INT PSGetOption(PDEV* pdev, DWORD id) {
    if (!pdev)
        return 0;
    return PSGetOptionOf(pdev->pMCB, pdev->pSettings, pdev->cbSettings, id);
}

// Stores the value as given, without undoing a remapping: for a remapped id the caller passes the
// index, and PSGetOption then returns the list value. FALSE means nothing was written.
BOOL PSSetOption(PDEV* pdev, DWORD id, INT value) {
    if (!pdev || !pdev->pSettings)
        return FALSE;
    DWORD word = WordOf(pdev->pMCB, id);
    if (word == 0xFFFFFFFFu || word == 0xFFFFu)
        return FALSE;
    LONG at = WordOffset(pdev->pMCB, pdev->cbSettings, word);
    if (at < 0)
        return FALSE;
    memcpy(pdev->pSettings + at, &value, sizeof(value));
    // The cached draw settings may derive from the value just written.
    PSSettingsChanged(pdev);
    return TRUE;
}

// Fills the cache in the PDEV on first use and again after PSSettingsChanged. The reference points
// into the PDEV, so a later refill changes what the caller sees through it.
const PSDrawSettings& PSGetDrawSettings(PDEV* pdev) {
    PSDrawSettings& d = pdev->drawSettings;
    if (!d.fValid) {
        const BYTE* block = pdev->pSettings;
        d.fAllColoursToBlack = block && PSGetOption(pdev, sid::fAllColoursToBlack) != 0;
        // The settings copy starts with the DEVMODE.
        d.fColourDevice = block && PSGetOption(pdev, sid::iColourModel) != 0 &&
                          reinterpret_cast<const DEVMODEW*>(block)->dmColor == DMCOLOR_COLOR;
        d.fSubstituteFonts = PSGetOption(pdev, sid::fSubstituteFonts) != 0;
        d.fSlowFonts = PSGetOption(pdev, sid::fSlowFonts) != 0;
        d.iDownloadFontFmt = PSGetOption(pdev, sid::iDownloadFontFmt);
        d.fValid = TRUE;
    }
    return d;
}

// Only marks the cache stale; the next PSGetDrawSettings reads the values again. Code that writes
// to pSettings directly has to call this too.
void PSSettingsChanged(PDEV* pdev) {
    if (pdev)
        pdev->drawSettings.fValid = FALSE;
}

INT PSGetDownloadingFont(const MCB* mcb, const BYTE* block) {
    // There is no PDEV to give the block's size, so the size in the MCB is used as the bound.
    return PSGetOptionOf(mcb, block, BlockSize(mcb), sid::fDownloadingFont);
}

// ---- paper geometry ---------------------------------------------------------------------------

BOOL PSGetPaperGeometry(PDEV* pdev, const BYTE* block, LONG geometry[6], LONG* unitsPerInch) {
    if (!pdev || !block || !geometry)
        return FALSE;
    const MCB* mcb = pdev->pMCB;
    const ModelData* root = Root(mcb);
    if (!root || !root->pPapers || root->nPapers == 0)
        return FALSE;
    const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(block);
    bool landscape = PSGetOptionOf(mcb, block, pdev->cbSettings, sid::iOrientation) != 0;
    LONG units = root->dwUnitsPerInch ? static_cast<LONG>(root->dwUnitsPerInch) : 300;

    // {paper width, paper length, imageable width, imageable length, left, top}
    LONG size[6] = {};
    const PaperRow* row = nullptr;
    // The loop runs to the end, so with duplicate rows for a paper size the last one wins.
    for (DWORD i = 0; i < root->nPapers; ++i)
        if (root->pPapers[i].dmPaper == dm->dmPaperSize)
            row = &root->pPapers[i];
    bool fromCallback = false;
    // The model's hook is asked only about a paper that has no row. Its answer is in the order of
    // size[] and counts only if it returns 1; otherwise the first row of the table stands in.
    if (!row && mcb->pfnModelGenericCallBack) {
        LONG answer[6] = {};
        void* io[2] = {nullptr, answer};
        // The hook reads the block; it takes the model's own (non-const) view of both.
        if (mcb->pfnModelGenericCallBack(const_cast<MCB*>(mcb), pdev, 0, GENERICCB_PAPER_GEOMETRY,
                                         const_cast<BYTE*>(block), io) == 1) {
            memcpy(size, answer, sizeof(size));
            fromCallback = true;
        }
    }
    if (!fromCallback) {
        if (!row)
            row = &root->pPapers[0];
        // A row without a landscape record uses its portrait record for both orientations.
        const PaperSizeRecord* rec = landscape && row->pLandscape ? row->pLandscape : row->pPortrait;
        if (!rec)
            return FALSE;
        LONG values[6] = {rec->lWidth, rec->lLength, rec->lImageableWidth, rec->lImageableLength,
                          rec->lLeftMargin, rec->lTopMargin};
        memcpy(size, values, sizeof(size));
        if (row->dmPaper == 256) {
            // Custom paper: the size from the settings, the margins from the row.
            LONG width = PSGetOptionOf(mcb, block, pdev->cbSettings, sid::iPaperWidth);
            LONG length = PSGetOptionOf(mcb, block, pdev->cbSettings, sid::iPaperHeight);
            // The custom size is swapped for landscape before the margins are taken off, so that
            // they apply to the turned sheet.
            if (dm->dmOrientation == 2) {
                LONG t = width;
                width = length;
                length = t;
            }
            LONG left, top, right, bottom;
            // A width of -1 marks a record without a sheet size of its own. The right and bottom
            // margins cannot be worked out from it, so they mirror the left and top ones.
            if (rec->lWidth == -1) {
                left = right = rec->lLeftMargin;
                top = bottom = rec->lTopMargin;
            } else {
                left = rec->lLeftMargin;
                top = rec->lTopMargin;
                // What the record's sheet has left beyond the imageable area is the far margin.
                // Width 2550, left 50 and imageable 2450 give right 50; a custom width of 1800
                // then has an imageable width of 1700.
                right = rec->lWidth - rec->lLeftMargin - rec->lImageableWidth;
                bottom = rec->lLength - rec->lTopMargin - rec->lImageableLength;
            }
            size[0] = width;
            size[1] = length;
            size[2] = width - left - right;
            size[3] = length - top - bottom;
            size[4] = left;
            size[5] = top;
        }
    }
    // Comes after both sources of the size, so it also overrides margins supplied by the hook.
    if (PSGetOptionOf(mcb, block, pdev->cbSettings, sid::fEdge2Edge)) {
        size[2] = size[0];
        size[3] = size[1];
        size[4] = size[5] = 0;
    }
    // The output order differs from size[]: left, top, imageable width, imageable length, paper
    // width, paper length.
    geometry[0] = PSModelUnitsToPoints(size[4], units);
    geometry[1] = PSModelUnitsToPoints(size[5], units);
    geometry[2] = PSModelUnitsToPoints(size[2], units);
    geometry[3] = PSModelUnitsToPoints(size[3], units);
    geometry[4] = PSModelUnitsToPoints(size[0], units);
    geometry[5] = PSModelUnitsToPoints(size[1], units);
    if (unitsPerInch)
        *unitsPerInch = units;
    return TRUE;
}

// ---- derived values -----------------------------------------------------------------------------

DWORD PSGetPrinterMemory(PDEV* pdev) {
    // The setting is an index into the model's table, or the amount itself when there is no table.
    INT index = PSGetOption(pdev, sid::iPrinterMemory);
    const PSL2DataBlock* ps = PSL2(pdev->pMCB);
    if (!ps || !ps->pPrinterMemoryTable)
        return static_cast<DWORD>(index);
    const DWORD* table = ps->pPrinterMemoryTable;
    // table[0] is the count. With {3, 4096, 8192, 16384} index 2 gives 16384, and index 5 falls
    // back to the first entry, 4096. An empty table gives 0.
    if (index < 0 || static_cast<DWORD>(index) >= table[0])
        return table[0] ? table[1] : 0;
    return table[1 + index];
}

INT PSGetFlateLevel(PDEV* pdev) {
    const PSL2DataBlock* ps = pdev ? PSL2(pdev->pMCB) : nullptr;
    if (!ps)
        return -1;
    INT level = ModelWordSetting(pdev, ps->dwFlateLevelWord);
    // Values outside 1 to 9 become -1, including the 0 that results when the model names no
    // setting.
    return level >= 1 && level <= 9 ? level : -1;
}

void PSGetJPEGParams(PDEV* pdev, PSDCTParams* params) {
    const PSL2DataBlock* ps = PSL2(pdev->pMCB);
    // Each early return leaves params untouched, so the caller must have put its defaults there
    // first.
    if (!params || !ps || !ps->pJPEGCompressionMethod || !ps->dwJPEGCompressionWord)
        return;
    INT row = ModelWordSetting(pdev, ps->dwJPEGCompressionWord);
    if (row < 0 || static_cast<DWORD>(row) >= ps->nJPEGCompressionRows)
        return;
    // A row is three pairs of {flag, value}, so row 2 starts at LONG 12. A zero flag makes the
    // value a literal; otherwise it is the word of the setting to read.
    const LONG* r = static_cast<const LONG*>(ps->pJPEGCompressionMethod) + 6 * row;
    auto value = [&](int i) { return r[i] ? ModelWordSetting(pdev, static_cast<DWORD>(r[i + 1])) : r[i + 1]; };
    params->iQuality = value(0);
    params->fFastDCT = value(2);
    params->iSmoothing = value(4);
}

INT PSChooseBitmapCompression(PDEV* pdev, INT bpp, DWORD rowBytes, DWORD rows) {
    const PSL2DataBlock* ps = PSL2(pdev->pMCB);
    INT index = ps && ps->dwBitmapCompressionWord ? ModelWordSetting(pdev, ps->dwBitmapCompressionWord) : -1;
    // The list: one entry per choice, each {rule count, rules}, a rule 15 words.
    struct Entry {
        DWORD nRules;
        const LONG* pRules;
    };
    const Entry* list = ps ? static_cast<const Entry*>(ps->pBitmapCompressionList) : nullptr;
    // Without a usable model entry the choice rests on fCompressBitmaps alone: 4 when it is off, 0
    // when it is on.
    if (!list || index < 0 || static_cast<DWORD>(index) >= ps->nBitmapCompressionRules)
        return PSGetOption(pdev, sid::fCompressBitmaps) == 0 ? 4 : 0;
    const Entry& entry = list[index];
    const LONG* rule = nullptr;
    for (DWORD i = 0; i < entry.nRules; ++i) {
        const LONG* r = entry.pRules + 15 * i;
        // An exact depth match ends the search. A rule with depth 0 fits any depth and is kept
        // only until an exact one turns up.
        if (r[0] == bpp) {
            rule = r;
            break;
        }
        if (r[0] == 0)
            rule = r;
    }
    if (!rule)
        return 4;
    // After the depth and two size limits come three results of four words, at 3, 7 and 11. With
    // limits 1000 and 16, 20 bytes by 40 rows is 800 in total and takes the second; 8 bytes by 200
    // rows passes the total but has short rows and takes the third.
    const LONG* result = rule + 3;   // first result
    // The product is formed in 64 bits, so a large bitmap cannot wrap round and look small.
    if (static_cast<ULONGLONG>(rowBytes) * rows < static_cast<ULONG>(rule[1]))
        result = rule + 7;
    else if (rowBytes < static_cast<ULONG>(rule[2]))
        result = rule + 11;
    // A zero first word makes the second the answer itself; otherwise the second names a setting,
    // whose value goes through the result's table if there is one and the value is in range.
    if (!result[0])
        return result[1];
    INT v = ModelWordSetting(pdev, static_cast<DWORD>(result[1]));
    const LONG* table = reinterpret_cast<const LONG*>(static_cast<ULONG_PTR>(result[3]));
    if (table && v >= 0 && v < result[2])
        return table[v];
    return v;
}

DWORD PSGetGreyWeights(PDEV* pdev) {
    const PSL2DataBlock* ps = PSL2(pdev->pMCB);
    if (!ps || (!ps->dwGreyWeightsWord && !ps->pGreyWeights))
        return 0x1C974D;
    if (ps->dwGreyWeightsWord && ps->pGreyWeights) {
        INT i = ModelWordSetting(pdev, ps->dwGreyWeightsWord);
        return i >= 0 ? static_cast<const DWORD*>(ps->pGreyWeights)[i] : 0x1C974D;
    }
    // With no setting word the pointer field is not an address: it holds the weights themselves.
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(ps->pGreyWeights));
}

BOOL PSPassThroughAllowed(PDEV* pdev) {
    // 0 means not asked yet, 1 allowed, 2 refused. The setting is read once and the answer kept in
    // the PDEV.
    if (pdev->iPassThroughAllowed == 0)
        pdev->iPassThroughAllowed = PSGetOption(pdev, sid::fPassThrough) ? 1 : 2;
    return pdev->iPassThroughAllowed == 1;
}

// ---- fonts and copies ----------------------------------------------------------------------------

namespace {

// A size setting in the unit named by another setting (1: hundredths of a point, 2: pixels).
LONG InPoints(PDEV* pdev, DWORD valueWord, DWORD unitWord, LONG fallback) {
    if (static_cast<LONG>(valueWord) <= 0 || static_cast<LONG>(unitWord) <= 0)
        return fallback;
    LONG v = ModelWordSetting(pdev, valueWord);
    switch (ModelWordSetting(pdev, unitWord)) {
    case 1:
        // 100 becomes 72 points, so the stored unit here is a hundredth of an inch.
        return v * 72 / 100;
    case 2:
        // 300 pixels at a resolution of 600 become 36 points. Without a positive resolution the
        // value is passed on as it is, which also avoids a division by zero.
        return pdev->iResolution > 0 ? v * 72 / pdev->iResolution : v;
    default:
        return v;
    }
}

}  // namespace

void PSGetFontThresholds(PDEV* pdev, PSFontThresholds* out) {
    if (!out)
        return;
    const PSL2DataBlock* ps = PSL2(pdev->pMCB);
    const ModelData* root = Root(pdev->pMCB);
    out->lThresholdA = ps ? InPoints(pdev, ps->dwType1ThresholdWord, ps->dwType1ThresholdModeWord, 12) : 12;
    out->lThresholdB = ps ? InPoints(pdev, ps->dwFontWords[1], ps->dwFontWords[0], 72) : 72;
    out->lCount = ps && ps->dwFontCountWord ? ModelWordSetting(pdev, ps->dwFontCountWord) : 0;
    LONG memory = 0;
    if (ps && ps->dwFontWords[2])
        memory = ModelWordSetting(pdev, ps->dwFontWords[2]);
    else if (root && root->pFontInfo)
        memory = *static_cast<const LONG*>(root->pFontInfo);
    // When the model has a table, the value found so far is an index into it. An index out of
    // range gives 0, which the next step turns into the default.
    if (ps && ps->dwFontWords[5]) {
        const LONG* table = reinterpret_cast<const LONG*>(static_cast<ULONG_PTR>(ps->dwFontWords[5]));
        memory = memory >= 0 && static_cast<DWORD>(memory) < ps->dwFontWords[4] ? table[memory] : 0;
    }
    if (memory <= 0)
        memory = 10000;
    // The default of 10000 comes out as 625. Amounts below 16 would divide to 0, so the result is
    // held at 1 or more.
    memory /= 16;
    out->lMemory = memory < 1 ? 1 : memory;
}

LONG PSGetMaxCopies(PDEV* pdev) {
    const MCB* mcb = pdev->pMCB;
    const ModelData* root = Root(mcb);
    if (!root || !root->pMaxCopiesDeps)
        return 1;
    PFN_EvaluateDependencies evaluate = mcb->pCoreFuncTable ? mcb->pCoreFuncTable->pfnEvaluateDependencies : nullptr;
    LONG copies = 1;
    // The first row whose condition holds decides, so the order of rows matters. A row without a
    // condition holds at once, and one with a condition is skipped when there is no evaluator. If
    // no row holds, the limit stays 1.
    for (const MaxCopiesRow* row = root->pMaxCopiesDeps; row->lMaxCopies != kTableEnd; ++row) {
        bool holds = !row->pCondition ||
                     (evaluate && evaluate(mcb, row->pCondition, pdev->pSettings, pdev->pSettings,
                                           static_cast<INT>(pdev->dwSheetCounter)) != 0);
        if (holds) {
            copies = row->lMaxCopies;
            break;
        }
    }
    if (root->pBinCopiesMap) {
        LONG source = PSGetOption(pdev, sid::iPaperSource);
        // The paper source can only lower the limit: 99 with a source row of 20 gives 20. If
        // several rows name the source, the smallest counts.
        for (const ValueMapRow* r = root->pBinCopiesMap; r->lDevmode != kTableEnd; ++r)
            if (r->lDevmode == source && r->lUICB < copies)
                copies = r->lUICB;
    }
    return copies;
}

// The device life cycle: enable (settings copy, output state, GDIINFO and DEVINFO), complete,
// reset, surface, disable, and the job-finishing record check.
#include <cstring>

#include "heap.h"
#include "convert.h"
#include "writers.h"
#include "filters.h"
#include "device.h"
#include "psdevfont.h"
#include "psfontfmt.h"
#include "events.h"
#include "interp.h"
#include "settings.h"
#include "gstate.h"
#include "modeldata/mcb.h"
#include "modeldata/programs.h"

namespace {

// The six adjustment values that NewColourBlock writes from offset 16 end at byte 40, so the last
// four bytes keep the zero of the memset.
constexpr DWORD kColourBlockSize = 44;
constexpr DWORD kHooks = 0x4EB;   // BITBLT, STRETCHBLT, TEXTOUT, STROKEPATH, FILLPATH, STROKEANDFILLPATH, COPYBITS

// Rounds up to a multiple of 8, so that the settings copy placed right behind the core state
// starts aligned: 1001 becomes 1008, and 1008 stays.
inline DWORD CoreStateSize() { return (sizeof(PDEV) + 7) & ~7u; }

// Entry points that take a device handle and use it come through here. A null handle or a wrong
// signature gives null; any other handle must point at readable memory, since the signature is
// read through it.
PDEV* Checked(DHPDEV device) {
    PDEV* pdev = reinterpret_cast<PDEV*>(device);
    return (pdev && pdev->dwSignature == PDEV_SIGNATURE) ? pdev : nullptr;
}

// Asks the model's job-finishing callback (code 4) whether job finishing arranges the pages;
// the answer block is preset to {1, 1}; returns its second word.
LONG JobFinishArranges(MCB* mcb, PDEV* pdev, BYTE* settings) {
    // With no callback the preset stands, so the answer is 1 (arranges). The callback's own return
    // value is ignored. PSValidateJobFinishRec passes a null pdev, which the callback then
    // receives.
    LONG answer[2] = {1, 1};
    if (mcb && mcb->pfnModelJobFinishCallBack)
        mcb->pfnModelJobFinishCallBack(mcb, pdev, settings, nullptr, JFCB_ARRANGES_PAGES, answer);
    return answer[1];
}

// The framing condition: a SpoolInfo record whose expression holds and a user-mode driver
// module named in row 14 of the module table.
BOOL FramingWanted(PDEV* pdev) {
    MCB* mcb = pdev->pMCB;
    // PSModelTable gives the address of a field that itself holds the table pointer, so both the
    // field and the pointer in it are tested before use.
    const void* spool = PSModelTable(mcb, mdt::SpoolInfo);
    const SpoolInfoRecord* info = spool ? *static_cast<const SpoolInfoRecord* const*>(spool) : nullptr;
    if (!info || !info->pCondition)
        return FALSE;
    if (!PSEvaluateDependencies(mcb, info->pCondition, pdev->pSettings, PSShadow(pdev),
                                static_cast<INT>(pdev->dwSheetCounter)))
        return FALSE;
    const void* fCount = PSModelTable(mcb, mdt::ModuleCount);
    const void* fRows = PSModelTable(mcb, mdt::Modules);
    DWORD count = fCount ? *static_cast<const DWORD*>(fCount) : 0;
    const ModuleRow* rows = fRows ? *static_cast<const ModuleRow* const*>(fRows) : nullptr;
    // Row 14 exists only when the count is 15 or more, so the count is tested before the row is
    // read. An empty file name counts as no module.
    return rows && count > 14 && rows[14].pwszFileName && rows[14].pwszFileName[0];
}

// The settings copy: printer data, the model's default DEVMODE, the caller's DEVMODE merged.
void FillSettings(PDEV* pdev, MCB* mcb, const DEVMODEW* devmode, HANDLE printer) {
    // The copy is filled in layers: printer data goes to the area from prtOffset to runOffset, the
    // model's defaults go below prtOffset, then the caller's DEVMODE is merged over them. Bytes
    // that no layer writes keep the zero from NewDevice.
    BYTE* settings = pdev->pSettings;
    DWORD n = pdev->cbSettings;
    DWORD prtOffset = mcb->dwDevmodeSize, runOffset = mcb->dwRunTimeOffset;
    if (mcb->pfnGetPrinterDataFromRegistry && prtOffset <= runOffset && runOffset <= n) {
        DWORD size = 0;
        // The first call passes no buffer and only asks for the size. Data whose size differs from
        // the printer area is not read at all, so it can neither overrun the area nor fill it in
        // part.
        if (mcb->pfnGetPrinterDataFromRegistry(printer, &size, nullptr) && size == runOffset - prtOffset) {
            DWORD got = size;
            // A failed or short read may have written some bytes already; clearing the area leaves
            // it either complete or all zero.
            if (!mcb->pfnGetPrinterDataFromRegistry(printer, &got, settings + prtOffset) || got != size)
                memset(settings + prtOffset, 0, size);
        }
    }
    if (mcb->pDefaults) {
        DWORD size = 0;
        memcpy(&size, mcb->pDefaults + kOffPublicDevmodeSize, 4);
        // The size comes from the defaults' own bytes. One that is too large or too small is
        // replaced by prtOffset, so the copy below cannot run into the printer data read above.
        if (size > prtOffset || size < kDocSettingsOffset)
            size = prtOffset;
        memcpy(settings, mcb->pDefaults, size);
    }
    // The option is an INT, so it gets the low 32 bits of the handle; the full handle stays in
    // pdev->hPrinter.
    PSSetOption(pdev, sid::hPrinter, static_cast<INT>(reinterpret_cast<ULONG_PTR>(printer)));
    // With no DEVMODE from the caller, the settings are merged with themselves.
    const void* input = devmode ? static_cast<const void*>(devmode) : static_cast<const void*>(settings);
    // When there is no merge callback, a DEVMODE is taken only if its declared length is exactly
    // prtOffset, because that many bytes are copied: with prtOffset 1000, dmSize 220 needs
    // dmDriverExtra 780. Otherwise the defaults stand.
    if (mcb->pfnModelMergeEnvironment) {
        mcb->pfnModelMergeEnvironment(mcb, settings, input);
    } else if (devmode && devmode->dmSize == 220 &&
               static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra == prtOffset) {
        // Without the model library's merge: the driver's own whole DEVMODE is taken as it is.
        memcpy(settings, devmode, prtOffset);
    }
    // Runs last because it works on the merged DEVMODE.
    if (mcb->pfnModelDMtoUICB)
        mcb->pfnModelDMtoUICB(mcb, settings);
}

// Builds three 256-byte tables in one block: red at 0, green at 256, blue at 512. pTransfer stays
// null when colour is not adjusted at the driver, when all five settings are zero, or when memory
// runs out, and enabling goes on in each case.
void BuildTransferTables(PDEV* pdev) {
    if (!PSGetOption(pdev, sid::iColourAtDriver))
        return;
    LONG level[3] = {PSGetOption(pdev, sid::iRedLevel), PSGetOption(pdev, sid::iGreenLevel), PSGetOption(pdev, sid::iBlueLevel)};
    LONG bright = PSGetOption(pdev, sid::iBright), contrast = PSGetOption(pdev, sid::iContrast);
    if (!level[0] && !level[1] && !level[2] && !bright && !contrast)
        return;
    BYTE* t = static_cast<BYTE*>(PSMemAlloc(3 * 256));
    if (!t)
        return;
    // The settings may hold any 32-bit value: the arithmetic is wide, each step clamped.
    auto clamp = [](long long v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    for (int c = 0; c < 3; ++c) {
        for (long long i = 0; i < 256; ++i) {
            // Level, contrast and brightness apply in that order, and contrast pushes values away
            // from 127. For i = 200, level 10, contrast 50 and brightness -10: 200 + 25 = 225; 225
            // + 49 = 274, clamped to 255; 255 - 25 = 230. Without the clamp in between, the result
            // would be 249.
            long long v = clamp(i + static_cast<long long>(level[c]) * 256 / 100);
            v = clamp(v - (127 - v) * contrast / 100);
            v = clamp(v + static_cast<long long>(bright) * 256 / 100);
            t[c * 256 + i] = static_cast<BYTE>(v);
        }
    }
    pdev->dev.pTransfer = t;
}

// The tests run from high to low and the first that holds decides: 1200 gives 11, 600 gives 7, 300
// gives 5 and 150 gives 3. The range from 180 to 399 falls through to the last return.
ULONG HalftonePatternSize(LONG r) {
    if (r >= 2400) return 15;
    if (r >= 1800) return 13;
    if (r >= 1200) return 11;
    if (r >= 900) return 9;
    if (r >= 400) return 7;
    if (r < 180) return 3;
    return 5;
}

// Reads the geometry, both resolutions, the settings and the colour block, so it must run after
// SetResolutionAndMemory and NewColourBlock. A missing colour block is taken as monochrome.
void FillGdiInfo(PDEV* pdev, ULONG cjCaps, ULONG* caps) {
    if (!caps || !cjCaps)
        return;
    GDIINFO gi;
    memset(&gi, 0, sizeof(gi));
    const PSPageGeometry& g = pdev->geometry;
    LONG res = pdev->iResolution;
    const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(pdev->pSettings);
    LONG scale = dm->dmScale > 0 ? dm->dmScale : 100;
    gi.ulVersion = 0x400;
    gi.ulTechnology = DT_RASPRINTER;
    // The size goes out as negated microns, which marks the unit as microns and not millimetres.
    // The scale shrinks it: 200000 microns at dmScale 200 become -100000. The pixel counts below
    // are not scaled; iLogResolution carries the matching factor.
    gi.ulHorzSize = static_cast<ULONG>(-(PSPointsToMicrons(g.cxImageable) * 100 / scale));
    gi.ulVertSize = static_cast<ULONG>(-(PSPointsToMicrons(g.cyImageable) * 100 / scale));
    gi.ulHorzRes = static_cast<ULONG>(PSPointsToPixels(g.cxImageable, res));
    gi.ulVertRes = static_cast<ULONG>(PSPointsToPixels(g.cyImageable, res));
    gi.cBitsPixel = 1;
    gi.cPlanes = 1;
    gi.ulNumColors = 8;
    gi.ulLogPixelsX = gi.ulLogPixelsY = static_cast<ULONG>(pdev->iLogResolution);
    gi.flTextCaps = 0x19F7;
    gi.ulAspectX = gi.ulAspectY = static_cast<ULONG>(res);
    // The diagonal resolution, res times about 1.414, in fixed point with 37 fraction bits: 600
    // gives 848. The product needs 64 bits even for common resolutions.
    gi.ulAspectXY = static_cast<ULONG>((static_cast<unsigned long long>(res) * 194338680249ULL >> 37) & 0x1FFFF);
    gi.xStyleStep = gi.yStyleStep = 1;
    gi.denStyleStep = res / 25;
    gi.ptlPhysOffset.x = PSPointsToPixels(g.xImageable, res);
    gi.ptlPhysOffset.y = PSPointsToPixels(g.yImageable, res);
    gi.szlPhysSize.cx = PSPointsToPixels(g.cxPaper, res);
    gi.szlPhysSize.cy = PSPointsToPixels(g.cyPaper, res);
    MCB* mcb = pdev->pMCB;
    const BYTE* ht = nullptr;
    if (mcb && mcb->pfnModelGetOffsetUICB) {
        // A zero word means that the model has no such setting. The offset counts from the start
        // of the printer area, hence dwDevmodeSize is added, and the whole structure must fit in
        // the settings copy before it is used.
        DWORD word = mcb->pfnModelGetOffsetUICB(sid::DevHTInfo);
        DWORD base = mcb->dwDevmodeSize + UICBOffsetBytes(word);
        if (word && UICBOffsetArea(word) == UICB_AREA_PRTSTICKY && base + sizeof(DEVHTINFO) <= pdev->cbSettings)
            ht = pdev->pSettings + base;
    }
    // Without a halftone record in the settings, the structure stays zero and so do the device
    // colour information and pel density reported from it.
    DEVHTINFO info;
    memset(&info, 0, sizeof(info));
    if (ht)
        memcpy(&info, ht, sizeof(info));
    gi.ciDevice = info.ColorInfo;
    gi.ulDevicePelsDPI = static_cast<ULONG>(static_cast<LONG>(info.DevPelsDPI) * scale / 100);
    gi.ulPrimaryOrder = PRIMARY_ORDER_CBA;
    ULONG pattern = HalftonePatternSize(res);
    gi.ulHTPatternSize = pattern > 15 ? info.HTPatternSize : pattern;
    // Kind 2 in the colour block means colour. This selects only the halftone output format; the
    // surface itself is created as 24 bits per pixel in PSEnableSurface.
    BOOL colour = pdev->dev.pColourBlock && pdev->dev.pColourBlock[2] == 2;
    gi.ulHTOutputFormat = colour ? HT_FORMAT_4BPP : HT_FORMAT_1BPP;
    gi.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
    // A caller with a smaller buffer gets just the leading bytes of the structure.
    ULONG n = cjCaps < 264 ? cjCaps : 264;
    memcpy(caps, &gi, n);
}

void SetFace(LOGFONTW& lf, const char* face) {
    // Clearing the whole array first leaves nothing of a longer earlier name behind, and the limit
    // of 31 characters keeps the last element as terminator.
    memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    for (int i = 0; face[i] && i < 31; ++i)
        lf.lfFaceName[i] = static_cast<WCHAR>(face[i]);
}

BOOL FillDevInfo(PDEV* pdev, ULONG cjDevInfo, DEVINFO* out) {
    DEVINFO di;
    memset(&di, 0, sizeof(di));
    di.flGraphicsCaps = 0x211F;
    // Without device fonts the three default LOGFONTs stay zero.
    if (pdev->dev.cDeviceFonts) {
        LOGFONTW& def = di.lfDefaultFont;
        // Ten points in device pixels, rounded: at 600 dpi (6000 + 36) / 72 = 83. The minus sign
        // asks for character height, not cell height.
        def.lfHeight = -((10 * pdev->iResolution + 36) / 72);
        def.lfWeight = 400;
        def.lfPitchAndFamily = 0x31;
        SetFace(def, "Courier");
        UINT cp = PSSystemCodePage();
        // The Japanese, Chinese and Korean code pages. For these the default font has no face name
        // and takes the code page's character set, while the two ANSI fonts keep their Latin
        // faces.
        BOOL far = cp == 932 || cp == 936 || cp == 949 || cp == 950;
        if (far) {
            PSCharsetCodePage cs;
            SetFace(def, "");
            if (PSCodePageToCharset(cp, &cs))
                def.lfCharSet = static_cast<BYTE>(cs.charset);
        }
        di.lfAnsiVarFont = def;
        SetFace(di.lfAnsiVarFont, "Helvetica");
        di.lfAnsiVarFont.lfPitchAndFamily = 0x22;
        di.lfAnsiFixFont = def;
        SetFace(di.lfAnsiFixFont, "Courier");
        di.lfAnsiFixFont.lfPitchAndFamily = 0x31;
        // Both ANSI fonts were copied from the default font after its character set was changed,
        // so theirs must be put back to 0.
        if (far)
            di.lfAnsiVarFont.lfCharSet = di.lfAnsiFixFont.lfCharSet = 0;
    }
    di.cFonts = pdev->dev.cFonts;
    di.iDitherFormat = BMF_24BPP;
    // A palette left from an earlier call is deleted before the field is overwritten, or its
    // handle would be lost. PAL_RGB needs no colour entries.
    if (pdev->dev.hpal)
        EngDeletePalette(pdev->dev.hpal);
    pdev->dev.hpal = EngCreatePalette(PAL_RGB, 0, nullptr, 0, 0, 0);
    if (!pdev->dev.hpal)
        return FALSE;
    di.hpalDefault = pdev->dev.hpal;
    if (out && cjDevInfo)
        memcpy(out, &di, cjDevInfo < sizeof(di) ? cjDevInfo : sizeof(di));
    return TRUE;
}

// Also runs for devices whose enabling stopped part-way, so fields may still hold the zero from
// NewDevice. The abort bit is set before the filters are popped and the channel is freed, so both
// run with it on.
void FreeDevice(PDEV* pdev) {
    PSDeviceState& d = pdev->dev;
    pdev->fMode |= PSMODE_ABORT;
    if (d.hpal)
        EngDeletePalette(d.hpal);
    d.hpal = nullptr;
    PSPopAllFilters(pdev);
    PSChannelFree(pdev);
    PSFreeInjections(pdev);
    PSFreeFontState(pdev);
    PSFreeCharStrings(pdev);
    PSFreeDeviceFonts(pdev);
    PSResetGState(pdev);
    PSSnapshotFreeAll(pdev);
    PSMemFree(d.pFontBits[0]);
    PSMemFree(d.pFontBits[1]);
    PSMemFree(d.pTransfer);
    if (d.pColourBlock) {
        // The colour table pointer lives inside the block at offset 8, so the table has to go
        // before the block.
        BYTE** table = reinterpret_cast<BYTE**>(d.pColourBlock + 8);
        PSMemFree(*table);
        PSMemFree(d.pColourBlock);
    }
    pdev->dwSignature = 0;
    d.dwSignature2 = 0;
    // The settings and shadow copies lie in the same allocation as the core state and go with it.
    PSMemFree(pdev);
}

// The colour block: {0, bits per pixel, kind, 1 or 255, word 0, colour table, 255, coloradj}.
BYTE* NewColourBlock(PDEV* pdev) {
    // Must follow FillSettings, since the colour choice comes from the merged settings. Null on
    // failure, which PSEnablePDEV tests only later, next to FillDevInfo.
    BYTE* block = static_cast<BYTE*>(PSMemAlloc(kColourBlockSize));
    if (!block)
        return nullptr;
    memset(block, 0, kColourBlockSize);
    const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(pdev->pSettings);
    // Colour needs both dmColor 2 (DMCOLOR_COLOR) and colour model 0; every other combination
    // gives a monochrome block.
    BOOL colour = dm->dmColor == 2 && PSGetOption(pdev, sid::iColourModel) == 0;
    block[1] = colour ? 8 : 2;
    block[2] = colour ? 2 : 1;
    block[3] = colour ? 1 : 255;
    DWORD white = 255;
    memcpy(block + 12, &white, 4);
    // The coloradj setting: six of its values.
    MCB* mcb = pdev->pMCB;
    if (mcb && mcb->pfnModelGetOffsetUICB) {
        DWORD word = mcb->pfnModelGetOffsetUICB(sid::coloradj);
        DWORD at = UICBOffsetBytes(word);
        if (word && UICBOffsetArea(word) == UICB_AREA_DOCSTICKY && at + 24 <= pdev->cbSettings) {
            const SHORT* ca = reinterpret_cast<const SHORT*>(pdev->pSettings + at);
            for (int i = 0; i < 6; ++i) {
                // Skips the first three SHORTs: the values at bytes 6 to 17 of the setting are
                // widened to LONGs at bytes 16 to 39 of the block.
                LONG v = ca[3 + i];
                memcpy(block + 16 + 4 * i, &v, 4);
            }
        }
    }
    return block;
}

}  // namespace

// ---- slot 0 ---------------------------------------------------------------------------------------------

namespace {

// A device being enabled: freed with everything it holds when enabling stops before its end.
class EnablingDevice {
public:
    explicit EnablingDevice(PDEV* pdev) : pdev_(pdev) {}
    ~EnablingDevice() {
        if (pdev_)
            FreeDevice(pdev_);
    }
    // Two owners of one device would free it twice, so copying is barred.
    EnablingDevice(const EnablingDevice&) = delete;
    EnablingDevice& operator=(const EnablingDevice&) = delete;
    PDEV* get() const { return pdev_; }
    // Frees the device now (before the caller sets its last error).
    void Free() {
        if (pdev_)
            FreeDevice(pdev_);
        pdev_ = nullptr;
    }
    // Hands the device to the caller; the destructor then finds null and frees nothing.
    PDEV* release() {
        PDEV* p = pdev_;
        pdev_ = nullptr;
        return p;
    }

private:
    PDEV* pdev_;
};

// Accepts only sizes in rising order, from 556 up to 0x10000. Later code relies on this: the
// settings areas cannot overlap or run backwards, and the allocation size in NewDevice cannot
// overflow.
bool ValidMCB(const MCB* mcb) {
    return mcb && mcb->dwUICBSize >= 556 && mcb->dwDevmodeSize >= 556 && mcb->dwDevmodeSize <= mcb->dwRunTimeOffset &&
           mcb->dwRunTimeOffset <= mcb->dwUICBSize && mcb->dwUICBSize <= 0x10000;
}

// The device record: the core state, then the settings copy and its shadow copy.
PDEV* NewDevice(MCB* mcb, HDEV hdev, HANDLE printer) {
    DWORD n = mcb->dwUICBSize;
    DWORD core = CoreStateSize();
    // One allocation holds everything. With a core of 1008 bytes and n = 2000, the settings start
    // at 1008, the shadow at 3008, and the block is 5008 bytes long.
    PDEV* pdev = static_cast<PDEV*>(PSMemAlloc(core + 2 * n));
    if (!pdev)
        return nullptr;
    // The later steps count on this zero fill: FreeDevice, FillDevInfo and PSEnableSurface all
    // take null to mean not yet made.
    memset(pdev, 0, core + 2 * n);
    pdev->dwSignature = PDEV_SIGNATURE;
    pdev->pMCB = mcb;
    pdev->offSettings = core;
    pdev->offPrtSticky = core + mcb->dwDevmodeSize;
    pdev->cbSettings = n;
    pdev->offShadow = core + n;
    pdev->pfnWrite = &pdlWriteDev;
    pdev->hPrinter = printer;
    pdev->hModule = PSCoreModule();
    pdev->pSettings = reinterpret_cast<BYTE*>(pdev) + core;
    PSInvalidateShadow(pdev);
    pdev->dev.dwSignature2 = PDEV_SIGNATURE;
    pdev->dev.hdev = reinterpret_cast<HANDLE>(hdev);
    return pdev;
}

// Resolutions, page geometry and the printer's memory from the settings.
void SetResolutionAndMemory(PDEV* pdev, const PSL2DataBlock* psl2) {
    // Output destination 2 (encapsulated output) fixes 72 dpi, so one pixel is one point whatever
    // resolution is set.
    pdev->iResolution = PSGetOption(pdev, sid::iOutputDestination) == 2 ? 72 : PSGetOption(pdev, sid::iResolution);
    if (pdev->iResolution <= 0)
        pdev->iResolution = 600;
    const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(pdev->pSettings);
    LONG scale = dm->dmScale > 0 ? dm->dmScale : 100;
    // The resolution that applications see: 600 dpi at dmScale 150 becomes 900, so their output
    // comes out larger on the same pixels.
    pdev->iLogResolution = scale * pdev->iResolution / 100;
    PSUpdatePageGeometry(pdev);
    INT memory = PSGetOption(pdev, sid::iPrinterMemory);
    PSDeviceState& d = pdev->dev;
    // Entry 0 is the number of values and the values follow it, so option 3 reads entry 4. A
    // negative or too large option falls back to the first value. Without a table, the option
    // itself is the amount.
    if (psl2 && psl2->pPrinterMemoryTable)
        d.cbPrinterMemory = (memory >= 0 && static_cast<DWORD>(memory) < psl2->pPrinterMemoryTable[0])
                                ? psl2->pPrinterMemoryTable[1 + memory]
                                : psl2->pPrinterMemoryTable[1];
    else
        d.cbPrinterMemory = static_cast<DWORD>(memory);
}

// The most copies the printer makes: the first row of the model's table whose condition holds,
// lowered to the limit of the current paper source.
LONG MaxCopies(PDEV* pdev, MCB* mcb) {
    LONG most = 999;
    const void* fCopies = PSModelTable(mcb, mdt::MaxCopiesDeps);
    const MaxCopiesRow* copies = fCopies ? *static_cast<const MaxCopiesRow* const*>(fCopies) : nullptr;
    // The table ends at the kTableEnd marker, not at a count. The first row whose condition holds
    // decides, and with none the limit stays 999.
    for (; copies && copies->lMaxCopies != kTableEnd; ++copies) {
        if (PSEvaluateDependencies(mcb, copies->pCondition, pdev->pSettings, PSShadow(pdev), 0)) {
            most = copies->lMaxCopies;
            break;
        }
    }
    const DEVMODEW* dm = reinterpret_cast<const DEVMODEW*>(pdev->pSettings);
    const void* fBinCopies = PSModelTable(mcb, mdt::BinCopiesMap);
    const ValueMapRow* bins = fBinCopies ? *static_cast<const ValueMapRow* const*>(fBinCopies) : nullptr;
    for (; bins && bins->lDevmode != kTableEnd; ++bins) {
        if (bins->lDevmode == dm->dmDefaultSource) {
            // The paper source can only lower the limit: 999 with a source limit of 1 gives 1,
            // while a source limit above the current one changes nothing.
            if (bins->lUICB < most)
                most = bins->lUICB;
            break;
        }
    }
    return most;
}

// The job-finishing values start with the document: page and sheet 1, copy 1.
void StartJobFinishValues(PDEV* pdev) {
    // The same values are kept twice, in the device state and as options in the settings, and the
    // two must agree. PSResetPDEV writes the options again after it swaps the state.
    PSJobFinishValues& jf = pdev->dev.jf;
    jf.iInstructionMode = 0;
    jf.iPageNumber = 1;
    jf.iSheetTotal = 0;
    jf.iSheetNumber = 1;
    jf.iPlannedSheets = 0;
    jf.iCopyNumber = 1;
    jf.iBlankSheet = 0;
    PSSetOption(pdev, sid::iInstructionPageNumber, 0);
    PSSetOption(pdev, sid::iPhysicalPageNumber, 1);
    PSSetOption(pdev, sid::iTotalPhysicalPages, 0);
    PSSetOption(pdev, sid::iJobPageNumber, 1);
    PSSetOption(pdev, sid::iTotalJobPages, 0);
    PSSetOption(pdev, sid::iCopyNumber, 1);
    PSSetOption(pdev, sid::iInsertedBlankPage, 0);
}

DHPDEV Refused(DWORD error) {
    EngSetLastError(error);
    return nullptr;
}

DHPDEV Abandon(EnablingDevice& enabling, DWORD error) {
    // The device is freed before the error is set, because calls made while freeing could replace
    // the last error.
    enabling.Free();
    return Refused(error);
}

}  // namespace

// The order matters: settings come first because nearly every later step reads options from them,
// then the output filter, resolution and geometry, channel, capabilities and fonts. Until the
// final release, each early return frees the device through the EnablingDevice destructor or
// Abandon.
DHPDEV WINAPI PSEnablePDEV(MCB* mcb, DEVMODEW* devmode, LPWSTR, ULONG cPatterns, HSURF* patterns, ULONG cjCaps,
                           ULONG* caps, ULONG cjDevInfo, DEVINFO* devInfo, HDEV hdev, LPWSTR, HANDLE printer) {
    if (!ValidMCB(mcb))
        return Refused(ERROR_INVALID_PARAMETER);
    EnablingDevice enabling(NewDevice(mcb, hdev, printer));
    PDEV* pdev = enabling.get();
    if (!pdev)
        return Refused(ERROR_NOT_ENOUGH_MEMORY);
    PSDeviceState& d = pdev->dev;

    // Settings, then the output path.
    FillSettings(pdev, mcb, devmode, printer);
    d.fOutputProtocol = PSGetOption(pdev, sid::fOutputProtocol);
    // A failed push is fatal only if it leaves no filter at all.
    if (!PSPushFilter(pdev, FILTER_SPOOL, nullptr) && !pdev->pTopFilter)
        return Abandon(enabling, ERROR_NOT_ENOUGH_MEMORY);
    d.pColourBlock = NewColourBlock(pdev);

    // Core state.
    pdev->fMode = 0;
    const PSL2DataBlock* psl2 = PSModelPSL2Data(mcb);
    SetResolutionAndMemory(pdev, psl2);
    d.fShadowAtPageBoundary = TRUE;
    d.fShadowAtSendPage = FALSE;
    d.fShadowAfterCompare = TRUE;
    d.iMaxCopies = MaxCopies(pdev, mcb);
    d.iIdentifyMode = -1;
    if (!PSChannelInit(pdev, FramingWanted(pdev)))
        return Abandon(enabling, ERROR_NOT_ENOUGH_MEMORY);

    // Colour, the engine's capabilities and the device's fonts.
    BuildTransferTables(pdev);
    d.dwGreyWeights = 0x1C974D;
    // When the word is zero, the pointer field's own bits serve as the value; the pointer is not
    // followed.
    if (psl2 && psl2->dwGreyWeightsWord == 0 && psl2->pGreyWeights)
        d.dwGreyWeights = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(psl2->pGreyWeights));
    FillGdiInfo(pdev, cjCaps, caps);
    // Fonts are loaded before FillDevInfo, which reports their number and sets default fonts only
    // if there are any.
    PSLoadDeviceFonts(pdev, hdev);
    d.cFonts = d.cDeviceFonts;
    if (!d.pColourBlock || !FillDevInfo(pdev, cjDevInfo, devInfo))
        return Abandon(enabling, ERROR_NOT_ENOUGH_MEMORY);
    // One bit set per font, with room for at least one, so that a device without fonts still gets
    // a valid set.
    d.pFontBits[0] = PSBitSetCreate(d.cFonts ? d.cFonts : 1);
    d.pFontBits[1] = PSBitSetCreate(d.cFonts ? d.cFonts : 1);
    if (!d.pFontBits[0] || !d.pFontBits[1])
        return Abandon(enabling, ERROR_NOT_ENOUGH_MEMORY);

    // Pages per sheet and the document's counters.
    d.iJobFinishArranges = JobFinishArranges(mcb, pdev, pdev->pSettings);
    // If job finishing arranges the pages, the driver puts one page on each sheet and the
    // iMultiImage option is left out. Otherwise the option counts, with values below 1 raised to
    // 1.
    d.iPagesPerSheet = d.iJobFinishArranges ? 1 : PSGetOption(pdev, sid::iMultiImage);
    if (d.iPagesPerSheet < 1)
        d.iPagesPerSheet = 1;
    d.fSetupAtStartDoc = psl2 && (psl2->dwFlags & PSL2_FLAG_SETUP_AT_STARTDOC);
    if (patterns)
        memset(patterns, 0, cPatterns * sizeof(HSURF));
    StartJobFinishValues(pdev);
    return reinterpret_cast<DHPDEV>(enabling.release());
}

// ---- slots 1-5 ----------------------------------------------------------------------------------------------

VOID WINAPI PSCompletePDEV(DHPDEV device, HDEV hdev) {
    // Replaces the handle given at enable time; PSEnableSurface ties the surface to this one.
    if (PDEV* pdev = Checked(device))
        pdev->dev.hdev = reinterpret_cast<HANDLE>(hdev);
}

VOID WINAPI PSDisablePDEV(DHPDEV device) {
    // FreeDevice does not delete the surface, so PSDisableSurface has to come first.
    if (PDEV* pdev = Checked(device))
        FreeDevice(pdev);
}

HSURF WINAPI PSEnableSurface(DHPDEV device) {
    PDEV* pdev = Checked(device);
    if (!pdev)
        return nullptr;
    BYTE* block = pdev->dev.pColourBlock;
    if (block) {
        block[0] = 0;
        memset(block + 4, 0, 4);
        DWORD white = 255;
        memcpy(block + 12, &white, 4);
        BYTE** table = reinterpret_cast<BYTE**>(block + 8);
        // Only colour devices need the table, and one that exists is kept. If a later step fails,
        // the table stays attached to the block and is freed with it.
        if (block[2] == 2 && !*table) {
            *table = static_cast<BYTE*>(PSMemAlloc(1024));
            if (!*table)
                return nullptr;
            memset(*table, 0, 1024);
        }
    }
    SIZEL size;
    size.cx = PSPointsToPixels(pdev->geometry.cxImageable, pdev->iResolution);
    size.cy = PSPointsToPixels(pdev->geometry.cyImageable, pdev->iResolution);
    // The PDEV itself is the surface's device handle, so drawing calls can find the device from
    // the surface. The size matches the pixel counts in FillGdiInfo.
    HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_24BPP);
    if (!surface)
        return nullptr;
    if (!EngAssociateSurface(surface, reinterpret_cast<HDEV>(pdev->dev.hdev), kHooks)) {
        // A surface that could not be tied to the device is deleted here, since hsurf does not
        // hold it yet.
        EngDeleteSurface(surface);
        return nullptr;
    }
    pdev->dev.hsurf = surface;
    return surface;
}

VOID WINAPI PSDisableSurface(DHPDEV device) {
    PDEV* pdev = Checked(device);
    if (!pdev)
        return;
    if (BYTE* block = pdev->dev.pColourBlock) {
        BYTE** table = reinterpret_cast<BYTE**>(block + 8);
        PSMemFree(*table);
        *table = nullptr;
    }
    if (pdev->dev.hsurf)
        EngDeleteSurface(static_cast<HSURF>(pdev->dev.hsurf));
    pdev->dev.hsurf = nullptr;
}

namespace {
template <typename T>
void Swap(T& a, T& b) {
    // Swaps values only: for a pointer, what it points to stays in place and changes owner.
    T t = a;
    a = b;
    b = t;
}
}  // namespace

// Carries a running document from the old device to the new one. State is mostly swapped, not
// copied, so that each filter chain or injection list keeps a single owner and the old device
// later frees what the new one started with. If no document has started, little more than the
// job-finishing type is passed on.
BOOL WINAPI PSResetPDEV(DHPDEV oldDevice, DHPDEV newDevice) {
    PDEV* from = Checked(oldDevice);
    PDEV* to = Checked(newDevice);
    if (!from || !to || from == to) {
        EngSetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    to->fMode |= from->fMode & PSMODE_POINT_UNITS;
    if (from->fMode & PSMODE_DOC_STARTED) {
        // Pending output has to leave while the old device still has its own filter chain, which
        // is swapped away below.
        PSFlush(from);
        // Tested before the first swap, so a refusal leaves both devices with their own job state.
        if (from->iRHCoreMode != to->iRHCoreMode) {
            EngSetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        PSDeviceState& a = from->dev;
        PSDeviceState& b = to->dev;
        // Saved because the page state is swapped before its forms bit is tested further down.
        DWORD oldPageState = from->fPageState;
        Swap(a.jf, b.jf);
        // The options in the new settings still hold the start values from enabling, so they are
        // rewritten from the counters just taken over.
        PSSetOption(to, sid::iInstructionPageNumber, b.jf.iInstructionMode);
        PSSetOption(to, sid::iRepeatNumber, b.jf.iRepeatIndex);
        PSSetOption(to, sid::iPhysicalPageNumber, b.jf.iPageNumber);
        PSSetOption(to, sid::iTotalPhysicalPages, b.jf.iSheetTotal);
        PSSetOption(to, sid::iJobPageNumber, b.jf.iSheetNumber);
        PSSetOption(to, sid::iTotalJobPages, b.jf.iPlannedSheets);
        PSSetOption(to, sid::iCopyNumber, b.jf.iCopyNumber);
        PSSetOption(to, sid::iInsertedBlankPage, b.jf.iBlankSheet);
        Swap(from->dwSheetCounter, to->dwSheetCounter);
        Swap(a.counters, b.counters);
        Swap(from->iPassThroughAllowed, to->iPassThroughAllowed);
        Swap(a.fSetupDone, b.fSetupDone);
        Swap(a.pInjectionHead, b.pInjectionHead);
        Swap(a.pInjectionTail, b.pInjectionTail);
        Swap(a.fPrivatePassthrough, b.fPrivatePassthrough);
        Swap(from->dwPassthroughMode, to->dwPassthroughMode);
        Swap(from->dwPassthroughSuspend, to->dwPassthroughSuspend);
        Swap(from->fBinaryTokens, to->fBinaryTokens);
        Swap(from->fSectionArmed, to->fSectionArmed);
        Swap(from->fSectionOpen, to->fSectionOpen);
        Swap(from->pSectionBase, to->pSectionBase);
        Swap(from->pTopFilter, to->pTopFilter);
        Swap(from->dwHeaderReserved, to->dwHeaderReserved);
        Swap(a.fShadowAtPageBoundary, b.fShadowAtPageBoundary);
        Swap(a.fShadowAtSendPage, b.fShadowAtSendPage);
        Swap(a.fSetupOpen, b.fSetupOpen);
        Swap(a.fSetupResources, b.fSetupResources);
        PSCurrentGState(to)->fFlags |= b.fSetupResources;
        // The printer's font save level stays open across the reset: the new device closes it.
        Swap(from->fonts.saveOpen, to->fonts.saveOpen);
        Swap(from->fonts.savedAnnounced, to->fonts.savedAnnounced);
        Swap(from->fonts.savedSentFlags, to->fonts.savedSentFlags);
        Swap(a.fASCII85Binary, b.fASCII85Binary);
        Swap(from->fPageState, to->fPageState);

        // Compared after the page state swap, so the flags land in the state that continues.
        // Leaving or changing a duplex mode asks for a new sheet and a side check; a new paper
        // size or source asks for a new sheet only. Going from duplex 0 to another mode sets no
        // flag by itself.
        INT oldDuplex = PSGetOption(from, sid::iDuplex);
        if (oldDuplex != 0 && oldDuplex != PSGetOption(to, sid::iDuplex))
            to->fPageState |= PSPAGE_NEW_SHEET | PSPAGE_SIDE_CHECK;
        else if (PSGetOption(from, sid::iPaperSize) != PSGetOption(to, sid::iPaperSize) ||
                 PSGetOption(from, sid::iPaperSource) != PSGetOption(to, sid::iPaperSource))
            to->fPageState |= PSPAGE_NEW_SHEET;

        // With different sizes the layouts do not match, so the new device keeps its own shadow.
        if (from->cbSettings == to->cbSettings)
            memcpy(PSShadow(to), PSShadow(from), to->cbSettings);
        memcpy(to->szTitle, from->szTitle, sizeof(to->szTitle));
        // The channel is not swapped: the old one is emptied, and only its data type and framing
        // carry over to the new one.
        PSChannelFlush(from);
        to->channel.dwDataType = from->channel.dwDataType;
        to->channel.fFraming = from->channel.fFraming;
        b.fShadowAfterCompare = a.fShadowAfterCompare;
        PSSnapshotCopyStack(to, from);

        to->fMode |= PSMODE_RESET_CONTINUES | (from->fMode & 0x94104u);
        // The set was sized by the font count, so it is passed on only if both counts agree. It is
        // copied, and if the copy fails the new device keeps its own set.
        if (a.cDeviceFonts == b.cDeviceFonts && a.cFonts == b.cFonts && a.pFontBits[0]) {
            if (BYTE* copy = PSBitSetCopy(a.pFontBits[0])) {
                PSMemFree(b.pFontBits[0]);
                b.pFontBits[0] = copy;
            }
        }
        b.pPendingFont = a.pPendingFont;
        // Cleared so that the pending font belongs to one device only.
        a.pPendingFont = nullptr;
        if (oldPageState & PSPAGE_FORMS_SENT)
            PSSetOption(to, sid::fOverlayAsForm, 1);

        // The job ends the way it began: a reset cannot switch its PJL job, its ^D framing or
        // encapsulated output off (or on) half-way, which would leave a job opened with the
        // universal exit without its closing one (or close one that never opened).  A device
        // enabled for encapsulated output keeps its 72 dpi surface.
        if (from->cbSettings >= sizeof(DriverDevmode) && to->cbSettings >= sizeof(DriverDevmode)) {
            const DocSettings& began = reinterpret_cast<const DriverDevmode*>(from->pSettings)->doc;
            DocSettings& now = reinterpret_cast<DriverDevmode*>(to->pSettings)->doc;
            now.iPJLCommand = began.iPJLCommand;
            now.ControlD = began.ControlD;
            now.iOutputDestination = began.iOutputDestination;
        }
    }
    // Done for every reset that succeeds, whether or not a document has started.
    PSSetOption(to, sid::iJobFinishType, PSGetOption(from, sid::iJobFinishType));
    PSSettingsChanged(to);
    return TRUE;
}

// ---- small slots ----------------------------------------------------------------------------------------------

ULONG WINAPI PSGetGlyphMode(DHPDEV, FONTOBJ*) { return 1; }

// Leaves the colour to GDI's halftoning, so no dither pattern is written.
ULONG WINAPI PSDitherColor(DHPDEV, ULONG, ULONG, ULONG*) { return DCR_HALFTONE; }

// TRUE means that no font is downloading and the record needed no change. *result tells the two
// FALSE cases apart in part: it is 1 whenever a font is downloading, even if the record is changed
// as well.
BOOL WINAPI PSValidateJobFinishRec(MCB* mcb, BYTE* settings, BYTE* record, INT* result) {
    if (!mcb || !settings || !record || !result)
        return FALSE;
    INT downloading = 0;
    if (mcb->pfnModelGetOffsetUICB) {
        DWORD word = mcb->pfnModelGetOffsetUICB(sid::fDownloadingFont);
        DWORD at = UICBOffsetBytes(word);
        // The flag is read only if the model has the setting and its four bytes lie within the
        // settings; otherwise it counts as not set.
        if (word && at + 4 <= mcb->dwUICBSize)
            memcpy(&downloading, settings + at, 4);
    }
    *result = downloading ? 1 : 0;
    USHORT flags;
    memcpy(&flags, record + 78, 2);
    if ((flags & 0x40) && JobFinishArranges(mcb, nullptr, settings) == 0) {
        // The record asks for something that job finishing does not arrange, so it is rewritten in
        // place: flags 0xE1 become 0x21, and the three 16-bit values from offset 51 become 1, 0,
        // 0. The caller gets FALSE together with the changed record.
        flags &= ~0xC0;
        memcpy(record + 78, &flags, 2);
        USHORT one = 1, zero = 0;
        memcpy(record + 51, &one, 2);
        memcpy(record + 53, &zero, 2);
        memcpy(record + 55, &zero, 2);
        return FALSE;
    }
    return *result == 0 ? TRUE : FALSE;
}

// The valid sets of the private settings, and their repair: every document and printer field
// of a settings block that the driver receives is brought into the set its controls offer (a
// list's positions, a spinner's range, a check box's 0 and 1), texts end inside their buffers,
// and the run-time states kept in the DEVMODE go back to their defaults.  A value outside its
// set falls back to the field's default.
#include <climits>
#include <cstring>

#include "modeldata/devmode.h"
#include "modeldata/uicb.h"

namespace {

struct Rule {
    DWORD offset;  // in the area (DocSettings or PrtSettings)
    LONG min, max;
};

#define DOC(field, lo, hi) {DWORD(offsetof(DocSettings, field)), lo, hi}
#define PRT(field, lo, hi) {DWORD(offsetof(PrtSettings, field)), lo, hi}
// A list of n items: the positions 0 .. n - 1.
#define DOC_LIST(field, n) DOC(field, 0, (n) - 1)
#define PRT_LIST(field, n) PRT(field, 0, (n) - 1)

// Fields of a list, a spinner or a scroll bar; the flag-typed fields that are lists (fDSC,
// fLZW, fOutputProtocol) are here too.  The colour levels have no control of their own and take
// the range of brightness and contrast, with which the colour-transfer text combines them.
const Rule kDocRules[] = {
    DOC(iOrientation, 0, 2),
    DOC_LIST(iPaperSize, 11),
    DOC(iCopies, 1, 999),
    DOC_LIST(iPaperSource, 7),
    DOC_LIST(iColour, 3),
    DOC_LIST(iDuplex, 3),
    DOC_LIST(iResolution, 3),
    DOC(iScale, 10, 400),
    DOC_LIST(iScalePosition, 9),
    DOC_LIST(iMultiImage, 7),
    DOC_LIST(iMultiPaperInd, 11),
    DOC_LIST(iMacroDest, 2),
    DOC_LIST(iOutputDestination, 2),
    DOC_LIST(fDSC, 3),
    DOC_LIST(iPageSizePolicy, 8),
    DOC_LIST(fLZW, 3),
    DOC_LIST(fOutputProtocol, 4),
    DOC_LIST(iBPP, 4),
    DOC(iRedLevel, -50, 50),
    DOC(iGreenLevel, -50, 50),
    DOC(iBlueLevel, -50, 50),
    DOC(iBright, -50, 50),
    DOC(iContrast, -50, 50),
    DOC_LIST(iColourAtDriver, 2),
    DOC_LIST(iColourModel, 2),
    DOC(iMacroFileSize, 0, LONG_MAX),
    DOC_LIST(iETech, 2),
    DOC_LIST(iOffset, 2),
    DOC_LIST(iSort, 2),
    DOC_LIST(iFrontCover, 2),
    DOC_LIST(iFCoverPrint, 2),
    DOC_LIST(iBackCover, 2),
    DOC_LIST(iBCoverPrint, 2),
    DOC_LIST(iJFOption, 8),
    DOC_LIST(iBorderType, 15),
    DOC(iRepeatCount, 0, 999),
    DOC_LIST(iPaperOutput, 5),
    DOC_LIST(JFTab, 10),
    DOC(iScaleFactor, 25, 400),
    DOC(iScaledPageFactor, 25, 400),
    DOC(iPosterScaleFactor, 100, 400),
    DOC_LIST(fRightToLeft, 2),
    DOC_LIST(fScaleBorders, 2),
    DOC_LIST(iPageLayout, 7),
    DOC_LIST(iPageChange, 6),
    DOC(iGutter, 0, 50),
    DOC(iCreep, 0, 50),
    DOC_LIST(iSignature, 5),
    DOC_LIST(iPosterType, 4),
    DOC(iPosterOverlap, 0, 300),
    DOC_LIST(iFillSignature, 2),
    DOC_LIST(iSizeUnitsCombo, 3),
    DOC(iSizeUnits, 0, 600),
    DOC_LIST(iRotationRule, 2),
    DOC_LIST(iJFWatermarkOnLogical, 2),
    DOC_LIST(iEconomode, 2),
    DOC_LIST(fPrintToFile, 2),
    DOC_LIST(PrintOrder, 2),
    DOC_LIST(iFTPFlag, 3),
    DOC_LIST(PasswordChkBox, 2),
    DOC_LIST(PasswordOK, 2),
    DOC_LIST(iCovTray, 6),
    DOC_LIST(iPrnMimic_S, 11),
    DOC_LIST(iSettingsLB, 62),
    DOC_LIST(iMedia, 4),
    DOC_LIST(iStaple, 6),
    DOC_LIST(MacroDummyCheckBox, 2),
    DOC_LIST(iIDC_PRINTQUALITY, 3),
    DOC_LIST(iBitmapCompression, 4),
    DOC_LIST(iJPEGCompression, 5),
    DOC_LIST(iTokenisedPS, 2),
    DOC_LIST(iFlateCompressionLevel, 10),
    DOC_LIST(iSmoothing, 4),
    DOC_LIST(fTonerSave, 2),
    DOC_LIST(iReversePrintJob, 2),
    DOC_LIST(ControlD, 4),
    DOC_LIST(iPJLCommand, 2),
    DOC(JPEGQuality, 1, 100),
    DOC_LIST(JPEGSpeed, 2),
    DOC(JPEGSmoothing, 0, 100),
    DOC_LIST(iHeaderDestination, 2),
    DOC_LIST(iDoScreen, 2),
    DOC(iFrequency, 80, 6000),
    DOC(iAngle, 0, 3600),
    DOC(iGammaLevel, 100, 5000),
    DOC_LIST(iSpotFunction, 14),
    DOC(iCSMEJobTimeout, 0, 9999),
    DOC(iCSMEWaitTimeout, 0, 9999),
    DOC_LIST(iOutputRadio, 2),
    DOC_LIST(ECMChkBox, 2),
    DOC_LIST(IntlChkBox, 2),
    DOC_LIST(V34ChkBox, 2),
    DOC_LIST(fCoverSheet, 2),
    DOC_LIST(PrintnSendChk, 2),
    DOC_LIST(DelayChkBox, 2),
    DOC(HoursNum, 0, 23),
    DOC(MinutesNum, 0, 59),
    DOC_LIST(SubAddChk, 2),
    DOC_LIST(SendIDChk, 2),
    DOC_LIST(RecNameChkBox, 2),
    DOC_LIST(RecFaxChkBox, 2),
    DOC_LIST(RecCompanyChkBox, 2),
    DOC_LIST(RecDeptChkBox, 2),
    DOC_LIST(SendTitleChkBox, 2),
    DOC_LIST(SendCompanyChkBox, 2),
    DOC_LIST(SendNameChkBox, 2),
    DOC_LIST(SendFaxChkBox, 2),
    DOC_LIST(SendPhoneChkBox, 2),
    DOC(iNumFaxRecip, 0, 100),
    DOC(iPosterScale, 25, 1600),
};

const Rule kPrtRules[] = {
    PRT_LIST(iDuplexUnit, 2),
    PRT_LIST(iCollateUnit, 2),
    PRT_LIST(iPrinterMemory, 2),
    PRT_LIST(iDownloadFontFmt, 3),
    PRT_LIST(iHeaderDestination, 2),
    PRT(iScreenFrequency, 80, 6000),
    PRT(iScreenAngle, 0, 3600),
    PRT_LIST(iSpotFunction, 14),
    PRT_LIST(fEmulation, 2),
    PRT_LIST(iCtrlD, 4),
    PRT_LIST(fGLText, 2),
    PRT_LIST(fHideJobPlayer, 2),
    PRT_LIST(fEnableCharSubst, 2),
    PRT_LIST(iFinisher, 5),
    PRT_LIST(iPF, 3),
    PRT_LIST(iFaxUnit, 2),
    PRT_LIST(iPrnMimic_O, 5),
    PRT_LIST(iType1ThresholdMode, 3),
    PRT(iType1Threshold, 1, 999),
    PRT_LIST(iCountry, 2),
    PRT_LIST(iADF, 2),
    PRT_LIST(iADU, 2),
};

// Overlay modes: none, create, remove, download, delete all, and creation declined (255).
bool ValidMacroMode(INT v) { return (v >= 0 && v <= 4) || v == 255; }

INT ReadInt(const BYTE* p) {
    INT v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void WriteInt(BYTE* p, INT v) { std::memcpy(p, &v, sizeof v); }

// zeroValid: 0 stays whatever the set (a printer without stored settings has them all 0).
void ApplyRules(BYTE* area, const BYTE* defaults, const Rule* rules, size_t n, bool zeroValid) {
    for (size_t i = 0; i < n; ++i) {
        const Rule& r = rules[i];
        INT v = ReadInt(area + r.offset);
        if ((v < r.min || v > r.max) && !(zeroValid && v == 0)) WriteInt(area + r.offset, ReadInt(defaults + r.offset));
    }
}

// The generic sets by field type: flags are 0 or 1, texts end inside their buffers, the
// 16-bit rotation is one of its four positions.
template <typename Area>
void RepairByKind(Area& a, const Area& def);

#define REPAIR_INT(name, n, d)
#define REPAIR_FLAG(name, n, d) \
    if (a.name != 0 && a.name != 1) a.name = def.name;
#define REPAIR_WORD(name, n, d) \
    if (a.name < 0 || a.name > 3) a.name = def.name;
#define REPAIR_WSTR(name, n, d) a.name[(n) - 1] = 0;
#define REPAIR_WORDS(name, n, d) a.name[(n) - 1] = 0;
#define REPAIR_COLORADJ(name, n, d) RepairColorAdjustment(a.name, def.name);
#define REPAIR_HTINFO(name, n, d)
#define REPAIR_HANDLE(name, n, d)
#define REPAIR_TEXT8(name, n, d) a.name[(n) - 1] = 0;
#define REPAIR_FIELD(id, name, kind, n, d) REPAIR_##kind(name, n, d)

// The ranges of COLORADJUSTMENT's members.
void RepairColorAdjustment(SettingsColorAdjustment& c, const SettingsColorAdjustment& def) {
    auto gamma = [](WORD g) { return g >= 2500 && g <= 65000; };
    auto centred = [](SHORT v) { return v >= -100 && v <= 100; };
    if (c.caSize != sizeof c || c.caFlags > 3 || c.caIlluminantIndex > 8 || !gamma(c.caRedGamma) ||
        !gamma(c.caGreenGamma) || !gamma(c.caBlueGamma) || c.caReferenceBlack > 4000 || c.caReferenceWhite < 6000 ||
        c.caReferenceWhite > 10000 || !centred(c.caContrast) || !centred(c.caBrightness) ||
        !centred(c.caColorfulness) || !centred(c.caRedGreenTint))
        c = def;
}

template <>
void RepairByKind<DocSettings>(DocSettings& a, const DocSettings& def) {
    MD_DOC_FIELDS(REPAIR_FIELD)
}
template <>
void RepairByKind<PrtSettings>(PrtSettings& a, const PrtSettings& def) {
    MD_PRT_FIELDS(REPAIR_FIELD)
}

}  // namespace

void ModelRepairDocSettings(const MCB* mcb, void* devmode) {
    if (!mcb || !devmode || !mcb->pDefaults) return;
    BYTE* area = static_cast<BYTE*>(devmode) + kDocSettingsOffset;
    const BYTE* defArea = mcb->pDefaults + kDocSettingsOffset;
    DocSettings doc, def;
    std::memcpy(&doc, area, sizeof doc);
    std::memcpy(&def, defArea, sizeof def);
    RepairByKind(doc, def);
    // Run-time states, never a user's setting: the font-download DC's mark, and the words that
    // the graphics host fills with its own references for the device's life.
    doc.fDownloadingFont = def.fDownloadingFont;
    doc.lpszDocName = def.lpszDocName;
    doc.NumbersFax = def.NumbersFax;
    doc.QkuiIni = def.QkuiIni;
    if (!ValidMacroMode(doc.iMacroMode)) doc.iMacroMode = def.iMacroMode;
    std::memcpy(area, &doc, sizeof doc);
    ApplyRules(area, defArea, kDocRules, sizeof kDocRules / sizeof kDocRules[0], false);
}

void ModelRepairPrinterSettings(const MCB* mcb, void* printerSettings) {
    if (!mcb || !printerSettings || !mcb->pDefaults) return;
    BYTE* area = static_cast<BYTE*>(printerSettings);
    const BYTE* defArea = mcb->pDefaults + mcb->dwDevmodeSize;
    PrtSettings prt, def;
    std::memcpy(&prt, area, sizeof prt);
    std::memcpy(&def, defArea, sizeof def);
    RepairByKind(prt, def);
    std::memcpy(area, &prt, sizeof prt);
    ApplyRules(area, defArea, kPrtRules, sizeof kPrtRules / sizeof kPrtRules[0], true);
}

BOOL ModelSettingRange(BOOL printer, DWORD offset, LONG* min, LONG* max) {
    const Rule* rules = printer ? kPrtRules : kDocRules;
    const size_t n = printer ? sizeof kPrtRules / sizeof kPrtRules[0] : sizeof kDocRules / sizeof kDocRules[0];
    for (size_t i = 0; i < n; ++i)
        if (rules[i].offset == offset) {
            *min = rules[i].min;
            *max = rules[i].max;
            return TRUE;
        }
    return FALSE;
}

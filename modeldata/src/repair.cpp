// The valid sets of the private settings, and their repair: every document and printer field
// of a settings block that the driver receives is brought into the set its controls offer (a
// list's positions, an image map's groups, a spinner's or scroll bar's range, a check box's 0
// and 1), texts end inside their buffers, and the run-time states kept in the DEVMODE go back
// to their defaults.  A value outside its set falls back to the field's default.  The sets are
// the model's control tables' (ModelControlSet); only fields that no control shows, or that
// hold more than their control offers, have a rule here.
#include <climits>
#include <cstring>
#include <iterator>

#include "modeldata/devmode.h"
#include "modeldata/pages.h"
#include "modeldata/uicb.h"
#include "sheetui/descriptions.h"

namespace {

struct Rule {
    DWORD offset;  // in the area (DocSettings or PrtSettings)
    LONG min, max;
};

#define DOC(field, lo, hi) {DWORD(offsetof(DocSettings, field)), lo, hi}
#define PRT(field, lo, hi) {DWORD(offsetof(PrtSettings, field)), lo, hi}

// Landscape turned the other way (2) has no radio button of its own; the colour, overlay and
// unit fields have no control; the reverse-order word of the hidden dialog is a push button's
// but holds a flag.
const Rule kDocRules[] = {
    DOC(iOrientation, 0, 2),
    DOC(iColour, 0, 2),
    DOC(iMacroDest, 0, 1),
    DOC(iMacroFileSize, 0, LONG_MAX),
    DOC(iReversePrintJob, 0, 1),
};
const Rule kPrtRules[] = {
    PRT(iDuplexUnit, 0, 1),
    PRT(iCollateUnit, 0, 1),
    PRT(fEmulation, 0, 1),
};

// Fields that take the set of a control that shows another field: the colour levels combine
// with brightness in the colour-transfer text, and the printer's halftone screen, header
// destination and Ctrl-D word have the document's controls.
struct Borrowed {
    bool printer;
    DWORD offset;
    DWORD templateId, controlId;
};
const Borrowed kBorrowed[] = {
    {false, offsetof(DocSettings, iRedLevel), 3000, 3009},
    {false, offsetof(DocSettings, iGreenLevel), 3000, 3009},
    {false, offsetof(DocSettings, iBlueLevel), 3000, 3009},
    {true, offsetof(PrtSettings, iScreenFrequency), 4500, 4521},
    {true, offsetof(PrtSettings, iScreenAngle), 4500, 4524},
    {true, offsetof(PrtSettings, iSpotFunction), 6000, 6034},
    {true, offsetof(PrtSettings, iHeaderDestination), 6000, 6027},
    {true, offsetof(PrtSettings, iCtrlD), 4500, 4518},
};

const Rule* OwnRule(bool printer, DWORD offset) {
    const Rule* rules = printer ? kPrtRules : kDocRules;
    const size_t n = printer ? std::size(kPrtRules) : std::size(kDocRules);
    for (size_t i = 0; i < n; ++i)
        if (rules[i].offset == offset) return &rules[i];
    return nullptr;
}

// The field a control's setting names: the area (printer or document settings) and the offset
// there; false for the run-time area, the DEVMODE's header and a control without a setting.
bool ControlField(const ControlDescription& cd, bool* printer, DWORD* offset) {
    if (cd.lSettingWord == kNoSettingWord) return false;
    const DWORD word = DWORD(cd.lSettingWord);
    const DWORD at = UICBOffsetBytes(word);
    switch (UICBOffsetArea(word)) {
        case UICB_AREA_PRTSTICKY:
            *printer = true;
            *offset = at;
            return at + sizeof(INT) <= sizeof(PrtSettings);
        case UICB_AREA_DOCSTICKY:
            *printer = false;
            *offset = at - kDocSettingsOffset;
            return at >= kDocSettingsOffset && at + sizeof(INT) <= kModelDevmodeSize;
        default: return false;
    }
}

// Whether the field at an offset of an area is a 32-bit number (the sets are of those; the
// 16-bit rotation has its set by its kind).
#define MD_IS32_INT true
#define MD_IS32_FLAG true
#define MD_IS32_WORD false
#define MD_IS32_WSTR false
#define MD_IS32_WORDS false
#define MD_IS32_COLORADJ false
#define MD_IS32_HTINFO false
#define MD_IS32_HANDLE false
#define MD_IS32_TEXT8 false
#define MD_FIELD_IS32(area, id, name, kind, n, d) \
    if (offset == offsetof(area, name)) return MD_IS32_##kind;
#define MD_DOC_IS32(id, name, kind, n, d) MD_FIELD_IS32(DocSettings, id, name, kind, n, d)
#define MD_PRT_IS32(id, name, kind, n, d) MD_FIELD_IS32(PrtSettings, id, name, kind, n, d)
bool FieldIs32(bool printer, DWORD offset) {
    if (printer) {
        MD_PRT_FIELDS(MD_PRT_IS32)
    } else {
        MD_DOC_FIELDS(MD_DOC_IS32)
    }
    return false;
}

// Calls f(offset, min, max) for every set of one area: the own rules, the borrowed sets and the
// set of each control that shows a field without an own rule.
template <class F>
void ForEachSet(bool printer, F f) {
    const Rule* rules = printer ? kPrtRules : kDocRules;
    const size_t n = printer ? std::size(kPrtRules) : std::size(kDocRules);
    for (size_t i = 0; i < n; ++i) f(rules[i].offset, rules[i].min, rules[i].max);
    LONG min, max;
    for (const Borrowed& b : kBorrowed)
        if (b.printer == printer && ModelControlSet(b.templateId, FindModelControl(b.templateId, b.controlId), &min, &max))
            f(b.offset, min, max);
    auto controls = [&](const PageDescription& page) {
        for (DWORD c = 0; c < page.nControls; ++c) {
            const ControlDescription& cd = page.pControls[c];
            bool p;
            DWORD offset;
            if (ControlField(cd, &p, &offset) && p == printer && FieldIs32(printer, offset) &&
                !OwnRule(printer, offset) && ModelControlSet(page.dwTemplateId, &cd, &min, &max))
                f(offset, min, max);
        }
    };
    for (DWORD i = 0; i < TabList.nPages; ++i) controls(TabList.pPages[i]);
    for (DWORD i = 0; i < SubDialogs.nDialogs; ++i) controls(SubDialogs.pDialogs[i].page);
}

// Overlay modes: none, create, remove, download, delete all, and creation declined (255).
bool ValidMacroMode(INT v) { return (v >= 0 && v <= 4) || v == 255; }

INT ReadInt(const BYTE* p) {
    INT v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void WriteInt(BYTE* p, INT v) { std::memcpy(p, &v, sizeof v); }

// zeroValid: 0 stays whatever the set (a printer without stored settings has them all 0).
void ApplySets(bool printer, BYTE* area, const BYTE* defaults, bool zeroValid) {
    ForEachSet(printer, [&](DWORD offset, LONG min, LONG max) {
        INT v = ReadInt(area + offset);
        if ((v < min || v > max) && !(zeroValid && v == 0)) WriteInt(area + offset, ReadInt(defaults + offset));
    });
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
    ApplySets(false, area, defArea, false);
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
    ApplySets(true, area, defArea, true);
}

BOOL ModelSettingRange(BOOL printer, DWORD offset, LONG* min, LONG* max) {
    BOOL found = FALSE;
    ForEachSet(printer != FALSE, [&](DWORD at, LONG lo, LONG hi) {
        if (found || at != offset) return;
        *min = lo;
        *max = hi;
        found = TRUE;
    });
    return found;
}

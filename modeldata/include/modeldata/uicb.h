// The settings block (UICB): the driver's DEVMODE (DocSticky), the printer settings
// (PrtSticky) and the run-time items (RunTimeArea), and the 16-bit setting words that
// address them.
#pragma once
#include "windows.h"
#include "modeldata/fields.h"

// Laid out as COLORADJUSTMENT (24 bytes).
struct SettingsColorAdjustment {
    WORD caSize, caFlags, caIlluminantIndex, caRedGamma, caGreenGamma, caBlueGamma;
    WORD caReferenceBlack, caReferenceWhite;
    SHORT caContrast, caBrightness, caColorfulness, caRedGreenTint;
};
static_assert(sizeof(SettingsColorAdjustment) == 24);

// Laid out as the device halftone info DEVHTINFO (132 bytes).
struct SettingsChroma { LONG x, y, Y; };
struct SettingsHalftoneInfo {
    DWORD HTFlags, HTPatternSize, DevPelsDPI;
    SettingsChroma Red, Green, Blue, Cyan, Magenta, Yellow, AlignmentWhite;
    LONG RedGamma, GreenGamma, BlueGamma;
    LONG MagentaInCyanDye, YellowInCyanDye, CyanInMagentaDye;
    LONG YellowInMagentaDye, CyanInYellowDye, MagentaInYellowDye;
};
static_assert(sizeof(SettingsHalftoneInfo) == 132);

// Defaults of the two record-valued fields.
inline constexpr SettingsColorAdjustment kColorAdjDefault = {24, 0, 0, 10000, 10000, 10000, 0, 10000, 0, 0, 0, 0};
inline constexpr SettingsHalftoneInfo kHalftoneInfoDefault = {
    2, 7, 0, {6380, 3350, 0}, {2345, 6075, 0}, {1410, 932, 0}, {2000, 2450, 0}, {5210, 2100, 0},
    {4750, 5100, 0}, {3127, 3290, 0}, 12500, 12500, 12500, 585, 120, 0, 0, 0, 10000};

#define MD_MEMBER_INT(name, n, def) INT name = def;
#define MD_MEMBER_FLAG(name, n, def) INT name = def;
#define MD_MEMBER_WORD(name, n, def) SHORT name = def;
#define MD_MEMBER_WSTR(name, n, def) WCHAR name[n] = def;
#define MD_MEMBER_WORDS(name, n, def) INT name[n] = {};
#define MD_MEMBER_COLORADJ(name, n, def) SettingsColorAdjustment name = def;
#define MD_MEMBER_HTINFO(name, n, def) SettingsHalftoneInfo name = def;
#define MD_MEMBER_HANDLE(name, n, def) DWORD name = def;
#define MD_MEMBER_TEXT8(name, n, def) CHAR name[n] = {};
#define MD_MEMBER(id, name, kind, n, def) MD_MEMBER_##kind(name, n, def)

// The document settings (DocSticky from byte 556).
struct DocSettings { MD_DOC_FIELDS(MD_MEMBER) };
// The printer settings (PrtSticky).
struct PrtSettings { MD_PRT_FIELDS(MD_MEMBER) };
// The run-time items (RunTimeArea).
struct RunTimeSettings { MD_RUN_FIELDS(MD_MEMBER) };

// The private header of the driver's DEVMODE.
struct DevmodePrivateHeader {
    DWORD iVersion;                 // 1
    WCHAR szDeviceName[32];         // model name
    WCHAR szPortName[120];
    INT iPrinterIndex;              // model index 0..3
    DWORD iPublicDevmodeSize;       // DEVMODE size (= PrtSticky offset)
    DWORD iPrivateDevmodeSize;      // UICB size
    DWORD iCompleteDevmodeSize;
    DWORD iNumberOfAddOns;
    DWORD iOffsetPS;                // PrtSticky offset
    DWORD iOffsetSS;                // RunTimeArea offset
};

// The driver's DEVMODE without add-on blocks (DocStickyInitial has this layout).
struct DriverDevmode {
    DEVMODEW dm;
    DevmodePrivateHeader hdr;
    DocSettings doc;
};

// The settings block of the model without add-ons.
struct ModelUICB {
    DriverDevmode ds;
    PrtSettings ps;
    RunTimeSettings rt;
};

// Sizes and offsets of this model without add-ons.
constexpr DWORD kPublicDevmodeSize = 220;
constexpr DWORD kDocSettingsOffset = 556;
constexpr DWORD kModelDevmodeSize = 4408;
constexpr DWORD kModelPrtStickySize = 1288;
constexpr DWORD kModelRunTimeOffset = 5696;
constexpr DWORD kModelRunTimeSize = 1132;
constexpr DWORD kModelUICBSize = 6828;
constexpr WORD kDriverVersion = 0x0C0A;

// Byte positions of the private header, read by other modules directly.
constexpr DWORD kOffVersion = 220, kOffDeviceName = 224, kOffPortName = 288, kOffPrinterIndex = 528,
                kOffPublicDevmodeSize = 532, kOffPrivateDevmodeSize = 536,
                kOffCompleteDevmodeSize = 540, kOffNumberOfAddOns = 544, kOffOffsetPS = 548,
                kOffOffsetSS = 552;

static_assert(sizeof(DEVMODEW) == kPublicDevmodeSize);
static_assert(offsetof(DriverDevmode, hdr) == 220);
static_assert(offsetof(DriverDevmode, hdr.iVersion) == kOffVersion);
static_assert(offsetof(DriverDevmode, hdr.szDeviceName) == kOffDeviceName);
static_assert(offsetof(DriverDevmode, hdr.szPortName) == kOffPortName);
static_assert(offsetof(DriverDevmode, hdr.iPrinterIndex) == kOffPrinterIndex);
static_assert(offsetof(DriverDevmode, hdr.iPublicDevmodeSize) == kOffPublicDevmodeSize);
static_assert(offsetof(DriverDevmode, hdr.iPrivateDevmodeSize) == kOffPrivateDevmodeSize);
static_assert(offsetof(DriverDevmode, hdr.iCompleteDevmodeSize) == kOffCompleteDevmodeSize);
static_assert(offsetof(DriverDevmode, hdr.iNumberOfAddOns) == kOffNumberOfAddOns);
static_assert(offsetof(DriverDevmode, hdr.iOffsetPS) == kOffOffsetPS);
static_assert(offsetof(DriverDevmode, hdr.iOffsetSS) == kOffOffsetSS);
static_assert(offsetof(DriverDevmode, doc) == kDocSettingsOffset);
static_assert(offsetof(DriverDevmode, doc.iOrientation) == 556);
static_assert(offsetof(DriverDevmode, doc.iPaperSize) == 560);
static_assert(offsetof(DriverDevmode, doc.wRotation) == 636);
static_assert(offsetof(DriverDevmode, doc.iPaperDest) == 640);
static_assert(offsetof(DriverDevmode, doc.coloradj) == 676);
static_assert(offsetof(DriverDevmode, doc.fEMFEnabled) == 700);
static_assert(offsetof(DriverDevmode, doc.szMacro) == 708);
static_assert(offsetof(DriverDevmode, doc.iMacroDest) == 1228);
static_assert(offsetof(DriverDevmode, doc.szFileName) == 1236);
static_assert(offsetof(DriverDevmode, doc.fSendHeader) == 1756);
static_assert(offsetof(DriverDevmode, doc.fPSLev3) == 1844);
static_assert(offsetof(DriverDevmode, doc.iJFOption) == 1876);
static_assert(offsetof(DriverDevmode, doc.iNumFaxRecip) == 2176);
static_assert(offsetof(DriverDevmode, doc.SendTitleEdit) == 2180);
static_assert(offsetof(DriverDevmode, doc.SendCompanyEdit) == 2312);
static_assert(offsetof(DriverDevmode, doc.CommentEdit) == 2648);
static_assert(offsetof(DriverDevmode, doc.SubAddEdit) == 3164);
static_assert(offsetof(DriverDevmode, doc.SendIDEdit) == 3208);
static_assert(offsetof(DriverDevmode, doc.lpszDocName) == 3252);
static_assert(offsetof(DriverDevmode, doc.szHeaderFilename) == 3256);
static_assert(offsetof(DriverDevmode, doc.MacroName) == 3776);
static_assert(offsetof(DriverDevmode, doc.szUser) == 4292);
static_assert(offsetof(DriverDevmode, doc.szPassword) == 4336);
static_assert(offsetof(DriverDevmode, doc.szID) == 4364);
static_assert(offsetof(DriverDevmode, doc.iPosterScale) == 4392);
static_assert(offsetof(DriverDevmode, doc.QkuiIni) == 4404);
static_assert(sizeof(DriverDevmode) == kModelDevmodeSize);

static_assert(offsetof(PrtSettings, szDefaultDir) == 12);
static_assert(offsetof(PrtSettings, DevHTInfo) == 532);
static_assert(offsetof(PrtSettings, iDownloadFontFmt) == 664);
static_assert(offsetof(PrtSettings, szHeaderFilename) == 688);
static_assert(offsetof(PrtSettings, fUseSystemHalftoning) == 1208);
static_assert(offsetof(PrtSettings, fJobControl) == 1236);
static_assert(offsetof(PrtSettings, iPF) == 1256);
static_assert(offsetof(PrtSettings, iCountry) == 1276);
static_assert(offsetof(PrtSettings, iADU) == 1284);
static_assert(sizeof(PrtSettings) == kModelPrtStickySize);

static_assert(offsetof(RunTimeSettings, iPaperUnits) == 20);
static_assert(offsetof(RunTimeSettings, iMNumOfOverlays) == 64);
static_assert(offsetof(RunTimeSettings, szFontName) == 84);
static_assert(offsetof(RunTimeSettings, iJobFinishType) == 164);
static_assert(offsetof(RunTimeSettings, iPhysicalPageNumber) == 176);
static_assert(offsetof(RunTimeSettings, iCopyNumber) == 192);
static_assert(offsetof(RunTimeSettings, hPrinter) == 200);
static_assert(offsetof(RunTimeSettings, fOverlayAsForm) == 220);
static_assert(offsetof(RunTimeSettings, PassOk) == 224);
static_assert(offsetof(RunTimeSettings, CoverSetupButton) == 284);
static_assert(offsetof(RunTimeSettings, NameEdit) == 288);
static_assert(offsetof(RunTimeSettings, FaxNumEdit) == 380);
static_assert(offsetof(RunTimeSettings, AddRecipButton) == 472);
static_assert(offsetof(RunTimeSettings, PostscriptOptions) == 492);
static_assert(offsetof(RunTimeSettings, MacroListBox) == 508);
static_assert(offsetof(RunTimeSettings, DuplexBitmap) == 528);
static_assert(offsetof(RunTimeSettings, PrintToFileName) == 536);
static_assert(offsetof(RunTimeSettings, PageProtection) == 1056);
static_assert(offsetof(RunTimeSettings, SetupTab) == 1072);
static_assert(offsetof(RunTimeSettings, PassDialog) == 1104);
static_assert(offsetof(RunTimeSettings, JPEGDialog) == 1128);
static_assert(sizeof(RunTimeSettings) == kModelRunTimeSize);

static_assert(offsetof(ModelUICB, ps) == kModelDevmodeSize);
static_assert(offsetof(ModelUICB, rt) == kModelRunTimeOffset);
static_assert(sizeof(ModelUICB) == kModelUICBSize);
// With the watermark add-on's 28-byte block in the DEVMODE.
static_assert(kModelDevmodeSize + 28 == 4436 && kModelRunTimeOffset + 28 == 5724 &&
              kModelUICBSize + 28 == 6856);

// Setting words (UICBOffset): bits 0-13 a byte offset, bits 14-15 the area.
constexpr DWORD UICB_AREA_BLOCK = 0, UICB_AREA_PRTSTICKY = 1, UICB_AREA_DOCSTICKY = 2,
                UICB_AREA_RUNTIME = 3;
constexpr WORD UICB_NO_SETTING = 0xFFFF;
constexpr DWORD UICBOffsetArea(DWORD word) { return (word >> 14) & 3; }
constexpr DWORD UICBOffsetBytes(DWORD word) { return word & 0x3FFF; }

// Setting words of every named field, for model data and code written against the layout:
// sw_doc::iOrientation is 0x822C, sw_prt::iADU 0x4504, sw_run::hPrinter 0xC0C8.
namespace sw_doc {
#define MD_SW_DOC(id, name, kind, n, def) \
    constexpr WORD name = WORD(0x8000 + offsetof(DriverDevmode, doc) + offsetof(DocSettings, name));
MD_DOC_FIELDS(MD_SW_DOC)
#undef MD_SW_DOC
constexpr WORD iPrinterIndex = 0x8000 + kOffPrinterIndex;
}  // namespace sw_doc
namespace sw_prt {
#define MD_SW_PRT(id, name, kind, n, def) constexpr WORD name = WORD(0x4000 + offsetof(PrtSettings, name));
MD_PRT_FIELDS(MD_SW_PRT)
#undef MD_SW_PRT
}  // namespace sw_prt
namespace sw_run {
#define MD_SW_RUN(id, name, kind, n, def) \
    constexpr WORD name = WORD(0xC000 + offsetof(RunTimeSettings, name));
MD_RUN_FIELDS(MD_SW_RUN)
#undef MD_SW_RUN
}  // namespace sw_run

// Setting ids of the fields that have one (id 0 names none): sid::iCopies is 1005,
// sid::iJobFinishType 3106. These are the ids ModelGetOffsetUICB maps and the core's option
// access takes.
#define MD_SID_CAT(a, b) MD_SID_CAT_(a, b)
#define MD_SID_CAT_(a, b) a##b
#define MD_SID_PROBE_0 ~, 0
#define MD_SID_SECOND(a, b, ...) b
#define MD_SID_SECOND_(...) MD_SID_SECOND(__VA_ARGS__)
#define MD_SID_HAS(probe) MD_SID_SECOND_(probe, 1, ~)   // 0 when the id is 0, else 1
#define MD_SID_IF_0(...)
#define MD_SID_IF_1(...) __VA_ARGS__
#define MD_SID(id, name, kind, n, def) \
    MD_SID_CAT(MD_SID_IF_, MD_SID_HAS(MD_SID_CAT(MD_SID_PROBE_, id)))(constexpr DWORD name = id;)
namespace sid {
MD_DOC_FIELDS(MD_SID)
MD_PRT_FIELDS(MD_SID)
MD_RUN_FIELDS(MD_SID)
}  // namespace sid
#undef MD_SID
#undef MD_SID_IF_1
#undef MD_SID_IF_0
#undef MD_SID_HAS
#undef MD_SID_SECOND_
#undef MD_SID_SECOND
#undef MD_SID_PROBE_0
#undef MD_SID_CAT_
#undef MD_SID_CAT
static_assert(sid::iOrientation == 1001 && sid::iCopies == 1005 && sid::iPrinterMemory == 2003 &&
              sid::iSpotFunction == 2062 && sid::iJobFinishType == 3106 && sid::fOverlayAsForm == 3204);

// Where the areas of one UICB lie.
struct UICBBounds {
    DWORD prtOffset;   // PrtSticky (= DEVMODE size)
    DWORD runOffset;   // RunTimeArea
    DWORD size;        // the whole block
};
// The bounds a UICB's private header gives (bytes 548, 552 and 536); false when they are
// not in order (556 <= PrtSticky <= RunTimeArea <= size <= 0xFFFF).
bool UICBBoundsFromHeader(const void* uicb, UICBBounds* bounds);
// Byte offset of a setting word; false when size bytes there would not lie inside the block.
inline bool ResolveSettingWord(const UICBBounds& b, DWORD word, DWORD size, DWORD* offset) {
    DWORD at = UICBOffsetBytes(word);
    switch (UICBOffsetArea(word)) {
        case UICB_AREA_PRTSTICKY: at += b.prtOffset; break;
        case UICB_AREA_RUNTIME: at += b.runOffset; break;
        default: break;
    }
    if (at > b.size || size > b.size - at) return false;
    *offset = at;
    return true;
}

// The accessors of the overlay and halftone code: {area 1 block start, 2 PrtSticky,
// 3 RunTimeArea; offset} in a UICB; null for any other area or an offset outside the block.
LPINT GetLPINTAtOffset(INT area, INT offset, void* uicb);
INT GetIntAtOffset(INT area, INT offset, void* uicb);
LPWSTR GetStringAtOffset(INT area, INT offset, void* uicb);

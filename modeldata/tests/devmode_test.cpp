// DEVMODE defaults, paper matching, the moves between DEVMODE and settings, validation and
// merge.
#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include "mcb_fixture.h"

namespace {

class Devmodes : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture_ = new ModelFixture(MODEL_SIDE_UI); }
    static void TearDownTestSuite() {
        delete fixture_;
        fixture_ = nullptr;
    }
    MCB* mcb() { return fixture_->mcb(); }
    std::vector<BYTE> Defaults() { return fixture_->Defaults(); }
    static ModelFixture* fixture_;
};
ModelFixture* Devmodes::fixture_ = nullptr;

TEST_F(Devmodes, DefaultsFollowTheirPublicFields) {
    auto b = Defaults();
    DriverDevmode* d = AsDM(b);
    EXPECT_TRUE(IsOurDevmode(mcb(), d));
    EXPECT_TRUE(d->dm.dmPaperSize == DMPAPER_A4 || d->dm.dmPaperSize == DMPAPER_LETTER);
    EXPECT_EQ(d->doc.iPaperSize, d->dm.dmPaperSize == DMPAPER_A4 ? 1 : 7);
    EXPECT_EQ(d->doc.iResolution, 2);
    EXPECT_EQ(d->doc.iPaperSource, 0);
    EXPECT_EQ(d->doc.iColour, 1);
    EXPECT_TRUE(d->dm.dmFields & DM_DUPLEX);
    EXPECT_FALSE(d->dm.dmFields & DM_COLLATE);
    EXPECT_EQ(ModelGetMaxCopies(mcb(), d), 999);
    EXPECT_TRUE(ModelHasDuplex(mcb(), d));
    EXPECT_FALSE(ModelHasCollator(mcb(), d));
    EXPECT_EQ(ModelGetDefaultTTOption(mcb()), 6);
    EXPECT_EQ(ModelGetMaxPaperLength(mcb()), 5102);
    EXPECT_EQ(ModelGetMinPaperWidth(mcb()), 1181);
}

TEST_F(Devmodes, ValueMaps) {
    const ValueMapRow* res = ModelData0.pResolutionMap;
    struct Case {
        LONG value;
        INT direction;
        LONG def, result;
        BOOL notFound;
    };
    for (const Case& c : {Case{400, MAP_DM_TO_UICB, 600, 1, FALSE}, Case{300, MAP_DM_TO_UICB, 600, 2, TRUE},
                          Case{2, MAP_UICB_TO_DM, 600, 600, FALSE}, Case{5, MAP_UICB_TO_DM, 600, 600, TRUE},
                          Case{200, MAP_DM_TO_DM, 600, 200, FALSE}, Case{201, MAP_DM_TO_DM, 600, 600, TRUE},
                          Case{1, MAP_UICB_TO_UICB, 600, 1, FALSE}, Case{3, MAP_UICB_TO_UICB, 400, 1, TRUE}}) {
        BOOL nf = 2;
        EXPECT_EQ(MapValue(c.value, c.direction, res, c.def, &nf), c.result) << c.value << " " << c.direction;
        EXPECT_EQ(nf, c.notFound);
    }
    BOOL nf;
    EXPECT_EQ(MapValue(260, MAP_DM_TO_UICB, ModelData0.pMediaTypeMap, 1, &nf), 259);
    EXPECT_EQ(MapValue(259, MAP_UICB_TO_DM, ModelData0.pMediaTypeMap, 1, &nf), 259);

    auto b = Defaults();
    EXPECT_EQ(MapBinValue(mcb(), b.data(), 257, MAP_DM_TO_UICB, 7, &nf), 2);
    EXPECT_EQ(MapBinValue(mcb(), b.data(), 2, MAP_UICB_TO_DM, 0, &nf), 257);
    // Tray 3 needs the paper feeder (iPF 1).
    EXPECT_EQ(MapBinValue(mcb(), b.data(), 258, MAP_DM_TO_UICB, 7, &nf), 0);
    EXPECT_TRUE(nf);
    reinterpret_cast<PrtSettings*>(b.data() + mcb()->dwDevmodeSize)->iPF = 1;
    EXPECT_EQ(MapBinValue(mcb(), b.data(), 258, MAP_DM_TO_UICB, 7, &nf), 3);
    EXPECT_FALSE(nf);
    EXPECT_EQ(MapBinValue(mcb(), b.data(), 15, MAP_DM_TO_DM, 7, &nf), 7);
    EXPECT_TRUE(nf);
    // Custom paper leaves only manual feed: a default tray that is not usable gives the first
    // usable tray rather than no tray.
    AsDM(b)->doc.iPaperSize = 10;
    EXPECT_EQ(MapBinValue(mcb(), b.data(), 256, MAP_DM_TO_DM, 7, &nf), 4);
    EXPECT_TRUE(nf);
    EXPECT_EQ(MapPaperValue(mcb(), b.data(), 43, MAP_DM_TO_UICB, 9, &nf), 9);
    EXPECT_EQ(MapPaperValue(mcb(), b.data(), 44, MAP_DM_TO_UICB, 9, &nf), 1);
    EXPECT_TRUE(nf);
    BOOL clamped;
    EXPECT_EQ(MapRange(100, 1181, 3508, &clamped), 1181);
    EXPECT_TRUE(clamped);
}

TEST_F(Devmodes, PaperFromADevmode) {
    struct Case {
        const char* what;
        DWORD fields;
        SHORT paper, width, length;
        const char16_t* form;
        INT row, customW, customH;
        BOOL flag;
    };
    const Case cases[] = {
        {"A4 by form name", DM_FORMNAME, 8, 0, 0, u"A4", 1, 2479, 3508, FALSE},
        {"form name before paper value", DM_FORMNAME | DM_PAPERSIZE, 8, 0, 0, u"a4", 1, 2479, 3508, FALSE},
        {"paper value", DM_PAPERSIZE, 5, 0, 0, u"", 6, 2550, 4200, FALSE},
        {"2970 x 2100 is A4", DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 2100, 2970, u"", 1, 2479, 3508, FALSE},
        {"A3 by size", DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 2970, 4200, u"", 0, 3508, 4963, FALSE},
        {"2000 x 3000 is custom", DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 2000, 3000, u"", 10, 2362, 3543, FALSE},
        {"custom width clamped", DM_PAPERLENGTH | DM_PAPERWIDTH, 0, 100, 3000, u"", 10, 1181, 3543, TRUE},
        {"custom value takes the sizes", DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH, 256, 2000, 3000, u"", 10,
         2362, 3543, FALSE},
        {"unknown paper: the default", DM_PAPERSIZE, 99, 0, 0, u"", -1, 0, 0, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto b = Defaults();
        DriverDevmode* d = AsDM(b);
        INT defRow = d->doc.iPaperSize;
        d->dm.dmFields = c.fields;
        d->dm.dmPaperSize = c.paper;
        d->dm.dmPaperWidth = c.width;
        d->dm.dmPaperLength = c.length;
        std::memset(d->dm.dmFormName, 0, sizeof d->dm.dmFormName);
        std::memcpy(d->dm.dmFormName, c.form, std::char_traits<char16_t>::length(c.form) * 2);
        BOOL flag = 2;
        LONG row = ModelGetPaperSize(mcb(), d, d, MAP_DM_TO_UICB, defRow, &flag);
        EXPECT_EQ(row, c.row < 0 ? defRow : c.row);
        EXPECT_EQ(d->doc.iPaperSize, row);
        if (c.row >= 0) {
            EXPECT_EQ(d->doc.iPaperWidth, c.customW);
            EXPECT_EQ(d->doc.iPaperHeight, c.customH);
        }
        EXPECT_EQ(flag, c.flag);
    }
}

TEST_F(Devmodes, PaperIntoADevmode) {
    auto b = Defaults();
    DriverDevmode* d = AsDM(b);
    d->doc.iPaperSize = 1;
    d->dm.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
    BOOL flag;
    EXPECT_EQ(ModelGetPaperSize(mcb(), d, d, MAP_UICB_TO_DM, 1, &flag), DMPAPER_A4);
    EXPECT_EQ(std::u16string(d->dm.dmFormName), u"A4");
    EXPECT_EQ(d->dm.dmFields & (DM_FORMNAME | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH),
              DWORD(DM_FORMNAME | DM_PAPERSIZE));
    EXPECT_EQ(d->dm.dmPaperWidth, 2099);
    EXPECT_EQ(d->dm.dmPaperLength, 2970);

    d->doc.iPaperSize = 10;
    d->doc.iPaperWidth = 100;
    d->doc.iPaperHeight = 3543;
    EXPECT_EQ(ModelGetPaperSize(mcb(), d, d, MAP_UICB_TO_DM, 1, &flag), DMPAPER_USER);
    EXPECT_TRUE(flag);
    EXPECT_EQ(d->dm.dmPaperWidth, 1000);   // 1181 in tenths of a millimetre
    EXPECT_EQ(d->dm.dmPaperLength, 3000);
    EXPECT_TRUE(d->dm.dmFields & DM_PAPERWIDTH);

    SIZE size;
    POINT margins;
    d->doc.iPaperWidth = 2362;
    d->doc.iOrientation = 1;
    GetPaperSizeAndMargins(mcb(), d, &size, &margins);
    EXPECT_EQ(size.cx, 3543);
    EXPECT_EQ(size.cy, 2362);
    EXPECT_EQ(margins.x, 54);
}

TEST_F(Devmodes, RotatedLandscapeRoundTrip) {
    auto b = Defaults();
    DriverDevmode* d = AsDM(b);
    d->doc.iOrientation = 2;
    ModelUICBtoDM(mcb(), d);
    EXPECT_EQ(d->dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(d->doc.fRotatedLandscape, 1);
    d->doc.iOrientation = 0;
    ModelDMtoUICB(mcb(), d);
    EXPECT_EQ(d->doc.iOrientation, 2);
    d->doc.fRotatedLandscape = 0;
    EXPECT_EQ(ModelSyncOrientation(mcb(), d), 1);
}

TEST_F(Devmodes, SettingsToDevmodeAndBack) {
    auto b = Defaults();
    DriverDevmode* d = AsDM(b);
    d->doc.iResolution = 1;
    d->doc.iPaperSource = 2;
    d->doc.iCopies = 5000;
    d->doc.iDuplex = 2;
    d->doc.iColourModel = 1;
    d->doc.iTTOption = 2;
    ModelUICBtoDM(mcb(), d);
    EXPECT_EQ(d->dm.dmYResolution, 400);
    EXPECT_EQ(d->dm.dmPrintQuality, 400);
    EXPECT_EQ(d->dm.dmDefaultSource, 257);
    EXPECT_EQ(d->dm.dmCopies, 999);
    EXPECT_EQ(d->dm.dmDuplex, DMDUP_HORIZONTAL);
    EXPECT_EQ(d->dm.dmColor, DMCOLOR_COLOR);
    EXPECT_EQ(d->dm.dmTTOption, DMTT_DOWNLOAD_OUTLINE);
    auto c = Defaults();
    std::memcpy(c.data(), b.data(), 220);
    DriverDevmode* e = AsDM(c);
    ModelDMtoUICB(mcb(), e);
    EXPECT_EQ(e->doc.iResolution, 1);
    EXPECT_EQ(e->doc.iPaperSource, 2);
    EXPECT_EQ(e->doc.iCopies, 999);
    EXPECT_EQ(e->doc.iDuplex, 2);
    EXPECT_EQ(e->doc.iColour, 2);
    EXPECT_EQ(e->doc.iTTOption, 2);
    e->dm.dmCopies = 0;
    EXPECT_EQ(ModelSyncCopies(mcb(), e), 1);
    e->dm.dmDuplex = 2;
    EXPECT_EQ(ModelSyncDuplex(mcb(), e), 1);
    e->dm.dmDefaultSource = 4;
    EXPECT_EQ(ModelSyncPaperSource(mcb(), e), 6);
    e->dm.dmFields = DM_PAPERSIZE;
    e->dm.dmPaperSize = DMPAPER_LEGAL;
    EXPECT_EQ(ModelSyncPaperSize(mcb(), e), 6);
}

TEST_F(Devmodes, JobFinishingDependencies) {
    auto b = Defaults();
    DriverDevmode* d = AsDM(b);
    d->doc.iPaperSize = 1;   // A4 portrait: width 2479, margin 54
    d->doc.iOrientation = 0;
    d->doc.iJFOption = 5;
    d->doc.iPosterType = 1;
    d->doc.iPosterOverlap = 0;
    ModelRunDevmodeDeps(mcb(), d, MAP_DM_TO_DM);
    EXPECT_EQ(d->doc.iPosterScale, 298);
    EXPECT_EQ(d->doc.iScaleFactor, 298);
    d->doc.iPosterType = 3;
    ModelRunDevmodeDeps(mcb(), d, MAP_DM_TO_DM);
    EXPECT_EQ(d->doc.iScaleFactor, 150);
    d->doc.iJFOption = 4;
    ModelRunDevmodeDeps(mcb(), d, MAP_DM_TO_DM);
    EXPECT_EQ(d->doc.iScaleFactor, 50);
    d->doc.iJFOption = 7;   // only on papers 257-259, which this model has none of
    ModelRunDevmodeDeps(mcb(), d, MAP_DM_TO_DM);
    EXPECT_EQ(d->doc.iJFOption, 0);
    d->doc.iJFOption = 5;
    d->doc.iPosterType = 0;
    d->doc.iPosterOverlap = INT_MIN;   // no overflow
    ModelRunDevmodeDeps(mcb(), d, MAP_DM_TO_DM);
}

TEST_F(Devmodes, MergeCases) {
    auto defaults = Defaults();
    struct Case {
        const char* what;
        void (*edit)(DriverDevmode* q);
        void (*check)(const DriverDevmode* r);
    };
    const Case cases[] = {
        {"the driver's DEVMODE: private part taken",
         [](DriverDevmode* q) {
             q->doc.fSendHeader = 0;
             q->doc.iMultiImage = 3;
         },
         [](const DriverDevmode* r) {
             EXPECT_EQ(r->doc.fSendHeader, 0);
             EXPECT_EQ(r->doc.iMultiImage, 3);
         }},
        {"another model index: public fields only",
         [](DriverDevmode* q) {
             q->hdr.iPrinterIndex = 3;
             q->doc.fSendHeader = 0;
             q->dm.dmCopies = 5;
             q->dm.dmOrientation = DMORIENT_LANDSCAPE;
         },
         [](const DriverDevmode* r) {
             EXPECT_EQ(r->doc.fSendHeader, 1);
             EXPECT_EQ(r->dm.dmCopies, 5);
             EXPECT_EQ(r->doc.iCopies, 5);
             EXPECT_EQ(r->dm.dmOrientation, DMORIENT_LANDSCAPE);
             EXPECT_EQ(r->hdr.iPrinterIndex, 0);
         }},
        {"another version: public fields only",
         [](DriverDevmode* q) {
             q->hdr.iVersion = 2;
             q->doc.fSendHeader = 0;
         },
         [](const DriverDevmode* r) { EXPECT_EQ(r->doc.fSendHeader, 1); }},
        {"invalid public values leave the current ones",
         [](DriverDevmode* q) {
             q->hdr.iVersion = 2;
             q->dm.dmFields = DM_ORIENTATION | DM_COLOR | DM_YRESOLUTION | DM_TTOPTION | DM_DEFAULTSOURCE;
             q->dm.dmOrientation = 7;
             q->dm.dmColor = 9;
             q->dm.dmYResolution = 300;
             q->dm.dmTTOption = 3;
             q->dm.dmDefaultSource = 15;
         },
         [](const DriverDevmode* r) {
             EXPECT_EQ(r->dm.dmOrientation, DMORIENT_PORTRAIT);
             EXPECT_EQ(r->dm.dmColor, DMCOLOR_MONOCHROME);
             EXPECT_EQ(r->dm.dmYResolution, 600);
             EXPECT_EQ(r->dm.dmTTOption, DMTT_BITMAP);
             EXPECT_EQ(r->dm.dmDefaultSource, DMBIN_AUTO);
         }},
        {"resolution and scale taken",
         [](DriverDevmode* q) {
             q->hdr.iVersion = 2;
             q->dm.dmFields = DM_PRINTQUALITY | DM_SCALE;
             q->dm.dmPrintQuality = 200;
             q->dm.dmScale = 55;
         },
         [](const DriverDevmode* r) {
             EXPECT_EQ(r->dm.dmYResolution, 200);
             EXPECT_EQ(r->dm.dmPrintQuality, 200);
             EXPECT_EQ(r->doc.iResolution, 0);
             EXPECT_EQ(r->dm.dmScale, 55);
         }},
        {"scale 0 not taken",
         [](DriverDevmode* q) {
             q->dm.dmFields = DM_SCALE;
             q->dm.dmScale = 0;
         },
         [](const DriverDevmode* r) { EXPECT_EQ(r->dm.dmScale, 100); }},
        {"custom paper by size",
         [](DriverDevmode* q) {
             q->hdr.iVersion = 2;
             q->dm.dmFields = DM_PAPERLENGTH | DM_PAPERWIDTH;
             q->dm.dmPaperWidth = 2000;
             q->dm.dmPaperLength = 3000;
         },
         [](const DriverDevmode* r) {
             EXPECT_EQ(r->dm.dmPaperSize, DMPAPER_USER);
             EXPECT_EQ(r->doc.iPaperSize, 10);
             EXPECT_EQ(r->doc.iPaperWidth, 2362);
             EXPECT_EQ(r->dm.dmDefaultSource, DMBIN_AUTO);
         }},
        {"paper by form name",
         [](DriverDevmode* q) {
             q->hdr.iVersion = 2;
             q->dm.dmFields = DM_FORMNAME;
             std::memcpy(q->dm.dmFormName, u"Legal", 12);
         },
         [](const DriverDevmode* r) {
             EXPECT_EQ(r->dm.dmPaperSize, DMPAPER_LEGAL);
             EXPECT_EQ(r->doc.iPaperSize, 6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = defaults, q = defaults;
        c.edit(AsDM(q));
        ModelMergeEnvironment(mcb(), r.data(), q.data());
        c.check(AsDM(r));
        EXPECT_TRUE(IsOurDevmode(mcb(), r.data()));
    }
}

TEST_F(Devmodes, MergeIntoAModelWithoutDuplex) {
    ModelData noDuplex = ModelData0;
    const FeatureRecord none = {0, nullptr};
    noDuplex.pDuplexDeps = &none;
    const ModelData* saved = mcb()->pModelData;
    mcb()->pModelData = &noDuplex;
    auto r = Defaults(), q = Defaults();
    AsDM(q)->dm.dmFields |= DM_DUPLEX;
    AsDM(q)->dm.dmDuplex = DMDUP_VERTICAL;
    ModelMergeEnvironment(mcb(), r.data(), q.data());
    mcb()->pModelData = saved;
    EXPECT_EQ(AsDM(r)->dm.dmDuplex, DMDUP_SIMPLEX);
    EXPECT_FALSE(AsDM(r)->dm.dmFields & DM_DUPLEX);
}

TEST_F(Devmodes, MergeTheOlderForm) {
    auto defaults = Defaults();
    auto r = defaults;
    std::vector<BYTE> q(mcb()->dwDevmodeSize);
    std::memcpy(q.data(), defaults.data(), q.size());
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(q.data());
    dm->dmSpecVersion = 0x30A;
    dm->dmSize = 100;
    dm->dmDriverExtra = WORD(mcb()->dwDevmodeSize - 220 + 120);
    dm->dmFields = DM_COPIES | DM_FORMNAME;     // the form name is not part of the older form
    dm->dmCopies = 3;
    AsDM(q)->doc.iMultiImage = 2;
    AsDM(q)->doc.fSendHeader = 0;
    ModelMergeEnvironment(mcb(), r.data(), q.data());
    DriverDevmode* m = AsDM(r);
    EXPECT_EQ(m->doc.iMultiImage, 2);
    EXPECT_EQ(m->doc.fSendHeader, 0);
    EXPECT_EQ(m->dm.dmCopies, 3);
    EXPECT_EQ(m->dm.dmSize, 220);
    EXPECT_EQ(m->dm.dmSpecVersion, 0x401);
    EXPECT_EQ(m->dm.dmPaperSize, AsDM(defaults)->dm.dmPaperSize);

    // The same with a private part of another model: only the public fields.
    auto r2 = defaults;
    AsDM(q)->hdr.iPrinterIndex = 2;
    ModelMergeEnvironment(mcb(), r2.data(), q.data());
    EXPECT_EQ(AsDM(r2)->doc.fSendHeader, 1);
    EXPECT_EQ(AsDM(r2)->dm.dmCopies, 3);
}

TEST_F(Devmodes, CurrentDevmodeOfAnotherKindStartsFromTheDefaults) {
    auto defaults = Defaults();
    std::vector<BYTE> r(defaults.size(), 0xAB), q = defaults;
    AsDM(q)->dm.dmCopies = 4;
    AsDM(q)->dm.dmFields |= DM_COPIES;
    ModelMergeEnvironment(mcb(), r.data(), q.data());
    EXPECT_TRUE(IsOurDevmode(mcb(), r.data()));
    EXPECT_EQ(AsDM(r)->dm.dmCopies, 4);
    EXPECT_EQ(AsDM(r)->doc.iResolution, 2);
}

}  // namespace

namespace {

// The private settings' valid sets: the defaults lie inside them, and a value outside falls
// back to its default, field by field.
TEST_F(Devmodes, PrivateSettingsAreRepairedToTheirSets) {
    const MCB* m = mcb();
    const std::vector<BYTE> defaults(m->pDefaults, m->pDefaults + m->dwUICBSize);
    std::vector<BYTE> b = defaults;
    ModelRepairDocSettings(m, b.data());
    ModelRepairPrinterSettings(m, b.data() + m->dwDevmodeSize);
    EXPECT_EQ(b, defaults);

    struct Case {
        const char* what;
        std::function<void(DocSettings&, PrtSettings&)> edit, check;
    } cases[] = {
        {"gamma below its spinner", [](DocSettings& d, PrtSettings&) { d.iGammaLevel = -1; },
         [](DocSettings& d, PrtSettings&) { EXPECT_EQ(d.iGammaLevel, 1000); }},
        {"structuring comments one past the list", [](DocSettings& d, PrtSettings&) { d.fDSC = 3; },
         [](DocSettings& d, PrtSettings&) { EXPECT_EQ(d.fDSC, 1); }},
        {"a flag of 2", [](DocSettings& d, PrtSettings&) { d.fPerPage = 2; },
         [](DocSettings& d, PrtSettings&) { EXPECT_EQ(d.fPerPage, 1); }},
        {"the font-download mark is run-time state", [](DocSettings& d, PrtSettings&) { d.fDownloadingFont = 1; },
         [](DocSettings& d, PrtSettings&) { EXPECT_EQ(d.fDownloadingFont, 0); }},
        {"the host's fax references", [](DocSettings& d, PrtSettings&) { d.NumbersFax = 0x1234; d.QkuiIni = -1; },
         [](DocSettings& d, PrtSettings&) { EXPECT_EQ(d.NumbersFax, 0); EXPECT_EQ(d.QkuiIni, 0); }},
        {"overlay modes", [](DocSettings& d, PrtSettings&) { d.iMacroMode = 255; },
         [](DocSettings& d, PrtSettings&) { EXPECT_EQ(d.iMacroMode, 255); }},
        {"an overlay mode outside the list", [](DocSettings& d, PrtSettings&) { d.iMacroMode = 5; },
         [](DocSettings& d, PrtSettings&) { EXPECT_EQ(d.iMacroMode, 0); }},
        {"a negative forms size", [](DocSettings& d, PrtSettings&) { d.iMacroFileSize = -16000; },
         [](DocSettings& d, PrtSettings&) { EXPECT_EQ(d.iMacroFileSize, 0); }},
        {"colour levels", [](DocSettings& d, PrtSettings&) { d.iRedLevel = 51; d.iContrast = -50; },
         [](DocSettings& d, PrtSettings&) { EXPECT_EQ(d.iRedLevel, 0); EXPECT_EQ(d.iContrast, -50); }},
        {"one past a tab strip and a picture list (their first item is the layout)",
         [](DocSettings& d, PrtSettings&) { d.JFTab = 9; d.iPageLayout = 6; d.iBorderType = 14; },
         [](DocSettings& d, PrtSettings&) {
             EXPECT_EQ(d.JFTab, 0);
             EXPECT_EQ(d.iPageLayout, 0);
             EXPECT_EQ(d.iBorderType, 14);
         }},
        {"the rotation's positions", [](DocSettings& d, PrtSettings&) { d.wRotation = 4; },
         [](DocSettings& d, PrtSettings&) { EXPECT_EQ(d.wRotation, 0); }},
        {"texts end in their buffers",
         [](DocSettings& d, PrtSettings& p) {
             std::fill(std::begin(d.szMacro), std::end(d.szMacro), u'x');
             std::fill(std::begin(d.CommentEdit), std::end(d.CommentEdit), 0x41414141);
             std::fill(std::begin(p.szDefaultDir), std::end(p.szDefaultDir), u'y');
         },
         [](DocSettings& d, PrtSettings& p) {
             EXPECT_EQ(d.szMacro[259], 0);
             EXPECT_EQ(d.szMacro[0], u'x');
             EXPECT_EQ(d.CommentEdit[128], 0);
             EXPECT_EQ(p.szDefaultDir[259], 0);
         }},
        {"a colour adjustment out of its ranges", [](DocSettings& d, PrtSettings&) { d.coloradj.caRedGamma = 1; },
         [](DocSettings& d, PrtSettings&) { EXPECT_EQ(d.coloradj.caRedGamma, 10000); }},
        {"printer settings: 0 stays, others fall back",
         [](DocSettings&, PrtSettings& p) { p.iType1Threshold = 0; p.iPrinterMemory = 2; p.iCtrlD = -1; },
         [](DocSettings&, PrtSettings& p) {
             EXPECT_EQ(p.iType1Threshold, 0);
             EXPECT_EQ(p.iPrinterMemory, 0);
             EXPECT_EQ(p.iCtrlD, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        b = defaults;
        DocSettings& doc = reinterpret_cast<DriverDevmode*>(b.data())->doc;
        PrtSettings& prt = *reinterpret_cast<PrtSettings*>(b.data() + m->dwDevmodeSize);
        c.edit(doc, prt);
        // Through the merge, as a device's enable takes a DEVMODE.
        std::vector<BYTE> r = defaults;
        std::memcpy(r.data() + m->dwDevmodeSize, &prt, sizeof prt);
        ModelMergeEnvironment(mcb(), r.data(), b.data());
        c.check(reinterpret_cast<DriverDevmode*>(r.data())->doc, *reinterpret_cast<PrtSettings*>(r.data() + m->dwDevmodeSize));
    }
}

}  // namespace

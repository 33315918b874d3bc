// Device capabilities, printer events and upgrade through setupui on the installed printer.
#include <cstring>
#include <vector>

#include "installed.h"
#include "modeldata/modeldata.h"
#include "modeldata/printerdata.h"
#include "modeldata/uicb.h"

namespace {

using pctest::kPrinter;
using testsupport::U8;

// Puts questions to the loaded setup UI through an open printer handle and compares the answers
// with fixed values. SetUp loads the UI and opens the printer with full access, and the tests
// share that handle: StorePrinterSettings writes a settings block to the printer, and Caps or
// Stored then shows its effect. Names and Words call Caps twice, first for the count and then for
// the data. The printers are installed once for the suite, so the tests that vary the stored
// settings write a whole block built from the defaults first.
class DevCapsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pctest::InstallPrinters(); }
    void SetUp() override {
        ui.Load();
        PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter.c_str()), &printer, &d));
    }
    void TearDown() override {
        // The handle is closed before the module is unloaded, the reverse of SetUp.
        ClosePrinter(printer);
        ui.Unload();
    }
    // With out left null the call gives just the answer or a count. The cast to LONG lets -1
    // compare as a signed number.
    LONG Caps(WORD cap, void* out = nullptr, DEVMODEW* dm = nullptr) {
        return LONG(ui.DeviceCapabilities(printer, const_cast<LPWSTR>(kPrinter.c_str()), cap, out, dm));
    }
    void StorePrinterSettings(const PrtSettings& p) {
        ASSERT_TRUE(SavePrinterDataToRegistry(printer, &p, sizeof p));
    }
    // The size is asked first with no buffer. If that query fails the vector is empty, so callers
    // must assert the size before they read the bytes as a PrtSettings.
    std::vector<BYTE> Stored() {
        DWORD size = 0;
        if (!GetPrinterDataFromRegistry(printer, &size, nullptr)) return {};
        std::vector<BYTE> b(size);
        EXPECT_TRUE(GetPrinterDataFromRegistry(printer, &size, b.data()));
        return b;
    }
    std::vector<std::string> Names(WORD cap, size_t slot) {
        LONG n = Caps(cap);
        // A count of -1 is taken as 0, since as a size_t it would ask for a huge buffer. The extra
        // zero WCHAR keeps the buffer non-empty and ends a last name that fills its slot: four
        // bins of 24 give 97 WCHARs.
        std::vector<WCHAR> buf(size_t(n > 0 ? n : 0) * slot + 1);
        EXPECT_EQ(Caps(cap, buf.data()), n);
        std::vector<std::string> names;
        for (LONG i = 0; i < n; ++i) names.push_back(U8(std::u16string(buf.data() + i * slot)));
        return names;
    }
    std::vector<WORD> Words(WORD cap) {
        LONG n = Caps(cap);
        std::vector<WORD> buf(size_t(n > 0 ? n : 0));
        EXPECT_EQ(Caps(cap, buf.data()), n);
        return buf;
    }

    pctest::SetupUI ui;
    HANDLE printer = nullptr;
};

TEST_F(DevCapsTest, FixedAnswersOfTheModel) {
    struct Case {
        WORD cap;
        LONG answer;
    };
    // The minimum extent packs the width 1000 into the low word and the length 1480 into the high
    // word. DC_SIZE and DC_EXTRA add up to 4408, the devmode buffer size used further down. -1
    // stands for no answer.
    const Case cases[] = {
        {DC_MINEXTENT, (1480 << 16) | 1000},
        {DC_COPIES, 999},
        {DC_COLORDEVICE, 0},
        {DC_STAPLE, 1},
        {DC_COLLATE, 0},
        {DC_DUPLEX, 1},
        {DC_MANUFACTURER, -1},
        {DC_MODEL, -1},
        {DC_SIZE, 220},
        {DC_EXTRA, 4188},
        {DC_VERSION, 0x401},
        {DC_DRIVER, 0x0C0A},
        {DC_ORIENTATION, 90},
        {DC_TRUETYPE, 6},
        {DC_PRINTERMEM, 1024},
        {DC_PRINTRATE, 30},
        {DC_PRINTRATEPPM, 30},
        {DC_PRINTRATEUNIT, 1},
        {34, -1},
        {0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cap);
        EXPECT_EQ(Caps(c.cap), c.answer);
    }
    LONG nup[16] = {};
    ASSERT_EQ(Caps(DC_NUP, nup), 7);
    EXPECT_EQ(std::vector<LONG>(nup, nup + 7), (std::vector<LONG>{1, 2, 4, 6, 8, 9, 16}));
    LONG res[8] = {};
    // Each resolution is an x and y pair, so three of them fill six of the eight slots and res[4]
    // is the x value of the third.
    ASSERT_EQ(Caps(DC_ENUMRESOLUTIONS, res), 3);
    EXPECT_EQ(res[4], 600);
}

TEST_F(DevCapsTest, PrnctlShowsTheAnswers) {
    const std::string file = testsupport::layer_root() + "/devcaps.txt";
    // The single quotes keep paths with spaces whole for the shell, which also redirects the
    // output into the file read below.
    std::string cmd = "'" + testsupport::module_path("prnctl") +
                      "' devcaps minextent copies colordevice staple collate nup manufacturer model printermem bins > '" +
                      file + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(testsupport::read_file(file),
              "minextent: 1000x1480\ncopies: 999\ncolordevice: 0\nstaple: 1\ncollate: 0\nnup: 1,2,4,6,8,9,16\n"
              "manufacturer: -1\nmodel: -1\nprintermem: 1024\nbins: 7 256 257 4\n");
}

TEST_F(DevCapsTest, PaperSizesInBothOrientations) {
    std::vector<WORD> papers = Words(DC_PAPERS);
    // A4 is looked up by index 1 in the papers, the sizes and the names, which holds only while
    // the three lists keep the same order.
    ASSERT_GE(papers.size(), 2u);
    EXPECT_EQ(papers[1], DMPAPER_A4);
    std::vector<BYTE> dm(4408);
    DOCUMENTPROPERTYHEADER h{sizeof h, 0, nullptr, const_cast<LPWSTR>(kPrinter.c_str()), nullptr,
                             reinterpret_cast<DEVMODEW*>(dm.data()), 4408, DM_COPY};
    ASSERT_EQ(ui.DocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 1);
    auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
    // The size stays 2099 by 2970 in landscape too: the orientation in the devmode must not swap
    // width and length.
    for (SHORT orientation : {DMORIENT_PORTRAIT, DMORIENT_LANDSCAPE}) {
        SCOPED_TRACE(orientation);
        d->dmOrientation = orientation;
        // Two LONGs for each paper, width then length, so the paper at index 1 has its pair at 2
        // and 3.
        std::vector<LONG> sizes(2 * papers.size());
        ASSERT_EQ(Caps(DC_PAPERSIZE, sizes.data(), d), LONG(papers.size()));
        EXPECT_EQ(sizes[2], 2099);
        EXPECT_EQ(sizes[3], 2970);
    }
    std::vector<std::string> names = Names(DC_PAPERNAMES, 64);
    ASSERT_EQ(names.size(), papers.size());
    EXPECT_EQ(names[1], "A4 (210 x 297 mm)");
}

TEST_F(DevCapsTest, TraysFollowThePaperFeedUnit) {
    struct Case {
        INT pf;
        std::vector<WORD> bins;
    };
    // The automatic tray (7) stays first and manual feed (4) last; a feed unit puts its own trays
    // between 257 and 4. Unit 1 adds 258 and 259 for six bins, unit 2 adds 260 for five.
    const Case cases[] = {
        {0, {7, 256, 257, 4}},
        {1, {7, 256, 257, 258, 259, 4}},
        {2, {7, 256, 257, 260, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pf);
        PrtSettings p = PrtStickyInitial;
        p.iPF = c.pf;
        StorePrinterSettings(p);
        EXPECT_EQ(Words(DC_BINS), c.bins);
        std::vector<std::string> names = Names(DC_BINNAMES, 24);
        ASSERT_EQ(names.size(), c.bins.size());
        EXPECT_EQ(names[0], "自動選択");
    }
}

TEST_F(DevCapsTest, PrinterMemoryOutsideTheTableHasNoAnswer) {
    // The valid indexes are 0 to 2. 3 is the first one past the end, -1 catches a check of the
    // upper bound alone, and 1000000 lies far outside.
    const std::pair<INT, LONG> cases[] = {{0, 1024}, {1, 8192}, {2, 8192}, {3, -1}, {-1, -1}, {1000000, -1}};
    for (auto [index, answer] : cases) {
        SCOPED_TRACE(index);
        PrtSettings p = PrtStickyInitial;
        p.iPrinterMemory = index;
        StorePrinterSettings(p);
        EXPECT_EQ(Caps(DC_PRINTERMEM), answer);
    }
}

TEST_F(DevCapsTest, InitializeStoresDefaultsAndCacheRefreshKeepsThem) {
    // The watermark list file's section of the model goes at initialisation.
    ASSERT_TRUE(WritePrivateProfileStringW(kPrinter.c_str(), u"Item1", u"x", u"WATER611.INI"));
    PrtSettings changed = PrtStickyInitial;
    // A value other than the default, so that the comparison below can only succeed if the event
    // wrote the settings anew.
    changed.iPF = 1;
    StorePrinterSettings(changed);
    ASSERT_TRUE(ui.PrinterEvent(const_cast<LPWSTR>(kPrinter.c_str()), PRINTER_EVENT_INITIALIZE, 0, 0));
    std::vector<BYTE> stored = Stored();
    ASSERT_EQ(stored.size(), sizeof(PrtSettings));
    EXPECT_EQ(std::memcmp(stored.data(), &PrtStickyInitial, sizeof(PrtSettings)), 0);
    WCHAR value[8] = {};
    // A length of 0 with an empty default string means that the key is gone. After the cache
    // refresh the same query gives 1, the length of the y that was kept.
    EXPECT_EQ(GetPrivateProfileStringW(kPrinter.c_str(), u"Item1", u"", value, 8, u"WATER611.INI"), 0u);
    WCHAR module[64] = {};
    DWORD type = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(printer, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), &type,
                              reinterpret_cast<LPBYTE>(module), sizeof module, &needed),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(std::u16string(module), u"spoolhost.DLL");

    PrtSettings p = PrtStickyInitial;
    p.iPF = 2;
    StorePrinterSettings(p);
    ASSERT_TRUE(WritePrivateProfileStringW(kPrinter.c_str(), u"Item1", u"y", u"WATER611.INI"));
    ASSERT_TRUE(ui.PrinterEvent(const_cast<LPWSTR>(kPrinter.c_str()), PRINTER_EVENT_CACHE_REFRESH, 0, 0));
    EXPECT_EQ(GetPrivateProfileStringW(kPrinter.c_str(), u"Item1", u"", value, 8, u"WATER611.INI"), 1u);
    stored = Stored();
    ASSERT_EQ(stored.size(), sizeof(PrtSettings));
    EXPECT_EQ(reinterpret_cast<PrtSettings*>(stored.data())->iPF, 2);
}

TEST_F(DevCapsTest, UpgradeKeepsStoredFieldsAndDefaultsTheNewOnes) {
    PrtSettings old = PrtStickyInitial;
    old.iPrinterMemory = 2;
    // This 0 is never stored, because the size below ends just before iADU. The upgrade must
    // therefore fill in the default 1, while iPrinterMemory keeps its 2.
    old.iADU = 0;
    const DWORD oldSize = offsetof(PrtSettings, iADU);   // an older layout without iADU
    ASSERT_TRUE(SavePrinterDataToRegistry(printer, &old, oldSize));
    DRIVER_UPGRADE_INFO_1W info{const_cast<LPWSTR>(kPrinter.c_str()), nullptr};
    EXPECT_TRUE(ui.UpgradePrinter(1, reinterpret_cast<LPBYTE>(&info)));
    std::vector<BYTE> stored = Stored();
    ASSERT_EQ(stored.size(), sizeof(PrtSettings));
    const auto* p = reinterpret_cast<const PrtSettings*>(stored.data());
    EXPECT_EQ(p->iPrinterMemory, 2);
    EXPECT_EQ(p->iADU, 1);
    // The same structure under level 2 is refused; level 1 is the one that goes with
    // DRIVER_UPGRADE_INFO_1W.
    EXPECT_FALSE(ui.UpgradePrinter(2, reinterpret_cast<LPBYTE>(&info)));
}

}  // namespace

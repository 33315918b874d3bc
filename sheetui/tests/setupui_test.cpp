// The interface side as the spooler reaches it: setupui.DLL from the driver directory, its
// MCB, and panelcore.DLL behind it.
#include <cstring>
#include <vector>

#include "installed.h"
#include "modeldata/uicb.h"

namespace {

using pctest::kPrinter;

class SetupUITest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { pctest::InstallPrinters(); }
    void SetUp() override { ui.Load(); }
    void TearDown() override { ui.Unload(); }

    LONG DocumentProperties(DEVMODEW* out, const DEVMODEW* in, DWORD mode, DWORD cbOut = 0x10000) {
        DOCUMENTPROPERTYHEADER h{sizeof h, 0, nullptr, const_cast<LPWSTR>(kPrinter.c_str()),
                                 const_cast<DEVMODEW*>(in), out, cbOut, mode};
        return ui.DocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h));
    }
    std::vector<BYTE> DefaultDevmode() {
        std::vector<BYTE> dm(kModelDevmodeSize);
        EXPECT_EQ(DocumentProperties(reinterpret_cast<DEVMODEW*>(dm.data()), nullptr, DM_COPY), 1);
        return dm;
    }
    static DriverDevmode& DD(std::vector<BYTE>& b) { return *reinterpret_cast<DriverDevmode*>(b.data()); }

    pctest::SetupUI ui;
};

TEST_F(SetupUITest, ModeZeroAnswersTheDevmodeSize) {
    DOCUMENTPROPERTYHEADER h{sizeof h, 0, nullptr, const_cast<LPWSTR>(kPrinter.c_str()), nullptr, nullptr, 0, 0};
    EXPECT_EQ(ui.DocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 4408);
    EXPECT_EQ(h.cbOut, 4408u);
    EXPECT_EQ(ui.DocumentPropertySheets(nullptr, 0), 0);
}

TEST_F(SetupUITest, AnAddOnBlockEnlargesTheDevmode) {
    ui.Unload();
    testsupport::ModuleFolder drivers(testsupport::driver_directory());
    ASSERT_TRUE(drivers.Add(ADDON_STANDIN, "stampcore.DLL"));
    ui.Load();
    DOCUMENTPROPERTYHEADER h{sizeof h, 0, nullptr, const_cast<LPWSTR>(kPrinter.c_str()), nullptr, nullptr, 0, 0};
    EXPECT_EQ(ui.DocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 4436);
    std::vector<BYTE> dm(4436);
    h.pdmOut = reinterpret_cast<DEVMODEW*>(dm.data());
    h.cbOut = 4436;
    h.fMode = DM_COPY;
    EXPECT_EQ(ui.DocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 1);
    EXPECT_EQ(h.pdmOut->dmDriverExtra, 4436 - 220);
    ui.Unload();
    EXPECT_TRUE(DeleteFileW(drivers.Path("stampcore.DLL").c_str()));
    ui.Load();
    h.fMode = 0;
    EXPECT_EQ(ui.DocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 4408);
}

TEST_F(SetupUITest, CopyOutGivesAValidDriverDevmode) {
    std::vector<BYTE> dm = DefaultDevmode();
    EXPECT_EQ(DD(dm).dm.dmSize, 220);
    EXPECT_EQ(DD(dm).dm.dmDriverExtra, 4408 - 220);
    EXPECT_EQ(DD(dm).dm.dmSpecVersion, 0x401);
    EXPECT_EQ(DD(dm).hdr.iPublicDevmodeSize, 4408u);
    // A buffer smaller than the DEVMODE is refused and left as it was.
    std::vector<BYTE> small(4408, 0xCC);
    EXPECT_EQ(DocumentProperties(reinterpret_cast<DEVMODEW*>(small.data()), nullptr, DM_COPY, 4407), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(small, std::vector<BYTE>(4408, 0xCC));
}

TEST_F(SetupUITest, AnotherPrintersDevmodeGivesOnlyItsPublicFields) {
    std::vector<BYTE> in = DefaultDevmode();
    DriverDevmode& d = DD(in);
    std::memcpy(d.dm.dmDeviceName, u"Vantor 9420 PS", sizeof(u"Vantor 9420 PS"));
    d.dm.dmCopies = 7;
    d.dm.dmFields |= DM_COPIES;
    d.doc.fMirror = 1;   // private: not taken from another printer's DEVMODE
    std::vector<BYTE> out(kModelDevmodeSize);
    ASSERT_EQ(DocumentProperties(reinterpret_cast<DEVMODEW*>(out.data()), &d.dm, DM_COPY | DM_MODIFY), 1);
    EXPECT_EQ(DD(out).dm.dmCopies, 7);
    EXPECT_EQ(DD(out).doc.iCopies, 7);
    EXPECT_EQ(DD(out).doc.fMirror, 0);
    // The same printer's DEVMODE brings its private part too.
    std::memcpy(d.dm.dmDeviceName, kPrinter.c_str(), (kPrinter.size() + 1) * 2);
    ASSERT_EQ(DocumentProperties(reinterpret_cast<DEVMODEW*>(out.data()), &d.dm, DM_COPY | DM_MODIFY), 1);
    EXPECT_EQ(DD(out).doc.fMirror, 1);
}

TEST_F(SetupUITest, ForeignAndMalformedInputsGiveAValidOutput) {
    std::vector<BYTE> base = DefaultDevmode();
    struct Case {
        const char* name;
        WORD size, extra;
        WORD outSize, outExtra;
    };
    const Case cases[] = {
        {"public only", 220, 0, 220, 0},
        {"size 0", 0, 4188, 220, 0},
        {"size above 220", 300, 0, 220, 0},
        {"extra too large", 220, 5000, 220, 0},
        {"older public size", 156, 0, 156, 0},
        {"shorter private part", 220, 1000, 220, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> in(8192);
        std::memcpy(in.data(), base.data(), base.size());
        auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
        dm->dmSize = c.size;
        dm->dmDriverExtra = c.extra;
        std::vector<BYTE> out(8192, 0xEE);
        ASSERT_EQ(DocumentProperties(reinterpret_cast<DEVMODEW*>(out.data()), dm, DM_COPY | DM_MODIFY), 1);
        auto* o = reinterpret_cast<DEVMODEW*>(out.data());
        EXPECT_EQ(o->dmSize, c.outSize);
        EXPECT_EQ(o->dmDriverExtra, c.outExtra);
        EXPECT_EQ(out[4408], 0xEE);   // nothing beyond the DEVMODE size
    }
}

TEST_F(SetupUITest, ConvertDevModeTable) {
    struct Case {
        DWORD mode;
        LONG count;
        bool out;
        BOOL result;
        DWORD error;
        LONG countAfter;
    };
    const LONG S = 4408;
    const Case cases[] = {
        {CDM_CONVERT, 0, true, FALSE, ERROR_INVALID_PARAMETER, 0},
        {CDM_CONVERT, 219, true, FALSE, ERROR_INVALID_PARAMETER, 219},
        {CDM_CONVERT, 220, true, TRUE, 0, 220},
        {CDM_CONVERT, S, true, TRUE, 0, S},
        {CDM_CONVERT, S + 100, true, TRUE, 0, S},
        {CDM_CONVERT, S, false, FALSE, ERROR_INVALID_PARAMETER, S},
        {CDM_CONVERT351, 0, true, FALSE, ERROR_INSUFFICIENT_BUFFER, S},
        {CDM_CONVERT351, 219, true, FALSE, ERROR_INSUFFICIENT_BUFFER, S},
        {CDM_CONVERT351, 220, true, TRUE, 0, 220},
        {CDM_CONVERT351, S, true, TRUE, 0, S},
        {CDM_CONVERT351, S, false, FALSE, ERROR_INSUFFICIENT_BUFFER, S},
        {CDM_DRIVER_DEFAULT, 219, true, FALSE, ERROR_INSUFFICIENT_BUFFER, S},
        {CDM_DRIVER_DEFAULT, 220, true, FALSE, ERROR_INSUFFICIENT_BUFFER, S},
        {CDM_DRIVER_DEFAULT, S, true, TRUE, 0, S},
        {CDM_DRIVER_DEFAULT, S + 1, false, TRUE, 0, S + 1},
        {CDM_DRIVER_DEFAULT, S + 1, true, TRUE, 0, S},
        {3, S, true, FALSE, DWORD(-1), S},   // an unknown mode names no error
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " count " << c.count << " out " << c.out);
        std::vector<BYTE> out(8192, 0xEE);
        LONG count = c.count;
        SetLastError(0);
        BOOL r = ui.ConvertDevMode(const_cast<LPWSTR>(kPrinter.c_str()), nullptr,
                                   c.out ? reinterpret_cast<DEVMODEW*>(out.data()) : nullptr, &count, c.mode);
        EXPECT_EQ(r, c.result);
        if (!r && c.error != DWORD(-1)) {
            EXPECT_EQ(GetLastError(), c.error);
        }
        EXPECT_EQ(count, c.countAfter);
        if (r && c.out) {
            auto* o = reinterpret_cast<DEVMODEW*>(out.data());
            EXPECT_EQ(o->dmSize, 220);
            EXPECT_EQ(LONG(o->dmSize + o->dmDriverExtra), count);
            EXPECT_EQ(out[count], 0xEE);
            if (count == S) {
                // The whole DEVMODE round-trips through the engine as the driver's own.
                std::vector<BYTE> back(S);
                EXPECT_EQ(DocumentProperties(reinterpret_cast<DEVMODEW*>(back.data()), o, DM_COPY | DM_MODIFY), 1);
                EXPECT_EQ(std::memcmp(back.data(), out.data(), 220), 0);
            }
        }
    }
}

TEST_F(SetupUITest, MissingArgumentsOfTheExports) {
    EXPECT_EQ(ui.DeviceCapabilities(nullptr, nullptr, DC_COPIES, nullptr, nullptr), DWORD(-1));
    DEVQUERYPRINT_INFO q{sizeof q, 1, nullptr, nullptr, nullptr, 0, 0};
    EXPECT_FALSE(ui.DevQueryPrintEx(&q));
    EXPECT_FALSE(ui.DevQueryPrintEx(nullptr));
    EXPECT_FALSE(ui.ConvertDevMode(nullptr, nullptr, nullptr, nullptr, CDM_CONVERT));
    EXPECT_TRUE(ui.UpgradePrinter(1, nullptr));
    EXPECT_FALSE(ui.PrinterEvent(nullptr, PRINTER_EVENT_INITIALIZE, 0, 0));
    std::vector<BYTE> dm = DefaultDevmode();
    q.pDevMode = reinterpret_cast<DEVMODEW*>(dm.data());
    EXPECT_TRUE(ui.DevQueryPrintEx(&q));
}

}  // namespace

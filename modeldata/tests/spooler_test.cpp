// Printer data and the model of a printer through the platform layer's spooler.
#include <cstring>
#include <gtest/gtest.h>
#include "mcb_fixture.h"
#include "modeldata/printerdata.h"

namespace {

LPWSTR w(const char16_t* s) { return const_cast<LPWSTR>(s); }

class RealSpooler : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (const char16_t* driver : {u"Vantor 9410 PS", u"Vantor 9430 PS"}) {
            DRIVER_INFO_3W di{};
            di.cVersion = 3;
            di.pName = w(driver);
            di.pEnvironment = w(u"Windows NT x86");
            di.pDriverPath = w(u"renderhost.DLL");
            di.pConfigFile = w(u"setupui.DLL");
            ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di)));
        }
        Install(u"Front desk", u"Vantor 9430 PS");
        Install(u"Back office", u"Vantor 9410 PS");
    }
    static void Install(const char16_t* name, const char16_t* driver) {
        PRINTER_INFO_2W pi{};
        pi.pPrinterName = w(name);
        pi.pDriverName = w(driver);
        pi.pPortName = w(u"C:\\Jobs\\out.prn");
        HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
        ASSERT_NE(h, nullptr) << GetLastError();
        ClosePrinter(h);
    }
    void SetUp() override {
        PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(w(u"Back office"), &h_, &d)) << GetLastError();
    }
    void TearDown() override { ClosePrinter(h_); }
    DWORD ValueSize(const char16_t* name) {
        DWORD type = 0, needed = 0;
        BYTE probe[1];
        DWORD rc = GetPrinterDataW(h_, w(name), &type, probe, 0, &needed);
        return rc == ERROR_FILE_NOT_FOUND ? DWORD(-1) : needed;
    }
    HANDLE h_ = nullptr;
};

TEST_F(RealSpooler, SettingsOf1288BytesIn1024And264) {
    std::vector<BYTE> data(1288);
    for (size_t i = 0; i < data.size(); ++i) data[i] = BYTE(i * 13);
    ASSERT_TRUE(SavePrinterDataToRegistry(h_, data.data(), 1288)) << GetLastError();
    EXPECT_EQ(ValueSize(u"PrinterDataSize"), 4u);
    EXPECT_EQ(ValueSize(u"PrinterData"), 1024u);
    EXPECT_EQ(ValueSize(u"PrinterData_1"), 264u);
    EXPECT_EQ(ValueSize(u"PrinterData_2"), DWORD(-1));
    DWORD size = 0;
    EXPECT_TRUE(GetPrinterDataFromRegistry(h_, &size, nullptr));
    EXPECT_EQ(size, 1288u);
    std::vector<BYTE> back(1288);
    ASSERT_TRUE(GetPrinterDataFromRegistry(h_, &size, back.data()));
    EXPECT_EQ(back, data);
    // A buffer smaller than the stored settings is left alone.
    std::vector<BYTE> small(1000, 0x77);
    size = 1000;
    EXPECT_FALSE(GetPrinterDataFromRegistry(h_, &size, small.data()));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, 1288u);
    for (BYTE b : small) ASSERT_EQ(b, 0x77);
}

TEST_F(RealSpooler, IniFileRegisteredOnce) {
    static ModelUICB uicb;
    uicb.ds.hdr.iPrivateDevmodeSize = kModelUICBSize;
    uicb.ds.hdr.iOffsetPS = kModelDevmodeSize;
    uicb.ds.hdr.iOffsetSS = kModelRunTimeOffset;
    uicb.rt.hPrinter = DWORD(reinterpret_cast<UINT_PTR>(h_));
    ASSERT_TRUE(RegisterPrinterIniFile(&uicb, u"WATER611.INI")) << GetLastError();
    EXPECT_FALSE(RegisterPrinterIniFile(&uicb, u"water611.ini"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_REGISTERED));
    DWORD type = 0, count = 0, needed = 0;
    ASSERT_EQ(GetPrinterDataW(h_, w(u"TRVX_NumDataFiles"), &type, reinterpret_cast<LPBYTE>(&count), 4, &needed),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(count, 1u);
    WCHAR path[MAX_PATH] = {};
    ASSERT_EQ(GetPrinterDataW(h_, w(u"TRVX_DataFile0"), &type, reinterpret_cast<LPBYTE>(path), sizeof path, &needed),
              DWORD(ERROR_SUCCESS));
    EXPECT_EQ(type, DWORD(REG_SZ));
    std::u16string p(path);
    EXPECT_EQ(p.substr(p.size() - 13), u"\\WATER611.INI");
}

TEST_F(RealSpooler, ModelOfAPrinterFromItsDriver) {
    ModelFixture f(MODEL_SIDE_UI, false);
    MCB* m = GetModelDataControlBlock(u"Front desk", nullptr, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->iModelIndex, 2);
    EXPECT_EQ(GetModelDataControlBlock(u"Back office", nullptr, h_)->iModelIndex, 0);
    EXPECT_EQ(GetModelDataControlBlock(u"Nobody's printer", nullptr, nullptr)->iModelIndex, 0);
}

}  // namespace

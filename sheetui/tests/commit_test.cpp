// Printer settings committed by an add-on on a device sheet reach the printer data and the
// next print job: the duplex unit switched off drops the model's duplex line.
#include <cstring>
#include <string>
#include <vector>

#include "ghostscript.h"
#include "installed.h"
#include "jobstream.h"
#include "modeldata/uicb.h"
#include "spooler.h"
#include "stored_settings.h"
#include "win/commctrl.h"
#include "win/compstui.h"

namespace {

using pctest::kPrinter;

// A host that shows nothing: the pages it is handed are released at once.
LONG_PTR WINAPI Host(HANDLE, UINT function, LPARAM page, LPARAM) {
    if (function == CPSFUNC_ADD_HPROPSHEETPAGE && page) DestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(page));
    return 0;
}

class CommitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pctest::InstallPrinters();
        // The test add-on takes stampcore's place in the driver directory.
        ASSERT_TRUE(testsupport::ModuleFolder(testsupport::driver_directory()).Add(COMMIT_ADDON, "stampcore.DLL"));
    }
    static void TearDownTestSuite() { DeleteFileW((testsupport::driver_directory() + u"\\stampcore.DLL").c_str()); }
    void SetUp() override { ui.Load(); }
    void TearDown() override { ui.Unload(); }

    // A device sheet (DM_PROMPT | DM_USER_DEFAULT) through COMPSTUI's entry, whose add-on commits.
    LONG DeviceSheet(INT adu) {
        // The same module that setupui's MCB loads from the driver directory.
        HMODULE addon = testsupport::load_driver_module("stampcore.DLL");
        EXPECT_NE(addon, nullptr);
        testsupport::proc<void(WINAPI*)(INT)>(addon, "SetDuplexUnit")(adu);
        const LONG calls = testsupport::proc<LONG(WINAPI*)()>(addon, "Calls")();
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
        EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter.c_str()), &printer, &d));
        DEVICEPROPERTYHEADER h{sizeof h, 0, printer, const_cast<LPWSTR>(kPrinter.c_str())};
        PROPSHEETUI_INFO info{sizeof info, 0x100, 0, PROPSHEETUI_REASON_INIT, HANDLE(1), &Host,
                              reinterpret_cast<LPARAM>(&h), 0, 0};
        LONG r = ui.DevicePropertySheets(&info, 0);
        ClosePrinter(printer);
        EXPECT_EQ(testsupport::proc<LONG(WINAPI*)()>(addon, "Calls")(), calls + 1);
        FreeLibrary(addon);
        return r;
    }
    INT StoredADU() { return pctest::StoredPrinterSettings(kPrinter).iADU; }
    // A one-page duplex job on the printer; its PostScript, which Ghostscript must take.
    std::string DuplexJob(const char* name) {
        std::vector<BYTE> dm(4408);
        DOCUMENTPROPERTYHEADER h{sizeof h, 0, nullptr, const_cast<LPWSTR>(kPrinter.c_str()), nullptr,
                                 reinterpret_cast<DEVMODEW*>(dm.data()), 4408, DM_COPY};
        EXPECT_EQ(ui.DocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), 1);
        auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
        devmode->dmDuplex = DMDUP_VERTICAL;
        devmode->dmFields |= DM_DUPLEX;
        HDC dc = CreateDCW(u"winspool", kPrinter.c_str(), nullptr, devmode);
        EXPECT_NE(dc, nullptr);
        const std::string file = testsupport::layer_root() + "/" + name + ".prn";
        std::u16string out = testsupport::W(file), title = testsupport::W(name);
        DOCINFOW di{sizeof di, title.c_str(), out.c_str(), nullptr, 0};
        EXPECT_GT(StartDocW(dc, &di), 0);
        EXPECT_GT(StartPage(dc), 0);
        MoveToEx(dc, 100, 100, nullptr);
        LineTo(dc, 1000, 1000);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        std::string bytes, error;
        EXPECT_TRUE(jobstream::ReadFile(file, bytes));
        jobstream::Job job;
        EXPECT_TRUE(jobstream::Parse(bytes, job, error)) << error;
        gstest::GsResult r = gstest::RunProgram(testsupport::layer_root(), std::string(name) + ".ps", job.postscript);
        EXPECT_TRUE(r.ok()) << r.describe();
        return job.postscript;
    }

    pctest::SetupUI ui;
};

const char kDuplexLine[] = "<< /Duplex true /Tumble false >> setpagedevice";

TEST_F(CommitTest, DuplexUnitFromADeviceSheetReachesTheJob) {
    const DWORD updates = layer::spooler::test_ds_update_count(kPrinter);
    // The add-on commits while the pages are built; the host shows none of them.
    EXPECT_EQ(DeviceSheet(0), 1);
    EXPECT_EQ(StoredADU(), 0);
    EXPECT_GT(layer::spooler::test_ds_update_count(kPrinter), updates);
    EXPECT_EQ(DuplexJob("noduplexunit").find(kDuplexLine), std::string::npos);

    EXPECT_EQ(DeviceSheet(1), 1);
    EXPECT_EQ(StoredADU(), 1);
    EXPECT_NE(DuplexJob("duplexunit").find(kDuplexLine), std::string::npos);
}

}  // namespace

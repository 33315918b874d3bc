// Printer DCs against a recording graphics DLL (RECGFX.DLL) and a recording printer interface
// DLL (RECUI.DLL): the order and arguments of the DDI calls and the document events, and the
// job bytes in the printer's port file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "recording.h"
#include "module_folder.h"
#include "test_support.h"
#include "windows.h"
#include "win/gdi_testing.h"
#include "win/winddi.h"
#include "win/winspool.h"

using testsupport::W;
using testsupport::read_file;
using testsupport::proc;

namespace {

// Both recording DLLs write here through sink, so the order between driver calls and document
// events can be checked as one sequence.
std::vector<std::string> g_log;
void WINAPI sink(const char* line) { g_log.push_back(line); }

const char16_t kPrinter[] = u"Rec Printer";

// Gives each test an installed printer, both recording DLLs loaded and reset, and an empty log.
// The settings made through omit, ui_result and the other helpers live in the DLLs, so a test
// makes them before the call they are meant to affect.
class PrinterDcTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        port_file_ = testsupport::layer_root() + "/rec-port.prn";
        port_name_ = W(port_file_);
        // Needs port_name_ from the line above, and fills driver_dir_ for the two loads below.
        install_printer();
        // Removes what an earlier test printed, so that a missing port file later means this test
        // left none.
        std::remove(port_file_.c_str());
        // The DLLs as the engine loads them: from the driver directory.
        gfx_ = LoadLibraryW((driver_dir_ + u"\\RECGFX.DLL").c_str());
        ui_ = LoadLibraryW((driver_dir_ + u"\\RECUI.DLL").c_str());
        ASSERT_NE(gfx_, nullptr);
        ASSERT_NE(ui_, nullptr);
        // Resetting comes first in each test, because hooks omitted or answers set by an earlier
        // one would otherwise change this one.
        proc<PFN_RecGfxReset>(gfx_, "RecGfxReset")();
        proc<PFN_RecGfxSetSink>(gfx_, "RecGfxSetSink")(sink);
        proc<PFN_RecUiReset>(ui_, "RecUiReset")();
        proc<PFN_RecUiSetSink>(ui_, "RecUiSetSink")(sink);
    }
    void TearDown() override {
        // Also needed when an ASSERT ended the test before it switched the failure off itself.
        WinLayerEngWritePrinterFailureOff();
        // The sinks are taken out while the DLLs are still loaded; after FreeLibrary the exports
        // may no longer be called.
        proc<PFN_RecGfxSetSink>(gfx_, "RecGfxSetSink")(nullptr);
        proc<PFN_RecUiSetSink>(ui_, "RecUiSetSink")(nullptr);
        FreeLibrary(ui_);
        FreeLibrary(gfx_);
    }

    void install_printer();

    // Must come before create(), because the engine takes the driver's function table in
    // DrvEnableDriver, while the DC is being made.
    void omit(ULONG index) { proc<PFN_RecGfxOmit>(gfx_, "RecGfxOmit")(index); }
    void ui_result(int ev, int r) { proc<PFN_RecUiSetResult>(ui_, "RecUiSetResult")(ev, r); }
    void ui_escape_at(int ev, int code) { proc<PFN_RecUiEscapeAt>(ui_, "RecUiEscapeAt")(ev, code); }
    void ui_output(LPCWSTR out) { proc<PFN_RecUiSetOutput>(ui_, "RecUiSetOutput")(out); }
    void ui_devmode(int ev, DEVMODEW* dm) { proc<PFN_RecUiSetDevmode>(ui_, "RecUiSetDevmode")(ev, dm); }

    static DEVMODEW devmode(short orientation) {
        DEVMODEW dm{};
        std::u16string name = kPrinter;
        // copy writes no terminator; the zeroed structure supplies it.
        name.copy(dm.dmDeviceName, name.size());
        dm.dmSpecVersion = DM_SPECVERSION;
        dm.dmSize = sizeof dm;
        // Only the orientation is marked as set. The tests use 1 for portrait and 2 for landscape,
        // and the log shows it after the device name, as in "Rec Printer/2".
        dm.dmFields = DM_ORIENTATION;
        dm.dmOrientation = orientation;
        return dm;
    }

    HDC create(const DEVMODEW* dm = nullptr) { return CreateDCW(u"winspool", kPrinter, nullptr, dm); }

    int start_doc(HDC dc, LPCWSTR name = u"Report", LPCWSTR output = nullptr) {
        DOCINFOW di{sizeof di, name, output, nullptr, 0};
        return StartDocW(dc, &di);
    }

    std::string port_text() const { return read_file(port_file_); }

    // The record from the first line that starts with `from` on.
    static std::vector<std::string> log_from(const std::string& from) {
        // Searching with rfind from position 0 can match only at the start of the line, so this is
        // a prefix test. Without a match the result is empty, and a comparison with the expected
        // lines then fails in the normal way.
        for (size_t i = 0; i < g_log.size(); ++i)
            if (g_log[i].rfind(from, 0) == 0) return {g_log.begin() + i, g_log.end()};
        return {};
    }

    static bool logged(const std::string& prefix) {
        for (auto& l : g_log)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    HMODULE gfx_ = nullptr;
    HMODULE ui_ = nullptr;
    std::string port_file_;
    std::u16string port_name_;
    std::u16string driver_dir_;
};

// One string with a line per entry lets a failed comparison show where the two records part.
std::string join(const std::vector<std::string>& v) {
    std::string s;
    for (auto& l : v) s += l + "\n";
    return s;
}

}  // namespace

// Installs "Rec Printer" on driver "Rec Driver" (RECGFX.DLL and RECUI.DLL copied into the
// version-3 driver directory) with the port file as its port.
void PrinterDcTest::install_printer() {
    testsupport::ModuleFolder drivers(testsupport::driver_directory());
    driver_dir_ = drivers.Path();
    // The files are put in place first, since the driver is registered below by bare file names
    // only.
    for (const char* file : {"RECGFX.DLL", "RECUI.DLL"}) ASSERT_TRUE(drivers.Add(testsupport::test_path(file)));
    DRIVER_INFO_3W di{};
    di.cVersion = 3;
    di.pName = const_cast<LPWSTR>(u"Rec Driver");
    di.pDriverPath = const_cast<LPWSTR>(u"RECGFX.DLL");
    di.pConfigFile = const_cast<LPWSTR>(u"RECUI.DLL");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di)));
    // This portrait setting becomes the printer's default, which the tests see when they create a
    // DC without a DEVMODE. It has to outlive the AddPrinterW call, because the structure below
    // points to it.
    DEVMODEW dm = devmode(1);
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(kPrinter);
    pi.pDriverName = const_cast<LPWSTR>(u"Rec Driver");
    pi.pPortName = port_name_.data();
    pi.pDevMode = &dm;
    // The fixture runs this before every test, so the printer may be there from an earlier one;
    // that single error is accepted and any other fails.
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    if (h) ClosePrinter(h);
    else ASSERT_EQ(GetLastError(), (DWORD)ERROR_PRINTER_ALREADY_EXISTS);
}

TEST_F(PrinterDcTest, DocumentOfTwoPagesInWindowsOrder) {
    DEVMODEW dm = devmode(1);
    HDC dc = create(&dm);
    ASSERT_NE(dc, nullptr);
    int job = start_doc(dc);
    ASSERT_GT(job, 0);
    for (int page = 0; page < 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    ASSERT_TRUE(DeleteDC(dc));

    // The job id is chosen by the spooler, so the expected lines are built from the value
    // StartDocW returned.
    std::string j = std::to_string(job);
    std::string port = "port=" + testsupport::U8(port_name_);
    // The document calls show PRE and POST events on either side of the driver call, while each
    // page event comes just before its driver call. The device is taken down in the reverse of the
    // order it was set up: surface, PDEV, then driver.
    std::vector<std::string> expected = {
        "CREATEDCPRE nohdc driver=winspool device=Rec Printer dm=Rec Printer/1 ic=0 in=16 out=4",
        "DrvQueryDriverInfo mode=1",
        "DrvEnableDriver version=0x30100 size=12",
        "DrvEnablePDEV pdev=1 dm=Rec Printer/1 " + port + " device=Rec Printer pat=6 caps=304 devinfo=300 printer=yes",
        "DrvCompletePDEV pdev=1 hdev=same",
        "DrvEnableSurface pdev=1",
        "CREATEDCPOST hdc dm=Rec Printer/1 in=4",
        "STARTDOCPRE hdc doc=Report output=(null) in=4",
        "DrvStartDoc pdev=1 doc=Report job=" + j,
        "STARTDOCPOST hdc job=" + j + " in=4",
        "STARTPAGE hdc in=0 out=0",
        "DrvStartPage pdev=1",
        "ENDPAGE hdc in=0 out=0",
        "DrvSendPage pdev=1",
        "STARTPAGE hdc in=0 out=0",
        "DrvStartPage pdev=1",
        "ENDPAGE hdc in=0 out=0",
        "DrvSendPage pdev=1",
        "ENDDOCPRE hdc in=0 out=0",
        "DrvEndDoc pdev=1 fl=0",
        "ENDDOCPOST hdc in=0 out=0",
        "DELETEDC hdc in=0 out=0",
        "DrvDisableSurface pdev=1",
        "DrvDisablePDEV pdev=1",
        "DrvDisableDriver",
    };
    EXPECT_EQ(join(g_log), join(expected));
    EXPECT_EQ(port_text(), "%!start Report\npage 1\npage 2\n%%EOF\n");
}

TEST_F(PrinterDcTest, GraphicsDllIsLoadedFromTheDriverDirectory) {
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    WCHAR path[MAX_PATH] = {};
    ASSERT_GT(proc<PFN_RecGfxModulePath>(gfx_, "RecGfxModulePath")(path, MAX_PATH), 0u);
    // Compared without regard to case, since the loader may report the path in a different case.
    EXPECT_EQ(lstrcmpiW(path, (driver_dir_ + u"\\RECGFX.DLL").c_str()), 0) << testsupport::U8(path);
    DeleteDC(dc);
}

TEST_F(PrinterDcTest, AbortedDocumentLeavesNoFile) {
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(logged("DrvEnablePDEV pdev=1 dm=Rec Printer/1 "));  // no DEVMODE given: the printer's default
    ASSERT_GT(start_doc(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(AbortDoc(dc), 0);
    // The driver learns of the abort from fl=1 in DrvEndDoc; a normal end passes 0. The event
    // comes first.
    EXPECT_EQ(join(log_from("DrvStartPage")), join({"DrvStartPage pdev=1", "ABORTDOC hdc in=0 out=0",
                                                   "DrvEndDoc pdev=1 fl=1"}));
    EXPECT_EQ(EndPage(dc), SP_ERROR);  // the document is gone
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(port_text(), "<missing>");

    // A DC deleted with its document open aborts it first.
    g_log.clear();
    // The recorder goes on counting devices within a test, so this DC's device is number 2
    // although the log was cleared.
    dc = create();
    ASSERT_GT(start_doc(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(join(log_from("ABORTDOC")),
              join({"ABORTDOC hdc in=0 out=0", "DrvEndDoc pdev=2 fl=1", "DELETEDC hdc in=0 out=0",
                    "DrvDisableSurface pdev=2", "DrvDisablePDEV pdev=2", "DrvDisableDriver"}));
    EXPECT_EQ(port_text(), "<missing>");
}

TEST_F(PrinterDcTest, ResetDcBetweenPagesMovesTheJobToTheNewDevice) {
    // The recording driver swaps its page for landscape, so HORZRES goes from 4760 to 6814, which
    // is the portrait height.
    DEVMODEW portrait = devmode(1), landscape = devmode(2);
    HDC dc = create(&portrait);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4760);
    ASSERT_GT(start_doc(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(ResetDCW(dc, &landscape), nullptr);  // not inside a page
    ASSERT_GT(EndPage(dc), 0);
    g_log.clear();
    ASSERT_EQ(ResetDCW(dc, &landscape), dc);
    // The new device is complete, with its surface, before the old one is touched. DrvResetPDEV
    // runs while both exist, so the driver can carry the document's state across, and only then is
    // device 1 taken down.
    EXPECT_EQ(join(g_log), join({
                               "RESETDCPRE hdc dm=Rec Printer/2 in=4 out=4",
                               "DrvEnablePDEV pdev=2 dm=Rec Printer/2 port=" + testsupport::U8(port_name_) +
                                   " device=Rec Printer pat=6 caps=304 devinfo=300 printer=yes",
                               "DrvCompletePDEV pdev=2 hdev=same",
                               "DrvEnableSurface pdev=2",
                               "DrvResetPDEV old=1 new=2",
                               "DrvDisableSurface pdev=1",
                               "DrvDisablePDEV pdev=1",
                               "RESETDCPOST hdc dm=Rec Printer/2 in=4",
                           }));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 6814);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(logged("DrvSendPage pdev=2"));
    EXPECT_FALSE(logged("DrvStartDoc pdev=2"));  // the document goes on, it does not start again
    DeleteDC(dc);
    // Both pages and a single start line end up in one file, so the job survived the change of
    // device.
    EXPECT_EQ(port_text(), "%!start Report\npage 1\npage 2 landscape\n%%EOF\n");
}

// Each call below would normally reach one of the omitted hooks. The engine must get by without
// the optional ones, and the escapes must answer 0, which means not supported.
TEST_F(PrinterDcTest, UnfilledHooksAreNeverCalled) {
    omit(INDEX_DrvCompletePDEV);
    omit(INDEX_DrvStartPage);
    omit(INDEX_DrvResetPDEV);
    omit(INDEX_DrvDrawEscape);
    omit(INDEX_DrvEscape);
    DEVMODEW landscape = devmode(2);
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(start_doc(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_EQ(ResetDCW(dc, &landscape), dc);
    EXPECT_EQ(DrawEscape(dc, 4116, 0, nullptr), 0);
    char out[4];
    EXPECT_EQ(ExtEscape(dc, 15000, 0, nullptr, sizeof out, out), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    for (const char* hook : {"DrvCompletePDEV", "DrvStartPage", "DrvResetPDEV", "DrvDrawEscape", "DrvEscape"})
        EXPECT_FALSE(logged(hook)) << hook;
    // Without DrvResetPDEV the new device replaces the old one all the same.
    EXPECT_TRUE(logged("DrvDisablePDEV pdev=1"));
    // ResetDCW moved the open document to device 2, so that device receives its end.
    EXPECT_TRUE(logged("DrvEndDoc pdev=2 fl=0"));
}

TEST_F(PrinterDcTest, DriverWithoutEnablePdevIsRefused) {
    // Unlike the hooks in the test above, this one is required: without it no device can be made.
    omit(INDEX_DrvEnablePDEV);
    EXPECT_EQ(create(), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_DRIVER);
    EXPECT_TRUE(logged("CREATEDCPOST nohdc"));  // the interface DLL learns that no DC was made
    EXPECT_FALSE(logged("DrvEnablePDEV"));
}

TEST_F(PrinterDcTest, DriverVersionIsChecked) {
    struct Case {
        ULONG version;
        // 0x1FFFF is the last value below the NT4 driver version, so the pair tests both sides of
        // the limit.
        bool accepted;
    } cases[] = {{0x10000, false}, {0x1FFFF, false}, {DDI_DRIVER_VERSION_NT4, true}, {DDI_DRIVER_VERSION_NT5_01, true}};
    for (const Case& c : cases) {
        g_log.clear();
        proc<PFN_RecGfxSetVersion>(gfx_, "RecGfxSetVersion")(c.version);
        HDC dc = create();
        EXPECT_EQ(dc != nullptr, c.accepted) << std::hex << c.version;
        if (dc) {
            DeleteDC(dc);
        } else {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_BAD_DRIVER_LEVEL);
            EXPECT_FALSE(logged("DrvEnablePDEV"));
            // DrvEnableDriver has already run when the version is refused, so the driver must
            // still be disabled, though no PDEV was ever made.
            EXPECT_TRUE(logged("DrvDisableDriver"));
        }
    }
}

TEST_F(PrinterDcTest, DriverReadsPrinterDataThroughItsPrinterHandle) {
    HANDLE h = nullptr;
    // Writing printer data needs more than the default access, hence the explicit request.
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &defaults));
    DWORD value = 0x1234;
    ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"RecValue"), REG_DWORD, reinterpret_cast<LPBYTE>(&value), 4),
              (DWORD)ERROR_SUCCESS);
    // This handle is closed before the DC exists, so the driver can find the value only through
    // the handle the engine gives it. Escape 15100 returns what it read as the result.
    ClosePrinter(h);
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(ExtEscape(dc, 15100, 0, nullptr, 0, nullptr), 0x1234);
    DeleteDC(dc);
}

TEST_F(PrinterDcTest, StartDocCancelledByTheInterfaceDll) {
    // The answer -1 belongs to STARTDOCPRE only, so creating the DC still works. StartDocW then
    // stops before the driver is called, and no STARTDOCPOST follows.
    ui_result(DOCUMENTEVENT_STARTDOCPRE, -1);
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(start_doc(dc), SP_ERROR);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_PRINT_CANCELLED);
    EXPECT_FALSE(logged("DrvStartDoc"));
    EXPECT_FALSE(logged("STARTDOCPOST"));
    // The cancelled start leaves no document open, so a page cannot begin.
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    DeleteDC(dc);
    EXPECT_EQ(port_text(), "<missing>");
}

TEST_F(PrinterDcTest, CreateDcPreAnswerZeroEndsTheEvents) {
    // A 0 from the first event tells the engine to raise no more of them for this DC. Printing
    // itself must go on as usual.
    ui_result(DOCUMENTEVENT_CREATEDCPRE, 0);
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(start_doc(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    int events = 0;
    for (auto& l : g_log)
        if (l.rfind("Drv", 0) != 0) ++events;
    EXPECT_EQ(events, 1) << join(g_log);  // CREATEDCPRE only
    EXPECT_TRUE(logged("DrvSendPage pdev=1"));
    EXPECT_EQ(port_text(), "%!start Report\npage 1\n%%EOF\n");
}

TEST_F(PrinterDcTest, EventHandlerChoosesTheOutputAndTheDevmode) {
    std::string other = testsupport::layer_root() + "/chosen.prn";
    std::u16string other_w = W(other);
    ui_output(other_w.c_str());
    // The interface DLL is handed the addresses of this structure and of the output name, so both
    // are locals that last until the test ends.
    DEVMODEW landscape = devmode(2);
    ui_devmode(DOCUMENTEVENT_CREATEDCPRE, &landscape);
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(logged("DrvEnablePDEV pdev=1 dm=Rec Printer/2"));
    EXPECT_TRUE(logged("CREATEDCPOST hdc dm=Rec Printer/2"));
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 6814);
    // Built here and not through start_doc, because the test must look at the structure after the
    // event handler has changed it.
    DOCINFOW di{sizeof di, u"Chosen", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    EXPECT_EQ(testsupport::U8(di.lpszOutput), other);  // the handler changed the application's DOCINFO
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_EQ(read_file(other), "%!start Chosen\npage 1 landscape\n%%EOF\n");
    EXPECT_EQ(port_text(), "<missing>");
}

TEST_F(PrinterDcTest, EscapesReachTheEventAndTheDriver) {
    // Makes the interface DLL send escape 15000 from inside its ENDPAGE event, which is used in
    // the second half of the test.
    ui_escape_at(DOCUMENTEVENT_ENDPAGE, 15000);
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    char in[3] = {1, 2, 3};
    char out[8] = {};
    g_log.clear();
    EXPECT_EQ(ExtEscape(dc, 15000, sizeof in, in, sizeof out, out), 7);
    EXPECT_EQ(std::string(out, 4), "DATA");
    // The event sees the escape first and the driver second.
    EXPECT_EQ(join(g_log), join({"ESCAPE hdc code=15000 cj=3 out=8 in=12", "DrvEscape pdev=1 code=15000 in=3 out=8"}));

    // An escape sent from inside an event reaches the driver (and raises no event of its own).
    ASSERT_GT(start_doc(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    g_log.clear();
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(join(g_log), join({"ENDPAGE hdc in=0 out=0", "DrvEscape pdev=1 code=15000 in=0 out=8",
                                 "  escape from event returned 7", "DrvSendPage pdev=1"}));
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
}

TEST_F(PrinterDcTest, DeviceCapsAndGdiEscapesComeFromTheGdiInfo) {
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    // The values fit together: a physical width of 4960 less an offset of 100 and an equal margin
    // on the right leaves the 4760 of HORZRES.
    struct Cap {
        int index, value;
    } caps[] = {{TECHNOLOGY, DT_RASPRINTER}, {HORZRES, 4760},       {VERTRES, 6814},        {LOGPIXELSX, 600},
                {LOGPIXELSY, 600},          {PHYSICALWIDTH, 4960}, {PHYSICALHEIGHT, 7014}, {PHYSICALOFFSETX, 100},
                {PHYSICALOFFSETY, 120},     {NUMCOLORS, 8},        {BITSPIXEL, 1},         {PLANES, 1}};
    for (auto& c : caps) EXPECT_EQ(GetDeviceCaps(dc, c.index), c.value) << c.index;

    g_log.clear();
    POINT p{};
    EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &p), 1);
    EXPECT_EQ(p.x, 4960);
    EXPECT_EQ(p.y, 7014);
    EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &p), 1);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 120);
    // Two POINTs are 16 bytes, more than the answer needs, and that is accepted. The 4 bytes
    // offered further down cannot hold one POINT and are refused.
    POINT q[2] = {};
    EXPECT_EQ(ExtEscape(dc, GETPHYSPAGESIZE, 0, nullptr, sizeof q, reinterpret_cast<LPSTR>(q)), 1);
    EXPECT_EQ(q[0].x, 4960);
    EXPECT_EQ(ExtEscape(dc, GETPRINTINGOFFSET, 0, nullptr, 4, reinterpret_cast<LPSTR>(q)), SP_ERROR);  // too small
    // Page size and offset are answered from the device's GDIINFO, so the driver must not have
    // been asked.
    EXPECT_FALSE(logged("DrvEscape"));
    DWORD code = GETPHYSPAGESIZE;
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), nullptr), 1);
    // The escape code may be passed as a WORD as well as a DWORD.
    WORD code16 = GETPRINTINGOFFSET;
    EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof code16, reinterpret_cast<LPCSTR>(&code16), nullptr), 1);
    EXPECT_FALSE(logged("DrvEscape"));
    // Codes that GDI does not answer itself are passed on, and the driver says yes to 15000 and no
    // to 15001. The logged code=8 is QUERYESCSUPPORT.
    code = 15000;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 1);
    code = 15001;
    EXPECT_EQ(ExtEscape(dc, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 0);
    EXPECT_TRUE(logged("DrvEscape pdev=1 code=8 in=4 out=0"));

    EXPECT_EQ(DrawEscape(dc, 4116, 2, "ab"), 4);
    EXPECT_TRUE(logged("DrvDrawEscape pdev=1 code=4116 in=2 rect=4760x6814"));
    DeleteDC(dc);
}

TEST_F(PrinterDcTest, EngWritePrinterFailureReachesTheDriver) {
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    // The 1 lets one write through before the failures begin.
    WinLayerFailEngWritePrinter(ERROR_DISK_FULL, 1);  // the StartDoc line goes out, the page fails
    ASSERT_GT(start_doc(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    // Still succeeds: the failed write is reported to the driver, which logs it, and does not fail
    // the page call.
    ASSERT_GT(EndPage(dc), 0);
    // Switched off before EndDoc so that the closing line is written. The file then has its first
    // and last lines but no "page 1".
    WinLayerEngWritePrinterFailureOff();
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    EXPECT_TRUE(logged("write failed error=112"));
    EXPECT_EQ(port_text(), "%!start Report\n%%EOF\n");
}

TEST_F(PrinterDcTest, InformationContextHasNoSurfaceAndNoDocuments) {
    HDC ic = CreateICW(u"winspool", kPrinter, nullptr, nullptr);
    ASSERT_NE(ic, nullptr);
    EXPECT_TRUE(logged("CREATEDCPRE nohdc driver=winspool device=Rec Printer dm="));
    // The first test guards the [0], since log_from returns an empty record when nothing matches.
    EXPECT_TRUE(logged("CREATEDCPRE") && log_from("CREATEDCPRE")[0].find(" ic=1 ") != std::string::npos);
    EXPECT_FALSE(logged("DrvEnableSurface"));
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 600);
    DWORD code = 15000;
    // Escapes need only the PDEV, so an information context can still ask the driver about them.
    EXPECT_EQ(ExtEscape(ic, QUERYESCSUPPORT, sizeof code, reinterpret_cast<LPCSTR>(&code), 0, nullptr), 1);
    EXPECT_TRUE(logged("DrvEscape pdev=1 code=8"));
    EXPECT_EQ(start_doc(ic), SP_ERROR);
    EXPECT_TRUE(DeleteDC(ic));
    // There was no surface to take down, but the PDEV and its disabling are the same as for a full
    // DC.
    EXPECT_FALSE(logged("DrvDisableSurface"));
    EXPECT_TRUE(logged("DrvDisablePDEV pdev=1"));
}

TEST_F(PrinterDcTest, AbortProcCancelsBetweenPages) {
    // The abort procedure must be a plain function pointer, so its lambda can capture nothing and
    // counts in a static. It is set to 0 explicitly because a static keeps its value if the test
    // is run again.
    static int calls;
    calls = 0;
    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(SetAbortProc(dc, [](HDC, int) -> BOOL WINAPI { return ++calls < 2; }), 0);
    ASSERT_GT(start_doc(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_GT(EndPage(dc), 0);
    ASSERT_GT(StartPage(dc), 0);
    // The procedure is asked once per EndPage: call 1 returns TRUE and the page is sent, call 2
    // returns FALSE and the whole document is aborted, including the page already sent.
    EXPECT_EQ(EndPage(dc), SP_APPABORT);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(logged("DrvEndDoc pdev=1 fl=1"));
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    DeleteDC(dc);
    EXPECT_EQ(port_text(), "<missing>");
}

TEST_F(PrinterDcTest, BadHandlesAndOrderAreRefused) {
    HDC bogus = reinterpret_cast<HDC>(0x1234);
    EXPECT_EQ(start_doc(bogus), SP_ERROR);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);
    EXPECT_FALSE(DeleteDC(bogus));
    EXPECT_EQ(GetDeviceCaps(bogus, HORZRES), 0);
    EXPECT_EQ(CreateDCW(u"winspool", u"No Such Printer", nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateDCW(u"winspool", nullptr, nullptr, nullptr), nullptr);
    DEVMODEW bad = devmode(1);
    // Too small to hold even the device name, so the DEVMODE must be refused before its fields are
    // used.
    bad.dmSize = 10;
    EXPECT_EQ(create(&bad), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);

    HDC dc = create();
    ASSERT_NE(dc, nullptr);
    // From here on the calls come out of order on purpose. Each refusal must leave the state as it
    // was, since the accepted calls in between depend on it: the page still starts after the
    // second StartDocW and the early EndPage have failed.
    EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    ASSERT_GT(start_doc(dc), 0);
    EXPECT_EQ(start_doc(dc), SP_ERROR);  // one document at a time
    EXPECT_EQ(EndPage(dc), SP_ERROR);    // no page
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    EXPECT_EQ(StartDocW(dc, nullptr), SP_ERROR);
    // Deleting works with a document and a page still open. The second call meets a handle that no
    // longer exists.
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
}

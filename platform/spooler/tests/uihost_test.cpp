// The spooler's hosting of a printer interface DLL, with the recording DLL as config file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "spooler.h"
#include "module_folder.h"
#include "test_support.h"
#include "win/commctrl.h"
#include "win/user_testing.h"
#include "windows.h"

using testsupport::read_file;

namespace {

// Drives the printer calls against a real DLL that writes a line to spoolrec.log for what reaches
// it, then compares that log, the return values and the last error. The fixture installs the
// driver and the printer and empties the log, so a test sees only the lines it caused. Calls that
// prompt go either to StubSheetHost, which plays the sheet without a window, or to the layer's own
// host, which is driven by queued clicks. The sheet host and g_answer are process-wide, so they
// must be set before the call that uses them.
LPWSTR w(const char16_t* s) { return const_cast<LPWSTR>(s); }

const char16_t kPrinter[] = u"Rec";
// The recording DLL's DEVMODE has 16 private bytes after the public part: 220 + 16 = 236, the
// cbOut seen in the expected logs.
const LONG kSize = LONG(sizeof(DEVMODEW)) + 16;

// Reading also deletes the file, so each call returns only what was logged since the previous one.
// A log that was never written counts as empty, which lets a test check that the DLL was not
// called.
std::string take_log() {
    std::string path = testsupport::layer_root() + "/spoolrec.log";
    std::string text = read_file(path);
    std::remove(path.c_str());
    return text == "<missing>" ? std::string() : text;
}

// Adding a driver under a name that is already installed is how the tests trigger an upgrade. The
// structure is level 3, matching the level passed to the call.
bool add_driver(const char16_t* name, const char16_t* config) {
    DRIVER_INFO_3W di{};
    di.cVersion = 3;
    di.pName = w(name);
    di.pDriverPath = w(u"recgfx.dll");
    di.pConfigFile = w(config);
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di));
}

// Returns an open handle that the caller must close, or null when the printer cannot be added, for
// example because the name is taken.
HANDLE add_printer(const char16_t* name, const char16_t* driver) {
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = w(name);
    pi.pDriverName = w(driver);
    pi.pPortName = w(u"C:\\Jobs\\rec.prn");
    return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
}

// The recording DLL installed as the config file of driver "Recording" and printer "Rec".
class UiHost : public ::testing::Test {
protected:
    // The order matters: the DLL must be in the driver directory before the driver names it, and
    // the driver must exist before the printer does. The log is taken last, so install_log holds
    // what the whole installation caused and the test body starts with an empty log.
    void SetUp() override {
        ASSERT_TRUE(testsupport::ModuleFolder(testsupport::driver_directory()).Add(testsupport::test_path("spoolrec.dll")));
        ASSERT_TRUE(add_driver(u"Recording", u"spoolrec.dll"));
        HANDLE h = add_printer(kPrinter, u"Recording");
        ASSERT_NE(h, nullptr);
        ClosePrinter(h);
        install_log = take_log();
        layer::spooler::set_sheet_host(nullptr);
    }
    // The host pointer outlives the test, so a stub left behind by a failed assertion would
    // otherwise serve the next test.
    void TearDown() override { layer::spooler::set_sheet_host(nullptr); }
    std::string install_log;
};

// What COMPSTUI does with the driver's function, in its order; the user's answer is g_answer.
DWORD g_answer = CPSUI_OK;
// One info structure serves all the calls, so what the DLL keeps in it at init is still there for
// the later reasons. The reasons go out as 0, 1, 3, 2: init, info header, set result, destroy.
LONG WINAPI StubSheetHost(HWND owner, PFNPROPSHEETUI fn, LPARAM lParam, LPDWORD result) {
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = 0x0100;
    info.lParamInit = lParam;
    info.Reason = PROPSHEETUI_REASON_INIT;
    // A DLL that refuses init gets no further calls, and the negative return makes run_sheet's
    // callers report failure.
    if (fn(&info, 0) <= 0) return -1;
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = owner;
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    fn(&info, reinterpret_cast<LPARAM>(&header));
    SETRESULT_INFO set{};
    set.cbSize = sizeof set;
    // The answer travels through the DLL: it is handed over here and read back from info.Result
    // after the destroy call, so the DLL has the last word on it.
    set.Result = LRESULT(g_answer);
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    fn(&info, reinterpret_cast<LPARAM>(&set));
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    fn(&info, 0);
    *result = DWORD(info.Result);
    return 1;
}

// Reads the second DWORD of the private part, at byte 220 + 4 = 224. It is copied out with memcpy
// because a byte vector promises no DWORD there.
DWORD edits_of(const std::vector<BYTE>& dm) {
    DWORD e;
    std::memcpy(&e, dm.data() + sizeof(DEVMODEW) + 4, 4);
    return e;
}

TEST_F(UiHost, AddPrinterInitializesOnce) {
    // Event 3 is PRINTER_EVENT_INITIALIZE. There is no upgrade line, because no printer used the
    // driver when it was added.
    EXPECT_EQ(install_log, "event Rec 3 flags=0\n");
    HANDLE h = add_printer(u"Rec2", u"Recording");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(take_log(), "event Rec2 3 flags=0\n");
    // A printer that exists already is not added, and gets no event.
    EXPECT_EQ(add_printer(u"Rec2", u"Recording"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINTER_ALREADY_EXISTS));
    EXPECT_EQ(take_log(), "");
    ASSERT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
    // Drops the line that the deletion logged.
    take_log();
}

TEST_F(UiHost, PrinterWithoutStoredDevmodeAnswersTheDriverDefault) {
    // A printer added with the spooler's own DEVMODE whose value is then gone.
    std::string hive = testsupport::layer_root() + "/registry/HKEY_LOCAL_MACHINE.txt";
    HANDLE h;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // Full access is asked for explicitly, as the printer's settings are to be treated as an
    // administrator's.
    ASSERT_TRUE(OpenPrinterW(w(kPrinter), &h, &all));
    HKEY key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\CurrentControlSet\\Control\\Print\\Printers\\Rec", 0,
                            KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // With the stored value gone, GetPrinterW has to ask the DLL for its default DEVMODE.
    ASSERT_EQ(RegDeleteValueW(key, u"Default DevMode"), ERROR_SUCCESS);
    RegCloseKey(key);
    DWORD needed = 0;
    // The first call has no buffer and only reports the size needed; the second fills a buffer of
    // that size.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
    const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pDevMode;
    ASSERT_NE(dm, nullptr);
    // Seven copies is the recording DLL's own default, so this value shows that the DEVMODE came
    // from the DLL and not from the spooler.
    EXPECT_EQ(dm->dmCopies, 7);
    // Mode 4 is CDM_DRIVER_DEFAULT. Only part of the log is matched, since the DLL is asked more
    // than once, first for the size and then for the data.
    EXPECT_NE(take_log().find("convert Rec mode=4"), std::string::npos);
    ClosePrinter(h);
}

TEST_F(UiHost, DeleteAndUpgradeReachTheDll) {
    // The driver is installed a second time while "Rec" uses it, so the DLL gets one upgrade call
    // for that printer.
    ASSERT_TRUE(add_driver(u"Recording", u"spoolrec.dll"));
    EXPECT_EQ(take_log(), "upgrade level=1 Rec old=1\n");
    HANDLE h;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(w(kPrinter), &h, &all));
    ASSERT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
    // Event 4 is PRINTER_EVENT_DELETE.
    EXPECT_EQ(take_log(), "event Rec 4 flags=0\n");
}

TEST_F(UiHost, DocumentPropertiesWithoutPrompt) {
    HANDLE h;
    ASSERT_TRUE(OpenPrinterW(w(kPrinter), &h, nullptr));
    // Mode 0 asks only for the size of the DEVMODE, so one DLL call is logged.
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, w(kPrinter), nullptr, nullptr, 0), kSize);
    EXPECT_EQ(take_log(), "doc-sheets cbSize=28 fMode=0 cbOut=0 in=0\n");

    // The output starts as 0xAB bytes, so a copy count of 3 can only have been written by the
    // call.
    std::vector<BYTE> in(static_cast<size_t>(kSize)), out(static_cast<size_t>(kSize), 0xAB);
    auto* dm_in = reinterpret_cast<DEVMODEW*>(in.data());
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, nullptr, dm_in, nullptr, DM_OUT_BUFFER), IDOK);
    dm_in->dmCopies = 3;
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, nullptr, reinterpret_cast<DEVMODEW*>(out.data()), dm_in,
                                  DM_IN_BUFFER | DM_OUT_BUFFER),
              IDOK);
    EXPECT_EQ(reinterpret_cast<DEVMODEW*>(out.data())->dmCopies, 3);
    // Each call with a mode logs two lines, the size query and then the real request. The last
    // request has fMode 10 because DM_IN_BUFFER is 8 and DM_OUT_BUFFER is 2, and in=1 because an
    // input was passed.
    EXPECT_EQ(take_log(), "doc-sheets cbSize=28 fMode=0 cbOut=0 in=0\n"
                          "doc-sheets cbSize=28 fMode=2 cbOut=236 in=0\n"
                          "doc-sheets cbSize=28 fMode=0 cbOut=0 in=0\n"
                          "doc-sheets cbSize=28 fMode=10 cbOut=236 in=1\n");

    // By name, without a handle; an output mode without a buffer.
    EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, w(kPrinter), nullptr, nullptr, 0), kSize);
    // Cleared first, so that the error checked below must come from this call.
    SetLastError(0);
    EXPECT_LT(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, DM_OUT_BUFFER), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    ClosePrinter(h);
}

// DM_OUT_DEFAULT makes the result the user's default, which GetPrinterW answers from then on;
// a cancelled sheet stores nothing, and DeletePrinter forgets it.
TEST_F(UiHost, OutDefaultStoresTheUsersDefault) {
    HANDLE h;
    ASSERT_TRUE(OpenPrinterW(w(kPrinter), &h, nullptr));
    // Captures h by reference, so it also works after h has been closed and given a new handle
    // further down. It answers -1 when the printer has no DEVMODE.
    auto stored_copies = [&] {
        DWORD needed = 0;
        GetPrinterW(h, 2, nullptr, 0, &needed);
        std::vector<BYTE> buf(needed);
        EXPECT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
        const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pDevMode;
        return dm ? int(dm->dmCopies) : -1;
    };
    std::vector<BYTE> in(static_cast<size_t>(kSize)), out(static_cast<size_t>(kSize));
    auto* dm_in = reinterpret_cast<DEVMODEW*>(in.data());
    // Fills the input with the driver's default, so that only the copy count differs in the later
    // calls.
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, nullptr, dm_in, nullptr, DM_OUT_BUFFER), IDOK);
    const int printer_copies = stored_copies();
    dm_in->dmCopies = 5;
    auto* dm_out = reinterpret_cast<DEVMODEW*>(out.data());
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, nullptr, dm_out, dm_in, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(stored_copies(), printer_copies) << "without DM_OUT_DEFAULT nothing is stored";

    layer::spooler::set_sheet_host(&StubSheetHost);
    g_answer = CPSUI_CANCEL;
    // The input asks for 5 copies, but the cancelled sheet must keep DM_OUT_DEFAULT from storing
    // them.
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, dm_out, dm_in, DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_DEFAULT),
              IDCANCEL);
    EXPECT_EQ(stored_copies(), printer_copies);
    layer::spooler::set_sheet_host(nullptr);

    // A null output is allowed here because DM_OUT_BUFFER is not in the mode.
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, nullptr, nullptr, dm_in, DM_IN_BUFFER | DM_OUT_DEFAULT), IDOK);
    EXPECT_EQ(stored_copies(), 5);
    // Not a setting of the printer: a non-administrator has one too.
    setenv("WINLAYER_NOT_ADMIN", "1", 1);
    // A new number, so that the check below cannot pass on the 5 stored before.
    dm_in->dmCopies = 6;
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, nullptr, dm_in, DM_IN_BUFFER | DM_OUT_DEFAULT), IDOK);
    EXPECT_EQ(stored_copies(), 6);
    // The variable holds for the whole process, so it must go before the printer is opened for
    // deletion and before other tests run.
    unsetenv("WINLAYER_NOT_ADMIN");
    ClosePrinter(h);

    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(w(kPrinter), &h, &all));
    ASSERT_TRUE(DeletePrinter(h));
    ClosePrinter(h);
    // The same name is used again on purpose: a user default still kept under it would show here
    // as 6 copies.
    h = add_printer(kPrinter, u"Recording");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(stored_copies(), printer_copies) << "a printer added again has no user default";
    ClosePrinter(h);
    take_log();
}

TEST_F(UiHost, DocumentPropertiesPromptGivesTheEditOnlyAfterOk) {
    HANDLE h;
    ASSERT_TRUE(OpenPrinterW(w(kPrinter), &h, nullptr));
    std::vector<BYTE> out(static_cast<size_t>(kSize), 0xAB);
    auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
    layer::spooler::set_sheet_host(&StubSheetHost);
    g_answer = CPSUI_CANCEL;
    // Empties the log, so that the comparison below covers the cancelled call alone.
    take_log();
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, dm, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDCANCEL);
    // The DLL wrote into the host's own buffer, which is dropped on Cancel; a single changed byte
    // here would mean it had leaked to the caller.
    EXPECT_EQ(out, std::vector<BYTE>(size_t(kSize), 0xAB)) << "pdmOut untouched after Cancel";
    // The size query comes first, then the stub's four reasons in order. The result is 0, which is
    // CPSUI_CANCEL.
    EXPECT_EQ(take_log(), "doc-sheets cbSize=28 fMode=0 cbOut=0 in=0\n"
                          "doc-sheets reason=0 cbSize=28 version=0x100 cbOut=236\n"
                          "doc-sheets reason=1 cbSize=28 version=0x100 cbOut=236\n"
                          "info-header cbSize=20\n"
                          "doc-sheets reason=3 cbSize=28 version=0x100 cbOut=236\n"
                          "set-result cbSize=12 result=0\n"
                          "doc-sheets reason=2 cbSize=28 version=0x100 cbOut=236\n");

    g_answer = CPSUI_OK;
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, dm, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
    EXPECT_EQ(dm->dmCopies, 7) << "the DLL's DEVMODE after OK";
    ClosePrinter(h);
}

// The layer's own host: the DLL's page is shown in a sheet, its check box clicked, OK or Cancel.
TEST_F(UiHost, DocumentPropertiesPromptThroughTheSheet) {
    // Failures inside the window layer are turned into test failures. SetUp left no sheet host, so
    // the calls below use CommonPropertySheetUIW.
    winlayer::test_begin([](const std::string& what) { ADD_FAILURE() << what; });
    HANDLE h;
    ASSERT_TRUE(OpenPrinterW(w(kPrinter), &h, nullptr));
    std::vector<BYTE> out(static_cast<size_t>(kSize), 0xAB);
    auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
    // DocumentPropertiesW does not return while the sheet is open, so the clicks must be queued
    // before it is called. The first step clicks control 100 on the DLL's page, the second a
    // button of the sheet itself, and each finds its window only when it runs.
    auto click_edit_then = [](int button) {
        winlayer::push_step([] {
            HWND sheet = GetActiveWindow();
            HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            ASSERT_TRUE(winlayer::click_control(page, 100));
        });
        winlayer::push_step([button] { ASSERT_TRUE(winlayer::click_control(GetActiveWindow(), button)); });
    };
    take_log();
    click_edit_then(IDCANCEL);
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, dm, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDCANCEL);
    EXPECT_EQ(out, std::vector<BYTE>(static_cast<size_t>(kSize), 0xAB)) << "pdmOut untouched after Cancel";

    take_log();
    click_edit_then(IDOK);
    EXPECT_EQ(DocumentPropertiesW(nullptr, h, nullptr, dm, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), IDOK);
    // The cancelled round also clicked the box, yet the count is 1: its edit was thrown away.
    EXPECT_EQ(edits_of(out), 1u) << "the page's edit comes back";
    // The page is applied before the result is set and destroyed after it. This host sends reason
    // 3 twice, once on each side of the page's destruction, where the stub sends it once.
    EXPECT_EQ(take_log(), "doc-sheets cbSize=28 fMode=0 cbOut=0 in=0\n"
                          "doc-sheets reason=0 cbSize=28 version=0x100 cbOut=236\n"
                          "doc-sheets reason=1 cbSize=28 version=0x100 cbOut=236\n"
                          "info-header cbSize=20\n"
                          "page init\n"
                          "page apply\n"
                          "doc-sheets reason=3 cbSize=28 version=0x100 cbOut=236\n"
                          "set-result cbSize=12 result=1\n"
                          "page destroy\n"
                          "doc-sheets reason=3 cbSize=28 version=0x100 cbOut=236\n"
                          "set-result cbSize=12 result=1\n"
                          "doc-sheets reason=2 cbSize=28 version=0x100 cbOut=236\n");

    click_edit_then(IDOK);
    // One buffer serves as input and output, which works because the result is copied into it only
    // after OK. The count goes from 1 to 2.
    EXPECT_EQ(AdvancedDocumentPropertiesW(nullptr, h, nullptr, dm, dm), IDOK);
    EXPECT_EQ(edits_of(out), 2u) << "the input's edits carry on";
    ClosePrinter(h);
    winlayer::test_end();
}

TEST_F(UiHost, PrinterPropertiesFlagsAHandleWithoutAdministerAccess) {
    layer::spooler::set_sheet_host(&StubSheetHost);
    // The access given at opening decides the flag: full access gives flags=0, read access gives
    // 1, which is DPS_NOPERMISSION. The sheet is shown in both cases.
    for (DWORD access : {DWORD(PRINTER_ALL_ACCESS), DWORD(PRINTER_READ)}) {
        HANDLE h;
        PRINTER_DEFAULTSW d{nullptr, nullptr, access};
        ASSERT_TRUE(OpenPrinterW(w(kPrinter), &h, &d));
        EXPECT_TRUE(PrinterProperties(nullptr, h));
        std::string log = take_log();
        EXPECT_NE(log.find(std::string("device-sheets reason=0 cbSize=12 flags=") +
                           (access == PRINTER_READ ? "1" : "0") + " printer=Rec"),
                  std::string::npos)
            << log;
        ClosePrinter(h);
    }
    // A value that is no printer handle fails before any DLL is loaded.
    EXPECT_FALSE(PrinterProperties(nullptr, reinterpret_cast<HANDLE>(0x1234)));
}

TEST_F(UiHost, DeviceCapabilitiesCountThenBuffer) {
    EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_PAPERS, nullptr, nullptr), 3);
    // The fourth element is a guard: the DLL reports three papers and must leave 0xEEEE alone.
    WORD papers[4] = {0, 0, 0, 0xEEEE};
    EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(papers), nullptr), 3);
    EXPECT_EQ(papers[0], 1);
    EXPECT_EQ(papers[2], 8);
    EXPECT_EQ(papers[3], 0xEEEE);
    // Capability 2 is DC_PAPERS. The DLL is called once without and once with an output buffer.
    EXPECT_EQ(take_log(), "caps Rec 2 output=0\ncaps Rec 2 output=1\n");
    SetLastError(0);
    EXPECT_EQ(DeviceCapabilitiesW(u"Nobody", nullptr, DC_PAPERS, nullptr, nullptr), -1);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
}

// A config file that is missing, or a module without the entry points: the Windows error, no crash.
TEST(UiHostBroken, MissingConfigFileOrEntryPoint) {
    // Another test module is installed as bare.dll: it loads, but has none of the entry points the
    // spooler looks for.
    ASSERT_TRUE(
        testsupport::ModuleFolder(testsupport::driver_directory()).Add(testsupport::test_path("loadtestb.dll"), "bare.dll"));
    struct Case {
        const char16_t* config;
        DWORD error;
    } cases[] = {{u"absent.dll", ERROR_MOD_NOT_FOUND}, {u"bare.dll", ERROR_PROC_NOT_FOUND}};
    for (const Case& c : cases) {
        // The same driver name is given a different config file in each round. The printer is
        // deleted at the end of the round, so its name is free for the next one.
        ASSERT_TRUE(add_driver(u"Broken", c.config));
        HANDLE h = add_printer(u"Broken", u"Broken");
        ASSERT_NE(h, nullptr) << "events the DLL cannot take do not fail AddPrinterW";
        SetLastError(0);
        EXPECT_LT(DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0), 0);
        // The two cases fail at different stages: absent.dll when it is loaded, bare.dll when the
        // entry point is looked up.
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(DeviceCapabilitiesW(u"Broken", nullptr, DC_PAPERS, nullptr, nullptr), -1);
        EXPECT_FALSE(PrinterProperties(nullptr, h));
        DWORD needed = 0;
        GetPrinterW(h, 2, nullptr, 0, &needed);
        std::vector<BYTE> buf(needed);
        ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
        // A DLL that cannot give a default must not leave the printer without a DEVMODE.
        EXPECT_NE(reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pDevMode, nullptr) << "the spooler's own DEVMODE";
        EXPECT_TRUE(DeletePrinter(h));
        ClosePrinter(h);
    }
}

}  // namespace

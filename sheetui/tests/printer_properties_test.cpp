// Printer properties as a user works them: PrinterProperties on the installed "Vantor 9410 PS"
// through the spooler, setupui.DLL, panelcore.DLL and COMPSTUI's sheet, driven by scripted input
// on the model's page 4000 (the printer's fonts).
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "installed.h"
#include "modeldata/uicb.h"
#include "printui/escapes.h"
#include "spooler.h"
#include "stored_settings.h"
#include "win/commctrl.h"
#include "win/user_testing.h"

namespace {

using pctest::kPrinter;

HWND Page(HWND sheet) { return reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0)); }
LRESULT Selected(HWND page, int id) { return SendDlgItemMessageW(page, id, CB_GETCURSEL, 0, 0); }
bool Checked(HWND page, int id) { return SendDlgItemMessageW(page, id, BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool Enabled(HWND page, int id) { return IsWindowEnabled(GetDlgItem(page, id)) != FALSE; }
std::u16string Text(HWND page, int id) {
    WCHAR text[64] = {};
    GetDlgItemTextW(page, id, text, 64);
    return text;
}

class PrinterPropertiesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        pctest::InstallPrinters();
        langpack = testsupport::load_driver_module("langpack.DLL");
        ASSERT_NE(langpack, nullptr);
    }
    static void TearDownTestSuite() { FreeLibrary(langpack); }
    void SetUp() override { winlayer::test_begin([](const std::string& what) { ADD_FAILURE() << what; }); }
    void TearDown() override {
        winlayer::test_end();
        unsetenv("WINLAYER_NOT_ADMIN");
    }

    // The printer's properties with the rights the user has; step runs on the shown sheet and
    // must end it.
    static void Show(std::function<void(HWND sheet)> step) {
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        LPWSTR name = const_cast<LPWSTR>(kPrinter.c_str());
        if (!OpenPrinterW(name, &printer, &all)) {
            ASSERT_TRUE(OpenPrinterW(name, &printer, nullptr));
        }
        bool shown = false;
        winlayer::push_step([&] {
            shown = true;
            HWND sheet = GetActiveWindow();
            ASSERT_TRUE(SendMessageW(sheet, PSM_GETTABCONTROL, 0, 0));
            step(sheet);
        });
        EXPECT_TRUE(PrinterProperties(nullptr, printer));
        EXPECT_TRUE(shown);
        ClosePrinter(printer);
    }
    static void Script(HWND sheet, const std::string& script) {
        std::string error;
        EXPECT_TRUE(winlayer::run_script(sheet, langpack, script, error)) << error;
    }

    static PrtSettings Stored() { return pctest::StoredPrinterSettings(kPrinter); }
    static DWORD Updates() { return layer::spooler::test_ds_update_count(kPrinter); }

    static HMODULE langpack;
};
HMODULE PrinterPropertiesTest::langpack = nullptr;

// The page's controls that follow fUsePrinterFonts: 4013 by its own condition, the labels and
// lists 4008-4011 by the substitution table's (fSubstituteFonts off, or printer fonts on).
void ExpectFontControls(HWND page, bool printerFonts, bool substitute) {
    SCOPED_TRACE(testing::Message() << "printer fonts " << printerFonts << ", substitute " << substitute);
    EXPECT_EQ(Checked(page, 4012), printerFonts);
    EXPECT_EQ(Checked(page, 4013), substitute);
    EXPECT_NE(Enabled(page, 4013), printerFonts);
    const bool table = substitute && !printerFonts;
    for (int id : {4008, 4009, 4010, 4011}) EXPECT_EQ(Enabled(page, id), table) << id;
    EXPECT_TRUE(Enabled(page, 4012));
}

TEST_F(PrinterPropertiesTest, FontsPageStoresThePrinterSettingsAndANewProcessShowsThem) {
    const PrtSettings before = Stored();
    ASSERT_EQ(before.fUsePrinterFonts, 0);
    ASSERT_EQ(before.fSubstituteFonts, 1);
    const DWORD updates = Updates();

    Show([](HWND sheet) {
        HWND page = Page(sheet);
        ASSERT_EQ(GetDlgItem(page, 4012) != nullptr, true) << "page 4000 comes first";
        ExpectFontControls(page, false, true);
        EXPECT_EQ(Selected(page, 4002), 2);
        EXPECT_EQ(Text(page, 4006), u"12");
        // Printer fonts on disables the substitution controls; off gives them back.
        Script(sheet, "click 4012");
        ExpectFontControls(page, true, true);
        Script(sheet, "click 4012");
        ExpectFontControls(page, false, true);
        // The substitution box off disables only the table.
        Script(sheet, "click 4013");
        ExpectFontControls(page, false, false);
        // Then the settings this run stores.
        Script(sheet, "click 4012\nselect 4002 #0\nselect 4004 #1\ntype 4006 \"5\"");
        ExpectFontControls(page, true, false);
        EXPECT_EQ(Text(page, 4006), u"125");
        Script(sheet, "ok");
    });
    PrtSettings after = Stored();
    EXPECT_EQ(after.fUsePrinterFonts, 1);
    EXPECT_EQ(after.fSubstituteFonts, 0);
    EXPECT_EQ(after.iDownloadFontFmt, 0);
    // SetPrinterW level 7 at the apply of OK and once more as the last page closes.
    EXPECT_EQ(Updates(), updates + 2);

    // A new process shows the stored state.
    const std::string dir = testsupport::layer_root();
    testsupport::write_file(dir + "/properties.txt",
                            "expect-checked 4012 on\nexpect-checked 4013 off\nexpect-enabled 4013 off\n"
                            "expect-enabled 4009 off\nexpect-text 4006 \"125\"\ncancel\n");
    const std::string cmd = "'" + testsupport::module_path("prnctl") + "' sheet --printer '" + testsupport::U8(kPrinter) +
                            "' --properties --script '" + dir + "/properties.txt' > '" + dir + "/properties.out'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_EQ(testsupport::read_file(dir + "/properties.out"), "IDCANCEL\n");
    EXPECT_EQ(Updates(), updates + 2);

    // A printer DC made now reads the same printer settings in its settings block.
    HDC dc = CreateDCW(u"winspool", kPrinter.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const int n = ExtEscape(dc, ESCAPE_GET_DEVMODE_SIZE, 0, nullptr, 0, nullptr);
    ASSERT_GE(n, int(sizeof(ModelUICB)));
    std::vector<BYTE> block(static_cast<size_t>(n));
    ASSERT_GT(ExtEscape(dc, ESCAPE_GET_DEVMODE, 0, nullptr, n, reinterpret_cast<LPSTR>(block.data())), 0);
    DeleteDC(dc);
    const auto* head = reinterpret_cast<const DriverDevmode*>(block.data());
    ASSERT_LE(head->hdr.iOffsetPS + sizeof(PrtSettings), block.size());
    PrtSettings inDc;
    std::memcpy(&inDc, block.data() + head->hdr.iOffsetPS, sizeof inDc);
    EXPECT_EQ(inDc.fUsePrinterFonts, 1);
    EXPECT_EQ(inDc.fSubstituteFonts, 0);
    EXPECT_EQ(inDc.iDownloadFontFmt, 0);
    EXPECT_EQ(std::memcmp(&inDc, &after, sizeof inDc), 0);

    // Defaults resets every control with the reset flag to the model's defaults, not to the state
    // the sheet opened with; Cancel then stores nothing.
    Show([](HWND sheet) {
        HWND page = Page(sheet);
        ExpectFontControls(page, true, false);
        EXPECT_EQ(Selected(page, 4002), 0);
        EXPECT_EQ(Selected(page, 4004), 1);
        Script(sheet, "click 300");
        ExpectFontControls(page, false, true);
        EXPECT_EQ(Selected(page, 4002), 2);
        EXPECT_EQ(Selected(page, 4004), 0);
        EXPECT_EQ(Text(page, 4006), u"12");
        // The substitution lists, enabled again, go back to their first entries too.
        Script(sheet, "select 4009 #1\nselect 4011 #1\nclick 300");
        EXPECT_EQ(SendDlgItemMessageW(page, 4009, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessageW(page, 4011, LB_GETCURSEL, 0, 0), 0);
        Script(sheet, "cancel");
    });
    const PrtSettings kept = Stored();
    EXPECT_EQ(std::memcmp(&after, &kept, sizeof after), 0);
    EXPECT_EQ(Updates(), updates + 2);
}

TEST_F(PrinterPropertiesTest, ANonAdministratorCanChangeNothing) {
    setenv("WINLAYER_NOT_ADMIN", "1", 1);
    const PrtSettings before = Stored();
    const DWORD updates = Updates();
    Show([](HWND sheet) {
        HWND page = Page(sheet);
        ASSERT_NE(GetDlgItem(page, 4012), nullptr);
        int controls = 0;
        for (HWND c = GetWindow(page, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            const int id = GetDlgCtrlID(c);
            EXPECT_EQ(IsWindowEnabled(c) != FALSE, id == 302 || id == 306) << id;
            ++controls;
        }
        EXPECT_GE(controls, 15);
        // Clicks on disabled controls change nothing; OK stores nothing.
        const bool was = Checked(page, 4012);
        Script(sheet, "click 4012\nclick 300");
        EXPECT_EQ(Checked(page, 4012), was);
        Script(sheet, "ok");
    });
    const PrtSettings kept = Stored();
    EXPECT_EQ(std::memcmp(&before, &kept, sizeof before), 0);
    EXPECT_EQ(Updates(), updates);
}

}  // namespace

// The script language on langpack's dialogs, and prnctl dialog.
#include <cstdlib>

#include "test_support.h"
#include "user_fixture.h"

using namespace usertest;

namespace {

// Runs short text scripts against dialogs loaded from langpack.DLL and checks both the passing
// path and the exact error text. The suite loads the module once into g_lang; a fixture test then
// opens one template under a host window and hands the dialog, the module and the script to
// winlayer::run_script. Scripts that expect a message box or a file dialog run before the API call
// that should meet the expectation, so that order matters. The last test skips the fixture and
// starts the prnctl program through the shell, judging it by its exit status and by the PNG it
// writes.
HMODULE g_lang;

class Script : public UserTest {
protected:
    static void SetUpTestSuite() {
        g_lang = LoadLibraryW(testsupport::W(testsupport::module_path("langpack.DLL")).c_str());
    }
    static void TearDownTestSuite() {
        if (g_lang) FreeLibrary(g_lang);
    }
    void SetUp() override {
        UserTest::SetUp();
        ASSERT_NE(g_lang, nullptr);
        // CreateDialogParamW fails when a template names an unregistered control class, so these
        // names get a bare DefWindowProcW. CS_GLOBALCLASS lets a dialog created for the langpack
        // module find them although that module did not register them.
        for (const char16_t* name : {u"panelcore_Spinner", u"panelcore_Image"}) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = name;
            wc.style = CS_GLOBALCLASS;
            RegisterClassW(&wc);
        }
    }
    void TearDown() override {
        // The dialog has to go before its control classes, because a class that still has windows
        // cannot be unregistered. The host was made with make, so UserTest::TearDown destroys it
        // afterwards.
        if (dlg) DestroyWindow(dlg);
        UnregisterClassW(u"panelcore_Spinner", nullptr);
        UnregisterClassW(u"panelcore_Image", nullptr);
        UserTest::TearDown();
    }
    HWND open(int id) {
        // Pages are child dialogs (created disabled, as a sheet enables them): they get a host.
        HWND host = make("Host", WS_POPUP | WS_VISIBLE | WS_CAPTION, nullptr, 0, 0, 700, 560);
        dlg = CreateDialogParamW(g_lang, MAKEINTRESOURCEW(id), host,
                                 [](HWND, UINT m, WPARAM, LPARAM) __attribute__((stdcall)) -> INT_PTR {
                                     // TRUE for WM_INITDIALOG leaves the initial focus to the
                                     // dialog manager; FALSE for the rest asks for default
                                     // handling.
                                     return m == WM_INITDIALOG;
                                 },
                                 0);
        if (dlg) {
            EnableWindow(dlg, TRUE);
            ShowWindow(dlg, SW_SHOW);
        }
        return dlg;
    }
    // Null until open succeeds, which lets TearDown run after a test that failed early.
    HWND dlg = nullptr;
};

}  // namespace

TEST_F(Script, StepsAndExpectationsOnAPage) {
    ASSERT_TRUE(open(1000));
    // The strings make "select 1010 #2" checkable: B5 is the third entry, so the script's index
    // counts from zero.
    for (const char16_t* s : {u"A4", u"A3", u"B5"}) SendDlgItemMessageW(dlg, 1010, CB_ADDSTRING, 0, LPARAM(s));
    std::string error;
    // The lines act on one dialog from top to bottom, so an expect line sees what the steps before
    // it left. If a line fails, the streamed error names it.
    EXPECT_TRUE(winlayer::run_script(dlg, g_lang,
                                     "; the finishing page\n"
                                     "check 1051 on\n"
                                     "expect-checked 1051 on\n"
                                     "check 1051 off\n"
                                     "expect-checked 1051 off\n"
                                     "select 1010 \"A3\"\n"
                                     "expect-text 1010 \"A3\"\n"
                                     "select 1010 #2\n"
                                     "expect-text 1010 \"B5\"\n"
                                     "type 1002 \"3\"\n"
                                     "expect-text 1002 \"3\"\n"
                                     "click 1008\n"
                                     "expect-checked 1008 on\n"
                                     "expect-checked 1007 off\n"
                                     "hover 1002\n"
                                     "key F1\n"
                                     "advance 800\n"
                                     "expect-enabled 1021 on\n",
                                     error))
        << error;
}

TEST_F(Script, RunsStopAtTheFirstBadLine) {
    ASSERT_TRUE(open(1500));
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"type 1502 \"ab\"\nfrobnicate 1\n", "line 2: unknown verb frobnicate"},
        {"expect-text 1502 \"x\"\n", "line 1: expect-text 1502: got \"ab\", expected \"x\""},
        {"\nclick 4242\n", "line 2: no control 4242"},
        {"expect-enabled 1505 off\n", "line 1: expect-enabled 1505: it is on"},
        {"key Hyper+Q\n", "line 1: unknown key Hyper+Q"},
        {"type 1502 \"open\n", "line 1: a quoted text has no end"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(winlayer::run_script(dlg, g_lang, c.script, error)) << c.script;
        EXPECT_EQ(error, c.error);
    }
}

TEST_F(Script, ExpectedBoxFromLangpackStrings) {
    ASSERT_TRUE(open(1500));
    std::string error;
    // In the script #7000 and #7001 stand for string resources, looked up in the module passed as
    // g_lang. The test loads the same two strings below, so it holds whatever their wording is.
    EXPECT_TRUE(winlayer::run_script(dlg, g_lang, "expect-box caption=#7000 text=#7001 answer=cancel\n", error)) << error;
    WCHAR caption[128], text[256];
    LoadStringW(g_lang, 7000, caption, 128);
    LoadStringW(g_lang, 7001, text, 256);
    // MB_OKCANCEL gives the box a Cancel button, and the scripted answer comes back as its id
    // without anyone pressing it.
    EXPECT_EQ(MessageBoxW(dlg, text, caption, MB_OKCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
}

TEST_F(Script, ExpectedFileDialogs) {
    ASSERT_TRUE(open(1500));
    std::string error;
    // Two expectations are set up in one run and used in order: the save dialog takes the first,
    // the open dialog the second. The C++ literal's four backslashes reach the script as two,
    // which it reads as one.
    ASSERT_TRUE(winlayer::run_script(dlg, g_lang,
                                     "expect-file-dialog title=\"Pick\" answer=\"C:\\\\out.prn\" filter=2 help\n"
                                     "expect-file-dialog answer=cancel\n",
                                     error))
        << error;
    WCHAR file[64] = {};
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    // The filter list is made of label and pattern pairs and must end in two nulls; the literal's
    // own terminator supplies the second one.
    ofn.lpstrFilter = u"A\0*.a\0B\0*.b\0";
    ofn.lpstrFile = file;
    ofn.nMaxFile = 64;
    ofn.lpstrTitle = u"Pick";
    EXPECT_TRUE(GetSaveFileNameW(&ofn));
    EXPECT_EQ(testsupport::U8(file), "C:\\out.prn");
    // Filter indexes count from 1, so 2 is the "B" pair.
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    // The second expectation names no title and is met by a dialog titled "Pick"; its cancel
    // answer makes the call return FALSE.
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    // These lines are refused when the script is read: a filter without an answer, a filter index
    // below 1, and an unknown key.
    for (const char* bad : {"expect-file-dialog filter=2\n", "expect-file-dialog answer=x filter=0\n",
                            "expect-file-dialog answer=x colour=red\n"})
        EXPECT_FALSE(winlayer::run_script(dlg, g_lang, bad, error)) << bad;
}

TEST(PrnctlDialog, TypedTextOnTemplate1500MatchesItsReference) {
    std::string dir = testsupport::layer_root();
    testsupport::write_file(dir + "/type.txt", "type 1502 \"yamada\"\nexpect-text 1502 \"yamada\"\n");
    std::string png = dir + "/1500.png";
    // The single quotes keep paths that contain spaces together as one shell argument.
    std::string cmd = "'" + testsupport::module_path("prnctl") + "' dialog --module '" +
                      testsupport::module_path("langpack.DLL") + "' --template 1500 --script '" + dir +
                      "/type.txt' --png '" + png + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::string bytes = testsupport::read_file(png);
    std::string ref = std::string(TEST_SOURCE_DIR) + "/platform/user/tests/pictures/prnctl_1500.png";
    // With the variable set, the new picture is stored first and then compared with itself, so
    // such a run renews the reference instead of testing against it.
    if (std::getenv("WINLAYER_WRITE_PICTURES")) testsupport::write_file(ref, bytes);
    // The encoded files are compared byte for byte, so a change in PNG encoding fails here just as
    // a changed pixel does.
    EXPECT_EQ(bytes, testsupport::read_file(ref));
    // A failed expectation is a failed run.
    testsupport::write_file(dir + "/bad.txt", "expect-text 1502 \"nobody\"\n");
    // The failure is wanted, so its error output is thrown away and only the exit status is looked
    // at.
    std::string bad = "'" + testsupport::module_path("prnctl") + "' dialog --module '" +
                      testsupport::module_path("langpack.DLL") + "' --template 1500 --script '" + dir +
                      "/bad.txt' 2>/dev/null";
    EXPECT_NE(std::system(bad.c_str()), 0);
}

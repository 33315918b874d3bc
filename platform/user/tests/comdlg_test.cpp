// The file dialogs with scripted answers, their hook and Help button; the recorded shell, help
// and MCI calls; version resources.
#include <cstring>

#include "test_support.h"
#include "user_fixture.h"

using namespace usertest;
using V = std::vector<std::string>;

namespace {

struct Ofn {
    OPENFILENAMEW ofn{};
    WCHAR file[32 + 4];  // 32 characters for the dialog, then a guard
    Ofn(HWND owner, DWORD flags) {
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = u"Prn Files\0*.prn\0Text\0*.txt\0All Files\0*.*\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = 32;
        ofn.lpstrTitle = u"Print To File";
        ofn.lpstrDefExt = u"prn";
        ofn.Flags = flags;
        for (WCHAR& c : file) c = u'#';
        file[0] = 0;
    }
    bool guard_intact() const {
        for (int i = 32; i < 36; ++i)
            if (file[i] != u'#') return false;
        return true;
    }
};

constexpr DWORD kSaveFlags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_SHOWHELP | OFN_PATHMUSTEXIST;

std::u16string u16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

V g_hook;

// A hook that keeps the OPENFILENAME and, on a new file type, takes that entry's extension as
// the default one (none for "*").
UINT_PTR CALLBACK type_hook(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
    static OPENFILENAMEW* ofn;
    static std::u16string ext;
    if (msg == WM_INITDIALOG) {
        ofn = reinterpret_cast<OPENFILENAMEW*>(lp);
        g_hook.push_back(std::string("init:") + (ofn->lStructSize == sizeof(OPENFILENAMEW) ? "ofn" : "?"));
        return 1;
    }
    if (msg == WM_COMMAND && LOWORD(wp) == cmb1 && HIWORD(wp) == CBN_SELCHANGE) {
        int sel = int(SendDlgItemMessageW(dlg, cmb1, CB_GETCURSEL, 0, 0));
        g_hook.push_back("type:" + std::to_string(sel));
        const WCHAR* p = ofn->lpstrFilter;
        for (int i = 0; i < sel * 2 + 1; ++i) p += std::char_traits<char16_t>::length(p) + 1;
        ext = std::u16string(p).substr(2);
        ofn->lpstrDefExt = ext == u"*" ? nullptr : ext.c_str();
    }
    return 0;
}

UINT g_help_msg;
V g_owner;

LRESULT CALLBACK owner_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == g_help_msg) {
        auto* ofn = reinterpret_cast<OPENFILENAMEW*>(lp);
        WCHAR cls[16] = {};
        GetClassNameW(HWND(wp), cls, 16);
        g_owner.push_back("help:" + testsupport::U8(cls) + ":" + testsupport::U8(ofn->lpstrTitle));
        return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

class FileDialogTest : public UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        g_hook.clear();
        g_owner.clear();
        g_help_msg = RegisterWindowMessageW(u"commdlg_help");
        WNDCLASSW wc{};
        wc.lpfnWndProc = owner_proc;
        wc.lpszClassName = u"Owner";
        RegisterClassW(&wc);
        owner = CreateWindowExW(0, u"Owner", u"App", WS_POPUP | WS_VISIBLE | WS_CAPTION, 10, 10, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
        dir = testsupport::layer_root() + "/c/filedlg";
        testsupport::write_file(dir + "/there.prn", "x");
    }
    void TearDown() override {
        DestroyWindow(owner);
        UnregisterClassW(u"Owner", nullptr);
        UserTest::TearDown();
    }
    HWND owner = nullptr;
    std::string dir;
};

winlayer::FileDialogAnswer path(std::u16string p, DWORD filter = 0, bool help = false) {
    winlayer::FileDialogAnswer a;
    a.path = std::move(p);
    a.filter = filter;
    a.help = help;
    return a;
}

}  // namespace

TEST_F(FileDialogTest, ScriptedPathCancelAndTooLongAnswer) {
    {
        Ofn o(owner, kSaveFlags);
        HWND seen = nullptr;
        winlayer::expect_file_dialog(u"Print To File", path(u"C:\\filedlg\\out"), [&](HWND d) {
            seen = d;
            EXPECT_FALSE(IsWindowEnabled(owner)) << "the owner is disabled while the dialog runs";
        });
        ASSERT_TRUE(GetSaveFileNameW(&o.ofn));
        EXPECT_EQ(testsupport::U8(o.file), "C:\\filedlg\\out.prn") << "the default extension is added";
        EXPECT_EQ(o.ofn.nFileOffset, 11);
        EXPECT_EQ(o.ofn.nFileExtension, 15);
        EXPECT_EQ(o.ofn.nFilterIndex, 1u);
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_FALSE(IsWindow(seen));
        EXPECT_TRUE(IsWindowEnabled(owner));
        EXPECT_TRUE(o.guard_intact());
    }
    {
        Ofn o(owner, kSaveFlags);
        std::memcpy(o.file, u"keep", 10);
        winlayer::FileDialogAnswer cancel;
        cancel.cancel = true;
        winlayer::expect_file_dialog(u"Print To File", cancel);
        EXPECT_FALSE(GetSaveFileNameW(&o.ofn));
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(testsupport::U8(o.file), "keep");
    }
    {
        // 33 characters and the terminator do not fit in 32: the size needed goes into the first
        // character and nothing is written past the buffer.
        Ofn o(owner, kSaveFlags);
        winlayer::expect_file_dialog(u"", path(u"C:\\filedlg\\a-much-longer-name.prn"));
        EXPECT_FALSE(GetSaveFileNameW(&o.ofn));
        EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
        EXPECT_EQ(o.file[0], WCHAR(34));
        EXPECT_TRUE(o.guard_intact());
    }
    EXPECT_EQ(winlayer::file_dialogs_left(), 0u);
}

TEST_F(FileDialogTest, HookSeesInitAndTypeChangeAndHelpReachesTheOwner) {
    Ofn o(owner, kSaveFlags | OFN_ENABLEHOOK | OFN_EXPLORER);
    o.ofn.lpfnHook = type_hook;
    winlayer::expect_file_dialog(u"Print To File", path(u"C:\\filedlg\\notes", 2, true));
    ASSERT_TRUE(GetSaveFileNameW(&o.ofn));
    EXPECT_EQ(g_hook, (V{"init:ofn", "type:1"}));
    EXPECT_EQ(g_owner, (V{"help:#32770:Print To File"}));
    EXPECT_EQ(testsupport::U8(o.file), "C:\\filedlg\\notes.txt") << "the hook's default extension is used";
    EXPECT_EQ(o.ofn.nFilterIndex, 2u);
}

TEST_F(FileDialogTest, ChecksAsTheFlagsAsk) {
    // A missing file for an open dialog that needs one: a box, and the dialog stays up.
    Ofn open(owner, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    open.ofn.lpstrTitle = nullptr;
    HWND dlg = nullptr;
    winlayer::expect_file_dialog(u"ファイルを開く", path(u"C:\\filedlg\\none.prn"), [&](HWND d) { dlg = d; });
    winlayer::expect_box(u"ファイルを開く", u"", MB_OK | MB_ICONEXCLAMATION, IDOK);
    winlayer::push_step([&] {
        ASSERT_TRUE(IsWindow(dlg));
        SetDlgItemTextW(dlg, edt1, u"C:\\filedlg\\there.prn");
        winlayer::click_control(dlg, IDOK);
    });
    ASSERT_TRUE(GetOpenFileNameW(&open.ofn));
    EXPECT_EQ(testsupport::U8(open.file), "C:\\filedlg\\there.prn");

    // Saving over an existing file asks first; a folder that does not exist is refused.
    Ofn save(owner, kSaveFlags);
    winlayer::expect_file_dialog(u"Print To File", path(u"C:\\filedlg\\there.prn"));
    winlayer::expect_box(u"Print To File", u"", MB_YESNO | MB_ICONEXCLAMATION, IDYES);
    EXPECT_TRUE(GetSaveFileNameW(&save.ofn));
    Ofn missing(owner, kSaveFlags);
    winlayer::expect_file_dialog(u"Print To File", path(u"C:\\nofolder\\a.prn"));
    winlayer::expect_box(u"Print To File", u"", MB_OK | MB_ICONEXCLAMATION, IDOK);
    winlayer::push_step([] { winlayer::key_press(VK_ESCAPE); });
    EXPECT_FALSE(GetSaveFileNameW(&missing.ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, BadRecordsFailWithTheirCodes) {
    Ofn o(owner, kSaveFlags);
    o.ofn.lStructSize = 80;
    EXPECT_FALSE(GetSaveFileNameW(&o.ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
    o.ofn.lStructSize = 76;  // the older form is accepted
    winlayer::expect_file_dialog(u"", path(u"C:\\filedlg\\a"));
    EXPECT_TRUE(GetSaveFileNameW(&o.ofn));
    o.ofn.Flags |= OFN_ENABLEHOOK;
    EXPECT_FALSE(GetOpenFileNameW(&o.ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_NOHOOK));
}

TEST(FileDialogScript, AnUnexpectedDialogFailsAndCancels) {
    std::vector<std::string> failures;
    winlayer::test_begin([&](const std::string& what) { failures.push_back(what); });
    Ofn o(nullptr, kSaveFlags);
    EXPECT_FALSE(GetSaveFileNameW(&o.ofn));
    winlayer::test_end();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Print To File"), std::string::npos) << failures[0];
}

TEST_F(UserTest, ShellHelpAndMediaCallsAreRecordedAndScripted) {
    winlayer::clear_call_log();
    EXPECT_EQ(uintptr_t(ShellExecuteW(nullptr, u"open", u"http://example.com/", nullptr, nullptr, SW_SHOWNORMAL)),
              42u);
    winlayer::set_shell_execute_answer(2);
    EXPECT_EQ(uintptr_t(ShellExecuteW(nullptr, u"open", u"x.htm", nullptr, nullptr, SW_SHOWNORMAL)), 2u);
    DWORD map[] = {1001, 5001, 0, 0};
    EXPECT_EQ(HtmlHelpW(nullptr, u"prn.chm", HH_HELP_CONTEXT, 77), nullptr);
    HtmlHelpW(nullptr, u"prn.chm", HH_TP_HELP_WM_HELP, DWORD_PTR(map));
    HtmlHelpW(nullptr, nullptr, HH_CLOSE_ALL, 0);

    // No device answers unless scripted; scripted answers give replies and values.
    WCHAR reply[8] = u"zzzzzzz";
    EXPECT_EQ(mciSendStringW(u"open a.avi", reply, 8, nullptr), DWORD(MCIERR_DEVICE_NOT_INSTALLED));
    EXPECT_EQ(reply[0], 0);
    winlayer::script_mci({0, u"123456789", 0});
    EXPECT_EQ(mciSendStringW(u"window a handle", reply, 8, nullptr), 0u);
    EXPECT_EQ(testsupport::U8(reply), "1234567") << "the reply stops inside the buffer";
    MCI_ANIM_OPEN_PARMSW open{};
    open.lpstrDeviceType = u"avivideo";
    winlayer::script_mci({0, u"", 5});
    EXPECT_EQ(mciSendCommandW(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_WAIT, DWORD_PTR(&open)), 0u);
    EXPECT_EQ(open.wDeviceID, 5u);
    MCI_PLAY_PARMS play{0, 10, 40};
    EXPECT_EQ(mciSendCommandW(5, MCI_PLAY, MCI_WAIT | MCI_FROM | MCI_TO, DWORD_PTR(&play)),
              DWORD(MCIERR_DEVICE_NOT_INSTALLED));
    EXPECT_EQ(mciGetDeviceIDW(u"avivideo"), 0u);
    EXPECT_EQ(winlayer::call_log(),
              (V{"ShellExecuteW(open, http://example.com/, , , 1)", "ShellExecuteW(open, x.htm, , , 1)",
                 "HtmlHelpW(prn.chm, 15, 77)", "HtmlHelpW(prn.chm, 17, [1001:5001])", "HtmlHelpW(, 18, 0)",
                 "mciSendStringW(open a.avi)", "mciSendStringW(window a handle)",
                 "mciSendCommandW(0, 0x803, 0x2002, type=avivideo)",
                 "mciSendCommandW(5, 0x806, 0xe, from=10, to=40)", "mciGetDeviceIDW(avivideo)"}));
}

TEST(VersionInfo, ReadsTheBlockOfAFile) {
    std::u16string file = u16(testsupport::test_path("LoadTestA.DLL"));
    DWORD handle = 7;
    DWORD size = GetFileVersionInfoSizeW(file.c_str(), &handle);
    ASSERT_GT(size, 52u);
    EXPECT_EQ(handle, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, size, block.data()));
    void* p = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &p, &len));
    ASSERT_EQ(len, sizeof(VS_FIXEDFILEINFO));
    auto* fixed = static_cast<VS_FIXEDFILEINFO*>(p);
    EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00030001u);
    EXPECT_TRUE(fixed->dwFileFlags & VS_FF_SPECIALBUILD);
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &p, &len));
    ASSERT_EQ(len, 4u);
    EXPECT_EQ(*static_cast<DWORD*>(p), 0x04B00411u);
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041104b0\\ProductVersion", &p, &len));
    EXPECT_EQ(testsupport::U8(static_cast<WCHAR*>(p)), "3.1.0.7");
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\StringFileInfo\\041104B0\\SpecialBuild", &p, &len));
    EXPECT_EQ(testsupport::U8(static_cast<WCHAR*>(p)), "test build");
    EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\ProductVersion", &p, &len));

    // A short copy claims only what it holds.
    std::vector<uint8_t> part(40);
    ASSERT_TRUE(GetFileVersionInfoW(file.c_str(), 0, 40, part.data()));
    EXPECT_FALSE(VerQueryValueW(part.data(), u"\\StringFileInfo\\041104B0\\ProductVersion", &p, &len));

    std::u16string bare = u16(testsupport::test_path("loadtestb.dll"));
    EXPECT_EQ(GetFileVersionInfoSizeW(bare.c_str(), &handle), 0u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
    EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\nothing\\here.dll", &handle), 0u);
}

TEST_F(FileDialogTest, FontAndColourDialogsAnswerAsScripted) {
    // The font dialog starts from the caller's font and gives the scripted face, size and style.
    LOGFONTW lf{};
    lf.lfHeight = -16;
    std::memcpy(lf.lfFaceName, u"Arial", 12);
    CHOOSEFONTW cf{};
    cf.lStructSize = sizeof cf;
    cf.hwndOwner = owner;
    cf.lpLogFont = &lf;
    cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_TTONLY;
    cf.nSizeMin = 6;
    cf.nSizeMax = 72;
    std::string initial;
    winlayer::FontDialogAnswer font;
    font.face = u"Times New Roman";
    font.points = 24;
    font.bold = true;
    winlayer::expect_font_dialog(font, [&](HWND d) {
        WCHAR face[40], size[8];
        GetDlgItemTextW(d, cmb1, face, 40);
        GetDlgItemTextW(d, cmb3, size, 8);
        initial = testsupport::U8(face) + " " + testsupport::U8(size);
    });
    ASSERT_TRUE(ChooseFontW(&cf));
    EXPECT_EQ(initial, "Arial 12");
    EXPECT_EQ(testsupport::U8(lf.lfFaceName), "Times New Roman");
    EXPECT_EQ(lf.lfHeight, -32);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(cf.iPointSize, 240);
    // A size outside the limits is refused with a box and the dialog stays.
    font.points = 96;
    winlayer::expect_font_dialog(font);
    winlayer::expect_box(u"フォント", u"", MB_OK | MB_ICONEXCLAMATION, IDOK);
    winlayer::push_step([] { winlayer::key_press(VK_ESCAPE); });
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    cf.nSizeMax = 4;
    EXPECT_FALSE(ChooseFontW(&cf));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CFERR_MAXLESSTHANMIN));

    // The colour dialog gives the colour and hands the custom colours back.
    COLORREF custom[16];
    for (int i = 0; i < 16; ++i) custom[i] = RGB(i, i, i);
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = owner;
    cc.rgbResult = RGB(1, 2, 3);
    cc.lpCustColors = custom;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    std::string shown;
    winlayer::expect_color_dialog({RGB(200, 100, 50), false}, [&](HWND d) {
        shown = std::to_string(GetDlgItemInt(d, 706, nullptr, FALSE)) + "," +
                std::to_string(GetDlgItemInt(d, 708, nullptr, FALSE));
    });
    ASSERT_TRUE(ChooseColorW(&cc));
    EXPECT_EQ(shown, "1,3");
    EXPECT_EQ(cc.rgbResult, RGB(200, 100, 50));
    EXPECT_EQ(custom[5], RGB(5, 5, 5));
    winlayer::expect_color_dialog({0, true});
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(cc.rgbResult, RGB(200, 100, 50));
    cc.lStructSize = 40;
    EXPECT_FALSE(ChooseColorW(&cc));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

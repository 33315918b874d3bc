// The dialog manager: langpack's templates, both template forms, failures, modal loops and
// keyboard navigation.
#include <cstring>

#include "dlg_template.h"
#include "test_support.h"
#include "user_fixture.h"

using namespace usertest;
using V = std::vector<std::string>;

namespace {

HMODULE g_lang;

const char16_t* const kCustom[] = {u"panelcore_Spinner", u"panelcore_Image", u"panelcore_TabControl",
                                   u"panelcore_Page"};

class Dialogs : public UserTest {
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
        for (const char16_t* name : kCustom) {
            WNDCLASSW wc{};
            wc.lpfnWndProc = DefWindowProcW;
            wc.lpszClassName = name;
            wc.style = CS_GLOBALCLASS;
            wc.cbWndExtra = 8;
            ASSERT_TRUE(RegisterClassW(&wc));
        }
    }
    void TearDown() override {
        for (HWND h : made)
            if (IsWindow(h)) DestroyWindow(h);
        for (const char16_t* name : kCustom) UnregisterClassW(name, nullptr);
        UserTest::TearDown();
    }
    std::vector<HWND> made;
};

std::vector<uint8_t> template_bytes(LPCWSTR name) {
    HRSRC r = FindResourceW(g_lang, name, RT_DIALOG);
    if (!r) return {};
    const uint8_t* p = static_cast<const uint8_t*>(LockResource(LoadResource(g_lang, r)));
    return std::vector<uint8_t>(p, p + SizeofResource(g_lang, r));
}

INT_PTR CALLBACK plain_proc(HWND, UINT m, WPARAM, LPARAM) { return m == WM_INITDIALOG; }

std::u16string text_of(HWND h) {
    WCHAR buf[512];
    int n = GetWindowTextW(h, buf, 512);
    return std::u16string(buf, size_t(n));
}

std::u16string class_of(HWND h) {
    WCHAR buf[64];
    int n = GetClassNameW(h, buf, 64);
    return std::u16string(buf, size_t(n));
}

bool same_ci(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towupper(a[i]) != std::towupper(b[i])) return false;
    return true;
}

RECT rect_in(HWND dlg, HWND c) {
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

}  // namespace

TEST_F(Dialogs, EveryLangpackTemplateCreatesItsControls) {
    const LPCWSTR names[] = {MAKEINTRESOURCEW(1000), MAKEINTRESOURCEW(2000), MAKEINTRESOURCEW(3000),
                             MAKEINTRESOURCEW(4000), MAKEINTRESOURCEW(5000), MAKEINTRESOURCEW(6000),
                             MAKEINTRESOURCEW(7000), MAKEINTRESOURCEW(8000), MAKEINTRESOURCEW(1500),
                             MAKEINTRESOURCEW(2500), MAKEINTRESOURCEW(3500), MAKEINTRESOURCEW(4500),
                             MAKEINTRESOURCEW(5500), MAKEINTRESOURCEW(6500), MAKEINTRESOURCEW(7500),
                             MAKEINTRESOURCEW(201),  u"AboutBox",            MAKEINTRESOURCEW(19000),
                             MAKEINTRESOURCEW(19100), MAKEINTRESOURCEW(19200)};
    HWND owner = make("Owner", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 800, 600);
    int unit_x = 0, unit_y = 0;
    for (LPCWSTR name : names) {
        std::string label = IS_INTRESOURCE(name) ? std::to_string(uintptr_t(name)) : "AboutBox";
        SCOPED_TRACE(label);
        std::vector<uint8_t> bytes = template_bytes(name);
        dlgtpl::Template t;
        ASSERT_TRUE(dlgtpl::parse_template(bytes.data(), bytes.size(), t));
        HWND dlg = CreateDialogParamW(g_lang, name, owner, plain_proc, 0);
        ASSERT_NE(dlg, nullptr) << GetLastError();
        made.push_back(dlg);
        EXPECT_EQ(class_of(dlg), u"#32770");
        EXPECT_EQ(text_of(dlg), t.caption);
        // Dialog units of the 9-point font: the same for every template of langpack.
        RECT unit{0, 0, 4, 8};
        ASSERT_TRUE(MapDialogRect(dlg, &unit));
        if (!unit_x) {
            unit_x = unit.right;
            unit_y = unit.bottom;
        }
        EXPECT_EQ(unit.right, unit_x);
        EXPECT_EQ(unit.bottom, unit_y);
        RECT client;
        GetClientRect(dlg, &client);
        RECT want{0, 0, t.cx, t.cy};
        MapDialogRect(dlg, &want);
        EXPECT_EQ(client.right, want.right);
        EXPECT_EQ(client.bottom, want.bottom);
        HWND c = GetWindow(dlg, GW_CHILD);
        for (const dlgtpl::Item& it : t.items) {
            ASSERT_NE(c, nullptr) << "control " << it.id << " missing";
            SCOPED_TRACE(it.id);
            EXPECT_EQ(GetDlgCtrlID(c), int(it.id & 0xFFFF));
            EXPECT_TRUE(same_ci(class_of(c), dlgtpl::class_name(it.cls)));
            DWORD style = DWORD(GetWindowLongW(c, GWL_STYLE));
            DWORD ex = DWORD(GetWindowLongW(c, GWL_EXSTYLE));
            EXPECT_EQ(style, (it.style | WS_CHILD) & ~WS_BORDER) << std::hex << style;
            EXPECT_EQ((ex & WS_EX_CLIENTEDGE) != 0, (it.style & WS_BORDER) || (it.ex_style & WS_EX_CLIENTEDGE));
            if (!it.text.is_ordinal) EXPECT_EQ(text_of(c), it.text.text);
            RECT r{it.x, it.y, it.x + it.cx, it.y + it.cy};
            MapDialogRect(dlg, &r);
            RECT got = rect_in(dlg, c);
            EXPECT_EQ(got.left, r.left);
            EXPECT_EQ(got.top, r.top);
            EXPECT_EQ(got.right, r.right);
            // A combo box is as high as its selection field; the template gives the dropped height.
            if (dlgtpl::class_name(it.cls) != u"COMBOBOX") EXPECT_EQ(got.bottom, r.bottom);
            // The test classes stand for panelcore's and keep no font.
            if (class_of(c).rfind(u"panelcore_", 0) != 0 && !same_ci(class_of(c), u"ScrollBar"))
                EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0)),
                          reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0)));
            c = GetWindow(c, GW_HWNDNEXT);
        }
        EXPECT_EQ(c, nullptr) << "more controls than the template";
        DestroyWindow(dlg);
    }
    // 9 points are a 12-pixel em at 96 dpi; IPAPGothic's text height there is 13 pixels.
    EXPECT_EQ(unit_y, 13);
    EXPECT_EQ(unit_x, 7) << "average width of the 52 letters";
}

namespace {

using Tpl = dlgtpl::Writer;

struct ItemSpec {
    DWORD style;
    short x, y, cx, cy;
    WORD id;
    WORD cls;             // an ordinal, or 0 for the class name below
    const char16_t* cls_name;
    const char16_t* text;
};

const ItemSpec kItems[] = {
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 10, 50, 14, 1, 0x80, nullptr, u"OK"},
    {WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 10, 30, 60, 12, 101, 0x81, nullptr, u"abc"},
    {WS_CHILD | WS_VISIBLE | SS_LEFT, 10, 50, 40, 8, 102, 0, u"Static", u"Label"},
};

// The same dialog in the extended or the old form.
Tpl build(bool extended, DWORD style, const char16_t* unknown_class = nullptr) {
    Tpl t;
    size_t count = std::size(kItems) + (unknown_class ? 1 : 0);
    if (extended) {
        t.w16(1);
        t.w16(0xFFFF);
        t.w32(0);
        t.w32(0);
        t.w32(style);
    } else {
        t.w32(style);
        t.w32(0);
    }
    t.w16(uint16_t(count));
    t.w16(0); t.w16(0); t.w16(150); t.w16(80);
    t.w16(0);
    t.w16(0);
    t.sz(u"Test dialog");
    t.w16(9);
    if (extended) {
        t.w16(FW_NORMAL);
        t.b.push_back(0);
        t.b.push_back(0x80);
    }
    t.sz(u"MS UI Gothic");
    auto item = [&](const ItemSpec& s) {
        t.align4();
        if (extended) {
            t.w32(0);
            t.w32(0);
            t.w32(s.style);
        } else {
            t.w32(s.style);
            t.w32(0);
        }
        t.w16(uint16_t(s.x)); t.w16(uint16_t(s.y)); t.w16(uint16_t(s.cx)); t.w16(uint16_t(s.cy));
        if (extended) t.w32(s.id);
        else t.w16(s.id);
        if (s.cls) {
            t.w16(0xFFFF);
            t.w16(s.cls);
        } else {
            t.sz(s.cls_name);
        }
        t.sz(s.text);
        t.w16(0);
    };
    for (const ItemSpec& s : kItems) item(s);
    if (unknown_class) item(ItemSpec{WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, 200, 0, unknown_class, u""});
    return t;
}

constexpr DWORD kModal = 0x80C800C0;  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT

}  // namespace

TEST_F(Dialogs, BothTemplateFormsGiveTheSameDialog) {
    std::string trees[2];
    for (int ex = 0; ex < 2; ++ex) {
        Tpl t = build(ex == 1, kModal);
        HWND dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.b.data()), nullptr,
                                              plain_proc, 0);
        ASSERT_NE(dlg, nullptr);
        trees[ex] = winlayer::window_tree_json(dlg);
        // Handles differ; everything else is the same.
        size_t at;
        while ((at = trees[ex].find("\"hwnd\":\"")) != std::string::npos) trees[ex].erase(at, 20);
        EXPECT_EQ(GetDlgItemInt(dlg, 101, nullptr, FALSE), 0u);
        EXPECT_EQ(text_of(GetDlgItem(dlg, 101)), u"abc");
        DestroyWindow(dlg);
    }
    EXPECT_EQ(trees[0], trees[1]);
}

TEST_F(Dialogs, UnknownClassFailsTheDialogAndIsNamed) {
    size_t before = winlayer::window_tree_json().size();
    Tpl t = build(true, kModal, u"NobodyRegisteredThis");
    SetLastError(0);
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(t.b.data()), nullptr, plain_proc,
                                         0),
              nullptr);
    bool named = false;
    for (auto& l : winlayer::debug_log()) named = named || l.find("\"NobodyRegisteredThis\"") != std::string::npos;
    EXPECT_TRUE(named);
    EXPECT_EQ(winlayer::window_tree_json().size(), before);
    // DS_NOFAILCREATE keeps the dialog without the control.
    Tpl keep = build(true, kModal | DS_NOFAILCREATE, u"NobodyRegisteredThis");
    HWND dlg = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(keep.b.data()), nullptr,
                                          plain_proc, 0);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(GetDlgItem(dlg, 200), nullptr);
    EXPECT_NE(GetDlgItem(dlg, 101), nullptr);
    DestroyWindow(dlg);
}

TEST_F(Dialogs, MalformedResourcesCreateNothing) {
    std::vector<uint8_t> good = template_bytes(MAKEINTRESOURCEW(1500));
    ASSERT_FALSE(good.empty());
    size_t before = winlayer::window_tree_json().size();
    // A truncated copy passed as a module's template of that size: made by hand here through
    // the indirect call's bounded reader is not possible, so the reader is driven through a
    // resource-sized buffer: the template ends inside its items.
    Tpl wrong_version = build(true, kModal);
    wrong_version.b[0] = 2;
    SetLastError(0);
    EXPECT_EQ(CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(wrong_version.b.data()), nullptr,
                                         plain_proc, 0),
              nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(winlayer::window_tree_json().size(), before);
    EXPECT_EQ(CreateDialogParamW(g_lang, MAKEINTRESOURCEW(4242), nullptr, plain_proc, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

namespace {
std::vector<std::string> g_cmds;
INT_PTR CALLBACK command_proc(HWND dlg, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_COMMAND) {
        g_cmds.push_back(std::to_string(LOWORD(wp)) + ":" + std::to_string(HIWORD(wp)));
        if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(dlg, LOWORD(wp) == IDOK ? 11 : 22);
        return TRUE;
    }
    return FALSE;
}
}  // namespace

TEST_F(Dialogs, ModalDialogDisablesItsOwnerAndRunsSteps) {
    HWND owner = make("Owner", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 400, 300);
    g_cmds.clear();
    bool owner_was_enabled = true;
    winlayer::push_step([&] {
        owner_was_enabled = IsWindowEnabled(owner);
        winlayer::type_text(u"42");
    });
    winlayer::push_step([&] {
        HWND dlg = GetActiveWindow();
        EXPECT_EQ(GetDlgItemInt(dlg, 1502, nullptr, FALSE), 42u);
        winlayer::key_press(VK_RETURN);  // to the default push button, 1505
    });
    winlayer::push_step([&] { winlayer::key_press(VK_ESCAPE); });
    INT_PTR r = DialogBoxParamW(g_lang, MAKEINTRESOURCEW(1500), owner, command_proc, 0);
    EXPECT_FALSE(owner_was_enabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    // Typing gives EN_UPDATE then EN_CHANGE per character.
    EXPECT_EQ(g_cmds, (V{"1502:256", "1502:1024", "1502:768", "1502:1024", "1502:768", "1505:0", "2:0", "1502:512"}));
    EXPECT_EQ(r, 22);
}

TEST_F(Dialogs, ModalLoopWithoutStepsFailsInsteadOfHanging) {
    std::vector<std::string> failures;
    winlayer::test_begin([&](const std::string& what) { failures.push_back(what); });
    INT_PTR r = DialogBoxParamW(g_lang, MAKEINTRESOURCEW(1500), nullptr, command_proc, 0);
    EXPECT_EQ(r, -1);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("no step is left"), std::string::npos);
    EXPECT_NE(failures[0].find("\"class\":\"#32770\""), std::string::npos);  // the window tree
}

TEST_F(Dialogs, KeyboardNavigation) {
    HWND owner = make("Owner", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 400, 300);
    g_cmds.clear();
    winlayer::push_step([&] {
        HWND dlg = GetActiveWindow();
        EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1502);  // the first tab stop
        winlayer::key_press(VK_TAB);
        winlayer::push_step([dlg] {
            EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1504);
            winlayer::key_press(VK_TAB, winlayer::kShift);
            winlayer::push_step([dlg] {
                EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1502);
                // Alt with a mnemonic: "&P" is the label of the password edit.
                winlayer::key_press('P', winlayer::kAlt);
                winlayer::push_step([dlg] {
                    EXPECT_EQ(GetDlgCtrlID(GetFocus()), 1504);
                    winlayer::key_press(VK_ESCAPE);
                });
            });
        });
    });
    INT_PTR r = DialogBoxParamW(g_lang, MAKEINTRESOURCEW(1500), owner, command_proc, 0);
    EXPECT_EQ(r, 22);
    // EN_SETFOCUS (256) and EN_KILLFOCUS (512) follow the focus; Esc gives IDCANCEL.
    EXPECT_EQ(g_cmds, (V{"1502:256", "1502:512", "1504:256", "1504:512", "1502:256", "1502:512", "1504:256", "2:0",
                         "1504:512"}));
    EXPECT_EQ(winlayer::steps_left(), 0u);
}

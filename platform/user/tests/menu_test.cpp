// Menus: langpack's menu 300, the system menu as a popup of class #32768 from Alt+Space or a
// click on the caption's icon, with ticks and grey items, sending WM_SYSCOMMAND.
#include <cstdlib>

#include "test_support.h"
#include "user_fixture.h"

using namespace usertest;
using V = std::vector<std::string>;

namespace {

V g_commands;

LRESULT CALLBACK frame_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_SYSCOMMAND) {
        g_commands.push_back(std::to_string(wp & 0xFFFF));
        if ((wp & 0xFFF0) == SC_MOVE || wp == 302) return 0;
    }
    return DefWindowProcW(h, m, wp, lp);
}

HWND popup_of_menu() {
    for (HWND t = GetTopWindow(nullptr); t; t = GetWindow(t, GW_HWNDNEXT)) {
        WCHAR cls[16];
        GetClassNameW(t, cls, 16);
        if (std::u16string(cls) == u"#32768" && IsWindowVisible(t)) return t;
    }
    return nullptr;
}

}  // namespace

TEST_F(UserTest, LangpackMenuLoads) {
    HMODULE lang = LoadLibraryW(testsupport::W(testsupport::module_path("langpack.DLL")).c_str());
    ASSERT_NE(lang, nullptr);
    HMENU m = LoadMenuW(lang, MAKEINTRESOURCEW(300));
    ASSERT_NE(m, nullptr);
    int n = GetMenuItemCount(m);
    EXPECT_GT(n, 0);
    UINT first = GetMenuItemID(m, 0);
    EXPECT_EQ(CheckMenuItem(m, first, MF_BYCOMMAND | MF_CHECKED), DWORD(MF_UNCHECKED));
    EXPECT_EQ(GetMenuState(m, first, MF_BYCOMMAND) & MF_CHECKED, UINT(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(m, first, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(CheckMenuItem(m, 65000, MF_BYCOMMAND), DWORD(-1));
    EXPECT_TRUE(DestroyMenu(m));
    EXPECT_FALSE(DestroyMenu(m));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
    EXPECT_EQ(LoadMenuW(lang, MAKEINTRESOURCEW(4242)), nullptr);
    FreeLibrary(lang);
}

TEST_F(UserTest, SystemMenuPopupSendsTheChosenCommand) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = frame_proc;
    wc.lpszClassName = u"Frame";
    wc.hInstance = GetModuleHandleW(nullptr);
    ASSERT_TRUE(RegisterClassW(&wc));
    HWND f = CreateWindowExW(0, u"Frame", u"フレーム", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 300,
                             200, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(f, nullptr);
    HMENU sys = GetSystemMenu(f, FALSE);
    ASSERT_NE(sys, nullptr);
    EXPECT_TRUE(AppendMenuW(sys, MF_SEPARATOR, 0, nullptr));
    EXPECT_TRUE(AppendMenuW(sys, MF_STRING, 302, u"バージョン情報(&A)..."));
    EXPECT_TRUE(InsertMenuW(sys, 0, MF_BYPOSITION | MF_STRING | MF_CHECKED, 303, u"チェック"));
    g_commands.clear();
    // Alt+Space opens it.
    winlayer::key_press(VK_SPACE, winlayer::kAlt);
    winlayer::pump();
    HWND popup = popup_of_menu();
    ASSERT_NE(popup, nullptr);
    std::string png = testsupport::layer_root() + "/sysmenu.png";
    EXPECT_TRUE(winlayer::render_png(nullptr, png));
    std::string ref = std::string(TEST_SOURCE_DIR) + "/platform/user/tests/pictures/sysmenu.png";
    std::string bytes = testsupport::read_file(png);
    if (std::getenv("WINLAYER_WRITE_PICTURES")) testsupport::write_file(ref, bytes);
    EXPECT_EQ(bytes, testsupport::read_file(ref));
    // Esc closes it; a click on the caption's icon opens it again; the last item is chosen.
    winlayer::key_press(VK_ESCAPE);
    winlayer::pump();
    EXPECT_EQ(popup_of_menu(), nullptr);
    winlayer::click(POINT{40 + 3 + 6, 40 + 3 + 8});
    winlayer::pump();
    popup = popup_of_menu();
    ASSERT_NE(popup, nullptr);
    RECT r;
    GetWindowRect(popup, &r);
    winlayer::click(POINT{(r.left + r.right) / 2, r.bottom - 10});
    winlayer::pump();
    EXPECT_EQ(popup_of_menu(), nullptr);
    // A mnemonic chooses its item: Alt+Space, then A.
    winlayer::key_press(VK_SPACE, winlayer::kAlt);
    winlayer::pump();
    ASSERT_NE(popup_of_menu(), nullptr);
    winlayer::key_press('A');
    winlayer::pump();
    EXPECT_EQ(popup_of_menu(), nullptr);
    EXPECT_EQ(g_commands, (V{std::to_string(SC_KEYMENU), std::to_string(SC_MOUSEMENU), "302",
                             std::to_string(SC_KEYMENU), "302"}));
    DestroyWindow(f);
    UnregisterClassW(u"Frame", wc.hInstance);
}

// Message boxes as dialogs of class #32770: hooks see them, scripts answer them, and an
// unexpected one fails the test; help calls are recorded.
#include <atomic>
#include <thread>

#include <cstdlib>

#include "test_support.h"
#include "user_fixture.h"

using namespace usertest;
using V = std::vector<std::string>;

namespace {

V g_created;
HHOOK g_cbt;

LRESULT CALLBACK cbt(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND) {
        auto* c = reinterpret_cast<CBT_CREATEWNDW*>(lp);
        LPCWSTR cls = c->lpcs->lpszClass;
        std::string name;
        if (IS_INTRESOURCE(cls)) name = "#" + std::to_string(uintptr_t(cls));
        else
            for (const WCHAR* p = cls; *p; ++p) name.push_back(char(*p));
        g_created.push_back(name);
    }
    return CallNextHookEx(g_cbt, code, wp, lp);
}

}  // namespace

TEST_F(UserTest, HooksSeeAMessageBoxAndScriptsAnswerIt) {
    g_created.clear();
    g_cbt = SetWindowsHookExW(WH_CBT, cbt, nullptr, GetCurrentThreadId());
    // A hook of another thread sees nothing of this thread's box.
    V other_saw;
    std::atomic<bool> ready{false}, done{false};
    static V* other = &other_saw;
    std::thread t([&] {
        HHOOK h = SetWindowsHookExW(
            WH_CBT,
            [](int code, WPARAM wp, LPARAM lp) __attribute__((stdcall)) -> LRESULT {
                if (code == HCBT_CREATEWND) other->push_back("create");
                return 0;
            },
            nullptr, GetCurrentThreadId());
        ready = true;
        while (!done) std::this_thread::yield();
        UnhookWindowsHookEx(h);
    });
    while (!ready) std::this_thread::yield();
    HWND seen = nullptr;
    winlayer::expect_box(u"Caption", u"Question?", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO,
                         [&](HWND box) { seen = box; });
    EXPECT_EQ(MessageBoxW(nullptr, u"Question?", u"Caption", MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2), IDNO);
    done = true;
    t.join();
    UnhookWindowsHookEx(g_cbt);
    ASSERT_GE(g_created.size(), 2u);
    EXPECT_EQ(g_created[0], "#32770");
    EXPECT_EQ(g_created[1], "Static");  // its first child: the icon
    EXPECT_TRUE(other_saw.empty());
    EXPECT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
    EXPECT_EQ(winlayer::boxes_left(), 0u);
}

TEST_F(UserTest, MessageBoxAnswersAndFailures) {
    HWND owner = make("Owner", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 300, 200);
    bool owner_disabled = false;
    winlayer::expect_box(u"Title", u"", ~0u, IDOK, [&](HWND) { owner_disabled = !IsWindowEnabled(owner); });
    EXPECT_EQ(MessageBoxW(owner, u"Anything", u"Title", MB_OKCANCEL | MB_ICONEXCLAMATION), IDOK);
    EXPECT_TRUE(owner_disabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    std::vector<std::string> failures;
    winlayer::test_begin([&](const std::string& w) { failures.push_back(w); });
    // Not expected: reported with caption and text, and answered with its default button.
    EXPECT_EQ(MessageBoxW(owner, u"Surprise", u"Unplanned", MB_YESNO), IDYES);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("Unplanned"), std::string::npos);
    EXPECT_NE(failures[0].find("Surprise"), std::string::npos);
    EXPECT_TRUE(IsWindowEnabled(owner));
    winlayer::test_begin([](const std::string& what) { ADD_FAILURE() << what; });
}

TEST_F(UserTest, HelpAndBeepsAreRecorded) {
    static const DWORD map[] = {1001, 5001, 1002, 5002, 0, 0};
    WinHelpW(nullptr, u"PRN.HLP", HELP_WM_HELP, ULONG_PTR(map));
    WinHelpW(nullptr, u"PRN.HLP", HELP_CONTEXT, 77);
    MessageBeep(MB_ICONEXCLAMATION);
    EXPECT_EQ(winlayer::call_log(),
              (V{"WinHelpW(PRN.HLP, 12, [1001:5001 1002:5002])", "WinHelpW(PRN.HLP, 1, 77)", "MessageBeep(48)"}));
}

TEST_F(UserTest, BoxWithLangpackStringsRendersItsJapaneseText) {
    HMODULE lang = LoadLibraryW(testsupport::W(testsupport::module_path("langpack.DLL")).c_str());
    ASSERT_NE(lang, nullptr);
    WCHAR caption[256], text[512];
    ASSERT_GT(LoadStringW(lang, 7000, caption, 256), 0);
    ASSERT_GT(LoadStringW(lang, 7001, text, 512), 0);
    std::string path = testsupport::layer_root() + "/box.png";
    bool rendered = false;
    winlayer::expect_box(caption, text, MB_OKCANCEL | MB_ICONEXCLAMATION, IDCANCEL,
                         [&](HWND box) { rendered = winlayer::render_png(box, path); });
    EXPECT_EQ(MessageBoxW(nullptr, text, caption, MB_OKCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
    ASSERT_TRUE(rendered);
    std::string bytes = testsupport::read_file(path);
    std::string ref = std::string(TEST_SOURCE_DIR) + "/platform/user/tests/pictures/box_7000.png";
    if (std::getenv("WINLAYER_WRITE_PICTURES")) testsupport::write_file(ref, bytes);
    EXPECT_EQ(bytes, testsupport::read_file(ref));
    FreeLibrary(lang);
}

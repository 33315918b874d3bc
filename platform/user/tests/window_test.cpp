// The window manager: classes, handles, message order, subclassing, properties, positioning,
// hit testing, capture, focus and activation, threads, timers and hooks.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "user_fixture.h"

using namespace usertest;
using V = std::vector<std::string>;

namespace {

// Checks the window layer by making Win32 calls and comparing message sequences, return values and
// last-error codes. A typical test makes windows, empties the log with take, acts, and compares
// the next take with an expected list. Mouse and key input is queued by winlayer helpers and
// delivered by winlayer::pump, while winlayer::advance moves the virtual clock that timers follow.
// Window procedures and hooks are plain function pointers that capture nothing, so what they share
// with a test lives in statics or globals that outlast the test and must start from a known state.
HINSTANCE self() { return GetModuleHandleW(nullptr); }

}  // namespace

TEST_F(UserTest, CreationAndDestructionOrderOfAParentWithTwoChildren) {
    // The last argument turns quiet off, so the creation messages themselves are logged.
    HWND p = make("P", WS_OVERLAPPED | WS_CAPTION, nullptr, 10, 10, 200, 150, 0, 0, false);
    HWND a = make("A", WS_CHILD | WS_VISIBLE, p, 0, 0, 50, 20, 1, 0, false);
    HWND b = make("B", WS_CHILD, p, 0, 30, 50, 20, 2, 0, false);
    ASSERT_TRUE(p && a && b);
    // Only A has WS_VISIBLE, so only its creation goes on with WM_SHOWWINDOW and the two position
    // messages. P and B stop after WM_MOVE.
    EXPECT_EQ(take(), (V{"P:WM_NCCREATE", "P:WM_NCCALCSIZE", "P:WM_CREATE", "P:WM_SIZE", "P:WM_MOVE",
                         "A:WM_NCCREATE", "A:WM_NCCALCSIZE", "A:WM_CREATE", "A:WM_SIZE", "A:WM_MOVE",
                         "A:WM_SHOWWINDOW", "A:WM_WINDOWPOSCHANGING", "A:WM_WINDOWPOSCHANGED",
                         "B:WM_NCCREATE", "B:WM_NCCALCSIZE", "B:WM_CREATE", "B:WM_SIZE", "B:WM_MOVE"}));
    // A new child goes behind its existing siblings, so walking the z-order gives creation order.
    EXPECT_EQ(GetWindow(p, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDPREV), a);
    EXPECT_EQ(GetParent(a), p);
    EXPECT_TRUE(IsChild(p, b));
    EXPECT_EQ(GetAncestor(b, GA_ROOT), p);
    EXPECT_TRUE(DestroyWindow(p));
    // WM_DESTROY travels from the parent down while the children still exist; WM_NCDESTROY comes
    // back up, so the parent is the last to go.
    EXPECT_EQ(take(), (V{"P:WM_DESTROY", "A:WM_DESTROY", "B:WM_DESTROY", "A:WM_NCDESTROY", "B:WM_NCDESTROY",
                         "P:WM_NCDESTROY"}));
    EXPECT_FALSE(IsWindow(a) || IsWindow(b) || IsWindow(p));
}

TEST_F(UserTest, FailedCreationDestroysTheWindowAndReturnsNull) {
    struct Case {
        UINT fail_on;
        V expected;
    };
    // Static so that the captureless window procedure can read it; the loop sets it before each
    // creation.
    static UINT fail_on;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) __attribute__((stdcall)) -> LRESULT {
        // This procedure never fills g_names, so its messages are logged under "?".
        record(h, m);
        // The two messages refuse in different ways: WM_NCCREATE by returning FALSE, WM_CREATE by
        // returning -1.
        if (m == fail_on) return m == WM_NCCREATE ? FALSE : -1;
        return DefWindowProcW(h, m, wp, lp);
    };
    wc.lpszClassName = u"Refuses";
    wc.hInstance = self();
    ASSERT_TRUE(RegisterClassW(&wc));
    // A window refused at WM_NCCREATE gets no WM_DESTROY, only WM_NCDESTROY. One refused at
    // WM_CREATE was further along and gets both.
    for (const Case& c : {Case{WM_NCCREATE, {"?:WM_NCCREATE", "?:WM_NCDESTROY"}},
                          Case{WM_CREATE, {"?:WM_NCCREATE", "?:WM_NCCALCSIZE", "?:WM_CREATE", "?:WM_DESTROY",
                                           "?:WM_NCDESTROY"}}}) {
        fail_on = c.fail_on;
        g_log.clear();
        EXPECT_EQ(CreateWindowExW(0, u"Refuses", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, self(), nullptr),
                  nullptr);
        EXPECT_EQ(take(), c.expected);
    }
    // This would fail if a refused window were still alive, so it also shows that nothing was left
    // behind.
    EXPECT_TRUE(UnregisterClassW(u"Refuses", self()));
}

TEST_F(UserTest, ClassesCompareWithoutCaseAndKeepTheirWindows) {
    WNDCLASSEXW ex{};
    ex.cbSize = sizeof ex;
    ex.lpfnWndProc = DefWindowProcW;
    ex.lpszClassName = u"panelcore_Spinner";
    ex.hInstance = self();
    ex.style = CS_GLOBALCLASS | CS_DBLCLKS;
    ex.cbWndExtra = 4;
    ATOM atom = RegisterClassExW(&ex);
    ASSERT_NE(atom, 0);
    // The name is taken, so the second registration returns atom 0 and the first one stays in
    // force.
    EXPECT_EQ(RegisterClassExW(&ex), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    WNDCLASSW info{};
    ASSERT_TRUE(GetClassInfoW(nullptr, u"PANELCORE_SPINNER", &info));  // global: any module finds it
    EXPECT_EQ(info.cbWndExtra, 4);
    HWND h = CreateWindowExW(0, u"panelcore_SPINNER", u"", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(h, nullptr);
    // A class cannot be removed while h exists; the same call succeeds once h has been destroyed.
    EXPECT_FALSE(UnregisterClassW(u"panelcore_Spinner", self()));
    EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
    WCHAR name[8];
    EXPECT_EQ(GetClassNameW(h, name, 8), 7);  // truncated and terminated
    EXPECT_EQ(std::u16string(name), u"panelco");
    DestroyWindow(h);
    EXPECT_TRUE(UnregisterClassW(u"panelcore_Spinner", self()));

    // A local class belongs to its module only; the system classes answer to their atoms.
    WNDCLASSW local{};
    local.lpfnWndProc = DefWindowProcW;
    local.lpszClassName = u"LocalOnly";
    local.hInstance = self();
    ASSERT_TRUE(RegisterClassW(&local));
    // The handle is an invented module, standing for anyone but the owner. The next line finds the
    // class through its real owner and with different case.
    EXPECT_FALSE(GetClassInfoW(reinterpret_cast<HINSTANCE>(0x1234), u"LocalOnly", &info));
    EXPECT_TRUE(GetClassInfoW(self(), u"localonly", &info));
    EXPECT_TRUE(UnregisterClassW(u"LocalOnly", self()));
    // The atom takes the place of the name pointer. 32770 is the dialog class, which the loop
    // below also reaches by the string "#32770".
    EXPECT_TRUE(GetClassInfoW(nullptr, MAKEINTRESOURCEW(32770), &info));
    EXPECT_EQ(info.cbWndExtra, DLGWINDOWEXTRA);
    // The odd mix of upper and lower case is deliberate, since class lookup ignores case.
    for (const char16_t* sys : {u"button", u"EDIT", u"static", u"listbox", u"combobox", u"scrollbar", u"ComboLBox",
                                u"#32770", u"#32768"})
        EXPECT_TRUE(GetClassInfoW(nullptr, sys, &info)) << std::string(sys, sys + 3);
}

TEST_F(UserTest, HandlesAreCheckedAndWordsBounded) {
    HWND h = make("W", WS_POPUP, nullptr, 0, 0, 10, 10);
    // SetWindowLongW returns the previous value, and extra bytes start as zero.
    EXPECT_EQ(SetWindowLongW(h, 4, 77), 0);
    EXPECT_EQ(GetWindowLongW(h, 4), 77);
    // Zero is also a valid stored value, so the error code is cleared first and then tells a
    // failed read from a stored zero.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongW(h, 5), 0);  // bytes 5..8 run past the 8 extra bytes
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(SetWindowLongW(h, -100, 1), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    SetWindowLongW(h, GWL_USERDATA, 42);
    EXPECT_EQ(GetWindowLongW(h, GWL_USERDATA), 42);
    DestroyWindow(h);
    HWND made_up = reinterpret_cast<HWND>(uintptr_t(0x12345678));
    // Three kinds of bad handle: one that was valid until just now, one made up, and one very
    // small. All must fail without touching a window.
    for (HWND bad : {h, made_up, reinterpret_cast<HWND>(uintptr_t(1))}) {
        SetLastError(0);
        EXPECT_FALSE(IsWindow(bad));
        EXPECT_EQ(GetWindowLongW(bad, GWL_STYLE), 0);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_EQ(SendMessageW(bad, WM_USER, 0, 0), 0);
        EXPECT_FALSE(PostMessageW(bad, WM_USER, 0, 0));
    }
    // A new window in the same slot does not answer to the old handle.
    HWND again = make("W2", WS_POPUP, nullptr, 0, 0, 10, 10);
    EXPECT_NE(again, h);
    EXPECT_FALSE(IsWindow(h));
}

namespace {
// Shared with sub_proc, which needs the earlier procedure to pass messages on.
WNDPROC g_old_proc;
// Logs messages from WM_USER up and forwards them, except WM_USER+9, which it answers with 99
// itself so that the old procedure never sees it.
LRESULT CALLBACK sub_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m >= WM_USER) g_log.push_back("sub:WM_USER+" + std::to_string(m - WM_USER));
    if (m == WM_USER + 9) return 99;
    return CallWindowProcW(g_old_proc, h, m, wp, lp);
}
}  // namespace

TEST_F(UserTest, SubclassingThroughTheWindowProcedure) {
    HWND h = make("W", WS_POPUP, nullptr, 0, 0, 10, 10);
    // The procedure travels through a LONG, which requires code addresses to fit in 32 bits. The
    // return value is the procedure that was replaced, and sub_proc needs it for the next message.
    g_old_proc = reinterpret_cast<WNDPROC>(SetWindowLongW(h, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(sub_proc))));
    EXPECT_EQ(g_old_proc, recording_proc);
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(SendMessageW(h, WM_USER + 9, 0, 0), 99);
    // WM_USER+1 appears twice, subclass first and then the original. WM_USER+9 appears once
    // because it was not forwarded.
    EXPECT_EQ(take(), (V{"sub:WM_USER+1", "W:WM_USER+1", "sub:WM_USER+9"}));
    // Putting the old procedure back ends the subclassing; the next message is logged once.
    SetWindowLongW(h, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(g_old_proc)));
    SendMessageW(h, WM_USER + 1, 0, 0);
    EXPECT_EQ(take(), (V{"W:WM_USER+1"}));
}

TEST_F(UserTest, PropertiesByNameAndByAtom) {
    HWND h = make("W", WS_POPUP, nullptr, 0, 0, 10, 10);
    HANDLE v1 = reinterpret_cast<HANDLE>(uintptr_t(11)), v2 = reinterpret_cast<HANDLE>(uintptr_t(22));
    // String names match without regard to case, while the property below is keyed by the integer
    // atom 1000. The two are separate entries.
    EXPECT_TRUE(SetPropW(h, u"SpinValue", v1));
    EXPECT_TRUE(SetPropW(h, MAKEINTRESOURCEW(1000), v2));
    EXPECT_EQ(GetPropW(h, u"spinvalue"), v1);
    EXPECT_EQ(GetPropW(h, MAKEINTRESOURCEW(1000)), v2);
    EXPECT_EQ(GetPropW(h, MAKEINTRESOURCEW(1001)), nullptr);
    // Setting an existing property replaces its value, so the removal returns v1, not v2.
    EXPECT_TRUE(SetPropW(h, MAKEINTRESOURCEW(1000), v1));
    EXPECT_EQ(RemovePropW(h, MAKEINTRESOURCEW(1000)), v1);
    EXPECT_EQ(GetPropW(h, MAKEINTRESOURCEW(1000)), nullptr);
    EXPECT_EQ(RemovePropW(h, u"SpinValue"), v1);
    UINT a = RegisterWindowMessageW(u"commdlg_help");
    // Registered messages get ids from 0xC000 up, clear of WM_USER and WM_APP numbers. The same
    // name in other case gives the same id, and an empty name is refused with 0.
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(u"COMMDLG_HELP"), a);
    EXPECT_NE(RegisterWindowMessageW(u"Popup_Message"), a);
    EXPECT_EQ(RegisterWindowMessageW(u""), 0u);
}

TEST_F(UserTest, DeferredPositionsApplyAtTheEnd) {
    HWND p = make("P", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 300, 300);
    HWND a = make("A", WS_CHILD | WS_VISIBLE, p, 0, 0, 10, 10);
    HWND b = make("B", WS_CHILD | WS_VISIBLE, p, 20, 0, 10, 10);
    take();
    // The count is only a starting size for the batch. DeferWindowPos may return a different
    // handle, so d is reassigned after each call.
    HDWP d = BeginDeferWindowPos(2);
    d = DeferWindowPos(d, a, nullptr, 5, 6, 30, 40, SWP_NOZORDER);
    // SWP_NOSIZE makes the zero width and height meaningless, so B keeps its 10 by 10 size.
    d = DeferWindowPos(d, b, nullptr, 50, 60, 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    ASSERT_NE(d, nullptr);
    // Collecting positions sends nothing and moves nothing; A is still at 0 below.
    EXPECT_TRUE(take().empty());
    RECT r;
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_TRUE(EndDeferWindowPos(d));
    // A changes size and so gets WM_NCCALCSIZE and WM_SIZE. B only moves and gets neither.
    EXPECT_EQ(take(), (V{"A:WM_WINDOWPOSCHANGING", "A:WM_NCCALCSIZE", "A:WM_WINDOWPOSCHANGED", "A:WM_MOVE",
                         "A:WM_SIZE", "B:WM_WINDOWPOSCHANGING", "B:WM_WINDOWPOSCHANGED", "B:WM_MOVE"}));
    GetWindowRect(a, &r);
    EXPECT_EQ(r.left, 5);
    // P is frameless at the screen origin, so child and screen coordinates agree: top 6 plus
    // height 40 gives bottom 46.
    EXPECT_EQ(r.bottom, 46);
    GetClientRect(b, &r);
    EXPECT_EQ(r.right, 10);
    EXPECT_FALSE(EndDeferWindowPos(d));  // used up
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DWP_HANDLE);
}

namespace {
// HTTRANSPARENT sends the hit test on to the next window beneath in the same thread. Other
// messages are recorded as usual, so a click that wrongly reached this window would show in the
// log.
LRESULT CALLBACK transparent_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCHITTEST) return HTTRANSPARENT;
    record(h, m);
    return DefWindowProcW(h, m, wp, lp);
}
}  // namespace

TEST_F(UserTest, TransparentHitTestPassesTheClickToTheSiblingBeneath) {
    // P starts at 100,100, so the screen point 150,150 is 50,50 inside both children, which cover
    // each other exactly.
    HWND p = make("P", WS_POPUP | WS_VISIBLE, nullptr, 100, 100, 200, 200);
    HWND top = make("Top", WS_CHILD | WS_VISIBLE, p, 0, 0, 100, 100, 1);
    HWND below = make("Below", WS_CHILD | WS_VISIBLE, p, 0, 0, 100, 100, 2);
    // "Top" is first in z-order; it lets the mouse through.
    SetWindowLongW(top, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(transparent_proc)));
    take();
    winlayer::click(POINT{150, 150});
    winlayer::pump();
    EXPECT_EQ(take(), (V{"Below:WM_LBUTTONDOWN", "Below:WM_LBUTTONUP"}));
    POINT pt{150, 150};
    EXPECT_EQ(WindowFromPoint(pt), top);  // WindowFromPoint does not ask WM_NCHITTEST
    (void)below;
}

TEST_F(UserTest, CaptureEndsWithCancelModeWhenTheWindowIsDisabled) {
    HWND p = make("P", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 200, 200);
    HWND c = make("C", WS_CHILD | WS_VISIBLE, p, 0, 0, 50, 50, 1);
    // O covers 100 to 150 on both axes, so the click at 120,120 lies on it and would go to it
    // without the capture.
    HWND other = make("O", WS_CHILD | WS_VISIBLE, p, 100, 100, 50, 50, 2);
    EXPECT_EQ(SetCapture(c), nullptr);
    EXPECT_EQ(GetCapture(), c);
    take();
    // With capture, input goes to the capturing window wherever the mouse is.
    winlayer::click(POINT{120, 120});
    winlayer::pump();
    EXPECT_EQ(take(), (V{"C:WM_LBUTTONDOWN", "C:WM_LBUTTONUP"}));
    EnableWindow(c, FALSE);
    // The capture is given up before WM_ENABLE arrives, so a control can drop a drag in progress
    // before it learns that it is disabled.
    EXPECT_EQ(take(), (V{"C:WM_CANCELMODE", "C:WM_CAPTURECHANGED", "C:WM_ENABLE"}));
    EXPECT_EQ(GetCapture(), nullptr);
    // No one held the capture here, so nobody is told. Moving it on to C then notifies O, the
    // window that loses it.
    SetCapture(other);
    SetCapture(c);
    EXPECT_EQ(take(), (V{"O:WM_CAPTURECHANGED"}));
}

TEST_F(UserTest, FocusAndActivationMessages) {
    HWND a = make("A", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 100, 100);
    HWND ac = make("AC", WS_CHILD | WS_VISIBLE, a, 0, 0, 10, 10, 1);
    // B is created hidden, so A stays active until B is shown.
    HWND b = make("B", WS_POPUP, nullptr, 200, 0, 100, 100);
    EXPECT_EQ(GetActiveWindow(), a);
    EXPECT_EQ(GetFocus(), a);
    take();
    SetFocus(ac);
    EXPECT_EQ(take(), (V{"A:WM_KILLFOCUS", "AC:WM_SETFOCUS"}));
    ShowWindow(b, SW_SHOW);
    // Activation runs inside the show: A is deactivated, B activated and the focus moved from AC
    // to B between WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. B takes the focus itself because
    // it has no child to give it to.
    EXPECT_EQ(take(), (V{"B:WM_SHOWWINDOW", "B:WM_WINDOWPOSCHANGING", "A:WM_NCACTIVATE", "A:WM_ACTIVATE",
                         "B:WM_NCACTIVATE", "B:WM_ACTIVATE", "AC:WM_KILLFOCUS", "B:WM_SETFOCUS",
                         "B:WM_WINDOWPOSCHANGED"}));
    EXPECT_EQ(GetActiveWindow(), b);
    EXPECT_EQ(GetForegroundWindow(), b);
    EXPECT_EQ(GetTopWindow(nullptr), b);
    // A click into A activates it and focuses what it clicks.
    winlayer::click(POINT{5, 5});
    winlayer::pump();
    EXPECT_EQ(GetActiveWindow(), a);
    // Destroying the focus window leaves no focus behind.
    SetFocus(ac);
    DestroyWindow(ac);
    EXPECT_NE(GetFocus(), ac);
}

TEST_F(UserTest, MessagesBetweenThreads) {
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<DWORD> worker{0};
    // Static because the window procedure cannot capture, and therefore reset below. Atomic
    // because the worker writes them and the test thread reads them.
    static std::atomic<DWORD> seen_thread{0};
    static std::atomic<int> posted{0};
    posted = 0;
    seen_thread = 0;
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) __attribute__((stdcall)) -> LRESULT {
        if (m == WM_USER + 1) ++posted;
        if (m == WM_USER + 2) {
            seen_thread = GetCurrentThreadId();
            return LRESULT(wp * 2);
        }
        // The posted quit message ends the worker's GetMessageW loop, and 7 arrives as its wParam.
        if (m == WM_USER + 3) PostQuitMessage(7);
        return DefWindowProcW(h, m, wp, lp);
    };
    wc.lpszClassName = u"Worker";
    wc.hInstance = self();
    ASSERT_TRUE(RegisterClassW(&wc));
    // A window belongs to the thread that creates it, so the window is made here and this thread
    // must run the message loop for it.
    std::thread t([&] {
        HWND h = CreateWindowExW(0, u"Worker", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, self(), nullptr);
        // Stored before hwnd, because the test thread waits only for hwnd and then reads worker.
        worker = GetCurrentThreadId();
        hwnd = h;
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
        EXPECT_EQ(m.wParam, 7u);
        DestroyWindow(h);
    });
    while (!hwnd) std::this_thread::yield();
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), worker.load());
    EXPECT_TRUE(PostMessageW(hwnd, WM_USER + 1, 0, 0));
    // The send blocks until the worker's procedure has run and returned 21 * 2 = 42; seen_thread
    // shows which thread ran it.
    EXPECT_EQ(SendMessageW(hwnd, WM_USER + 2, 21, 0), 42);
    EXPECT_EQ(seen_thread.load(), worker.load());
    // Another thread's window cannot be destroyed from here.
    EXPECT_FALSE(DestroyWindow(hwnd));
    // Posted messages keep their order, so WM_USER+1 is handled before this one ends the loop.
    // After the join, posted is final.
    PostMessageW(hwnd, WM_USER + 3, 0, 0);
    t.join();
    EXPECT_EQ(posted.load(), 1);
    // Possible only because the worker destroyed its own window before the thread ended.
    EXPECT_TRUE(UnregisterClassW(u"Worker", self()));
}

TEST_F(UserTest, TimersRunOnTheVirtualClock) {
    static std::vector<DWORD> fired;
    static UINT next_elapse;
    fired.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) __attribute__((stdcall)) -> LRESULT {
        if (m == WM_TIMER) {
            fired.push_back(GetMessageTime());
            // The clock stands at the timer's own due time while its message is handled; advance
            // stops at each timer rather than jumping to the end.
            EXPECT_EQ(GetTickCount(), DWORD(GetMessageTime()));
            // Each firing rearms the timer with a delay 10 shorter. Starting from 200, the next
            // delays are 190 and 180, so it fires at 200, 390 and 570.
            if (wp == 1 && next_elapse >= 10) {
                SetTimer(h, 1, next_elapse, nullptr);  // restarts with the next delay
                next_elapse -= 10;
            }
            return 0;
        }
        return DefWindowProcW(h, m, wp, lp);
    };
    wc.lpszClassName = u"Timed";
    wc.hInstance = self();
    ASSERT_TRUE(RegisterClassW(&wc));
    HWND h = CreateWindowExW(0, u"Timed", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, self(), nullptr);
    DWORD t0 = GetTickCount();
    next_elapse = 190;
    ASSERT_EQ(SetTimer(h, 1, 200, nullptr), 1u);
    // Pumping delivers what is due but does not move the clock, so the timer stays silent.
    winlayer::pump();
    MSG m;
    EXPECT_FALSE(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(fired.empty());
    winlayer::advance(199);
    EXPECT_TRUE(fired.empty());
    // Brings the total to 570, the exact due time of the third firing. The rearmed fourth would
    // come at 740 and is killed before that.
    winlayer::advance(200 + 190 + 180 - 199);
    EXPECT_EQ(fired, (std::vector<DWORD>{t0 + 200, t0 + 390, t0 + 570}));
    KillTimer(h, 1);

    fired.clear();
    // The clock has moved on, so expected times need a new starting point.
    t0 = GetTickCount();
    // Timer 2 is not rearmed by the procedure, so this checks that a timer repeats by itself.
    SetTimer(h, 2, 750, nullptr);
    for (int i = 0; i < 3; ++i) winlayer::advance(750);
    EXPECT_EQ(fired, (std::vector<DWORD>{t0 + 750, t0 + 1500, t0 + 2250}));
    // A second SetTimer with the same id replaces the first; the timer goes with its window.
    SetTimer(h, 2, 100, nullptr);
    fired.clear();
    winlayer::advance(100);
    EXPECT_EQ(fired.size(), 1u);
    DestroyWindow(h);
    winlayer::advance(1000);
    EXPECT_EQ(fired.size(), 1u);
    // The timer already went with its window, so there is nothing left to kill.
    EXPECT_FALSE(KillTimer(h, 2));
    UnregisterClassW(u"Timed", self());
}

// advance() moves other threads' timers too, each at its own time, in time order with this
// thread's. The worker's handler takes its time and reports through a message it sends to this
// thread's window: its report still comes before the next timer's.
TEST_F(UserTest, AdvanceFiresTimersOfOtherThreadsInTimeOrder) {
    static std::mutex mu;
    static std::vector<std::string> fired;
    static DWORD t0;
    static HWND mine;
    fired.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM wp, LPARAM lp) __attribute__((stdcall)) -> LRESULT {
        if (m == WM_TIMER && wp == 2) {
            // A short wait in real time gives the other thread's timers a chance to overtake if
            // the clock does not wait for this handler.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            // The message runs on the thread that owns mine and blocks the worker until it is
            // handled. The worker's own firing time travels in wParam.
            SendMessageW(mine, WM_USER + 1, GetMessageTime() - t0, 0);
            return 0;
        }
        if (m == WM_TIMER || m == WM_USER + 1) {
            std::lock_guard<std::mutex> g(mu);
            fired.push_back(m == WM_TIMER ? "main " + std::to_string(GetMessageTime() - t0)
                                          : "worker " + std::to_string(wp));
            return 0;
        }
        if (m == WM_USER) PostQuitMessage(0);
        return DefWindowProcW(h, m, wp, lp);
    };
    wc.lpszClassName = u"Ticker";
    wc.hInstance = self();
    ASSERT_TRUE(RegisterClassW(&wc));
    // Taken before either timer is set, so both threads measure from one start.
    t0 = GetTickCount();
    mine = CreateWindowExW(0, u"Ticker", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, self(), nullptr);
    SetTimer(mine, 1, 250, nullptr);
    std::atomic<HWND> theirs{nullptr};
    std::thread t([&] {
        HWND h = CreateWindowExW(0, u"Ticker", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, self(), nullptr);
        // Set before theirs is published, so the timer exists by the time the test thread goes on
        // to advance the clock.
        SetTimer(h, 2, 300, nullptr);
        theirs = h;
        MSG m;
        while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
        DestroyWindow(h);
    });
    while (!theirs) std::this_thread::yield();
    // Timer 1 is due at 250, 500, 750 and 1000, timer 2 at 300, 600 and 900, which gives the
    // interleaving expected below.
    winlayer::advance(1000);
    // WM_USER makes the worker's procedure post a quit message, so the loop ends and the join can
    // return.
    PostMessageW(theirs, WM_USER, 0, 0);
    t.join();
    DestroyWindow(mine);
    EXPECT_EQ(fired, (std::vector<std::string>{"main 250", "worker 300", "main 500", "worker 600", "main 750",
                                               "worker 900", "main 1000"}));
    EXPECT_TRUE(UnregisterClassW(u"Ticker", self()));
}

namespace {
std::vector<std::string> g_hooked;
HHOOK g_hook;
// Notes the creation twice: g_hooked lists hook calls alone, while g_log puts the call in sequence
// with window messages. The code is passed on through CallNextHookEx, whose result decides whether
// the creation goes ahead.
LRESULT CALLBACK cbt_hook(int code, WPARAM wp, LPARAM lp) {
    if (code == HCBT_CREATEWND) {
        auto* c = reinterpret_cast<CBT_CREATEWNDW*>(lp);
        std::string n;
        for (const WCHAR* p = c->lpcs->lpszName; p && *p; ++p) n.push_back(char(*p));
        g_hooked.push_back("create " + n);
        g_log.push_back("hook:" + n);
    }
    return CallNextHookEx(g_hook, code, wp, lp);
}
// Removes itself by way of g_hook, so that must already hold its handle when the first event
// comes. Returning 0 lets the creation proceed.
LRESULT CALLBACK self_removing_hook(int code, WPARAM wp, LPARAM lp) {
    g_hooked.push_back("once");
    UnhookWindowsHookEx(g_hook);
    return 0;
}
// Bit 31 of lp is clear for a press and set for a release, so only presses are noted.
LRESULT CALLBACK key_hook(int code, WPARAM wp, LPARAM lp) {
    if (code == HC_ACTION && !(lp & (1u << 31))) g_hooked.push_back("key " + std::to_string(wp));
    return CallNextHookEx(nullptr, code, wp, lp);
}
}  // namespace

TEST_F(UserTest, HooksPerThread) {
    g_hooked.clear();
    g_hook = SetWindowsHookExW(WH_CBT, cbt_hook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_hook, nullptr);
    HWND w = make("Hooked", WS_POPUP, nullptr, 0, 0, 10, 10, 0, 0, false);
    // The hook announces the window before its WM_NCCREATE.
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0], "hook:Hooked");
    EXPECT_EQ(g_log[1], "Hooked:WM_NCCREATE");
    // A window made on another thread is not seen by this thread's hook.
    std::thread([&] {
        HWND o = CreateWindowExW(0, u"Recorder", u"Other", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, self(), nullptr);
        DestroyWindow(o);
    }).join();
    // The other thread has been joined, so an entry for "Other" would be here by now if the hook
    // had seen it.
    EXPECT_EQ(g_hooked, (V{"create Hooked"}));
    EXPECT_TRUE(UnhookWindowsHookEx(g_hook));
    // The handle is used up after the first removal, so a second one fails with its own error
    // code.
    EXPECT_FALSE(UnhookWindowsHookEx(g_hook));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_HANDLE);

    // A hook may remove itself inside its call.
    g_hooked.clear();
    g_hook = SetWindowsHookExW(WH_CBT, self_removing_hook, nullptr, GetCurrentThreadId());
    make("X", WS_POPUP, nullptr, 0, 0, 1, 1);
    make("Y", WS_POPUP, nullptr, 0, 0, 1, 1);
    // X triggers the hook, which removes itself during that call; Y then finds no hook.
    EXPECT_EQ(g_hooked, (V{"once"}));

    // The keyboard hook gets F1.
    g_hooked.clear();
    HHOOK k = SetWindowsHookExW(WH_KEYBOARD, key_hook, nullptr, GetCurrentThreadId());
    // Key input goes to the focus window, so w is focused and shown before F1 is pressed.
    SetFocus(w);
    ShowWindow(w, SW_SHOW);
    winlayer::key_press(VK_F1);
    winlayer::pump();
    EXPECT_EQ(g_hooked, (V{"key " + std::to_string(VK_F1)}));
    UnhookWindowsHookEx(k);
    EXPECT_EQ(SetWindowsHookExW(99, key_hook, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_FILTER);
}

TEST_F(UserTest, HelpAndContextMenuFromInput) {
    HWND p = make("P", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 200, 200);
    HWND c = make("C", WS_CHILD | WS_VISIBLE, p, 10, 10, 50, 50, 5);
    SetFocus(c);
    take();
    winlayer::key_press(VK_F1);
    winlayer::pump();
    // F1 goes to the focused C, and DefWindowProcW hands unanswered help on to the parent. The
    // context menu request below climbs the same way.
    EXPECT_EQ(take(), (V{"C:WM_HELP", "P:WM_HELP"}));
    winlayer::click(POINT{20, 20}, 1);
    winlayer::pump();
    EXPECT_EQ(take(), (V{"C:WM_CONTEXTMENU", "P:WM_CONTEXTMENU"}));

    // The caption's "?" button: the next click on a control is WM_HELP for it, not a click.
    HWND d = make("D", WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, nullptr, 300, 100, 200, 150, 0,
                  WS_EX_CONTEXTHELP);
    HWND k = make("K", WS_CHILD | WS_VISIBLE, d, 20, 20, 60, 30, 7);
    RECT wr;
    GetWindowRect(d, &wr);
    // A negative x means the button has not been found yet; it also keeps the scan below running.
    POINT help{-1, -1};
    // Looks for the button instead of assuming its place: from the right edge leftwards, 10 pixels
    // below the top, asking D for hit codes. The first HTHELP is the button's right edge, so the
    // click point moves 3 pixels further in.
    for (int x = wr.right - 1; x > wr.left && help.x < 0; --x)
        if (SendMessageW(d, WM_NCHITTEST, 0, MAKELONG(x, wr.top + 10)) == HTHELP) help = POINT{x - 3, wr.top + 10};
    ASSERT_GE(help.x, 0) << "no help button on the caption";
    take();
    winlayer::click(help);
    winlayer::pump();
    POINT on_k{20, 20};
    ClientToScreen(k, &on_k);
    winlayer::click(on_k);
    winlayer::pump();
    V got = take();
    // The log also holds activation and other messages, so the test counts the two that matter
    // instead of comparing the whole list.
    EXPECT_EQ(std::count(got.begin(), got.end(), "K:WM_HELP"), 1);
    EXPECT_EQ(std::count(got.begin(), got.end(), "K:WM_LBUTTONDOWN"), 0);
    winlayer::click(on_k);
    winlayer::pump();
    got = take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "K:WM_LBUTTONDOWN"), 1) << "the help mode ends after one click";
}

namespace {
// Keeps only entries containing "BUTTON", which drops the focus and activation messages that the
// clicks cause on the way.
V buttons_only(V v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](const std::string& s) { return s.find("BUTTON") == std::string::npos; }),
            v.end());
    return v;
}
}  // namespace

TEST_F(UserTest, DoubleClicksForClassesThatAskForThem) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = recording_proc;
    wc.lpszClassName = u"Dbl";
    // The style under test: without it the second press of a double click arrives as an ordinary
    // press.
    wc.style = CS_DBLCLKS;
    wc.hInstance = self();
    ASSERT_TRUE(RegisterClassW(&wc));
    HWND d = CreateWindowExW(0, u"Dbl", u"D", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, self(), nullptr);
    HWND n = make("N", WS_POPUP | WS_VISIBLE, nullptr, 100, 0, 50, 50);
    take();
    winlayer::double_click(POINT{10, 10});
    winlayer::double_click(POINT{110, 10});
    winlayer::pump();
    // Both windows get the same input. D, whose class has CS_DBLCLKS, sees WM_LBUTTONDBLCLK as its
    // second press; N sees two plain clicks.
    EXPECT_EQ(buttons_only(take()), (V{"D:WM_LBUTTONDOWN", "D:WM_LBUTTONUP", "D:WM_LBUTTONDBLCLK", "D:WM_LBUTTONUP",
                         "N:WM_LBUTTONDOWN", "N:WM_LBUTTONUP", "N:WM_LBUTTONDOWN", "N:WM_LBUTTONUP"}));
    // Too slow is two clicks.
    winlayer::click(POINT{10, 10});
    // One tick past the limit, so the next press at the same point starts a new click.
    winlayer::advance(GetDoubleClickTime() + 1);
    winlayer::click(POINT{10, 10});
    winlayer::pump();
    EXPECT_EQ(buttons_only(take()), (V{"D:WM_LBUTTONDOWN", "D:WM_LBUTTONUP", "D:WM_LBUTTONDOWN", "D:WM_LBUTTONUP"}));
    DestroyWindow(d);
    DestroyWindow(n);
    UnregisterClassW(u"Dbl", self());
}

namespace {
int g_depth;
// For WM_USER each level sends to itself again and adds 1 to the inner result. The layer refuses
// the innermost send, which gives 0, so three levels would return 0 + 1 + 1 + 1 = 3.
LRESULT CALLBACK recursive_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_USER) {
        ++g_depth;
        return SendMessageW(h, WM_USER, 0, 0) + 1;
    }
    if (m == WM_USER + 1) {
        DestroyWindow(h);  // during its own message
        return IsWindow(h) ? 1 : 2;
    }
    return DefWindowProcW(h, m, wp, lp);
}
}  // namespace

TEST_F(UserTest, RecursionAndSelfDestructionEndCleanly) {
    HWND h = make("R", WS_POPUP, nullptr, 0, 0, 1, 1);
    SetWindowLongW(h, GWL_WNDPROC, LONG(reinterpret_cast<uintptr_t>(recursive_proc)));
    g_depth = 0;
    LRESULT r = SendMessageW(h, WM_USER, 0, 0);
    // The exact limit is left open; it must allow reasonable nesting yet stop long before the
    // stack runs out.
    EXPECT_GT(g_depth, 50);
    EXPECT_LT(g_depth, 1000);
    // Holds only if the refused send returned 0 and every outer level still returned normally.
    EXPECT_EQ(r, g_depth);
    bool said = false;
    for (auto& line : winlayer::debug_log()) said = said || line.find("deeper than") != std::string::npos;
    EXPECT_TRUE(said);
    // The result 2 shows that the handle was already dead while its procedure was still running.
    EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 2);
    EXPECT_FALSE(IsWindow(h));
}

TEST_F(UserTest, TextsTruncateInsideTheBuffer) {
    HWND h = make("Caption text", WS_POPUP, nullptr, 0, 0, 1, 1);
    // The fifth element lies beyond the length passed below and serves as a marker that must
    // survive.
    WCHAR buf[5] = {u'x', u'x', u'x', u'x', u'x'};
    // A limit of 4 includes the terminator, so 3 characters are copied and counted.
    EXPECT_EQ(GetWindowTextW(h, buf, 4), 3);
    EXPECT_EQ(std::u16string(buf), u"Cap");
    EXPECT_EQ(buf[4], u'x');
    EXPECT_EQ(GetWindowTextLengthW(h), 12);
    EXPECT_TRUE(SetWindowTextW(h, u"New"));
    WCHAR full[32];
    EXPECT_EQ(GetWindowTextW(h, full, 32), 3);
    // With a size of 0 not even a terminator may be written, and the count is 0.
    EXPECT_EQ(SendMessageW(h, WM_GETTEXT, 0, LPARAM(full)), 0);
}

TEST_F(UserTest, GeometryAndFrames) {
    HWND p = make("P", WS_POPUP | WS_CAPTION | WS_SYSMENU, nullptr, 100, 50, 300, 200, 0, WS_EX_DLGMODALFRAME);
    RECT wr, cr;
    GetWindowRect(p, &wr);
    GetClientRect(p, &cr);
    EXPECT_EQ(wr.left, 100);
    EXPECT_EQ(wr.right - wr.left, 300);
    // Dialog frame 3 on each side, caption 19.
    EXPECT_EQ(cr.right, 300 - 6);
    EXPECT_EQ(cr.bottom, 200 - 6 - 19);
    HWND c = make("C", WS_CHILD | WS_VISIBLE, p, 10, 20, 30, 40, 1, WS_EX_CLIENTEDGE);
    POINT pt{0, 0};
    ClientToScreen(c, &pt);
    // Window left 100, frame 3, child offset 10 and client edge 2 make 115.
    EXPECT_EQ(pt.x, 100 + 3 + 10 + 2);
    // The vertical sum also includes the caption: 50 + 3 + 19 + 20 + 2 = 94.
    EXPECT_EQ(pt.y, 50 + 3 + 19 + 20 + 2);
    POINT q{1, 1};
    MapWindowPoints(c, p, &q, 1);
    // Between two client areas P's frame drops out: 1 + 10 + 2 = 13.
    EXPECT_EQ(q.x, 13);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
    EXPECT_NE(GetSysColorBrush(COLOR_WINDOW), nullptr);
    // The broadcast reaches top-level windows only.
    take();
    SendMessageW(HWND_BROADCAST, WM_USER + 5, 0, 0);
    V got = take();
    // The broadcast may reach other top-level windows too, so only the presence of P and the
    // absence of C are checked.
    EXPECT_NE(std::find(got.begin(), got.end(), "P:WM_USER+5"), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), "C:WM_USER+5"), got.end());
}

namespace {

std::vector<std::string> g_scroll_log;

// The table is indexed by the SB_ code in the low word of wParam, 0 to 8. An entry holds the code,
// the position from the high word and the tracked position, as in "thumbtrack 0 track 0". The
// procedure never sets the scroll position, so the bar stays at 0 throughout.
LRESULT CALLBACK scrolled_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    static const char* codes[] = {"lineup", "linedown", "pageup", "pagedown", "thumbposition", "thumbtrack",
                                  "top", "bottom", "endscroll"};
    if (m == WM_VSCROLL) {
        SCROLLINFO si{sizeof si, SIF_TRACKPOS};
        GetScrollInfo(h, SB_VERT, &si);
        WORD c = LOWORD(wp);
        g_scroll_log.push_back(std::string(c < 9 ? codes[c] : "?") + " " + std::to_string(HIWORD(wp)) + " track " +
                               std::to_string(si.nTrackPos));
        return 0;
    }
    if (m == WM_MOUSEMOVE) g_scroll_log.push_back("mousemove");
    if (m == WM_LBUTTONUP) g_scroll_log.push_back("lbuttonup");
    if (m == WM_NCLBUTTONUP) g_scroll_log.push_back("nclbuttonup");
    return DefWindowProcW(h, m, wp, lp);
}

}  // namespace

// A window's own scroll bar under the mouse: the thumb tracks from the press (SB_THUMBTRACK,
// with the tracked position in SIF_TRACKPOS) and its release gives SB_THUMBPOSITION then
// SB_ENDSCROLL; arrows and the track give their code (repeated while held) and SB_ENDSCROLL; while the bar holds
// the mouse the window's procedure sees none of its messages.
TEST_F(UserTest, WindowScrollBarThumbDrags) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = scrolled_proc;
    wc.lpszClassName = u"Scrolled";
    ASSERT_TRUE(RegisterClassW(&wc));
    HWND h = CreateWindowExW(0, u"Scrolled", u"", WS_POPUP | WS_VISIBLE | WS_VSCROLL, 100, 100, 200, 216, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_TRUE(h);
    // With a range of 0 to 100 and a page of 20, the last reachable position is 100 - 20 + 1 = 81.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 100, 20, 0, 0};
    SetScrollInfo(h, SB_VERT, &si, TRUE);
    RECT cr;
    GetClientRect(h, &cr);
    // The rectangle is mapped to screen coordinates as two points, its corners.
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&cr), 2);
    // The bar lies outside the client area, just past its right edge, so half a bar width further
    // is its middle.
    const int arrow = GetSystemMetrics(SM_CXVSCROLL), x = cr.right + arrow / 2;
    // At position 0 the thumb starts right below the top arrow, so 4 pixels further down is on it.
    POINT thumb{x, cr.top + arrow + 4};
    // Hides the fixture's take: this one delivers the queued input first and then empties the
    // scroll log.
    auto take = [] {
        winlayer::pump();
        std::vector<std::string> v;
        v.swap(g_scroll_log);
        return v;
    };
    winlayer::mouse_move(thumb);
    take();
    winlayer::mouse_down(thumb);
    EXPECT_EQ(take(), (std::vector<std::string>{"thumbtrack 0 track 0"}));
    winlayer::mouse_move(POINT{x + 50, thumb.y + 60});  // off the bar: still the thumb's
    std::vector<std::string> moved = take();
    ASSERT_EQ(moved.size(), 1u);
    // "thumbtrack " is 11 characters long, so the number starts there, and stoi stops at the space
    // after it.
    int pos = std::stoi(moved[0].substr(11));
    EXPECT_GT(pos, 0);
    EXPECT_LT(pos, 81);
    EXPECT_EQ(moved[0], "thumbtrack " + std::to_string(pos) + " track " + std::to_string(pos));
    EXPECT_EQ(GetScrollPos(h, SB_VERT), 0) << "the window moves the bar, not the drag";
    winlayer::mouse_move(POINT{x, cr.bottom + 300});  // past the end: the last position
    winlayer::mouse_move(POINT{x, cr.bottom + 310});
    // Both moves lie past the end and are held at 81, and only one entry results.
    EXPECT_EQ(take(), (std::vector<std::string>{"thumbtrack 81 track 81"}));
    winlayer::mouse_up(POINT{x, cr.bottom + 310});
    // The end code carries no position of its own, hence its 0, while the tracked value keeps the
    // last drag position.
    EXPECT_EQ(take(), (std::vector<std::string>{"thumbposition 81 track 81", "endscroll 0 track 81"}));
    EXPECT_EQ(GetCapture(), nullptr);
    // A press and release queued together, on the arrows and on the track after the thumb.
    winlayer::click(POINT{x, cr.bottom - 2});
    winlayer::click(POINT{x, cr.top + 2});
    winlayer::click(POINT{x, cr.bottom - arrow - 2});
    // The bar itself is still at 0, so the point just above the bottom arrow is behind the thumb
    // and pages down. The tracked 81 is left from the drag.
    EXPECT_EQ(take(), (std::vector<std::string>{"linedown 0 track 81", "endscroll 0 track 81", "lineup 0 track 81",
                                                "endscroll 0 track 81", "pagedown 0 track 81",
                                                "endscroll 0 track 81"}));
    // A held arrow repeats on the clock while the mouse stays on it.
    winlayer::mouse_move(POINT{x, cr.bottom - 2});
    winlayer::mouse_down(POINT{x, cr.bottom - 2});
    // The press gives one line at once; repeats follow after 400 and then every 50, so at 400, 450
    // and 500. That makes the four linedown entries expected below.
    winlayer::advance(400 + 50 + 50);
    winlayer::mouse_move(POINT{x, cr.top + 60});  // off the arrow: no repeats
    winlayer::advance(200);
    winlayer::mouse_up(POINT{x, cr.top + 60});
    EXPECT_EQ(take(), (std::vector<std::string>{"linedown 0 track 81", "linedown 0 track 81", "linedown 0 track 81",
                                                "linedown 0 track 81", "endscroll 0 track 81"}));
    // After the bar let go, the window has its mouse again.
    winlayer::mouse_move(POINT{cr.left + 5, cr.top + 5});
    winlayer::mouse_down(POINT{cr.left + 5, cr.top + 5});
    winlayer::mouse_up(POINT{cr.left + 5, cr.top + 5});
    // The procedure does not log presses, so only the move and the release appear.
    EXPECT_EQ(take(), (std::vector<std::string>{"mousemove", "lbuttonup"}));
    DestroyWindow(h);
    UnregisterClassW(u"Scrolled", nullptr);
}

// Shared pieces of the window layer's tests: a recording window class and a test fixture
// that drives the layer (virtual clock, steps, failures reported to GoogleTest).
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "windows.h"
#include "win/user_testing.h"

namespace usertest {

// Recorded messages as "name:MESSAGE" for the messages the tests look at.
inline std::vector<std::string> g_log;
// recording_proc adds a window when it gets WM_NCCREATE. Entries outlive their windows, so a
// handle found here may already be dead.
inline std::map<HWND, std::string> g_names;
// Cleared by make during a quiet creation so that setup messages stay out of the log.
inline bool g_recording = true;

// Null means the message is not one the tests look at by name; record then tries the WM_USER
// range.
inline const char* message_name(UINT m) {
    switch (m) {
        case WM_NCCREATE: return "WM_NCCREATE";
        case WM_CREATE: return "WM_CREATE";
        case WM_NCCALCSIZE: return "WM_NCCALCSIZE";
        case WM_SIZE: return "WM_SIZE";
        case WM_MOVE: return "WM_MOVE";
        case WM_SHOWWINDOW: return "WM_SHOWWINDOW";
        case WM_WINDOWPOSCHANGING: return "WM_WINDOWPOSCHANGING";
        case WM_WINDOWPOSCHANGED: return "WM_WINDOWPOSCHANGED";
        case WM_DESTROY: return "WM_DESTROY";
        case WM_NCDESTROY: return "WM_NCDESTROY";
        case WM_ACTIVATE: return "WM_ACTIVATE";
        case WM_NCACTIVATE: return "WM_NCACTIVATE";
        case WM_SETFOCUS: return "WM_SETFOCUS";
        case WM_KILLFOCUS: return "WM_KILLFOCUS";
        case WM_ENABLE: return "WM_ENABLE";
        case WM_CANCELMODE: return "WM_CANCELMODE";
        case WM_CAPTURECHANGED: return "WM_CAPTURECHANGED";
        case WM_LBUTTONDOWN: return "WM_LBUTTONDOWN";
        case WM_LBUTTONUP: return "WM_LBUTTONUP";
        case WM_LBUTTONDBLCLK: return "WM_LBUTTONDBLCLK";
        case WM_TIMER: return "WM_TIMER";
        case WM_HELP: return "WM_HELP";
        case WM_CONTEXTMENU: return "WM_CONTEXTMENU";
        case WM_SYSCOMMAND: return "WM_SYSCOMMAND";
        case WM_CLOSE: return "WM_CLOSE";
        default: return nullptr;
    }
}

// A window missing from g_names is logged as "?". Private messages from WM_USER up to 0x7FFF are
// logged by offset, so 0x405 sent to P becomes "P:WM_USER+5"; other unnamed messages are dropped.
inline void record(HWND h, UINT m, WPARAM wp = 0) {
    if (!g_recording) return;
    const char* n = message_name(m);
    std::string who = g_names.count(h) ? g_names[h] : "?";
    if (n) g_log.push_back(who + ":" + n);
    else if (m >= WM_USER && m < 0x8000) g_log.push_back(who + ":WM_USER+" + std::to_string(m - WM_USER));
}

// The name is stored before record runs, so even WM_NCCREATE is logged under it. Characters are
// narrowed one by one, which suits ASCII names; a null name becomes an empty one.
inline LRESULT CALLBACK recording_proc(HWND h, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
        std::string n;
        for (const WCHAR* p = cs->lpszName; p && *p; ++p) n.push_back(char(*p));
        g_names[h] = n;
    }
    record(h, m, wp);
    return DefWindowProcW(h, m, wp, lp);
}

class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        g_names.clear();
        g_recording = true;
        // A problem the layer reports becomes a non-fatal test failure, so the test body carries
        // on.
        winlayer::test_begin([](const std::string& what) { ADD_FAILURE() << what; });
        WNDCLASSW wc{};
        wc.lpfnWndProc = recording_proc;
        wc.lpszClassName = u"Recorder";
        wc.hInstance = GetModuleHandleW(nullptr);
        // Room for two 32-bit window words, at offsets 0 and 4; the bounds test relies on this
        // size.
        wc.cbWndExtra = 8;
        RegisterClassW(&wc);
    }
    void TearDown() override {
        // Destroying a parent also ends its children, hence the IsWindow check. The loop may send
        // messages while iterating because only WM_NCCREATE adds to the map.
        for (auto& [h, n] : g_names)
            if (IsWindow(h)) DestroyWindow(h);
        UnregisterClassW(u"Recorder", GetModuleHandleW(nullptr));
        winlayer::test_end();
    }
    // For a child window the menu argument carries the control id. With quiet true the creation
    // messages are not logged; recording is switched on again afterwards in either case.
    HWND make(const std::string& name, DWORD style, HWND parent, int x, int y, int cx, int cy, int id = 0,
              DWORD ex = 0, bool quiet = true) {
        g_recording = !quiet;
        std::u16string n(name.begin(), name.end());
        HWND h = CreateWindowExW(ex, u"Recorder", n.c_str(), style, x, y, cx, cy, parent,
                                 reinterpret_cast<HMENU>(uintptr_t(id)), GetModuleHandleW(nullptr), nullptr);
        g_recording = true;
        return h;
    }
    // Swapping empties the log, so the next call returns only what was recorded since this one.
    static std::vector<std::string> take() {
        std::vector<std::string> v;
        v.swap(g_log);
        return v;
    }
};

}  // namespace usertest

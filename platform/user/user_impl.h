// The window manager's own records: classes, windows, thread queues, timers and hooks.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "windows.h"
#include "win/winuser.h"

namespace user {

// One global lock guards the window tree, the handle table, the class list and the queues'
// contents. It is never held while a window procedure or hook runs.
std::recursive_mutex& lock();

struct WndClass {
    std::u16string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int cls_extra = 0;
    int wnd_extra = 0;
    HINSTANCE instance = nullptr;  // null for the system classes
    HICON icon = nullptr;
    HICON icon_small = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCWSTR menu_name = nullptr;
    bool global = false;
    bool system = false;
    int windows = 0;  // live windows of the class
    std::vector<BYTE> cls_bytes;
};

struct Prop {
    ATOM atom = 0;        // an integer name
    std::u16string name;  // a string name (atom 0)
    HANDLE data = nullptr;
};

struct Control;  // a standard control's state (controls.h)
struct Dialog;   // the dialog manager's state (dialog.h)
struct ThreadQueue;

struct ScrollState {
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int track = 0;
};

struct Window {
    HWND handle = nullptr;
    DWORD thread = 0;
    std::shared_ptr<ThreadQueue> queue;
    std::shared_ptr<WndClass> cls;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    UINT id = 0;
    HINSTANCE instance = nullptr;
    LONG user_data = 0;
    DWORD help_id = 0;
    HICON icon_big = nullptr;    // WM_SETICON
    HICON icon_small = nullptr;
    Window* parent = nullptr;
    Window* owner = nullptr;
    std::vector<Window*> children;  // z-order: first is topmost
    RECT rect{};                    // window rectangle in the parent's client coordinates
    RECT client{};                  // client rectangle in the same coordinates
    std::u16string text;
    std::vector<BYTE> extra;
    std::vector<Prop> props;
    HMENU menu = nullptr;
    HMENU sys_menu = nullptr;
    HFONT font = nullptr;  // WM_SETFONT of windows without their own handler
    HWND last_active = nullptr;
    bool created = false;
    bool destroying = false;
    bool dead = false;
    bool redraw = true;
    // Painting.
    bool update = false;
    RECT update_rect{};  // client coordinates
    bool erase = false;
    bool nc_update = false;
    bool active_frame = false;  // the caption is drawn active
    bool help_armed = false;    // "?" pressed: the next click asks for help
    int nc_pressed = 0;         // hit-test code of a non-client button down
    // A press on the window's own scroll bar being tracked: the bar (SB_HORZ, SB_VERT; -1 none),
    // the part held (3 the thumb) and where in the thumb it was taken.
    int sb_track_bar = -1, sb_track_part = 0, sb_track_offset = 0;
    int in_calls = 0;           // procedure calls under way
    ScrollState bars[3];        // SB_HORZ, SB_VERT, SB_CTL
    std::unique_ptr<Control> control;
    std::unique_ptr<Dialog> dialog;

    Window();
    ~Window();
};

// Window handles: an index and a generation, so a stale handle never finds a later window.
std::shared_ptr<Window> find(HWND hwnd);  // null, with ERROR_INVALID_WINDOW_HANDLE set
std::shared_ptr<Window> peek(HWND hwnd);  // null, sets no error
std::shared_ptr<Window> desktop();
std::shared_ptr<WndClass> find_class(LPCWSTR name, HINSTANCE instance);
std::vector<std::shared_ptr<Window>> all_windows();

// Calls the window's procedure; SendMessage and DispatchMessage end here.
LRESULT call_window(const std::shared_ptr<Window>& w, UINT msg, WPARAM wp, LPARAM lp);
LRESULT send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Geometry.
RECT screen_rect(const Window& w);
RECT screen_client(const Window& w);
POINT client_origin(const Window& w);  // the client area's top-left in screen pixels
bool visible_chain(const Window& w);   // the window and all its parents are visible
Window* top_level(Window* w);          // the child of the desktop that holds w
bool is_desktop(const Window* w);
// The frame widths DefWindowProcW gives WM_NCCALCSIZE.
RECT nc_insets(DWORD style, DWORD ex_style, bool menu);
// WM_NCHITTEST as DefWindowProcW answers it.
LRESULT nc_hit_test(const Window& w, POINT screen);
// The caption's buttons in window coordinates (empty when absent).
RECT caption_rect(const Window& w);
RECT close_button_rect(const Window& w);
RECT help_button_rect(const Window& w);
RECT sysmenu_icon_rect(const Window& w);

// Input state shared by threads attached with AttachThreadInput.
struct InputState {
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND capture = nullptr;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    DWORD due = 0;
    TIMERPROC fn = nullptr;
    bool pending = false;  // WM_TIMER in the queue, not yet retrieved
};

struct SentMessage {
    HWND hwnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
    LRESULT result = 0;
    bool done = false;
    std::shared_ptr<ThreadQueue> sender;
};

struct Hook {
    HHOOK handle;
    int id;
    HOOKPROC fn;
    bool dead = false;
};

struct ThreadQueue {
    DWORD thread = 0;
    std::condition_variable_any cv;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> inbox;
    std::vector<Timer> timers;
    std::vector<Hook> hooks;
    int hook_depth = 0;
    bool quit = false;
    int quit_code = 0;
    std::shared_ptr<InputState> input;
    MSG last{};  // the last message retrieved (GetMessageTime, GetMessagePos)
    int send_depth = 0;
    int in_send_from_other = 0;
    HCURSOR cursor = nullptr;
    int modal_depth = 0;
    std::deque<std::function<void()>> tasks;  // winlayer::post_task
    // A WM_TIMER was retrieved and its thread has not yet come back from handling it (back to
    // its message loop, out of DispatchMessageW, or ended).
    bool timer_in_hand = false;
};

std::shared_ptr<ThreadQueue> current_queue();
std::shared_ptr<ThreadQueue> queue_of(DWORD thread);  // null when the thread has none
std::vector<std::shared_ptr<ThreadQueue>> all_queues();

// Runs, on q's thread, the messages other threads sent to it.
void deliver_inbox(const std::shared_ptr<ThreadQueue>& q);

// Runs the hooks of the current thread of one kind; returns the first non-zero answer that
// stops the chain, or 0.
LRESULT call_hooks(int id, int code, WPARAM wp, LPARAM lp);

// Time: the virtual clock when it is on, else GetTickCount.
DWORD now();

// Removes what a dying window leaves behind in queues, timers, focus and capture.
void forget_window(Window& w);

// Posts a message to the window's thread queue (used by synthetic input as well).
bool post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD time, POINT pt);

// Activation and focus (message.cpp).
HWND set_active(HWND hwnd, bool by_mouse);
HWND set_focus(HWND hwnd);

// The layer's debug output: written to stderr and kept for tests.
void debug(const std::string& line);

// Calls for each window of the subtree, parents before children.
void for_each_descendant(Window* w, const std::function<void(Window*)>& fn);

// Standard system classes (registered on first use).
void register_system_classes();
LRESULT WINAPI button_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT WINAPI static_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT WINAPI edit_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT WINAPI listbox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT WINAPI combobox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT WINAPI combolbox_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT WINAPI scrollbar_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT WINAPI dialog_class_proc(HWND, UINT, WPARAM, LPARAM);
LRESULT WINAPI menu_class_proc(HWND, UINT, WPARAM, LPARAM);

// Notifications to a control's parent.
void notify_parent(HWND ctl, UINT code);

// Fixed limits.
constexpr int kMaxSendDepth = 200;

}  // namespace user

namespace user {

// Keyboard state (index: virtual key; bit 7 down, bit 0 toggled) and the lone-Alt tracker.
BYTE* key_state();
bool& alt_alone();
extern POINT g_cursor_pos;

// Synthetic input through the layer's own routing (hit testing, capture, activation).
// button: 0 left, 1 right.
void mouse_move(POINT screen);
void mouse_button(POINT screen, int button, bool down);
void key(UINT vk, bool down);
void type_char(WCHAR c);

// A HELPINFO for a window (WM_HELP).
HELPINFO help_info(const Window& w, POINT mouse);

// The system menu of a top-level window as a popup (menu.cpp); keys go to an open menu.
void track_system_menu(HWND top, POINT at);
HWND menu_popup();
bool menu_key(UINT vk);
void forget_menus(Window& w);

// DCs of windows (paint.cpp): a DC on the screen surface with the window's origin and clip.
HDC window_dc(HWND hwnd, bool whole_window, const RECT* clip_client);
void release_window_dc(HDC hdc);

}  // namespace user

// Test support of the window layer.
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "clock.h"
#include "controls.h"
#include "dialog.h"
#include "layer.h"
#include "testing_impl.h"
#include "win/user_testing.h"
#include "display.h"

namespace {

// Lets a test script and observe the window layer. The test queues steps, expected boxes and
// dialogs, and MCI answers; the layer takes them through the testing_ functions, and an unexpected
// box or dialog goes to testing_fail. The queues and logs sit in one State guarded by a mutex,
// which is released before a callback runs. test_begin must come before advance, which needs the
// virtual clock, and test_end reports what was left over and resets the State. The rest feeds
// input, pumps messages, moves time from timer to timer and dumps the windows as JSON or PNG.
struct BoxExpectation {
    // The caption must match exactly; an empty text accepts whatever the box says.
    std::u16string caption, text;
    // ~0u accepts whatever flags the box has.
    UINT flags;
    int answer;
    std::function<void(HWND)> on_shown;
};

struct FileDialogExpectation {
    // An empty title matches whichever file dialog comes next.
    std::u16string title;
    winlayer::FileDialogAnswer answer;
    std::function<void(HWND)> on_shown;
};

struct ChooseExpectation {
    // True for a font dialog, false for a colour dialog. Both kinds share one queue, so their
    // relative order is checked too.
    bool font = true;
    winlayer::FontDialogAnswer font_answer;
    winlayer::ColorDialogAnswer colour_answer;
    std::function<void(HWND)> on_shown;
};

struct State {
    bool running = false;
    std::function<void(const std::string&)> on_failure;
    std::deque<std::function<void()>> steps;
    std::deque<BoxExpectation> boxes;
    std::deque<FileDialogExpectation> file_dialogs;
    std::deque<ChooseExpectation> choose_dialogs;
    std::deque<winlayer::MciAnswer> mci;
    int shell_answer = 42;
    // An entry is not used up by a match, unlike those in boxes, so one entry can answer many
    // boxes.
    std::vector<std::pair<std::u16string, int>> standing;  // answers by caption or text
    std::vector<std::string> calls;
    std::vector<std::string> debug;
};

// Built on first use. Callers hold mu() for as long as they use the reference.
State& st() {
    static State s;
    return s;
}

// Not recursive: code holding it must not call testing_fail or another function that locks it, or
// the thread blocks on itself. This is why the functions below copy or move what they need inside
// a short block and act after it.
std::mutex& mu() {
    static std::mutex m;
    return m;
}

void json_string(std::string& out, const std::u16string& s) {
    out += '"';
    for (char16_t c : s) {
        if (c == u'"' || c == u'\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char b[8];
            std::snprintf(b, sizeof b, "\\u%04x", unsigned(c));
            out += b;
        } else {
            layer::append_utf8(out, c);
        }
    }
    out += '"';
}

// Appends one window and, by recursion, its children as nested JSON objects. It follows raw child
// pointers, so window_tree_json holds the layer's lock during the walk.
void tree(std::string& out, user::Window* w) {
    using namespace user;
    char b[160];
    out += "{\"class\":";
    json_string(out, w->cls ? w->cls->name : u"");
    std::snprintf(b, sizeof b, ",\"hwnd\":\"0x%08x\",\"id\":%u,", unsigned(reinterpret_cast<uintptr_t>(w->handle)),
                  (w->style & WS_CHILD) ? w->id : 0u);
    out += b;
    out += "\"text\":";
    json_string(out, w->text);
    RECT r = screen_rect(*w);
    std::snprintf(b, sizeof b, ",\"rect\":[%d,%d,%d,%d],\"style\":\"0x%08x\",\"exstyle\":\"0x%08x\",", int(r.left),
                  int(r.top), int(r.right), int(r.bottom), unsigned(w->style), unsigned(w->ex_style));
    out += b;
    out += "\"visible\":";
    out += visible_chain(*w) ? "true" : "false";
    out += ",\"enabled\":";
    // Looks at the window's own style alone: a control inside a disabled dialog still reads as
    // enabled.
    out += (w->style & WS_DISABLED) ? "false" : "true";
    if (w->control && w->cls) {
        // The class's procedure decides which extra fields appear, so the class name does not
        // matter here.
        WNDPROC p = w->cls->proc;
        if (p == button_proc) {
            std::snprintf(b, sizeof b, ",\"checked\":%u", w->control->state & 3);
            out += b;
        } else if (p == listbox_proc || p == combolbox_proc) {
            std::snprintf(b, sizeof b, ",\"selected\":%d", w->control->cur);
            out += b;
        } else if (p == combobox_proc && w->control->list) {
            // The combo box keeps its selection in its list window, so that window is asked.
            std::snprintf(b, sizeof b, ",\"selected\":%d,\"dropped\":%s",
                          int(SendMessageW(w->control->list, LB_GETCURSEL, 0, 0)),
                          w->control->dropped ? "true" : "false");
            out += b;
        }
    }
    out += ",\"children\":[";
    bool first = true;
    for (Window* c : w->children) {
        if (!first) out += ',';
        first = false;
        tree(out, c);
    }
    out += "]}";
}

}  // namespace

namespace user {

// Copies the handler under the mutex and calls it after the release, so a handler may itself use
// the functions that lock. With no handler set, the failure goes to stderr.
void testing_fail(const std::string& what) {
    std::function<void(const std::string&)> f;
    {
        std::lock_guard<std::mutex> g(mu());
        f = st().on_failure;
    }
    if (f) f(what);
    else std::fprintf(stderr, "winlayer: failure: %s\n", what.c_str());
}

void testing_log_call(const std::string& line) {
    std::lock_guard<std::mutex> g(mu());
    st().calls.push_back(line);
}

void testing_log_debug(const std::string& line) {
    std::lock_guard<std::mutex> g(mu());
    st().debug.push_back(line);
}

bool testing_active() {
    std::lock_guard<std::mutex> g(mu());
    return st().running;
}

// Runs one queued step for a modal loop that has nothing left to do. Returns false, after
// reporting the dialog's title and the window tree, when the queue is empty.
bool testing_run_step(HWND dlg) {
    std::function<void()> step;
    {
        std::lock_guard<std::mutex> g(mu());
        if (!st().steps.empty()) {
            // The step leaves the queue before it runs, so a step that opens another modal loop
            // makes that loop take the following step, not the same one again.
            step = std::move(st().steps.front());
            st().steps.pop_front();
        }
    }
    if (!step) {
        WCHAR title[128] = {};
        GetWindowTextW(dlg, title, 128);
        testing_fail("a modal loop (dialog \"" + layer::to_utf8(title) +
                     "\") has nothing to do and no step is left; windows: " + winlayer::window_tree_json());
        return false;
    }
    step();
    return true;
}

// A message box just created: the scripted answer, or a failure for a box nobody expected.
// Returns false when the box is to run without a script (tests not running).
bool testing_box(HWND box, const std::u16string& caption, const std::u16string& text, UINT flags, int& answer) {
    if (!testing_active()) return false;
    BoxExpectation e;
    bool found = false;
    {
        std::lock_guard<std::mutex> g(mu());
        auto& q = st().boxes;
        // Just the front entry is compared, so boxes must appear in the order they were queued. A
        // mismatch leaves the entry in place, and the standing answers get their turn.
        if (!q.empty()) {
            const BoxExpectation& f = q.front();
            if (f.caption == caption && (f.text.empty() || f.text == text) && (f.flags == ~0u || f.flags == flags)) {
                e = f;
                q.pop_front();
                found = true;
            }
        }
        // The first entry equal to the caption or to the text wins. An entry found here has no
        // on_shown callback.
        for (size_t i = 0; !found && i < st().standing.size(); ++i)
            if (st().standing[i].first == caption || st().standing[i].first == text) {
                e.answer = st().standing[i].second;
                found = true;
            }
    }
    if (!found) {
        testing_fail("unexpected message box: caption \"" + layer::to_utf8(caption) + "\", text \"" +
                     layer::to_utf8(text) + "\"");
        // The box still counts as handled: true with -1 tells the caller not to run it without a
        // script.
        answer = -1;
        return true;
    }
    // Called without the mutex, so the callback can inspect the box and queue further expectations
    // before the answer is handed over.
    if (e.on_shown) e.on_shown(box);
    answer = e.answer;
    return true;
}

// Takes the front expectation if its title fits. Returns false when no test is running, leaving
// answer untouched. An unexpected dialog is reported and answered as cancelled. save affects the
// failure's wording alone.
bool testing_file_dialog(HWND dlg, const std::u16string& title, bool save, winlayer::FileDialogAnswer& answer) {
    if (!testing_active()) return false;
    FileDialogExpectation e;
    bool found = false;
    {
        std::lock_guard<std::mutex> g(mu());
        auto& q = st().file_dialogs;
        if (!q.empty() && (q.front().title.empty() || q.front().title == title)) {
            e = std::move(q.front());
            q.pop_front();
            found = true;
        }
    }
    if (!found) {
        testing_fail(std::string("unexpected ") + (save ? "save" : "open") + " file dialog: title \"" +
                     layer::to_utf8(title) + "\"");
        answer = winlayer::FileDialogAnswer{};
        answer.cancel = true;
        return true;
    }
    if (e.on_shown) e.on_shown(dlg);
    answer = e.answer;
    return true;
}

namespace {

// The next expected font (font) or colour dialog; false after reporting an unexpected one.
bool take_choose(bool font, HWND dlg, ChooseExpectation& e) {
    bool found = false;
    {
        std::lock_guard<std::mutex> g(mu());
        auto& q = st().choose_dialogs;
        // A font dialog arriving while a colour dialog is at the front is unexpected, and the
        // colour entry stays queued.
        if (!q.empty() && q.front().font == font) {
            e = std::move(q.front());
            q.pop_front();
            found = true;
        }
    }
    if (!found) {
        testing_fail(std::string("unexpected ") + (font ? "font" : "colour") + " dialog");
        return false;
    }
    if (e.on_shown) e.on_shown(dlg);
    return true;
}

}  // namespace

bool testing_font_dialog(HWND dlg, winlayer::FontDialogAnswer& answer) {
    if (!testing_active()) return false;
    ChooseExpectation e;
    if (take_choose(true, dlg, e)) {
        answer = e.font_answer;
    } else {
        // Starts from a fresh answer so that nothing the caller had in it survives next to cancel.
        answer = winlayer::FontDialogAnswer{};
        answer.cancel = true;
    }
    return true;
}

bool testing_color_dialog(HWND dlg, winlayer::ColorDialogAnswer& answer) {
    if (!testing_active()) return false;
    ChooseExpectation e;
    if (take_choose(false, dlg, e)) {
        answer = e.colour_answer;
    } else {
        answer = winlayer::ColorDialogAnswer{};
        answer.cancel = true;
    }
    return true;
}

int testing_shell_answer() {
    std::lock_guard<std::mutex> g(mu());
    return st().shell_answer;
}

// Returns false and leaves answer alone when nothing is scripted. Unlike the dialog functions, it
// reports no failure itself.
bool testing_mci_answer(winlayer::MciAnswer& answer) {
    std::lock_guard<std::mutex> g(mu());
    auto& q = st().mci;
    if (q.empty()) return false;
    answer = std::move(q.front());
    q.pop_front();
    return true;
}

}  // namespace user

namespace winlayer {

void test_begin(std::function<void(const std::string&)> on_failure, DWORD start_ms) {
    {
        std::lock_guard<std::mutex> g(mu());
        State& s = st();
        s.running = true;
        s.on_failure = std::move(on_failure);
        s.steps.clear();
        s.boxes.clear();
        s.file_dialogs.clear();
        s.choose_dialogs.clear();
        s.mci.clear();
        s.shell_answer = 42;
        s.calls.clear();
        s.debug.clear();
    }
    layer::set_virtual_clock(true, start_ms);
}

// Reports steps, boxes and dialogs that were queued but not used; leftover MCI answers are not
// reported. The counts are taken under the mutex and reported after its release, because
// testing_fail locks it too.
void test_end() {
    size_t steps, boxes, dialogs;
    {
        std::lock_guard<std::mutex> g(mu());
        steps = st().steps.size();
        boxes = st().boxes.size();
        dialogs = st().file_dialogs.size() + st().choose_dialogs.size();
    }
    if (steps) user::testing_fail(std::to_string(steps) + " step(s) were never run");
    if (boxes) user::testing_fail(std::to_string(boxes) + " expected message box(es) never appeared");
    if (dialogs) user::testing_fail(std::to_string(dialogs) + " expected common dialog(s) never appeared");
    std::lock_guard<std::mutex> g(mu());
    // Must follow the reports, since it drops the failure handler along with the queues, logs and
    // standing answers.
    st() = State{};
    layer::set_virtual_clock(false, 0);
}

bool test_running() { return user::testing_active(); }

void pump() {
    using namespace user;
    MSG m;
    // The cap ends the loop when handlers keep posting new messages, and turns that into a failure
    // instead of a hang.
    for (int guard = 0; guard < 100000; ++guard) {
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return;
        if (m.message == WM_QUIT) {
            // The quit message was just removed from the queue, so it is posted again with its
            // exit code for an outer message loop to find.
            PostQuitMessage(int(m.wParam));
            return;
        }
        HWND top = m.hwnd ? GetAncestor(m.hwnd, GA_ROOT) : nullptr;
        // Messages under a top-level dialog go to IsDialogMessageW first, which handles keys such
        // as Tab; what it takes must not be dispatched again.
        if (top && dialog_of(top) && IsDialogMessageW(top, &m)) continue;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    testing_fail("the message queue did not run empty after 100000 messages");
}

// Moves the virtual clock forward by ms, stopping at the timers due on the way. From 1000,
// advance(100) with timers due at 1030 and 1060 sets the time to 1030, lets that timer be handled,
// does the same at 1060, and ends at 1100.
void advance(DWORD ms) {
    using namespace user;
    DWORD start;
    if (!layer::virtual_clock(start)) {
        testing_fail("advance needs the virtual clock (test_begin)");
        return;
    }
    DWORD target = start + ms;
    // Messages already waiting are handled at the old time, and timers they set are seen by the
    // search below.
    pump();
    auto mine = current_queue();
    for (int guard = 0; guard < 1000000; ++guard) {
        DWORD now_ms;
        layer::virtual_clock(now_ms);
        // The next due timer of any thread, in time order; this thread's first at equal times.
        std::shared_ptr<ThreadQueue> owner;
        UINT_PTR id = 0;
        HWND hwnd = nullptr;
        DWORD due = 0;
        for (auto& q : all_queues()) {
            std::lock_guard<std::recursive_mutex> g(lock());
            for (auto& t : q->timers) {
                // The signed difference keeps the order right when the clock wraps: for target
                // 0xFFFFFFF0 a timer due at 0x10 gives 32, so it lies after the target and is
                // skipped.
                if (int32_t(t.due - target) > 0) continue;
                // With no candidate yet, -1 makes the first timer found win.
                int32_t d = owner ? int32_t(t.due - due) : -1;
                if (!owner || d < 0 || (d == 0 && q == mine && owner != mine)) {
                    owner = q;
                    due = t.due;
                    id = t.id;
                    hwnd = t.hwnd;
                }
            }
        }
        if (!owner) break;
        // The clock is moved forward but not back: an overdue timer is handled at the present
        // time.
        if (int32_t(due - now_ms) > 0) layer::set_virtual_time(due);
        if (owner == mine) {
            pump();
            continue;
        }
        // Another thread's timer: wake that thread and wait until its message loop took it and
        // has handled it, so that what the handler does comes before the next timer's. Messages
        // it sends this thread meanwhile are answered.
        owner->cv.notify_all();
        auto waited = std::chrono::steady_clock::now();
        for (;;) {
            bool pending = false;
            {
                std::lock_guard<std::recursive_mutex> g(lock());
                // The timer is pending while the same id, window and due time are still listed. A
                // repeating timer that has been taken and given a new due time no longer matches.
                for (auto& t : owner->timers)
                    if (t.id == id && t.hwnd == hwnd && t.due == due) pending = true;
                // Being gone from the list is not enough, as the handler may still be running.
                pending = pending || owner->timer_in_hand;
            }
            if (!pending) break;
            // The other thread's handler may be blocked in a send to this thread; without this,
            // both would wait for each other.
            deliver_inbox(mine);
            // Measured in real time, because the virtual clock stands still while this loop waits.
            if (std::chrono::steady_clock::now() - waited > std::chrono::seconds(5)) {
                testing_fail("a timer of thread " + std::to_string(owner->thread) +
                             " was due and its thread did not take and handle it within 5 s");
                layer::set_virtual_time(target);
                return;
            }
            owner->cv.notify_all();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Handles what the other thread posted here before the next timer is looked for.
        pump();
    }
    // Covers the time left after the last timer, or the whole span when none was due.
    layer::set_virtual_time(target);
    pump();
}

void mouse_move(POINT pt) { user::mouse_move(pt); }
void mouse_down(POINT pt, int button) { user::mouse_button(pt, button, true); }
void mouse_up(POINT pt, int button) { user::mouse_button(pt, button, false); }

void click(POINT pt, int button) {
    user::mouse_move(pt);
    user::mouse_button(pt, button, true);
    user::mouse_button(pt, button, false);
}

// The clock is not advanced between the clicks, so under the virtual clock no time passes between
// them.
void double_click(POINT pt) {
    click(pt, 0);
    click(pt, 0);
}

// Finds the screen point at which to click a control. Returns false and leaves pt alone when the
// id is not found.
bool control_point(HWND dlg, int id, POINT& pt) {
    HWND c = GetDlgItem(dlg, id);
    if (!c) {
        // Searches the wider list of dialog controls when GetDlgItem finds nothing. The loop does
        // not stop at a match, so the last control with a repeated id is taken.
        for (HWND h : user::dialog_controls(dlg))
            if (GetDlgCtrlID(h) == id) c = h;
    }
    if (!c) return false;
    RECT r;
    GetWindowRect(c, &r);
    auto w = user::peek(c);
    if (w && w->control && w->cls && w->cls->proc == user::button_proc) {
        UINT t = w->style & BS_TYPEMASK;
        // The remaining button types are aimed at near the left edge: a rectangle from (100, 40)
        // to (200, 60) gives (106, 50), where the centre would be (150, 50).
        if (t != BS_PUSHBUTTON && t != BS_DEFPUSHBUTTON && t != BS_OWNERDRAW && t != BS_GROUPBOX) {
            // The box of a check box or radio button.
            pt = POINT{r.left + 6, (r.top + r.bottom) / 2};
            return true;
        }
    }
    pt = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return true;
}

bool click_control(HWND dlg, int id, int button) {
    POINT pt;
    if (!control_point(dlg, id, pt)) return false;
    click(pt, button);
    return true;
}

void key_down(UINT vk) { user::key(vk, true); }
void key_up(UINT vk) { user::key(vk, false); }

// Presses the modifiers, then the key, and releases them in reverse order. Without modifiers
// nothing is pumped here, and the caller does it.
void key_press(UINT vk, UINT mods) {
    if (mods & kShift) user::key(VK_SHIFT, true);
    if (mods & kCtrl) user::key(VK_CONTROL, true);
    if (mods & kAlt) user::key(VK_MENU, true);
    user::key(vk, true);
    // The key press is handled while the modifiers are still down; releasing them first could make
    // a handler that asks for their state find them up.
    if (mods) pump();
    user::key(vk, false);
    if (mods & kAlt) user::key(VK_MENU, false);
    if (mods & kCtrl) user::key(VK_CONTROL, false);
    if (mods & kShift) user::key(VK_SHIFT, false);
    if (mods) pump();
}

// Sends one UTF-16 unit at a time, so a character outside the basic plane arrives as two.
void type_text(std::u16string_view text) {
    for (char16_t c : text) user::type_char(c);
}

void push_step(std::function<void()> step) {
    std::lock_guard<std::mutex> g(mu());
    st().steps.push_back(std::move(step));
}

size_t steps_left() {
    std::lock_guard<std::mutex> g(mu());
    return st().steps.size();
}

void expect_box(std::u16string caption, std::u16string text, UINT flags, int answer,
                std::function<void(HWND)> on_shown) {
    std::lock_guard<std::mutex> g(mu());
    st().boxes.push_back(BoxExpectation{std::move(caption), std::move(text), flags, answer, std::move(on_shown)});
}

// key is compared with both the caption and the text of a box. It is consulted after the front
// entry of the expected boxes has failed to match, and stays in force until test_end.
void answer_boxes(std::u16string key, int answer) {
    std::lock_guard<std::mutex> g(mu());
    st().standing.emplace_back(std::move(key), answer);
}

size_t boxes_left() {
    std::lock_guard<std::mutex> g(mu());
    return st().boxes.size();
}

void expect_file_dialog(std::u16string title, FileDialogAnswer answer, std::function<void(HWND)> on_shown) {
    std::lock_guard<std::mutex> g(mu());
    st().file_dialogs.push_back(FileDialogExpectation{std::move(title), std::move(answer), std::move(on_shown)});
}

size_t file_dialogs_left() {
    std::lock_guard<std::mutex> g(mu());
    return st().file_dialogs.size();
}

void expect_font_dialog(FontDialogAnswer answer, std::function<void(HWND)> on_shown) {
    std::lock_guard<std::mutex> g(mu());
    ChooseExpectation e;
    e.font_answer = std::move(answer);
    e.on_shown = std::move(on_shown);
    st().choose_dialogs.push_back(std::move(e));
}

void expect_color_dialog(ColorDialogAnswer answer, std::function<void(HWND)> on_shown) {
    std::lock_guard<std::mutex> g(mu());
    ChooseExpectation e;
    // Needed because a ChooseExpectation starts out as a font dialog.
    e.font = false;
    e.colour_answer = answer;
    e.on_shown = std::move(on_shown);
    st().choose_dialogs.push_back(std::move(e));
}

void set_shell_execute_answer(int answer) {
    std::lock_guard<std::mutex> g(mu());
    st().shell_answer = answer;
}

void script_mci(MciAnswer answer) {
    std::lock_guard<std::mutex> g(mu());
    st().mci.push_back(std::move(answer));
}

// Returns a copy, so the caller can read it while further calls are being logged.
std::vector<std::string> call_log() {
    std::lock_guard<std::mutex> g(mu());
    return st().calls;
}

void clear_call_log() {
    std::lock_guard<std::mutex> g(mu());
    st().calls.clear();
}

std::vector<std::string> debug_log() {
    std::lock_guard<std::mutex> g(mu());
    return st().debug;
}

// Describes root and its descendants as one object, or the top-level windows as an array when root
// is null. A handle that is not a window gives the JSON word null.
std::string window_tree_json(HWND root) {
    using namespace user;
    // Keeps other threads from changing the tree during the walk. The lock is recursive, so
    // functions called from here may take it again.
    std::lock_guard<std::recursive_mutex> g(lock());
    std::string out;
    if (root) {
        auto w = peek(root);
        if (!w) return "null";
        tree(out, w.get());
        return out;
    }
    out = "[";
    bool first = true;
    for (Window* t : desktop()->children) {
        if (!first) out += ',';
        first = false;
        tree(out, t);
    }
    out += "]";
    return out;
}

}  // namespace winlayer

namespace {

// Marks the window as wholly in need of painting, sends WM_PAINT directly instead of waiting for
// the queue, then does the same for its children.
void paint_tree(user::Window* w) {
    using namespace user;
    // A hidden window hides its children too, so the whole branch is left out.
    if (!(w->style & WS_VISIBLE)) return;
    HWND h = w->handle;
    w->nc_update = true;
    w->update = true;
    // Relative to the client area: a client rectangle from (10, 20) to (110, 70) gives 0, 0, 100,
    // 50.
    w->update_rect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    w->erase = true;
    send(h, WM_PAINT, 0, 0);
    // The paint handler may have destroyed the window, so it is looked up again before its flags
    // are cleared.
    auto alive = peek(h);
    if (!alive) return;
    alive->update = alive->nc_update = alive->erase = false;
    std::vector<HWND> kids;
    // Goes from the back of the list to the front, so that the first child is painted last and
    // ends on top. Handles are kept instead of pointers because painting one child may destroy
    // another.
    for (auto it = w->children.rbegin(); it != w->children.rend(); ++it) kids.push_back((*it)->handle);
    for (HWND k : kids)
        if (auto c = peek(k)) paint_tree(c.get());
}

}  // namespace

namespace winlayer {

namespace {

// Repaints the screen; false (area untouched) when root is not a window.
bool repaint_screen(HWND root, RECT& area) {
    using namespace user;
    area = RECT{0, 0, 1024, 768};
    if (root) {
        auto w = peek(root);
        if (!w) return false;
        area = screen_rect(*w);
    }
    HDC screen = gdi::create_display_dc(POINT{0, 0}, RECT{0, 0, 1024, 768});
    RECT all{0, 0, 1024, 768};
    // Covers what an earlier picture left on the screen before the windows are drawn over it.
    FillRect(screen, &all, GetSysColorBrush(COLOR_BACKGROUND));
    DeleteDC(screen);
    std::vector<HWND> tops;
    {
        // Held just while the handles are copied, so the painting below does not run under this
        // lock.
        std::lock_guard<std::recursive_mutex> g(lock());
        auto& k = desktop()->children;
        for (auto it = k.rbegin(); it != k.rend(); ++it) tops.push_back((*it)->handle);
    }
    for (HWND t : tops)
        if (auto w = peek(t)) paint_tree(w.get());
    return true;
}

}  // namespace

// Repaints the whole screen and cuts root's rectangle out of it, so other windows lying over root
// appear in the picture. If root is not a window, this returns false without writing a file.
bool render_png(HWND root, const std::string& path) {
    RECT area;
    return repaint_screen(root, area) && gdi::write_screen_png(area, path.c_str());
}

bool render_png_data(HWND root, std::string& png) {
    RECT area;
    return repaint_screen(root, area) && gdi::screen_png(area, png);
}

unsigned screen_serial() { return gdi::screen_serial(); }

}  // namespace winlayer

// Thread queues, sent and posted messages, timers, hooks, activation, focus, capture, the
// keyboard state, DefWindowProcW, the clipboard, cursors and invalidation.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>

#include "clock.h"
#include "layer.h"
#include "controls.h"
#include "user_impl.h"
#include "testing_impl.h"

namespace user {

namespace {

// The map holds weak pointers, so being listed here does not keep a queue alive. After a thread
// ends its entry stays and may expire; all_queues skips such an entry and queue_of returns null
// for it.
std::map<DWORD, std::weak_ptr<ThreadQueue>>& queues() {
    static std::map<DWORD, std::weak_ptr<ThreadQueue>> m;
    return m;
}

// The thread's queue; a thread that ends holds no timer message any more.
struct QueueSlot {
    std::shared_ptr<ThreadQueue> q;
    ~QueueSlot() {
        // The slot is still empty if current_queue was never called on this thread. Otherwise the
        // flag is cleared under the lock, because windows can hold the queue beyond the end of its
        // thread.
        if (!q) return;
        std::lock_guard<std::recursive_mutex> g(lock());
        q->timer_in_hand = false;
    }
};

thread_local QueueSlot t_queue;

}  // namespace

// Makes the queue on the thread's first call and returns the same one afterwards. Only the thread
// itself reads its slot, so the check needs no lock, but the shared map does. Until a thread has
// come through here, queue_of finds nothing for it and PostThreadMessageW from another thread
// fails.
std::shared_ptr<ThreadQueue> current_queue() {
    if (!t_queue.q) {
        auto q = std::make_shared<ThreadQueue>();
        q->thread = GetCurrentThreadId();
        // Each thread starts with its own active, focus and capture windows; AttachThreadInput can
        // later make two queues share one InputState.
        q->input = std::make_shared<InputState>();
        std::lock_guard<std::recursive_mutex> g(lock());
        queues()[q->thread] = q;
        t_queue.q = q;
    }
    return t_queue.q;
}

// Returns a snapshot with strong references, so the caller can walk it without the lock while
// threads come and go.
std::vector<std::shared_ptr<ThreadQueue>> all_queues() {
    std::lock_guard<std::recursive_mutex> g(lock());
    std::vector<std::shared_ptr<ThreadQueue>> out;
    for (auto& [tid, wq] : queues())
        if (auto q = wq.lock()) out.push_back(q);
    return out;
}

// Null covers both a thread that has no queue yet and one whose queue is gone.
std::shared_ptr<ThreadQueue> queue_of(DWORD thread) {
    std::lock_guard<std::recursive_mutex> g(lock());
    auto it = queues().find(thread);
    return it == queues().end() ? nullptr : it->second.lock();
}

// Milliseconds from the virtual clock when it is on, otherwise from the system. The DWORD wraps
// after about 49.7 days, so times must be compared by signed difference, as next_message does for
// timers.
DWORD now() {
    DWORD t;
    if (layer::virtual_clock(t)) return t;
    return GetTickCount();
}

void debug(const std::string& line) {
    std::fprintf(stderr, "winlayer: %s\n", line.c_str());
    testing_log_debug(line);
}

// Runs the window procedure on the calling thread. The caller must hold its shared pointer through
// the call: the procedure may destroy the window, and in_calls is still decremented afterwards.
LRESULT call_window(const std::shared_ptr<Window>& w, UINT msg, WPARAM wp, LPARAM lp) {
    auto q = current_queue();
    // The depth counts nested calls of this thread over all windows, so two windows that keep
    // sending to each other also hit the limit. The call then returns 0 with ERROR_STACK_OVERFLOW
    // instead of exhausting the stack.
    if (q->send_depth >= kMaxSendDepth) {
        char line[160];
        std::snprintf(line, sizeof line, "SendMessage nested deeper than %d calls: message 0x%04X to window %p fails",
                      kMaxSendDepth, msg, static_cast<void*>(w->handle));
        debug(line);
        layer::set_error(ERROR_STACK_OVERFLOW);
        return 0;
    }
    WNDPROC p = w->proc;
    if (!p) return 0;
    ++q->send_depth;
    ++w->in_calls;
    LRESULT r = p(w->handle, msg, wp, lp);
    --w->in_calls;
    --q->send_depth;
    return r;
}

// Runs the messages other threads have sent to this one. They are taken one at a time with the
// lock released during the procedure, so a procedure may itself send or post, and a nested call
// picks up what is left.
void deliver_inbox(const std::shared_ptr<ThreadQueue>& q) {
    for (;;) {
        std::shared_ptr<SentMessage> sm;
        {
            std::lock_guard<std::recursive_mutex> g(lock());
            if (q->inbox.empty()) return;
            sm = q->inbox.front();
            q->inbox.pop_front();
        }
        LRESULT r = 0;
        // If the window is gone by now the result stays 0, but the message is still marked done
        // below, or its sender would go on waiting.
        if (auto w = peek(sm->hwnd)) {
            // InSendMessage reports TRUE while this counter is above zero; a counter rather than a
            // flag lets deliveries nest.
            ++q->in_send_from_other;
            r = call_window(w, sm->msg, sm->wp, sm->lp);
            --q->in_send_from_other;
        }
        std::lock_guard<std::recursive_mutex> g(lock());
        // Result and done change under one lock, so a sender that sees done also sees the result.
        sm->result = r;
        sm->done = true;
        sm->sender->cv.notify_all();
    }
}

namespace {

// Puts the message in the receiver's inbox and waits for the answer. While waiting it serves its
// own inbox: if A sends to B and B's procedure sends back to A, A answers from this loop and
// neither thread blocks the other. The caller must not already hold lock(), since the wait gives
// up only one level of a recursive lock.
LRESULT send_other_thread(const std::shared_ptr<Window>& w, UINT msg, WPARAM wp, LPARAM lp) {
    auto me = current_queue();
    auto sm = std::make_shared<SentMessage>(SentMessage{w->handle, msg, wp, lp});
    sm->sender = me;
    {
        std::lock_guard<std::recursive_mutex> g(lock());
        w->queue->inbox.push_back(sm);
        w->queue->cv.notify_all();
    }
    for (;;) {
        deliver_inbox(me);
        std::unique_lock<std::recursive_mutex> g(lock());
        if (sm->done) return sm->result;
        // A message may have arrived between deliver_inbox and taking the lock; sleeping now would
        // delay its sender.
        if (!me->inbox.empty()) continue;
        // A window destroyed before it answered ends the wait with 0.
        if (!peek(sm->hwnd)) return 0;
        // The 50 ms limit makes the loop check the window again even when no notification comes.
        me->cv.wait_for(g, std::chrono::milliseconds(50));
    }
}

}  // namespace

LRESULT send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto w = find(hwnd);
    if (!w) return 0;
    // A window with thread 0 has no thread to wait for, so its procedure runs on the caller's
    // thread.
    if (w->thread && w->thread != GetCurrentThreadId()) return send_other_thread(w, msg, wp, lp);
    return call_window(w, msg, wp, lp);
}

// Appends to the queue of the window's thread, or to the caller's if the window has no queue. Time
// and position come from the caller, so one broadcast can stamp its messages with the same
// position.
bool post(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD time, POINT pt) {
    auto w = find(hwnd);
    if (!w) return false;
    std::shared_ptr<ThreadQueue> q = w->queue ? w->queue : current_queue();
    std::lock_guard<std::recursive_mutex> g(lock());
    q->posted.push_back(MSG{hwnd, msg, wp, lp, time, pt});
    q->cv.notify_all();
    return true;
}

// ---- Hooks ---------------------------------------------------------------------------------
namespace {
// Hooks set with thread 0. They run on whichever thread calls call_hooks, not on the thread that
// set them.
std::vector<Hook>& global_hooks() {
    static std::vector<Hook> h;
    return h;
}
uintptr_t g_next_hook = 0x7000;
// call_hooks pushes a level and pops it when done. A hook that triggers another hook event gets a
// new level, so CallNextHookEx finds its place in the innermost chain.
thread_local std::vector<std::vector<Hook>> t_chains;  // the chain being run, per nesting level

// Calls the first live hook at or after from and returns its result. Later hooks run only if that
// one calls CallNextHookEx. The chain reference is not used after the call, because nested hooks
// may make t_chains reallocate.
LRESULT run_chain(size_t from, int code, WPARAM wp, LPARAM lp) {
    auto& chain = t_chains.back();
    for (size_t i = from; i < chain.size(); ++i) {
        HHOOK h = chain[i].handle;
        // The chain is a copy, so a hook removed since it was made is still in it. Looking the
        // handle up in the live lists keeps such a hook from being called.
        bool alive = false;
        {
            std::lock_guard<std::recursive_mutex> g(lock());
            auto q = current_queue();
            for (auto& k : q->hooks)
                if (k.handle == h && !k.dead) alive = true;
            for (auto& k : global_hooks())
                if (k.handle == h && !k.dead) alive = true;
        }
        if (!alive) continue;
        return chain[i].fn(code, wp, lp);
    }
    return 0;
}
}  // namespace

// Runs the hooks of one kind and returns 0 if there are none; callers here take a nonzero result
// as a refusal. Reverse iteration puts the newest hook first, and the thread's own hooks come
// before the global ones.
LRESULT call_hooks(int id, int code, WPARAM wp, LPARAM lp) {
    std::vector<Hook> chain;
    auto q = current_queue();
    {
        std::lock_guard<std::recursive_mutex> g(lock());
        for (auto it = q->hooks.rbegin(); it != q->hooks.rend(); ++it)
            if (it->id == id && !it->dead) chain.push_back(*it);
        for (auto it = global_hooks().rbegin(); it != global_hooks().rend(); ++it)
            if (it->id == id && !it->dead) chain.push_back(*it);
    }
    if (chain.empty()) return 0;
    t_chains.push_back(std::move(chain));
    ++q->hook_depth;
    LRESULT r = run_chain(0, code, wp, lp);
    --q->hook_depth;
    t_chains.pop_back();
    // Hooks unhooked during a chain were only marked dead. They are erased once the outermost
    // chain on this thread has finished.
    if (q->hook_depth == 0) {
        std::lock_guard<std::recursive_mutex> g(lock());
        q->hooks.erase(std::remove_if(q->hooks.begin(), q->hooks.end(), [](const Hook& h) { return h.dead; }),
                       q->hooks.end());
    }
    return r;
}

}  // namespace user

using namespace user;

WINBASEAPI void WINAPI OutputDebugStringW(LPCWSTR text) {
    if (!text) return;
    std::string line = layer::to_utf8(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    debug(line);
}

// Thread 0 makes a global hook; any other value needs a thread that already has a queue, except
// that the caller's own queue is made on demand.
WINBASEAPI HHOOK WINAPI SetWindowsHookExW(int id, HOOKPROC fn, HINSTANCE module, DWORD thread) {
    if (id != WH_CBT && id != WH_KEYBOARD) {
        layer::set_error(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!fn) {
        layer::set_error(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    std::shared_ptr<ThreadQueue> q;
    if (thread) {
        q = thread == GetCurrentThreadId() ? current_queue() : queue_of(thread);
        if (!q) {
            layer::set_error(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    }
    std::lock_guard<std::recursive_mutex> g(lock());
    // Handles are counted up under the lock: the first is 0x7004, the next 0x7008, and so on.
    HHOOK h = reinterpret_cast<HHOOK>(g_next_hook += 4);
    if (q) q->hooks.push_back(Hook{h, id, fn});
    else global_hooks().push_back(Hook{h, id, fn});
    return h;
}

WINBASEAPI BOOL WINAPI UnhookWindowsHookEx(HHOOK hook) {
    std::lock_guard<std::recursive_mutex> g(lock());
    // Marks the matching live hook and tells whether there was one. A hook that is already dead
    // does not match, so unhooking it twice fails with ERROR_INVALID_HOOK_HANDLE.
    auto mark = [&](std::vector<Hook>& list) {
        for (auto& k : list)
            if (k.handle == hook && !k.dead) {
                k.dead = true;
                return true;
            }
        return false;
    };
    bool found = mark(global_hooks());
    if (!found) {
        for (auto& [tid, wq] : queues()) {
            auto q = wq.lock();
            if (q && mark(q->hooks)) {
                found = true;
                // While that thread is running a chain the entry stays, marked dead, and
                // call_hooks erases it at the end.
                if (q->hook_depth == 0)
                    q->hooks.erase(
                        std::remove_if(q->hooks.begin(), q->hooks.end(), [](const Hook& h) { return h.dead; }),
                        q->hooks.end());
                break;
            }
        }
    } else {
        // Global hooks can be erased at once: running chains work on copies, and run_chain treats
        // a handle missing from the lists as dead.
        auto& gh = global_hooks();
        gh.erase(std::remove_if(gh.begin(), gh.end(), [](const Hook& h) { return h.dead; }), gh.end());
    }
    if (!found) layer::set_error(ERROR_INVALID_HOOK_HANDLE);
    return found ? TRUE : FALSE;
}

// Finds the calling hook in the innermost chain and continues after it. With hooks 0x7004 and then
// 0x7008 on one thread the chain is {0x7008, 0x7004}, so a call with 0x7008 runs index 1. Outside
// a hook, or with a handle not in the chain, it returns 0.
WINBASEAPI LRESULT WINAPI CallNextHookEx(HHOOK hook, int code, WPARAM wp, LPARAM lp) {
    if (t_chains.empty()) return 0;
    auto& chain = t_chains.back();
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i].handle == hook) return run_chain(i + 1, code, wp, lp);
    return 0;
}

// ---- Sending and posting -------------------------------------------------------------------
WINBASEAPI LRESULT WINAPI SendMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (hwnd == HWND_BROADCAST) {
        // The handles are copied first, because a window procedure may create, destroy or reorder
        // top-level windows during the broadcast.
        std::vector<HWND> tops;
        {
            std::lock_guard<std::recursive_mutex> g(lock());
            for (Window* t : desktop()->children) tops.push_back(t->handle);
        }
        for (HWND h : tops)
            if (peek(h)) send(h, msg, wp, lp);
        return TRUE;
    }
    return send(hwnd, msg, wp, lp);
}

// The message has no window, so next_message hands it out only when no window filter is given.
WINBASEAPI BOOL WINAPI PostThreadMessageW(DWORD thread, UINT msg, WPARAM wp, LPARAM lp) {
    auto q = thread == GetCurrentThreadId() ? current_queue() : queue_of(thread);
    if (!q) {
        layer::set_error(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    POINT pt;
    GetCursorPos(&pt);
    std::lock_guard<std::recursive_mutex> g(lock());
    q->posted.push_back(MSG{nullptr, msg, wp, lp, now(), pt});
    q->cv.notify_all();
    return TRUE;
}

WINBASEAPI BOOL WINAPI PostMessageW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // A null window means the caller's own thread, not a broadcast.
    if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), msg, wp, lp);
    POINT pt;
    GetCursorPos(&pt);
    if (hwnd == HWND_BROADCAST) {
        std::vector<HWND> tops;
        {
            std::lock_guard<std::recursive_mutex> g(lock());
            for (Window* t : desktop()->children) tops.push_back(t->handle);
        }
        for (HWND h : tops) post(h, msg, wp, lp, now(), pt);
        return TRUE;
    }
    return post(hwnd, msg, wp, lp, now(), pt) ? TRUE : FALSE;
}

WINBASEAPI LRESULT WINAPI SendDlgItemMessageW(HWND dlg, int id, UINT msg, WPARAM wp, LPARAM lp) {
    HWND c = GetDlgItem(dlg, id);
    return c ? send(c, msg, wp, lp) : 0;
}

WINBASEAPI VOID WINAPI PostQuitMessage(int code) {
    auto q = current_queue();
    std::lock_guard<std::recursive_mutex> g(lock());
    // Quit is a flag, not a queued message. next_message turns it into WM_QUIT only when no posted
    // message matches, so messages posted before or after this call still come first.
    q->quit = true;
    q->quit_code = code;
    q->cv.notify_all();
}

WINBASEAPI BOOL WINAPI InSendMessage(void) { return current_queue()->in_send_from_other > 0; }

// ---- Retrieval -----------------------------------------------------------------------------
namespace {

// A filter window lets through its own messages and those of its descendants; a null filter lets
// everything through.
bool filter_window(HWND filter, HWND h) {
    if (!filter) return true;
    if (filter == h) return true;
    return IsChild(filter, h) != FALSE;
}

bool filter_range(UINT first, UINT last, UINT msg) {
    // First and last both 0 mean no range limit, not message 0 alone.
    if (first == 0 && last == 0) return true;
    return msg >= first && msg <= last;
}

bool is_key(UINT m) { return m >= WM_KEYFIRST && m <= WM_KEYLAST; }

// A window of the thread that waits for WM_PAINT.
HWND paint_candidate(DWORD thread, HWND filter) {
    std::lock_guard<std::recursive_mutex> g(lock());
    HWND best = nullptr;
    // Walks the windows in list order, each parent before its children, and stops at the first
    // match. A window with only its frame to paint counts too.
    std::function<void(Window*)> walk = [&](Window* w) {
        if (best) return;
        if (w->thread == thread && (w->update || w->nc_update) && visible_chain(*w) && filter_window(filter, w->handle)) {
            best = w->handle;
            return;
        }
        for (Window* c : w->children) walk(c);
    };
    for (Window* t : desktop()->children) walk(t);
    return best;
}

// Takes the next task a front end posted to the thread (lock held).
std::function<void()> take_task(ThreadQueue& q) {
    std::function<void()> task;
    if (!q.tasks.empty()) {
        // The task is moved out so that the caller can release the lock before running it.
        task = std::move(q.tasks.front());
        q.tasks.pop_front();
    }
    return task;
}

// Looks for work in a fixed order: sent messages, posted messages, front-end tasks, quit,
// painting, timers. Painting and timers therefore wait until the earlier kinds are used up.
// Without wait it returns false when nothing matches; with wait it returns once it has a message.
bool next_message(MSG* out, HWND filter, UINT first, UINT last, UINT remove, bool wait) {
    auto q = current_queue();
    if (remove & PM_REMOVE) {
        std::lock_guard<std::recursive_mutex> g(lock());
        // Asking for the next message means the thread is done with its last timer message, even
        // if it was not dispatched.
        q->timer_in_hand = false;
    }
    auto started = std::chrono::steady_clock::now();
    for (;;) {
        // This must come before taking the lock, because the window procedures it runs may wait
        // for other threads.
        deliver_inbox(q);
        std::unique_lock<std::recursive_mutex> g(lock());
        bool found = false;
        // Takes the oldest message that passes both filters; those that do not match keep their
        // place.
        for (auto it = q->posted.begin(); it != q->posted.end(); ++it) {
            if (!filter_window(filter, it->hwnd) && !(it->hwnd == nullptr && !filter)) continue;
            if (!filter_range(first, last, it->message)) continue;
            *out = *it;
            if (remove & PM_REMOVE) q->posted.erase(it);
            found = true;
            break;
        }
        if (found) {
            g.unlock();
            // The keyboard hook sees a key only when it is removed, so peeking does not report it
            // twice. A nonzero result swallows the key: it has already left the queue, and the
            // loop goes on to the next message.
            if ((remove & PM_REMOVE) && is_key(out->message) &&
                (out->message == WM_KEYDOWN || out->message == WM_KEYUP || out->message == WM_SYSKEYDOWN ||
                 out->message == WM_SYSKEYUP)) {
                if (call_hooks(WH_KEYBOARD, HC_ACTION, out->wParam, out->lParam) != 0) continue;
            }
            q->last = *out;
            return true;
        }
        // A front end's task (its input, as hardware input) once the posted messages are done.
        if (!filter && first == 0 && last == 0 && (remove & PM_REMOVE)) {
            // The task runs unlocked and the search then starts again, since the task may have
            // posted messages. A filtered or non-removing call leaves tasks alone.
            if (auto task = take_task(*q)) {
                g.unlock();
                task();
                continue;
            }
        }
        if (q->quit && filter_range(first, last, WM_QUIT)) {
            *out = MSG{nullptr, WM_QUIT, WPARAM(q->quit_code), 0, now(), {}};
            // Without PM_REMOVE the flag stays, so the next call reports WM_QUIT again.
            if (remove & PM_REMOVE) q->quit = false;
            q->last = *out;
            return true;
        }
        if (filter_range(first, last, WM_PAINT)) {
            // WM_PAINT is made on demand from the windows' update flags. PM_REMOVE does not clear
            // them, so the message comes back until the window is validated or painted.
            if (HWND p = paint_candidate(q->thread, filter)) {
                POINT pt;
                GetCursorPos(&pt);
                *out = MSG{p, WM_PAINT, 0, 0, now(), pt};
                q->last = *out;
                return true;
            }
        }
        DWORD t = now();
        Timer* due = nullptr;
        for (auto& tm : q->timers) {
            if (tm.hwnd && !filter_window(filter, tm.hwnd)) continue;
            // The signed difference survives the clock's wrap: with due 0xFFFFFFF0 and t
            // 0x00000010 it is 32, so the timer is due, while a plain comparison would say it is
            // not.
            if (int32_t(t - tm.due) < 0) continue;
            // Among several due timers the one that has waited longest goes first.
            if (!due || int32_t(tm.due - due->due) < 0) due = &tm;
        }
        if (due && filter_range(first, last, WM_TIMER)) {
            POINT pt;
            GetCursorPos(&pt);
            *out = MSG{due->hwnd, WM_TIMER, due->id, LPARAM(reinterpret_cast<uintptr_t>(due->fn)), t, pt};
            if (remove & PM_REMOVE) {
                // The next period counts from now, so missed periods merge into one message. A 100
                // ms timer due at 1000 but fetched at 1350 fires once and is next due at 1450.
                due->due = t + due->elapse;
                q->timer_in_hand = true;
            }
            q->last = *out;
            return true;
        }
        if (!wait) return false;
        // Nothing to do: wait for a message, a sent message or the next timer.
        DWORD vt;
        bool virt = layer::virtual_clock(vt);
        auto limit = std::chrono::milliseconds(100);
        // With the real clock the sleep ends at the next timer, but lasts at most 100 ms: 30 ms
        // left gives 30, 250 gives 100. A timer that is overdue but filtered out gives a negative
        // value, raised to 1. Virtual due times say nothing about real waiting, so they are not
        // used here.
        if (!virt && !q->timers.empty()) {
            int32_t soonest = INT32_MAX;
            for (auto& tm : q->timers) soonest = std::min(soonest, int32_t(tm.due - t));
            if (soonest < 100) limit = std::chrono::milliseconds(std::max(soonest, 1));
        }
        // The 20 s are real time. Returning WM_QUIT lets the message loop end, so a test fails
        // instead of hanging.
        if (virt && std::chrono::steady_clock::now() - started > std::chrono::seconds(20)) {
            g.unlock();
            testing_fail("GetMessage waited 20 s for a message while the virtual clock is on");
            *out = MSG{nullptr, WM_QUIT, 0, 0, now(), {}};
            return true;
        }
        // Releases the lock while sleeping, so other threads can add work and notify.
        q->cv.wait_for(g, limit);
    }
}

}  // namespace

namespace winlayer {

// Hands a task to another thread, which runs it inside next_message when it has no posted messages
// left. False means the thread has no queue, and the task is dropped.
bool post_task(DWORD thread, std::function<void()> task) {
    auto q = queue_of(thread);
    if (!q) return false;
    std::lock_guard<std::recursive_mutex> g(lock());
    q->tasks.push_back(std::move(task));
    q->cv.notify_all();
    return true;
}

}  // namespace winlayer

WINBASEAPI BOOL WINAPI GetMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last) {
    if (!msg) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return -1;
    }
    // An unknown window returns -1, which counts as true in a plain while (GetMessageW(...)) loop;
    // callers must test for it.
    if (hwnd && !find(hwnd)) return -1;
    next_message(msg, hwnd, first, last, PM_REMOVE, true);
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

WINBASEAPI BOOL WINAPI PeekMessageW(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (!msg) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (hwnd && !find(hwnd)) return FALSE;
    return next_message(msg, hwnd, first, last, remove, false) ? TRUE : FALSE;
}

WINBASEAPI DWORD WINAPI GetMessagePos(void) {
    auto q = current_queue();
    // Packs x into the low word and y into the high word, taken from the message last retrieved by
    // this thread.
    return DWORD(MAKELONG(q->last.pt.x, q->last.pt.y));
}

WINBASEAPI LONG WINAPI GetMessageTime(void) { return LONG(current_queue()->last.time); }

namespace {
// One table for all threads, indexed by virtual key: bit 0x80 means the key is down, bit 1 is the
// toggle state.
BYTE g_keys[256];
bool g_alt_alone = false;
}  // namespace

namespace user {
BYTE* key_state() { return g_keys; }
bool& alt_alone() { return g_alt_alone; }
}  // namespace user

WINBASEAPI BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
    UINT vk = UINT(msg->wParam);
    bool shift = g_keys[VK_SHIFT] & 0x80;
    bool ctrl = g_keys[VK_CONTROL] & 0x80;
    WCHAR c = 0;
    // With Ctrl, letters become control codes, so Ctrl+C gives 'C' - 'A' + 1 = 3. Without Shift,
    // adding 0x20 turns 'A' (0x41) into 'a' (0x61).
    if (vk >= 'A' && vk <= 'Z') c = ctrl ? WCHAR(vk - 'A' + 1) : (shift ? WCHAR(vk) : WCHAR(vk + 0x20));
    else if (vk >= '0' && vk <= '9' && !ctrl) c = WCHAR(vk);
    else if (vk == VK_SPACE) c = u' ';
    else if (vk == VK_RETURN) c = u'\r';
    else if (vk == VK_BACK) c = 8;
    else if (vk == VK_TAB) c = u'\t';
    else if (vk == VK_ESCAPE) c = 27;
    // Keys without a character in this mapping, such as the arrows, post nothing.
    if (!c) return FALSE;
    UINT m = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    auto q = current_queue();
    std::lock_guard<std::recursive_mutex> g(lock());
    // The character goes to the front so that it directly follows its key. With A and B both
    // waiting, removing A and translating it yields 'a' before the key message of B.
    q->posted.push_front(MSG{msg->hwnd, m, c, msg->lParam, msg->time, msg->pt});
    return TRUE;
}

namespace {

LRESULT dispatch(const MSG* msg) {
    // A timer with a callback carries the function in lParam and bypasses the window procedure.
    // The callback is skipped if its window has been destroyed since.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto fn = reinterpret_cast<TIMERPROC>(uintptr_t(uint32_t(msg->lParam)));
        if (msg->hwnd && !peek(msg->hwnd)) return 0;
        fn(msg->hwnd, WM_TIMER, msg->wParam, now());
        return 0;
    }
    if (!msg->hwnd) return 0;
    auto w = find(msg->hwnd);
    if (!w) return 0;
    // A message for another thread's window is refused, not forwarded as send would do.
    if (w->thread != GetCurrentThreadId()) {
        layer::set_error(ERROR_WINDOW_OF_OTHER_THREAD);
        return 0;
    }
    // While the window's own scroll bar is pressed its tracking takes the mouse.
    if (take_window_scroll_message(*msg)) return 0;
    LRESULT r = call_window(w, msg->message, msg->wParam, msg->lParam);
    if (msg->message == WM_PAINT && peek(msg->hwnd) && (w->update || w->nc_update)) {
        // A WM_PAINT handler that did not validate: the window stops asking.
        w->update = w->nc_update = false;
    }
    return r;
}

}  // namespace

// Wraps dispatch so that timer_in_hand is cleared whichever way dispatch returns.
WINBASEAPI LRESULT WINAPI DispatchMessageW(const MSG* msg) {
    if (!msg) return 0;
    LRESULT r = dispatch(msg);
    if (msg->message == WM_TIMER) {
        auto q = current_queue();
        std::lock_guard<std::recursive_mutex> g(lock());
        q->timer_in_hand = false;
    }
    return r;
}

// ---- Timers --------------------------------------------------------------------------------
WINBASEAPI UINT_PTR WINAPI SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC fn) {
    std::shared_ptr<ThreadQueue> q;
    if (hwnd) {
        auto w = find(hwnd);
        if (!w) return 0;
        // The timer belongs to the window's queue, so it fires on the window's thread even if
        // another thread sets it.
        q = w->queue;
    } else {
        q = current_queue();
    }
    // With an elapse of 0 the timer would be due again at once, and a loop that peeks until
    // nothing is left would not end.
    elapse = std::max<UINT>(elapse, 10);
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!hwnd) {
        // Timers without a window get an id of their own, unless id names one of them.
        bool exists = false;
        for (auto& t : q->timers)
            if (!t.hwnd && t.id == id && id) exists = true;
        if (!exists) {
            static UINT_PTR next = 0x100;
            // The counter is shared by all threads and changed under the lock; the first id given
            // out is 0x101.
            id = ++next;
        }
    }
    // Setting a timer with the same window and id restarts it with the new period and callback
    // instead of adding a second one.
    for (auto& t : q->timers)
        if (t.hwnd == hwnd && t.id == id) {
            t.elapse = elapse;
            t.due = now() + elapse;
            t.fn = fn;
            // A window timer with id 0 reports 1, because 0 would mean failure. It is still stored
            // under id 0, and KillTimer needs that id.
            return hwnd ? (id ? id : 1) : id;
        }
    q->timers.push_back(Timer{hwnd, id, elapse, now() + elapse, fn});
    return hwnd ? (id ? id : 1) : id;
}

WINBASEAPI BOOL WINAPI KillTimer(HWND hwnd, UINT_PTR id) {
    std::shared_ptr<ThreadQueue> q = current_queue();
    if (hwnd) {
        auto w = peek(hwnd);
        // For a window that no longer exists the search stays in the caller's queue.
        if (w) q = w->queue;
    }
    std::lock_guard<std::recursive_mutex> g(lock());
    auto& ts = q->timers;
    auto it = std::find_if(ts.begin(), ts.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == ts.end()) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ts.erase(it);
    // A WM_TIMER already in the queue goes too.
    auto& p = q->posted;
    p.erase(std::remove_if(p.begin(), p.end(),
                           [&](const MSG& m) { return m.message == WM_TIMER && m.hwnd == hwnd && m.wParam == id; }),
            p.end());
    return TRUE;
}

namespace user {

// Removes what still refers to a window from its queue: timers, posted messages, and the focus,
// active and capture entries. These are cleared silently, with no WM_KILLFOCUS or
// WM_CAPTURECHANGED.
void forget_window(Window& w) {
    std::lock_guard<std::recursive_mutex> g(lock());
    HWND h = w.handle;
    if (w.queue) {
        auto& ts = w.queue->timers;
        ts.erase(std::remove_if(ts.begin(), ts.end(), [&](const Timer& t) { return t.hwnd == h; }), ts.end());
        auto& p = w.queue->posted;
        p.erase(std::remove_if(p.begin(), p.end(), [&](const MSG& m) { return m.hwnd == h; }), p.end());
        auto in = w.queue->input;
        if (in->focus == h) in->focus = nullptr;
        if (in->active == h) in->active = nullptr;
        if (in->capture == h) in->capture = nullptr;
    }
    // With the flags off, paint_candidate does not choose the window any more.
    w.update = w.nc_update = false;
}

// ---- Activation and focus ------------------------------------------------------------------
HWND set_active(HWND hwnd, bool by_mouse) {
    auto q = current_queue();
    auto in = q->input;
    std::shared_ptr<Window> w;
    if (hwnd) {
        w = find(hwnd);
        if (!w) return nullptr;
        // Activation applies to top-level windows, so a child stands for the one that contains it.
        Window* t = top_level(w.get());
        if (!t) return nullptr;
        hwnd = t->handle;
        w = peek(hwnd);
    }
    HWND old = in->active;
    if (old == hwnd) return old;
    // A hook can refuse; nothing has changed at this point, and the caller gets null.
    if (call_hooks(WH_CBT, HCBT_ACTIVATE, WPARAM(reinterpret_cast<uintptr_t>(hwnd)), 0) != 0) return nullptr;
    if (auto o = peek(old)) {
        send(old, WM_NCACTIVATE, FALSE, 0);
        // The old window may have been destroyed while handling WM_NCACTIVATE, so it is looked up
        // again before the second message.
        if (peek(old)) send(old, WM_ACTIVATE, MAKELONG(WA_INACTIVE, 0), LPARAM(reinterpret_cast<uintptr_t>(hwnd)));
    }
    in->active = hwnd;
    if (w && peek(hwnd)) {
        {
            // Moves the window to the front of the desktop's list, but behind topmost windows
            // unless it is topmost itself. With T topmost, activating B in {T, A, B} gives {T, B,
            // A}.
            std::lock_guard<std::recursive_mutex> g(lock());
            auto& k = desktop()->children;
            k.erase(std::remove(k.begin(), k.end(), w.get()), k.end());
            auto pos = k.begin();
            if (!(w->ex_style & WS_EX_TOPMOST))
                while (pos != k.end() && ((*pos)->ex_style & WS_EX_TOPMOST)) ++pos;
            k.insert(pos, w.get());
            Window* root = w.get();
            while (root->owner) root = root->owner;
            // The outermost owner remembers which window of its group was active last.
            root->last_active = hwnd;
        }
        send(hwnd, WM_NCACTIVATE, TRUE, 0);
        if (peek(hwnd))
            send(hwnd, WM_ACTIVATE, MAKELONG(by_mouse ? WA_CLICKACTIVE : WA_ACTIVE, 0),
                 LPARAM(reinterpret_cast<uintptr_t>(old)));
    } else if (in->focus) {
        // Reached when there is nothing to activate, or when the window died while the old one was
        // being deactivated: the focus is cleared as well.
        set_focus(nullptr);
    }
    return old;
}

HWND set_focus(HWND hwnd) {
    auto q = current_queue();
    auto in = q->input;
    if (hwnd) {
        auto w = find(hwnd);
        if (!w) return nullptr;
        if (w->style & WS_DISABLED) return nullptr;
        Window* t = top_level(w.get());
        if (t && in->active != t->handle) {
            // The focus window must lie in the active top-level window, so that one is activated
            // first. Its handlers may destroy hwnd or move the focus, so hwnd is checked again and
            // old is read only afterwards.
            set_active(t->handle, false);
            if (!peek(hwnd)) return nullptr;
        }
    }
    HWND old = in->focus;
    if (old == hwnd) return old;
    if (call_hooks(WH_CBT, HCBT_SETFOCUS, WPARAM(reinterpret_cast<uintptr_t>(hwnd)),
                   LPARAM(reinterpret_cast<uintptr_t>(old))) != 0)
        return nullptr;
    // During WM_KILLFOCUS GetFocus still returns the old window; the state changes between the two
    // messages, so WM_SETFOCUS sees the new one.
    if (old && peek(old)) send(old, WM_KILLFOCUS, WPARAM(reinterpret_cast<uintptr_t>(hwnd)), 0);
    in->focus = hwnd;
    if (hwnd && peek(hwnd) && in->focus == hwnd) send(hwnd, WM_SETFOCUS, WPARAM(reinterpret_cast<uintptr_t>(old)), 0);
    return old;
}

}  // namespace user

WINBASEAPI HWND WINAPI SetActiveWindow(HWND hwnd) { return set_active(hwnd, false); }
WINBASEAPI HWND WINAPI GetActiveWindow(void) { return current_queue()->input->active; }
WINBASEAPI BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    if (!find(hwnd)) return FALSE;
    // The result is ignored: TRUE means the window exists, not that a hook allowed the activation.
    set_active(hwnd, false);
    return TRUE;
}
// There is no separate foreground state; this is the active window of the caller's input state.
WINBASEAPI HWND WINAPI GetForegroundWindow(void) { return current_queue()->input->active; }
WINBASEAPI HWND WINAPI SetFocus(HWND hwnd) { return set_focus(hwnd); }
WINBASEAPI HWND WINAPI GetFocus(void) { return current_queue()->input->focus; }

WINBASEAPI HWND WINAPI SetCapture(HWND hwnd) {
    auto w = find(hwnd);
    if (!w) return nullptr;
    auto in = current_queue()->input;
    HWND old = in->capture;
    // The capture changes before the old window is told, so its handler already sees the new
    // holder through GetCapture.
    in->capture = hwnd;
    if (old && old != hwnd && peek(old)) send(old, WM_CAPTURECHANGED, 0, LPARAM(reinterpret_cast<uintptr_t>(hwnd)));
    return old;
}

WINBASEAPI BOOL WINAPI ReleaseCapture(void) {
    auto in = current_queue()->input;
    HWND old = in->capture;
    in->capture = nullptr;
    if (old && peek(old)) send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

WINBASEAPI HWND WINAPI GetCapture(void) { return current_queue()->input->capture; }

WINBASEAPI BOOL WINAPI AttachThreadInput(DWORD attach, DWORD to, BOOL on) {
    auto a = attach == GetCurrentThreadId() ? current_queue() : queue_of(attach);
    auto b = to == GetCurrentThreadId() ? current_queue() : queue_of(to);
    if (!a || !b || a == b) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::recursive_mutex> g(lock());
    // From now on both threads see the same active, focus and capture windows, and what the first
    // thread had before is dropped. Detaching gives it a fresh, empty state, and does nothing if
    // the two were not sharing.
    if (on) a->input = b->input;
    else if (a->input == b->input) a->input = std::make_shared<InputState>();
    return TRUE;
}

WINBASEAPI SHORT WINAPI GetKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    BYTE s = g_keys[vk];
    // Moves the down bit to the sign bit, so a pressed key tests as negative. A table value of
    // 0x81 (down and toggled) gives 0x8001.
    return SHORT(((s & 0x80) ? 0x8000 : 0) | (s & 1));
}

WINBASEAPI SHORT WINAPI GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255) return 0;
    return SHORT((g_keys[vk] & 0x80) ? 0x8000 : 0);
}

WINBASEAPI BOOL WINAPI GetKeyboardState(PBYTE state) {
    if (!state) return FALSE;
    std::memcpy(state, g_keys, 256);
    return TRUE;
}

// ---- Cursor --------------------------------------------------------------------------------
namespace user {
// One position for the whole process; GetCursorPos returns it, and posted, paint and timer
// messages are stamped with it.
POINT g_cursor_pos{0, 0};
}

WINBASEAPI BOOL WINAPI GetCursorPos(LPPOINT pt) {
    if (!pt) return FALSE;
    *pt = g_cursor_pos;
    return TRUE;
}

WINBASEAPI HCURSOR WINAPI SetCursor(HCURSOR cursor) {
    auto q = current_queue();
    // Each thread queue has its own cursor, so setting it does not affect other threads.
    HCURSOR old = q->cursor;
    q->cursor = cursor;
    return old;
}

WINBASEAPI HCURSOR WINAPI GetCursor(void) { return current_queue()->cursor; }

WINBASEAPI BOOL WINAPI MessageBeep(UINT type) {
    char line[48];
    std::snprintf(line, sizeof line, "MessageBeep(%u)", type);
    // The beep is recorded in the test log instead of being played.
    testing_log_call(line);
    return TRUE;
}

// ---- Clipboard -----------------------------------------------------------------------------
namespace {
// Holds a single text handle. Once set, the memory belongs to the clipboard, which frees it when
// the text is replaced or emptied. Closing keeps the text.
struct Clipboard {
    DWORD owner_thread = 0;
    bool open = false;
    HANDLE text = nullptr;
} g_clip;
}  // namespace

WINBASEAPI BOOL WINAPI OpenClipboard(HWND owner) {
    std::lock_guard<std::recursive_mutex> g(lock());
    // The thread that has the clipboard open may open it again, but opens are not counted: one
    // CloseClipboard closes it.
    if (g_clip.open && g_clip.owner_thread != GetCurrentThreadId()) {
        layer::set_error(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    g_clip.open = true;
    g_clip.owner_thread = GetCurrentThreadId();
    return TRUE;
}

WINBASEAPI BOOL WINAPI EmptyClipboard(void) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!g_clip.open || g_clip.owner_thread != GetCurrentThreadId()) {
        layer::set_error(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    if (g_clip.text) GlobalFree(g_clip.text);
    g_clip.text = nullptr;
    return TRUE;
}

WINBASEAPI HANDLE WINAPI SetClipboardData(UINT format, HANDLE mem) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!g_clip.open || g_clip.owner_thread != GetCurrentThreadId()) {
        layer::set_error(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    if (format != CF_UNICODETEXT || !mem) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Setting the handle that is already stored must not free it, or the clipboard would keep a
    // dead handle.
    if (g_clip.text && g_clip.text != mem) GlobalFree(g_clip.text);
    g_clip.text = mem;
    return mem;
}

WINBASEAPI HANDLE WINAPI GetClipboardData(UINT format) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!g_clip.open || g_clip.owner_thread != GetCurrentThreadId()) {
        layer::set_error(ERROR_CLIPBOARD_NOT_OPEN);
        return nullptr;
    }
    // Returns the stored handle itself, not a copy; the clipboard still owns it, so the caller
    // must not free it.
    return format == CF_UNICODETEXT ? g_clip.text : nullptr;
}

WINBASEAPI BOOL WINAPI IsClipboardFormatAvailable(UINT format) {
    std::lock_guard<std::recursive_mutex> g(lock());
    // Needs no open clipboard, unlike the calls that read or change the text.
    return format == CF_UNICODETEXT && g_clip.text;
}

WINBASEAPI BOOL WINAPI CloseClipboard(void) {
    std::lock_guard<std::recursive_mutex> g(lock());
    if (!g_clip.open || g_clip.owner_thread != GetCurrentThreadId()) {
        layer::set_error(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    g_clip.open = false;
    return TRUE;
}

// ---- Invalidation --------------------------------------------------------------------------
namespace {
// Adds a part of the client area to the window's update region. A null r means the whole client
// area; a part outside it, or an empty one, changes nothing.
void add_update(Window& w, const RECT* r, bool erase) {
    RECT cr{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
    RECT add = cr;
    if (r && !IntersectRect(&add, r, &cr)) return;
    if (IsRectEmpty(&add)) return;
    // The region is kept as one bounding rectangle: {0,0,10,10} and {50,50,60,60} together become
    // {0,0,60,60}, including the area between them.
    if (w.update) UnionRect(&w.update_rect, &w.update_rect, &add);
    else w.update_rect = add;
    w.update = true;
    // Once one request asks for erasing, later ones without it do not cancel that.
    w.erase = w.erase || erase;
}

// Invalidates a window and, if children is set, the visible children that the area touches. A
// hidden child is skipped with everything below it.
void invalidate_tree(Window& w, const RECT* r, bool erase, bool children) {
    add_update(w, r, erase);
    if (!children) return;
    for (Window* c : w.children) {
        if (!(c->style & WS_VISIBLE)) continue;
        RECT cr = c->rect;  // in w's client coordinates
        RECT area{0, 0, w.client.right - w.client.left, w.client.bottom - w.client.top};
        if (r) area = *r;
        RECT hit;
        if (!IntersectRect(&hit, &area, &cr)) continue;
        // Converts from the parent's client coordinates to the child's. With a child rect of
        // {20,20,120,70}, a client origin of 22,22 and r {0,0,50,50}, hit goes from {20,20,50,50}
        // to {-2,-2,28,28}; add_update then clips it to {0,0,28,28}.
        OffsetRect(&hit, -(c->client.left), -(c->client.top));
        c->nc_update = true;
        // A child with WS_CLIPCHILDREN is invalidated itself, but its own children are left out.
        invalidate_tree(*c, &hit, erase, !(c->style & WS_CLIPCHILDREN));
    }
}
}  // namespace

WINBASEAPI BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    if (!hwnd) {
        // A null window means all top-level windows, each invalidated in full with its frame and
        // children; rect is ignored.
        for (auto& t : all_windows())
            if (t->parent && is_desktop(t->parent)) {
                t->nc_update = true;
                invalidate_tree(*t, nullptr, erase, true);
            }
        return TRUE;
    }
    auto w = find(hwnd);
    if (!w) return FALSE;
    std::lock_guard<std::recursive_mutex> g(lock());
    invalidate_tree(*w, rect, erase != FALSE, !(w->style & WS_CLIPCHILDREN));
    // Wakes a thread waiting in GetMessageW so that it finds the window to paint.
    if (w->queue) w->queue->cv.notify_all();
    return TRUE;
}

WINBASEAPI BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect) {
    auto w = find(hwnd);
    if (!w) return FALSE;
    if (!rect) {
        w->update = false;
        w->erase = false;
        return TRUE;
    }
    RECT r = w->update_rect;
    // The update area is cleared only if rect covers all of it; a smaller rect removes nothing.
    // With {0,0,60,60} pending, validating {0,0,60,30} leaves the full rectangle. The frame flag
    // nc_update is not touched.
    if (rect->left <= r.left && rect->top <= r.top && rect->right >= r.right && rect->bottom >= r.bottom) {
        w->update = false;
        w->erase = false;
    }
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
    auto w = find(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->update ? w->update_rect : RECT{0, 0, 0, 0};
    return w->update ? TRUE : FALSE;
}

WINBASEAPI BOOL WINAPI UpdateWindow(HWND hwnd) {
    auto w = find(hwnd);
    if (!w) return FALSE;
    // Handles are collected first and checked again before use, because a paint handler may
    // destroy windows or validate others.
    std::vector<HWND> todo;
    for_each_descendant(w.get(), [&](Window* c) {
        if ((c->update || c->nc_update) && visible_chain(*c)) todo.push_back(c->handle);
    });
    for (HWND h : todo) {
        auto c = peek(h);
        if (c && (c->update || c->nc_update)) {
            // WM_PAINT is sent directly, so it is handled before this function returns and ahead
            // of posted messages.
            send(h, WM_PAINT, 0, 0);
            // As in dispatch, a handler that did not validate does not leave the window asking for
            // paint.
            if (peek(h)) c->update = c->nc_update = false;
        }
    }
    return TRUE;
}

WINBASEAPI BOOL WINAPI RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
    if (hwnd && !find(hwnd)) return FALSE;
    if (flags & RDW_INVALIDATE) {
        if (hwnd) {
            auto w = peek(hwnd);
            std::lock_guard<std::recursive_mutex> g(lock());
            if (flags & RDW_FRAME) w->nc_update = true;
            // RDW_ALLCHILDREN wins over both RDW_NOCHILDREN and WS_CLIPCHILDREN; with neither flag
            // the window's style decides. This covers the direct children; below them
            // invalidate_tree goes by each child's own style.
            invalidate_tree(*w, rect, (flags & RDW_ERASE) != 0,
                            (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN)));
        } else {
            InvalidateRect(nullptr, rect, (flags & RDW_ERASE) != 0);
        }
    }
    if (flags & RDW_VALIDATE) ValidateRect(hwnd, rect);
    // This comes last, so that the area invalidated above is painted in the same call.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
        if (hwnd) UpdateWindow(hwnd);
    }
    return TRUE;
}

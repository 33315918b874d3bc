// Processes, threads and events.
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "handles.h"
#include "layer.h"
#include "path_util.h"
#include "win/kernel.h"

// Starts native programs, threads and events for the Win32 calls and gives them out as handles to
// kernel objects. CreateProcessW finds the program, splits the line into argv, forks, and wraps
// the child's pid in a ProcessObject, which waits and exit-code queries poll with waitpid. The
// unsplit line travels to the child in an environment variable, and GetCommandLineW there uses it
// only if it matches the real arguments. CreateThread runs thread_main on a detached pthread and
// returns once the thread has recorded its id. Named events share a map of weak references guarded
// by g_events_mu.
extern char** environ;

namespace layer {

namespace {

// Carries the line exactly as the caller wrote it, since argv no longer shows its quoting and
// spacing.
constexpr char kCommandLineVar[] = "WINLAYER_COMMAND_LINE";

bool is_space(char16_t c) { return c == u' ' || c == u'\t'; }

// Splits a command line into arguments by the rules of the C run-time: the program name runs
// to the first blank outside double quotes (quotes dropped, backslashes literal); after it,
// blanks separate arguments, 2n backslashes before a quote give n backslashes and the quote
// opens or closes a quoted part, 2n+1 give n backslashes and a literal quote, and "" inside a
// quoted part gives a literal quote and ends the part.
std::vector<std::u16string> split_command_line(std::u16string_view s) {
    std::vector<std::u16string> args;
    size_t i = 0;
    {
        std::u16string prog;
        bool quoted = false;
        // Leading blanks are not skipped here, so a line that starts with one yields an empty
        // program name. The result therefore holds at least one element, which
        // build_own_command_line relies on.
        while (i < s.size() && (quoted || !is_space(s[i]))) {
            if (s[i] == u'"') quoted = !quoted;
            else prog += s[i];
            ++i;
        }
        args.push_back(prog);
    }
    for (;;) {
        while (i < s.size() && is_space(s[i])) ++i;
        // Blanks at the end of the line add no empty argument; an empty one has to be written as a
        // pair of quotes.
        if (i >= s.size()) break;
        std::u16string arg;
        bool quoted = false;
        while (i < s.size() && (quoted || !is_space(s[i]))) {
            if (s[i] == u'\\') {
                size_t n = 0;
                while (i < s.size() && s[i] == u'\\') ++n, ++i;
                if (i < s.size() && s[i] == u'"') {
                    // An even run leaves the quote unread, so the next round of the loop treats it
                    // as opening or closing. An odd run consumes it as a literal: three
                    // backslashes and a quote give one backslash and a quote.
                    arg.append(n / 2, u'\\');
                    if (n % 2) {
                        arg += u'"';
                        ++i;
                    }
                } else {
                    arg.append(n, u'\\');
                }
                continue;
            }
            if (s[i] == u'"') {
                // Ending the quoted part here means that a later blank separates again: "a""b c"
                // gives a"b as one argument and c as the next.
                if (quoted && i + 1 < s.size() && s[i + 1] == u'"') {
                    arg += u'"';
                    quoted = false;
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += s[i++];
        }
        args.push_back(arg);
    }
    return args;
}

// Quotes one argument so that split_command_line gives it back.
std::u16string quote_argument(const std::u16string& a) {
    // An empty argument must be quoted too, or it would vanish when the line is split.
    if (!a.empty() && a.find_first_of(u" \t\"") == std::u16string::npos) return a;
    std::u16string out = u"\"";
    size_t backslashes = 0;
    for (char16_t c : a) {
        if (c == u'\\') {
            ++backslashes;
        } else if (c == u'"') {
            out.append(backslashes + 1, u'\\');  // doubles the run before it and escapes the quote
            backslashes = 0;
        } else {
            backslashes = 0;
        }
        out += c;
    }
    out.append(backslashes, u'\\');
    out += u'"';
    return out;
}

// stat follows symbolic links, so a link to a regular file counts. Execute permission is not
// looked at here; CreateProcessW tests it afterwards and reports its own error.
bool is_program(const std::string& native) {
    struct stat st;
    return stat(native.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string exe_dir() {
    char buf[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string p(buf, size_t(n));
    return p.substr(0, p.rfind('/'));
}

bool has_extension(std::u16string_view name) {
    size_t sep = name.find_last_of(u"\\/");
    size_t dot = name.rfind(u'.');
    // A dot counts only after the last separator: dir.d\tool has no extension, while dir\tool.exe
    // has one.
    return dot != std::u16string_view::npos && (sep == std::u16string_view::npos || dot > sep);
}

// Finds the program file for a Windows name: a name with a folder maps through map_path, a
// bare name is looked for beside the calling program, in the current folder, the system
// folder and the Windows folder. ".exe" is tried when the name has no extension.
bool find_program(std::u16string name, bool add_exe, std::string& native) {
    if (name.empty()) return false;
    std::vector<std::u16string> names{name};
    // The ".exe" spelling goes in front, so for "tool" all the folders are searched for tool.exe
    // before any is searched for plain tool.
    if (add_exe && !has_extension(name)) names.insert(names.begin(), name + u".exe");
    for (const auto& n : names) {
        if (n.find_first_of(u"\\/:") != std::u16string::npos) {
            std::string p;
            if (map_path(n, p) && is_program(p)) {
                native = p;
                return true;
            }
            continue;
        }
        WCHAR sys[MAX_PATH], win[MAX_PATH];
        GetSystemDirectoryW(sys, MAX_PATH);
        GetWindowsDirectoryW(win, MAX_PATH);
        char cwd[PATH_MAX];
        // These are native paths. map_path takes a string that starts with a slash as native and
        // turns the backslash added below into a slash.
        std::vector<std::u16string> dirs{from_utf8(exe_dir())};
        if (getcwd(cwd, sizeof cwd)) dirs.push_back(from_utf8(cwd));
        dirs.push_back(sys);
        dirs.push_back(win);
        for (const auto& d : dirs) {
            if (d.empty()) continue;
            std::string p;
            if (map_path(d + u"\\" + n, p) && is_program(p)) {
                native = p;
                return true;
            }
        }
    }
    return false;
}

// The program named at the start of a command line. An unquoted name with blanks is tried
// at each blank in turn, shortest first, as Windows does.
bool program_of_command_line(std::u16string_view cl, std::string& native) {
    size_t i = 0;
    while (i < cl.size() && is_space(cl[i])) ++i;
    if (i < cl.size() && cl[i] == u'"') {
        size_t e = cl.find(u'"', i + 1);
        // Without a closing quote, the name runs to the end of the line.
        std::u16string name(cl.substr(i + 1, e == std::u16string_view::npos ? std::u16string_view::npos : e - i - 1));
        return find_program(name, true, native);
    }
    size_t start = i;
    // Each round extends the candidate from start to the next blank. For C:\my app\run.exe x, the
    // first try is C:\my, with .exe and then without, and the second is C:\my app\run.exe.
    for (;;) {
        while (i < cl.size() && !is_space(cl[i])) ++i;
        if (find_program(std::u16string(cl.substr(start, i - start)), true, native)) return true;
        if (i >= cl.size()) return false;
        while (i < cl.size() && is_space(cl[i])) ++i;
        if (i >= cl.size()) return false;
    }
}

// Owns the duty to reap one child. The status can be collected only once, so poll stores it in
// code_ under mu_, and later callers read it from there.
class ProcessObject : public KernelObject {
public:
    explicit ProcessObject(pid_t pid) : pid_(pid) {}
    ~ProcessObject() override {
        std::lock_guard<std::mutex> lock(mu_);
        if (!done_) {
            // The thread gets a copy of the pid because this object is gone by the time the child
            // ends.
            pid_t pid = pid_;
            std::thread([pid] {
                int status;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();  // reap it when it ends, so that it leaves no zombie
        }
    }
    bool waitable() const override { return true; }
    bool wait(DWORD timeout_ms) override {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        // The pause doubles from 200 microseconds up to 12.8 ms, the first value past the 10 ms
        // test. mu_ is not held while sleeping, so other threads can poll meanwhile. A timeout of
        // 0 polls once and returns.
        int pause_us = 200;
        for (;;) {
            if (poll()) return true;
            if (timeout_ms != INFINITE && std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(pause_us));
            if (pause_us < 10000) pause_us *= 2;
        }
    }
    // Whether the process has ended (reaping it on the first call that sees the end).
    bool poll() {
        std::lock_guard<std::mutex> lock(mu_);
        // Once the child is reaped, the system may give its pid to another process, so waitpid
        // must not be called for it again.
        if (done_) return true;
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            done_ = true;
            // An exit status has 8 bits, so a child that has exited cannot be mistaken for
            // STILL_ACTIVE, which is 259. A child killed by signal 11 reports 0xC000000B.
            code_ = WIFEXITED(status) ? DWORD(WEXITSTATUS(status))
                                      : WIFSIGNALED(status) ? 0xC0000000u | DWORD(WTERMSIG(status)) : 1;
        } else if (r < 0 && errno == ECHILD) {
            done_ = true;  // reaped elsewhere: the code is unknown
            code_ = 0;
        }
        return done_;
    }
    // Reading code_ without mu_ works because it no longer changes after poll has returned true.
    DWORD exit_code() { return poll() ? code_ : STILL_ACTIVE; }
    pid_t pid() const { return pid_; }

private:
    std::mutex mu_;
    pid_t pid_;
    bool done_ = false;
    DWORD code_ = STILL_ACTIVE;
};

// The main thread of a started process: signalled when the process ends.
class ProcessThreadObject : public KernelObject {
public:
    explicit ProcessThreadObject(std::shared_ptr<ProcessObject> p) : process_(std::move(p)) {}
    bool waitable() const override { return true; }
    bool wait(DWORD timeout_ms) override { return process_->wait(timeout_ms); }

private:
    // Shares ownership, so the ProcessObject and its stored exit code outlive the process handle
    // while this object exists.
    std::shared_ptr<ProcessObject> process_;
};

// Manual-reset and initially unsignalled: once the thread ends it stays signalled, for all present
// and later waiters.
class ThreadObject : public SignalObject {
public:
    ThreadObject() : SignalObject(true, false) {}
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID parameter = nullptr;
    DWORD exit_code = STILL_ACTIVE;
    DWORD tid = 0;
    std::mutex start_mu;
    std::condition_variable started_cv;
    bool started = false;
    // CreateThread points this at the object itself, so the object cannot die before the new
    // thread takes its own reference. thread_main moves it out, which also breaks the cycle.
    std::shared_ptr<ThreadObject> self;  // kept by the running thread
};

class EventObject : public SignalObject {
public:
    using SignalObject::SignalObject;
};

std::mutex g_events_mu;
// Weak references, so that a name alone does not keep its event alive.
std::map<std::u16string, std::weak_ptr<EventObject>> g_named_events;

void* thread_main(void* arg) {
    auto* t = static_cast<ThreadObject*>(arg);
    std::shared_ptr<ThreadObject> keep;
    {
        std::lock_guard<std::mutex> lock(t->start_mu);
        // From here the running thread owns a reference, and the object survives even if the
        // creator drops its handle at once.
        keep = std::move(t->self);
        t->tid = DWORD(syscall(SYS_gettid));
        t->started = true;
    }
    t->started_cv.notify_all();
    DWORD code = t->start(t->parameter);
    // The code is stored before set, so whoever is woken by the signal finds the final value.
    t->exit_code = code;
    t->set();
    return nullptr;
}

std::u16string build_own_command_line() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::u16string> args;
    size_t i = 0;
    while (i < raw.size()) {
        // The arguments in /proc/self/cmdline each end in a zero byte. Two in a row mean an empty
        // argument, which is kept so that the counts compare correctly.
        size_t e = raw.find('\0', i);
        if (e == std::string::npos) e = raw.size();
        args.push_back(from_utf8(raw.substr(i, e - i)));
        i = e + 1;
    }
    std::u16string env_line;
    if (const char* v = getenv(kCommandLineVar)) env_line = from_utf8(v);
    if (!env_line.empty()) {
        // Trust the line handed down by CreateProcessW only when it still describes this
        // process's arguments.
        auto parsed = split_command_line(env_line);
        // The sizes are compared first, which keeps the ranges equally long and args non-empty.
        // The program name itself is left out of the comparison.
        if (parsed.size() == args.size() && std::equal(parsed.begin() + 1, parsed.end(), args.begin() + 1))
            return env_line;
    }
    std::u16string line;
    for (size_t k = 0; k < args.size(); ++k) {
        if (k) line += u' ';
        line += quote_argument(args[k]);
    }
    return line;
}

}  // namespace

}  // namespace layer

using namespace layer;

WINBASEAPI BOOL WINAPI CreateProcessW(LPCWSTR application_name, LPWSTR command_line,
                                      LPSECURITY_ATTRIBUTES process_attributes,
                                      LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles,
                                      DWORD creation_flags, LPVOID environment, LPCWSTR current_directory,
                                      LPSTARTUPINFOW startup_info, LPPROCESS_INFORMATION process_information) {
    if ((!application_name && !command_line) || !process_information) {
        set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if ((creation_flags & CREATE_SUSPENDED) || environment) {
        set_error(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::u16string line = command_line ? std::u16string(command_line) : std::u16string(application_name);
    std::string program;
    bool found = application_name ? find_program(application_name, false, program)
                                  : program_of_command_line(line, program);
    if (!found) {
        set_error(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (access(program.c_str(), X_OK) != 0) {
        set_error(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::string cwd;
    if (current_directory) {
        struct stat st;
        if (!map_path(current_directory, cwd) || stat(cwd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            set_error(ERROR_DIRECTORY);
            return FALSE;
        }
    }

    // Everything the child needs is prepared before fork.
    std::vector<std::string> args;
    // argv comes from the line alone, so argv[0] is the name as written there and not the path of
    // the program found.
    for (const auto& a : split_command_line(line)) args.push_back(to_utf8(a));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string line_var = std::string(kCommandLineVar) + "=" + to_utf8(line);
    std::vector<char*> envp;
    const size_t name_len = strlen(kCommandLineVar);
    // Drops an inherited copy, so that the child sees only the line added below. The test for '='
    // keeps variables whose names merely begin the same way.
    for (char** e = environ; e && *e; ++e)
        if (strncmp(*e, kCommandLineVar, name_len) != 0 || (*e)[name_len] != '=') envp.push_back(*e);
    envp.push_back(line_var.data());
    envp.push_back(nullptr);

    int report[2];
    // The pipe tells a failed start from a good one. A successful execve closes the child's write
    // end through O_CLOEXEC, and the parent reads end of file; on failure the child writes its
    // errno first.
    if (pipe2(report, O_CLOEXEC) != 0) {
        set_error(error_from_errno(errno));
        return FALSE;
    }
    pid_t pid = fork();
    if (pid < 0) {
        int err = errno;
        close(report[0]);
        close(report[1]);
        set_error(error_from_errno(err));
        return FALSE;
    }
    // Another thread may have held the heap lock at the moment of fork, so the child makes only
    // plain system calls here and allocates nothing.
    if (pid == 0) {
        int err = 0;
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) err = errno;
        if (!err) {
            execve(program.c_str(), argv.data(), envp.data());
            err = errno;
        }
        ssize_t ignored = write(report[1], &err, sizeof err);
        (void)ignored;
        // _exit skips the exit handlers and stream flushing that belong to the parent's copy of
        // the state.
        _exit(127);
    }
    // The parent's own write end must be closed before reading, or the read would never see end of
    // file.
    close(report[1]);
    int child_err = 0;
    ssize_t n;
    while ((n = read(report[0], &child_err, sizeof child_err)) < 0 && errno == EINTR) {
    }
    close(report[0]);
    if (n > 0) {
        int status;
        // No ProcessObject exists for this child yet, so it is reaped here.
        waitpid(pid, &status, 0);
        set_error(child_err == ENOEXEC ? ERROR_BAD_EXE_FORMAT
                  : child_err == ENOENT ? ERROR_FILE_NOT_FOUND
                                        : error_from_errno(child_err));
        return FALSE;
    }
    auto proc = std::make_shared<ProcessObject>(pid);
    process_information->hProcess = register_handle(proc);
    process_information->hThread = register_handle(std::make_shared<ProcessThreadObject>(proc));
    process_information->dwProcessId = DWORD(pid);
    // On Linux the main thread's id equals the process id, so this matches what GetCurrentThreadId
    // returns in the child's main thread.
    process_information->dwThreadId = DWORD(pid);
    set_error(ERROR_SUCCESS);
    return TRUE;
}

WINBASEAPI BOOL WINAPI GetExitCodeProcess(HANDLE process, LPDWORD exit_code) {
    auto p = lookup_handle_as<ProcessObject>(process);
    if (!p || !exit_code) {
        set_error(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *exit_code = p->exit_code();
    return TRUE;
}

WINBASEAPI LPWSTR WINAPI GetCommandLineW(void) {
    // Built once, on the first call, and never freed. Callers all get the same writable buffer, so
    // a change made by one is seen by the others.
    static std::u16string* line = new std::u16string(build_own_command_line());
    return line->data();
}

WINBASEAPI DWORD WINAPI GetCurrentProcessId(void) { return DWORD(getpid()); }

WINBASEAPI DWORD WINAPI GetCurrentThreadId(void) { return DWORD(syscall(SYS_gettid)); }

WINBASEAPI HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stack_size,
                                      LPTHREAD_START_ROUTINE start, LPVOID parameter, DWORD creation_flags,
                                      LPDWORD thread_id) {
    if (!start) {
        set_error(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (creation_flags & CREATE_SUSPENDED) {
        set_error(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto t = std::make_shared<ThreadObject>();
    t->start = start;
    t->parameter = parameter;
    t->self = t;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stack_size) {
        // Rounds up to whole 64 KB units: 100000 bytes become 131072. A stack_size of 0 leaves the
        // pthread default.
        size_t size = (size_t(stack_size) + 0xFFFF) & ~size_t(0xFFFF);
        if (size < size_t(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
        pthread_attr_setstacksize(&attr, size);
    }
    pthread_t th;
    int rc = pthread_create(&th, &attr, thread_main, t.get());
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        // No thread will run to take this reference, so without the reset the object would keep
        // itself alive for good.
        t->self.reset();
        set_error(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : error_from_errno(rc));
        return nullptr;
    }
    {
        std::unique_lock<std::mutex> lock(t->start_mu);
        // Waits until the thread has stored its tid, which is read below. The started flag covers
        // a thread that signalled before this wait began.
        t->started_cv.wait(lock, [&] { return t->started; });
    }
    if (thread_id) *thread_id = t->tid;
    return register_handle(t);
}

WINBASEAPI HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset, BOOL initial_state,
                                      LPCWSTR name) {
    if (!name || !*name) {
        set_error(ERROR_SUCCESS);
        return register_handle(std::make_shared<EventObject>(manual_reset != FALSE, initial_state != FALSE));
    }
    // Named events are shared within the process.
    std::lock_guard<std::mutex> lock(g_events_mu);
    auto& slot = g_named_events[std::u16string(name)];
    if (auto existing = slot.lock()) {
        // The call still succeeds. The existing event keeps its own reset mode and state, and the
        // arguments given here have no effect.
        set_error(ERROR_ALREADY_EXISTS);
        return register_handle(existing);
    }
    auto e = std::make_shared<EventObject>(manual_reset != FALSE, initial_state != FALSE);
    // Reuses the slot when the former event of this name has died, so the name starts afresh with
    // the new settings.
    slot = e;
    set_error(ERROR_SUCCESS);
    return register_handle(e);
}

WINBASEAPI BOOL WINAPI SetEvent(HANDLE event) {
    auto e = lookup_handle_as<EventObject>(event);
    if (!e) {
        set_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->set();
    return TRUE;
}

WINBASEAPI BOOL WINAPI ResetEvent(HANDLE event) {
    auto e = lookup_handle_as<EventObject>(event);
    if (!e) {
        set_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    e->reset();
    return TRUE;
}

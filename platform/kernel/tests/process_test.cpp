// Processes, threads, events and waiting.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "windows.h"

namespace fs = std::filesystem;
using testsupport::layer_root;
using testsupport::test_path;
using testsupport::W;
using testsupport::read_file;

namespace {

// What the child reported about itself, filled by Processes::result().
struct Echo {
    std::vector<std::string> args;
    std::string cmdline, cwd;
};

// The echo program at C:\Tools\echo.exe and C:\Program Files\Echo Tool\echo.exe.
class Processes : public ::testing::Test {
protected:
    // Puts the program into the C: drive of the layer and clears what an earlier test may have
    // left: the report file and the variables that steer the child. The children see these
    // variables because run() passes no environment block, so they inherit the one of this
    // process.
    void SetUp() override {
        const std::string root = layer_root();
        for (const char* dir : {"/c/Tools", "/c/Program Files/Echo Tool"}) {
            fs::create_directories(root + dir);
            fs::copy_file(test_path("kernel_argv_echo"), root + dir + "/echo.exe",
                          fs::copy_options::overwrite_existing);
        }
        out = root + "/echo.out";
        fs::remove(out);
        setenv("ARGV_ECHO_OUT", out.c_str(), 1);
        unsetenv("ARGV_ECHO_EXIT");
        unsetenv("ARGV_ECHO_SLEEP");
    }

    // Runs a command line to its end; false when the process could not start.
    bool run(const std::string& line, const char16_t* app = nullptr, DWORD* code = nullptr,
             const char16_t* dir = nullptr) {
        // CreateProcessW takes a writable command line, so it gets a private copy.
        std::u16string buf = W(line);
        STARTUPINFOW si = {};
        si.cb = sizeof si;
        si.dwFlags = STARTF_USESHOWWINDOW;
        PROCESS_INFORMATION pi = {};
        // An empty line is passed as null, which leaves the application name as the only source of
        // the program.
        if (!CreateProcessW(app, line.empty() ? nullptr : buf.data(), nullptr, nullptr, FALSE,
                            CREATE_DEFAULT_ERROR_MODE | NORMAL_PRIORITY_CLASS, nullptr, dir, &si, &pi))
            return false;
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
        // A value the child does not return, so an exit code that was never written would show up
        // in the caller's check.
        DWORD c = 12345;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &c));
        if (code) *code = c;
        EXPECT_TRUE(CloseHandle(pi.hThread));
        EXPECT_TRUE(CloseHandle(pi.hProcess));
        return true;
    }

    // Sorts the lines of the report by their prefix and ignores lines with another one. Call it
    // after run(), which waits for the child to end, so that the report is finished.
    Echo result() {
        Echo e;
        std::string text = read_file(out);
        size_t i = 0;
        while (i < text.size()) {
            size_t nl = text.find('\n', i);
            std::string line = text.substr(i, nl - i);
            i = nl + 1;
            // rfind with position 0 matches at the start of the line only. A bare "arg=" adds an
            // empty string, which keeps empty arguments in the list.
            if (line.rfind("arg=", 0) == 0) e.args.push_back(line.substr(4));
            else if (line.rfind("cmdline=", 0) == 0) e.cmdline = line.substr(8);
            else if (line.rfind("cwd=", 0) == 0) e.cwd = line.substr(4);
        }
        return e;
    }

    std::string out;
};

}  // namespace

// Backslashes are special only in front of a quote. There each pair gives one backslash, and an
// odd one left over makes the quote literal: three and a quote give \" as text, four and a quote
// give two backslashes and open a quoted part. A doubled quote inside a quoted part gives one
// quote and ends that part, so a"b"" c yields ab" and c.
TEST_F(Processes, CommandLineSplitting) {
    struct Case {
        std::string tail;  // after the program
        std::vector<std::string> args;
    } cases[] = {
        {"a b c", {"a", "b", "c"}},
        {"\"a b c\" d e", {"a b c", "d", "e"}},
        {"\"ab\\\"c\" \"\\\\\" d", {"ab\"c", "\\", "d"}},
        {"a\\\\\\b d\"e f\"g h", {"a\\\\\\b", "de fg", "h"}},
        {"a\\\\\\\"b c d", {"a\\\"b", "c", "d"}},
        {"a\\\\\\\\\"b c\" d e", {"a\\\\b c", "d", "e"}},
        {"a\"b\"\" c d", {"ab\"", "c", "d"}},
        {"\"\" x", {"", "x"}},
        {"\ta\t\t b ", {"a", "b"}},
        {"-j\"C:\\WINDOWS\\Temp\\TVX1.TMP\" -lLANG.DLL -d", {"-jC:\\WINDOWS\\Temp\\TVX1.TMP", "-lLANG.DLL", "-d"}},
        {"'two words' ;|&$(rm) * `x` >f", {"'two", "words'", ";|&$(rm)", "*", "`x`", ">f"}},  // no shell
        {"\"open end", {"open end"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        // No blank is added for an empty tail, because the line is later compared with the child's
        // command line character by character.
        std::string line = "C:\\Tools\\echo.exe" + (c.tail.empty() ? "" : " " + c.tail);
        ASSERT_TRUE(run(line)) << GetLastError();
        Echo e = result();
        ASSERT_FALSE(e.args.empty());
        EXPECT_EQ(e.args[0], "C:\\Tools\\echo.exe");
        EXPECT_EQ(std::vector<std::string>(e.args.begin() + 1, e.args.end()), c.args);
        EXPECT_EQ(e.cmdline, line);  // the child reads its exact command line back
        // A shell would have taken >f as a redirection and created a file of that name.
        EXPECT_FALSE(fs::exists(layer_root() + "/f"));
    }
}

// Checks how the program is chosen apart from how the arguments are split. For the unquoted path
// the candidates are C:\Program, then C:\Program Files\Echo, then the full path, which exists; the
// child still sees C:\Program as its first argument.
TEST_F(Processes, FindingTheProgram) {
    struct Case {
        const char16_t* app;
        std::string line;
        std::vector<std::string> args;
    } cases[] = {
        // A quoted program path with spaces.
        {nullptr, "\"C:\\Program Files\\Echo Tool\\echo.exe\" \"arg one\" two",
         {"C:\\Program Files\\Echo Tool\\echo.exe", "arg one", "two"}},
        // Unquoted: tried at each blank in turn; the child splits the line as it stands.
        {nullptr, "C:\\Program Files\\Echo Tool\\echo.exe x", {"C:\\Program", "Files\\Echo", "Tool\\echo.exe", "x"}},
        // ".exe" is added to a name without extension; case does not matter.
        {nullptr, "c:\\tools\\ECHO y", {"c:\\tools\\ECHO", "y"}},
        // An application name wins over the first token.
        {u"C:\\Program Files\\Echo Tool\\echo.exe", "whatever \"p q\"", {"whatever", "p q"}},
        {u"C:\\Tools\\echo.exe", "", {"C:\\Tools\\echo.exe"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Without this, a child that wrote nothing would pass on the report of the previous case.
        fs::remove(out);
        ASSERT_TRUE(run(c.line, c.app)) << GetLastError();
        EXPECT_EQ(result().args, c.args);
    }

    // A bare name is found beside the calling program.
    ASSERT_TRUE(run("kernel_argv_echo z"));
    EXPECT_EQ(result().args, (std::vector<std::string>{"kernel_argv_echo", "z"}));

    // Failures.
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi;
    std::u16string missing = u"C:\\Tools\\missing.exe a";
    EXPECT_FALSE(CreateProcessW(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(CreateProcessW(u"C:\\Tools\\echo", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));  // no ".exe" added to an application name
    // With neither an application name nor a command line there is nothing to start, which is a
    // bad parameter and not a missing file.
    EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    std::ofstream(layer_root() + "/c/Tools/text.exe") << "not a program";
    // The file gets execute permission, so that the start fails because of its contents and not
    // for lack of rights.
    fs::permissions(layer_root() + "/c/Tools/text.exe", fs::perms::owner_all);
    std::u16string text = u"C:\\Tools\\text.exe";
    EXPECT_FALSE(CreateProcessW(nullptr, text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT));
}

TEST_F(Processes, CurrentDirectoryAndExitCode) {
    setenv("ARGV_ECHO_EXIT", "7", 1);
    DWORD code = 0;
    // The directory is given in another case than on disk; the child must end up in the existing
    // directory, reported below as a host path.
    ASSERT_TRUE(run("C:\\Tools\\echo.exe", nullptr, &code, u"C:\\PROGRAM FILES"));
    EXPECT_EQ(code, 7u);
    EXPECT_EQ(result().cwd, layer_root() + "/c/Program Files");

    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi;
    std::u16string line = u"C:\\Tools\\echo.exe";
    // The program itself exists, so the error must name the directory as the cause.
    EXPECT_FALSE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, u"C:\\nowhere", &si, &pi));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_DIRECTORY));
}

TEST_F(Processes, WaitingWithTimeouts) {
    // Keeps the child alive through the checks that expect it to be running, the longest of which
    // waits 20 ms.
    setenv("ARGV_ECHO_SLEEP", "300", 1);
    setenv("ARGV_ECHO_EXIT", "3", 1);
    STARTUPINFOW si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    std::u16string line = u"C:\\Tools\\echo.exe";
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // The first thread of a process carries the id of the process.
    EXPECT_EQ(pi.dwProcessId, pi.dwThreadId);
    EXPECT_NE(pi.dwProcessId, GetCurrentProcessId());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    // While the child runs, the call succeeds and gives STILL_ACTIVE in place of an exit code.
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_TIMEOUT);
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 20), WAIT_TIMEOUT);
    // Waits through the thread handle; the process handle must then be signalled at once, without
    // a wait of its own.
    EXPECT_EQ(WaitForSingleObject(pi.hThread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);  // stays signalled
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 3u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    // The variable still holds the old value, but the handle behind it is closed, so the lookup
    // must fail.
    EXPECT_FALSE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));

    // Handles closed without waiting leave nothing behind.
    unsetenv("ARGV_ECHO_SLEEP");
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

namespace {

// Shared between a test and its worker, and held on the test's stack, so the worker must be done
// with it before the test returns. The id is a plain field because it is read only after a wait
// for the thread; the counter is atomic because one test polls it while the thread may still run.
struct ThreadData {
    HANDLE go;
    DWORD seen_id = 0;
    std::atomic<int> runs{0};
};

// Records its id before it blocks and counts the run only after the event, so a nonzero counter
// proves that the event arrived. The 5 second limit turns a lost signal into exit code 99 where
// the thread would otherwise hang; a null event skips the wait.
DWORD WINAPI worker(LPVOID p) {
    auto* d = static_cast<ThreadData*>(p);
    d->seen_id = GetCurrentThreadId();
    if (d->go && WaitForSingleObject(d->go, 5000) != WAIT_OBJECT_0) return 99;
    ++d->runs;
    return 42;
}

}  // namespace

TEST(Threads, CreateWaitAndIds) {
    ThreadData d;
    d.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    DWORD tid = 0;
    HANDLE t = CreateThread(nullptr, 0, worker, &d, 0, &tid);
    ASSERT_NE(t, nullptr);
    EXPECT_NE(tid, GetCurrentThreadId());
    // The timeout shows that the worker is held by the event and that its handle is not signalled
    // early.
    EXPECT_EQ(WaitForSingleObject(t, 30), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(d.go));
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    // A finished thread stays signalled, so a second wait succeeds as well.
    EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_OBJECT_0);
    EXPECT_EQ(d.seen_id, tid);
    EXPECT_EQ(d.runs, 1);
    EXPECT_TRUE(CloseHandle(t));
    CloseHandle(d.go);

    // A handle closed while the thread runs does not end it.
    ThreadData d2;
    d2.go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE t2 = CreateThread(nullptr, 128 * 1024, worker, &d2, 0, nullptr);
    ASSERT_NE(t2, nullptr);
    CloseHandle(t2);
    SetEvent(d2.go);
    // With the handle closed there is nothing left to wait on, so the counter is polled, up to 500
    // times 10 ms, about 5 seconds. Raising it is the worker's last use of the data, after which
    // the event can be closed.
    for (int i = 0; i < 500 && d2.runs == 0; ++i) usleep(10000);
    EXPECT_EQ(d2.runs, 1);
    CloseHandle(d2.go);

    EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetCurrentProcessId(), DWORD(getpid()));
}

// Each case checks the initial state with two waits, since the first one may change it. A set
// event must then satisfy one wait of either kind. ResetEvent clears the manual event and must
// also succeed on the automatic one, which that wait has already cleared.
TEST(Events, ManualAndAutomaticReset) {
    struct Case {
        BOOL manual, initial;
        DWORD first, second;  // two waits of 0 ms after creation
    } cases[] = {
        {TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},  // an automatic event resets on a wait
        {TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.manual << c.initial);
        HANDLE e = CreateEventW(nullptr, c.manual, c.initial, nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(WaitForSingleObject(e, 0), c.first);
        EXPECT_EQ(WaitForSingleObject(e, 0), c.second);
        EXPECT_TRUE(SetEvent(e));
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ResetEvent(e));
        EXPECT_EQ(WaitForSingleObject(e, 10), WAIT_TIMEOUT);
        EXPECT_TRUE(CloseHandle(e));
    }
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"shared");
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SUCCESS));
    HANDLE b = CreateEventW(nullptr, TRUE, FALSE, u"shared");
    // The second creation succeeds too and returns another handle to the same event; only the last
    // error tells that it already existed. Setting the event through one handle therefore releases
    // a wait on the other.
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ALREADY_EXISTS));
    EXPECT_NE(a, b);
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);

    // Waiting on what cannot be waited on.
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    // An open file has a valid handle of the wrong kind, so both the wait and SetEvent must check
    // the type of the object and not just that the handle exists.
    HANDLE f = CreateFileW(u"C:\\wait.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WaitForSingleObject(f, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(f));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
    CloseHandle(f);
}

// The job-finishing start on a printer whose driver directory holds the finishcore stub: the
// escapes of StartDoc with their bytes, the journal file, the player started at EndDoc (by its
// full path, also from a folder with a blank), the journal deleted at AbortDoc, and a journal
// path that is not setupui's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "modeldata/uicb.h"
#include "printui/escapes.h"
#include "module_folder.h"
#include "test_support.h"
#include "windows.h"

namespace fs = std::filesystem;
using testsupport::U8;
using testsupport::W;

namespace {

// Runs print jobs through GDI, or through setupui's document event directly, and checks the
// escapes, the DOCINFO, the files and the started program. The fixture puts a finishcore stub and
// an argument-echoing player into the driver directory; the stub records escapes and can be told
// which journal path to answer or to report job finishing as absent. Tests clear the stub's
// record, run a step and read it back with JobEscapes, while Echo waits for the file the player
// writes. Journals left by a job are deleted by the test that made them.
const std::u16string kPrinter = u"Vantor 9410 PS";

// True for a folder as well as a file, since any readable attributes count.
bool Exists(const std::u16string& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// An empty file (Windows path).
bool Touch(const std::u16string& path) {
    // CREATE_ALWAYS also empties a file that is already there, so a repeated Touch gives the same
    // start state.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// The string is used as a plain byte buffer: it may hold UTF-16 text and zero bytes, so compare it
// by size and content, not as a C string.
struct Escape {
    DWORD code;
    std::string input;
};

// Holds the stub's control functions and the path of the player's echo. Job finishing is switched
// on and the journal answer reset around each test, so a test changes only what it needs.
class JobFinishing : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(testsupport::install_printers(), "");
        testsupport::ModuleFolder drivers(testsupport::driver_directory());
        ASSERT_TRUE(drivers.Add(FINISHCORE_STUB));
        // The player: a program that writes out its arguments.
        ASSERT_TRUE(CopyPlayer(drivers.Path("jobplayer.EXE")));
    }
    static bool CopyPlayer(const std::u16string& to) {
        if (!CopyFileW(W(testsupport::test_path("kernel_argv_echo")).c_str(), to.c_str(), FALSE)) return false;
        // The permission step wants a bare file name, so everything up to the last backslash is
        // dropped: C:\A\jobplayer.EXE gives jobplayer.EXE.
        MakeExecutable(to.substr(to.rfind(u'\\') + 1));
        return true;
    }
    // Every file of that name under the layer's root becomes executable.
    static void MakeExecutable(const std::u16string& name) {
        // Searching the whole root by name avoids having to translate a Windows path into a host
        // path.
        for (const auto& e : fs::recursive_directory_iterator(testsupport::layer_root()))
            if (e.is_regular_file() && e.path().filename() == U8(name))
                fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add);
    }
    void SetUp() override {
        echo_ = testsupport::layer_root() + "/echo.txt";
        // An echo left by an earlier test would otherwise be taken for this test's player.
        std::remove(echo_.c_str());
        // The player inherits the environment, and this variable tells it where to write.
        setenv("ARGV_ECHO_OUT", echo_.c_str(), 1);
        stub_ = testsupport::load_driver_module("finishcore.DLL");
        ASSERT_NE(stub_, nullptr);
        at_ = testsupport::proc<decltype(at_)>(stub_, "StubEscapeAt");
        clear_ = testsupport::proc<decltype(clear_)>(stub_, "StubClearEscapes");
        available_ = testsupport::proc<decltype(available_)>(stub_, "StubSetAvailable");
        answer_ = testsupport::proc<decltype(answer_)>(stub_, "StubSetJournalAnswer");
        ASSERT_TRUE(at_ && clear_ && available_ && answer_);
        available_(TRUE);
        answer_(nullptr);
    }
    void TearDown() override {
        // Must come before FreeLibrary, because these pointers lead into the stub.
        available_(TRUE);
        answer_(nullptr);
        FreeLibrary(stub_);
    }
    // The escapes of the job-finishing steps, in order.
    std::vector<Escape> JobEscapes() {
        std::vector<Escape> out;
        for (int i = 0;; ++i) {
            DWORD code = 0;
            // The first call has no buffer and only asks for the length; a negative length marks
            // the end of the record. The second call fetches the bytes.
            LONG n = at_(i, &code, nullptr, 0);
            if (n < 0) break;
            std::string data(size_t(n), '\0');
            at_(i, &code, reinterpret_cast<LPBYTE>(data.data()), DWORD(n));
            // Relies on the job-finishing codes forming one numeric range between these two. The
            // font escape sent in the same StartDoc lies outside it, which is why the font check
            // below reads the record itself.
            if (code >= ESCAPE_JF_JOURNAL_NAME && code <= ESCAPE_JF_INSTRUCTION_PAGE_RESULT) out.push_back({code, data});
        }
        return out;
    }
    // The terminator is left out: "Report" becomes 12 bytes.
    static std::string Utf16(const std::u16string& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2); }
    // The echo of the started player; empty when it has not written within the time.
    std::string Echo(int ms = 5000) {
        // Polls every 20 ms, so the default allows 250 tries and a wait of 300 ms allows 15. A
        // check that no player started uses up the whole wait.
        for (int waited = 0; waited < ms; waited += 20) {
            std::string text = testsupport::read_file(echo_);
            // Text counts only once it contains cwd=, so a file that exists but is still empty
            // keeps the loop waiting.
            if (text != "<missing>" && text.find("cwd=") != std::string::npos) return text;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "";
    }

    std::string echo_;
    HMODULE stub_ = nullptr;
    // Returns the full length of the recorded escape at an index and copies into the buffer if
    // there is one; negative past the end.
    LONG(WINAPI* at_)(INT, LPDWORD, LPBYTE, DWORD) = nullptr;
    void(WINAPI* clear_)() = nullptr;
    void(WINAPI* available_)(BOOL) = nullptr;
    // Sets the journal path the stub answers with; null goes back to its normal answer.
    void(WINAPI* answer_)(LPCWSTR) = nullptr;
};

TEST_F(JobFinishing, StartDocPointsTheJobAtANewJournalAndEndDocStartsThePlayer) {
    HDC dc = CreateDCW(u"winspool", kPrinter.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Creating the DC may send escapes of its own; they are dropped so the count of 3 covers
    // StartDoc alone.
    clear_();
    const std::u16string output = W(testsupport::layer_root() + "/app.prn");
    DOCINFOW di{sizeof di, u"Report", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    std::vector<Escape> sent = JobEscapes();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].code, DWORD(ESCAPE_JF_OUTPUT_NAME));
    EXPECT_EQ(sent[0].input, Utf16(output));
    EXPECT_EQ(sent[1].code, DWORD(ESCAPE_JF_DOCUMENT_NAME));
    EXPECT_EQ(sent[1].input, Utf16(u"Report"));
    EXPECT_EQ(sent[2].code, DWORD(ESCAPE_JF_JOURNAL_FILE));
    // The path travels in a fixed block of MAX_PATH characters: 260 times 2 is 520 bytes.
    ASSERT_EQ(sent[2].input.size(), 520u);
    // Built from a pointer, so the string stops at the first zero character and leaves the padding
    // out.
    const std::u16string journal(reinterpret_cast<const WCHAR*>(sent[2].input.data()));
    std::string padded = Utf16(journal);
    padded.resize(520, '\0');
    EXPECT_EQ(sent[2].input, padded);  // zero-filled after the path
    // The application's DOCINFO now names the journal: a new, empty "TVX" file in the temp folder.
    ASSERT_NE(di.lpszOutput, nullptr);
    // The application's own output path has been replaced here; it was passed on first, in the
    // output-name escape checked above.
    EXPECT_EQ(std::u16string(di.lpszOutput), journal);
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // With position 0, rfind finds a match only at the very start, so this is a prefix test.
    EXPECT_EQ(journal.rfind(std::u16string(temp) + u"TVX", 0), 0u) << U8(journal);
    ASSERT_TRUE(Exists(journal));
    // Sharing read and write lets the open succeed even if the job still holds the journal open
    // for writing.
    HANDLE file = CreateFileW(journal.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(file, nullptr), 0u);
    CloseHandle(file);

    // After StartDoc: the installed TrueType faces, 70 bytes each.
    std::vector<Escape> fonts;
    for (int i = 0;; ++i) {
        DWORD code = 0;
        LONG n = at_(i, &code, nullptr, 0);
        if (n < 0) break;
        std::string data(size_t(n), '\0');
        at_(i, &code, reinterpret_cast<LPBYTE>(data.data()), DWORD(n));
        if (code == ESCAPE_RESIDENT_TT_FONTS) fonts.push_back({code, data});
    }
    ASSERT_EQ(fonts.size(), 1u);
    ASSERT_GT(fonts[0].input.size(), 0u);
    // A remainder of 0 means whole records: two faces would give 140 bytes.
    EXPECT_EQ(fonts[0].input.size() % 70, 0u);
    EXPECT_NE(fonts[0].input[0], 0);  // a face name
    // Byte 69 is the last one of the first record.
    EXPECT_EQ(fonts[0].input[69], 0);

    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    // Separates the escapes of EndDoc from those of StartDoc and the page.
    clear_();
    ASSERT_GT(EndDoc(dc), 0);
    sent = JobEscapes();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].code, DWORD(ESCAPE_JF_JOURNAL_NAME));
    EXPECT_EQ(sent[1].code, DWORD(ESCAPE_JF_JOURNAL_NAME));
    const std::string echo = Echo();
    const std::string player = U8(testsupport::driver_directory() + u"\\jobplayer.EXE");
    // The player sees its arguments after the quotes are taken off, while the raw command line
    // below must still carry them around the program path and the journal. Both forms are checked,
    // since the first alone would not prove the quoting.
    EXPECT_NE(echo.find("arg=" + player + "\narg=-j" + U8(journal) + "\narg=-llangpack.DLL\narg=-d\n"),
              std::string::npos)
        << echo;
    EXPECT_NE(echo.find("cmdline=\"" + player + "\" -j\"" + U8(journal) + "\" -llangpack.DLL -d"), std::string::npos)
        << echo;
    EXPECT_TRUE(DeleteDC(dc));
    // The echoing player does nothing with the journal, so the test removes it.
    DeleteFileW(journal.c_str());
}

TEST_F(JobFinishing, AbortDocDeletesThatJournalAndNothingElse) {
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // Shares folder and prefix with real journals, so a deletion by pattern instead of by exact
    // path would be noticed.
    const std::u16string other = std::u16string(temp) + u"TVXother.tmp";
    ASSERT_TRUE(Touch(other));
    HDC dc = CreateDCW(u"winspool", kPrinter.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW di{sizeof di, u"Aborted", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    const std::u16string journal(di.lpszOutput);
    ASSERT_TRUE(Exists(journal));
    ASSERT_GT(AbortDoc(dc), 0);
    EXPECT_FALSE(Exists(journal));
    EXPECT_TRUE(Exists(other));
    EXPECT_EQ(Echo(300), "");  // no player
    EXPECT_TRUE(DeleteDC(dc));
    DeleteFileW(other.c_str());
}

TEST_F(JobFinishing, AJournalPathThatIsNotSetupuisOwnStartsAndDeletesNothing) {
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The file lies in the temp folder but lacks the TVX prefix, so being in the right folder is
    // not enough to count as a journal.
    const std::u16string victim = std::u16string(temp) + u"keep.txt";
    for (bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "abort" : "end");
        ASSERT_TRUE(Touch(victim));
        // From here the stub names this file as the journal, for both ways of ending the job.
        answer_(victim.c_str());
        HDC dc = CreateDCW(u"winspool", kPrinter.c_str(), nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        DOCINFOW di{sizeof di, u"Other", nullptr, nullptr, 0};
        ASSERT_GT(StartDocW(dc, &di), 0);
        const std::u16string journal(di.lpszOutput);
        if (abort) {
            AbortDoc(dc);
        } else {
            ASSERT_GT(StartPage(dc), 0);
            ASSERT_GT(EndPage(dc), 0);
            EndDoc(dc);
        }
        EXPECT_TRUE(Exists(victim));
        EXPECT_EQ(Echo(300), "");
        EXPECT_TRUE(DeleteDC(dc));
        // The file StartDoc created is cleaned up by hand, because the stub's answer pointed the
        // end of the job elsewhere.
        DeleteFileW(journal.c_str());
    }
    DeleteFileW(victim.c_str());
}

TEST_F(JobFinishing, WithoutJobFinishingTheDocinfoIsUntouched) {
    available_(FALSE);
    HDC dc = CreateDCW(u"winspool", kPrinter.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    clear_();
    const std::u16string output = W(testsupport::layer_root() + "/plain.prn");
    DOCINFOW di{sizeof di, u"Plain", output.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    // Compares pointers, not text: even an equal copy of the path would fail.
    EXPECT_EQ(di.lpszOutput, output.c_str());
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(JobEscapes().empty());
    EXPECT_EQ(Echo(300), "");
    EXPECT_TRUE(DeleteDC(dc));
}

// An instruction page of a recorded job: the begin escape, the model's drawing (nothing yet:
// result 0) and no result escape.
TEST_F(JobFinishing, AnInstructionPageIsBracketedForTheModel) {
    auto instruction = testsupport::proc<void(WINAPI*)(BOOL)>(stub_, "StubSetInstructionPage");
    ASSERT_NE(instruction, nullptr);
    HDC dc = CreateDCW(u"winspool", kPrinter.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW di{sizeof di, u"Instructions", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &di), 0);
    const std::u16string journal(di.lpszOutput);
    // Both pages belong to one document; the ordinary page comes first and shows that the begin
    // escape depends on the flag.
    for (BOOL yes : {FALSE, TRUE}) {
        clear_();
        instruction(yes);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        std::vector<DWORD> codes;
        for (const Escape& e : JobEscapes()) codes.push_back(e.code);
        EXPECT_EQ(codes, yes ? std::vector<DWORD>{ESCAPE_JF_INSTRUCTION_PAGE_BEGIN} : std::vector<DWORD>{});
    }
    // Switched off again so the flag does not stay set in the stub.
    instruction(FALSE);
    AbortDoc(dc);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(Exists(journal));
}

// jobplayer's page-mark escape: only a whole 65-byte block of kind 21 with a result cell, on a
// replay DC, reaches the model; its answer 0 goes into the cell.
TEST_F(JobFinishing, PageMarksAreCheckedBeforeTheCellIsWritten) {
    HMODULE setupui = testsupport::load_driver_module("setupui.DLL");
    auto event = testsupport::proc<INT(WINAPI*)(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID)>(setupui, "DrvDocumentEvent");
    ASSERT_NE(event, nullptr);
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter.c_str()), &printer, nullptr));
    HDC dc = CreateDCW(u"winspool", kPrinter.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    // Reads the DEVMODE out of the DC, changes one field and stores the whole block back. The word
    // at byte 552 is the offset of the run-time area from the start of the block, so a stored 1000
    // would put the field at byte 1164.
    auto setJobFinishType = [&](INT type) {
        int n = ExtEscape(dc, ESCAPE_GET_DEVMODE_SIZE, 0, nullptr, 0, nullptr);
        std::vector<BYTE> b(static_cast<size_t>(n));
        ExtEscape(dc, ESCAPE_GET_DEVMODE, 0, nullptr, n, reinterpret_cast<LPSTR>(b.data()));
        DWORD run;
        std::memcpy(&run, b.data() + 552, 4);
        std::memcpy(b.data() + run + 164, &type, 4);  // RunTimeArea: iJobFinishType
        ASSERT_GT(ExtEscape(dc, ESCAPE_SET_DEVMODE, n, reinterpret_cast<LPCSTR>(b.data()), 0, nullptr), 0);
    };
    // The first row is the accepted case and the others each break one condition, so a failing row
    // names the check that is missing.
    struct Case {
        const char* name;
        INT type;
        int inSize, outSize;
        DWORD sizeWord;
        WORD kind;
        bool cell;
        bool written;
    };
    const Case cases[] = {
        {"replay", 2, 65, 65, 65, 21, true, true},
        {"recording DC", 1, 65, 65, 65, 21, true, false},
        {"six bytes", 2, 6, 6, 65, 21, true, false},
        {"sizes differ", 2, 65, 64, 65, 21, true, false},
        {"size word", 2, 65, 65, 64, 21, true, false},
        {"kind", 2, 65, 65, 65, 20, true, false},
        {"no cell", 2, 65, 65, 65, 21, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setJobFinishType(c.type);
        // Starts at 7 because the model's answer is 0: a cell left alone can then be told from one
        // that was written.
        DWORD cell = 7;
        BYTE block[65] = {}, out[65] = {};
        // Block layout used here: size word at byte 0, kind at byte 4, address of the result cell
        // at byte 8.
        std::memcpy(block, &c.sizeWord, 4);
        std::memcpy(block + 4, &c.kind, 2);
        // The block has room for a 32-bit address only, so the cell must lie below 4 GB for the
        // row that writes it.
        DWORD address = c.cell ? DWORD(uintptr_t(&cell)) : 0;
        std::memcpy(block + 8, &address, 4);
        DOCEVENT_ESCAPE e{ESCAPE_JF_PAGE_MARK, c.inSize, block};
        // The event returns 0 for accepted and refused blocks alike; the cell alone shows the
        // difference.
        EXPECT_EQ(event(printer, dc, DOCUMENTEVENT_ESCAPE, sizeof e, &e, ULONG(c.outSize), out), 0);
        EXPECT_EQ(cell, c.written ? 0u : 7u);
    }
    EXPECT_TRUE(DeleteDC(dc));
    ClosePrinter(printer);
    FreeLibrary(setupui);
}

// setupui loaded from a folder with a blank, with a decoy program at the first blank: the
// player is started, not the decoy.
TEST_F(JobFinishing, AFolderWithABlankStartsThePlayerNotADecoy) {
    testsupport::ModuleFolder folder(u"C:\\Program Files\\Vantor");
    const std::u16string dir = folder.Path();
    for (const char16_t* file : {u"setupui.DLL", u"panelcore.DLL", u"langpack.DLL", u"fontpack.DLL"})
        ASSERT_TRUE(folder.Add(testsupport::driver_directory() + u"\\" + file));
    ASSERT_TRUE(CopyPlayer(folder.Path("jobplayer.EXE")));
    // The decoy writes a marker where the player's echo goes.
    {
        // Windows splits an unquoted program path at blanks and tries the shortest part first, so
        // C:\Program Files\... would start C:\Program.exe.
        HANDLE h = CreateFileW(u"C:\\Program.exe", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // The text contains cwd= so that Echo accepts it at once and the test can report the decoy
        // by name instead of timing out.
        const char script[] = "#!/bin/sh\necho decoy cwd= > \"$ARGV_ECHO_OUT\"\n";
        DWORD written = 0;
        // One byte less than the array, to leave the terminator out of the script.
        WriteFile(h, script, sizeof script - 1, &written, nullptr);
        CloseHandle(h);
    }
    MakeExecutable(u"Program.exe");
    // The full path picks the copy in this folder. Its event function is then called directly,
    // since the test needs this copy to handle the job.
    HMODULE other = LoadLibraryW((dir + u"\\setupui.DLL").c_str());
    ASSERT_NE(other, nullptr);
    auto event = testsupport::proc<INT(WINAPI*)(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID)>(other, "DrvDocumentEvent");
    ASSERT_NE(event, nullptr);

    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter.c_str()), &printer, nullptr));
    HDC dc = CreateDCW(u"winspool", kPrinter.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOW di{sizeof di, u"Blank", nullptr, nullptr, 0};
    // The event takes a pointer to the DOCINFO pointer, and the size passed is that of the
    // pointer, not of the structure.
    DOCINFOW* pdi = &di;
    EXPECT_EQ(event(printer, dc, DOCUMENTEVENT_STARTDOCPRE, sizeof pdi, &pdi, 0, nullptr), 1);
    ASSERT_NE(di.lpszOutput, nullptr);
    const std::u16string journal(di.lpszOutput);
    // Only the two events are sent, without a real StartDoc or EndDoc; they are enough to create
    // the journal and start the player.
    EXPECT_EQ(event(printer, dc, DOCUMENTEVENT_ENDDOCPOST, 0, nullptr, 0, nullptr), 1);
    const std::string echo = Echo();
    EXPECT_EQ(echo.find("decoy"), std::string::npos) << echo;
    EXPECT_NE(echo.find("arg=" + U8(dir) + "\\jobplayer.EXE\n"), std::string::npos) << echo;
    EXPECT_TRUE(DeleteDC(dc));
    ClosePrinter(printer);
    FreeLibrary(other);
    DeleteFileW(journal.c_str());
}

// The model's document steps for the fax blobs and the per-job copies.
TEST_F(JobFinishing, FaxWordsFollowResetDCAndAreFreedAtDeleteDC) {
    HDC dc = CreateDCW(u"winspool", kPrinter.c_str(), nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    auto settings = [&] {
        int n = ExtEscape(dc, ESCAPE_GET_DEVMODE_SIZE, 0, nullptr, 0, nullptr);
        std::vector<BYTE> b(static_cast<size_t>(n));
        ExtEscape(dc, ESCAPE_GET_DEVMODE, 0, nullptr, n, reinterpret_cast<LPSTR>(b.data()));
        return b;
    };
    auto store = [&](std::vector<BYTE>& b) {
        EXPECT_GT(ExtEscape(dc, ESCAPE_SET_DEVMODE, int(b.size()), reinterpret_cast<LPCSTR>(b.data()), 0, nullptr), 0);
    };
    // Gives a reference into the block, so the same helper reads a word and changes it in place.
    auto word = [](std::vector<BYTE>& b, size_t offset) -> INT& { return *reinterpret_cast<INT*>(b.data() + offset); };
    const size_t job = offsetof(DriverDevmode, doc.UniqueJobID), numbers = offsetof(DriverDevmode, doc.NumbersFax),
                 recipients = offsetof(DriverDevmode, doc.QkuiIni);
    // CREATEDCPOST cleared the blob words.
    std::vector<BYTE> b = settings();
    EXPECT_EQ(word(b, numbers), 0);
    // The job number names the per-job files below: 1234 leads to 1234.UI and 1234.FAX.
    word(b, job) = 1234;
    word(b, numbers) = 1;
    word(b, recipients) = 1;
    store(b);

    // The per-job copies stay for a recorded job (iJobFinishType 1) and go for a direct one.
    WCHAR temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::u16string ui = std::u16string(temp) + u"1234.UI", fax = std::u16string(temp) + u"1234.FAX";
    // The recorded job runs first and leaves both files; Touch recreates them anyway, so the
    // direct job starts from the same state.
    for (INT type : {1, 0}) {
        SCOPED_TRACE(type);
        ASSERT_TRUE(Touch(ui) && Touch(fax));
        b = settings();
        DWORD run;
        std::memcpy(&run, b.data() + 552, 4);
        // The same field as in the page-mark test: 164 bytes into the run-time area whose offset
        // stands at byte 552.
        word(b, run + 164) = type;
        store(b);
        DOCINFOW di{sizeof di, u"Fax", nullptr, nullptr, 0};
        ASSERT_GT(StartDocW(dc, &di), 0);
        const std::u16string journal(di.lpszOutput);
        AbortDoc(dc);
        EXPECT_EQ(Exists(ui), type == 1);
        EXPECT_EQ(Exists(fax), type == 1);
        DeleteFileW(journal.c_str());
    }

    // ResetDC: the new DEVMODE takes the job stamp and the blob words; the old block lets them go.
    std::vector<BYTE> dm(b.begin(), b.begin() + reinterpret_cast<DEVMODEW*>(b.data())->dmSize +
                                       reinterpret_cast<DEVMODEW*>(b.data())->dmDriverExtra);
    // Zeroed so that the values found after ResetDC must have been carried over from the DC's
    // earlier settings.
    word(dm, job) = 0;
    word(dm, numbers) = 0;
    word(dm, recipients) = 0;
    ASSERT_NE(ResetDCW(dc, reinterpret_cast<DEVMODEW*>(dm.data())), nullptr);
    // ResetDC writes into the caller's block, so the result is visible in dm itself.
    EXPECT_EQ(word(dm, job), 1234);
    EXPECT_EQ(word(dm, numbers), 1);
    b = settings();
    EXPECT_EQ(word(b, job), 1234);  // the blob words are the graphics side's own again

    // DeleteDC frees both blobs with kind 5 while a word says they are held.
    word(b, numbers) = 1;
    store(b);
    clear_();
    EXPECT_TRUE(DeleteDC(dc));
    bool freed = false;
    for (int i = 0;; ++i) {
        DWORD code = 0;
        BYTE data[16] = {};
        LONG n = at_(i, &code, data, sizeof data);
        if (n < 0) break;
        // Two little-endian words, 0 and then 5, the kind that frees.
        const BYTE kFree[8] = {0, 0, 0, 0, 5, 0, 0, 0};
        // Assigned at every fax escape, so the last one in the record decides.
        if (code == ESCAPE_FAX_DATA) freed = n == 8 && std::memcmp(data, kFree, 8) == 0;
    }
    EXPECT_TRUE(freed);
}

}  // namespace

// setupui's document events on printer DCs of the installed "Vantor 9410 PS": the user name in
// every job, the self-load of each DC, the font-download DC, the escape pre-step, the add-on
// hooks and their dependency, and the DC map under two threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "hdcmap.h"
#include "ghostscript.h"
#include "jobstream.h"
#include "modeldata/depexpr.h"
#include "modeldata/uicb.h"
#include "printui/escapes.h"
#include "module_folder.h"
#include "test_support.h"
#include "win/kernel_testing.h"
#include "win/user_testing.h"
#include "windows.h"

namespace {

using testsupport::W;
const std::u16string kPrinter = u"Vantor 9410 PS";

// Each test works on reference counts of setupui relative to base_, so a DC or driver load left
// behind by any test body shows up as a failure in TearDown.
class DocEvents : public ::testing::Test {
protected:
    // install_printers returns an error text, and an empty one means success; the text is printed
    // when the assertion fails.
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::install_printers(), ""); }
    void SetUp() override {
        // Set again before every test because several tests change the variable, and the value
        // would otherwise carry over to the next one.
        setenv("WINLAYER_USER", "tester", 1);
        setupui_ = testsupport::load_driver_module("setupui.DLL");
        ASSERT_NE(setupui_, nullptr);
        event_ = testsupport::proc<decltype(event_)>(setupui_, "DrvDocumentEvent");
        ASSERT_NE(event_, nullptr);
        // Taken after the fixture's own load, so base_ includes that reference and the tests count
        // only what their DCs add.
        base_ = Refs();
    }
    void TearDown() override {
        // The count is compared before the fixture gives up its own reference, which base_
        // includes.
        EXPECT_EQ(Refs(), base_);
        FreeLibrary(setupui_);
    }
    int Refs() const { return winlayer::module_references(setupui_); }

    // The driver's DEVMODE of the printer, as an application gets it.
    std::vector<BYTE> Devmode() {
        // The buffer is zero-filled and 64 bytes longer than the driver's structure.
        std::vector<BYTE> dm(kModelDevmodeSize + 64);
        LONG r = DocumentPropertiesW(nullptr, nullptr, const_cast<LPWSTR>(kPrinter.c_str()),
                                     reinterpret_cast<DEVMODEW*>(dm.data()), nullptr, DM_OUT_BUFFER);
        EXPECT_EQ(r, IDOK);
        return dm;
    }
    // A view into the vector, not a copy: writes through it change the bytes later passed to
    // Create, and it must not outlive the vector or a resize.
    static DriverDevmode& DD(std::vector<BYTE>& b) { return *reinterpret_cast<DriverDevmode*>(b.data()); }

    HDC Create(const std::vector<BYTE>* dm = nullptr, const std::u16string& printer = kPrinter) {
        return CreateDCW(u"winspool", printer.c_str(), nullptr,
                         dm ? reinterpret_cast<const DEVMODEW*>(dm->data()) : nullptr);
    }
    // The DC's settings block.
    static std::vector<BYTE> Settings(HDC dc) {
        int n = ExtEscape(dc, ESCAPE_GET_DEVMODE_SIZE, 0, nullptr, 0, nullptr);
        std::vector<BYTE> b(n > 0 ? size_t(n) : 0);
        if (n > 0) ExtEscape(dc, ESCAPE_GET_DEVMODE, 0, nullptr, n, reinterpret_cast<LPSTR>(b.data()));
        return b;
    }
    static std::string User(HDC dc) {
        std::vector<BYTE> b = Settings(dc);
        if (b.size() < kModelDevmodeSize) return "<none>";
        return std::string(reinterpret_cast<const char*>(b.data() + offsetof(DriverDevmode, doc.szUser)));
    }
    // A one-page job on the DC into a file; its parsed stream.
    jobstream::Job Print(HDC dc, const std::string& name) {
        // The file name comes from the job name alone, so jobs with the same name share one file.
        const std::string file = testsupport::layer_root() + "/" + name + ".prn";
        std::u16string out = W(file), title = W(name);
        DOCINFOW di{sizeof di, title.c_str(), out.c_str(), nullptr, 0};
        // EXPECT rather than ASSERT, since the ASSERT macros can only be used in functions
        // returning void. After a failed step the rest still runs, and the returned job may be
        // empty.
        EXPECT_GT(StartDocW(dc, &di), 0);
        EXPECT_GT(StartPage(dc), 0);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        std::string bytes, error;
        jobstream::Job job;
        EXPECT_TRUE(jobstream::ReadFile(file, bytes));
        EXPECT_TRUE(jobstream::Parse(bytes, job, error)) << error;
        return job;
    }
    static std::string UserLine(const jobstream::Job& job) {
        // rfind with position 0 matches only at the start of the line, so a line that merely
        // contains the text further on is not taken.
        for (const std::string& l : job.pjl)
            if (l.rfind("@PJL SET USERNAME=", 0) == 0) return l;
        return "<none>";
    }

    HMODULE setupui_ = nullptr;
    INT(WINAPI* event_)(HANDLE, HDC, INT, ULONG, PVOID, ULONG, PVOID) = nullptr;
    int base_ = 0;
};

TEST_F(DocEvents, EveryJobCarriesTheUserNameInASafeLine) {
    struct Case {
        const char* user;
        const char* stored;   // szUser after CREATEDCPOST
        const char* line;     // the job's PJL line
    };
    // Sixty characters against the limit of 40. The string must stay alive as long as cases, which
    // keeps its c_str().
    const std::string longName(60, 'n');
    // The second user keeps its quote, 0x01, CR and LF in szUser, but the PJL line drops these
    // four: a"b, 0x01, c, CR, LF, @PJL SET X=1 becomes abc@PJL SET X=1, still inside one quoted
    // value. Its literal is split after \x01 because the following c would be read as another hex
    // digit. Null fields in the last row mean the expectation is built from the 40 stored
    // characters.
    const Case cases[] = {
        {"tester", "tester", "@PJL SET USERNAME=\"tester\""},
        {"a\"b\x01" "c\r\n@PJL SET X=1", "a\"b\x01" "c\r\n@PJL SET X=1", "@PJL SET USERNAME=\"abc@PJL SET X=1\""},
        {longName.c_str(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        // The name has to be in place before Create, because the settings pick it up while the DC
        // is being created.
        setenv("WINLAYER_USER", c.user, 1);
        HDC dc = Create();
        ASSERT_NE(dc, nullptr);
        // The settings keep at most 40 characters of it.
        const std::string stored = c.stored ? c.stored : std::string(40, 'n');
        EXPECT_EQ(User(dc), stored);
        jobstream::Job job = Print(dc, "user");
        EXPECT_EQ(UserLine(job), c.line ? std::string(c.line) : "@PJL SET USERNAME=\"" + stored + "\"");
        EXPECT_TRUE(DeleteDC(dc));
    }
}

TEST_F(DocEvents, EachDCHoldsOneSelfLoadUntilItIsDeleted) {
    HDC dc = Create();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(Refs(), base_ + 2);  // GDI's load of the interface DLL and setupui's own
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(Refs(), base_);

    // A DC that was not created: CREATEDCPOST without a DC releases the load of CREATEDCPRE.
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter.c_str()), &printer, nullptr));
    // The two events are sent straight to setupui here, without CreateDCW, to play a creation that
    // fails halfway.
    DOCEVENT_CREATEDCPRE in{const_cast<LPWSTR>(u"winspool"), const_cast<LPWSTR>(kPrinter.c_str()), nullptr, FALSE};
    PDEVMODEW out = nullptr;
    EXPECT_EQ(event_(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof in, &in, sizeof out, &out), 1);
    // Only one above base_, not two: GDI takes no part in this call, so the one reference is
    // setupui's own.
    EXPECT_EQ(Refs(), base_ + 1);
    PDEVMODEW none = nullptr;
    // The null HDC is what marks the creation as failed; the count must then drop back without any
    // DeleteDC.
    event_(printer, nullptr, DOCUMENTEVENT_CREATEDCPOST, sizeof none, &none, 0, nullptr);
    EXPECT_EQ(Refs(), base_);
    ClosePrinter(printer);
}

TEST_F(DocEvents, AFontDownloadDCGetsNoEventsAndNoSelfLoad) {
    std::vector<BYTE> dm = Devmode();
    DD(dm).doc.fDownloadingFont = 1;
    HDC dc = Create(&dm);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(Refs(), base_ + 1);  // GDI's load only
    EXPECT_EQ(User(dc), "");        // no CREATEDCPOST reached setupui
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(Refs(), base_);

    // The same flag in a DEVMODE that is not the driver's is not read.
    std::vector<BYTE> foreign = Devmode();
    DD(foreign).doc.fDownloadingFont = 1;
    // Changing dmDriverVersion is enough to make the DEVMODE foreign, so the flag set just above
    // has no effect and the DC gets its usual two references and its user name.
    DD(foreign).dm.dmDriverVersion = 0x0100;
    dc = Create(&foreign);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(Refs(), base_ + 2);
    EXPECT_EQ(User(dc), "tester");
    EXPECT_TRUE(DeleteDC(dc));
}

// HDCMap holds ten entries, so eleven live DCs are the smallest number that goes past it.
TEST_F(DocEvents, ElevenDCsAtOnceAllGetTheirEvents) {
    std::vector<HDC> dcs;
    for (int i = 0; i < 11; ++i) {
        // A different name for each DC, so that settings mixed up between DCs would show.
        setenv("WINLAYER_USER", ("user" + std::to_string(i)).c_str(), 1);
        dcs.push_back(Create());
        ASSERT_NE(dcs.back(), nullptr);
    }
    // Two references for each of the eleven DCs: 11 * 2 = 22. The DC beyond the map's capacity
    // holds its self-load like the others.
    EXPECT_EQ(Refs(), base_ + 22);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(User(dcs[i]), "user" + std::to_string(i));
        // The eleventh is served through its printer handle.
        setenv("WINLAYER_USER", ("job" + std::to_string(i)).c_str(), 1);
        // The variable changes from user0 to job0 and so on before the reset, so finding the new
        // name afterwards proves that the reset's events reached setupui for this DC. The
        // temporary DEVMODE lives until the call has returned.
        ASSERT_NE(ResetDCW(dcs[i], reinterpret_cast<const DEVMODEW*>(Devmode().data())), nullptr);
        EXPECT_EQ(User(dcs[i]), "job" + std::to_string(i));
    }
    for (HDC dc : dcs) EXPECT_TRUE(DeleteDC(dc));
    // Back at base_ after one DeleteDC per DC, so the resets in between left no extra reference.
    EXPECT_EQ(Refs(), base_);
}

// The add-on stand-in, installed as stampcore.DLL while setupui is not loaded.
class AddOnEvents : public DocEvents {
protected:
    void SetUp() override {
        testsupport::ModuleFolder drivers(testsupport::driver_directory());
        ASSERT_TRUE(drivers.Add(ADDON_STANDIN, "stampcore.DLL"));
        addon_ = drivers.Path("stampcore.DLL");
        DocEvents::SetUp();
        module_ = drivers.Load("stampcore.DLL");
        calls_ = testsupport::proc<decltype(calls_)>(module_, "AddOnCalls");
        reset_ = testsupport::proc<decltype(reset_)>(module_, "AddOnReset");
        mcb_ = testsupport::proc<decltype(mcb_)>(module_, "AddOnMCB");
        ASSERT_TRUE(calls_ && reset_ && mcb_);
        // The tests compare absolute call counts, so counting has to start afresh.
        reset_();
    }
    void TearDown() override {
        FreeLibrary(module_);
        DocEvents::TearDown();
        EXPECT_TRUE(DeleteFileW(addon_.c_str()));
    }
    std::u16string addon_;
    HMODULE module_ = nullptr;
    LONG(WINAPI* calls_)(INT) = nullptr;
    void(WINAPI* reset_)() = nullptr;
    MCB*(WINAPI* mcb_)() = nullptr;
};

TEST_F(AddOnEvents, TheHookRunsOnlyWhileItsDependencyHolds) {
    HDC dc = Create();
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(calls_(DOCUMENTEVENT_CREATEDCPOST), 1);
    MCB* mcb = mcb_();
    ASSERT_NE(mcb, nullptr);
    ASSERT_EQ(mcb->nAddOns, 1u);
    // The record's dependency becomes "two copies" for the rest of the test.
    static const INT mirrored[] = {sw_doc::iCopies, 2, DEP_EQ, DEP_END};
    AddOnRecord& rec = MCBAddOns(mcb)[0];
    DependencyExpression saved = rec.pDependency;
    rec.pDependency = mirrored;
    Print(dc, "plain");
    EXPECT_EQ(calls_(DOCUMENTEVENT_STARTPAGE), 0);
    EXPECT_EQ(calls_(DOCUMENTEVENT_ENDDOCPOST), 0);
    EXPECT_TRUE(DeleteDC(dc));

    std::vector<BYTE> dm = Devmode();
    DD(dm).dm.dmCopies = 2;
    // dmCopies counts only when its bit is set in dmFields.
    DD(dm).dm.dmFields |= DM_COPIES;
    dc = Create(&dm);
    ASSERT_NE(dc, nullptr);
    // Confirms that the copies arrived in the settings the dependency reads, so a missing hook
    // call below could not be blamed on the DEVMODE.
    ASSERT_EQ(reinterpret_cast<DriverDevmode*>(Settings(dc).data())->doc.iCopies, 2);
    Print(dc, "copies");
    // The counters run on from the first job, which added nothing, so 1 is this job's call alone.
    EXPECT_EQ(calls_(DOCUMENTEVENT_STARTPAGE), 1);
    EXPECT_EQ(calls_(DOCUMENTEVENT_ENDDOCPOST), 1);

    // A pass-through escape answers at once: no hook runs for it.
    const LONG escapes = calls_(DOCUMENTEVENT_ESCAPE);
    DWORD data = 1;
    ExtEscape(dc, 4117, sizeof data, reinterpret_cast<LPCSTR>(&data), 0, nullptr);
    EXPECT_EQ(calls_(DOCUMENTEVENT_ESCAPE), escapes);
    EXPECT_TRUE(DeleteDC(dc));
    // The original expression is put back before TearDown, so the record does not keep pointing at
    // the test's array.
    rec.pDependency = saved;
}

// Escape 33 reaches the driver as 32801 first: a printer of the recording graphics DLL with
// setupui as its interface DLL.
std::vector<std::string> g_lines;
// The recorder takes a bare function pointer with no context argument, so the lines have to be
// collected in a global.
void WINAPI Sink(const char* line) { g_lines.push_back(line); }

TEST_F(DocEvents, EscapeThirtyThreeIsSentAsEpsPrintingFirst) {
    ASSERT_TRUE(testsupport::ModuleFolder(testsupport::driver_directory()).Add(testsupport::test_path("RECGFX.DLL")));
    DRIVER_INFO_3W di{};
    di.cVersion = 3;
    di.pName = const_cast<LPWSTR>(u"Vantor Recorder");
    di.pDriverPath = const_cast<LPWSTR>(u"RECGFX.DLL");
    di.pConfigFile = const_cast<LPWSTR>(u"setupui.DLL");
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di)));
    const std::u16string port = W(testsupport::layer_root() + "/rec.prn");
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = const_cast<LPWSTR>(u"Recorder");
    pi.pDriverName = di.pName;
    pi.pPortName = const_cast<LPWSTR>(port.c_str());
    pi.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    if (h) ClosePrinter(h);
    // Loaded by the test as well, so that the sink is set in the same module the DC draws through.
    HMODULE gfx = testsupport::load_driver_module("RECGFX.DLL");
    auto setSink = testsupport::proc<void(WINAPI*)(void(WINAPI*)(const char*))>(gfx, "RecGfxSetSink");
    ASSERT_NE(setSink, nullptr);
    HDC dc = Create(nullptr, u"Recorder");
    ASSERT_NE(dc, nullptr);
    // Clearing and attaching the sink only after Create keeps the calls of DC creation out of the
    // record.
    g_lines.clear();
    setSink(&Sink);
    DWORD in = 1;
    ExtEscape(dc, EPSPRINTING, sizeof in, reinterpret_cast<LPCSTR>(&in), 0, nullptr);
    // Detached before the lines are read and before DeleteDC, whose calls are not of interest.
    setSink(nullptr);
    std::vector<std::string> escapes;
    // Keeps the DrvEscape lines and cuts each from "code=" on. Every such line must contain that
    // text, as substr would throw otherwise.
    for (const std::string& l : g_lines)
        if (l.rfind("DrvEscape", 0) == 0) escapes.push_back(l.substr(l.find("code=")));
    // The order is part of the check: 32801, which is 32768 + 33, must come before 33 itself. Both
    // carry the same input, in=4 being the size of the DWORD, and out=0 the empty output.
    EXPECT_EQ(escapes, (std::vector<std::string>{"code=32801 in=4 out=0", "code=33 in=4 out=0"}));
    EXPECT_TRUE(DeleteDC(dc));
    FreeLibrary(gfx);
}

TEST_F(DocEvents, DCsOnTwoThreadsKeepTheirOwnEntries) {
    // The threads only count failures; the result is asserted on the main thread after both have
    // been joined.
    std::atomic<int> failures{0};
    auto work = [&](int id) {
        for (int i = 0; i < 4; ++i) {
            HDC dc = Create();
            if (!dc || User(dc) != "tester") ++failures;
            if (dc) DeleteDC(dc);
        }
        (void)id;
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
    EXPECT_EQ(failures.load(), 0);

    // The map itself: two threads adding, finding and removing their own DCs never see each
    // other's entry.
    HDCMap map;
    auto hammer = [&](int id) {
        MCB* mine = reinterpret_cast<MCB*>(uintptr_t(0x1000 * id));
        const std::u16string name = id == 1 ? u"first" : u"second";
        for (int i = 0; i < 20000; ++i) {
            // Made-up handles that serve only as keys: thread 1 cycles through 0x100001 to
            // 0x100007 and thread 2 through 0x200001 to 0x200007, so the keys never overlap but
            // each is reused many times.
            HDC dc = reinterpret_cast<HDC>(uintptr_t(id * 0x100000 + i % 7 + 1));
            if (!map.Add(dc, mine, name.c_str())) {
                ++failures;
                continue;
            }
            MCB* found = nullptr;
            std::u16string seen;
            // The pointer and the name must both belong to this thread, which would expose an
            // entry half written by the other.
            if (!map.Find(dc, &found, &seen) || found != mine || seen != name) ++failures;
            // Removing before the next Add keeps each thread at one entry, so at most two of the
            // ten are in use and Add has no reason to fail for lack of room.
            map.Remove(dc);
            if (map.IndexOf(dc) != -1) ++failures;
        }
    };
    std::thread c(hammer, 1), d(hammer, 2);
    c.join();
    d.join();
    EXPECT_EQ(failures.load(), 0);
    // Ten entries, then full.
    for (int i = 1; i <= 10; ++i) EXPECT_TRUE(map.Add(reinterpret_cast<HDC>(uintptr_t(i)), nullptr, u"p"));
    EXPECT_FALSE(map.Add(reinterpret_cast<HDC>(uintptr_t(11)), nullptr, u"p"));
    EXPECT_EQ(map.IndexOf(reinterpret_cast<HDC>(uintptr_t(11))), -1);
    map.Clear();
}

// ---- print to file -------------------------------------------------------------------------

// The printer's port file (Windows path) and its bytes.
std::u16string PortOf(const std::u16string& printer) {
    HANDLE h = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, nullptr));
    DWORD needed = 0;
    // The first call has no buffer and serves only to learn the size needed.
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    EXPECT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
    ClosePrinter(h);
    // pPortName points into buf, so it is copied into the returned string before buf goes away.
    return reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pPortName;
}

std::u16string PrintToFileTitle() {
    HMODULE langpack = testsupport::load_driver_module("langpack.DLL");
    WCHAR text[128] = {};
    // LoadStringW returns the number of characters copied, or 0 when the string is missing, in
    // which case the English text is used.
    int n = LoadStringW(langpack, 806, text, 128);
    FreeLibrary(langpack);
    return n > 0 ? std::u16string(text, size_t(n)) : u"Print To File";
}

TEST_F(DocEvents, PrintToFileAsksForANameWhenTheSettingsSendTheJobToAFile) {
    // Messages reported by the window layer while the test runs become test failures, until
    // test_end.
    winlayer::test_begin([](const std::string& m) { ADD_FAILURE() << m; });
    const std::u16string port = PortOf(kPrinter);
    const std::u16string title = PrintToFileTitle();
    const std::string dir = testsupport::layer_root();
    struct Case {
        const char* name;
        const char16_t* stored;      // szFileName
        const char16_t* appOutput;   // the DOCINFO's output
        bool asks;
        bool cancel;
        std::string expectedFile;    // where the job goes
    };
    // These strings and their wide copies must outlive cases, which holds pointers into the wide
    // ones.
    const std::string chosen = dir + "/chosen.prn", stored = dir + "/stored.prn", app = dir + "/app.prn";
    const std::u16string storedW = W(stored), appW = W(app);
    const Case cases[] = {
        {"empty file name asks", u"", nullptr, true, false, chosen},
        {"a stored file name asks nothing", storedW.c_str(), nullptr, false, false, stored},
        {"a port output still asks", u"", u"LPT1:", true, false, chosen},
        {"an application file asks nothing", u"", appW.c_str(), false, false, app},
        {"cancel fails StartDoc", u"", nullptr, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Files from an earlier case must go, or an old one could pass for this job's output; the
        // port file goes too, because its absence is checked at the end.
        for (const std::string& f : {chosen, stored, app}) std::remove(f.c_str());
        DeleteFileW(port.c_str());
        std::vector<BYTE> dm = Devmode();
        DD(dm).doc.iOutputDestination = 1;
        // Copies the terminator as well: an empty name writes 2 bytes, a name of n characters 2 *
        // (n + 1). The path must fit in szFileName.
        std::memcpy(DD(dm).doc.szFileName, c.stored, (std::u16string(c.stored).size() + 1) * 2);
        HDC dc = Create(&dm);
        ASSERT_NE(dc, nullptr);
        // The answer has to be queued before StartDocW, which is where the dialog opens.
        if (c.asks) {
            winlayer::FileDialogAnswer answer;
            answer.path = W(chosen);
            answer.cancel = c.cancel;
            winlayer::expect_file_dialog(title, answer);
        }
        DOCINFOW di{sizeof di, u"To file", c.appOutput, nullptr, 0};
        const int job = StartDocW(dc, &di);
        // A queued answer still left would mean that the dialog was never shown.
        EXPECT_EQ(winlayer::file_dialogs_left(), 0u);
        if (c.cancel) {
            EXPECT_LE(job, 0);
            EXPECT_EQ(GetLastError(), DWORD(ERROR_PRINT_CANCELLED));
            EXPECT_TRUE(DeleteDC(dc));
            continue;
        }
        ASSERT_GT(job, 0);
        ASSERT_GT(StartPage(dc), 0);
        // Gives the page some content for the interpreter to draw.
        Rectangle(dc, 100, 100, 600, 600);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        if (c.asks) {
            // The chosen name is kept in the settings.
            std::vector<BYTE> now = Settings(dc);
            EXPECT_EQ(std::u16string(reinterpret_cast<DriverDevmode*>(now.data())->doc.szFileName), W(chosen));
        }
        EXPECT_TRUE(DeleteDC(dc));
        EXPECT_EQ(GetFileAttributesW(port.c_str()), INVALID_FILE_ATTRIBUTES);  // the port got nothing
        std::string bytes, error;
        ASSERT_TRUE(jobstream::ReadFile(c.expectedFile, bytes));
        jobstream::Job parsed;
        ASSERT_TRUE(jobstream::Parse(bytes, parsed, error)) << error;
        // The PostScript taken from the file is run through Ghostscript, so a file that exists but
        // holds a broken job still fails.
        gstest::GsResult r = gstest::RunProgram(dir, "tofile.ps", parsed.postscript);
        EXPECT_TRUE(r.ok()) << r.describe();
    }
    winlayer::test_end();
}

}  // namespace

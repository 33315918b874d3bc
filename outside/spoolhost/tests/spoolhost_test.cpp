// The user-mode driver module at the end of a job: the spooler hands it the framed stream of a
// printer that names it, and the port gets the data records' bytes; a damaged frame fails the
// job and leaves nothing at the port. prnctl preview reads a job file in either form.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <csignal>
#include <dirent.h>
#include <set>
#include <sys/resource.h>
#include <unistd.h>
#include <string>

#include "test_support.h"
#include "windows.h"

using testsupport::W;

namespace {

const char16_t kPrinter[] = u"Vantor 9410 PS";

std::string Header(uint32_t type, uint32_t length) {
    uint32_t h[3] = {type, length, 0xADD1};
    return std::string(reinterpret_cast<const char*>(h), sizeof h);
}
std::string Data(const std::string& bytes) { return Header(14, uint32_t(bytes.size())) + bytes; }
std::string Text(uint32_t type, const std::u16string& text) {
    std::string bytes(reinterpret_cast<const char*>(text.c_str()), (text.size() + 1) * 2);
    return Header(type, uint32_t(bytes.size())) + bytes;
}

std::set<std::string> Files(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

class SpoolHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(testsupport::install_printers(), "");
    }
    // An empty folder for the test's port files.
    void SetUp() override {
        testsupport::write_file(dir + "/.keep", "");
        unlink((dir + "/.keep").c_str());
        for (const std::string& f : Files(dir))
            unlink((dir + "/" + f).c_str());
    }

    // Sets (or, for null, removes) the printer's user-mode driver module.
    void NameModule(const char16_t* name) {
        PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE h = nullptr;
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &d));
        if (name)
            ASSERT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), REG_SZ,
                                      reinterpret_cast<LPBYTE>(const_cast<char16_t*>(name)),
                                      DWORD((std::char_traits<char16_t>::length(name) + 1) * 2)),
                      DWORD(ERROR_SUCCESS));
        else
            DeletePrinterDataW(h, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"));
        ClosePrinter(h);
    }
    // Prints `stream` to the file `name` of the test's folder; EndDocPrinter's result and error.
    BOOL Print(const std::string& stream, const std::string& name, DWORD* error) {
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr));
        std::u16string out = W(dir + "/" + name);
        DOC_INFO_1W doc{const_cast<LPWSTR>(u"Job"), out.data(), const_cast<LPWSTR>(u"RAW")};
        EXPECT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
        DWORD written = 0;
        EXPECT_TRUE(WritePrinter(h, const_cast<char*>(stream.data()), DWORD(stream.size()), &written));
        SetLastError(0);
        BOOL ok = EndDocPrinter(h);
        *error = GetLastError();
        ClosePrinter(h);
        return ok;
    }

    const std::string dir = testsupport::layer_root() + "/ports";
};

TEST_F(SpoolHost, InstalledPrinterNamesTheModule) {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr));
    WCHAR name[64] = {};
    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(u"SPLUserModePrinterDriver"), &type,
                              reinterpret_cast<LPBYTE>(name), sizeof name, &needed),
              DWORD(ERROR_SUCCESS));
    ClosePrinter(h);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(std::u16string(name), u"spoolhost.DLL");
}

TEST_F(SpoolHost, PortGetsTheDataRecordsOnly) {
    NameModule(u"spoolhost.DLL");
    const std::string stream = Data("\x1B%-12345X@PJL JOB\n") + Text(0, u"FORM1") + Header(1, 0) + Data("%!PS\n") +
                               Header(3, 7) + Header(4, 2) + Text(17, u"C:\\forms\\a.frm") + Text(5, u"") +
                               Header(5, 0) + Header(2, 0) + Data("") + Data("showpage\n");
    DWORD error = 0;
    ASSERT_TRUE(Print(stream, "job.prn", &error)) << error;
    EXPECT_EQ(testsupport::read_file(dir + "/job.prn"), "\x1B%-12345X@PJL JOB\n%!PS\nshowpage\n");
    EXPECT_EQ(Files(dir), std::set<std::string>{"job.prn"});

    // The file is read in blocks of 64 KB: records and headers across their edges.
    std::string big(70000, 'x');
    for (size_t i = 0; i < big.size(); i += 97)
        big[i] = char('a' + i % 26);
    std::u16string longText(40000, u'T');
    const std::string across = Data(std::string(65530, 'p')) + Data(big) + Text(0, longText) + Header(3, 1) +
                               Data("end");
    ASSERT_TRUE(Print(across, "big.prn", &error)) << error;
    EXPECT_EQ(testsupport::read_file(dir + "/big.prn"), std::string(65530, 'p') + big + "end");
}

TEST_F(SpoolHost, DamagedFramesFailTheJobAndLeaveNothing) {
    NameModule(u"spoolhost.DLL");
    const std::string good = Data("%!PS\n");
    std::string badMagic = good;
    badMagic[8] = 0;
    std::string oddText = Header(0, 3) + std::string("ab\0", 3);
    const struct {
        const char* what;
        std::string stream;
    } cases[] = {
        {"bad magic", good + badMagic},
        {"length past the end", good + Header(14, 100) + "short"},
        {"cut-off header", good + Header(14, 0).substr(0, 5)},
        {"unknown record type", good + Header(9, 0)},
        {"marker with data", good + Header(1, 4)},
        {"text without its terminator", good + oddText},
        {"bad magic past the first block", Data(std::string(100000, 'p')) + badMagic},
        {"cut off past the first block", Data(std::string(100000, 'p')) + Header(14, 10) + "cut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DWORD error = 0;
        EXPECT_FALSE(Print(c.stream, "bad.prn", &error));
        EXPECT_EQ(error, DWORD(ERROR_INVALID_DATA));
        EXPECT_EQ(Files(dir), std::set<std::string>{});
    }
}

// A write that fails part-way (the file size limit here) fails the job: the port keeps the file
// it had and no part of the new one is left beside it.
TEST_F(SpoolHost, FailedWriteLeavesThePortAsItWas) {
    NameModule(u"spoolhost.DLL");
    testsupport::write_file(dir + "/job.prn", "old job\n");
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, nullptr));
    std::u16string out = W(dir + "/job.prn");
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"Job"), out.data(), const_cast<LPWSTR>(u"RAW")};
    ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    const std::string stream = Data(std::string(300000, 'p'));
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(h, const_cast<char*>(stream.data()), DWORD(stream.size()), &written));
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 100000;
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    SetLastError(0);
    BOOL ok = EndDocPrinter(h);
    DWORD error = GetLastError();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    ClosePrinter(h);
    EXPECT_FALSE(ok);
    EXPECT_NE(error, DWORD(ERROR_SUCCESS));
    EXPECT_EQ(testsupport::read_file(dir + "/job.prn"), "old job\n");
    EXPECT_EQ(Files(dir), std::set<std::string>{"job.prn"});
}

TEST_F(SpoolHost, MissingOrMisnamedModuleFailsTheJob) {
    const struct {
        const char16_t* name;
        DWORD error;
    } cases[] = {{u"absent.DLL", ERROR_MOD_NOT_FOUND}, {u"..\\spoolhost.DLL", ERROR_INVALID_NAME},
                 {u"/tmp/spoolhost.DLL", ERROR_INVALID_NAME}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testsupport::U8(c.name));
        NameModule(c.name);
        DWORD error = 0;
        EXPECT_FALSE(Print(Data("%!PS\n"), "job.prn", &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(Files(dir), std::set<std::string>{});
    }
    // A printer naming no module gets the stream as it was written.
    NameModule(nullptr);
    DWORD error = 0;
    EXPECT_TRUE(Print(Data("%!PS\n"), "plain.prn", &error));
    EXPECT_EQ(testsupport::read_file(dir + "/plain.prn"), Data("%!PS\n"));
    NameModule(u"spoolhost.DLL");
}

// prnctl preview takes a raw job and its framed spool stream alike.
TEST_F(SpoolHost, PreviewReadsBothForms) {
    const std::string job = "\x1B%-12345X@PJL JOB\n@PJL ENTER LANGUAGE = POSTSCRIPT \n%!PS-Adobe-3.0\n"
                            "0 0 moveto 200 200 lineto stroke showpage\n\x1B%-12345X";
    testsupport::write_file(dir + "/raw.prn", job);
    testsupport::write_file(dir + "/framed.prn", Data(job.substr(0, 20)) + Header(1, 0) + Data(job.substr(20)));
    std::string pages[2];
    int i = 0;
    for (const char* form : {"raw", "framed"}) {
        std::string cmd = "'" + testsupport::module_path("prnctl") + "' preview '" + dir + "/" + form + ".prn' --prefix '" +
                          dir + "/" + form + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << form;
        pages[i++] = testsupport::read_file(dir + "/" + form + "-1.png");
    }
    EXPECT_NE(pages[0], "<missing>");
    EXPECT_EQ(pages[0], pages[1]);
}

}  // namespace

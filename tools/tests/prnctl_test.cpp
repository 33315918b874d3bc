// prnctl as a user runs it: print's DEVMODE through DocumentPropertiesW with named settings, the
// test documents counted by marks, options, where, printer-data and sheet.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "ghostscript.h"
#include "jobstream.h"
#include "printer_install.h"
#include "rec_printer.h"
#include "test_support.h"
#include "windows.h"

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs prnctl with the arguments (in `dir` when given); its exit code, and what it wrote to
// stdout and stderr in *out.
int Prnctl(const std::string& args, std::string* out = nullptr, const std::string& dir = "") {
    // The sanitizer build's list of used suppressions would join what the command says.
    std::string cmd = (dir.empty() ? "" : "cd " + Quote(dir) + " && ") +
                      "LSAN_OPTIONS=\"$LSAN_OPTIONS:print_suppressions=0\" " +
                      Quote(testsupport::module_path("prnctl")) + " " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    std::string said;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) said.append(buf, n);
    int rc = pclose(p);
    if (out) *out = said;
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

class PrnctlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {}
    void SetUp() override { ASSERT_EQ(Prnctl("install"), 0); }
    std::string root() const { return testsupport::layer_root(); }
    // A job's PJL lines and its PostScript in a file of its own.
    bool Unwrap(const std::string& job, jobstream::Job& parsed, std::string& ps) {
        std::string bytes, error;
        if (!jobstream::ReadFile(job, bytes) || !jobstream::Parse(bytes, parsed, error)) return false;
        ps = job + ".ps";
        return gstest::WriteFile(ps, parsed.postscript.data(), parsed.postscript.size());
    }
    bool HasPjl(const jobstream::Job& job, const std::string& line) {
        for (const std::string& l : job.pjl)
            if (l == line) return true;
        return false;
    }
};

// Every paper of print's list gives its PJL paper and a page of its size in Ghostscript: the
// DEVMODE is the driver's, synced through DocumentPropertiesW.
TEST_F(PrnctlTest, EveryPaperGivesItsPjlPaperAndPageSize) {
    struct Case {
        const char* paper;
        const char* pjl;
        int width, height;  // points
    } cases[] = {
        {"A3", "A3", 842, 1191},          {"A4", "A4", 595, 842},       {"A5", "A5", 420, 595},
        {"B4", "B4", 729, 1032},          {"B5", "B5", 516, 729},       {"Tabloid", "Tabloid", 792, 1224},
        {"Legal", "Legal", 612, 1008},    {"Letter", "Letter", 612, 792}, {"Statement", "Half Letter", 396, 612},
        {"Postcard", "JPOST", 284, 419},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paper);
        const std::string job = root() + "/" + c.paper + ".prn";
        std::string said;
        ASSERT_EQ(Prnctl(std::string("print --blank --pages 1 --paper ") + c.paper + " --output " + Quote(job), &said),
                  0)
            << said;
        jobstream::Job parsed;
        std::string ps;
        ASSERT_TRUE(Unwrap(job, parsed, ps));
        EXPECT_TRUE(HasPjl(parsed, std::string("@PJL SET PAPER=") + c.pjl));
        gstest::GsOptions opt;
        opt.extraArgs = {"-c",
                         "<< /EndPage { exch pop 2 ne dup { (SIZE ) print currentpagedevice /PageSize get "
                         "{ round cvi =only ( ) print } forall () = } if } bind >> setpagedevice",
                         "-f"};
        gstest::GsResult r = gstest::RunFile(ps, opt);
        ASSERT_TRUE(r.ok()) << r.describe();
        EXPECT_NE(r.out.find("SIZE " + std::to_string(c.width) + " " + std::to_string(c.height) + " "),
                  std::string::npos)
            << r.out;
    }
}

// -o sets any field by its name, as a number, in hex or by a choice name; the public fields
// win over their private copies when the driver syncs; an unknown name names the nearest.
TEST_F(PrnctlTest, SettingsByName) {
    const std::string job = root() + "/set.prn";
    std::string said;
    ASSERT_EQ(Prnctl("print --blank --pages 1 -o dmPaperSize=0x5 --set fNegative=1 --output " + Quote(job), &said), 0)
        << said;
    jobstream::Job parsed;
    std::string ps;
    ASSERT_TRUE(Unwrap(job, parsed, ps));
    EXPECT_TRUE(HasPjl(parsed, "@PJL SET PAPER=Legal"));
    EXPECT_NE(parsed.postscript.find("{ 1 exch sub }"), std::string::npos) << "fNegative's transfer";

    ASSERT_EQ(Prnctl("options -o dmPaperSize=B5 -o dmCopies=3", &said), 0) << said;
    EXPECT_NE(said.find("\ndmCopies = 3\n"), std::string::npos) << said;
    EXPECT_NE(said.find("\niPaperSize = B5  (A3 A4"), std::string::npos) << said;
    EXPECT_NE(said.find("\niMultiPaperInd = B5 "), std::string::npos) << "the output paper follows";

    struct Bad {
        const char* set;
        const char* says;
    } bad[] = {
        {"iCopy=2", "nearest: iCopies"},
        {"dmCopies=two", "no value of dmCopies"},
        {"dmPaperSize=Folio", "one of A3 A4"},
        {"dmCopies=70000", "16-bit"},
        {"coloradj=1", "record"},
        {"noequals", "NAME=VALUE"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.set);
        EXPECT_EQ(Prnctl(std::string("print -o ") + b.set + " --output " + Quote(root() + "/no.prn"), &said), 2);
        EXPECT_NE(said.find(b.says), std::string::npos) << said;
    }
    EXPECT_EQ(testsupport::read_file(root() + "/no.prn"), "<missing>");
}

// The test documents, counted as marks in Ghostscript's render, the page read upright.
TEST_F(PrnctlTest, TestDocumentsAsMarks) {
    struct Case {
        const char* print;
        const char* grid;
        const char* marks;
    } cases[] = {
        {"--numbered --pages 10", "1x1", "page 1: 1\npage 2: 2\npage 3: 3\npage 4: 4\npage 5: 5\npage 6: 6\n"
                                         "page 7: 7\npage 8: 8\npage 9: 9\npage 10: 10\n"},
        {"--quarters", "2x2", "page 1: 1 2 3 4\n"},
        {"--quarters --orientation landscape", "2x2", "page 1: 1 2 3 4\n"},
        {"--quarters --paper A5", "2x2", "page 1: 1 2 3 4\n"},
        {"--blank --pages 2", "3x3", "page 1: 0 0 0 0 0 0 0 0 0\npage 2: 0 0 0 0 0 0 0 0 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.print);
        const std::string job = root() + "/doc.prn";
        std::string said;
        ASSERT_EQ(Prnctl(std::string("print ") + c.print + " --output " + Quote(job), &said), 0) << said;
        ASSERT_EQ(Prnctl("marks " + Quote(job) + " --grid " + c.grid, &said), 0) << said;
        EXPECT_EQ(said, c.marks);
    }
    // --labelled: only "Page k" (five marks), one text span of six characters a page as Ghostscript's
    // text extraction sees it (downloaded glyphs are named by their codes, so it reports codes).
    const std::string job = root() + "/labelled.prn";
    std::string said;
    ASSERT_EQ(Prnctl("print --labelled --pages 2 --output " + Quote(job)), 0);
    ASSERT_EQ(Prnctl("marks " + Quote(job), &said), 0) << said;
    EXPECT_EQ(said, "page 1: 5\npage 2: 5\n");
    jobstream::Job parsed;
    std::string ps;
    ASSERT_TRUE(Unwrap(job, parsed, ps));
    gstest::GsOptions opt;
    opt.device = "txtwrite";
    opt.outputFile = "-";
    opt.extraArgs = {"-dTextFormat=0"};
    gstest::GsResult r = gstest::RunFile(ps, opt);
    ASSERT_TRUE(r.ok()) << r.describe();
    EXPECT_EQ(testsupport::Count(r.out, "<span "), 2u) << r.out;
    EXPECT_EQ(testsupport::Count(r.out, "<char "), 12u) << r.out;

    // A job whose PostScript fails.
    const std::string broken = root() + "/broken.prn";
    testsupport::write_file(broken, "%!PS\nnosuchoperator\nshowpage\n");
    EXPECT_EQ(Prnctl("marks " + Quote(broken), &said), 1);
    EXPECT_NE(said.find("undefined"), std::string::npos) << said;
}

// --devmode: a DEVMODE the application kept; its public fields decide, and -o still applies.
TEST_F(PrnctlTest, PrintFromADevmodeFile) {
    HANDLE h;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Vantor 9410 PS"), &h, nullptr));
    LONG size = DocumentPropertiesW(nullptr, h, nullptr, nullptr, nullptr, 0);
    ASSERT_GT(size, LONG(sizeof(DEVMODEW)));
    std::vector<BYTE> dm(static_cast<size_t>(size));
    ASSERT_EQ(DocumentPropertiesW(nullptr, h, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()), nullptr, DM_OUT_BUFFER),
              IDOK);
    ClosePrinter(h);
    auto* d = reinterpret_cast<DEVMODEW*>(dm.data());
    d->dmPaperSize = DMPAPER_A3;
    d->dmFields = (d->dmFields | DM_PAPERSIZE) & ~DWORD(DM_FORMNAME);
    const std::string file = root() + "/a3.dm", job = root() + "/a3.prn";
    testsupport::write_file(file, std::string(reinterpret_cast<const char*>(dm.data()), dm.size()));
    std::string said;
    ASSERT_EQ(Prnctl("print --blank --pages 1 --devmode " + Quote(file) + " --output " + Quote(job), &said), 0)
        << said;
    jobstream::Job parsed;
    std::string ps;
    ASSERT_TRUE(Unwrap(job, parsed, ps));
    EXPECT_TRUE(HasPjl(parsed, "@PJL SET PAPER=A3"));
    ASSERT_EQ(Prnctl("print --blank --pages 1 --devmode " + Quote(file) + " -o dmPaperSize=B4 --output " + Quote(job)), 0);
    ASSERT_TRUE(Unwrap(job, parsed, ps));
    EXPECT_TRUE(HasPjl(parsed, "@PJL SET PAPER=B4"));

    // A file that is no whole DEVMODE prints nothing.
    testsupport::write_file(file, std::string(reinterpret_cast<const char*>(dm.data()), dm.size() - 1));
    EXPECT_EQ(Prnctl("print --devmode " + Quote(file) + " --output " + Quote(root() + "/none.prn"), &said), 1);
    EXPECT_NE(said.find("no DEVMODE"), std::string::npos) << said;
    EXPECT_EQ(testsupport::read_file(root() + "/none.prn"), "<missing>");
}

// --to-port: the job goes to the printer's port; where finds it.
TEST_F(PrnctlTest, ToPortAndWhere) {
    std::string port;
    ASSERT_EQ(Prnctl("where 'C:\\Jobs\\Vantor 9410 PS.prn'", &port), 0);
    ASSERT_FALSE(port.empty());
    port.pop_back();
    EXPECT_EQ(port, root() + "/c/Jobs/Vantor 9410 PS.prn");
    std::string said;
    ASSERT_EQ(Prnctl("print --to-port --blank --pages 1", &said), 0) << said;
    EXPECT_NE(said.find("to its port"), std::string::npos);
    jobstream::Job parsed;
    std::string ps;
    EXPECT_TRUE(Unwrap(port, parsed, ps));

    struct Folder {
        const char* name;
        std::string native;
    } folders[] = {{"temp", root() + "/c/WINDOWS/Temp\n"},
                   {"windows", root() + "/c/WINDOWS\n"},
                   {"system", root() + "/c/WINDOWS/system32\n"},
                   {"driver", root() + "/c/WINDOWS/system32/spool/drivers/w32x86/3\n"}};
    for (const Folder& f : folders) {
        ASSERT_EQ(Prnctl(std::string("where ") + f.name, &said), 0) << f.name;
        EXPECT_EQ(said, f.native);
    }
    EXPECT_EQ(Prnctl("where 'C:\\a\\..\\b'", &said), 1);
}

// --answer: print to file asks for the file's name in a save dialog (langpack text 806 its
// title); the answer receives the job, Cancel fails it, and without an answer the job fails
// rather than waiting for a person.
TEST_F(PrnctlTest, AnswersToTheSaveDialog) {
    const std::string file = root() + "/asked.prn";
    std::string port, said;
    ASSERT_EQ(Prnctl("where 'C:\\Jobs\\Vantor 9410 PS.prn'", &port), 0);
    port.pop_back();
    const std::string args = "print --to-port --blank --pages 1 -o iOutputDestination=1";
    ASSERT_EQ(Prnctl(args + " --answer " + Quote("#806=" + file), &said), 0) << said;
    jobstream::Job parsed;
    std::string ps;
    ASSERT_TRUE(Unwrap(file, parsed, ps));
    EXPECT_TRUE(gstest::RunFile(ps).ok());
    EXPECT_EQ(testsupport::read_file(port), "<missing>");

    EXPECT_EQ(Prnctl(args + " --answer '#806=cancel'", &said), 1);
    EXPECT_NE(said.find("StartDoc failed (error 63)"), std::string::npos) << said;
    EXPECT_EQ(Prnctl(args, &said), 1);
    EXPECT_NE(said.find("unexpected save file dialog"), std::string::npos) << said;
    EXPECT_NE(said.find("--answer"), std::string::npos) << said;
    EXPECT_EQ(Prnctl(args + " --answer '#99999=ok'", &said), 2);
    EXPECT_EQ(testsupport::read_file(port), "<missing>");
}

TEST_F(PrnctlTest, PrinterDataValues) {
    std::string said;
    ASSERT_EQ(Prnctl("printer-data --get SPLUserModePrinterDriver", &said), 0) << said;
    EXPECT_EQ(said, "spoolhost.DLL\n");
    struct Case {
        const char* set;
        const char* get;
    } cases[] = {{"Text=some words", "some words\n"},
                 {"Word=dword:0000002a", "dword:0000002a\n"},
                 {"Bytes=hex:01,ff,7e", "hex:01,ff,7e\n"},
                 {"Empty=hex:", "hex:\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_EQ(Prnctl(std::string("printer-data --set ") + Quote(c.set), &said), 0) << said;
        std::string name(c.set, std::strchr(c.set, '=') - c.set);
        ASSERT_EQ(Prnctl("printer-data --get " + name, &said), 0) << said;
        EXPECT_EQ(said, c.get);
    }
    EXPECT_EQ(Prnctl("printer-data --set Word=dword:123456789", &said), 2);
    EXPECT_EQ(Prnctl("printer-data --set Bytes=hex:0g", &said), 2);
    EXPECT_EQ(Prnctl("printer-data --get Missing", &said), 1);
    EXPECT_EQ(Prnctl("printer-data --get Text --set Text=x", &said), 2);
    ASSERT_EQ(Prnctl("printer-data --set Text=again", &said), 0);
    setenv("WINLAYER_NOT_ADMIN", "1", 1);
    EXPECT_EQ(Prnctl("printer-data --set Text=changed", &said), 1);
    EXPECT_NE(said.find("administrator"), std::string::npos) << said;
    EXPECT_EQ(Prnctl("printer-data --get Text", &said), 0) << "reading needs no administrator";
    EXPECT_EQ(said, "again\n");
    unsetenv("WINLAYER_NOT_ADMIN");
}

// The sheets through the spooler, with the recording interface DLL as the printer's.
TEST_F(PrnctlTest, SheetThroughTheSpooler) {
    ASSERT_TRUE(testsupport::install_recording_printer());
    auto edits = [](const std::string& file) {
        std::string dm = testsupport::read_file(file);
        DWORD e = ~0u;
        if (dm.size() == sizeof(DEVMODEW) + 16) std::memcpy(&e, dm.data() + sizeof(DEVMODEW) + 4, 4);
        return e;
    };
    struct Case {
        const char* script;
        const char* args;
        int rc;
        const char* says;
        DWORD edits;  // ~0u: no DEVMODE file
    } cases[] = {
        {"check 100 on\nok\n", "--preferences", 0, "IDOK\n", 1},
        {"check 100 on\ncancel\n", "--preferences", 0, "IDCANCEL\n", ~0u},
        {"check 100 on\ntab \"Rec\"\napply\nok\n", "--preferences", 0, "IDOK\n", 1},
        {"tab 100\nok\n", "--preferences", 1, "no page 100", ~0u},
        {"check 100 on\n", "--preferences", 1, "left the sheet open", ~0u},
        {"click 4242\nok\n", "--preferences", 1, "no control 4242", ~0u},
        {"ok\n", "--properties", 0, "IDOK\n", ~0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        testsupport::write_file(root() + "/steps.txt", c.script);
        std::remove((root() + "/out.dm").c_str());
        std::string said;
        std::string args = std::string("sheet --printer Rec ") + c.args + " --script " + Quote(root() + "/steps.txt");
        if (std::string(c.args) == "--preferences") args += " --out " + Quote(root() + "/out.dm");
        EXPECT_EQ(Prnctl(args, &said), c.rc) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(edits(root() + "/out.dm"), c.edits);
    }
    // Printer properties of a non-administrator: the handle can only use the printer.
    std::remove((root() + "/spoolrec.log").c_str());
    testsupport::write_file(root() + "/steps.txt", "cancel\n");
    setenv("WINLAYER_NOT_ADMIN", "1", 1);
    std::string said;
    EXPECT_EQ(Prnctl("sheet --printer Rec --properties --script " + Quote(root() + "/steps.txt"), &said), 0) << said;
    unsetenv("WINLAYER_NOT_ADMIN");
    EXPECT_EQ(said, "IDCANCEL\n");
    EXPECT_NE(testsupport::read_file(root() + "/spoolrec.log").find("device-sheets reason=0 cbSize=12 flags=1"),
              std::string::npos);
}

// --wait: with the job-finishing core in the driver directory, print returns only once the player
// has read the journal, written the output it names and deleted the journal; the journal keeps
// what the core wrote although the spooled job itself is empty. Without that core it does not
// wait.
TEST_F(PrnctlTest, WaitReturnsWhenThePlayerHasPlayedTheJournal) {
    namespace fs = std::filesystem;
    std::string said;
    ASSERT_EQ(Prnctl("print --blank --pages 1 --wait --output " + Quote(root() + "/plain.prn"), &said), 0) << said;
    std::string driver, temp;
    ASSERT_EQ(Prnctl("where driver", &driver), 0);
    ASSERT_EQ(Prnctl("where temp", &temp), 0);
    const fs::path dir = driver.substr(0, driver.find('\n'));  // setupui's folder
    temp = temp.substr(0, temp.find('\n'));
    fs::copy_file(FINISHCORE_STUB, dir / "finishcore.DLL", fs::copy_options::overwrite_existing);
    fs::copy_file(testsupport::test_path("player_standin"), dir / "jobplayer.EXE", fs::copy_options::overwrite_existing);
    fs::permissions(dir / "jobplayer.EXE", fs::perms::owner_all, fs::perm_options::add);
    auto journals = [&] {
        int n = 0;
        for (const auto& e : fs::directory_iterator(temp)) n += e.path().filename().string().rfind("TVX", 0) == 0;
        return n;
    };
    const int before = journals();
    setenv("PLAYER_STANDIN_DELAY", "500", 1);
    const std::string out = root() + "/finished.prn";
    std::remove(out.c_str());
    const int rc = Prnctl("print --blank --pages 1 --wait --output " + Quote(out), &said);
    unsetenv("PLAYER_STANDIN_DELAY");
    fs::remove(dir / "finishcore.DLL");
    fs::remove(dir / "jobplayer.EXE");
    EXPECT_EQ(rc, 0) << said;
    EXPECT_EQ(testsupport::read_file(out), "replayed prnctl sample\n");
    EXPECT_EQ(journals(), before);
}

// A template that names panelcore's spinner shows: the dialog command loads panelcore.DLL, which
// registers its window classes.
TEST_F(PrnctlTest, DialogShowsATemplateWithSpinners) {
    testsupport::write_file(root() + "/steps.txt", "type 7502 \"5\"\nexpect-text 7502 \"5\"\n");
    std::string said;
    EXPECT_EQ(Prnctl("dialog --template 7500 --script " + Quote(root() + "/steps.txt") + " --png " +
                         Quote(root() + "/7500.png"),
                     &said),
              0)
        << said;
    EXPECT_EQ(testsupport::read_file(root() + "/7500.png").rfind("\x89PNG", 0), 0u);
}

// What the README tells a new user to type, in a clean folder, and the example of each new
// command's --help: all run, the sheet's on a script that presses OK.
// The build's driver directory, which prnctl installs from, holds only the driver's files (each
// made once, by no test folder), prnctl and the platform layer: never a test module, even one
// named like a file of the driver.
TEST(BuildLayout, TheDriverDirectoryHoldsOnlyTheDriversFiles) {
    std::vector<std::string> allowed = printerinstall::DriverFiles();
    allowed.insert(allowed.end(), {"prnctl", "libwinplat.so"});
    std::istringstream lines(testsupport::read_file(DRIVER_DIR_FILES));
    std::vector<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        const size_t sp = line.find("/ ");
        ASSERT_NE(sp, std::string::npos) << line;
        const std::string folder = "/" + line.substr(0, sp) + "/", file = line.substr(sp + 2);
        EXPECT_EQ(folder.find("/tests/"), std::string::npos) << line;
        EXPECT_EQ(folder.find("/fuzz/"), std::string::npos) << line;
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), file), allowed.end()) << line;
        EXPECT_EQ(std::find(seen.begin(), seen.end(), file), seen.end()) << line << " twice";
        seen.push_back(file);
    }
    for (const char* file : {"renderhost.DLL", "setupui.DLL", "pagewriter.DLL", "prnctl", "libwinplat.so"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), file), seen.end()) << file;
}

TEST(PrnctlReadme, CommandsAndHelpExamplesRun) {
    std::string readme = testsupport::read_file(std::string(TEST_SOURCE_DIR) + "/README.md");
    size_t at = readme.find("    cd \"$(mktemp -d)\"\n");
    ASSERT_NE(at, std::string::npos);
    std::istringstream block(readme.substr(readme.find('\n', at) + 1));
    std::vector<std::string> lines;
    for (std::string line; std::getline(block, line) && line.compare(0, 4, "    ") == 0;)
        lines.push_back(line.substr(4));
    ASSERT_GE(lines.size(), 6u);
    for (const char* command : {"print", "options", "marks", "where", "printer-data", "sheet"}) {
        std::string help;
        EXPECT_EQ(Prnctl(std::string(command) + " --help", &help), 0) << command;
        size_t ex = help.find("example: prnctl ");
        ASSERT_NE(ex, std::string::npos) << help;
        std::string example = help.substr(ex + 9, help.find_first_of("\n(", ex) - ex - 9);
        lines.push_back(example);
    }
    const std::string dir = testsupport::layer_root() + "/clean";
    testsupport::write_file(dir + "/.keep", "");
    const std::string bin = testsupport::module_path("prnctl").substr(0, testsupport::module_path("prnctl").rfind('/'));
    for (const std::string& line : lines) {
        std::string cmd = "cd " + Quote(dir) + " && export PATH=" + Quote(bin) +
                          ":\"$PATH\" LSAN_OPTIONS=\"$LSAN_OPTIONS:print_suppressions=0\" && (" + line + ") >out.txt 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << line << "\n" << testsupport::read_file(dir + "/out.txt");
    }
}

}  // namespace

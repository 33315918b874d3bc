// The main job end to end: prnctl installs the printers and prints the sample document through
// the whole stack (printer DC, renderhost, pagewriter, spooler, file port); the job file is read
// as a printer reads it: spool records unwrapped, PJL split off, PostScript run by Ghostscript.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "ghostscript.h"
#include "jobfile.h"
#include "test_support.h"

namespace {

std::string Quote(const std::string& s) { return "'" + s + "'"; }

int Prnctl(const std::string& args) {
    std::string cmd = Quote(testsupport::module_path("prnctl")) + " " + args + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// What Ghostscript saw of each page: the page size and whether the page's user space is
// turned a quarter (landscape drawing on the portrait sheet).
struct PageSeen {
    double width = 0, height = 0;
    bool turned = false;
    int copies = 1;  // #copies in force at the page's showpage
};

std::vector<PageSeen> Pages(const std::string& psPath, std::string* failure) {
    gstest::GsOptions opt;
    opt.extraArgs = {"-c",
                     "<< /EndPage { exch pop 2 ne dup { (PAGE ) print currentpagedevice /PageSize get "
                     "{ =only ( ) print } forall matrix currentmatrix { =only ( ) print } forall "
                     "/#copies where { /#copies get } { 1 } ifelse == } "
                     "if } bind >> setpagedevice",
                     "-f"};
    gstest::GsResult r = gstest::RunFile(psPath, opt);
    std::vector<PageSeen> pages;
    if (!r.ok()) {
        *failure = r.describe();
        return pages;
    }
    std::istringstream in(r.out);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, 5, "PAGE ") != 0) continue;
        std::istringstream f(line.substr(5));
        double w, h, m[6];
        int copies;
        f >> w >> h >> m[0] >> m[1] >> m[2] >> m[3] >> m[4] >> m[5] >> copies;
        pages.push_back({w, h, std::fabs(m[0]) < 1e-3 && std::fabs(m[1]) > 1e-3, copies});
    }
    return pages;
}

// Width and height of a PNG file (its IHDR chunk).
bool PngSize(const std::string& path, unsigned* w, unsigned* h) {
    std::string bytes;
    if (!jobfile::ReadFile(path, bytes) || bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
    auto be = [&](size_t at) {
        return unsigned(uint8_t(bytes[at])) << 24 | unsigned(uint8_t(bytes[at + 1])) << 16 |
               unsigned(uint8_t(bytes[at + 2])) << 8 | unsigned(uint8_t(bytes[at + 3]));
    };
    *w = be(16);
    *h = be(20);
    return true;
}

TEST(RenderhostEndToEnd, SampleOnEveryModel) {
    ASSERT_EQ(Prnctl("install"), 0);
    struct Case {
        const char* model;
        const char* paper;
        const char* orientation;
        int copies;
        double width, height;  // points
    };
    const Case cases[] = {
        {"Vantor 9410 PS", "A4", "portrait", 1, 595, 842},
        {"Vantor 9420 PS", "Letter", "landscape", 2, 612, 792},
        {"Vantor 9430 PS", "A3", "portrait", 1, 842, 1191},
        {"Vantor 9435 PS", "legal", "landscape", 3, 612, 1008},
    };
    const int kSamplePages = 3;
    const std::string dir = testsupport::layer_root();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const std::string job = dir + "/job" + std::to_string(++n) + ".prn";
        ASSERT_EQ(Prnctl("print --printer " + Quote(c.model) + " --paper " + c.paper + " --orientation " +
                         c.orientation + " --copies " + std::to_string(c.copies) + " --output " + Quote(job)),
                  0);
        std::string bytes, error;
        ASSERT_TRUE(jobfile::ReadFile(job, bytes));
        jobfile::Job parsed;
        ASSERT_TRUE(jobfile::Parse(bytes, parsed, error)) << error;
        EXPECT_TRUE(parsed.framed);
        bool user = false;
        for (const std::string& l : parsed.pjl) user |= l.rfind("@PJL SET USERNAME=\"", 0) == 0;
        EXPECT_TRUE(user) << "no user line in the PJL";

        const std::string ps = dir + "/job" + std::to_string(n) + ".ps";
        ASSERT_TRUE(gstest::WriteFile(ps, parsed.postscript.data(), parsed.postscript.size()));
        std::string failure;
        std::vector<PageSeen> pages = Pages(ps, &failure);
        ASSERT_TRUE(failure.empty()) << failure;
        ASSERT_EQ(pages.size(), size_t(kSamplePages));
        for (const PageSeen& p : pages) {
            EXPECT_EQ(p.copies, c.copies);
            EXPECT_NEAR(p.width, c.width, 1.0);
            EXPECT_NEAR(p.height, c.height, 1.0);
            EXPECT_EQ(p.turned, std::string(c.orientation) == "landscape");
        }
    }

    // preview renders the pages of a job to PNG files at the sheet's size.
    const std::string prefix = dir + "/preview";
    ASSERT_EQ(Prnctl("preview " + Quote(dir + "/job2.prn") + " --prefix " + Quote(prefix)), 0);
    for (int page = 1; page <= 6; ++page) {
        unsigned w = 0, h = 0;
        ASSERT_TRUE(PngSize(prefix + "-" + std::to_string(page) + ".png", &w, &h)) << page;
        EXPECT_EQ(w, 612u);
        EXPECT_EQ(h, 792u);
    }
    unsigned w, h;
    EXPECT_FALSE(PngSize(prefix + "-7.png", &w, &h));
}

TEST(RenderhostEndToEnd, DamagedJobFilesAreRefused) {
    jobfile::Job job;
    std::string error;
    // A record that claims more bytes than the file holds.
    std::string bytes = std::string("\x0e\x00\x00\x00\xff\x00\x00\x00\xd1\xad\x00\x00", 12) + "%!PS";
    EXPECT_FALSE(jobfile::Parse(bytes, job, error));
    // A header cut off after the first record.
    bytes = std::string("\x0e\x00\x00\x00\x04\x00\x00\x00\xd1\xad\x00\x00", 12) + "%!PS" + "\x0e\x00";
    EXPECT_FALSE(jobfile::Parse(bytes, job, error));
    // Text records and snapshot markers are not job data.
    bytes = std::string("\x0e\x00\x00\x00\x04\x00\x00\x00\xd1\xad\x00\x00", 12) + "%!PS" +
            std::string("\x05\x00\x00\x00\x02\x00\x00\x00\xd1\xad\x00\x00", 12) + "x" + std::string(1, '\0') +
            std::string("\x03\x00\x00\x00\x07\x00\x00\x00\xd1\xad\x00\x00", 12) +
            std::string("\x0e\x00\x00\x00\x03\x00\x00\x00\xd1\xad\x00\x00", 12) + " 1\n";
    ASSERT_TRUE(jobfile::Parse(bytes, job, error)) << error;
    EXPECT_EQ(job.postscript, "%!PS 1\n");
    EXPECT_FALSE(jobfile::Parse("@PJL JOB\r\n", job, error));
    EXPECT_EQ(Prnctl("preview " + Quote(testsupport::layer_root() + "/missing.prn")), 1);
}

}  // namespace

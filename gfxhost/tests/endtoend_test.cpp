// The main job end to end: prnctl installs the printers and prints the sample document through
// the whole stack (printer DC, renderhost, pagewriter, spooler, file port); the job file is read
// as a printer reads it: spool records unwrapped, PJL split off, PostScript run by Ghostscript.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "dsc.h"
#include "ghostscript.h"
#include "jobstream.h"
#include "test_support.h"

namespace {

// The quotes keep spaces in model names and paths, such as "Vantor 9410 PS", inside one shell
// word. The string must not contain a single quote, which would end the word early.
std::string Quote(const std::string& s) { return "'" + s + "'"; }

// Runs the tool through the shell with its output thrown away, so the exit status is all a caller
// learns. The args reach the shell as written, so callers quote names and paths themselves. A run
// that does not exit normally, such as one ended by a signal, gives -1, which matches no expected
// status.
int Prnctl(const std::string& args) {
    std::string cmd = Quote(testsupport::module_path("prnctl")) + " " + args + " >/dev/null 2>&1";
    int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// What Ghostscript saw of each page: the page size and whether the page's user space is
// turned a quarter (landscape drawing on the portrait sheet).
struct PageSeen {
    // In points, as PageSize states them. A landscape page keeps the portrait size here and
    // differs only in turned.
    double width = 0, height = 0;
    bool turned = false;
    int copies = 1;  // #copies in force at the page's showpage
};

// Runs the file with an EndPage hook that prints one PAGE line per page, then parses those lines.
// On failure it fills *failure and returns no pages. On success it leaves *failure alone, so the
// caller must pass in an empty string.
std::vector<PageSeen> Pages(const std::string& psPath, std::string* failure) {
    gstest::GsOptions opt;
    // EndPage gets a page count and a reason code. The count is dropped, and reason 2 (device
    // being deactivated) prints nothing and emits no page. The dup leaves one boolean for the if
    // and one as the hook's result. The printed order is two PageSize numbers, six matrix numbers
    // and the copies, and == ends the line. The closing -f ends the inline PostScript so that the
    // file can follow.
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
        // Other output of the interpreter or the document may share the stream, so lines without
        // the tag are skipped.
        if (line.compare(0, 5, "PAGE ") != 0) continue;
        std::istringstream f(line.substr(5));
        double w, h, m[6];
        int copies;
        f >> w >> h >> m[0] >> m[1] >> m[2] >> m[3] >> m[4] >> m[5] >> copies;
        // An upright matrix starts "s 0", a quarter turn starts "0 s" or "0 -s". A zero first and
        // nonzero second element therefore means turned, in either direction. The tolerance
        // absorbs rounding in the printed numbers.
        pages.push_back({w, h, std::fabs(m[0]) < 1e-3 && std::fabs(m[1]) > 1e-3, copies});
    }
    return pages;
}

// Width and height of a PNG file (its IHDR chunk).
bool PngSize(const std::string& path, unsigned* w, unsigned* h) {
    std::string bytes;
    // The 24 bytes are the 8-byte signature, the chunk's length and type (4 each), then width at
    // 16 and height at 20. On false, *w and *h stay unset.
    if (!jobstream::ReadFile(path, bytes) || bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
    // PNG integers are big-endian: bytes 00 00 02 64 give 2 * 256 + 100 = 612. The uint8_t cast
    // stops a signed char from spreading its sign bit over the higher bytes.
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
    // Width and height are those of the upright sheet even for landscape, because the drawing is
    // turned and the sheet is not.
    const Case cases[] = {
        {"Vantor 9410 PS", "A4", "portrait", 1, 595, 842},
        {"Vantor 9420 PS", "Letter", "landscape", 2, 612, 792},
        {"Vantor 9430 PS", "A3", "portrait", 1, 842, 1191},
        {"Vantor 9435 PS", "legal", "landscape", 3, 612, 1008},
    };
    const int kSamplePages = 4;
    const std::string dir = testsupport::layer_root();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The number ties the file to its case: job2.prn is the Letter landscape job with two
        // copies, which the preview check below depends on.
        const std::string job = dir + "/job" + std::to_string(++n) + ".prn";
        ASSERT_EQ(Prnctl("print --printer " + Quote(c.model) + " --paper " + c.paper + " --orientation " +
                         c.orientation + " --copies " + std::to_string(c.copies) + " --output " + Quote(job)),
                  0);
        std::string bytes, error;
        ASSERT_TRUE(jobstream::ReadFile(job, bytes));
        jobstream::Job parsed;
        ASSERT_TRUE(jobstream::Parse(bytes, parsed, error)) << error;
        // The job file is what the printer reads: job control first, no spool records.
        EXPECT_FALSE(parsed.framed);
        EXPECT_EQ(bytes.rfind("\x1B%-12345X@PJL JOB\n", 0), 0u) << bytes.substr(0, 40);
        auto problems = dsctest::Problems(parsed.postscript);
        EXPECT_TRUE(problems.empty()) << dsctest::Describe(problems);
        bool user = false;
        for (const std::string& l : parsed.pjl) user |= l.rfind("@PJL SET USERNAME=\"", 0) == 0;
        EXPECT_TRUE(user) << "no user line in the PJL";

        const std::string ps = dir + "/job" + std::to_string(n) + ".ps";
        ASSERT_TRUE(gstest::WriteFile(ps, parsed.postscript.data(), parsed.postscript.size()));
        std::string failure;
        std::vector<PageSeen> pages = Pages(ps, &failure);
        ASSERT_TRUE(failure.empty()) << failure;
        // Copies do not add pages here: the three-copy job still shows four pages, each with
        // #copies at 3.
        ASSERT_EQ(pages.size(), size_t(kSamplePages));
        for (const PageSeen& p : pages) {
            EXPECT_EQ(p.copies, c.copies);
            // The table holds whole points, while A4 is really about 595.28 by 841.89, hence the
            // tolerance of one point.
            EXPECT_NEAR(p.width, c.width, 1.0);
            EXPECT_NEAR(p.height, c.height, 1.0);
            EXPECT_EQ(p.turned, std::string(c.orientation) == "landscape");
        }
    }

    // preview renders the pages of a job to PNG files at the sheet's size.
    const std::string prefix = dir + "/preview";
    ASSERT_EQ(Prnctl("preview " + Quote(dir + "/job2.prn") + " --prefix " + Quote(prefix)), 0);
    // Two copies of every page.
    for (int page = 1; page <= 2 * kSamplePages; ++page) {
        unsigned w = 0, h = 0;
        ASSERT_TRUE(PngSize(prefix + "-" + std::to_string(page) + ".png", &w, &h)) << page;
        EXPECT_EQ(w, 612u);
        EXPECT_EQ(h, 792u);
    }
    unsigned w, h;
    // Four pages in two copies make files 1 to 8, so a ninth would mean too many were rendered.
    EXPECT_FALSE(PngSize(prefix + "-" + std::to_string(2 * kSamplePages + 1) + ".png", &w, &h));
}

// A grey page rendered by Ghostscript (pgmraw): 0 black, 255 white.
struct Grey {
    int width = 0, height = 0;
    std::string pixels;
    // Points off the page read as white, so a probe's neighbourhood may cross the edge without a
    // bounds check by the caller.
    int at(int x, int y) const {
        return x < 0 || y < 0 || x >= width || y >= height ? 255 : uint8_t(pixels[size_t(y) * width + x]);
    }
};

// Reads a binary PGM: width, height and maximum value in decimal, then one byte per pixel. The
// maximum is parsed only to get past it. *g is changed only once the file is known to hold all its
// pixels.
bool ReadPgm(const std::string& path, Grey* g) {
    std::string bytes;
    if (!jobstream::ReadFile(path, bytes) || bytes.compare(0, 2, "P5") != 0) return false;
    size_t pos = 2;
    int fields[3];
    for (int& f : fields) {
        while (pos < bytes.size() && (std::isspace(uint8_t(bytes[pos])) || bytes[pos] == '#')) {
            if (bytes[pos] == '#')
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            else
                ++pos;
        }
        f = 0;
        while (pos < bytes.size() && std::isdigit(uint8_t(bytes[pos]))) f = f * 10 + (bytes[pos++] - '0');
    }
    // Exactly one whitespace byte ends the header. Skipping more could swallow pixels whose values
    // happen to equal a space or newline.
    ++pos;
    g->width = fields[0];
    g->height = fields[1];
    if (bytes.size() < pos + size_t(g->width) * g->height) return false;
    g->pixels = bytes.substr(pos, size_t(g->width) * g->height);
    return true;
}

TEST(RenderhostEndToEnd, SampleShapesPutInkWhereTheyAre) {
    ASSERT_EQ(Prnctl("install"), 0);
    const std::string dir = testsupport::layer_root();
    const std::string job = dir + "/shapes.prn";
    // Unlike Prnctl, this keeps the output, because the tool reports the printable area's corner
    // and resolution there and the probes are placed from them.
    std::string cmd = Quote(testsupport::module_path("prnctl")) + " print --paper A4 --output " + Quote(job) + " 2>&1";
    FILE* out = popen(cmd.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string said;
    char buf[256];
    while (fgets(buf, sizeof buf, out)) said += buf;
    ASSERT_EQ(pclose(out), 0) << said;
    int ox = 0, oy = 0, dpi = 0;
    size_t at = said.find("printable area at ");
    ASSERT_NE(at, std::string::npos) << said;
    ASSERT_EQ(std::sscanf(said.c_str() + at, "printable area at %d,%d pixels of %d dpi", &ox, &oy, &dpi), 3);
    ASSERT_GT(dpi, 0);

    std::string bytes, error;
    ASSERT_TRUE(jobstream::ReadFile(job, bytes));
    jobstream::Job parsed;
    ASSERT_TRUE(jobstream::Parse(bytes, parsed, error)) << error;
    const std::string ps = dir + "/shapes.ps", pgm = dir + "/shapes.pgm";
    ASSERT_TRUE(gstest::WriteFile(ps, parsed.postscript.data(), parsed.postscript.size()));
    const int kRes = 36;
    gstest::GsOptions opt;
    opt.device = "pgmraw";
    opt.outputFile = pgm;
    opt.extraArgs = {"-r" + std::to_string(kRes), "-dFirstPage=1", "-dLastPage=1"};
    gstest::GsResult r = gstest::RunFile(ps, opt);
    ASSERT_TRUE(r.ok()) << r.describe();
    Grey page;
    ASSERT_TRUE(ReadPgm(pgm, &page));
    ASSERT_EQ(page.width, 298);  // A4 at 36 dpi
    // Inches from the printable area's corner to pixels of the rendering.
    auto px = [&](double in, int offset) { return int((offset + in * dpi) * kRes / dpi); };
    // px adds the corner's offset in device pixels, then scales: at 600 dpi with offset 100, 2.5
    // inches is (100 + 1500) * 36 / 600 = pixel 96.
    auto ink = [&](double x, double y) {
        // The darkest pixel around the point (lines are thinner than a pixel's neighbourhood).
        int darkest = 255;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) darkest = std::min(darkest, page.at(px(x, ox) + dx, px(y, oy) + dy));
        return darkest < 128;
    };
    // The exact opposite of ink: all nine pixels must be 128 or lighter, so pale grey counts as
    // blank.
    auto blank = [&](double x, double y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (page.at(px(x, ox) + dx, px(y, oy) + dy) < 128) return false;
        return true;
    };
    // Positions are inches from the printable area's corner. A probe covers three pixels, about
    // 0.08 inch, so blank points need that much clearance; the checker's neighbouring cells are
    // probed 0.13 inch, under five pixels, apart.
    struct Probe {
        const char* what;
        double x, y;
        bool inked;
    } probes[] = {
        {"first line", 2.5, 1.0, true},          {"third line", 2.5, 1.4, true},
        {"between the lines", 2.5, 1.1, false},  {"past the lines' end", 4.5, 1.2, false},
        {"frame's left edge", 1.0, 2.5, true},   {"frame's top edge", 2.0, 2.0, true},
        {"inside the frame", 2.0, 2.5, false},   {"filled rectangle", 5.0, 2.5, true},
        {"between the shapes", 3.5, 2.5, false}, {"clipped ellipse", 4.5, 5.0, true},
        {"ellipse cut by the clip", 5.5, 5.0, false}, {"outside the ellipse", 4.08, 4.08, false},
        {"below the shapes, above the text", 3.5, 6.3, false},
        {"ramp's dark left", 6.45, 1.5, true},   {"ramp's light right", 7.35, 1.5, false},
        {"above the ramp", 6.9, 0.9, false},     {"checker's first cell", 6.46, 2.56, true},
        {"checker's second cell", 6.59, 2.56, false}, {"checker's cell below", 6.46, 2.69, false},
        {"checker's last cell", 7.34, 3.44, true}, {"below the checker", 6.9, 3.6, false},
    };
    for (const Probe& p : probes) {
        if (p.inked)
            EXPECT_TRUE(ink(p.x, p.y)) << p.what;
        else
            EXPECT_TRUE(blank(p.x, p.y)) << p.what;
    }
    // The hatch: lines and gaps inside its rectangle, nothing around it.
    int dark = 0, total = 0;
    for (int y = px(4.1, oy); y < px(5.9, oy); ++y)
        for (int x = px(1.1, ox); x < px(2.9, ox); ++x, ++total) dark += page.at(x, y) < 128;
    // An empty rectangle fails the lower bound and a solid fill fails the upper one; a hatch falls
    // between.
    EXPECT_GT(dark, total / 5);
    EXPECT_LT(dark, total * 9 / 10);
    EXPECT_TRUE(blank(3.4, 5.0));
    EXPECT_TRUE(blank(2.0, 6.3));
}

TEST(RenderhostEndToEnd, DamagedJobFilesAreRefused) {
    jobstream::Job job;
    std::string error;
    // A record that claims more bytes than the file holds.
    std::string bytes = std::string("\x0e\x00\x00\x00\xff\x00\x00\x00\xd1\xad\x00\x00", 12) + "%!PS";
    // The length field says 255, but only four bytes follow the 12-byte header.
    EXPECT_FALSE(jobstream::Parse(bytes, job, error));
    // A header cut off after the first record.
    bytes = std::string("\x0e\x00\x00\x00\x04\x00\x00\x00\xd1\xad\x00\x00", 12) + "%!PS" + "\x0e\x00";
    EXPECT_FALSE(jobstream::Parse(bytes, job, error));
    // Text records and snapshot markers are not job data.
    bytes = std::string("\x0e\x00\x00\x00\x04\x00\x00\x00\xd1\xad\x00\x00", 12) + "%!PS" +
            std::string("\x05\x00\x00\x00\x02\x00\x00\x00\xd1\xad\x00\x00", 12) + "x" + std::string(1, '\0') +
            std::string("\x03\x00\x00\x00\x07\x00\x00\x00\xd1\xad\x00\x00", 12) +
            std::string("\x0e\x00\x00\x00\x03\x00\x00\x00\xd1\xad\x00\x00", 12) + " 1\n";
    // The marker record's length field is 7, yet the next header follows it at once, so the parser
    // must not skip seven bytes there. The two data records join into one stream, and the text
    // record's two bytes leave no trace.
    ASSERT_TRUE(jobstream::Parse(bytes, job, error)) << error;
    EXPECT_EQ(job.postscript, "%!PS 1\n");
    EXPECT_FALSE(jobstream::Parse("@PJL JOB\r\n", job, error));
    // Status 1 is the tool's own refusal; a crash would give -1 and a program the shell cannot
    // find 127.
    EXPECT_EQ(Prnctl("preview " + Quote(testsupport::layer_root() + "/missing.prn")), 1);
}

}  // namespace

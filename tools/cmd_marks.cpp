// prnctl marks: unwraps a job file as preview does, renders each page with Ghostscript to grey
// and counts the separate ink marks in each cell of a grid laid over the page as it reads.
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ghostscript.h"
#include "jobstream.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: prnctl marks <job file> [--grid <C>x<R>] [--level <0-255>] [--resolution <dpi>]\n"
                 "  Renders each page of the job with Ghostscript in grey and prints `page <n>: <m> ...`:\n"
                 "  the number of separate marks (connected pixels darker than the level, default 128) in\n"
                 "  each of C x R cells (default 1x1), across then down, with the page turned the way it\n"
                 "  reads. Exits 1 on a PostScript error.\n"
                 "example: prnctl marks letter.prn --grid 2x2   (letter.prn made by the example of print)\n");
    return 2;
}

bool parse_long(const std::string& s, long lo, long hi, long& v) {
    char* end = nullptr;
    v = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && end && !*end && v >= lo && v <= hi;
}

// A page turned so that the user space's x axis points right (turn: 0 none, 1 a quarter
// counter-clockwise, -1 a quarter clockwise).
gstest::GreyPage turned(const gstest::GreyPage& in, int turn) {
    if (turn == 0) return in;
    gstest::GreyPage out;
    out.width = in.height;
    out.height = in.width;
    out.pixels.assign(in.pixels.size(), char(255));
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            int nx = turn > 0 ? y : in.height - 1 - y;
            int ny = turn > 0 ? in.width - 1 - x : x;
            out.pixels[size_t(ny) * size_t(out.width) + size_t(nx)] = in.pixels[size_t(y) * size_t(in.width) + size_t(x)];
        }
    return out;
}

// The marks of a page per cell: each 8-connected group of pixels darker than `level` counts
// once, in the cell of its bounding box's centre.
std::vector<int> count_marks(const gstest::GreyPage& page, int columns, int rows, int level) {
    std::vector<int> counts(size_t(columns) * size_t(rows), 0);
    std::vector<unsigned char> seen(size_t(page.width) * size_t(page.height), 0);
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            size_t at = size_t(y) * size_t(page.width) + size_t(x);
            if (seen[at] || page.at(x, y) >= level) continue;
            int x0 = x, x1 = x, y0 = y, y1 = y;
            seen[at] = 1;
            stack.assign(1, {x, y});
            while (!stack.empty()) {
                auto [cx, cy] = stack.back();
                stack.pop_back();
                x0 = std::min(x0, cx), x1 = std::max(x1, cx), y0 = std::min(y0, cy), y1 = std::max(y1, cy);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= page.width || ny >= page.height) continue;
                        size_t n = size_t(ny) * size_t(page.width) + size_t(nx);
                        if (seen[n] || page.at(nx, ny) >= level) continue;
                        seen[n] = 1;
                        stack.emplace_back(nx, ny);
                    }
            }
            int column = int(long((x0 + x1) / 2) * columns / page.width);
            int row = int(long((y0 + y1) / 2) * rows / page.height);
            ++counts[size_t(row) * size_t(columns) + size_t(column)];
        }
    return counts;
}

}  // namespace

int cmd_marks(int argc, char** argv) {
    if (argc >= 1 && (std::string(argv[0]) == "--help" || std::string(argv[0]) == "-h")) {
        usage();
        return 0;
    }
    if (argc < 1) return usage();
    std::string job = argv[0];
    long columns = 1, rows = 1, level = 128, resolution = 72;
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (opt == "--grid") {
            size_t x = value.find_first_of("xX");
            if (x == std::string::npos || !parse_long(value.substr(0, x), 1, 100, columns) ||
                !parse_long(value.substr(x + 1), 1, 100, rows))
                return usage();
        } else if (opt == "--level") {
            if (!parse_long(value, 1, 255, level)) return usage();
        } else if (opt == "--resolution") {
            if (!parse_long(value, 10, 600, resolution)) return usage();
        } else {
            return usage();
        }
    }
    std::string bytes, error;
    if (!jobstream::ReadFile(job, bytes)) {
        std::fprintf(stderr, "prnctl marks: cannot read %s\n", job.c_str());
        return 1;
    }
    jobstream::Job parsed;
    if (!jobstream::Parse(bytes, parsed, error)) {
        std::fprintf(stderr, "prnctl marks: %s: %s\n", job.c_str(), error.c_str());
        return 1;
    }
    char dir_template[] = "/tmp/prnctl-marks-XXXXXX";
    if (!mkdtemp(dir_template)) {
        std::fprintf(stderr, "prnctl marks: cannot make a temporary folder\n");
        return 1;
    }
    const std::string dir = dir_template, ps = dir + "/job.ps";
    int rc = 0;
    if (!gstest::WriteFile(ps, parsed.postscript.data(), parsed.postscript.size())) {
        std::fprintf(stderr, "prnctl marks: cannot write %s\n", ps.c_str());
        rc = 1;
    }
    gstest::GsResult r;
    if (rc == 0) {
        // Each page's user-space x axis as the device sees it, so that the page can be turned.
        gstest::GsOptions options;
        options.device = "pgmraw";
        options.outputFile = dir + "/page-%d.pgm";
        options.extraArgs = {"-r" + std::to_string(resolution), "-c",
                             "<< /EndPage { exch pop 2 ne dup { (PAGE ) print matrix currentmatrix "
                             "dup 0 get =only ( ) print 1 get == } if } bind >> setpagedevice",
                             "-f"};
        r = gstest::RunFile(ps, options);
        if (!r.ok()) {
            std::fprintf(stderr, "prnctl marks: Ghostscript failed:\n%s\n", r.describe().c_str());
            rc = 1;
        }
    }
    std::istringstream seen(r.out);
    std::string line;
    int page = 0;
    while (rc == 0 && std::getline(seen, line)) {
        if (line.compare(0, 5, "PAGE ") != 0) continue;
        ++page;
        double a = 0, b = 0;
        std::istringstream(line.substr(5)) >> a >> b;
        gstest::GreyPage grey;
        std::string why;
        if (!gstest::ReadGreyFile(dir + "/page-" + std::to_string(page) + ".pgm", &grey, &why)) {
            std::fprintf(stderr, "prnctl marks: %s\n", why.c_str());
            rc = 1;
            break;
        }
        // x along the device's y axis: downwards (b > 0) is turned back counter-clockwise.
        int turn = std::abs(a) < 1e-6 && b != 0 ? (b > 0 ? 1 : -1) : 0;
        std::vector<int> counts = count_marks(turned(grey, turn), int(columns), int(rows), int(level));
        std::printf("page %d:", page);
        for (int c : counts) std::printf(" %d", c);
        std::printf("\n");
    }
    for (int p = 1;; ++p) {
        std::string f = dir + "/page-" + std::to_string(p) + ".pgm";
        if (unlink(f.c_str()) != 0) break;
    }
    unlink(ps.c_str());
    rmdir(dir.c_str());
    return rc;
}

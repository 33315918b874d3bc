// Text through a printer DC of the installed "Vantor 9410 PS": a 100-page text-heavy document
// (per page 60 Latin lines in the three stand-in faces at 9-12 points, half with dx arrays, 10
// Japanese lines, one simulated and one turned line) against the drawing-only baseline, the same
// pages with each line's words as filled rectangles, measured in the same run. Prints pages per
// second of each and their ratio, bytes per page (page 1, mean of pages 2-100), the share of font
// data (between "%%BeginFont" and "%%EndFont"), flushes, and the per-page time of the first and
// last ten pages, with the defaults (the per-page restore re-sends fonts) and with fPerPage 0, at
// printer memory 1 MB and 8 MB; then, at 8 MB, with the Latin faces sent as Type 3, Type 1 and
// Type 42 fonts and printed in the printer's fonts (substitution), each against the same run's
// drawing-only baseline.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "jobstream.h"
#include "windows.h"
#include "modeldata/modeldata.h"
#include "modeldata/printerdata.h"
#include "modeldata/uicb.h"

namespace {

constexpr int kPages = 100;
const char16_t kPrinter[] = u"Vantor 9410 PS";

std::u16string Latin(int line) {
    static const char16_t* kWords[] = {u"printer", u"driver", u"glyph",  u"page",   u"font",  u"stream", u"copier",
                                       u"office", u"toner",  u"paper",  u"sheet",  u"job",   u"output", u"text",
                                       u"quality", u"Vantor", u"memory", u"flush",  u"chunk", u"wide"};
    std::u16string s;
    for (int w = 0; s.size() < 70; ++w) {
        if (!s.empty()) s += u' ';
        s += kWords[(line * 7 + w * 3) % 20];
    }
    return s;
}

std::u16string Japanese(int line) {
    std::u16string s;
    for (int i = 0; i < 30; ++i) s += char16_t(0x4E00 + ((line * 37 + i * 11) % 400) * 3);
    return s;
}

HFONT MakeFont(int dpi, const char16_t* face, double points, int weight = FW_NORMAL, BYTE charset = DEFAULT_CHARSET,
               int escapement = 0) {
    LOGFONTW lf{};
    lf.lfHeight = -int(points * dpi / 72 + 0.5);
    lf.lfWeight = weight;
    lf.lfCharSet = charset;
    lf.lfEscapement = escapement;
    for (int i = 0; face[i]; ++i) lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

struct Run {
    double seconds = 0;
    std::vector<double> pageTimes;
    std::string ps;
};

// One document; `text` false draws each line's words as filled rectangles instead.
Run Document(bool text, int perPage, const std::string& path) {
    Run run;
    DriverDevmode dm = DocStickyInitial;
    memset(dm.dm.dmDeviceName, 0, sizeof dm.dm.dmDeviceName);
    memcpy(dm.dm.dmDeviceName, kPrinter, sizeof kPrinter);
    dm.doc.fPerPage = perPage;
    HDC dc = CreateDCW(u"winspool", kPrinter, nullptr, &dm.dm);
    if (!dc) {
        std::fprintf(stderr, "CreateDC failed\n");
        std::exit(1);
    }
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    static const char16_t* kFaces[] = {u"Arial", u"Times New Roman", u"Courier New"};
    HFONT latin[3][4];
    for (int f = 0; f < 3; ++f)
        for (int s = 0; s < 4; ++s) latin[f][s] = MakeFont(dpi, kFaces[f], 9 + s);
    HFONT japanese = MakeFont(dpi, u"MS Gothic", 10, FW_NORMAL, SHIFTJIS_CHARSET);
    HFONT bold = MakeFont(dpi, u"MS Gothic", 10, FW_BOLD, SHIFTJIS_CHARSET);
    HFONT turned = MakeFont(dpi, u"Arial", 10, FW_NORMAL, DEFAULT_CHARSET, 900);
    HBRUSH black = CreateSolidBrush(0);
    std::u16string out(path.begin(), path.end());
    DOCINFOW doc{sizeof doc, u"Text benchmark", out.c_str(), nullptr, 0};
    auto start = std::chrono::steady_clock::now();
    StartDocW(dc, &doc);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_BASELINE);
    SelectObject(dc, black);
    SelectObject(dc, GetStockObject(NULL_PEN));
    auto line = [&](HFONT font, int x, int y, const std::u16string& s, bool dx) {
        SelectObject(dc, font);
        std::vector<INT> widths(s.size());
        for (size_t i = 0; i < s.size(); ++i) GetCharWidth32W(dc, s[i], s[i], &widths[i]);
        if (text) {
            ExtTextOutW(dc, x, y, 0, nullptr, s.data(), UINT(s.size()), dx ? widths.data() : nullptr);
            return;
        }
        // The words' boxes from the same widths.
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        int at = x;
        size_t w0 = 0;
        for (size_t i = 0; i <= s.size(); ++i) {
            if (i == s.size() || s[i] == u' ') {
                int wx = at;
                for (size_t k = w0; k < i; ++k) wx += widths[k];
                if (wx > at) Rectangle(dc, at, y - tm.tmAscent, wx + 1, y + 1);
                for (size_t k = w0; k <= i && k < s.size(); ++k) at += widths[k];
                w0 = i + 1;
            }
        }
    };
    for (int p = 0; p < kPages; ++p) {
        StartPage(dc);
        int y = 300;
        for (int i = 0; i < 60; ++i, y += 90) line(latin[i % 3][(i / 3) % 4], 300, y, Latin(p * 60 + i), i % 2 == 0);
        for (int i = 0; i < 10; ++i, y += 95) line(japanese, 300, y, Japanese(p * 10 + i), false);
        line(bold, 300, y + 40, u"Simulated bold line", false);
        line(turned, 150, 6000, u"Turned along the margin", false);
        EndPage(dc);
        run.pageTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    EndDoc(dc);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    DeleteDC(dc);
    for (auto& row : latin)
        for (HFONT f : row) DeleteObject(f);
    DeleteObject(japanese);
    DeleteObject(bold);
    DeleteObject(turned);
    DeleteObject(black);
    std::string bytes, error;
    jobstream::Job parsed;
    if (!jobstream::ReadFile(path, bytes) || !jobstream::Parse(bytes, parsed, error)) {
        std::fprintf(stderr, "job file unreadable: %s\n", error.c_str());
        std::exit(1);
    }
    run.ps = parsed.postscript;
    return run;
}

size_t Count(const std::string& s, const std::string& what) {
    size_t n = 0;
    for (size_t at = 0; (at = s.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
}

void Report(const char* label, const Run& r, const Run& base) {
    const std::string& ps = r.ps;
    // Pages by their DSC comments; the job's bytes between them.
    std::vector<size_t> starts;
    for (size_t at = 0; (at = ps.find("\n%%Page:", at)) != std::string::npos; ++at) starts.push_back(at);
    size_t end = ps.find("\n%%Trailer");
    if (end == std::string::npos) end = ps.size();
    double first = starts.size() > 1 ? double(starts[1] - starts[0]) : 0;
    double rest = starts.size() > 1 ? double(end - starts[1]) / double(starts.size() - 1) : 0;
    size_t font = 0;
    for (size_t at = 0; (at = ps.find("%%BeginFont", at)) != std::string::npos;) {
        size_t e = ps.find("%%EndFont", at);
        if (e == std::string::npos) break;
        font += e - at;
        at = e;
    }
    double firstTen = r.pageTimes[9] / 10, lastTen = (r.pageTimes[99] - r.pageTimes[89]) / 10;
    std::printf("%-24s %7.1f pages/s (drawing-only %7.1f, ratio %.2f)  bytes/page %8.0f first, %8.0f rest  "
                "font data %4.1f%%  flushes %3zu  ms/page first ten %.2f, last ten %.2f\n",
                label, kPages / r.seconds, kPages / base.seconds, (kPages / r.seconds) / (kPages / base.seconds),
                first, rest, 100.0 * double(font) / double(ps.size()), Count(ps, "flushfonts\n") - Count(ps, "/flushfonts"),
                firstTen * 1000, lastTen * 1000);
}

// The printer's settings: memory (0: 1 MB, 1: 8 MB), the download format, the outline
// threshold in points and the substitution of printer fonts.
bool SetPrinter(int memory, int format, int threshold, int substitute) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(kPrinter), &h, &access)) return false;
    PrtSettings prt = PrtStickyInitial;
    prt.iPrinterMemory = memory;
    prt.iDownloadFontFmt = format;
    prt.iType1Threshold = threshold;
    prt.fSubstituteFonts = substitute;
    BOOL ok = SavePrinterDataToRegistry(h, &prt, sizeof prt);
    ClosePrinter(h);
    return ok;
}

}  // namespace

int main() {
    char root[] = "/tmp/bench-text-XXXXXX";
    if (!mkdtemp(root)) return 1;
    setenv("WINLAYER_ROOT", root, 1);
    std::string prnctl = std::string(BENCH_MODULE_DIR) + "/prnctl";
    if (std::system(("'" + prnctl + "' install >/dev/null").c_str()) != 0) {
        std::fprintf(stderr, "prnctl install failed\n");
        return 1;
    }
    std::string job = std::string(root) + "/job.prn";
    // The model's defaults apart from substitution: outlines from 12 points.
    for (int memory : {0, 1}) {
        if (!SetPrinter(memory, 2, 12, 0)) {
            std::fprintf(stderr, "printer settings not stored\n");
            return 1;
        }
        for (int perPage : {1, 0}) {
            Run base = Document(false, perPage, job);
            Run text = Document(true, perPage, job);
            char label[64];
            std::snprintf(label, sizeof label, "%s MB, fPerPage %d", memory ? "8" : "1", perPage);
            Report(label, text, base);
        }
    }
    // Each download kind of the Latin faces (9-12 points), and the printer's fonts.
    struct Kind {
        const char* label;
        int format, threshold, substitute;
    };
    const Kind kinds[] = {
        {"Type 3 (bitmaps)", 1, 12, 0},   // format 1: outlines only above 72 points
        {"Type 1 (outlines)", 0, 1, 0},   // format 0: outlines from 1 point, no Type 42
        {"Type 42 (tables)", 2, 1, 0},
        {"printer fonts", 2, 12, 1},      // substitution of the stand-ins
    };
    for (const Kind& k : kinds) {
        if (!SetPrinter(1, k.format, k.threshold, k.substitute)) {
            std::fprintf(stderr, "printer settings not stored\n");
            return 1;
        }
        Run base = Document(false, 1, job);
        Run text = Document(true, 1, job);
        Report(k.label, text, base);
    }
    std::filesystem::remove_all(root);
    return 0;
}

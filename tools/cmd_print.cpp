// prnctl print: prints the built-in sample document on an installed printer through the whole
// stack (printer DC, document, pages) into a job file, or a UTF-8 text file (--text).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>
#include <string>
#include <strings.h>
#include <unistd.h>

#include "sample_text.h"
#include "windows.h"

namespace {

// The papers of the model family, by the names the command takes.
struct PaperName {
    const char* name;
    short dmPaper;
};
const PaperName kPapers[] = {
    {"A3", 8},       {"A4", 9},       {"A5", 11},         {"B4", 12},       {"B5", 13},
    {"Tabloid", 3},  {"Legal", 5},    {"Letter", 1},      {"Statement", 6}, {"Postcard", 43},
};

// The sample document: its pages carry what the driver can draw so far.
constexpr int kSamplePages = 3;

// Two bitmaps of the sample, each drawn `side` pixels square: a 64 x 64 24-bit grey ramp (black
// at the left, white at the right) and a 1-bit checker of 8 x 8 cells, black at its top left.
bool draw_sample_images(HDC dc, int rampX, int rampY, int checkerX, int checkerY, int side) {
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[2];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 64;
    info.h.biHeight = 64;
    info.h.biPlanes = 1;
    info.h.biBitCount = 24;
    info.h.biCompression = BI_RGB;
    static BYTE ramp[64 * 64 * 3];
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            memset(ramp + (y * 64 + x) * 3, x * 255 / 63, 3);
    bool ok = StretchDIBits(dc, rampX, rampY, side, side, 0, 0, 64, 64, ramp,
                            reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY) == 64;
    info.h.biBitCount = 1;
    info.h.biHeight = -64;  // top-down
    info.colours[0] = RGBQUAD{0, 0, 0, 0};
    info.colours[1] = RGBQUAD{255, 255, 255, 0};
    static BYTE checker[64 * 8];
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 8; ++x)
            checker[y * 8 + x] = ((x + y / 8) % 2) ? 0xFF : 0x00;
    ok &= StretchDIBits(dc, checkerX, checkerY, side, side, 0, 0, 64, 64, checker,
                        reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY) == 64;
    return ok;
}

// One page of the sample, in inches from the printable area's top left corner: three lines, a
// rectangle frame, a filled rectangle, a hatched rectangle, an ellipse clipped to its left
// half and the two bitmaps right of them; below them the sample's text.
bool draw_sample_page(HDC dc, int page) {
    const int in = GetDeviceCaps(dc, LOGPIXELSX);
    auto at = [in](double inches) { return int(inches * in); };
    bool ok = true;
    HPEN wide = CreatePen(PS_SOLID, at(0.04), RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, wide);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    for (int i = 0; i < 3; ++i) {
        ok &= MoveToEx(dc, at(1), at(1 + 0.2 * i), nullptr) != 0;
        ok &= LineTo(dc, at(4), at(1 + 0.2 * i)) != 0;
    }
    ok &= Rectangle(dc, at(1), at(2), at(3), at(3)) != 0;

    SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH solid = CreateSolidBrush(RGB(0, 0, 0));
    SelectObject(dc, solid);
    ok &= Rectangle(dc, at(4), at(2), at(6), at(3)) != 0;

    HBRUSH hatch = CreateHatchBrush(HS_CROSS, RGB(0, 0, 0));
    SelectObject(dc, hatch);
    SetBkMode(dc, TRANSPARENT);
    ok &= Rectangle(dc, at(1), at(4), at(3), at(6)) != 0;

    SelectObject(dc, solid);
    ok &= IntersectClipRect(dc, at(4), at(4), at(5), at(6)) != ERROR;
    ok &= Ellipse(dc, at(4), at(4), at(6), at(6)) != 0;
    ok &= SelectClipRgn(dc, nullptr) != ERROR;

    ok &= draw_sample_images(dc, at(6.4), at(1), at(6.4), at(2.5), at(1));
    ok &= draw_sample_text(dc, page);

    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(wide);
    DeleteObject(solid);
    DeleteObject(hatch);
    return ok;
}

std::u16string wide(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n);
    return out;
}

// An absolute native path for the job file.
std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

int usage() {
    std::fprintf(stderr,
                 "usage: prnctl print [--printer <name>] [--copies <1-999>] [--orientation portrait|landscape]\n"
                 "                    [--paper <name>] [--output <job file>]\n"
                 "                    [--text <UTF-8 file> [--font <face>] [--size <points>] [--bold] [--italic]\n"
                 "                     [--charset <n>]]\n"
                 "  papers: A3 A4 A5 B4 B5 Tabloid Legal Letter Statement Postcard\n");
    return 2;
}

int failed(const char* what) {
    std::fprintf(stderr, "prnctl print: %s failed (error %lu)\n", what, static_cast<unsigned long>(GetLastError()));
    return 1;
}

}  // namespace

int cmd_print(int argc, char** argv) {
    std::string printer = "Vantor 9410 PS", output = "sample.prn";
    long copies = 1;
    short orientation = DMORIENT_PORTRAIT, paper = 9;
    std::string text_file;
    TextOptions text;
    for (int i = 0; i < argc; ++i) {
        std::string opt = argv[i];
        if (opt == "--bold" || opt == "--italic") {
            (opt == "--bold" ? text.bold : text.italic) = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (opt == "--text") {
            text_file = value;
        } else if (opt == "--font") {
            text.face = wide(value);
            if (text.face.empty() || text.face.size() >= LF_FACESIZE) return usage();
        } else if (opt == "--size") {
            char* end = nullptr;
            text.points = std::strtod(value.c_str(), &end);
            if (!end || *end || !(text.points >= 1 && text.points <= 1000)) return usage();
        } else if (opt == "--charset") {
            char* end = nullptr;
            long cs = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || cs < 0 || cs > 255) return usage();
            text.charset = int(cs);
        } else if (opt == "--printer") {
            printer = value;
        } else if (opt == "--output") {
            output = value;
        } else if (opt == "--copies") {
            char* end = nullptr;
            copies = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || copies < 1 || copies > 999) return usage();
        } else if (opt == "--orientation") {
            if (value == "portrait") orientation = DMORIENT_PORTRAIT;
            else if (value == "landscape") orientation = DMORIENT_LANDSCAPE;
            else return usage();
        } else if (opt == "--paper") {
            const PaperName* found = nullptr;
            for (const PaperName& p : kPapers)
                if (strcasecmp(p.name, value.c_str()) == 0) found = &p;
            if (!found) return usage();
            paper = found->dmPaper;
        } else {
            return usage();
        }
    }
    if (output.empty()) return usage();
    std::vector<std::u16string> lines;
    if (!text_file.empty()) {
        std::ifstream in(text_file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "prnctl print: cannot read %s\n", text_file.c_str());
            return 1;
        }
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(wide(line));
        }
    }

    std::u16string device = wide(printer);
    if (device.size() >= CCHDEVICENAME) return usage();
    DEVMODEW dm{};
    std::memcpy(dm.dmDeviceName, device.data(), device.size() * sizeof(WCHAR));
    dm.dmSpecVersion = 0x401;
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
    dm.dmOrientation = orientation;
    dm.dmPaperSize = paper;
    dm.dmCopies = short(copies);

    HDC dc = CreateDCW(u"winspool", device.c_str(), nullptr, &dm);
    if (!dc) return failed("CreateDC");
    const int offset_x = GetDeviceCaps(dc, PHYSICALOFFSETX), offset_y = GetDeviceCaps(dc, PHYSICALOFFSETY);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    std::string path = absolute(output);
    std::u16string target = wide(path);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"prnctl sample";
    doc.lpszOutput = target.c_str();
    int rc = 0, pages = kSamplePages;
    if (StartDocW(dc, &doc) <= 0) {
        rc = failed("StartDoc");
    } else {
        if (!text_file.empty()) {
            if (print_text_lines(dc, lines, text, &pages) != 0) rc = failed("printing the text");
        } else {
            for (int page = 0; page < kSamplePages && rc == 0; ++page) {
                if (StartPage(dc) <= 0) rc = failed("StartPage");
                else if (!draw_sample_page(dc, page)) rc = failed("drawing");
                else if (EndPage(dc) <= 0) rc = failed("EndPage");
            }
        }
        if (rc == 0) {
            if (EndDoc(dc) <= 0) rc = failed("EndDoc");
        } else {
            AbortDoc(dc);
        }
    }
    DeleteDC(dc);
    if (rc == 0) {
        std::printf("printed %d pages on %s to %s\n", pages, printer.c_str(), path.c_str());
        std::printf("printable area at %d,%d pixels of %d dpi\n", offset_x, offset_y, dpi);
    }
    return rc;
}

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

#include "printui/escapes.h"
#include "sample_text.h"
#include "settings.h"
#include "win/user_testing.h"
#include "windows.h"

namespace {

// The sample document: its pages carry what the driver can draw so far.
constexpr int kSamplePages = 4;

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

// An absolute native path for the job file.
std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

// A filled square of `side` pixels with its top left corner at x, y.
bool fill_square(HDC dc, int x, int y, int side) {
    RECT r{x, y, x + side, y + side};
    return FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))) != 0;
}

// --numbered: page k (1-based) carries k squares of 0.3 inch in rows of eight, 0.3 inch apart,
// from one inch inside the printable area's top left corner.
bool draw_numbered_page(HDC dc, int k) {
    const int in = GetDeviceCaps(dc, LOGPIXELSX), side = in * 3 / 10;
    bool ok = true;
    for (int i = 0; i < k; ++i) ok &= fill_square(dc, in + (i % 8) * 2 * side, in + (i / 8) * 2 * side, side);
    return ok;
}

// --quarters: the printable area's four quarters carry 1, 2, 3 and 4 squares in a row around
// their centres (top left, top right, bottom left, bottom right).
bool draw_quarters_page(HDC dc) {
    const int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
    const int side = GetDeviceCaps(dc, LOGPIXELSX) * 3 / 10;
    bool ok = true;
    for (int q = 0; q < 4; ++q) {
        const int n = q + 1, cx = (q % 2) * w / 2 + w / 4, cy = (q / 2) * h / 2 + h / 4;
        const int row = n * side + (n - 1) * side;
        for (int i = 0; i < n; ++i) ok &= fill_square(dc, cx - row / 2 + i * 2 * side, cy - side / 2, side);
    }
    return ok;
}

// --labelled: page k carries only the text "Page k".
bool draw_labelled_page(HDC dc, int k) {
    LOGFONTW lf{};
    lf.lfHeight = -MulDiv(24, GetDeviceCaps(dc, LOGPIXELSY), 72);
    lf.lfWeight = FW_NORMAL;
    std::memcpy(lf.lfFaceName, u"Arial", 6 * sizeof(WCHAR));
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    std::u16string text = u"Page " + prnctl::wide(std::to_string(k));
    const int in = GetDeviceCaps(dc, LOGPIXELSX);
    bool ok = TextOutW(dc, in, in, text.data(), int(text.size())) != 0;
    SelectObject(dc, old);
    DeleteObject(font);
    return ok;
}

enum class Document { Sample, Text, Blank, Numbered, Quarters, Labelled };

int usage() {
    std::fprintf(stderr,
                 "usage: prnctl print [--printer <name>] [--output <job file> | --to-port]\n"
                 "                    [--copies <1-999>] [--orientation portrait|landscape] [--paper <name>]\n"
                 "                    [--devmode <DEVMODE file>] [-o|--set NAME=VALUE]...\n"
                 "                    [--pages <n>] [--blank | --numbered | --quarters | --labelled\n"
                 "                     | --text <UTF-8 file> [--font <face>] [--size <points>] [--bold] [--italic]\n"
                 "                       [--charset <n>]]\n"
                 "                    [--answer KEY=REPLY]... [--wait]\n"
                 "  Prints the sample document (3 pages), or the document the options name, on an installed\n"
                 "  printer. The DEVMODE comes from the printer (or --devmode), gets the public fields the\n"
                 "  options change and every -o NAME=VALUE (a field of `prnctl options`; a number, 0x hex, a\n"
                 "  text or a choice name), and goes through DocumentPropertiesW as an application's does.\n"
                 "  --numbered: page k carries k squares; --quarters: one page with 1-4 squares in its\n"
                 "  quarters; --labelled: page k reads \"Page k\"; --blank: empty pages; --pages n of them.\n"
                 "  --answer: a scripted answer (ok, cancel, yes, no, or a file name) to a message box or file\n"
                 "  dialog whose text or caption is KEY (#n: langpack string n). --wait: wait until the\n"
                 "  job-finishing journal is gone and the output exists (120 s at most).\n"
                 "  papers: A3 A4 A5 B4 B5 Tabloid Legal Letter Statement Postcard\n"
                 "example: prnctl print --paper Letter -o iCopies=2 --numbered --pages 2 --output letter.prn\n");
    return 2;
}

int failed(const char* what) {
    std::fprintf(stderr, "prnctl print: %s failed (error %lu)\n", what, static_cast<unsigned long>(GetLastError()));
    return 1;
}

// A scripted answer: a button's name, or else a file name.
int button_of(const std::string& reply) {
    static const struct {
        const char* name;
        int id;
    } kButtons[] = {{"ok", IDOK}, {"cancel", IDCANCEL}, {"yes", IDYES}, {"no", IDNO},
                    {"abort", IDABORT}, {"retry", IDRETRY}, {"ignore", IDIGNORE}};
    for (auto& b : kButtons)
        if (strcasecmp(b.name, reply.c_str()) == 0) return b.id;
    return 0;
}

}  // namespace

int cmd_print(int argc, char** argv) {
    std::string printer = "Vantor 9410 PS", output = "sample.prn", devmode_file;
    long copies = 0, pages_wanted = 0;
    short orientation = 0, paper = 0;
    bool to_port = false, wait = false;
    Document kind = Document::Sample;
    std::vector<std::string> sets;
    std::vector<std::pair<std::string, std::string>> answers;
    std::string text_file;
    TextOptions text;
    auto choose = [&](Document d) {
        if (kind != Document::Sample && kind != d) return false;
        kind = d;
        return true;
    };
    for (int i = 0; i < argc; ++i) {
        std::string opt = argv[i];
        if (opt == "--help" || opt == "-h") {
            usage();
            return 0;
        }
        if (opt == "--bold" || opt == "--italic") {
            (opt == "--bold" ? text.bold : text.italic) = true;
            continue;
        }
        if (opt == "--to-port" || opt == "--wait") {
            (opt == "--to-port" ? to_port : wait) = true;
            continue;
        }
        if (opt == "--blank" || opt == "--numbered" || opt == "--quarters" || opt == "--labelled") {
            Document d = opt == "--blank" ? Document::Blank
                         : opt == "--numbered" ? Document::Numbered
                         : opt == "--quarters" ? Document::Quarters
                                               : Document::Labelled;
            if (!choose(d)) return usage();
            continue;
        }
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (opt == "--text") {
            if (!choose(Document::Text)) return usage();
            text_file = value;
        } else if (opt == "--font") {
            text.face = prnctl::wide(value);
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
        } else if (opt == "--pages") {
            char* end = nullptr;
            pages_wanted = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || pages_wanted < 1 || pages_wanted > 9999) return usage();
        } else if (opt == "--orientation") {
            if (value == "portrait") orientation = DMORIENT_PORTRAIT;
            else if (value == "landscape") orientation = DMORIENT_LANDSCAPE;
            else return usage();
        } else if (opt == "--paper") {
            const prnctl::PaperName* found = nullptr;
            for (const prnctl::PaperName& p : prnctl::paper_names())
                if (strcasecmp(p.name, value.c_str()) == 0) found = &p;
            if (!found) return usage();
            paper = found->dmPaper;
        } else if (opt == "--devmode") {
            devmode_file = value;
        } else if (opt == "-o" || opt == "--set") {
            sets.push_back(value);
        } else if (opt == "--answer") {
            size_t eq = value.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == value.size()) return usage();
            answers.emplace_back(value.substr(0, eq), value.substr(eq + 1));
        } else {
            return usage();
        }
    }
    if (!to_port && output.empty()) return usage();
    std::vector<std::u16string> lines;
    if (kind == Document::Text) {
        std::ifstream in(text_file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "prnctl print: cannot read %s\n", text_file.c_str());
            return 1;
        }
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(prnctl::wide(line));
        }
    }

    std::u16string device = prnctl::wide(printer);
    if (device.size() >= CCHDEVICENAME) return usage();

    // The DEVMODE as an application builds it: the driver's, the public fields the options
    // change and the named fields set in it, then through the driver again.
    std::vector<BYTE> devmode;
    std::string error;
    if (!devmode_file.empty() && !prnctl::read_devmode_file(devmode_file, devmode, error)) {
        std::fprintf(stderr, "prnctl print: %s\n", error.c_str());
        return 1;
    }
    HANDLE handle = nullptr;
    if (!OpenPrinterW(device.data(), &handle, nullptr)) return failed("OpenPrinter");
    std::vector<BYTE> start;
    if (!prnctl::driver_devmode(handle, devmode_file.empty() ? nullptr : &devmode, start)) {
        ClosePrinter(handle);
        return failed("DocumentPropertiesW");
    }
    auto* dm = reinterpret_cast<DEVMODEW*>(start.data());
    if (orientation) {
        dm->dmOrientation = orientation;
        dm->dmFields |= DM_ORIENTATION;
    }
    if (copies) {
        dm->dmCopies = short(copies);
        dm->dmFields |= DM_COPIES;
    }
    if (paper) {
        dm->dmPaperSize = paper;
        dm->dmFields = (dm->dmFields | DM_PAPERSIZE) & ~(DM_FORMNAME | DM_PAPERLENGTH | DM_PAPERWIDTH);
    }
    for (const std::string& a : sets)
        if (!prnctl::set_field(start, a, error)) {
            std::fprintf(stderr, "prnctl print: %s\n", error.c_str());
            ClosePrinter(handle);
            return 2;
        }
    std::vector<BYTE> final_devmode;
    bool synced = prnctl::driver_devmode(handle, &start, final_devmode);
    ClosePrinter(handle);
    if (!synced) return failed("DocumentPropertiesW");

    // The job runs with scripted answers: a message box or file dialog that no --answer answers
    // fails the job (it is cancelled) instead of waiting for a person; an answer that nothing
    // asked for is only noted.
    int failures = 0;
    bool ending = false;
    winlayer::test_begin([&](const std::string& what) {
        std::fprintf(stderr, "prnctl print: %s%s\n", ending ? "note: " : "", what.c_str());
        if (!ending && what.compare(0, 10, "unexpected") == 0)
            std::fprintf(stderr, "prnctl print: answer it with --answer KEY=REPLY\n");
        if (!ending) ++failures;
    });
    {
        for (const auto& [key, reply] : answers) {
            std::u16string k = prnctl::wide(key);
            if (key.size() > 1 && key[0] == '#') {
                k = prnctl::langpack_string(UINT(std::strtoul(key.c_str() + 1, nullptr, 10)));
                if (k.empty()) {
                    std::fprintf(stderr, "prnctl print: no langpack string %s\n", key.c_str());
                    winlayer::test_end();
                    return 2;
                }
            }
            int button = button_of(reply);
            if (button) winlayer::answer_boxes(k, button);
            winlayer::FileDialogAnswer file;
            file.cancel = button == IDCANCEL;
            if (!button) file.path = prnctl::wide(reply);
            if (!button || file.cancel) winlayer::expect_file_dialog(k, file);
        }
    }
    auto end_answers = [&] {
        ending = true;
        winlayer::test_end();
    };

    HDC dc = CreateDCW(u"winspool", device.c_str(), nullptr, reinterpret_cast<DEVMODEW*>(final_devmode.data()));
    if (!dc) {
        int rc = failed("CreateDC");
        end_answers();
        return rc;
    }
    const int offset_x = GetDeviceCaps(dc, PHYSICALOFFSETX), offset_y = GetDeviceCaps(dc, PHYSICALOFFSETY);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    std::string path = to_port ? std::string() : absolute(output);
    std::u16string target = prnctl::wide(path);
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"prnctl sample";
    doc.lpszOutput = to_port ? nullptr : target.c_str();
    int rc = 0, pages = kind == Document::Quarters ? 1 : pages_wanted ? int(pages_wanted) : kSamplePages;
    if (StartDocW(dc, &doc) <= 0) {
        rc = failed("StartDoc");
    } else {
        if (kind == Document::Text) {
            if (print_text_lines(dc, lines, text, &pages) != 0) rc = failed("printing the text");
        } else {
            for (int page = 0; page < pages && rc == 0; ++page) {
                bool drawn = true;
                if (StartPage(dc) <= 0) {
                    rc = failed("StartPage");
                    break;
                }
                switch (kind) {
                case Document::Sample:
                    // The last page is in the printer's fonts.
                    drawn = page % kSamplePages == kSamplePages - 1 ? draw_printer_fonts(dc)
                                                                    : draw_sample_page(dc, page % kSamplePages);
                    break;
                case Document::Numbered: drawn = draw_numbered_page(dc, page + 1); break;
                case Document::Quarters: drawn = draw_quarters_page(dc); break;
                case Document::Labelled: drawn = draw_labelled_page(dc, page + 1); break;
                default: break;
                }
                if (!drawn) rc = failed("drawing");
                else if (EndPage(dc) <= 0) rc = failed("EndPage");
            }
        }
        if (rc == 0) {
            if (EndDoc(dc) <= 0) rc = failed("EndDoc");
        } else {
            AbortDoc(dc);
        }
    }
    std::u16string journal;
    if (rc == 0 && wait) {
        int size = ExtEscape(dc, ESCAPE_JF_JOURNAL_NAME, 0, nullptr, 0, nullptr);
        if (size > 0 && size % 2 == 0 && size <= 1040) {
            std::vector<WCHAR> buf(size_t(size) / 2 + 1, 0);
            if (ExtEscape(dc, ESCAPE_JF_JOURNAL_NAME, 0, nullptr, size, reinterpret_cast<LPSTR>(buf.data())) > 0)
                journal.assign(buf.data());
        }
    }
    DeleteDC(dc);
    end_answers();
    if (rc == 0 && !journal.empty()) {
        // The job-finishing player prints the journal and then removes it.
        bool done = false;
        for (int waited = 0; waited <= 120000 && !done; waited += 100) {
            done = GetFileAttributesW(journal.c_str()) == INVALID_FILE_ATTRIBUTES &&
                   (to_port || access(path.c_str(), F_OK) == 0);
            if (!done) usleep(100000);
        }
        if (!done) {
            std::fprintf(stderr, "prnctl print: the journal %s was not played within 120 s\n",
                         prnctl::narrow(journal.c_str()).c_str());
            rc = 1;
        }
    }
    if (rc == 0 && failures) rc = 1;
    if (rc == 0) {
        std::printf("printed %d pages on %s to %s\n", pages, printer.c_str(), to_port ? "its port" : path.c_str());
        std::printf("printable area at %d,%d pixels of %d dpi\n", offset_x, offset_y, dpi);
    }
    return rc;
}

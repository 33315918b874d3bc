// prnctl devcaps: the device capabilities of an installed printer, asked from its printer
// interface DLL as the spooler asks them.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "printer_install.h"
#include "windows.h"

namespace {

enum Kind { SCALAR, EXTENT, WORDS, LONGS, PAIRS, NAMES };
struct Capability {
    const char* name;
    WORD index;
    Kind kind;
    int slot;   // characters per name
};
const Capability kCapabilities[] = {
    {"fields", DC_FIELDS, SCALAR, 0},           {"papers", DC_PAPERS, WORDS, 0},
    {"papersize", DC_PAPERSIZE, PAIRS, 0},      {"papernames", DC_PAPERNAMES, NAMES, 64},
    {"minextent", DC_MINEXTENT, EXTENT, 0},     {"maxextent", DC_MAXEXTENT, EXTENT, 0},
    {"bins", DC_BINS, WORDS, 0},                {"binnames", DC_BINNAMES, NAMES, 24},
    {"duplex", DC_DUPLEX, SCALAR, 0},           {"size", DC_SIZE, SCALAR, 0},
    {"extra", DC_EXTRA, SCALAR, 0},             {"version", DC_VERSION, SCALAR, 0},
    {"driver", DC_DRIVER, SCALAR, 0},           {"resolutions", DC_ENUMRESOLUTIONS, PAIRS, 0},
    {"files", DC_FILEDEPENDENCIES, NAMES, 64},  {"truetype", DC_TRUETYPE, SCALAR, 0},
    {"orientation", DC_ORIENTATION, SCALAR, 0}, {"copies", DC_COPIES, SCALAR, 0},
    {"binadjust", DC_BINADJUST, SCALAR, 0},     {"emf", DC_EMF_COMPLIANT, SCALAR, 0},
    {"datatypes", DC_DATATYPE_PRODUCED, NAMES, 64}, {"collate", DC_COLLATE, SCALAR, 0},
    {"manufacturer", DC_MANUFACTURER, SCALAR, 0}, {"model", DC_MODEL, SCALAR, 0},
    {"personality", DC_PERSONALITY, NAMES, 32}, {"printrate", DC_PRINTRATE, SCALAR, 0},
    {"printrateunit", DC_PRINTRATEUNIT, SCALAR, 0}, {"printermem", DC_PRINTERMEM, SCALAR, 0},
    {"mediaready", DC_MEDIAREADY, NAMES, 64},   {"staple", DC_STAPLE, SCALAR, 0},
    {"printrateppm", DC_PRINTRATEPPM, SCALAR, 0}, {"colordevice", DC_COLORDEVICE, SCALAR, 0},
    {"nup", DC_NUP, LONGS, 0},
};

typedef DWORD(WINAPI* PFN_DrvDeviceCapabilities)(HANDLE, LPWSTR, WORD, PVOID, PDEVMODEW);

std::u16string wide(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::u16string out(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), out.data(), n);
    return out;
}

std::string narrow(const WCHAR* s) {
    int n = WideCharToMultiByte(CP_UTF8, 0, s, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(n > 1 ? n - 1 : 0), '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, s, -1, out.data(), n, nullptr, nullptr);
    return out;
}

void print(const Capability& c, PFN_DrvDeviceCapabilities caps, HANDLE printer, std::u16string& device) {
    LONG n = LONG(caps(printer, device.data(), c.index, nullptr, nullptr));
    std::string text;
    if (c.kind == SCALAR || n < 0) {
        text = std::to_string(n);
    } else if (c.kind == EXTENT) {
        text = std::to_string(n & 0xFFFF) + "x" + std::to_string((n >> 16) & 0xFFFF);
    } else {
        std::vector<BYTE> buf(size_t(n) * 128 + 4);
        caps(printer, device.data(), c.index, buf.data(), nullptr);
        for (LONG i = 0; i < n; ++i) {
            if (i) text += c.kind == NAMES ? ", " : c.kind == LONGS ? "," : " ";
            if (c.kind == WORDS) {
                WORD w;
                std::memcpy(&w, buf.data() + 2 * i, 2);
                text += std::to_string(w);
            } else if (c.kind == LONGS) {
                LONG v;
                std::memcpy(&v, buf.data() + 4 * i, 4);
                text += std::to_string(v);
            } else if (c.kind == PAIRS) {
                LONG xy[2];
                std::memcpy(xy, buf.data() + 8 * i, 8);
                text += std::to_string(xy[0]) + "x" + std::to_string(xy[1]);
            } else {
                text += narrow(reinterpret_cast<const WCHAR*>(buf.data()) + size_t(i) * c.slot);
            }
        }
    }
    std::printf("%s: %s\n", c.name, text.c_str());
}

int usage() {
    std::fprintf(stderr, "usage: prnctl devcaps [--printer <name>] [<capability>...]\n  capabilities:");
    for (const Capability& c : kCapabilities) std::fprintf(stderr, " %s", c.name);
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int cmd_devcaps(int argc, char** argv) {
    std::string printerName = "Vantor 9410 PS";
    std::vector<const Capability*> wanted;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--printer") == 0 && i + 1 < argc) {
            printerName = argv[++i];
            continue;
        }
        const Capability* found = nullptr;
        for (const Capability& c : kCapabilities)
            if (std::strcmp(c.name, argv[i]) == 0) found = &c;
        if (!found) return usage();
        wanted.push_back(found);
    }
    if (wanted.empty())
        for (const Capability& c : kCapabilities) wanted.push_back(&c);

    std::u16string device = wide(printerName);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(device.data(), &printer, nullptr)) {
        std::fprintf(stderr, "prnctl devcaps: no printer \"%s\" (error %lu)\n", printerName.c_str(),
                     static_cast<unsigned long>(GetLastError()));
        return 1;
    }
    HMODULE module = LoadLibraryW((printerinstall::DriverDirectory() + u"\\setupui.DLL").c_str());
    auto caps = module ? reinterpret_cast<PFN_DrvDeviceCapabilities>(
                             reinterpret_cast<void (*)()>(GetProcAddress(module, "DrvDeviceCapabilities")))
                       : nullptr;
    if (!caps) {
        std::fprintf(stderr, "prnctl devcaps: the printer interface DLL does not load (error %lu)\n",
                     static_cast<unsigned long>(GetLastError()));
        ClosePrinter(printer);
        return 1;
    }
    for (const Capability* c : wanted) print(*c, caps, printer, device);
    FreeLibrary(module);
    ClosePrinter(printer);
    return 0;
}

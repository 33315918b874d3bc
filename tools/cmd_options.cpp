// prnctl options: every setting of a printer's DEVMODE by field name, with its current value and
// its choices where the model data names them.
#include <cstdio>
#include <string>
#include <vector>

#include "settings.h"
#include "windows.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: prnctl options [--printer <name>] [--devmode <DEVMODE file>] [-o|--set NAME=VALUE]...\n"
                 "  Lists every setting of the printer's DEVMODE (as DocumentPropertiesW gives it, or the\n"
                 "  file's after the driver took it) as `name = value`, with the choices by name where the\n"
                 "  model data names them; -o sets fields first, as `prnctl print -o` does.\n"
                 "example: prnctl options --printer \"Vantor 9410 PS\" -o dmPaperSize=Letter\n");
    return 2;
}

}  // namespace

int cmd_options(int argc, char** argv) {
    std::string printer = "Vantor 9410 PS", devmode_file;
    std::vector<std::string> sets;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            usage();
            return 0;
        }
        if (i + 1 >= argc) return usage();
        std::string v = argv[++i];
        if (a == "--printer") printer = v;
        else if (a == "--devmode") devmode_file = v;
        else if (a == "-o" || a == "--set") sets.push_back(v);
        else return usage();
    }
    std::vector<BYTE> devmode, start;
    std::string error;
    if (!devmode_file.empty() && !prnctl::read_devmode_file(devmode_file, devmode, error)) {
        std::fprintf(stderr, "prnctl options: %s\n", error.c_str());
        return 1;
    }
    std::u16string name = prnctl::wide(printer);
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, nullptr)) {
        std::fprintf(stderr, "prnctl options: no printer \"%s\" (error %u)\n", printer.c_str(),
                     unsigned(GetLastError()));
        return 1;
    }
    bool ok = prnctl::driver_devmode(h, devmode_file.empty() ? nullptr : &devmode, start);
    for (size_t i = 0; ok && i < sets.size(); ++i)
        if (!prnctl::set_field(start, sets[i], error)) {
            std::fprintf(stderr, "prnctl options: %s\n", error.c_str());
            ClosePrinter(h);
            return 2;
        }
    std::vector<BYTE> result;
    ok = ok && (sets.empty() ? (result = start, true) : prnctl::driver_devmode(h, &start, result));
    ClosePrinter(h);
    if (!ok) {
        std::fprintf(stderr, "prnctl options: DocumentPropertiesW failed (error %u)\n", unsigned(GetLastError()));
        return 1;
    }
    for (const prnctl::SettingField& f : prnctl::setting_fields()) {
        std::string line = f.name + " = " + prnctl::field_value(result, f);
        std::vector<prnctl::Choice> choices = prnctl::field_choices(f);
        if (!choices.empty()) {
            line += "  (";
            for (size_t i = 0; i < choices.size(); ++i)
                line += (i ? " " : "") + choices[i].name;
            line += ")";
        }
        std::printf("%s\n", line.c_str());
    }
    return 0;
}

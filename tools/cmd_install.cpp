// prnctl install: records the driver and the four model printers with the spooler (see
// testing/printer_install.h, which the tests' installed-printer fixture shares).
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

#include "printer_install.h"

namespace {

std::string program_dir() {
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

int cmd_install(int argc, char** argv) {
    std::string source = program_dir();
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--driver-dir") == 0 && i + 1 < argc) {
            source = argv[++i];
        } else {
            std::fprintf(stderr, "usage: prnctl install [--driver-dir <folder with the driver files>]\n");
            return 2;
        }
    }
    std::string error = printerinstall::InstallModelPrinters(
        source, [](const std::string& line) { std::printf("%s\n", line.c_str()); });
    if (!error.empty()) {
        std::fprintf(stderr, "prnctl install: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

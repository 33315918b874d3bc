// prnctl: the command-line front end that plays application, spooler and administrator.
#include <cstdio>
#include <cstring>
#include <string>

#include "windows.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: prnctl <command>\n"
                 "  selfcheck   check that the platform layer works on this machine\n");
    return 2;
}

int selfcheck() {
    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        std::printf("%-40s %s\n", what, ok ? "ok" : "FAILED");
        if (!ok) ++failures;
    };
    SetLastError(ERROR_INVALID_PARAMETER);
    check(GetLastError() == ERROR_INVALID_PARAMETER, "last error");
    std::printf("%s\n", failures ? "selfcheck failed" : "selfcheck passed");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    if (cmd == "selfcheck") return selfcheck();
    return usage();
}

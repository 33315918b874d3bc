// prnctl: the command-line front end that plays application, spooler and administrator.
#include <cstdio>
#include <cstring>
#include <string>

#include "windows.h"

// Each command gets the arguments after its own name, so argv[0] is its first option, and its
// result becomes the exit code of the process.
int cmd_install(int argc, char** argv);
int cmd_print(int argc, char** argv);
int cmd_preview(int argc, char** argv);
int cmd_devcaps(int argc, char** argv);
int cmd_dialog(int argc, char** argv);
int cmd_options(int argc, char** argv);
int cmd_marks(int argc, char** argv);
int cmd_where(int argc, char** argv);
int cmd_sheet(int argc, char** argv);
int cmd_printer_data(int argc, char** argv);
int cmd_fonts(int argc, char** argv);

namespace {

// Returns 2, which keeps a wrong command line apart from a failed self check, which gives 1.
int usage() {
    std::fprintf(stderr,
                 "usage: prnctl <command>\n"
                 "  selfcheck   check that the platform layer works on this machine\n"
                 "  install [--driver-dir <dir>]   install the driver and the four model printers\n"
                 "  print [options]   print the sample document into a job file (print --help)\n"
                 "  preview <job file> [options]   render a job file's pages to PNG files\n"
                 "  marks <job file> [--grid CxR] [--level L] [--resolution dpi]   count the ink marks per cell\n"
                 "  devcaps [--printer <name>] [<capability>...]   device capabilities of a printer\n"
                 "  options [--printer <name>] [-o NAME=VALUE]...   every setting of a printer's DEVMODE\n"
                 "  sheet [--printer <name>] (--preferences | --properties) [--script <file>] [--out <file>]\n"
                 "              show a printer's property sheet through the spooler and run a script on it\n"
                 "  where <temp|windows|system|personal|driver|Windows path>   the native path of it\n"
                 "  printer-data [--printer <name>] (--get NAME | --set NAME=VALUE)   a printer data value\n"
                 "  fonts [--printer <name>] | fonts --add <file.pfm> <file.pfb>\n"
                 "              list a printer's fonts and the installed Type 1 fonts, or install one\n"
                 "  dialog [--module <file>] --template <id or name> [--script <file>] [--png <file>]\n"
                 "              show a dialog template, run a script on it and render it\n");
    return 2;
}

// Runs the checks one after another and goes on after a failure, so that one run reports on each
// of them. The exit code is 1 if any failed.
int selfcheck() {
    int failures = 0;
    auto check = [&](bool ok, const char* what) {
        std::printf("%-44s %s\n", what, ok ? "ok" : "FAILED");
        if (!ok) ++failures;
    };

    SetLastError(ERROR_INVALID_PARAMETER);
    check(GetLastError() == ERROR_INVALID_PARAMETER, "thread last error");

    // CP932 round trip of a double-byte character (U+FF5E <-> 81 60).
    const char sjis[] = "\x81\x60";
    // The source length is given as 2, so no terminating NUL is converted: one wide character is
    // expected here, and exactly two bytes on the way back. Microsoft's code page 932 maps 81 60
    // to U+FF5E, where other Shift_JIS tables give U+301C, so the check also tells the tables
    // apart.
    WCHAR wide[4] = {};
    int n = MultiByteToWideChar(932, 0, sjis, 2, wide, 4);
    char back[4] = {};
    int m = WideCharToMultiByte(932, 0, wide, n, back, sizeof back, nullptr, nullptr);
    check(n == 1 && wide[0] == 0xFF5E && m == 2 && std::memcmp(back, sjis, 2) == 0, "code page 932 round trip");

    // A temp file in the layer's temp folder.
    WCHAR tempDir[MAX_PATH], tempFile[MAX_PATH];
    DWORD len = GetTempPathW(MAX_PATH, tempDir);
    // With 0 as the number, GetTempFileNameW picks a free name and creates the file, which is why
    // the next check can expect it to exist. A result of 0 means failure.
    UINT unique = len ? GetTempFileNameW(tempDir, u"CHK", 0, tempFile) : 0;
    bool tempOk = unique != 0 && GetFileAttributesW(tempFile) != INVALID_FILE_ATTRIBUTES;
    // Deleted only after the attributes were read, and only when a file was made.
    if (unique) DeleteFileW(tempFile);
    check(tempOk, "temp file under the layer root");

    // A profile value written and read back.
    bool iniOk = unique && WritePrivateProfileStringW(u"Check", u"Key", u"42", u"prnctl.ini") &&
                 GetPrivateProfileIntW(u"Check", u"Key", 0, u"prnctl.ini") == 42;
    // A null key removes the whole section, so the check leaves no value behind. It runs whether
    // or not the write succeeded.
    WritePrivateProfileStringW(u"Check", nullptr, nullptr, u"prnctl.ini");
    check(iniOk, "profile file in the Windows folder");

    std::printf("%s\n", failures ? "selfcheck failed" : "selfcheck passed");
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Without a command, as with an unknown one at the end of the chain, the usage text is
    // printed.
    if (argc < 2) return usage();
    std::string cmd = argv[1];
    // The one command handled in this file; it takes no arguments.
    if (cmd == "selfcheck") return selfcheck();
    if (cmd == "install") return cmd_install(argc - 2, argv + 2);
    if (cmd == "print") return cmd_print(argc - 2, argv + 2);
    if (cmd == "preview") return cmd_preview(argc - 2, argv + 2);
    if (cmd == "devcaps") return cmd_devcaps(argc - 2, argv + 2);
    if (cmd == "dialog") return cmd_dialog(argc - 2, argv + 2);
    if (cmd == "options") return cmd_options(argc - 2, argv + 2);
    if (cmd == "marks") return cmd_marks(argc - 2, argv + 2);
    if (cmd == "where") return cmd_where(argc - 2, argv + 2);
    if (cmd == "sheet") return cmd_sheet(argc - 2, argv + 2);
    if (cmd == "printer-data") return cmd_printer_data(argc - 2, argv + 2);
    if (cmd == "fonts") return cmd_fonts(argc - 2, argv + 2);
    return usage();
}

// prnctl dialog: shows a dialog template of a module with a plain dialog procedure, runs a
// script of synthetic input and expectations on it, and renders it to a PNG file.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "printer_install.h"
#include "settings.h"
#include "windows.h"
#include "win/user_testing.h"

namespace {

using prnctl::wide;

// A module of the installed driver (its version-3 folder), or else the one beside prnctl.
std::u16string driver_module(const std::u16string& file) {
    const std::u16string dir = printerinstall::DriverDirectory();
    if (!dir.empty()) {
        const std::u16string path = dir + u"\\" + file;
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return path;
    }
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return file;
    std::string p(self, size_t(n));
    return wide(p.substr(0, p.rfind('/') + 1)) + file;
}

INT_PTR CALLBACK plain_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) && HIWORD(wp) == BN_CLICKED) {
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}

int usage() {
    std::fprintf(stderr, "usage: prnctl dialog [--module <file>] --template <id or name> [--script <file>] [--png <file>]\n");
    return 2;
}

}  // namespace

int cmd_dialog(int argc, char** argv) {
    std::string module, tpl, script, png;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (a == "--module" && value(module)) continue;
        if (a == "--template" && value(tpl)) continue;
        if (a == "--script" && value(script)) continue;
        if (a == "--png" && value(png)) continue;
        return usage();
    }
    if (tpl.empty()) return usage();
    std::u16string path = module.empty() ? driver_module(u"langpack.DLL") : wide(module);
    HMODULE mod = LoadLibraryW(path.c_str());
    if (!mod) {
        std::fprintf(stderr, "prnctl dialog: cannot load the module (error %u)\n", unsigned(GetLastError()));
        return 1;
    }
    // panelcore.DLL registers its window classes as it loads (the spinner that templates name);
    // without it only templates of the standard classes can be shown.
    HMODULE controls = LoadLibraryW(driver_module(u"panelcore.DLL").c_str());
    std::string text;
    if (!script.empty()) {
        std::ifstream in(script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "prnctl dialog: cannot read %s\n", script.c_str());
            if (controls) FreeLibrary(controls);
            FreeLibrary(mod);
            return 1;
        }
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    int failures = 0;
    winlayer::test_begin([&](const std::string& what) {
        std::fprintf(stderr, "prnctl dialog: %s\n", what.c_str());
        ++failures;
    });
    bool numeric = !tpl.empty() && tpl.find_first_not_of("0123456789") == std::string::npos;
    std::u16string name = wide(tpl);
    LPCWSTR id = numeric ? MAKEINTRESOURCEW(std::atoi(tpl.c_str())) : name.c_str();
    HWND dlg = CreateDialogParamW(mod, id, nullptr, plain_proc, 0);
    int rc = 0;
    if (!dlg) {
        std::fprintf(stderr, "prnctl dialog: the dialog could not be created (error %u)\n", unsigned(GetLastError()));
        rc = 1;
    } else {
        ShowWindow(dlg, SW_SHOW);
        winlayer::pump();
        std::string error;
        if (!winlayer::run_script(dlg, mod, text, error)) {
            std::fprintf(stderr, "prnctl dialog: %s\n", error.c_str());
            rc = 1;
        }
        if (!png.empty() && IsWindow(dlg) && !winlayer::render_png(dlg, png)) {
            std::fprintf(stderr, "prnctl dialog: cannot write %s\n", png.c_str());
            rc = 1;
        }
        if (IsWindow(dlg)) DestroyWindow(dlg);
    }
    winlayer::test_end();
    if (controls) FreeLibrary(controls);
    FreeLibrary(mod);
    if (failures) rc = 1;
    return rc;
}

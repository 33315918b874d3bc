// prnctl where: the native path of one of the layer's Windows folders or of a Windows path;
// prnctl printer-data: a printer's data values, read and written through the spooler.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "printer_install.h"
#include "settings.h"
#include "win/layer_paths.h"
#include "windows.h"

namespace {

int where_usage() {
    std::fprintf(stderr,
                 "usage: prnctl where <temp | windows | system | personal | driver | <Windows path>>\n"
                 "  The native path of the layer's temp, Windows, system or personal folder, of the folder\n"
                 "  that holds the installed driver's files, or of any Windows path (C:\\...).\n"
                 "example: prnctl where \"C:\\Jobs\\Vantor 9410 PS.prn\"\n");
    return 2;
}

typedef HRESULT(WINAPI* FolderLocationFn)(HWND, int, void**);
typedef BOOL(WINAPI* PathFromListFn)(const void*, LPWSTR);

// The personal folder as the shell names it (CSIDL_PERSONAL), when the layer's shell has one.
bool personal_folder(std::u16string& out) {
    HMODULE shell = LoadLibraryW(u"SHELL32.DLL");
    if (!shell) return false;
    auto location = reinterpret_cast<FolderLocationFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHGetSpecialFolderLocation")));
    auto path = reinterpret_cast<PathFromListFn>(
        reinterpret_cast<void (*)()>(GetProcAddress(shell, "SHGetPathFromIDListW")));
    WCHAR buf[MAX_PATH] = {};
    void* list = nullptr;
    bool ok = location && path && location(nullptr, 5 /* CSIDL_PERSONAL */, &list) == 0 && list && path(list, buf);
    FreeLibrary(shell);
    if (ok) out = buf;
    return ok;
}

}  // namespace

int cmd_where(int argc, char** argv) {
    if (argc != 1) return where_usage();
    std::string what = argv[0];
    if (what == "--help" || what == "-h") {
        where_usage();
        return 0;
    }
    WCHAR buf[MAX_PATH + 1] = {};
    std::u16string windows;
    if (what == "temp") {
        if (GetTempPathW(MAX_PATH, buf)) windows = buf;
    } else if (what == "windows") {
        if (GetWindowsDirectoryW(buf, MAX_PATH)) windows = buf;
    } else if (what == "system") {
        if (GetSystemDirectoryW(buf, MAX_PATH)) windows = buf;
    } else if (what == "driver") {
        windows = printerinstall::DriverDirectory();
    } else if (what == "personal") {
        if (!personal_folder(windows)) {
            std::fprintf(stderr, "prnctl where: the shell names no personal folder\n");
            return 1;
        }
    } else {
        windows = prnctl::wide(what);
    }
    std::string native;
    if (windows.empty() || !winlayer::native_path(windows.c_str(), native)) {
        std::fprintf(stderr, "prnctl where: \"%s\" is no folder or path of the layer\n", what.c_str());
        return 1;
    }
    std::printf("%s\n", native.c_str());
    return 0;
}

namespace {

int data_usage() {
    std::fprintf(stderr,
                 "usage: prnctl printer-data [--printer <name>] (--get NAME | --set NAME=VALUE)\n"
                 "  Reads or writes a value of the printer's data as the driver's own calls do\n"
                 "  (GetPrinterDataW, SetPrinterDataW; writing needs an administrator). A value is a text\n"
                 "  (REG_SZ), dword:<hex> (REG_DWORD) or hex:<bytes> (REG_BINARY, such as hex:01,ff).\n"
                 "example: prnctl printer-data --printer \"Vantor 9410 PS\" --get SPLUserModePrinterDriver\n");
    return 2;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// dword:<hex>, hex:<bytes> or a text, as the value's type and bytes.
bool parse_value(const std::string& v, DWORD& type, std::vector<BYTE>& bytes) {
    bytes.clear();
    if (v.compare(0, 6, "dword:") == 0) {
        std::string digits = v.substr(6);
        if (digits.empty() || digits.size() > 8) return false;
        DWORD d = 0;
        for (char c : digits) {
            if (hex_digit(c) < 0) return false;
            d = d * 16 + DWORD(hex_digit(c));
        }
        type = REG_DWORD;
        bytes.resize(4);
        std::memcpy(bytes.data(), &d, 4);
        return true;
    }
    if (v.compare(0, 4, "hex:") == 0) {
        std::string digits;
        for (char c : v.substr(4))
            if (c != ',' && c != ' ') digits.push_back(c);
        if (digits.size() % 2) return false;
        for (size_t i = 0; i < digits.size(); i += 2) {
            int hi = hex_digit(digits[i]), lo = hex_digit(digits[i + 1]);
            if (hi < 0 || lo < 0) return false;
            bytes.push_back(BYTE(hi * 16 + lo));
        }
        type = REG_BINARY;
        return true;
    }
    std::u16string text = prnctl::wide(v);
    type = REG_SZ;
    bytes.resize((text.size() + 1) * 2, 0);
    std::memcpy(bytes.data(), text.data(), text.size() * 2);
    return true;
}

std::string format_value(DWORD type, const std::vector<BYTE>& bytes) {
    if ((type == REG_SZ || type == REG_EXPAND_SZ) && bytes.size() % 2 == 0) {
        std::vector<WCHAR> text(bytes.size() / 2 + 1, 0);
        std::memcpy(text.data(), bytes.data(), bytes.size());
        return prnctl::narrow(text.data());
    }
    char b[16];
    if (type == REG_DWORD && bytes.size() == 4) {
        DWORD d;
        std::memcpy(&d, bytes.data(), 4);
        std::snprintf(b, sizeof b, "dword:%08x", unsigned(d));
        return b;
    }
    std::string out = "hex:";
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(b, sizeof b, "%s%02x", i ? "," : "", bytes[i]);
        out += b;
    }
    return out;
}

}  // namespace

int cmd_printer_data(int argc, char** argv) {
    std::string printer = "Vantor 9410 PS", get, set;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            data_usage();
            return 0;
        }
        if (i + 1 >= argc) return data_usage();
        std::string v = argv[++i];
        if (a == "--printer") printer = v;
        else if (a == "--get") get = v;
        else if (a == "--set") set = v;
        else return data_usage();
    }
    if (get.empty() == set.empty()) return data_usage();
    std::string name = get;
    DWORD type = 0;
    std::vector<BYTE> bytes;
    if (!set.empty()) {
        size_t eq = set.find('=');
        if (eq == std::string::npos || eq == 0) return data_usage();
        name = set.substr(0, eq);
        if (!parse_value(set.substr(eq + 1), type, bytes)) {
            std::fprintf(stderr, "prnctl printer-data: \"%s\" is no dword:<hex> or hex:<bytes> value\n",
                         set.substr(eq + 1).c_str());
            return 2;
        }
    }
    std::u16string device = prnctl::wide(printer), value_name = prnctl::wide(name);
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, set.empty() ? PRINTER_READ : PRINTER_ALL_ACCESS};
    HANDLE h = nullptr;
    if (!OpenPrinterW(device.data(), &h, &defaults)) {
        DWORD e = GetLastError();
        std::fprintf(stderr, "prnctl printer-data: cannot open \"%s\" (error %u%s)\n", printer.c_str(), unsigned(e),
                     e == ERROR_ACCESS_DENIED ? ": writing needs an administrator" : "");
        return 1;
    }
    DWORD rc;
    if (!set.empty()) {
        rc = SetPrinterDataW(h, value_name.data(), type, bytes.data(), DWORD(bytes.size()));
    } else {
        DWORD needed = 0;
        rc = GetPrinterDataW(h, value_name.data(), &type, nullptr, 0, &needed);
        if (rc == ERROR_MORE_DATA || (rc == ERROR_SUCCESS && needed)) {
            bytes.resize(needed);
            rc = GetPrinterDataW(h, value_name.data(), &type, bytes.data(), needed, &needed);
        }
    }
    ClosePrinter(h);
    if (rc != ERROR_SUCCESS) {
        std::fprintf(stderr, "prnctl printer-data: %s \"%s\" failed (error %u)\n", set.empty() ? "reading" : "writing",
                     name.c_str(), unsigned(rc));
        return 1;
    }
    if (set.empty()) std::printf("%s\n", format_value(type, bytes).c_str());
    return 0;
}

// prnctl fonts: the fonts a printer DC offers (the printer's own and the TrueType faces) and the
// installed Type 1 fonts; prnctl fonts --add PFM PFB installs a Type 1 font.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "windows.h"

namespace {

std::u16string wide(const std::string& s) {
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
    std::u16string w(size_t(n > 0 ? n : 0), u'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), reinterpret_cast<LPWSTR>(w.data()), n);
    return w;
}

std::string narrow(const char16_t* w) {
    int n = WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(w), -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n : 1), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, reinterpret_cast<LPCWSTR>(w), -1, s.data(), n, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
}

int usage() {
    std::fprintf(stderr, "usage: prnctl fonts [--printer <name>]\n       prnctl fonts --add <file.pfm> <file.pfb>\n");
    return 2;
}

// A file name as the layer takes it (absolute).
std::string absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char* cwd = realpath(".", nullptr);
    std::string out = cwd ? std::string(cwd) + "/" + path : path;
    std::free(cwd);
    return out;
}

int WINAPI list_font(const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM) {
    const auto* elf = reinterpret_cast<const ENUMLOGFONTEXW*>(lf);
    std::printf("%-8s %-32s %s\n", type == DEVICE_FONTTYPE ? "printer" : "truetype", narrow(lf->lfFaceName).c_str(),
                narrow(elf->elfScript).c_str());
    return 1;
}

}  // namespace

int cmd_fonts(int argc, char** argv) {
    std::string printer = "Vantor 9410 PS";
    if (argc >= 1 && std::string(argv[0]) == "--add") {
        if (argc != 3) return usage();
        std::u16string pair = wide(absolute(argv[1]) + "|" + absolute(argv[2]));
        if (!AddFontResourceW(reinterpret_cast<LPCWSTR>(pair.c_str()))) {
            std::fprintf(stderr, "prnctl fonts: %s and %s are not a Type 1 font of a PostScript printer (error %u)\n",
                         argv[1], argv[2], unsigned(GetLastError()));
            return 1;
        }
        std::printf("installed %s\n", argv[1]);
        return 0;
    }
    for (int i = 0; i < argc; ++i) {
        std::string opt = argv[i];
        if (opt == "--printer" && i + 1 < argc) printer = argv[++i];
        else return usage();
    }
    std::u16string name = wide(printer);
    HDC dc = CreateDCW(u"winspool", reinterpret_cast<LPCWSTR>(name.c_str()), nullptr, nullptr);
    if (!dc) {
        std::fprintf(stderr, "prnctl fonts: no printer %s (error %u)\n", printer.c_str(), unsigned(GetLastError()));
        return 1;
    }
    LOGFONTW want{};
    want.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &want, &list_font, 0, 0);
    DeleteDC(dc);
    // The installed Type 1 fonts, as the layer keeps them.
    HKEY key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Type 1 Installer\\Type 1 Fonts",
                      0, KEY_READ, &key) == ERROR_SUCCESS) {
        for (DWORD i = 0;; ++i) {
            WCHAR value[1024];
            DWORD n = 1024;
            if (RegEnumValueW(key, i, value, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            std::printf("type1    %s\n", narrow(value).c_str());
        }
        RegCloseKey(key);
    }
    return 0;
}

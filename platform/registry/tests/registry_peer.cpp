// registry_peer: a second process for the cross-process tests. Names and data are passed as
// hexadecimal bytes (names as UTF-16LE) so that any name survives the command line.
//   registry_peer get <hive> <key> <value>               prints "<type> <data>" or "error <code>"
//   registry_peer set <hive> <key> <value> <type> <data>
//   registry_peer crash-set <hive> <key> <value> <type> <data>   dies in the middle of the save
//   registry_peer count <hive> <key> <value> <n>         sets the REG_DWORD value to 1, 2, ... n,
//                                                        2 ms apart, so that a reader gets the lock between
//   registry_peer printer-data <printer> <prefix> <count>        count SetPrinterDataW calls
// <hive> is HKLM, HKCU or HKCR; <printer> and <prefix> are plain text.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "registry_store.h"
#include "windows.h"

namespace {

std::vector<BYTE> unhex(const char* s) {
    std::vector<BYTE> out;
    for (size_t i = 0; s[i] && s[i + 1]; i += 2) out.push_back(BYTE(std::strtoul(std::string(s + i, 2).c_str(), nullptr, 16)));
    return out;
}

std::u16string name(const char* hex) {
    std::vector<BYTE> b = unhex(hex);
    std::u16string out;
    for (size_t i = 0; i + 1 < b.size(); i += 2) out.push_back(char16_t(b[i] | (b[i + 1] << 8)));
    return out;
}

[[maybe_unused]] std::u16string plain(const char* s) {
    std::u16string out;
    for (; *s; ++s) out.push_back(char16_t(static_cast<unsigned char>(*s)));
    return out;
}

HKEY hive(const std::string& s) {
    if (s == "HKLM") return HKEY_LOCAL_MACHINE;
    if (s == "HKCU") return HKEY_CURRENT_USER;
    return HKEY_CLASSES_ROOT;
}

int set(char** argv) {
    HKEY key;
    std::u16string k = name(argv[3]), v = name(argv[4]);
    std::vector<BYTE> data = unhex(argv[6]);
    LONG rc = RegCreateKeyExW(hive(argv[2]), k.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExW(key, v.c_str(), 0, DWORD(std::strtoul(argv[5], nullptr, 10)), data.data(),
                            DWORD(data.size()));
        RegCloseKey(key);
    }
    std::printf("%ld\n", long(rc));
    return rc == ERROR_SUCCESS ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    std::string cmd = argv[1];
    if (cmd == "get" && argc == 5) {
        HKEY key;
        std::u16string k = name(argv[3]), v = name(argv[4]);
        LONG rc = RegOpenKeyExW(hive(argv[2]), k.c_str(), 0, KEY_READ, &key);
        if (rc == ERROR_SUCCESS) {
            DWORD type = 0, size = 0;
            rc = RegQueryValueExW(key, v.c_str(), nullptr, &type, nullptr, &size);
            std::vector<BYTE> data(size + 1);
            if (rc == ERROR_SUCCESS) rc = RegQueryValueExW(key, v.c_str(), nullptr, &type, data.data(), &size);
            RegCloseKey(key);
            if (rc == ERROR_SUCCESS) {
                std::printf("%lu ", static_cast<unsigned long>(type));
                for (DWORD i = 0; i < size; ++i) std::printf("%02x", data[i]);
                std::printf("\n");
                return 0;
            }
        }
        std::printf("error %ld\n", long(rc));
        return 1;
    }
    if (cmd == "set" && argc == 7) return set(argv);
    if (cmd == "count" && argc == 6) {
        HKEY key;
        std::u16string k = name(argv[3]), v = name(argv[4]);
        LONG rc = RegCreateKeyExW(hive(argv[2]), k.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        for (DWORD i = 1, n = DWORD(std::strtoul(argv[5], nullptr, 10)); rc == ERROR_SUCCESS && i <= n; ++i) {
            if (i > 1) {
                const timespec pause{0, 2000000};
                nanosleep(&pause, nullptr);
            }
            rc = RegSetValueExW(key, v.c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&i), sizeof i);
        }
        if (rc == ERROR_SUCCESS) RegCloseKey(key);
        std::printf("%ld\n", long(rc));
        return rc == ERROR_SUCCESS ? 0 : 1;
    }
    if (cmd == "crash-set" && argc == 7) {
        layer::reg::test_crash_in_next_save();
        return set(argv);
    }
#if __has_include("win/winspool.h")
    if (cmd == "printer-data" && argc == 5) {
        std::u16string printer = plain(argv[2]);
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE h;
        if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &h, &defaults)) {
            std::printf("open failed %lu\n", static_cast<unsigned long>(GetLastError()));
            return 1;
        }
        int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            std::u16string value = plain(argv[3]) + plain(std::to_string(i).c_str());
            DWORD data = DWORD(i);
            DWORD rc = SetPrinterDataW(h, const_cast<LPWSTR>(value.c_str()), REG_DWORD,
                                       reinterpret_cast<LPBYTE>(&data), sizeof data);
            if (rc != ERROR_SUCCESS) {
                std::printf("set failed %lu\n", static_cast<unsigned long>(rc));
                ClosePrinter(h);
                return 1;
            }
        }
        ClosePrinter(h);
        return 0;
    }
#endif
    return 2;
}

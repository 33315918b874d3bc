// prnctl install, run as its own process against this test's layer root.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "test_support.h"
#include "windows.h"

using testsupport::read_file;

namespace {

// Each entry serves as printer name, driver name and port file stem at once, so one string drives
// every lookup in the loop below.
const char* const kModels[] = {"Vantor 9410 PS", "Vantor 9420 PS", "Vantor 9430 PS", "Vantor 9435 PS"};

// Returns the raw status from std::system, which is 0 only when the shell ran prnctl and it exited
// with 0. The single quotes let both paths contain spaces.
int install(const std::string& source) {
    std::string cmd = "'" + testsupport::module_path("prnctl") + "' install --driver-dir '" + source + "' >/dev/null";
    return std::system(cmd.c_str());
}

// The machine hive without its generation line, which counts saves.
std::string machine_state() {
    std::string text = read_file(testsupport::layer_root() + "/registry/HKEY_LOCAL_MACHINE.txt");
    size_t g = text.find("\ngeneration ");
    // Erases from the newline before the word up to, but not including, the next one, so the
    // neighbouring lines stay separate: "a\ngeneration 7\nb" has g = 1 and the next newline at 14,
    // so 13 characters go and "a\nb" is left.
    if (g != std::string::npos) text.erase(g, text.find('\n', g + 1) - g);
    return text;
}

TEST(Install, RecordsTheFourPrintersAndRunsAgainToTheSameState) {
    const std::string src = testsupport::layer_root() + "/build";
    mkdir(src.c_str(), 0755);
    // pagewriter.DLL is left out on purpose, for the check on missing files below. Each file holds
    // its own name, so a copy under the wrong name would show.
    for (const char* f : {"renderhost.DLL", "setupui.DLL", "langpack.DLL"})
        std::ofstream(src + "/" + f, std::ios::binary) << "contents of " << f;

    ASSERT_EQ(install(src), 0);
    const std::string drivers = testsupport::layer_root() + "/c/WINDOWS/system32/spool/drivers/w32x86/3/";
    for (const char* f : {"renderhost.DLL", "setupui.DLL", "langpack.DLL"})
        EXPECT_EQ(read_file(drivers + f), std::string("contents of ") + f);
    EXPECT_EQ(read_file(drivers + "pagewriter.DLL"), "<missing>") << "only files that exist are copied";

    for (const char* model : kModels) {
        SCOPED_TRACE(model);
        std::u16string name = testsupport::W(model);
        HANDLE h;
        PRINTER_DEFAULTSW d{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name.data(), &h, &d));
        DWORD needed = 0;
        // With no buffer this call only reports the size in needed, so its result is not checked.
        GetPrinterW(h, 2, nullptr, 0, &needed);
        std::vector<BYTE> buf(needed);
        ASSERT_TRUE(GetPrinterW(h, 2, buf.data(), needed, &needed));
        // The strings and DEVMODE that info points to lie inside buf, which must outlive their
        // use.
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
        EXPECT_EQ(std::u16string(info->pDriverName), name);
        EXPECT_EQ(std::u16string(info->pPortName), u"C:\\Jobs\\" + name + u".prn");
        ASSERT_NE(info->pDevMode, nullptr);
        DWORD popup = 3;
        // Stored before the second install, so that the state comparison after the loop also
        // covers data set since the first.
        EXPECT_EQ(SetPrinterDataW(h, const_cast<LPWSTR>(u"Popup"), REG_DWORD, reinterpret_cast<LPBYTE>(&popup), 4),
                  DWORD(ERROR_SUCCESS));
        ClosePrinter(h);

        HKEY key;
        std::u16string path = u"System\\CurrentControlSet\\Control\\Print\\Environments\\Windows NT x86\\Drivers\\Version-3\\" + name;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
        WCHAR value[64];
        DWORD size = sizeof value;
        ASSERT_EQ(RegQueryValueExW(key, u"Driver", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size), ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(value), u"renderhost.DLL");
        // The query replaced size with the length of the value it read, so the full capacity is
        // restored before each further query.
        size = sizeof value;
        ASSERT_EQ(RegQueryValueExW(key, u"Configuration File", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
                  ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(value), u"setupui.DLL");
        size = sizeof value;
        ASSERT_EQ(RegQueryValueExW(key, u"Dependent Files", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
                  ERROR_SUCCESS);
        // A multi-string ends in two NULs, and the explicit length keeps them in the comparison:
        // 12 characters plus 2 make 14, or 28 bytes in size.
        EXPECT_EQ(std::u16string(value, size / 2), std::u16string(u"langpack.DLL\0\0", 14));
        RegCloseKey(key);
    }

    const std::string before = machine_state();
    ASSERT_EQ(install(src), 0);
    EXPECT_EQ(machine_state(), before) << "a second install changes nothing, printer data included";

    // A job on an installed printer lands at its port.
    HANDLE h;
    std::u16string name = testsupport::W(kModels[2]);
    ASSERT_TRUE(OpenPrinterW(name.data(), &h, nullptr));
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"doc"), nullptr, nullptr};
    ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u) << GetLastError();
    DWORD written;
    ASSERT_TRUE(WritePrinter(h, const_cast<char*>("job"), 3, &written));
    // The port file is read only after this call, because the bytes stay in the job's temporary
    // file until the document ends.
    ASSERT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);
    EXPECT_EQ(read_file(testsupport::layer_root() + "/c/Jobs/Vantor 9430 PS.prn"), "job");
}

}  // namespace

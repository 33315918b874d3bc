// The driver in a long-running process: unloading a deliverable releases everything it built
// for the process, so a spooler can create and delete printer DCs, and load and free the
// modules, without end.  The sanitizer build skips these tests (its own bookkeeping grows the
// address space) and relies on leak detection instead.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <gtest/gtest.h>

#include "module_folder.h"
#include "test_support.h"
#include "win/winddi.h"
#include "windows.h"

namespace {

// The process's address space in KB (VmSize of /proc/self/status).
long VmSizeKb() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmSize:", 7) == 0) kb = std::strtol(line + 7, nullptr, 10);
    std::fclose(f);
    return kb;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizerBuild = true;
#else
constexpr bool kSanitizerBuild = false;
#endif

// Runs `cycle` `count` times; the address space after the last cycle stays within 1 MB of
// what it was after the first.
void ExpectFlatAddressSpace(int count, const std::function<bool(int)>& cycle) {
    long first = 0;
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(cycle(i)) << "cycle " << i << ", error " << GetLastError();
        if (i == 0) first = VmSizeKb();
    }
    long last = VmSizeKb();
    EXPECT_LE(last - first, 1024) << "VmSize after the first cycle " << first << " KB, after the last " << last
                                  << " KB";
}

class DriverUnload : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(testsupport::install_printers(), ""); }
    void SetUp() override {
        if (kSanitizerBuild) GTEST_SKIP() << "the sanitizers' bookkeeping grows the address space";
    }
    static std::u16string DriverFile(const char* name) {
        return testsupport::driver_directory() + u"\\" + testsupport::W(name);
    }
};

// Each DeleteDC of the only DC unloads renderhost with pagewriter, langpack and fontpack.
TEST_F(DriverUnload, TwentyThousandPrinterDCs) {
    ExpectFlatAddressSpace(20000, [](int) {
        HDC dc = CreateDCW(u"winspool", u"Vantor 9410 PS", nullptr, nullptr);
        return dc && DeleteDC(dc);
    });
}

TEST_F(DriverUnload, EachDeliverableLoadedAndFreed) {
    const std::u16string renderhost = DriverFile("renderhost.DLL"), pagewriter = DriverFile("pagewriter.DLL"),
                         langpack = DriverFile("langpack.DLL"), setupui = DriverFile("setupui.DLL"),
                         panelcore = DriverFile("panelcore.DLL");
    // renderhost enabled as the engine enables it; pagewriter with its table, semaphores and heap.
    ExpectFlatAddressSpace(3000, [&](int) {
        HMODULE m = LoadLibraryW(renderhost.c_str());
        auto enable = testsupport::proc<PFN_DrvEnableDriver>(m, "DrvEnableDriver");
        DRVENABLEDATA ded{};
        bool ok = enable && enable(DDI_DRIVER_VERSION_NT5_01, sizeof ded, &ded) && ded.c > 0;
        return FreeLibrary(m) && ok;
    });
    ExpectFlatAddressSpace(3000, [&](int) {
        HMODULE m = LoadLibraryW(pagewriter.c_str());
        auto get = testsupport::proc<void*(WINAPI*)(HMODULE)>(m, "GetFuncTable");
        bool ok = get && get(m);
        return FreeLibrary(m) && ok;
    });
    // setupui with the MCB that a device-capabilities query builds (panelcore, langpack and the
    // add-on loaded for it); panelcore with its heap.
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Vantor 9410 PS"), &printer, nullptr));
    ExpectFlatAddressSpace(3000, [&](int) {
        HMODULE m = LoadLibraryW(setupui.c_str());
        typedef DWORD(WINAPI * Caps)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
        auto caps = testsupport::proc<Caps>(m, "DrvDeviceCapabilities");
        bool ok = caps && caps(printer, const_cast<LPWSTR>(u"Vantor 9410 PS"), DC_COPIES, nullptr, nullptr) == 999;
        return FreeLibrary(m) && ok;
    });
    ClosePrinter(printer);
    ExpectFlatAddressSpace(3000, [&](int) {
        HMODULE m = LoadLibraryW(panelcore.c_str());
        bool ok = m && testsupport::proc<void*(WINAPI*)()>(m, "GetUIFuncTable")();
        return FreeLibrary(m) && ok;
    });
    ExpectFlatAddressSpace(3000, [&](int) {
        HMODULE m = LoadLibraryW(langpack.c_str());
        WCHAR text[64];
        bool ok = m && LoadStringW(m, 7000, text, 64) > 0;
        return FreeLibrary(m) && ok;
    });
}

}  // namespace

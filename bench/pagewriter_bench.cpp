// pagewriter: a 1,000-page empty document through the core's entry table. Prints pages per
// second, bytes per page, and the cost of a 1-page document against the 1,000-page one; the
// per-page cost of the first and the last hundred pages shows whether it stays flat.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "windows.h"
#include "win/gdi_testing.h"
#include "win/winddi.h"
#include "modeldata/mcb.h"
#include "modeldata/modeldata.h"
#include "modeldata/uicb.h"

namespace {

// Both totals grow in CountBytes. main zeroes g_bytes before each series it measures and both
// before each long run, so a figure read afterwards belongs to that run alone.
unsigned long long g_bytes = 0;
unsigned long long g_calls = 0;

typedef void*(WINAPI* GetFuncTableProc)(HMODULE);
// Signature that Document casts table entry 0 to. The result is the device handle that later calls
// need, or null when enabling failed.
typedef DHPDEV(WINAPI* Slot0)(MCB*, const DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV,
                               LPWSTR, HANDLE);

struct Core {
    void** table = nullptr;
    MCB mcb{};
    // Sized once to kModelUICBSize and not resized later: mcb.pDefaults points into this buffer,
    // and a reallocation would leave that pointer dangling.
    std::vector<BYTE> defaults = std::vector<BYTE>(kModelUICBSize);
    SURFOBJ so{};
};

// Widens byte by byte without decoding UTF-8, so the input has to be ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Prints one document of `pages` pages; `marks` receives the time after every page.
double Document(Core& c, int pages, std::vector<double>* marks) {
    // The clock starts before the device is enabled, so the result and every mark include that
    // fixed cost.
    auto start = std::chrono::steady_clock::now();
    GDIINFO gdi{};
    DEVINFO di{};
    char16_t name[] = u"Vantor 9410 PS";
    DHPDEV pdev = reinterpret_cast<Slot0>(c.table[0])(&c.mcb, nullptr, nullptr, 0, nullptr, sizeof gdi,
                                                      reinterpret_cast<ULONG*>(&gdi), sizeof di, &di,
                                                      reinterpret_cast<HDEV>(1), name, reinterpret_cast<HANDLE>(1));
    if (!pdev) {
        fprintf(stderr, "device enable failed\n");
        exit(1);
    }
    // The page and document calls get only the surface, so the device handle has to be in it
    // before DrvStartDoc.
    c.so.dhpdev = pdev;
    char16_t doc[] = u"Benchmark";
    reinterpret_cast<PFN_DrvStartDoc>(c.table[12])(&c.so, doc, 1);
    for (int i = 0; i < pages; ++i) {
        reinterpret_cast<PFN_DrvStartPage>(c.table[13])(&c.so);
        reinterpret_cast<PFN_DrvSendPage>(c.table[14])(&c.so);
        if (marks)
            marks->push_back(Seconds(start, std::chrono::steady_clock::now()));
    }
    reinterpret_cast<PFN_DrvEndDoc>(c.table[15])(&c.so, 0);
    // Disabling the device falls inside the returned time but after the last mark, so the return
    // value exceeds the final mark.
    reinterpret_cast<PFN_DrvDisablePDEV>(c.table[3])(pdev);
    return Seconds(start, std::chrono::steady_clock::now());
}

// The printer: the layer's EngWritePrinter hands the job bytes here to be counted.
BOOL WINAPI CountBytes(HANDLE, const void*, DWORD size) {
    // Only the size is used. TRUE reports the write as done, so the job goes on without any output
    // device.
    g_bytes += size;
    ++g_calls;
    return TRUE;
}

}  // namespace

int main() {
    // Installed before any document runs, so that the warm-up's writes reach the counter too.
    WinLayerSetEngWritePrinterSink(&CountBytes);
    char root[] = "/tmp/bench-pagewriter-XXXXXX";
    bool ownRoot = !getenv("WINLAYER_ROOT");
    if (ownRoot) {
        // mkdtemp replaces the X's in root with the name it created; the same array then serves
        // setenv and the removal at the end.
        if (!mkdtemp(root))
            return 2;
        setenv("WINLAYER_ROOT", root, 1);
    }
    std::string dir = BENCH_MODULE_DIR;
    HMODULE dll = LoadLibraryW(Wide(dir + "/pagewriter.DLL").c_str());
    HMODULE langpack = LoadLibraryW(Wide(dir + "/langpack.DLL").c_str());
    if (!dll) {
        fprintf(stderr, "cannot load pagewriter.DLL from %s\n", dir.c_str());
        return 1;
    }
    auto get = reinterpret_cast<GetFuncTableProc>(reinterpret_cast<void*>(GetProcAddress(dll, "GetFuncTable")));
    Core c;
    c.table = static_cast<void**>(get(dll));
    MCB& m = c.mcb;
    m.dwTypeId = 105;
    m.dwSize = 220;
    m.hPSCore = dll;
    m.hLangPack = langpack;
    m.dwRunTimeOffset = kModelRunTimeOffset;
    m.dwUICBSize = kModelUICBSize;
    m.dwDevmodeSize = kModelDevmodeSize;
    m.pModelData = &ModelData0;
    m.pDefaults = c.defaults.data();
    m.pfnGetModelDataTable = &GetModelDataTable;
    m.pfnModelGetOffsetUICB = &ModelGetOffsetUICB;
    memcpy(c.defaults.data(), &DocStickyInitial, sizeof DocStickyInitial);
    // The defaults buffer holds the document settings at offset 0 and the printer settings at
    // kModelDevmodeSize. The two paper fields below are patched after the copies, which would
    // otherwise overwrite them.
    memcpy(c.defaults.data() + kModelDevmodeSize, &PrtStickyInitial, sizeof PrtStickyInitial);
    reinterpret_cast<DriverDevmode*>(c.defaults.data())->dm.dmPaperSize = 9;
    reinterpret_cast<DriverDevmode*>(c.defaults.data())->doc.iPaperSize = 1;

    // Baseline: 1-page documents (repeated for a stable figure); bytes of the fixed part.
    Document(c, 1, nullptr);
    const int reps = 200;
    // Zeroed after the untimed warm-up document, so its bytes stay out of the average.
    g_bytes = 0;
    double one = 0;
    for (int i = 0; i < reps; ++i)
        one += Document(c, 1, nullptr);
    one /= reps;
    unsigned long long bytesOne = g_bytes / reps;

    const int pages = 1000;
    std::vector<double> best;
    double total = 1e30;
    unsigned long long bytesAll = 0, calls = 0;
    for (int run = 0; run < 5; ++run) {
        std::vector<double> marks;
        g_bytes = 0;
        g_calls = 0;
        double t = Document(c, pages, &marks);
        // Keeps the fastest of five runs, the one least disturbed by other load, with its own
        // marks and counts, so the printed figures belong together.
        if (t < total) {
            total = t;
            best = marks;
            bytesAll = g_bytes;
            calls = g_calls;
        }
    }
    // Marks count from the document's start: best[99] is the time to finish page 100, setup
    // included. The last hundred is best[999] - best[899], which holds pages alone.
    double first100 = best[99] / 100;
    double last100 = (best[pages - 1] - best[pages - 101]) / 100;
    // Subtracting the 1-page document removes the fixed cost and one page, which leaves 999 pages
    // to divide by.
    double perPage = (total - one) / (pages - 1);

    printf("pagewriter: empty pages through the entry table\n");
    printf("  1-page document:       %10.1f us, %llu bytes\n", one * 1e6, bytesOne);
    printf("  1000-page document:    %10.1f ms, %llu bytes, %llu printer writes\n", total * 1e3, bytesAll, calls);
    printf("  pages per second:      %10.0f\n", pages / total);
    printf("  bytes per page:        %10.1f\n", double(bytesAll - bytesOne) / (pages - 1));
    printf("  cost per page:         %10.2f us (1000-page document less the 1-page one, per page)\n", perPage * 1e6);
    printf("  1000 pages / 1 page:   %10.1f x the 1-page document\n", total / one);
    printf("  first 100 pages:       %10.2f us per page\n", first100 * 1e6);
    printf("  last 100 pages:        %10.2f us per page\n", last100 * 1e6);
    printf("  flatness (last/first): %10.2f\n", last100 / first100);
    if (langpack)
        FreeLibrary(langpack);
    FreeLibrary(dll);
    if (ownRoot) {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    return 0;
}

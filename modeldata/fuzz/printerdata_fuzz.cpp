// Fuzz target: the printer data chunks of the settings ("PrinterDataSize" and "PrinterData",
// "PrinterData_2", ...) as another program may have left them on an installed printer: any
// value types, sizes and bytes, read back through GetPrinterDataFromRegistry with any buffer
// capacity, then saved and read again.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "modeldata/printerdata.h"
#include "registry_store.h"

namespace {

const WCHAR kPrinter[] = u"Vantor 9410 PS";
constexpr unsigned kNames = 14;  // "PrinterDataSize" and chunks 0 to 12

// Value k of the names the inputs write: the size, then the chunks.
const std::u16string& Name(unsigned k) {
    static const std::vector<std::u16string> names = [] {
        std::vector<std::u16string> n = {u"PrinterDataSize", u"PrinterData"};
        for (unsigned c = 1; c + 1 < kNames; ++c) {
            std::string digits = std::to_string(c);
            n.push_back(u"PrinterData_" + std::u16string(digits.begin(), digits.end()));
        }
        return n;
    }();
    return names[k];
}

// A printer of a driver record whose files are not there: the spooler keeps its data like any
// printer's, and no instrumented module is loaded and unloaded under the fuzzer's counters.
HANDLE Printer() {
    static HANDLE printer = [] {
        HANDLE h = nullptr;
        // The registry in memory: the processes of libFuzzer's -fork mode share nothing, and
        // a write costs no file system calls.
        layer::reg::test_keep_in_memory();
        DRIVER_INFO_3W di{};
        di.cVersion = 3;
        di.pName = const_cast<LPWSTR>(kPrinter);
        di.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
        di.pDriverPath = const_cast<LPWSTR>(u"renderhost.DLL");
        di.pConfigFile = const_cast<LPWSTR>(u"setupui.DLL");
        PRINTER_INFO_2W pi{};
        pi.pPrinterName = pi.pDriverName = const_cast<LPWSTR>(kPrinter);
        pi.pPortName = const_cast<LPWSTR>(u"C:\\Jobs\\out.prn");
        if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di)) ||
            !(h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi))))
            std::fprintf(stderr, "fuzz: installing the printer failed (error %u)\n", unsigned(GetLastError()));
        return h;
    }();
    return printer;
}

// The values an input wrote (bit k: Name(k)), removed before the next input.
unsigned g_written = 0;

void Set(HANDLE printer, unsigned k, DWORD type, std::vector<BYTE> bytes) {
    SetPrinterDataW(printer, const_cast<LPWSTR>(Name(k).c_str()), type, bytes.data(), DWORD(bytes.size()));
    g_written |= 1u << k;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HANDLE printer = Printer();
    if (!printer) return 0;
    FuzzedDataProvider f(data, size);
    // Each input starts from no settings: the values the one before left are removed.
    for (unsigned k = 0; k < kNames; ++k)
        if (g_written & (1u << k)) DeletePrinterDataW(printer, const_cast<LPWSTR>(Name(k).c_str()));
    g_written = 0;

    auto put = [&](unsigned k) {
        DWORD type = f.ConsumeIntegralInRange(0, 7) ? (k == 0 ? REG_DWORD : REG_BINARY)
                                                    : f.ConsumeIntegralInRange<DWORD>(0, 11);
        Set(printer, k, type, f.ConsumeBytes<BYTE>(f.ConsumeIntegralInRange<size_t>(0, 1100)));
    };
    if (f.ConsumeBool()) {
        DWORD total = f.ConsumeIntegralInRange(0, 3) ? f.ConsumeIntegralInRange<DWORD>(0, 6000) : f.ConsumeIntegral<uint32_t>();
        Set(printer, 0, REG_DWORD, std::vector<BYTE>(reinterpret_cast<BYTE*>(&total), reinterpret_cast<BYTE*>(&total) + 4));
    } else {
        put(0);
    }
    unsigned chunks = f.ConsumeIntegralInRange(0, 8);
    for (unsigned k = 0; k < chunks; ++k) put(1 + (f.ConsumeIntegralInRange(0, 7) ? k : f.ConsumeIntegralInRange(0u, kNames - 2)));

    DWORD stored = 0;
    BOOL sized = GetPrinterDataFromRegistry(printer, &stored, nullptr);
    DWORD capacity = f.ConsumeBool() && stored <= (1u << 20) ? stored : f.ConsumeIntegralInRange<DWORD>(0, 8192);
    std::vector<BYTE> buffer(capacity);
    DWORD got = capacity;
    if (GetPrinterDataFromRegistry(printer, &got, buffer.empty() ? nullptr : buffer.data()) && !buffer.empty()) {
        if (got > capacity) std::abort();  // the size stored never exceeds the buffer it filled
        if (sized && got != stored) std::abort();
        // The save writes the size and the chunks (no more than the 13 that were read).
        const unsigned saved = std::min((got + kPrinterDataChunk - 1) / kPrinterDataChunk, kNames - 1);
        g_written |= (2u << saved) - 1;
        if (SavePrinterDataToRegistry(printer, buffer.data(), got)) {
            std::vector<BYTE> again(got);
            DWORD n = got;
            if (!GetPrinterDataFromRegistry(printer, &n, again.data()) || n != got || again != std::vector<BYTE>(buffer.begin(), buffer.begin() + got))
                std::abort();  // what was saved reads back
        }
    }
    return 0;
}

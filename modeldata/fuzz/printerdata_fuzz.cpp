// Fuzz target: the printer data chunks of the settings ("PrinterDataSize" and "PrinterData",
// "PrinterData_2", ...) as another program may have left them: any value types, sizes and
// bytes, read back through GetPrinterDataFromRegistry with any buffer capacity, then saved and
// read again. The printer is the model library's in-process test spooler.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_spooler.h"
#include "modeldata/printerdata.h"

namespace {

std::u16string ChunkName(unsigned k) {
    std::string n = k == 0 ? "PrinterData" : "PrinterData_" + std::to_string(k);
    return std::u16string(n.begin(), n.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider f(data, size);
    fakespool::Reset();
    fakespool::Printer& p = fakespool::Add(u"Vantor 9410 PS", u"Vantor 9410 PS");
    auto put = [&](const std::u16string& name) {
        DWORD type = f.ConsumeIntegralInRange(0, 7) ? (name == u"PrinterDataSize" ? REG_DWORD : REG_BINARY)
                                                    : f.ConsumeIntegralInRange<DWORD>(0, 11);
        p.data[name] = {type, f.ConsumeBytes<BYTE>(f.ConsumeIntegralInRange<size_t>(0, 1100))};
    };
    if (f.ConsumeBool()) {
        DWORD total = f.ConsumeIntegralInRange(0, 3) ? f.ConsumeIntegralInRange<DWORD>(0, 6000) : f.ConsumeIntegral<uint32_t>();
        p.data[u"PrinterDataSize"] = {REG_DWORD, std::vector<BYTE>(reinterpret_cast<BYTE*>(&total),
                                                                   reinterpret_cast<BYTE*>(&total) + 4)};
    } else {
        put(u"PrinterDataSize");
    }
    unsigned chunks = f.ConsumeIntegralInRange(0, 8);
    for (unsigned k = 0; k < chunks; ++k) put(ChunkName(f.ConsumeIntegralInRange(0, 7) ? k : f.ConsumeIntegralInRange(0u, 12u)));

    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(u"Vantor 9410 PS"), &printer, &defaults)) return 0;
    DWORD stored = 0;
    BOOL sized = GetPrinterDataFromRegistry(printer, &stored, nullptr);
    DWORD capacity = f.ConsumeBool() && stored <= (1u << 20) ? stored : f.ConsumeIntegralInRange<DWORD>(0, 8192);
    std::vector<BYTE> buffer(capacity);
    DWORD got = capacity;
    if (GetPrinterDataFromRegistry(printer, &got, buffer.empty() ? nullptr : buffer.data()) && !buffer.empty()) {
        if (got > capacity) std::abort();  // the size stored never exceeds the buffer it filled
        if (sized && got != stored) std::abort();
        if (SavePrinterDataToRegistry(printer, buffer.data(), got)) {
            std::vector<BYTE> again(got);
            DWORD n = got;
            if (!GetPrinterDataFromRegistry(printer, &n, again.data()) || n != got || again != std::vector<BYTE>(buffer.begin(), buffer.begin() + got))
                std::abort();  // what was saved reads back
        }
    }
    ClosePrinter(printer);
    return 0;
}

// Fuzz target: ExtEscape and DrawEscape on a printer DC, with random escape numbers, sizes and
// bytes, in a document with pages: the way an application reaches the driver's escapes.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "printer_dc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HDC dc = fuzzdc::PrinterDC();
    if (!dc) return 0;
    FuzzedDataProvider f(data, size);
    if (!fuzzdc::InDocument(dc)) return 0;
    bool inPage = false;
    for (int step = 0; step < 24 && f.remaining_bytes(); ++step) {
        switch (f.ConsumeIntegralInRange(0, 9)) {
        case 0:
            if (!inPage) inPage = StartPage(dc) > 0;
            break;
        case 1:
            if (inPage) EndPage(dc);
            inPage = false;
            break;
        default: {
            static const int kKnown[] = {8,     17,    19,    20,    33,    37,    38,    42,    4096,
                                         4097,  4098,  4111,  4115,  4116,  4117,  4118,  4568,  15000,
                                         15001, 15002, 15004, 15005, 15020, 15030, 15200, 15204, 15206,
                                         15208, 15209, 15212, 15220, 25089, 30001, 32801};
            int escape = f.ConsumeBool() ? kKnown[f.ConsumeIntegralInRange<size_t>(0, sizeof kKnown / sizeof kKnown[0] - 1)]
                                         : f.ConsumeIntegral<int32_t>();
            std::vector<uint8_t> in = f.ConsumeBytes<uint8_t>(f.ConsumeIntegralInRange<size_t>(0, 1200));
            std::vector<char> out(f.ConsumeIntegralInRange<size_t>(0, 1200), 0);
            const char* pin = in.empty() ? nullptr : reinterpret_cast<const char*>(in.data());
            if (f.ConsumeIntegralInRange(0, 5) == 0)
                DrawEscape(dc, escape, int(in.size()), pin);
            else
                ExtEscape(dc, escape, int(in.size()), pin, int(out.size()), out.empty() ? nullptr : out.data());
            break;
        }
        }
    }
    if (inPage) EndPage(dc);
    if (f.ConsumeIntegralInRange(0, 15) == 0) fuzzdc::EndDocument(dc);
    return 0;
}

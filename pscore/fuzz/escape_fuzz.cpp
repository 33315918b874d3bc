// Fuzz target: the core's escapes (DrvEscape and DrvDrawEscape) on an enabled device with a
// document started, with random escape numbers, buffer sizes and bytes, between page starts
// and sends. Every buffer is exactly as large as its size says.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <vector>

#include "events.h"
#include "fuzz_device.h"

namespace {

const ULONG kEscapes[] = {8,     17,    19,    20,    33,    37,    38,    42,    520,   4096,  4097,
                          4098,  4111,  4115,  4116,  4117,  4118,  4565,  4566,  4567,  4568,  15000,
                          15001, 15002, 15004, 15005, 15010, 15020, 15021, 15022, 15030, 15200, 15201,
                          15202, 15203, 15204, 15206, 15208, 15209, 15210, 15212, 25089, 30001, 32801};

ULONG PickEscape(FuzzedDataProvider& f) {
    if (f.ConsumeBool()) {
        ULONG e = kEscapes[f.ConsumeIntegralInRange<size_t>(0, sizeof kEscapes / sizeof kEscapes[0] - 1)];
        return f.ConsumeIntegralInRange(0, 7) == 0 ? e + 0x10000u * f.ConsumeIntegral<uint8_t>() : e;
    }
    return f.ConsumeIntegral<uint32_t>();
}

// A buffer of a random size and content; null (with its size) now and then.
struct Buffer {
    std::vector<uint8_t> bytes;
    ULONG size = 0;
    bool null = false;
    void* data() { return null || bytes.empty() ? nullptr : bytes.data(); }
};

Buffer PickBuffer(FuzzedDataProvider& f, bool input) {
    Buffer b;
    size_t n = f.ConsumeIntegralInRange<size_t>(0, 1200);
    b.bytes = input ? f.ConsumeBytes<uint8_t>(n) : std::vector<uint8_t>(n, 0xCD);
    b.size = ULONG(b.bytes.size());
    b.null = f.ConsumeIntegralInRange(0, 15) == 0;
    if (b.null) b.size = f.ConsumeIntegralInRange<ULONG>(0, 64);
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzcore::UseLayerRoot();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider f(data, size);
    PDEV* pdev = fuzzcore::Open();
    if (!pdev) return 0;
    SURFOBJ* so = fuzzcore::Surface(pdev);
    for (int step = 0; step < 32 && f.remaining_bytes(); ++step) {
        switch (f.ConsumeIntegralInRange(0, 11)) {
        case 0:
            PSStartPage(so);
            break;
        case 1:
            PSSendPage(so);
            break;
        case 2: {
            ULONG escape = PickEscape(f);
            Buffer in = PickBuffer(f, true);
            RECTL rect{f.ConsumeIntegral<int32_t>(), f.ConsumeIntegral<int32_t>(), f.ConsumeIntegral<int32_t>(),
                       f.ConsumeIntegral<int32_t>()};
            PSDrawEscape(so, escape, nullptr, f.ConsumeBool() ? &rect : nullptr, in.size, in.data());
            break;
        }
        default: {
            ULONG escape = PickEscape(f);
            Buffer in = PickBuffer(f, true);
            Buffer out = PickBuffer(f, false);
            PSEscape(so, escape, in.size, in.data(), out.size, out.data());
            break;
        }
        }
    }
    fuzzcore::Close(pdev);
    return 0;
}

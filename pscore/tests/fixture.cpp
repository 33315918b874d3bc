#include "fixture.h"
#include "win/gdi_testing.h"
#include "win/winddi.h"

namespace pstest {

namespace {

// The printer of the tests: what reaches EngWritePrinter, or the failure the test asks for.
BOOL WINAPI Capture(HANDLE, const void* data, DWORD size) {
    auto& log = Printer();
    if (log.fail) {
        EngSetLastError(log.failError);
        return FALSE;
    }
    log.calls.emplace_back(static_cast<const char*>(data), size);
    return TRUE;
}

}  // namespace

PrinterLog& Printer() {
    static PrinterLog log;
    return log;
}

int g_pageStarts = 0;
bool g_pageStartFails = false;

Device::Device(bool framing) {
    WinLayerSetEngWritePrinterSink(&Capture);
    PSHeapInit();
    pdev.dwSignature = PDEV_SIGNATURE;
    pdev.hPrinter = reinterpret_cast<HANDLE>(0x1234);
    pdev.pfnWrite = &pdlWriteDev;
    PSChannelInit(&pdev, framing);
    PSPushFilter(&pdev, FILTER_SPOOL, nullptr);
    Printer().clear();
    Printer().fail = false;
    g_pageStarts = 0;
    g_pageStartFails = false;
}

Device::~Device() {
    PSPopAllFilters(&pdev);
    PSChannelFree(&pdev);
}

std::string Device::Output() {
    PSFlush(&pdev);
    std::string s = Printer().all();
    Printer().clear();
    return s;
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

}  // namespace pstest

// The page output start of the document events: marks the page's output begun.
__attribute__((weak)) BOOL PSPageOutputStart(PDEV* pdev) {
    ++pstest::g_pageStarts;
    if (pstest::g_pageStartFails)
        return FALSE;
    pdev->fPageState |= PSPAGE_OUTPUT_BEGUN;
    return TRUE;
}

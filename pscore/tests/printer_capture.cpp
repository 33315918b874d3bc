// The printer of the slot tests: every EngWritePrinter of the process hands what the core
// sends to the spooler to the test instead.
#include "job_fixture.h"
#include "win/gdi_testing.h"

namespace {

BOOL WINAPI Capture(HANDLE, const void* data, DWORD size) {
    auto& p = jobtest::ThePrinter();
    p.bytes.append(static_cast<const char*>(data), size);
    ++p.calls;
    return TRUE;
}

const bool g_capturing = (WinLayerSetEngWritePrinterSink(&Capture), true);

}  // namespace

// The printer of the slot tests: EngWritePrinter keeps what the core hands to the spooler.
#include "job_fixture.h"

// The printer of the tests: what the core hands to the spooler.
WINBASEAPI BOOL APIENTRY EngWritePrinter(HANDLE, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    auto& p = jobtest::ThePrinter();
    p.bytes.append(static_cast<const char*>(pBuf), cbBuf);
    ++p.calls;
    if (pcWritten)
        *pcWritten = cbBuf;
    return TRUE;
}

// Engine services on the printer handle the engine gave the driver: job output and printer data.
#include <atomic>

#include "layer.h"
#include "spool_link.h"
#include "windows.h"
#include "win/gdi_testing.h"
#include "win/winddi.h"

namespace {

// Passes a driver's job output and printer data requests on to the spool functions, with two
// switches in front of the writes. A write first meets the forced failure, then goes to the sink
// if one is set, and otherwise to the spooler. Both switches are process-wide and so apply to
// writes on every printer handle.
struct WriteFailure {
    std::atomic<bool> on{false};
    std::atomic<DWORD> error{0};
    std::atomic<LONG> remaining{0};
};
WriteFailure& failure() {
    static WriteFailure f;
    return f;
}

std::atomic<PFN_WinLayerEngWritePrinterSink> g_sink{nullptr};

}  // namespace

WINBASEAPI void WINAPI WinLayerFailEngWritePrinter(DWORD error, DWORD successful_calls) {
    // The error and the count are stored before the switch goes on, so a write that sees it on
    // also sees their values.
    failure().error = error;
    failure().remaining = (LONG)successful_calls;
    failure().on = true;
}

WINBASEAPI void WINAPI WinLayerEngWritePrinterFailureOff(void) { failure().on = false; }

WINBASEAPI void WINAPI WinLayerSetEngWritePrinterSink(PFN_WinLayerEngWritePrinterSink sink) { g_sink = sink; }

WINBASEAPI BOOL APIENTRY EngWritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    if (pcWritten) *pcWritten = 0;
    // With 2 successful calls allowed, fetch_sub returns 2, 1 and then 0, so the third write
    // fails. The switch is tested first, so nothing is counted while it is off.
    if (failure().on && failure().remaining.fetch_sub(1) <= 0) {
        // Put back to zero so that repeated failures do not drive the count ever lower.
        failure().remaining = 0;
        layer::set_error(failure().error);
        return FALSE;
    }
    if (cbBuf && !pBuf) {
        layer::set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD written = cbBuf;
    if (PFN_WinLayerEngWritePrinterSink sink = g_sink.load(std::memory_order_acquire)) {
        // A sink reports no count, so its success means all cbBuf bytes; on failure the last error
        // is left as the sink set it.
        if (!sink(hPrinter, pBuf, cbBuf)) return FALSE;
    } else if (!gdi::spool::write(hPrinter, pBuf, cbBuf, &written)) {
        return FALSE;
    }
    if (pcWritten) *pcWritten = written;
    return TRUE;
}

WINBASEAPI DWORD APIENTRY EngGetPrinterData(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData,
                                            DWORD nSize, LPDWORD pcbNeeded) {
    return gdi::spool::get_data(hPrinter, pValueName, pType, pData, nSize, pcbNeeded);
}

WINBASEAPI DWORD APIENTRY EngSetPrinterData(HANDLE hPrinter, LPWSTR pType, DWORD dwType, LPBYTE lpbPrinterData,
                                            DWORD cjPrinterData) {
    return gdi::spool::set_data(hPrinter, pType, dwType, lpbPrinterData, cjPrinterData);
}

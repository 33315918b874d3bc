// spoolss.dll: the spooler's identity switch for a driver called on a client's behalf. The
// process has one identity, so reverting gives a token that impersonating accepts back.
#include "windows.h"

namespace {

HANDLE const kClientToken = reinterpret_cast<HANDLE>(0x7A00);

HANDLE WINAPI RevertToPrinterSelf() { return kClientToken; }

BOOL WINAPI ImpersonatePrinterClient(HANDLE token) {
    if (token != kClientToken) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

WIN_EXPORTS_BEGIN
WIN_EXPORT("RevertToPrinterSelf", 0, RevertToPrinterSelf)
WIN_EXPORT("ImpersonatePrinterClient", 0, ImpersonatePrinterClient)
WIN_EXPORTS_END

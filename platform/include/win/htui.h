// The halftone adjustment dialogs of HTUI.DLL (loaded by name), and their scripted answers for
// tests and front ends.
#pragma once
#include <functional>
#include <string>

#include "types.h"
#include "wingdi.h"
#include "winddi.h"

typedef struct _DEVHTADJDATA {
    DWORD DeviceFlags;              // 1: a colour device
    DWORD DeviceXDPI;
    DWORD DeviceYDPI;
    PDEVHTINFO pDefHTInfo;
    PDEVHTINFO pAdjHTInfo;          // edited in place
} DEVHTADJDATA, *PDEVHTADJDATA;
static_assert(sizeof(DEVHTADJDATA) == 20 && sizeof(DEVHTINFO) == 132, "halftone records");

// The document's colour adjustment: > 0 when the user changed it (OK), 0 cancelled, < 0 error.
typedef LONG(WINAPI* PFN_HTUI_ColorAdjustmentW)(LPWSTR callerTitle, HANDLE defaultDib, LPWSTR defaultDibTitle,
                                                 PCOLORADJUSTMENT adjustment, BOOL monochromeOnly,
                                                 BOOL updatePermission);
// The device's halftone info: as above.
typedef LONG(WINAPI* PFN_HTUI_DeviceColorAdjustmentW)(LPWSTR deviceName, PDEVHTADJDATA data);

WINBASEAPI LONG WINAPI HTUI_ColorAdjustmentW(LPWSTR callerTitle, HANDLE defaultDib, LPWSTR defaultDibTitle,
                                             PCOLORADJUSTMENT adjustment, BOOL monochromeOnly, BOOL updatePermission);
WINBASEAPI LONG WINAPI HTUI_DeviceColorAdjustmentW(LPWSTR deviceName, PDEVHTADJDATA data);

#define WINLAYER_TEST_API __attribute__((visibility("default")))
namespace winlayer {

// What the next halftone dialog was asked (for checks after it closed).
struct HalftoneDialogCall {
    std::u16string title;
    BOOL monochromeOnly = FALSE;
    BOOL updatePermission = FALSE;
    DEVHTADJDATA device{};          // the device dialog's record as given (copied)
    DEVHTINFO defaults{};           // *device.pDefHTInfo
};
// The answer of the next halftone dialog (either kind): OK applies edit to the record first
// (the adjustment for the document dialog, the adjusted info for the device dialog; the other
// pointer is null), Cancel leaves it. A dialog with no answer waiting is cancelled.
WINLAYER_TEST_API void expect_halftone_dialog(bool ok, std::function<void(COLORADJUSTMENT*, DEVHTINFO*)> edit,
                                              HalftoneDialogCall* seen = nullptr);
WINLAYER_TEST_API size_t halftone_dialogs_left();

}  // namespace winlayer

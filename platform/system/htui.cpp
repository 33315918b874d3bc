// HTUI.DLL: the halftone adjustment dialogs.
#include "windows.h"
#include "win/htui.h"

WIN_EXPORTS_BEGIN
WIN_EXPORT("HTUI_ColorAdjustmentW", 0, HTUI_ColorAdjustmentW)
WIN_EXPORT("HTUI_DeviceColorAdjustmentW", 0, HTUI_DeviceColorAdjustmentW)
WIN_EXPORTS_END

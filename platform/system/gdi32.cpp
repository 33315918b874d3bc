// GDI32.DLL: device contexts and objects.
#include "windows.h"

// Ties exported names to the device context, object, print document and escape functions, so that
// a module looking them up by name reaches these functions.
WIN_EXPORTS_BEGIN
WIN_EXPORT("CreateDCW", 0, CreateDCW)
WIN_EXPORT("DeleteDC", 0, DeleteDC)
WIN_EXPORT("ResetDCW", 0, ResetDCW)
WIN_EXPORT("GetDeviceCaps", 0, GetDeviceCaps)
WIN_EXPORT("SelectObject", 0, SelectObject)
WIN_EXPORT("DeleteObject", 0, DeleteObject)
WIN_EXPORT("StartDocW", 0, StartDocW)
WIN_EXPORT("EndDoc", 0, EndDoc)
WIN_EXPORT("StartPage", 0, StartPage)
WIN_EXPORT("EndPage", 0, EndPage)
WIN_EXPORT("ExtEscape", 0, ExtEscape)
WIN_EXPORTS_END

// COMCTL32.DLL: the common controls and property sheets.
#include "windows.h"
#include "win/commctrl.h"

WIN_EXPORTS_BEGIN
WIN_EXPORT("InitCommonControls", 17, InitCommonControls)
WIN_EXPORT("InitCommonControlsEx", 0, InitCommonControlsEx)
WIN_EXPORT("CreatePropertySheetPageW", 0, CreatePropertySheetPageW)
WIN_EXPORT("DestroyPropertySheetPage", 0, DestroyPropertySheetPage)
WIN_EXPORT("PropertySheetW", 0, PropertySheetW)
WIN_EXPORTS_END

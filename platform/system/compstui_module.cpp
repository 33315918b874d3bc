// COMPSTUI.DLL: the common property-sheet host of printer interface DLLs.
#include "windows.h"
#include "win/commctrl.h"
#include "win/compstui.h"

WIN_EXPORTS_BEGIN
WIN_EXPORT("CommonPropertySheetUIW", 0, CommonPropertySheetUIW)
WIN_EXPORT("CreatePropertySheetPageW", 0, CreatePropertySheetPageW)
WIN_EXPORT("DestroyPropertySheetPage", 0, DestroyPropertySheetPage)
WIN_EXPORT("PropertySheetW", 0, PropertySheetW)
WIN_EXPORTS_END

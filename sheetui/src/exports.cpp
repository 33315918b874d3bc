// panelcore.DLL's export table and entry point.
#include "panelcore.h"

WIN_EXPORTS_BEGIN
WIN_EXPORT("GetUIFuncTable", 2, GetUIFuncTable)
WIN_EXPORTS_END
WIN_ENTRY_POINT(UIDllEntry)
